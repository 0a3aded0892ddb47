/*
 * Checks how a picture reference is sorted into network, asset, WebDAV or local file, and what
 * location goes with it. Local files are reached only through the "file:" form and inside the
 * .images folder; whatever is refused or not found falls back to a default asset.
 */
#include "common/image_source.h"

#include "common/file_util.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(ImageSourceTest, ImageProviderChoosesTheSource)
{
    const QString store = directories().applicationDocumentsPath() + QStringLiteral("/.images");
    QDir().mkpath(store);
    // The file must exist before the lookups, since a missing one gives the default asset. Its
    // content is no real picture, so choosing the source does not depend on decoding it.
    QFile picture(store + QStringLiteral("/p.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();
    // This file exists too, so its refusal below is due to its place outside .images and not to
    // its absence.
    QFile secret(directories().applicationDocumentsPath() + QStringLiteral("/secret.png"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();

    using Kind = ImageSource::Kind;
    const std::pair<QString, ImageSource> cases[] = {
        {QStringLiteral("https://cdn.example.com/a.png"),
         {Kind::network, QStringLiteral("https://cdn.example.com/a.png")}},
        {QStringLiteral("assets/images/bank.png"), {Kind::asset, QStringLiteral("assets/images/bank.png")}},
        {QStringLiteral("webdav://pimo/a.png"), {Kind::webDav, QStringLiteral("pimo/a.png")}},
        {QStringLiteral("file:.images/p.png"), {Kind::file, QFileInfo(picture).canonicalFilePath()}},
        {QStringLiteral("file:.images/missing.png"), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {QStringLiteral("file:secret.png"), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {QStringLiteral("random://3"), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        // A bare path is data, never a local file, even when the file is there.
        {picture.fileName(), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {secret.fileName(), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
    };
    for (const auto &[reference, expected] : cases) {
        const ImageSource source = getImageProvider(reference);
        EXPECT_EQ(source.kind, expected.kind) << reference.toStdString();
        EXPECT_EQ(source.location, expected.location) << reference.toStdString();
    }
    // The second argument replaces the default asset as the fallback.
    EXPECT_EQ(getImageProvider(QStringLiteral("file:missing"), QStringLiteral("assets/images/404.png")).location,
              QStringLiteral("assets/images/404.png"));
}

} // namespace

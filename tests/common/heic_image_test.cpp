// HEIF pictures made by libheif's own encoder (heif-enc), read by our reader
// and checked against libheif's own converter (heif-convert) as the second
// decoder.
#include "common/file_util.h"
#include "common/file_util_fixture.h"
#include "common/heic_image.h"

#include <QColor>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs an external program to its end and reports trouble as a test failure as well as in the
// result. Failures are recorded without leaving the function, because GoogleTest's ASSERT macros
// only work in functions that return void.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also ends with false when the program could not be started, so a machine without
    // the libheif tools fails the test instead of skipping it.
    if (!process.waitForFinished(60'000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish: " << process.errorString().toStdString();
        return false;
    }
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A picture with gradients and a few sharp edges, `alpha` fading left to right.
QImage samplePicture(int width, int height, bool alpha)
{
    // The format decides whether the saved PNG has an alpha channel at all, which the tests later
    // compare with hasAlphaChannel().
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha never reaches 0, where a pixel's colour would no longer matter: at width 64 it
            // runs from 55 to 55 + 63 * 200 / 64 = 251.
            image.setPixel(x, y,
                           qRgba(x * 255 / width, y * 255 / height, (x + y) % 256, alpha ? 55 + x * 200 / width : 255));
        }
    }
    QPainter painter(&image);
    painter.fillRect(QRect(width / 4, height / 4, width / 3, height / 3), QColor(240, 30, 30, alpha ? 200 : 255));
    return image;
}

// The largest difference of any channel (alpha included) between two
// pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // One common format gives four bytes per pixel in a fixed order, so the loop can compare plain
    // bytes. Its bounds come from `a` alone, and a smaller `b` would be read past its end.
    const QImage left = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage right = b.convertToFormat(QImage::Format_RGBA8888);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const uchar *l = left.constScanLine(y);
        const uchar *r = right.constScanLine(y);
        for (int i = 0; i < left.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(l[i]) - int(r[i])));
    }
    return largest;
}

class HeicImageTest : public ::testing::Test
{
protected:
    // The picture encoded by heif-enc; empty when that failed.
    QByteArray encoded(const QImage &picture, const QString &name)
    {
        const QString png = folder.filePath(name + QStringLiteral(".png"));
        const QString heic = folder.filePath(name + QStringLiteral(".heic"));
        // Quality 80 is lossy, which is why results are compared with libheif's decoding and not
        // with the picture that went in.
        if (!picture.save(png, "PNG")
            || !run(QStringLiteral("heif-enc"),
                    {QStringLiteral("-q"), QStringLiteral("80"), QStringLiteral("-o"), heic, png}))
            return {};
        return readTestFile(heic);
    }

    QImage convertedByLibheif(const QString &name)
    {
        const QString back = folder.filePath(name + QStringLiteral("-back.png"));
        // A null picture comes back on failure; its size of 0 × 0 then fails the caller's size
        // check.
        if (!run(QStringLiteral("heif-convert"), {folder.filePath(name + QStringLiteral(".heic")), back}))
            return {};
        return QImage(back);
    }

    // GoogleTest builds a new fixture for each test, so the names of one test cannot collide with
    // those of another.
    QTemporaryDir folder;
};

TEST_F(HeicImageTest, DecodesThePrimaryImageAsLibheifsOwnConverterDoes)
{
    struct Case
    {
        const char *name;
        QSize size;
        bool alpha;
    };
    // The sides of 97 × 61 are odd, so a decoder that pads or drops the last column or row shows
    // up in the size check.
    for (const Case &c : {Case {"opaque", QSize(120, 80), false}, Case {"odd_size", QSize(97, 61), false},
                          Case {"with_alpha", QSize(64, 48), true}}) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes
            = encoded(samplePicture(c.size.width(), c.size.height(), c.alpha), QLatin1String(c.name));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(HeicImage::looksLikeHeif(bytes));
        const std::optional<QImage> ours = HeicImage::decode(bytes);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->size(), c.size);
        EXPECT_EQ(ours->hasAlphaChannel(), c.alpha);
        const QImage theirs = convertedByLibheif(QLatin1String(c.name));
        ASSERT_EQ(theirs.size(), c.size);
        // Two levels leave room for rounding in the colour conversion. A real mix-up is far
        // larger: red and blue swapped in the box would differ by 240 - 30 = 210.
        EXPECT_LE(largestDifference(*ours, theirs), 2);
    }
}

TEST_F(HeicImageTest, RefusesWhatIsNoReadableOrTooLargeHeif)
{
    const QByteArray bytes = encoded(samplePicture(32, 32, false), QStringLiteral("small"));
    ASSERT_FALSE(bytes.isEmpty());
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        samplePicture(8, 8, false).save(&buffer, "PNG");
    }
    // The stated sizes live in the "ispe" boxes (the coded image's and the
    // shown one's): width and height after four bytes of version and flags.
    const auto withStatedSize = [&](quint32 width, quint32 height) {
        QByteArray changed = bytes;
        int boxes = 0;
        for (qsizetype at = changed.indexOf("ispe"); at >= 0 && at + 16 <= changed.size();
             at = changed.indexOf("ispe", at + 4)) {
            for (int i = 0; i < 4; ++i) {
                changed[at + 8 + i] = char((width >> (24 - 8 * i)) & 0xFF);
                changed[at + 12 + i] = char((height >> (24 - 8 * i)) & 0xFF);
            }
            ++boxes;
        }
        // Without a box found, the case would hand over the unchanged, readable picture.
        EXPECT_GT(boxes, 0);
        return changed;
    };
    // The two size cases cover different limits: 9000 × 32 has a long side but just 288,000
    // pixels, while 8000 × 6000 has shorter sides and 48 million.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a PNG", png},
        {"the first 100 bytes", bytes.left(100)},
        {"all but the last 40 bytes", bytes.chopped(40)},
        {"9000 pixels wide", withStatedSize(9000, 32)},
        {"8000 × 6000, 48 megapixels", withStatedSize(8000, 6000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(HeicImage::decode(c.bytes));
    }
    EXPECT_FALSE(HeicImage::looksLikeHeif(png));
}

TEST_F(HeicImageTest, AHeicAvatarIsCompressedLikeAnyOtherPicture)
{
    const QByteArray bytes = encoded(samplePicture(900, 600, false), QStringLiteral("avatar"));
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = writeTemporaryFile(QStringLiteral("avatar.heic"), bytes);
    const std::optional<QByteArray> compressed = FileUtil::compressImageWithFile(path, QSizeF(400, 400));
    ASSERT_TRUE(compressed);
    EXPECT_TRUE(compressed->startsWith("\xFF\xD8")) << "JPEG";
    QImage shown;
    ASSERT_TRUE(shown.loadFromData(*compressed));
    // The longer side decides the scale: 600 * 400 / 900 = 266.7, rounded to 267.
    EXPECT_EQ(shown.size(), QSize(400, 267));
}

} // namespace

/*
 * Exercises shared helpers for hashing, packing text, evaluating sums, finding list bounds,
 * copying lists, reading invoice JSON and choosing an image source. Bad input mostly yields a
 * neutral result such as empty text, an empty optional or the default image, but a time too large
 * for a date throws ArgumentError. The image test writes real files below
 * directories().applicationDocumentsPath(), so that folder must be writable when it runs.
 */
#include "common/errors.h"
#include "common/file_util.h"
#include "common/misc_utils.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


namespace {

// The 中文 row fixes the encoding: anything but UTF-8 would hash other bytes and give another
// digest.
TEST(MiscUtilsTest, Md5IsLowerCaseHexOfUtf8)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto &[text, digest] : cases)
        EXPECT_EQ(generateMD5(QString::fromUtf8(text)), QString::fromLatin1(digest)) << text;
}

TEST(MiscUtilsTest, ZipStringRoundTripsAndIsGzip)
{
    const QString text = QStringLiteral("{\"categories\":[\"餐饮\",\"交通\"]} ").repeated(50);
    const QString packed = zipString(text);
    ASSERT_FALSE(packed.isEmpty());
    EXPECT_EQ(unzipString(packed), text);
    const QByteArray raw = QByteArray::fromBase64(packed.toLatin1());
    EXPECT_EQ(raw.left(3), QByteArray("\x1f\x8b\x08", 3)) << "gzip header, deflate";

    // A gzip stream laid out by hand (one stored deflate block) unpacks too.
    const QByteArray input = QStringLiteral("hello 你好").toUtf8();
    // The explicit length 10 matters because the header contains zero bytes; without it the array
    // would end after the first three.
    QByteArray reference("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // One final stored block follows: the byte 0x01, then the length and its ones' complement, low
    // byte first. The 12 input bytes give 0c 00 f3 ff, then the text itself.
    reference.append(char(0x01));
    reference.append(char(input.size() & 0xff)).append(char(input.size() >> 8));
    reference.append(char(~input.size() & 0xff)).append(char((~input.size() >> 8) & 0xff));
    reference.append(input);
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : input) {
        crc ^= quint8(byte);
        // Bitwise CRC-32: 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
        // so the polynomial is mixed in only for set bits.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // The gzip trailer is the CRC and then the unpacked size, both as four bytes with the lowest
    // first.
    for (const quint32 value : {crc, quint32(input.size())})
        for (int shift = 0; shift < 32; shift += 8)
            reference.append(char((value >> shift) & 0xff));
    EXPECT_EQ(unzipString(QString::fromLatin1(reference.toBase64())), QStringLiteral("hello 你好"));
}

TEST(MiscUtilsTest, UnzipStringFailuresGiveEmptyText)
{
    const QString packed = zipString(QStringLiteral("some text worth packing"));
    // The inputs fail at different stages: text that is not base64, base64 without a gzip header,
    // a stream missing part of its 8-byte trailer (8 base64 characters hold at most 6 bytes), and
    // a stream cut to its first 20 bytes.
    const QString cases[] = {
        QStringLiteral("not base64 at all!"),
        QString::fromLatin1(QByteArray("plain bytes, not gzip").toBase64()),
        packed.left(packed.size() - 8), // truncated stream
        QString::fromLatin1(QByteArray::fromBase64(packed.toLatin1()).left(20).toBase64()),
    };
    for (const QString &input : cases)
        EXPECT_EQ(unzipString(input), QString()) << input.toStdString();
    EXPECT_EQ(zipString(QString()), QString());
    EXPECT_EQ(unzipString(QString()), QString());
}

TEST(MiscUtilsTest, CalculateAmountExpressions)
{
    // One trailing plus or minus is ignored, so "5-" is 5, but a second one or a trailing * makes
    // the whole text invalid. Equal operators group from the left: 8-2-1 is 5, not 7.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"1+2*3", 7},       {"10/4", 2.5},         {"-5+3", -2},         {"2*(3+4)", 14},
        {"5-", 5},          {"12+", 12},           {"12++", std::nullopt}, {"5*", std::nullopt},
        {"1/0", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {" 1 + 2 ", 3},
        {"0.1+0.2", 0.1 + 0.2}, {"8-2-1", 5},      {"8/2/2", 2},         {"(1+2", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(StringExt::calculate(QString::fromUtf8(text)), expected) << text;
}

TEST(MiscUtilsTest, CalculateMaxMinDropsOutliers)
{
    const struct
    {
        QList<double> values;
        // Largest first, then smallest, of the values left once outliers are gone: {1000, 2, 3, 4}
        // loses 1000 and gives {4, 2}.
        QList<double> bounds;
    } cases[] = {
        {{}, {0, 0}},
        {{5}, {5, 5}},
        {{1, 2}, {2, 1}},
        {{1000, 2, 3, 4}, {4, 2}},
        {{10, 10, 10, 0}, {10, 10}},
        {{4, 3, 2}, {4, 2}},
        {{1, 100, 100, 100, 100}, {100, 100}},
    };
    for (auto testCase : cases) {
        // calculateMaxMin sorts the list it is given in descending order, so callers must expect
        // their own list to be reordered.
        QList<double> values = testCase.values;
        EXPECT_EQ(calculateMaxMin(values), testCase.bounds);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), std::greater<double>()));
    }
}

TEST(MiscUtilsTest, CopyListNeverSharesTheSource)
{
    const std::optional<QList<int>> none;
    EXPECT_FALSE(copyList<int>(none, none));
    const std::optional<QList<int>> current = QList<int> {1, 2};
    const std::optional<QList<int>> replacement = QList<int> {3};
    EXPECT_EQ(copyList(replacement, current), replacement);
    const std::optional<QList<int>> copy = copyList(none, current);
    ASSERT_EQ(copy, current);
    // A plain QList copy shares its buffer until one side writes. constData does not detach, so
    // differing pointers prove a real copy.
    EXPECT_NE(copy->constData(), current->constData()) << "a detached copy, not a shared list";
}

TEST(MiscUtilsTest, InvoiceResultReadsLooseValues)
{
    // Text is trimmed and blank text counts as absent, a number becomes text where text is wanted,
    // and the thousands comma is dropped from the amount.
    const auto result = EInvoiceOcrResult::fromJson(nlohmann::ordered_json::parse(R"({
        "seller_name": "  Shop  ", "seller_tax_no": "   ", "buyer_name": 42,
        "amount_total": "1,234.50", "invoice_time": 1700000000, "invoice_no": null
    })"));
    EXPECT_EQ(result.sellerName, QStringLiteral("Shop"));
    EXPECT_FALSE(result.sellerTaxNo);
    EXPECT_EQ(result.buyerName, QStringLiteral("42"));
    EXPECT_EQ(result.amountTotal, 1234.5);
    ASSERT_TRUE(result.invoiceTime);
    EXPECT_EQ(result.invoiceTime->toMSecsSinceEpoch(), 1700000000000LL);
    EXPECT_FALSE(result.invoiceNo);

    // The same moment given in seconds or in milliseconds reads alike. The .9 of a second is cut
    // off, and the boolean true is not taken as the number 1.
    const std::pair<nlohmann::ordered_json, std::optional<qint64>> times[] = {
        {1700000000000LL, 1700000000000LL},
        {1700000000.9, 1700000000000LL},
        {"1700000000", 1700000000000LL},
        {"", std::nullopt},
        {"not a date", std::nullopt},
        {true, std::nullopt},
    };
    for (const auto &[value, expected] : times) {
        const auto read = EInvoiceOcrResult::fromJson({{"invoice_time", value}});
        EXPECT_EQ(read.invoiceTime ? std::optional(read.invoiceTime->toMSecsSinceEpoch()) : std::nullopt, expected)
            << value.dump();
    }
    const auto dated = EInvoiceOcrResult::fromJson({{"invoice_time", "2024-03-05"}});
    ASSERT_TRUE(dated.invoiceTime);
    EXPECT_EQ(dated.invoiceTime->date(), QDate(2024, 3, 5));
    // A number followed by letters is rejected as a whole, not read as 12.
    EXPECT_FALSE(EInvoiceOcrResult::fromJson({{"amount_total", "12abc"}}).amountTotal);
    EXPECT_THROW(EInvoiceOcrResult::fromJson({{"invoice_time", 9'000'000'000'000'000'000LL}}), ArgumentError);
}

TEST(MiscUtilsTest, ImageProviderChoosesTheSource)
{
    const QString store = directories().applicationDocumentsPath() + QStringLiteral("/.images");
    QDir().mkpath(store);
    QFile picture(store + QStringLiteral("/p.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();
    // This file exists, so the default image expected for it shows that a file: reference outside
    // .images is turned down for its place, not for a missing file.
    QFile secret(directories().applicationDocumentsPath() + QStringLiteral("/secret.png"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();

    using Kind = ImageSource::Kind;
    const std::pair<QString, ImageSource> cases[] = {
        {QStringLiteral("https://cdn.example.com/a.png"), {Kind::network, QStringLiteral("https://cdn.example.com/a.png")}},
        {QStringLiteral("assets/images/bank.png"), {Kind::asset, QStringLiteral("assets/images/bank.png")}},
        {QStringLiteral("webdav://pimo/a.png"), {Kind::webDav, QStringLiteral("pimo/a.png")}},
        {QStringLiteral("file:.images/p.png"), {Kind::file, QFileInfo(picture).canonicalFilePath()}},
        {QStringLiteral("file:.images/missing.png"), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {QStringLiteral("file:secret.png"), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {QStringLiteral("random://3"), {Kind::asset, QLatin1String(kDefaultImageAsset)}},
        {picture.fileName(), {Kind::file, picture.fileName()}},
    };
    for (const auto &[reference, expected] : cases) {
        const ImageSource source = getImageProvider(reference);
        EXPECT_EQ(source.kind, expected.kind) << reference.toStdString();
        EXPECT_EQ(source.location, expected.location) << reference.toStdString();
    }
    // The second argument replaces the default image as the fallback.
    EXPECT_EQ(getImageProvider(QStringLiteral("file:missing"), QStringLiteral("assets/images/404.png")).location,
              QStringLiteral("assets/images/404.png"));
}

} // namespace

// Text recognition of payment pictures over libtesseract.
#include "platform/text_recognizer.h"

#include "common/errors.h"
#include "support/await_task.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// In these cases a space or tab goes where both neighbours are Han characters, so 支 付 成 功 closes
// up, while the gap between 收款方 and Latin letters, after ¥ and between 日 and 12:30 stays. Lines
// left empty by trimming are dropped: three raw lines give one in the first case.
TEST(TextRecognizerTest, LinesAreTrimmedWithoutEmptyOnesAndHanCharactersCloseUp)
{
    const struct
    {
        QStringList raw;
        QStringList lines;
    } cases[] = {
        {{QStringLiteral("  支 付 成 功 "), QStringLiteral(""), QStringLiteral("   ")}, {QStringLiteral("支付成功")}},
        {{QStringLiteral("收款方 Coffee Shop"), QStringLiteral("¥ 25.80")},
         {QStringLiteral("收款方 Coffee Shop"), QStringLiteral("¥ 25.80")}},
        {{QStringLiteral("2024年05月06日 12:30")}, {QStringLiteral("2024年05月06日 12:30")}},
        {{QStringLiteral("零\t钱")}, {QStringLiteral("零钱")}},
    };
    for (const auto &[raw, lines] : cases)
        EXPECT_EQ(TesseractTextRecognizer::cleanLines(raw), lines) << raw.join(QLatin1Char('|')).toStdString();
}

TEST(TextRecognizerTest, ADrawnReceiptIsReadTopToBottom)
{
    QTemporaryDir folder;
    QImage image(900, 520, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block destroys the painter, which ends its work on the image, before the image is
        // saved.
        QPainter painter(&image);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QStringList lines {QStringLiteral("支付成功"), QStringLiteral("¥25.80"), QStringLiteral("收款方"),
                                 QStringLiteral("便利店")};
        // Baselines fall at 90, 200, 310 and 420, so the 44-pixel text of the fourth line still
        // fits into the height of 520.
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPoint(60, 90 + int(i) * 110), lines[i]);
    }
    const QString path = QDir(folder.path()).filePath(QStringLiteral("receipt.png"));
    ASSERT_TRUE(image.save(path));

    // The deadline of a loaded test machine, not the users' one: recognition is
    // what is tested here.
    TesseractTextRecognizer recognizer(std::chrono::minutes(5));
    const QStringList lines = awaitTask(recognizer.recognizeText(path));
    // Fatal on a wrong count, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("支付成功"));
    // The amount is looked for inside the line, which leaves open how the ¥ sign was read.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("25.80"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("收款方"));
    EXPECT_EQ(lines[3], QStringLiteral("便利店"));
}

TEST(TextRecognizerTest, PicturesThatCannotBeReadOrAreTooLargeAreRefused)
{
    QTemporaryDir folder;
    const QString broken = QDir(folder.path()).filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG not really");
    // Closing flushes the bytes to disk, so that the recognizer meets the broken content and not
    // an empty file.
    file.close();
    TesseractTextRecognizer recognizer;
    EXPECT_THROW(awaitTask(recognizer.recognizeText(broken)), AppException);
    EXPECT_THROW(awaitTask(recognizer.recognizeText(QDir(folder.path()).filePath(QStringLiteral("missing.png")))),
                 AppException);

    // A header that claims 60 megapixels is refused before anything is decoded.
    QImage wide(8000, 7500, QImage::Format_Mono);
    // One bit a pixel keeps 8000 x 7500 = 60,000,000 pixels at 7.5 MB in memory, where 32-bit
    // pixels would take 240 MB.
    wide.fill(1);
    const QString large = QDir(folder.path()).filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(wide.save(large));
    try {
        // Caught by hand because the message matters too: an AppException for another reason must
        // not pass.
        awaitTask(recognizer.recognizeText(large));
        ADD_FAILURE() << "a 60 megapixel picture was recognised";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("图片过大"));
    }
}

} // namespace

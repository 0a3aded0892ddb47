/*
 * Reads the lines of text in a picture with Tesseract, away from the calling thread.
 * recognizeText() starts recognise() on a pool thread, which loads a bounded grey image, runs the
 * recognition under a deadline, sorts the lines by position and tidies them with cleanLines().
 * Failures come back as a message inside the outcome and are thrown again as AppException in the
 * awaiting coroutine. Each run creates its own engine, so parallel runs share none.
 */
#include "platform/text_recognizer.h"

#include "common/errors.h"
#include "common/file_logger.h"

#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr const char *kLanguages = "chi_sim+eng";

// The position serves the sorting only and is dropped afterwards.
struct RecognisedLine
{
    int top = 0;
    int left = 0;
    QString text;
};

QImage boundedImage(const QString &path)
{
    QImageReader reader(path);
    // Qt's own limit on what one decode may allocate, in megabytes.
    reader.setAllocationLimit(256);
    reader.setAutoTransform(true);
    // Taken before decoding, so an oversized picture is refused without its pixels being loaded.
    // Not every format reports a size here, which is why the decoded image is measured again
    // below.
    const QSize size = reader.size();
    // Widened to 64 bits before multiplying, since the product of two ints could overflow.
    if (size.isValid() && qint64(size.width()) * size.height() > TesseractTextRecognizer::kMaxPixels)
        throw AppException(QStringLiteral("图片过大"));
    QImage image = reader.read();
    if (image.isNull()) {
        logInfo(QStringLiteral("text recognition: %1").arg(reader.errorString()), QStringLiteral("TextRecognizer"));
        throw AppException(QStringLiteral("无法读取图片"));
    }
    if (qint64(image.width()) * image.height() > TesseractTextRecognizer::kMaxPixels)
        throw AppException(QStringLiteral("图片过大"));
    // Either side over the limit shrinks both in proportion: a picture twice as wide as kMaxSide
    // is halved in width and height.
    if (image.width() > TesseractTextRecognizer::kMaxSide || image.height() > TesseractTextRecognizer::kMaxSide)
        image = image.scaled(TesseractTextRecognizer::kMaxSide, TesseractTextRecognizer::kMaxSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    // One byte per pixel, which is what the 1 passed to SetImage() states; the two must change
    // together.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Runs on a worker thread; everything it touches is its own.
QStringList recognise(const QString &path, std::chrono::milliseconds deadline)
{
    const QImage image = boundedImage(path);
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, kLanguages) != 0)
        throw AppException(QStringLiteral("文字识别不可用"));
    // Payment screenshots and receipts are one column of lines of varying size.
    api.SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    // The row length is passed separately because QImage pads rows to four bytes: a grey row of
    // 101 pixels takes 104.
    api.SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    tesseract::ETEXT_DESC monitor;
    // The time starts counting here, so loading the picture and starting the engine are not part
    // of it.
    monitor.set_deadline_msecs(int(deadline.count()));
    // A passed deadline counts as failure, so a partial reading is not returned as if it were
    // complete.
    if (api.Recognize(&monitor) != 0 || monitor.deadline_exceeded()) {
        api.End();
        throw AppException(QStringLiteral("文字识别失败"));
    }
    QList<RecognisedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            // Tesseract hands over an array the caller must free, hence the array form of
            // unique_ptr.
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            // In a do-while loop, continue still evaluates the condition, so the iterator moves on
            // to the next line.
            if (!text)
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
            lines.append({top, left, QString::fromUtf8(text.get())});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.End();
    // Blocks of a screenshot come in layout order; a payment's fields are
    // read top to bottom.
    std::stable_sort(lines.begin(), lines.end(), [](const RecognisedLine &a, const RecognisedLine &b) {
        // The left edge decides only between equal tops: a line at top 10, left 200 comes before
        // one at top 12, left 5.
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    QStringList texts;
    // Tesseract ends a line's text with a newline, so the split leaves an empty last piece that
    // cleanLines() drops.
    for (const RecognisedLine &line : lines)
        texts += line.text.split(QLatin1Char('\n'));
    return TesseractTextRecognizer::cleanLines(texts);
}

} // namespace

bool TesseractTextRecognizer::isAvailable() const
{
    return true;
}

QCoro::Task<QStringList> TesseractTextRecognizer::recognizeText(QString imagePath)
{
    QElapsedTimer timer;
    timer.start();
    // The worker hands back the message of its failure: an exception does not
    // cross the thread as itself.
    struct Outcome
    {
        QStringList lines;
        std::optional<QString> failure;
    };
    // The path and the deadline are copied into the closure, so the worker does not touch this
    // object or the coroutine's frame.
    const Outcome outcome = co_await QtConcurrent::run([imagePath, deadline = deadline_] {
        try {
            return Outcome {recognise(imagePath, deadline), std::nullopt};
        } catch (const AppException &error) {
            // An AppException already carries a message for the user; other exceptions are logged
            // and replaced by a general one.
            return Outcome {{}, error.message()};
        } catch (const std::exception &error) {
            logError(QStringLiteral("text recognition failed"), error);
            return Outcome {{}, QStringLiteral("文字识别失败")};
        }
    });
    if (outcome.failure)
        throw AppException(*outcome.failure);
    const QStringList &lines = outcome.lines;
    logInfo(QStringLiteral("recognised %1 lines in %2 ms").arg(lines.size()).arg(timer.elapsed()),
            QStringLiteral("TextRecognizer"));
    co_return lines;
}

QStringList TesseractTextRecognizer::cleanLines(const QStringList &lines)
{
    // The lookarounds match only the space itself and leave the characters in place: "金 额 12 元"
    // becomes "金额 12 元", as digits are not Han.
    static const QRegularExpression spaceBetweenHan(QStringLiteral("(?<=\\p{Han})\\s+(?=\\p{Han})"));
    QStringList cleaned;
    for (const QString &line : lines) {
        QString text = line.trimmed();
        text.remove(spaceBetweenHan);
        if (!text.isEmpty())
            cleaned.append(text);
    }
    return cleaned;
}

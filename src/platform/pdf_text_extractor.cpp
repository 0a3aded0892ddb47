/*
 * Reads a PDF's text page by page through Poppler, checking the size, lock and page count before
 * the loop.
 */
#include "platform/pdf_text_extractor.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <poppler-qt6.h>

#include <memory>

QString PdfTextExtractor::extractText(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return {};
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return {};
    const int pages = document->numPages();
    if (pages <= 0 || pages > kMaxPages)
        return {};
    QString text;
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            continue;
        // Pages "A", "" and "B" give "A\n\nB", while empty pages at the start add nothing.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += page->text(QRectF());
        // Checked after each page, so the text overshoots by at most one page before it is cut.
        if (text.size() > kMaxChars)
            return text.left(kMaxChars);
    }
    return text;
}

QCoro::Task<QString> PdfTextExtractor::extractTextInBackground(QByteArray bytes)
{
    co_return co_await QtConcurrent::run([bytes = std::move(bytes)] { return extractText(bytes); });
}

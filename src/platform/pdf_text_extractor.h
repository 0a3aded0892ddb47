#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The text of a PDF: every page's text, pages and lines parted by line
// breaks. The document is loaded from bytes and released after the read.
// Bounded: documents above kMaxBytes or kMaxPages and text beyond
// kMaxChars are refused or cut.
class PdfTextExtractor
{
public:
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
    static constexpr int kMaxPages = 500;
    static constexpr qsizetype kMaxChars = 4 * 1024 * 1024;

    // Empty for bytes that are no readable PDF, a locked one, or one without
    // a text layer.
    static QString extractText(const QByteArray &bytes);
    // The same on a worker thread, so the window stays live over a long file.
    static QCoro::Task<QString> extractTextInBackground(QByteArray bytes);
};

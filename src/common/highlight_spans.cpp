#include "common/highlight_spans.h"

QList<QPoint> highlightSpans(const QString &text, const QString &keyword)
{
    QList<QPoint> spans;
    if (keyword.isEmpty() || text.isEmpty())
        return spans;
    // Compared character by character with case folded, so an occurrence is
    // exactly as long as the keyword: lowering both texts first could change
    // their lengths and shift every span after such a character.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(keyword, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        spans.append(QPoint(int(at), int(keyword.size())));
        from = at + keyword.size();
    }
    return spans;
}

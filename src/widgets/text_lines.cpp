#include "widgets/text_lines.h"

#include "widgets/text_elide.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

QStringList brokenLines(const QString &fullText, const QFont &font, double width, int maxLines)
{
    QStringList lines;
    if (fullText.isEmpty() || width <= 0 || maxLines < 1)
        return lines;
    // Only what the lines can show is laid out; a cut text ends in an
    // ellipsis whether or not its rest fits.
    bool cut = false;
    const QString bounded = TextElide::boundedForWidth(fullText, font, width, maxLines, &cut);
    const QString text = cut ? bounded + QStringLiteral("…") : fullText;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // What is left goes on one line, its breaks as blanks.
            QString rest = text.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

double lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

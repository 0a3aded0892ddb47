/*
 * Measures and paints a column of label and value rows, closed by a dashed rule and a result row.
 * sizeHint() and paintEvent() add up the same gaps and the same rowHeight(), so a change to the
 * spacing in one has to be made in the other.
 */
#include "widgets/tip_summary_view.h"

#include "app/zy_context_extensions.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRowGap = 2;
constexpr int kRuleAbove = 6;
constexpr int kRuleBelow = 4;
constexpr int kLabelGap = 8;
} // namespace

TipSummaryView::TipSummaryView(QList<TipSummaryRow> rows, TipSummaryRow result, int width, QWidget *parent)
    : QWidget(parent)
    , rows_(std::move(rows))
    , result_(std::move(result))
    , width_(width)
{
}

QSize TipSummaryView::sizeHint() const
{
    double height = 0;
    for (const TipSummaryRow &row : rows_)
        height += rowHeight(row, false);
    // The 1 is the rule's own thickness. With every row 18 high, two rows and the result take 36 +
    // 6 + 1 + 4 + 18 = 65.
    height += kRuleAbove + 1 + kRuleBelow + rowHeight(result_, true);
    // Rounded up, so that fractional font heights do not cut the last row.
    return {width_, int(std::ceil(height))};
}

void TipSummaryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double top = 0;
    for (const TipSummaryRow &row : rows_)
        top += paintRow(painter, top, row, false);
    top += kRuleAbove;
    QPen dash(ZyContextExtensions::color54(this), 1);
    // A flat cap keeps the pattern exact, 4 drawn and 2 empty; Qt's default square cap would
    // lengthen each dash into the gap.
    dash.setCapStyle(Qt::FlatCap);
    dash.setDashPattern({4, 2});
    painter.setPen(dash);
    painter.drawLine(QPointF(0, top + 0.5), QPointF(width(), top + 0.5));
    top += 1 + kRuleBelow;
    paintRow(painter, top, result_, true);
}

QFont TipSummaryView::labelFont() const
{
    return styledFont(font(), 10, QFont::DemiBold);
}

QFont TipSummaryView::valueFont(bool strong) const
{
    return styledFont(font(), 12, strong ? QFont::DemiBold : QFont::Normal);
}

double TipSummaryView::valueWidth(const TipSummaryRow &row) const
{
    const double room = width() > 0 ? width() : width_;
    // In a view 200 wide, a label of 60 leaves 200 - 60 - 8 = 132; a label wider than the view
    // leaves 0, not a negative width.
    return std::max(0.0, room - QFontMetricsF(labelFont()).horizontalAdvance(row.label) - kLabelGap);
}

QStringList TipSummaryView::valueLines(const TipSummaryRow &row, bool strong) const
{
    return brokenLines(row.value, valueFont(strong), valueWidth(row), 3);
}

double TipSummaryView::rowHeight(const TipSummaryRow &row, bool strong) const
{
    const double line = QFontMetricsF(valueFont(strong)).height();
    // An empty value still takes up one line.
    const qsizetype lines = std::max<qsizetype>(1, valueLines(row, strong).size());
    return kRowGap + std::max(QFontMetricsF(labelFont()).height(), line * double(lines));
}

double TipSummaryView::paintRow(QPainter &painter, double top, const TipSummaryRow &row, bool strong) const
{
    // The strong flag must match the one used in sizeHint(), as the weight can change where a
    // value wraps.
    const double height = rowHeight(row, strong);
    const QRectF box(0, top + kRowGap, width(), height - kRowGap);
    painter.setFont(labelFont());
    painter.setPen(ZyContextExtensions::color54(this));
    const double line = QFontMetricsF(valueFont(strong)).height();
    // The label is centred on the height of one value line, so it stays level with the first line
    // of a wrapped value.
    painter.drawText(QRectF(box.left(), box.top(), box.width(), line), Qt::AlignLeft | Qt::AlignVCenter, row.label);
    painter.setFont(valueFont(strong));
    painter.setPen(row.color.value_or(ZyContextExtensions::color87(this)));
    double lineTop = box.top();
    for (const QString &text : valueLines(row, strong)) {
        painter.drawText(QRectF(box.left(), lineTop, box.width(), line), Qt::AlignRight | Qt::AlignVCenter, text);
        lineTop += line;
    }
    return height;
}

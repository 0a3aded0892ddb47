/*
 * Paints the cells of the statistics table and handles the two mouse actions they take: ticking a
 * selection box and showing a remark's tip. paint() asks the row source for the column id, the
 * text and its colours through model roles, then picks a branch by column id. Plain texts pass
 * through fitLine(), which cuts them to the cell, and drawLine(), which draws them; tags become
 * chips, and accounts and people a picture with a name. The drawing helpers return the rectangle
 * they covered, so that a keyword frame can be put around exactly that. The delegate holds no
 * state of its own: a tick goes to the model through setData(), and fonts, colours and chip widths
 * come from AccountDataSource, so measuring and painting agree.
 */
#include "features/home/statistics/account_cell_delegate.h"

#include "app/app_theme.h"
#include "common/color_ext.h"
#include "app/zy_context_extensions.h"
#include "core/managers/cash_manager.h"
#include "core/managers/font_manager.h"
#include "core/managers/member_manager.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_columns.h"
#include "widgets/cash_icon.h"
#include "widgets/text_elide.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_image.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {

using namespace StatisticsColumns;

// One string for measuring and drawing, so the room kept for the ellipsis is the room it takes.
const QString kEllipsis = QStringLiteral("…");

// Changes the weight and nothing else, so a marked run keeps the family and pixel size of the
// plain text beside it.
QFont boldOf(const QFont &font)
{
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}

// The pieces of a line, each plain or marked.
struct Run
{
    QString text;
    bool bold = false;
};

// Splits a text into pieces that cover it once, from left to right. A span is a point holding
// start and length: in "coffee bar" the span (7, 3) gives plain "coffee " and bold "bar". Spans
// have to come sorted by start. Where two overlap, the second continues from the end of the first:
// (0, 3) and (2, 3) on "abcdef" give bold "abc", bold "de" and plain "f".
QList<Run> runsOf(const QString &text, const QList<QPoint> &spans)
{
    QList<Run> runs;
    qsizetype at = 0;
    for (const QPoint &span : spans) {
        // Both clamps keep start and end between the last end and the text's length, so a span
        // that reaches past the text is shortened and `at` never exceeds the size, which the next
        // clamp needs as a valid upper bound.
        const qsizetype start = std::clamp<qsizetype>(span.x(), at, text.size());
        const qsizetype end = std::clamp<qsizetype>(qsizetype(span.x()) + span.y(), start, text.size());
        if (start > at)
            runs.append({text.mid(at, start - at), false});
        if (end > start)
            runs.append({text.mid(start, end - start), true});
        at = end;
    }
    // The plain tail after the last span; with no spans this is the whole text, and an empty text
    // gives no runs.
    if (at < text.size())
        runs.append({text.mid(at), false});
    return runs;
}

// Adds up the advances run by run with the font each is drawn in. drawLine() moves its cursor by
// the same advances, so a width that fits here also fits when painted.
double widthOf(const QList<Run> &runs, const QFont &font)
{
    const QFontMetricsF plain(font);
    const QFontMetricsF bold(boldOf(font));
    double width = 0;
    for (const Run &run : runs)
        width += (run.bold ? bold : plain).horizontalAdvance(run.text);
    return width;
}

// Shortens spans to a text cut at `length`: (0, 2) and (5, 4) with length 7 become (0, 2) and (5,
// 2).
QList<QPoint> spansWithin(const QList<QPoint> &spans, qsizetype length)
{
    QList<QPoint> kept;
    for (const QPoint &span : spans) {
        // Relies on the spans being sorted by start: once one begins past the cut, so do those
        // after it.
        if (span.x() >= length)
            break;
        kept.append(QPoint(span.x(), int(std::min<qsizetype>(span.y(), length - span.x()))));
    }
    return kept;
}

// Draws a fitted line centred (or as aligned) in `area`; returns the
// rectangle it covers.
QRectF drawLine(QPainter &painter, const QRectF &area, const AccountCellDelegate::Line &line, const QFont &font,
                const QColor &color, Qt::Alignment alignment = Qt::AlignCenter)
{
    const QList<Run> runs = runsOf(line.text, line.boldSpans);
    // Caps the rectangle that is returned, not the drawing itself; callers cut the text with
    // fitLine() beforehand, and paint() clips to the cell.
    const double width = std::min(widthOf(runs, font), area.width());
    const QFontMetricsF metrics(font);
    // Left is the fallback when the alignment names neither centre nor right. The vertical flags
    // are not looked at: the line is centred in height.
    double x = area.left();
    if (alignment & Qt::AlignHCenter)
        x = area.center().x() - width / 2;
    else if (alignment & Qt::AlignRight)
        x = area.right() - width;
    const double top = area.center().y() - metrics.height() / 2;
    // Drawing at a point takes the baseline, not the top edge, hence the ascent is added.
    const double baseline = top + metrics.ascent();
    painter.save();
    painter.setPen(color);
    double cursor = x;
    for (const Run &run : runs) {
        // The conditional makes a temporary font here, which the const reference keeps alive to
        // the end of the loop body.
        const QFont &runFont = run.bold ? boldOf(font) : font;
        painter.setFont(runFont);
        painter.drawText(QPointF(cursor, baseline), run.text);
        cursor += QFontMetricsF(runFont).horizontalAdvance(run.text);
    }
    painter.restore();
    return QRectF(x, top, width, metrics.height());
}

// A text wrapped onto at most `maxLines` lines, the last cut with an
// ellipsis when more would follow.
struct Wrapped
{
    QStringList lines;
    QSizeF size;
};

// Lays the text out with QTextLayout and keeps the pieces as strings, together with the size of
// the block they fill. The last permitted line takes the entire rest of the text and is then
// elided, so an ellipsis appears just when that rest is too wide for one line.
Wrapped wrap(const QString &fullText, const QFont &font, double width, int maxLines)
{
    // Cuts the text down before the layout sees it, so a very long name is not shaped in full for
    // a few visible lines.
    const QString text = TextElide::boundedForWidth(fullText, font, width, maxLines);
    Wrapped wrapped;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can and inside a word where it must, so a long name without
    // blanks still stays within the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (wrapped.lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how many characters the line takes, so it has to be set before
        // textStart() and textLength() are read and before the next line is created.
        line.setLineWidth(width);
        const bool last = wrapped.lines.size() == maxLines - 1;
        // With maxLines of 1 the first line is already the last and holds the whole text;
        // otherwise the earlier lines hold just what the layout gave them.
        QString piece = last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
        piece = piece.trimmed();
        if (last)
            piece = metrics.elidedText(piece, Qt::ElideRight, width);
        wrapped.lines.append(piece);
        // The block is as wide as its widest trimmed line, which may be less than `width`; the
        // caller centres picture and name by it.
        wrapped.size.setWidth(std::max(wrapped.size.width(), std::min(width, metrics.horizontalAdvance(piece))));
    }
    layout.endLayout();
    // Counts in line spacings, the same step drawWrapped() moves down by.
    wrapped.size.setHeight(wrapped.lines.size() * metrics.lineSpacing());
    return wrapped;
}

// Lines share the left edge of the block. The block itself is centred by the caller, so short
// lines are not centred one by one.
void drawWrapped(QPainter &painter, const QRectF &block, const Wrapped &wrapped, const QFont &font, const QColor &color)
{
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    double top = block.top();
    for (const QString &line : wrapped.lines) {
        painter.drawText(QRectF(block.left(), top, block.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
    painter.restore();
}

// Puts a thin rounded border around text that matched the keyword, 4 units out to the sides and 3
// above and below, but held 1 unit inside the cell so the clip does not cut it off.
void drawFrame(QPainter &painter, const QRectF &content, const QRectF &cell)
{
    const QRectF frame = content.adjusted(-4, -3, 4, 3).intersected(cell.adjusted(1, 1, -1, -1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorExt::withSafeOpacity(AppTheme::instance().tintColor(), 0.28), 1));
    painter.setBrush(Qt::NoBrush);
    // Moves the path half a unit inwards so the 1-unit pen falls on whole pixels: a frame from 6
    // to 54 is stroked along 6.5 and 53.5.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

// The tag glyph: a price tag with its hole, `size` across.
void drawTagGlyph(QPainter &painter, const QRectF &box, const QColor &color)
{
    // The width scales the whole shape, so the box should be square, as the 10 by 10 one from
    // drawChip() is.
    const double s = box.width();
    QPainterPath tag;
    tag.moveTo(box.left() + s * 0.05, box.top() + s * 0.05);
    tag.lineTo(box.left() + s * 0.5, box.top() + s * 0.05);
    tag.lineTo(box.right() - s * 0.02, box.top() + s * 0.52);
    tag.lineTo(box.left() + s * 0.52, box.bottom() - s * 0.02);
    tag.lineTo(box.left() + s * 0.05, box.top() + s * 0.5);
    tag.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(box.left() + s * 0.3, box.top() + s * 0.3), s * 0.1, s * 0.1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The hole is cut out of the path rather than painted over, so the chip's tint shows through
    // it.
    painter.drawPath(tag.subtracted(hole));
    painter.restore();
}

// The text's height plus 2 units above and below. The chip itself, the flow and the single row
// take their vertical positions from this value.
double chipHeight()
{
    return QFontMetricsF(AccountCellDelegate::chipFont()).height() + 4;
}

// Draws one chip with its top-left corner at `origin`, at most `maxWidth`
// wide; returns its width.
double drawChip(QPainter &painter, const QPointF &origin, const TagBean &tag, double maxWidth)
{
    const QFont font = AccountCellDelegate::chipFont();
    const QFontMetricsF metrics(font);
    // The estimate counts 6 units of padding on both sides and 12 for the glyph with its gap,
    // exactly the offsets used below; changing one means changing the other.
    const double width = std::min(AccountDataSource::estimateTagChipWidth(tag, metrics), maxWidth);
    const QColor color = AccountDataSource::tagChipColor(tag);
    const QRectF chip(origin, QSizeF(width, chipHeight()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The fill is the tag's colour at a tenth of its strength, under a glyph and name in the full
    // colour.
    painter.setBrush(ColorExt::withSafeOpacity(color, 0.1));
    painter.drawRoundedRect(chip, 4, 4);
    double x = chip.left() + 6;
    if (tag.tagId) {
        drawTagGlyph(painter, QRectF(x, chip.center().y() - 5, 10, 10), color);
        x += 12;
    }
    painter.setFont(font);
    painter.setPen(color);
    // A squeezed chip can have no room left for text: 20 wide with a glyph, the text would start
    // at 18 and end at 14, so the width is held at 0.
    const double textWidth = std::max(0.0, chip.right() - 6 - x);
    painter.drawText(QRectF(x, chip.top(), textWidth, chip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     TextElide::elideLine(tag.name.trimmed(), font, textWidth));
    painter.restore();
    return width;
}

// The chips of the "tag" column: a centred flow, 4 units between chips and
// between lines, centred in the cell as a block.
void drawChipFlow(QPainter &painter, const QRectF &area, const QList<TagBean> &tags)
{
    // Works in two passes: the chips are first dealt out to lines, and once the number of lines is
    // known the block is placed and drawn.
    const QFontMetricsF metrics(AccountCellDelegate::chipFont());
    // Begins with one empty line so that last() is valid from the start. The entries point into
    // `tags`, which has to outlive this list.
    QList<QList<std::pair<const TagBean *, double>>> lines(1);
    double lineWidth = 0;
    for (const TagBean &tag : tags) {
        const double width = std::min(AccountDataSource::estimateTagChipWidth(tag, metrics), area.width());
        const double needed = lines.last().isEmpty() ? width : lineWidth + AccountCellDelegate::kChipGap + width;
        // The test for an empty line lets a chip as wide as the area stay where it is instead of
        // leaving a blank line above it. In an area of 100, chips of 40, 50 and 30 give 40, then
        // 94 with the gap, then 128, so the third opens a new line.
        if (!lines.last().isEmpty() && needed > area.width()) {
            lines.append(QList<std::pair<const TagBean *, double>>());
            lineWidth = width;
        } else {
            lineWidth = needed;
        }
        lines.last().append({&tag, width});
    }
    // There is one gap fewer than there are lines; the same holds for the chips within a line
    // below.
    const double height = lines.size() * chipHeight() + (lines.size() - 1) * AccountCellDelegate::kChipGap;
    double top = area.center().y() - height / 2;
    for (const auto &line : std::as_const(lines)) {
        double total = (line.size() - 1) * AccountCellDelegate::kChipGap;
        for (const auto &[tag, width] : line)
            total += width;
        double x = area.center().x() - total / 2;
        for (const auto &[tag, width] : line)
            x += drawChip(painter, QPointF(x, top), *tag, width) + AccountCellDelegate::kChipGap;
        top += chipHeight() + AccountCellDelegate::kChipGap;
    }
}

// `joinedNames` is the cell's text, the names in one line, for when not even
// one chip fits.
void drawOtherTags(QPainter &painter, const QRectF &area, const QList<TagBean> &tags, const QString &joinedNames)
{
    // Keeps to a single row: as many chips as fit, then an ellipsis for the rest.
    const QFontMetricsF metrics(AccountCellDelegate::chipFont());
    const double ellipsis = AccountCellDelegate::ellipsisWidth();
    // The count already sets room aside for the ellipsis whenever tags would be left out, so the
    // row drawn below stays within the area.
    const int fitting = AccountDataSource::fittingChipCount(tags, area.width(), metrics, ellipsis);
    if (fitting == 0) {
        const QFont font = AccountDataSource::cellFont(12);
        drawLine(painter, area, AccountCellDelegate::fitLine(joinedNames, {}, font, area.width()), font,
                 AccountDataSource::cellPrimaryText());
        return;
    }
    // Adds up what the loop below will draw, gaps and ellipsis included, so the row can be centred
    // before its first chip is placed.
    double total = 0;
    for (int i = 0; i < fitting; ++i)
        total += (i ? AccountCellDelegate::kChipGap : 0) + AccountDataSource::estimateTagChipWidth(tags.at(i), metrics);
    if (fitting < tags.size())
        total += AccountCellDelegate::kChipGap + ellipsis;
    double x = area.center().x() - total / 2;
    const double top = area.center().y() - chipHeight() / 2;
    // The count tolerates half a unit too much, so the last chip is capped at the room really
    // left.
    for (int i = 0; i < fitting; ++i)
        x += drawChip(painter, QPointF(x, top), tags.at(i), area.right() - x) + AccountCellDelegate::kChipGap;
    // After the loop x already stands one gap past the last chip, the gap that was counted in
    // `total`.
    if (fitting < tags.size()) {
        painter.save();
        painter.setFont(AccountDataSource::cellFont(12));
        painter.setPen(AccountDataSource::cellMutedText());
        painter.drawText(QRectF(x, area.top(), ellipsis + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         kEllipsis);
        painter.restore();
    }
}

// An icon or avatar followed by a 6-unit gap and a wrapped name, the pair
// centred in the cell; returns the rectangle they cover.
QRectF drawLeadingPicture(QPainter &painter, const QRectF &area, double pictureSize,
                          const std::function<void(const QRectF &)> &drawPicture, const QString &name,
                          const QFont &font, const QColor &color, int maxLines,
                          const std::optional<AccountCellDelegate::Line> &highlighted = std::nullopt)
{
    // A column narrower than the picture and gap leaves no text room rather than a negative one.
    const double textRoom = std::max(0.0, area.width() - pictureSize - 6);
    const Wrapped wrapped = wrap(name, font, textRoom, maxLines);
    // A line given by the caller replaces the wrapped name, so its width, with the bold runs
    // counted, decides how the pair is centred.
    const double textWidth = highlighted
        ? std::min(textRoom, widthOf(runsOf(highlighted->text, highlighted->boldSpans), font))
        : wrapped.size.width();
    const double total = pictureSize + 6 + textWidth;
    // When the pair is wider than the area it starts at the left edge, which keeps the picture in
    // view.
    const double left = std::max(area.left(), area.center().x() - total / 2);
    const QRectF picture(left, area.center().y() - pictureSize / 2, pictureSize, pictureSize);
    drawPicture(picture);
    const QRectF text(picture.right() + 6, area.center().y() - wrapped.size.height() / 2, textWidth,
                      wrapped.size.height());
    // drawLine() centres in height by itself, so it gets the full height of the area instead of
    // the wrapped block's.
    if (highlighted)
        drawLine(painter, QRectF(text.left(), area.top(), textWidth, area.height()), *highlighted, font, color,
                 Qt::AlignLeft | Qt::AlignVCenter);
    else
        drawWrapped(painter, text, wrapped, font, color);
    // Covers picture and text whichever is taller, which is what the keyword frame is drawn
    // around.
    return QRectF(picture.topLeft(), QPointF(text.right(), picture.bottom())).united(text);
}

// Finds the person for the member and payer columns: a payer id of 0 means none, and of several
// members the first is shown. An empty result also stands for an id the manager does not know;
// paint() then falls back to the cell's value.
std::optional<MemberBean> memberShown(const BillBean &bill, const QString &columnId)
{
    const auto memberOf = [](qint64 mid) { return MemberManager::instance().memberOf(mid); };
    if (columnId == kPayer)
        return bill.payerMid() != 0 ? memberOf(bill.payerMid()) : std::nullopt;
    if (!bill.members || bill.members->members.isEmpty())
        return std::nullopt;
    return memberOf(bill.members->members.first().mid);
}

} // namespace

AccountCellDelegate::AccountCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// Used for measuring as well as for drawing chips; a different size in one place would break the
// fitting.
QFont AccountCellDelegate::chipFont()
{
    return AccountDataSource::cellFont(10);
}

// Measured in the 12-pixel cell font that drawOtherTags() draws the ellipsis with, not in the
// smaller chip font.
double AccountCellDelegate::ellipsisWidth()
{
    return QFontMetricsF(AccountDataSource::cellFont(12)).horizontalAdvance(kEllipsis);
}

// Returns the text unchanged when it fits on one line; otherwise it finds the longest prefix that
// leaves room for an ellipsis and shortens the spans to match. A text that merely has a further
// line also gets the ellipsis, since something is hidden.
AccountCellDelegate::Line AccountCellDelegate::fitLine(const QString &text, const QList<QPoint> &spans,
                                                       const QFont &font, double width)
{
    Line line;
    bool broken = false;
    bool cut = false;
    // Only what one line can show is ever measured, and the cut is found
    // by halving: a remark of a megabyte costs what a short one does.
    line.text = TextElide::firstLine(TextElide::boundedForWidth(text, font, width, 1, &cut), &broken);
    line.boldSpans = spansWithin(spans, line.text.size());
    line.elided = broken || cut;
    if (!line.elided && widthOf(runsOf(line.text, line.boldSpans), font) <= width)
        return line;
    const double room = width - QFontMetricsF(font).horizontalAdvance(kEllipsis);
    // Measured with the bold runs in place, because bold text is usually wider and a plain measure
    // could let the line overrun.
    qsizetype keep = TextElide::fittingPrefix(line.text, room, [&](qsizetype count) {
        return widthOf(runsOf(line.text.left(count), spansWithin(line.boldSpans, count)), font);
    });
    // Only the blanks before the ellipsis go: leading ones stay, so the
    // keyword spans keep pointing at the same characters.
    while (keep > 0 && line.text.at(keep - 1).isSpace())
        --keep;
    line.text = line.text.left(keep);
    // The spans are cut before the ellipsis is added, so the ellipsis stays plain: with 5
    // characters kept, a span (3, 4) becomes (3, 2).
    line.boldSpans = spansWithin(line.boldSpans, line.text.size());
    line.text += kEllipsis;
    line.elided = true;
    return line;
}

// Builds the tip as rich text in a table made just wide enough for the longest line of the remark,
// up to the fixed maximum.
QString AccountCellDelegate::remarkTooltip(const QString &fullRemark)
{
    const QFont font = AccountDataSource::cellFont(14);
    // A tip shows a screenful at most; a longer remark is cut there.
    bool cut = false;
    // The two limits are the tip's width and 30 lines.
    QString remark = TextElide::boundedForWidth(fullRemark, font, kRemarkTooltipWidth, 30, &cut);
    if (cut)
        remark += QStringLiteral("…");
    double widest = 0;
    const QStringList parts = remark.split(QLatin1Char('\n'));
    for (const QString &part : parts)
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(part));
    // Two spare units and rounding up keep the widest line from wrapping: 100.4 gives 102.4 and
    // then 103.
    const int width = int(std::ceil(std::min<double>(kRemarkTooltipWidth, widest + 2)));
    // Keeps the alpha in the colour string, as the primary text of the dark appearance is a
    // translucent white.
    const QString color = AccountDataSource::cellPrimaryText().name(QColor::HexArgb);
    // The tip is set in the cells' own family when the user chose one.
    const QString family = FontManager::instance().fontFamily().isEmpty()
        ? QString()
        : QStringLiteral(" font-family:'%1';").arg(font.family().toHtmlEscaped());
    // A fixed-width table caps the tip's width; longer lines wrap inside it.
    return QStringLiteral("<table width=\"%1\"><tr><td style=\"font-size:14px; color:%2;%3\">%4</td></tr></table>")
        .arg(width)
        .arg(color, family, remark.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
}

// Serves both the drawing of the box and the hit test in editorEvent(), so the place that reacts
// is the place that is seen. In a cell of 40 by 35 at the origin the box starts at (12, 9.5).
QRectF AccountCellDelegate::checkboxRect(const QStyleOptionViewItem &option) const
{
    const QRectF cell(option.rect);
    return QRectF(cell.center().x() - kCheckboxSize / 2.0, cell.center().y() - kCheckboxSize / 2.0, kCheckboxSize,
                  kCheckboxSize);
}

void AccountCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The rest depends on the source's own methods and roles, so another model, a proxy included,
    // gets Qt's standard drawing.
    const auto *source = qobject_cast<const AccountDataSource *>(index.model());
    if (!source) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRectF cell(option.rect);
    painter->save();
    // Chips and texts can be larger than a narrow cell; the clip stops them from painting over
    // neighbours. It is undone by the restore() at the end, so no branch may return early.
    painter->setClipRect(cell);
    painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
    // Rows are parted by a hairline; columns are not.
    painter->fillRect(QRectF(cell.left(), cell.bottom(), cell.width(), 1), ZyContextExtensions::color12(option.widget));

    const QString columnId = index.data(AccountDataSource::ColumnIdRole).toString();
    const int billIndex = index.data(AccountDataSource::BillIndexRole).toInt();
    // Points into the source's cache and is used within this call alone. It is null when the bill
    // could not be read; the account and person branches then give way to the plain text at the
    // end.
    const BillBean *bill = source->billAt(billIndex);
    const QRectF area = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    QColor color = index.data(Qt::ForegroundRole).value<QColor>();
    QList<QPoint> spans;
    for (const QVariant &span : index.data(AccountDataSource::HighlightSpansRole).toList())
        spans.append(span.toPoint());
    const bool matched = index.data(AccountDataSource::KeywordMatchedRole).toBool();
    const QColor primary = AccountDataSource::cellPrimaryText();
    const QColor muted = AccountDataSource::cellMutedText();

    if (columnId == AccountDataSource::batchSelectColumn) {
        // The tick is the model's, taken from the set of selected ids; nothing is remembered here.
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        ZyCheckbox::paint(*painter, checkboxRect(option), ticked, kCheckboxSize, {}, option.widget);
    } else if (columnId == kTag || columnId == kOther) {
        // The chips are drawn from the tags themselves; the display text serves just as the
        // fallback when no chip of the "other" column fits.
        const QList<TagBean> tags = source->visibleTags(billIndex, columnId);
        if (tags.isEmpty())
            drawLine(*painter, area, fitLine(QStringLiteral("-"), {}, font, area.width()), font, muted);
        else if (columnId == kTag)
            drawChipFlow(*painter, area, tags);
        else
            drawOtherTags(*painter, area, tags, text);
    } else if ((columnId == kAccount || columnId == kToAccount) && bill) {
        const std::optional<CashBean> cash
            = CashManager::instance().cashOfOrNull(columnId == kAccount ? bill->cid : bill->toCid);
        // A bill with no receiving account shows a muted slash without an icon. The paying account
        // has no such case: it keeps icon and text even when no account is found.
        if (!cash && columnId == kToAccount && text == QStringLiteral("/")) {
            drawLine(*painter, area, fitLine(text, {}, font, area.width()), font, muted);
        } else {
            drawLeadingPicture(
                *painter, area, kIconSize,
                [painter, &cash](const QRectF &box) { CashIcon::paint(*painter, box, CashIconOptions {.cash = cash}); },
                text, font, primary, 2);
        }
    } else if ((columnId == kMember || columnId == kPayer) && bill) {
        const std::optional<MemberBean> member = memberShown(*bill, columnId);
        // Takes the raw value, not the display text, which would already be the slash and so would
        // pass for a name.
        const QString name = member ? member->name : index.data(AccountDataSource::CellValueRole).toString();
        if (!member && name.trimmed().isEmpty()) {
            drawLine(*painter, area, fitLine(QStringLiteral("/"), {}, font, area.width()), font, muted);
        } else {
            ZyImageOptions avatar;
            if (member)
                avatar.image = member->image ? member->image : member->sImage;
            avatar.defaultImage = QStringLiteral("assets/images/def_user.png");
            avatar.text = name;
            const auto drawAvatar = [painter, &avatar](const QRectF &box) { ZyImage::paint(*painter, box, avatar); };
            const bool isMember = columnId == kMember;
            // The member column is searched by keyword, so its name is one line with marks; the
            // payer column is not, and its name may wrap onto two lines.
            std::optional<Line> highlighted;
            if (isMember)
                highlighted = fitLine(name, spans, font, std::max(0.0, area.width() - kAvatarSize - 6));
            const QRectF covered = drawLeadingPicture(*painter, area, kAvatarSize, drawAvatar, name, font, primary,
                                                      isMember ? 1 : 2, highlighted);
            if (isMember && matched)
                drawFrame(*painter, covered, cell);
        }
    } else if (columnId == kTime) {
        drawLine(*painter, area, fitLine(text, {}, font, area.width()), font, primary);
    } else {
        // The remark's grey is taken from the widget when there is one; the muted cell colour
        // stands in otherwise, overriding the foreground role read above.
        if (columnId == kRemark)
            color = option.widget ? ZyContextExtensions::color54(option.widget) : muted;
        const Line line = fitLine(text, spans, font, area.width());
        const QRectF covered = drawLine(*painter, area, line, font, color);
        // The source reports a match for framed columns alone, so kinds of cell that should stay
        // unframed need no test here.
        if (matched)
            drawFrame(*painter, covered, cell);
    }
    painter->restore();
}

// Raises the standard height to at least 35 units and leaves the width as it is.
QSize AccountCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 35));
    return size;
}

bool AccountCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (index.data(AccountDataSource::ColumnIdRole).toString() != AccountDataSource::batchSelectColumn)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The tick changes on release. Press and double click are reported as handled so that the view
    // does nothing further with them; other events are left alone.
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A release beside the box or with another button is still swallowed, without a change.
    if (mouse->button() != Qt::LeftButton || !checkboxRect(option).contains(mouse->position()))
        return true;
    // A bill without an id is not checkable, as it could not be put in the selection.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return true;
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // AccountDataSource ignores the value passed and toggles the bill's id itself; the value is
    // the one the tick is expected to take.
    model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

bool AccountCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString remark = index.data(Qt::ToolTipRole).toString();
    // Hides a tip that may still be open from a neighbouring cell.
    if (index.data(AccountDataSource::ColumnIdRole).toString() != kRemark || remark.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Given the cell's rectangle in viewport coordinates, Qt closes the tip once the cursor leaves
    // that cell.
    QToolTip::showText(event->globalPos(), remarkTooltip(remark), view->viewport(), option.rect);
    return true;
}

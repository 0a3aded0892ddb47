/*
 * Lays out a text for a given width, colours chosen spans of it, cuts it to a line limit, and
 * either draws the result or reports its height. Both painting and measuring go through layOut, so
 * they break lines in the same way. The widget keeps the text, its style and a guarded pointer to
 * the nearest search scope, and reads the search text and colour from that scope at each paint. A
 * new search text or theme therefore needs only a repaint, while a new text also changes the size
 * hints.
 */
#include "widgets/search_highlight_text.h"

#include "widgets/text_elide.h"

#include "app/zy_context_extensions.h"
#include "common/highlight_spans.h"
#include "widgets/search_text_inherited_widget.h"
#include "widgets/text_styles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QChar kEllipsis(0x2026);

// The text as laid out for one width: the whole lines shown, and the last
// line on its own when it is cut short with an ellipsis.
struct LaidOutText
{
    // Once cutLine is set, this holds just the lines before the cut one, which is no line at all
    // when the limit is one.
    std::unique_ptr<QTextLayout> lines;
    // Null unless the text was cut with an ellipsis.
    std::unique_ptr<QTextLayout> cutLine;
    // Height of both parts together.
    double height = 0;
};

// Spans are (start, length) pairs in the whole text. They are clipped to the window that begins at
// `from` and moved so that the window starts at 0; a negative length means a window without an
// end. With from 10 and length 20, the span (8, 5) runs from 10 to 13 and becomes start 0, length
// 3.
QList<QTextLayout::FormatRange> highlightFormats(const QList<QPoint> &spans, const QColor &highlight,
                                                 qsizetype from = 0, qsizetype length = -1)
{
    QTextCharFormat marked;
    marked.setForeground(highlight);
    QList<QTextLayout::FormatRange> formats;
    const qsizetype end = length < 0 ? std::numeric_limits<qsizetype>::max() : from + length;
    for (const QPoint &span : spans) {
        const qsizetype start = std::max<qsizetype>(span.x(), from);
        const qsizetype stop = std::min<qsizetype>(span.x() + span.y(), end);
        // A span wholly outside the window ends up with stop at or before start and is dropped.
        if (stop > start)
            formats.append({int(start - from), int(stop - start), marked});
    }
    return formats;
}

std::unique_ptr<QTextLayout> makeLayout(const QString &text, const QFont &font, QTextOption::WrapMode wrap,
                                        Qt::LayoutDirection direction)
{
    // Line breaks of the text become the layout's own, so that they break
    // lines without shifting any position in it.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, font);
    QTextOption option(Qt::AlignLeading);
    option.setTextDirection(direction);
    option.setWrapMode(wrap);
    layout->setTextOption(option);
    return layout;
}

// Lays out lines of `width` until the text or `maxLines` runs out; the
// height is that of the lines made.
double layLines(QTextLayout &layout, double width, std::optional<int> maxLines)
{
    double top = 0;
    int count = 0;
    // Beginning a layout discards the lines of an earlier pass, which is what lets layOut run this
    // again on the same object with a smaller limit.
    layout.beginLayout();
    while (!maxLines || count < *maxLines) {
        QTextLine line = layout.createLine();
        // createLine returns an invalid line once the text is used up.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
        ++count;
    }
    layout.endLayout();
    return top;
}

// With a limit of 2 and a text that needs 5 lines, the first pass makes 3 lines and so proves the
// text too long. The start of the second line is noted, a second pass keeps only the first line,
// and the text from the noted position is elided into cutLine.
LaidOutText layOut(const QString &text, const QFont &font, const QList<QPoint> &spans, const QColor &highlight,
                   double width, std::optional<int> maxLines, TextOverflow overflow, Qt::LayoutDirection direction)
{
    LaidOutText result;
    // Zero stands for no limit. A given limit below one is raised to one, so that lineAt(limit -
    // 1) further down names a real line.
    const int limit = maxLines ? std::max(1, *maxLines) : 0;
    // Laid out once with a line to spare, to learn whether the text goes on.
    result.lines = makeLayout(text, font, QTextOption::WrapAtWordBoundaryOrAnywhere, direction);
    result.lines->setFormats(highlightFormats(spans, highlight));
    result.height = layLines(*result.lines, width, limit ? std::optional<int>(limit + 1) : std::nullopt);
    if (!limit || result.lines->lineCount() <= limit)
        return result;

    // Cut: every line but the last as they are, the last one from where it
    // starts, ended with an ellipsis.
    const qsizetype cutStart = result.lines->lineAt(limit - 1).textStart();
    // cutStart has to be read before this pass, which throws the old lines away. With a limit of
    // one no line is left, the height is 0 and the cut line goes to the top.
    result.height = layLines(*result.lines, width, limit - 1);
    // Clipping needs no ellipsis, so the layout is run once more with exactly the allowed lines
    // and cutLine stays null.
    if (overflow == TextOverflow::clip) {
        result.height = layLines(*result.lines, width, limit);
        return result;
    }
    QString rest = text.mid(cutStart);
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    // A line ended by a break before more text still shows that more follows.
    const QString paragraph = lineEnd < 0 ? rest : rest.left(lineEnd) + kEllipsis;
    QString shown = TextElide::elide(paragraph, font, width);
    if (shown.isEmpty())
        shown = kEllipsis;
    // Number of characters in the cut line that come from the text itself. For "abcd…" it is 5 - 1
    // = 4, so a highlight that runs on past the cut does not colour the ellipsis.
    const qsizetype kept = std::min(shown.endsWith(kEllipsis) ? shown.size() - 1 : shown.size(), rest.size());
    result.cutLine = makeLayout(shown, font, QTextOption::NoWrap, direction);
    // The cut line counts its characters from 0, so the spans are shifted back by cutStart.
    result.cutLine->setFormats(highlightFormats(spans, highlight, cutStart, kept));
    result.cutLine->beginLayout();
    QTextLine line = result.cutLine->createLine();
    line.setLineWidth(width);
    // At this point the height is that of the whole lines alone, which places the cut line
    // directly under them.
    line.setPosition(QPointF(0, result.height));
    result.cutLine->endLayout();
    result.height += line.height();
    return result;
}

} // namespace

SearchHighlightText::SearchHighlightText(const QString &text, const TextStyleData &style, std::optional<int> maxLines,
                                         TextOverflow overflow, QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , style_(style)
    , maxLines_(maxLines)
    , overflow_(overflow)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, qOverload<>(&QWidget::update));
    // Without a parent this finds nothing; the ParentChange event looks again once the view is
    // placed.
    findScope();
}

void SearchHighlightText::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    // The size hints depend on the text, so the layout around the view must ask for them again.
    updateGeometry();
    update();
}

// Worked out afresh at each call, so there are no stored spans to keep in step with the text or
// the scope.
QList<QPoint> SearchHighlightText::highlightedSpans() const
{
    if (!scope_)
        return {};
    return highlightSpans(text_, scope_->searchText());
}

QFont SearchHighlightText::textFont() const
{
    return fontOfStyle(style_, font());
}

QColor SearchHighlightText::textColor() const
{
    return style_.color.isValid() ? style_.color : ZyContextExtensions::color87(this);
}

void SearchHighlightText::findScope()
{
    SearchTextInheritedWidget *scope = SearchTextInheritedWidget::maybeOf(parentWidget());
    // This runs at each show. Leaving early for an unchanged scope keeps the connection below from
    // being made twice.
    if (scope == scope_)
        return;
    // Without this, a scope the view has left would go on causing repaints.
    if (scope_)
        disconnect(scope_, nullptr, this, nullptr);
    scope_ = scope;
    if (scope_)
        connect(scope_, &SearchTextInheritedWidget::searchTextChanged, this, qOverload<>(&QWidget::update));
    update();
}

double SearchHighlightText::paint(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                                  const QColor &color, const QList<QPoint> &spans, const QColor &highlight,
                                  std::optional<int> maxLines, TextOverflow overflow, Qt::LayoutDirection direction)
{
    // Empty text takes no height here, whereas heightFor reserves one line for it.
    if (text.isEmpty() || box.width() <= 0)
        return 0;
    const LaidOutText laid = layOut(text, font, spans, highlight, box.width(), maxLines, overflow, direction);
    painter.save();
    painter.setPen(color);
    // Both layouts are drawn from the same corner, because the cut line already carries its offset
    // from the top.
    laid.lines->draw(&painter, box.topLeft());
    if (laid.cutLine)
        laid.cutLine->draw(&painter, box.topLeft());
    painter.restore();
    return laid.height;
}

double SearchHighlightText::heightFor(const QString &text, const QFont &font, double width, std::optional<int> maxLines)
{
    if (text.isEmpty())
        return QFontMetricsF(font).height();
    // Colours do not change the height, so no spans are passed. The width is raised to at least 1
    // so that lines can still be laid out when a layout asks about width 0.
    return layOut(text, font, {}, {}, std::max(1.0, width), maxLines, TextOverflow::ellipsis, Qt::LeftToRight).height;
}

QSize SearchHighlightText::sizeHint() const
{
    const QFont font = textFont();
    // As wide as the longest line of the text when nothing breaks it.
    double widest = 0;
    for (const QString &line : text_.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
    // The extra pixel keeps rounding from wrapping the longest line: 83.2 becomes 84, then 85.
    const int width = int(std::ceil(widest)) + 1;
    return QSize(width, heightForWidth(width));
}

QSize SearchHighlightText::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(QFontMetricsF(textFont()).height())));
}

int SearchHighlightText::heightForWidth(int width) const
{
    // Rounded up, so that a height of 31.4 gets 32 pixels and the last line is not shaved.
    return int(std::ceil(heightFor(text_, textFont(), width, maxLines_)));
}

void SearchHighlightText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Without a scope the colour is invalid, but then the span list is empty too and the colour
    // goes unused.
    const QColor highlight = scope_ ? scope_->highlightColor() : QColor();
    paint(painter, QRectF(rect()), text_, textFont(), textColor(), highlightedSpans(), highlight, maxLines_, overflow_,
          layoutDirection());
}

bool SearchHighlightText::event(QEvent *event)
{
    // A view moved into another list follows that list's scope.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        findScope();
    return QWidget::event(event);
}

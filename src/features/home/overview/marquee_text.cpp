/*
 * Runs one line of text leftwards in an endless loop, working out its position from the elapsed
 * time at each paint. Text and font changes go through one layout step that caches the line and
 * its width. A timer, active only while the widget is shown, asks for a repaint when the position
 * differs from the painted one. No position is added up from frame to frame, so a late frame does
 * not slow the text.
 */
#include "features/home/overview/marquee_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// One blank for each break character, so the length stays the same: a carriage return with a line
// feed becomes two blanks.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &character : line) {
        if (character == u'\n' || character == u'\r' || character == QChar::LineSeparator
            || character == QChar::ParagraphSeparator)
            character = u' ';
    }
    return line;
}

} // namespace

MarqueeText::MarqueeText(const QString &text, QWidget *parent)
    : QWidget(parent)
    , text_(oneLine(text))
    , color_(palette().color(QPalette::WindowText))
{
    line_.setTextFormat(Qt::PlainText);
    relayOut();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clock_.start();
    frames_.setInterval(kFrameMs);
    frames_.setTimerType(Qt::PreciseTimer);
    connect(&frames_, &QTimer::timeout, this, &MarqueeText::nextFrame);
}

void MarqueeText::setText(const QString &text)
{
    const QString line = oneLine(text);
    if (line == text_)
        return;
    text_ = line;
    relayOut();
    updateGeometry();
    update();
}

// Runs after each change of text or font, since paintEvent spaces the copies by this width. An
// empty text gets width 0, which offsetAt and paintEvent take as nothing to move or draw.
void MarqueeText::relayOut()
{
    line_.setText(text_);
    line_.prepare(QTransform(), font());
    copyWidth_ = text_.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(text_);
}

void MarqueeText::setColor(const QColor &color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void MarqueeText::setTimeSource(TimeSource source)
{
    timeSource_ = std::move(source);
    update();
}

qint64 MarqueeText::elapsedMs() const
{
    return timeSource_ ? timeSource_() : clock_.elapsed();
}

double MarqueeText::offsetAt(qint64 elapsedMs, double copyWidth)
{
    if (copyWidth <= 0 || elapsedMs <= 0)
        return 0;
    // For a copy 150 wide, a pass is 200 points or 4000 ms and the cycle 7000 ms: at 9000 ms the
    // phase is 2000 and the offset 100, while at 5000 ms the line rests at 0.
    const double pass = copyWidth + kBlankSpace;
    const double passMs = pass / kPointsPerSecond * 1000;
    const double phase = std::fmod(double(elapsedMs), passMs + kPauseMs);
    // Once a whole copy and its gap went by, the next copy stands where the
    // first one started: the rest shows the line at its start.
    return phase < passMs ? phase * kPointsPerSecond / 1000 : 0;
}

QSize MarqueeText::sizeHint() const
{
    return QSize(int(std::ceil(textWidth())), int(std::ceil(QFontMetricsF(font()).height())));
}

QSize MarqueeText::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void MarqueeText::paintEvent(QPaintEvent *)
{
    const double copyWidth = textWidth();
    if (text_.isEmpty() || copyWidth <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    painter.setFont(font());
    painter.setPen(color_);
    const double offset = offsetAt(elapsedMs(), copyWidth);
    paintedOffset_ = offset;
    // With pass 200, offset 100 and a box 500 wide, copies start at -100, 100 and 300.
    const double pass = copyWidth + kBlankSpace;
    const double top = (height() - line_.size().height()) / 2;
    // As many copies as reach into the box: a short text repeats across it.
    for (double left = -offset; left < width(); left += pass)
        painter.drawStaticText(QPointF(left, top), line_);
}

void MarqueeText::nextFrame()
{
    // Nothing moves while the line rests.
    if (currentOffset() != paintedOffset_)
        update();
}

void MarqueeText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    frames_.start();
}

void MarqueeText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // clock_ is not stopped, so by that clock the text has moved on when it shows again.
    frames_.stop();
}

void MarqueeText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayOut();
        updateGeometry();
        update();
    }
}

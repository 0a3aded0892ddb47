/*
 * Paints one text at a time, letter by letter, lifting the letters as a wave passes. A timer
 * re-armed by schedule adds to elapsed_, from which paintEvent works out the wave; it runs only
 * while the widget is visible and has texts.
 */
#include "widgets/animation/wavy_text_view.h"

#include "common/timer_source.h"

#include <QFontMetricsF>
#include <QPainter>

#include <chrono>
#include <cmath>

WavyTextView::WavyTextView(const QStringList &texts, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , texts_(texts)
    , font_(font)
    , color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

WavyTextView::~WavyTextView()
{
    TimerSource::current().cancel(timer_);
}

QString WavyTextView::currentText() const
{
    return texts_.isEmpty() ? QString() : texts_.at(index_ % texts_.size());
}

void WavyTextView::advance()
{
    if (texts_.isEmpty())
        return;
    elapsed_ += kStepMs;
    // 80 steps of 40 ms make 3200 ms, the wave of 1200 and the pause of 2000; the next text then
    // begins its wave.
    if (elapsed_ >= kWaveMs + kPauseMs) {
        elapsed_ = 0;
        index_ = (index_ + 1) % texts_.size();
    }
    update();
}

void WavyTextView::schedule()
{
    TimerSource &timers = TimerSource::current();
    timers.cancel(timer_);
    timer_ = 0;
    if (texts_.isEmpty() || !isVisible())
        return;
    timer_ = timers.start(std::chrono::milliseconds(kStepMs), this, [this] {
        timer_ = 0;
        advance();
        schedule();
    });
}

void WavyTextView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedule();
}

void WavyTextView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // elapsed_ and index_ are kept, so the text goes on from the same point when shown again.
    TimerSource::current().cancel(timer_);
    timer_ = 0;
}

QSize WavyTextView::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    double widest = 0;
    for (const QString &text : texts_)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The 6 extra pixels leave 3 above the centred text, as much as a letter rises.
    return QSize(int(std::ceil(widest)), int(std::ceil(metrics.height() + 6)));
}

void WavyTextView::paintEvent(QPaintEvent *)
{
    const QString text = currentText();
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    double x = (width() - metrics.horizontalAdvance(text)) / 2;
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    const double wave = std::min(1.0, double(elapsed_) / kWaveMs);
    QColor shadow = color_;
    shadow.setAlphaF(color_.alphaF() * 0.5);
    for (int i = 0; i < text.size(); ++i) {
        const QString letter = text.mid(i, 1);
        // Each letter rises and falls once as the wave passes it.
        const double at = wave * (text.size() + 2) - i;
        // With 4 letters and the wave at 0.5, `at` is 3, 2, 1 and 0: only the third letter is
        // raised, by the full 3 pixels. At wave 1 the last letter has reached 3, so all of them
        // rest during the pause.
        const double lift = at > 0 && at < 2 ? -3 * std::sin(at * M_PI / 2) : 0;
        painter.setPen(shadow);
        painter.drawText(QPointF(x + 1, baseline + lift + 1), letter);
        painter.setPen(color_);
        painter.drawText(QPointF(x, baseline + lift), letter);
        x += metrics.horizontalAdvance(letter);
    }
}

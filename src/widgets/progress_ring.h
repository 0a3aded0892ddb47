#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// How a ProgressRing looks.
struct ProgressRingOptions
{
    // The ring's outer radius; the widget is a square of twice that.
    double radius = 20;
    double lineWidth = 2;
    QColor progressColor;
    // None: no track, only the filled arc shows.
    std::optional<QColor> trackColor;
    // How long the arc takes to reach a new value.
    int durationMs = 1000;
};

// A share drawn as an arc with round ends, clockwise from twelve o'clock,
// with an optional line of text in its centre that shrinks to fit inside the
// ring. A new value is reached over the ring's duration from the value shown
// at that moment.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    using Options = ProgressRingOptions;

    explicit ProgressRing(const Options &options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    // The share to show, limited to 0..1 (not a number counts as full).
    void setValue(double fraction);
    double value() const { return target_; }
    // The share drawn now, on the way to `value`.
    double shownValue() const { return shown_; }
    bool isAnimating() const;
    // Pictures of the gallery and tests: the ring at its value at once.
    void finishAnimation();

    void setProgressColor(const QColor &color);
    void setTrackColor(const std::optional<QColor> &color);
    void setCentreText(const QString &text, const QFont &font, const QColor &color);
    QString centreText() const { return text_; }
    // The font size the centre text is drawn at, after shrinking to fit.
    double centreTextPixelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double innerWidth() const;

    Options options_;
    double target_ = 0;
    double shown_ = 0;
    QVariantAnimation *animation_;
    QString text_;
    QFont font_;
    QColor textColor_;
};

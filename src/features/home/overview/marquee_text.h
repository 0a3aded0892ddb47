#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QStaticText>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// One line of text that runs sideways in a loop: it moves left at a steady
// speed, a blank gap after each copy, and rests for a moment whenever a copy
// has gone by, so a reader can catch the start again. It paints itself at the
// time it is shown at; the time can be set from outside, so the motion is
// exact in tests and previews.
class MarqueeText : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPointsPerSecond = 50;
    static constexpr double kBlankSpace = 50;
    static constexpr int kPauseMs = 3000;
    // Repaints while running, about sixty times a second.
    static constexpr int kFrameMs = 16;

    // Line breaks in `text` run on as blanks: the line is one line.
    explicit MarqueeText(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    QColor color() const { return color_; }

    // Milliseconds of running time; none: the time since the text was made.
    using TimeSource = std::function<qint64()>;
    void setTimeSource(TimeSource source);
    qint64 elapsedMs() const;

    // How far a copy `copyWidth` wide has moved left after `elapsedMs` of
    // running: one pass covers the copy and its gap, then the line rests at
    // its start.
    static double offsetAt(qint64 elapsedMs, double copyWidth);
    // The width of one copy of the text in the widget's font.
    double textWidth() const { return copyWidth_; }
    double currentOffset() const { return offsetAt(elapsedMs(), textWidth()); }
    bool isRunning() const { return frames_.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void nextFrame();
    // Lays the line out once for all the frames that show it.
    void relayOut();

    QString text_;
    QStaticText line_;
    double copyWidth_ = 0;
    QColor color_;
    TimeSource timeSource_;
    QElapsedTimer clock_;
    QTimer frames_;
    double paintedOffset_ = -1;
};

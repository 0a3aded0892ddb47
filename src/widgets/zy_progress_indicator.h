#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

// The loading mark of lists and pages: a spinning ring in the theme colour
// around the application's add picture, with an optional caption under it.
// The caption is a translation key, shown translated.
class ZyProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ZyProgressIndicator(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return text_; }

    static constexpr int kRingBox = 60;
    static constexpr double kStroke = 2;
    static constexpr int kPictureSize = 30;
    static constexpr int kCaptionGap = 10;
    static QString pictureAsset();

    bool isSpinning() const { return timer_.isActive(); }
    // Pictures of the gallery: the ring as it stands `elapsedMs` into its
    // spin, without animating.
    void showFrameForPreview(int elapsedMs);

    // The ring's arc at `elapsedMs`: where it starts and how far it sweeps,
    // in degrees counter-clockwise from three o'clock.
    struct Arc
    {
        double start = 0;
        double sweep = 0;
    };
    static Arc arcAt(qint64 elapsedMs);

    QRect ringRect() const;
    QRect captionRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFont captionFont() const;
    QString shownText() const;
    QSize columnSize() const;

    QString text_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::optional<int> frozenMs_;
};

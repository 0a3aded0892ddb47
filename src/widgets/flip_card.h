#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// Two faces on one card that turns about its vertical axis: the face in
// view turns away to its edge, then the other one turns in, `durationMs`
// in all. While it turns, both faces are drawn from snapshots and take no
// input; afterwards only the face in view is shown.
class FlipCard : public QWidget
{
    Q_OBJECT
public:
    explicit FlipCard(QWidget *front, QWidget *back, int durationMs = 500, QWidget *parent = nullptr);

    QWidget *front() const { return front_; }
    QWidget *back() const { return back_; }
    bool isFront() const { return isFront_; }
    bool isTurning() const;
    // Turns to the other face; a turn asked for while turning goes back.
    void toggle();
    // Shows a face at once, without turning.
    void setFront(bool front);
    // The turn's angle in degrees: 0 front, 180 back.
    double angle() const { return angle_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The card came to rest on a face.
    void flipped(bool isFront);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showFaces();
    QPixmap snapshot(QWidget *face) const;

    QWidget *front_;
    QWidget *back_;
    int durationMs_;
    bool isFront_ = true;
    double angle_ = 0;
    QVariantAnimation *animation_;
    QPixmap frontShot_;
    QPixmap backShot_;
};

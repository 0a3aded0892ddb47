#pragma once

#include <QPixmap>
#include <QWidget>

// A snapshot of a view drawn at an opacity, over the view that replaces it,
// while a cross-fade runs; it lets every click through.
class FadingPicture : public QWidget
{
public:
    FadingPicture(QPixmap picture, QWidget *parent);

    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    // A picture that fades from opaque to nothing over `durationMs` and
    // then goes away by itself.
    static FadingPicture *fadeOut(QPixmap picture, QWidget *parent, int durationMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
    double opacity_ = 1;
};

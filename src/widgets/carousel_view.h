#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// Pages side by side, one in the middle at `viewportFraction` of the width
// and the given aspect ratio, its neighbours shown smaller by `enlarge` at
// the sides. It snaps to a page: ← → keys, the mouse wheel or a drag move
// it by one page; it does not wrap around.
class CarouselView : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double aspectRatio = 4.0 / 3.0;
        double viewportFraction = 0.9;
        double enlarge = 0.3;
        int animationMs = 300;
    };

    explicit CarouselView(Options options, QWidget *parent = nullptr);

    // The view takes the pages.
    void setPages(const QList<QWidget *> &pages, int current);
    QList<QWidget *> pages() const { return pages_; }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index, bool animated = true);
    void next() { setCurrentIndex(current_ + 1); }
    void previous() { setCurrentIndex(current_ - 1); }
    // Where the page at `index` stands now (for tests and the capture).
    QRect pageRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    Options options_;
    QList<QWidget *> pages_;
    int current_ = 0;
    double position_ = 0;
    QVariantAnimation *animation_ = nullptr;
    std::optional<double> pressX_;
};

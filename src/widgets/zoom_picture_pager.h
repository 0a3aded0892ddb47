#pragma once

#include "common/image_source.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// Pictures side by side, one page each, the current one zoomable. A picture
// first fits its page (times `initialScale`); the mouse wheel and + − zoom
// it, 0 fits it again, and a drag pans a zoomed picture. Unzoomed, a drag or
// ← → pages, bouncing back at the first and last page. While a web picture
// loads, the page shows the loading picture and how much has arrived as a
// percentage; a picture that fails shows the broken-picture mark. A click
// that moves nothing emits `tapped`. The owner paints the background.
class ZoomPicturePager : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The share of the fitted size that a picture first takes.
        double initialScale = 1.0;
        double maxZoom = 5.0;
        double zoomStep = 1.25;
        // Drawn, faint, in the middle of a page whose picture is loading.
        QString loadingAsset;
        double loadingAssetWidth = 100;
        double loadingAssetOpacity = 0.12;
        bool showsPercent = true;
        QString brokenAsset = QStringLiteral("assets/images/picture_break.png");
        int animationMs = 250;
    };

    ZoomPicturePager(QList<ImageSource> pictures, int index, Options options, QWidget *parent = nullptr);

    const QList<ImageSource> &pictures() const { return pictures_; }
    int count() const { return int(pictures_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index, bool animated = true);
    // The page position in view: fractional while a drag or a slide is on
    // its way between two pages.
    double position() const;

    // 1 is the first, fitted size.
    double zoom() const { return zoom_; }
    QPointF pan() const { return pan_; }
    void zoomBy(double factor, std::optional<QPointF> around = std::nullopt);
    void resetZoom();

    // Where the current page's picture is painted; empty while it has none.
    QRectF pictureRect() const;
    // The loading share of a page's picture as a whole percentage, once the
    // size of the answer is known; none otherwise.
    std::optional<int> loadingPercent(int index) const;

Q_SIGNALS:
    void currentChanged(int index);
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF pageRect(int index) const;
    QRectF pictureRectIn(int index, const QRectF &page, bool current) const;
    QSizeF pictureSize(int index) const;
    void clampPan();
    void animateTo(double position);
    void paintPage(class QPainter &painter, int index);

    QList<ImageSource> pictures_;
    Options options_;
    int current_ = 0;
    // The page position in view, fractional while sliding.
    double position_ = 0;
    double dragOffset_ = 0;
    double zoom_ = 1;
    QPointF pan_;
    std::optional<QPointF> pressAt_;
    QPointF lastMove_;
    bool dragged_ = false;
    QVariantAnimation *animation_;
};

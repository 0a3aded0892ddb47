#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;
class ThinScrollBar;

// Wraps a scrolling view: the platform's scroll bars give way to a thin
// painted bar bound to the view's own position, and the mouse drags the
// content as a finger would.
class ZyScrollConfiguration : public QWidget
{
    Q_OBJECT
public:
    // Whether the mouse drags the content as a finger would. A drag holds
    // each press back a moment until it is known not to be one, which
    // panels of many small controls do without: they scroll by the wheel,
    // the keys and the bar.
    enum class ContentDrag { byMouse, none };

    // `controller` is the position the bar follows; none: the child's
    // vertical position.
    explicit ZyScrollConfiguration(QAbstractScrollArea *child, QScrollBar *controller = nullptr,
                                   QWidget *parent = nullptr, ContentDrag drag = ContentDrag::byMouse);

    QAbstractScrollArea *child() const { return child_; }
    QScrollBar *controller() const { return controller_; }

    static constexpr double kThickness = 4;
    static constexpr double kRadius = 8;
    static constexpr double kThumbAlpha = 0.1;
    static constexpr double kMinThumbLength = 48;
    // Idle time after which the bar hides again.
    static constexpr int kHideDelayMs = 1200;

    static QColor thumbColor();
    // The thumb in this widget's coordinates; empty while there is nothing
    // to scroll.
    QRectF thumbRect() const;
    bool isBarShown() const;
    // Pictures of the gallery: the bar shown without anything scrolling.
    void showBarForPreview();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class ThinScrollBar;
    void placeBar();
    void reveal();
    void dragThumbTo(double y, double grabOffset);

    QAbstractScrollArea *child_;
    QPointer<QScrollBar> controller_;
    ThinScrollBar *bar_;
    QTimer hideTimer_;
    bool hovered_ = false;
    bool recentlyScrolled_ = false;
    bool pinnedForPreview_ = false;
};

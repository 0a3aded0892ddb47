#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// A layer over a whole window for one passing view (an information bubble,
// a pull-down menu): it lays a barrier colour over the window, holds the
// view where its placement puts it, fades in and out, and goes away on a
// press outside the view, on Escape, or when its owner closes it. Presses
// it takes never reach the page below. The keyboard focus goes back where
// it was when it closes.
class PopupLayer : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QColor barrierColor = Qt::transparent;
        int fadeInMs = 150;
        int fadeOutMs = 100;
        // A press on the view that no control in it takes closes the layer
        // too.
        bool closesOnContentPress = false;
        // The view's rectangle in the layer, from the layer's size; asked
        // again whenever the window is resized.
        std::function<QRect(const QSize &layer)> place;
    };

    // Opens `content` (the layer takes it) over the window of `anchor`.
    static PopupLayer *open(QWidget *anchor, QWidget *content, Options options);

    QWidget *content() const { return content_; }
    bool isClosing() const { return closing_; }
    // Fades out, then deletes the layer; a second call changes nothing.
    void close();

    // Gallery pictures: the layer as it stands once faded in.
    void settleForPreview();

    // The window rectangle of `widget` in `layer` coordinates.
    static QRect rectIn(const QWidget *layer, const QWidget *widget);

Q_SIGNALS:
    // The layer started to close.
    void closing();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PopupLayer(QWidget *window, QWidget *content, Options options);

    void relayout();
    void fadeTo(double opacity, int durationMs);

    QWidget *window_;
    QWidget *content_;
    Options options_;
    QPointer<QWidget> focusBefore_;
    QGraphicsOpacityEffect *fade_ = nullptr;
    QVariantAnimation *motion_ = nullptr;
    bool closing_ = false;
};

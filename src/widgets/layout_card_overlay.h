#pragma once

#include "common/observable.h"
#include "core/beans/home/home_card_bean.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;
class ZyGestureDetector;

// The one card of the layout editors whose overlay is open; shared by every
// overlay of the process and kept for its whole run. Cards are told apart by
// identity, so a card of an editor opened later is never current at first.
class LayoutCardOverlayController : public QObject
{
    Q_OBJECT
public:
    using Card = std::shared_ptr<const HomeCardBean>;

    static LayoutCardOverlayController &instance();

    Observable<Card> &current() { return current_; }
    // Opens the overlay of `card`, which closes any other.
    void showOverlay(const Card &card);
    void hideOverlay();

private:
    LayoutCardOverlayController() = default;

    Observable<Card> current_;
};

// A two-action veil over one card of a layout editor: a tap on the card
// shows it (a dark veil whose left half says "替换" and right half "设置"),
// another tap hides it. The veil fades in and its halves slide in from the
// card's sides over 300 ms; an action closes the veil, then runs. It takes
// the size the card had when it was opened and keeps it while the card
// changes its size.
class LayoutCardOverlay : public QWidget
{
    Q_OBJECT
public:
    using Card = LayoutCardOverlayController::Card;

    LayoutCardOverlay(Card card, QWidget *child, std::function<void()> onExchange, std::function<void()> onConfig,
                      QWidget *parent = nullptr);

    static constexpr int kAnimationMs = 300;
    static constexpr double kRadius = 8;
    static constexpr double kVeilOpacity = 0.7;

    const Card &card() const { return card_; }
    QWidget *child() const { return child_; }
    ZyGestureDetector *tapArea() const { return tapArea_; }
    ZyGestureDetector *exchangeButton() const { return exchange_; }
    ZyGestureDetector *configButton() const { return config_; }
    // Whether this card is the controller's current one.
    bool isShown() const;
    // The measured size the veil takes.
    double measuredWidth() const { return width_.get(); }
    double measuredHeight() const { return height_.get(); }
    // The veil's opacity and the halves' slide, 0 (hidden) to 1 (shown), now.
    double opacityNow() const;
    double slideNow() const;
    // Pictures of the gallery: the veil held `progress` of the way in (1:
    // fully shown), without animating.
    void showForPreview(double progress = 1);

    // Measures the card, then opens its veil or closes it.
    void showOrHideOverlay();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void getWidgetInfo();
    void refresh();
    void placeOverlay();

    Card card_;
    QWidget *child_;
    std::function<void()> onExchange_;
    std::function<void()> onConfig_;
    Observable<double> width_ {0};
    Observable<double> height_ {0};
    QWidget *box_;
    QWidget *overlay_;
    QWidget *exchangeHalf_;
    QWidget *configHalf_;
    ZyGestureDetector *tapArea_;
    ZyGestureDetector *exchange_;
    ZyGestureDetector *config_;
    QVariantAnimation *fade_;
    QVariantAnimation *slide_;
    double opacity_ = 0;
    double slideValue_ = 0;
};

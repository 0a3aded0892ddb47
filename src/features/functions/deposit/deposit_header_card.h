#pragma once

#include "core/db/watched_query.h"
#include "widgets/zy_gesture_detector.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class FixedDepositManagerController;
class MaskedAmountLabel;
class NumberAnimation;
class QLabel;
class ZyImage;

// The header card of the deposit pages: the total principal (hideable), and
// along the bottom the expected interest and the count due soon (list) or
// the accumulated revenue (completed deposits).
class DepositHeaderCard : public QWidget
{
    Q_OBJECT
public:
    DepositHeaderCard(FixedDepositManagerController *controller, bool completed, QWidget *parent = nullptr);
    ~DepositHeaderCard() override;

    void refresh();
    QWidget *toggle() const { return toggle_; }
    NumberAnimation *total() const { return total_; }
    MaskedAmountLabel *totalMask() const { return totalMask_; }
    QString bottomText() const;
    QString countText() const;
    QColor textColor() const;
    // Only web pictures over https and pictures of the local store are drawn.
    static bool isDrawableBackground(const std::optional<QString> &image);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildBottom();
    void followRevenue();

    QPointer<FixedDepositManagerController> controller_;
    bool completed_;
    ZyImage *background_ = nullptr;
    ZyGestureDetector *toggle_ = nullptr;
    QLabel *totalTitle_ = nullptr;
    QWidget *eyeSlot_ = nullptr;
    NumberAnimation *total_ = nullptr;
    MaskedAmountLabel *totalMask_ = nullptr;
    QWidget *bottom_ = nullptr;
    QLabel *count_ = nullptr;
    double revenue_ = 0.0;
    // The controller's shared query (it owns it) and this header's listener.
    QPointer<WatchedQueryBase> revenueQuery_;
    WatchedQueryBase::ListenerId revenueListener_ = 0;
};

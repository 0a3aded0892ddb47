/*
 * Declares a form widget that keeps its data in a FixedDepositEditController and lays it out as
 * three cards, card1 to card3. The taps that pick or edit a value are coroutines, and so is save,
 * while the two menus open synchronously at an anchor widget. The manager page opens the form with
 * std::nullopt for a new deposit and passes in the close callback it got from
 * ResponsiveLayoutPush.
 */
#pragma once

#include "core/db/beans/recycle_bill_bean.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>

class FixedDepositEditController;
class QVBoxLayout;
class TextController;
class ZyTextField;

// The form of a fixed deposit, new (also a prefilled copy) or stored; the
// terms of a stored deposit only show.
class FixedDepositEditPage : public QWidget
{
    Q_OBJECT
public:
    FixedDepositEditPage(std::optional<RecycleBillBean> deposit, int level, bool isDialog, std::function<void()> onClose,
                         QWidget *parent = nullptr);
    ~FixedDepositEditPage() override;

    // The rate as two decimals (3.456 gives 3.46).
    static double fixedDepositRateTwoDecimals(double rate);

    FixedDepositEditController *controller() const { return controller_; }
    QCoro::Task<> save();

    // A QCoro task starts running as soon as it is called, and dropping the returned object does
    // not cancel it, so a handler may resume after the tap that started it has long returned.
    QCoro::Task<> onNameTap();
    QCoro::Task<> onBookTap();
    QCoro::Task<> onCashTap();
    QCoro::Task<> onAmountTap();
    QCoro::Task<> onTransferTimeTap();
    QCoro::Task<> onStartDateTap();
    QCoro::Task<> onReinvestTap();
    QCoro::Task<> onInterestMethodTap();
    QCoro::Task<> onCycleTap();
    QCoro::Task<> onRateTap();
    QCoro::Task<> onPhotosTap();
    QCoro::Task<> onFullscreenRemark();
    void openTermUnitMenu(QWidget *anchor);
    void openRateTypeMenu(QWidget *anchor);

private:
    void rebuild();
    QWidget *card1();
    QWidget *card2();
    QWidget *card3();

    FixedDepositEditController *controller_ = nullptr;
    int level_;
    std::function<void()> onClose_;
    QVBoxLayout *cards_ = nullptr;
    TextController *remark_ = nullptr;
    ZyTextField *remarkField_ = nullptr;
    bool rebuildQueued_ = false;
};

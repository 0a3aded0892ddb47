#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/query_subscription.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ExpandableController;
class QVBoxLayout;
class SubscriptionManagerController;

// "重购": a new subscription repeating `subscription` from `now`, not yet
// written: no id, archive flag, order, bill links or calendar event; a
// dated one keeps its length from now, renewal is no longer stopped.
AssetBean subscriptionRepurchase(const AssetBean &subscription, const QDateTime &now);

// One subscription followed live: its figures, the linked bill or
// recurring bill, and archive, restore, delete, edit, repurchase, stop.
class SubscriptionDetailSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kBillExpandedKey = "key_subscription_detail_bill_expanded";
    static constexpr const char *kAutoRenewExpandedKey = "key_subscription_detail_auto_renew_expanded";

    SubscriptionDetailSheet(AssetBean subscription, bool inDialog, std::function<void()> closeCallback,
                            QWidget *parent = nullptr);
    ~SubscriptionDetailSheet() override;

    static QCoro::Task<> show(QWidget *context, AssetBean subscription);

    const std::optional<AssetBean> &shown() const { return subscription_; }
    // Caption and value of every grid entry, in order.
    QStringList gridTexts() const { return grid_; }
    QStringList actionNames() const { return actions_; }
    QString statusMark() const { return mark_; }
    bool showsBillBlock() const { return billBlock_; }
    bool showsRecycleBlock() const { return recycleBlock_; }
    ExpandableController *billPanel() const { return billExpanded_; }
    ExpandableController *autoRenewPanel() const { return autoRenewExpanded_; }
    QWidget *emptyView() const { return empty_; }
    QCoro::Task<> remove();
    void repurchase();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void handleClose();

    // The list controller registered now: the page's while it lives, else
    // one the sheet registers (the page may close while the sheet stays).
    SubscriptionManagerController &controller();

    QPointer<SubscriptionManagerController> controller_;
    std::optional<AssetBean> subscription_;
    bool inDialog_ = false;
    std::function<void()> closeCallback_;
    QVBoxLayout *content_ = nullptr;
    QWidget *empty_ = nullptr;
    QStringList grid_;
    QStringList actions_;
    QString mark_;
    bool billBlock_ = false;
    bool recycleBlock_ = false;
    ExpandableController *billExpanded_ = nullptr;
    ExpandableController *autoRenewExpanded_ = nullptr;
    QuerySubscription row_;
    QuerySubscription recycle_;
    class QLabel *title_ = nullptr;
};

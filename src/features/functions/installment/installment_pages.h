#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ZyCupertinoSwitch;

// The installment editor. Until the full form is installed through
// setOpener, it opens a read-only summary of the plan it was given (kind,
// account, amount and periods) that saves nothing.
class InstallmentEditPage : public QWidget
{
    Q_OBJECT
public:
    using Opener = std::function<QCoro::Task<std::optional<InstallmentBean>>(QWidget *context, InstallmentBean plan,
                                                                              std::optional<BillBean> srcBill)>;

    explicit InstallmentEditPage(InstallmentBean plan, QWidget *parent = nullptr);

    // Completes with the saved plan, or none.
    static QCoro::Task<std::optional<InstallmentBean>> show(QWidget *context, InstallmentBean plan,
                                                            std::optional<BillBean> srcBill = std::nullopt);
    // Replaces how the editor opens (none: the summary).
    static void setOpener(Opener opener);
    // "消费分期", "还款分期" or "房贷分期" (untranslated).
    static QString kindTitle(const InstallmentBean &plan);

    const InstallmentBean &plan() const { return plan_; }

private:
    InstallmentBean plan_;
};

// One plan's details: its totals, periods and account, and its edit action.
class InstallmentDetailPage : public QWidget
{
    Q_OBJECT
public:
    InstallmentDetailPage(InstallmentBean plan, bool drawsTitleBar, QWidget *parent = nullptr);

    // A dialog titled "房贷详情" or "分期详情" with the edit action.
    static QCoro::Task<> show(QWidget *context, InstallmentBean plan);
    static QString title(const InstallmentBean &plan);
    // The page's key: its id, or a hash of its name and amount unsaved.
    static QString key(const InstallmentBean &plan);

    const InstallmentBean &plan() const { return plan_; }

private:
    InstallmentBean plan_;
};

// The installment management settings: the switch of the quick
// installment entry of the bill detail sheet ("kv_quick_installment_entry",
// on when absent), written at each toggle.
class InstallmentSettingPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kQuickEntryKey = "kv_quick_installment_entry";

    explicit InstallmentSettingPage(QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context);
    static bool quickEntryEnabled();
    QCoro::Task<bool> setQuickEntry(bool on);
    ZyCupertinoSwitch *quickSwitch() const { return switch_; }

private:
    ZyCupertinoSwitch *switch_ = nullptr;
};

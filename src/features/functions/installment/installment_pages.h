#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_bean.h"

#include "core/db/watched_query.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class ZyCupertinoSwitch;

class BillTemplateMixin;

// The editor of an installment plan: its name, picture, currency, amounts,
// debt switch, start, periods, methods, credit-limit hold and repayment
// account, the template bill, and the save that stores the plan, its opening
// bill and the periods already due. An edit of the terms of a saved plan
// deletes its booked periods and starts it again, after a question.
class InstallmentEditPage : public QWidget
{
    Q_OBJECT
public:
    // Takes every open of the editor in place of the dialog (tests and
    // callers that only want to know the plan), none: the dialog.
    using OpenObserver = std::function<void(const InstallmentBean &plan, const std::optional<BillBean> &srcBill)>;

    explicit InstallmentEditPage(InstallmentBean plan, std::optional<BillBean> srcBill = std::nullopt,
                                 QWidget *parent = nullptr);
    ~InstallmentEditPage() override;

    // Completes with the saved plan, or none.
    static QCoro::Task<std::optional<InstallmentBean>> show(QWidget *context, InstallmentBean plan,
                                                            std::optional<BillBean> srcBill = std::nullopt);
    static void setOpenObserver(OpenObserver observer);
    // "消费分期", "还款分期" or "房贷分期" (untranslated).
    static QString kindTitle(const InstallmentBean &plan);
    // "添加分期" or "编辑分期", translated.
    QString title() const;
    // The first failing check of the form for types 0 and 1, untranslated.
    static std::optional<QString> formRefusal(const InstallmentBean &plan);
    // The mortgage checks in their order, untranslated; a commercial-only
    // loan passing them loses its housing-fund values, a housing-fund-only
    // one its commercial values.
    static std::optional<QString> mortgageRefusal(InstallmentBean &plan);
    // "%s万元" of an amount in yuan; empty for none.
    static QString wanText(double amount);
    // "4.9%", "3.0%", or "-- %" for none.
    static QString rateText(double rate);
    // The period count a dialog result gives; none (with the toast) outside
    // 1 to 600.
    static std::optional<int> periodsOf(double entered);
    // "账本:…", "账户:…", the flags, "成员:…" and "付款人:…" of the template row.
    static QStringList templateChips(const BillBean &bill);
    static bool templateIsSet(const BillBean &bill);

    // The plan the page was opened with, and the working copy.
    const InstallmentBean &plan() const { return plan_; }
    const InstallmentBean &working() const { return working_; }
    bool isNew() const { return !plan_.insId; }
    bool isSaving() const { return saving_; }
    // The live summary under the settings; empty when none.
    QString tipText() const;

    // The controls' edits of the working copy; false (with the toast) when
    // the value is refused.
    void setName(const QString &name);
    void setPhoto(std::optional<QString> photo);
    // The picker's answer: the only local picture the save may upload.
    void setPickedPhoto(const QString &path);
    void setCurrency(std::optional<QString> code);
    bool setAmount(double amount);
    bool setInterest(double interest);
    void setReckon(bool reckon);
    void setStartDate(const QDateTime &date);
    bool setPeriodsFromInput(double entered);
    void setMethod(qint64 method);
    void setRemainMethod(qint64 method);
    void setPrecision(int precision);
    void setReckonLimit(std::optional<qint64> limit);
    void setRepayCid(std::optional<qint64> cid);
    // A bill back from the template sheet; its account becomes the plan's.
    void setTemplate(const BillBean &bill);
    // The mortgage rows: the method, the loan kind (a new plan only), the
    // amounts in 万元, the rates in percent, the housing-fund term.
    void setRepay(int repay);
    bool setLoanType(int type);
    bool setMortgageAmount(double wan, bool fund);
    bool setRate(double rate, bool fund);
    bool setFundPeriodsFromInput(double entered);

    // The save of both save buttons; true when the plan was stored. A second
    // press while one runs is ignored.
    QCoro::Task<bool> onSaveBtn();
    // The plan as stored by the last save.
    const std::optional<InstallmentBean> &saved() const { return saved_; }

private:
    void refresh();
    QWidget *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name,
                 const QString &subtitle = QString(), std::optional<bool> arrow = std::nullopt);
    QWidget *sectionOf(const QString &title, const QString &note, const QList<QWidget *> &rows);
    QWidget *startRow();
    QWidget *periodsRow(const QString &title, const QString &subtitle);
    QWidget *reckonRow(const QString &subtitle);
    QWidget *infoSection();
    QWidget *settingSection();
    QWidget *templateSection();
    QWidget *mortgageInfoSection();
    QWidget *loanSection();
    QCoro::Task<> onMortgageNumberTap(int which);
    QCoro::Task<> onNameTap();
    QCoro::Task<> onPhotoTap();
    QCoro::Task<> onCurrencyTap();
    QCoro::Task<> onAmountTap();
    QCoro::Task<> onInterestTap();
    QCoro::Task<> onStartTap();
    QCoro::Task<> onPeriodsTap();
    QCoro::Task<> onChoiceTap(int which);
    QCoro::Task<> onRepayTap();
    QCoro::Task<> onTemplateTap();
    // The picture step of the save; false (with the toast) when it failed.
    QCoro::Task<bool> uploadPhoto();
    void endSave();

    InstallmentBean plan_;
    InstallmentBean working_;
    std::optional<BillBean> srcBill_;
    std::optional<QString> openedPhoto_;
    // The picture picked in this edit, the only local file the save sends.
    QString pickedPhoto_;
    std::optional<InstallmentBean> saved_;
    bool saving_ = false;
    QVBoxLayout *sections_ = nullptr;
};

class InstallmentProgressBar;
class PeriodTimelineView;

// One plan's details, following its stored row: the header card with the
// state ribbon, the photo or type icon, the overview of totals (a mortgage:
// per loan), the progress through the periods and the account; and the edit
// action.
class InstallmentDetailPage : public QWidget
{
    Q_OBJECT
public:
    // `drawsTitleBar` false: inside a dialog that draws the title bar (the
    // one `show` opens); true: the page draws its own, with the edit action.
    InstallmentDetailPage(InstallmentBean plan, bool drawsTitleBar, QWidget *parent = nullptr);
    ~InstallmentDetailPage() override;

    // A dialog titled "房贷详情" or "分期详情" with the edit action.
    static QCoro::Task<> show(QWidget *context, InstallmentBean plan);
    static QString title(const InstallmentBean &plan);
    // The page's key: its id, or a hash of its name and amount unsaved.
    static QString key(const InstallmentBean &plan);
    // The plan's booked repayments, for "已入账账单".
    static BillQueryFilter bookedBillsFilter(const InstallmentBean &plan);

    const InstallmentBean &plan() const { return plan_; }
    // Another plan starts a new subscription; the same plan keeps the copy.
    void setPlan(const InstallmentBean &plan);
    // None for a single period or a finished plan.
    InstallmentProgressBar *progressBar() const { return progress_; }
    // The schedule of an installment (none for a mortgage).
    PeriodTimelineView *schedule() const { return schedule_; }
    QWidget *header() const { return header_; }
    bool adjustMode() const { return adjustMode_; }
    void setAdjustMode(bool on);
    // The schedule's two changes of a running plan.
    QCoro::Task<> onPrepayment();
    QCoro::Task<> onAdjustRepayment(InstallmentComponent component);
    // What an adjustment sheet's answer does to the plan (the toasts told).
    QCoro::Task<> applyAdjustment(InstallmentComponent was, InstallmentComponent now, bool reset);

private:
    void subscribe();
    void rebuild();

    InstallmentBean plan_;
    bool drawsTitleBar_ = false;
    QVBoxLayout *content_ = nullptr;
    QWidget *header_ = nullptr;
    InstallmentProgressBar *progress_ = nullptr;
    PeriodTimelineView *schedule_ = nullptr;
    bool adjustMode_ = false;
    std::unique_ptr<WatchedQuery<std::optional<InstallmentBean>>> query_;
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

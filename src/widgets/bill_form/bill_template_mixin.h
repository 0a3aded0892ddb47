#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/choose_type.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/text_controller.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct CurrencyBean;
class QWidget;
enum class AppIcon;

// An icon action in the title bar of a form's dialog, named `key`, read out
// as `accessibleText`.
QWidget *formDialogAction(AppIcon icon, const QString &key, const QString &accessibleText, std::function<void()> onTap);

// The bill forms that share the rows below, besides the bill editor.
enum class BillFormHost {
    installmentTemplate,
    recycleEdit,
    templateEdit,
    shoppingTemplate,
    systemBillEdit,
    loanAdd,
    loanEdit,
    loanPay,
};

// What differs between the forms, as one record per form.
struct BillFormHostSettings
{
    // The more row offers the reimbursable flag.
    bool moreShowsReimbursable = true;
    bool payerDivider = true;
    // A fixed-amount split chosen for a bill of amount 0 becomes its amount.
    bool splitTotalSetsZeroAmount = false;
    ChooseType bookChooseType = ChooseType::local;
    // Besides the target account, which every new book clears.
    bool bookClearsType = false;
    bool bookClearsCash = false;
    // The book row is shown only while two local books or more exist.
    bool bookRowNeedsTwoLocalBooks = false;
    bool typeChangeable = true;
    // The account row takes taps only for a bill not yet stored whose type is
    // not the system repayment.
    bool cashOnlyForNewNonRepayment = false;
    // Empty: "金额" and "账单金额".
    QString amountTitle;
    QString amountDialogTitle;

    static BillFormHostSettings of(BillFormHost host);
};

// A picked time of day, or none for the "不选择" entry.
struct TimeOfDayChoice
{
    std::optional<QTime> time;
};

// The choosers the rows open; each defaults to the application's own sheet,
// tests put theirs. None from a chooser: dismissed.
struct BillFormServices
{
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString text, QString hint)> fullscreenInput;
    std::function<QCoro::Task<>(QWidget *context, std::optional<QString> sBid,
                                std::function<void(const QList<TagBean> &)> onResult, QList<TagBean> tags)>
        chooseTags;
    std::function<QCoro::Task<std::optional<MemberBean>>(QWidget *context, std::optional<QString> sBid,
                                                         QList<qint64> selectMids, QString title, bool mustChoose)>
        choosePayer;
    std::function<QCoro::Task<std::optional<BillMembers>>(QWidget *context, std::optional<QString> sBid, bool single,
                                                          double amount)>
        chooseMembers;
    std::function<QCoro::Task<std::optional<CommonGroupBean>>(QWidget *context, std::optional<qint64> current)>
        chooseMerchant;
    std::function<QCoro::Task<std::optional<CommonGroupBean>>(QWidget *context, std::optional<qint64> current)>
        chooseContact;
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget *context, QStringList photos)> choosePhotos;
    std::function<QCoro::Task<std::optional<QDateTime>>(QWidget *context, std::optional<QDateTime> start,
                                                        bool showTime)>
        chooseDate;
    std::function<QCoro::Task<std::optional<TimeOfDayChoice>>(QWidget *context, QTime start)> chooseTimeOfDay;
    std::function<QCoro::Task<std::optional<BillTypeBean>>(QWidget *context, qint64 income, std::optional<qint64> bid,
                                                           std::optional<qint64> tid)>
        chooseType;
    std::function<QCoro::Task<std::optional<BillBookBean>>(QWidget *context, ChooseType type,
                                                           std::optional<BillBookBean> current)>
        chooseBook;
    std::function<QCoro::Task<std::optional<CashBean>>(QWidget *context, CashChooseSheet::Inputs inputs)> chooseCash;
    std::function<QCoro::Task<std::optional<CurrencyBean>>(QWidget *context, QString code)> chooseCurrency;
    std::function<QCoro::Task<std::optional<double>>(CurrencyBean from, CurrencyBean to, std::optional<double> rate,
                                                     QString label, double amount)>
        enterRate;

    static BillFormServices &instance();
};

// The rows of every bill form but the bill editor. Each row shows fields of
// the bill held by `formBill`, opens its chooser on a tap (Enter or Space
// with the keyboard), writes the answer into that bill and signals it, so
// that every row follows; the rows never save. A dismissed chooser changes
// nothing.
class BillTemplateMixin : public QObject
{
    Q_OBJECT
public:
    explicit BillTemplateMixin(BillFormHost host, QObject *parent = nullptr);
    ~BillTemplateMixin() override;

    BillFormHost host() const { return host_; }
    const BillFormHostSettings &settings() const { return settings_; }

    Observable<BillBean> formBill;
    TextController remarkTextController;

    // The amount typed in the bill's own currency.
    static double enteredAmount(const BillBean &bill);
    // Recomputes the amounts from the entered amount and the bill's discount.
    static void recompute(BillBean &bill);
    // "无效汇率" for a bill in a foreign currency without a rate, else none.
    static std::optional<QString> rateRefusal(const BillBean &bill);
    // The chips of the more row, in order: 0 no stats, 1 no budget, 2 reimbursable.
    static constexpr int kChipNoStatistics = 0;
    static constexpr int kChipExcludeBudget = 1;
    static constexpr int kChipReimbursable = 2;
    QList<int> moreChips(const BillBean &bill) const;
    // The tags of the `tags` text that exist, in its order.
    static QList<TagBean> shownTags(const BillBean &bill);
    // The book row's value: the book of `bid`, book 1 without one.
    static qint64 shownBookId(const BillBean &bill);
    bool showsBookRow() const;
    bool cashEnabled(const BillBean &bill) const;
    // Whether the date row adds the time of day, and what the row shows.
    static bool dateShowsTime(const QDateTime &time);
    static QString dateText(const QDateTime &time);
    // "HH:mm" of a time of day kept as milliseconds read in UTC.
    static QString timeOfDayText(const std::optional<QDateTime> &time);
    static QDateTime timeOfDay(QTime time);

    // ---- layout ----
    static QWidget *collection(const QList<QWidget *> &rows);
    static QWidget *expandDivider(QWidget *row, bool divider);

    // ---- rows ----
    QWidget *remarkWidget(QWidget *context);
    QWidget *moreWidget();
    QWidget *tagWidget(QWidget *context);
    QWidget *payerWidget(QWidget *context);
    QWidget *memberWidget(QWidget *context);
    QWidget *merchantWidget(QWidget *context);
    QWidget *contactWidget(QWidget *context);
    QWidget *photoWidget(QWidget *context);
    QWidget *dateWidget(QWidget *context);
    QWidget *timeWidget(QWidget *context);
    QWidget *amountWidget(QWidget *context, std::function<void()> onCurrencyChanged = {});
    QWidget *amountWidgetFor(QWidget *context, Observable<BillBean> &bill, bool currencySwitchable = true,
                             QString title = {}, bool divider = true, QString dialogTitle = {},
                             std::function<void()> onCurrencyChanged = {});
    QWidget *exchangerateWidget(QWidget *context, std::function<void()> onChanged = {});
    QWidget *exchangerateWidgetFor(QWidget *context, Observable<BillBean> &bill, bool divider = true,
                                   std::function<void()> onChanged = {});
    QWidget *discountWidget();
    QWidget *incomeWidget(QWidget *context);
    QWidget *typeWidget(QWidget *context);
    QWidget *bookWidget(QWidget *context);
    QWidget *cashWidget(QWidget *context);
    QWidget *toCashWidget(QWidget *context);

    // ---- what the taps do ----
    QCoro::Task<> onRemarkExpand(QWidget *context);
    void toggleChip(int chip);
    QCoro::Task<> onTagsTap(QWidget *context);
    QCoro::Task<> onPayerTap(QWidget *context);
    // The members tile reported a new split (none: no member).
    void onMembersChanged(std::optional<BillMembers> members);
    QCoro::Task<> onMembersTap(QWidget *context);
    QCoro::Task<> onMerchantTap(QWidget *context);
    QCoro::Task<> onContactTap(QWidget *context);
    QCoro::Task<> onPhotoTap(QWidget *context);
    QCoro::Task<> onDateTap(QWidget *context);
    QCoro::Task<> onTimeTap(QWidget *context);
    QCoro::Task<> onAmountTap(Observable<BillBean> &bill, QString dialogTitle);
    QCoro::Task<> onCurrencyTap(QWidget *context, Observable<BillBean> &bill, std::function<void()> onChanged);
    QCoro::Task<> onRateTap(Observable<BillBean> &bill, std::function<void()> onChanged);
    QCoro::Task<> onDiscountTap();
    QCoro::Task<> onIncomeTap();
    QCoro::Task<> onTypeTap(QWidget *context);
    QCoro::Task<> onBookTap(QWidget *context);
    QCoro::Task<> onCashTap(QWidget *context);
    QCoro::Task<> onToCashTap(QWidget *context);

    // The rate between the bill's two currencies from the server: the
    // failure is shown and gives none, so no amount is converted at a rate
    // nobody gave.
    static QCoro::Task<std::optional<double>> fetchRate(QString from, QString to, bool showLoading);

private:
    CashChooseSheet::Inputs cashInputs(const BillBean &bill) const;
    // The merchant (or contact) chooser and its answer.
    QCoro::Task<> chooseGroup(QWidget *context, bool merchant);
    QCoro::Task<> refreshRate(Observable<BillBean> &bill);
    // The account picked through the installed chooser; none without a
    // chooser, when dismissed, or when the form went meanwhile.
    QCoro::Task<std::optional<CashBean>> chooseCash(QWidget *context);
    // The form takes `edited` with its new account, then the rate that asks
    // for and the amounts that follow.
    QCoro::Task<> takeCash(BillBean edited);

    BillFormHost host_;
    BillFormHostSettings settings_;
};

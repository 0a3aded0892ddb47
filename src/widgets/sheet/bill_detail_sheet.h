#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/member_bean.h"
#include "widgets/bill_card/base_bill_card.h"
#include "widgets/sheet/cash_choose_sheet.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillDetailActionBar;
class ExpandableController;
enum class BillDetailAction;
class QVBoxLayout;
template<class T> class WatchedQuery;

// How the bill editor closed: with the bill it saved, or after deleting it.
struct BillDetailEditOutcome
{
    std::optional<BillBean> saved;
    bool deleted = false;
};

// The choosers and pages the sheet opens. Each defaults to the
// application's own; tests put theirs. None from a chooser: dismissed.
struct BillDetailSheetServices
{
    std::function<QCoro::Task<std::optional<BillBookBean>>(QWidget *context, BillBookBean current)> chooseBook;
    std::function<QCoro::Task<std::optional<CashBean>>(QWidget *context, CashChooseSheet::Inputs inputs)> chooseCash;
    std::function<QCoro::Task<std::optional<MemberBean>>(QWidget *context, std::optional<QString> sBid, qint64 current,
                                                         QString title, bool mustChoose)>
        chooseMember;
    std::function<QCoro::Task<std::optional<CommonGroupBean>>(QWidget *context, std::optional<qint64> current)>
        chooseMerchant;
    std::function<QCoro::Task<std::optional<CommonGroupBean>>(QWidget *context, std::optional<qint64> current)>
        chooseContact;
    // The pay-later confirmation dialog: the chosen payment time.
    std::function<QCoro::Task<std::optional<QDateTime>>(QWidget *context, QDateTime start)> confirmPaidTime;
    // The contact's page, opened from its name. Installed by the contact
    // screens; until then the tap is logged.
    std::function<void(QWidget *context, qint64 contactId)> contactPage;
    // The installment plan's detail page, keyed by `insId`. Installed by the
    // installment screens; until then the tap is logged.
    std::function<void(QWidget *context, qint64 insId)> installmentDetailPage;

    // What the type icon opens: the bills of the filter (a book and a type
    // with its sub-types, at any time).
    std::function<void(QWidget *context, BillQueryFilter filter, bool showAll)> openBillList;
    // The bill editor on a stored bill, or on a new copy (`copy`, the kind
    // pinned). Installed with the editor; until then nothing opens.
    std::function<QCoro::Task<BillDetailEditOutcome>(QWidget *context, BillBean bill, bool copy)> editBill;
    // The edit sheet of a system bill: the edited copy, none when dismissed.
    std::function<QCoro::Task<std::optional<BillBean>>(QWidget *context, BillBean bill, bool showMembers)>
        editSystemBill;
    // The refund page of `origin`, on one of its refunds or for a new one.
    std::function<QCoro::Task<>(QWidget *context, BillBean origin, std::optional<BillBean> refund,
                                std::optional<int> level)>
        refundPage;
    // The loan pages of a loan movement bill: adding to the loan (money
    // borrowed or lent) and repaying it (collected or repaid).
    std::function<QCoro::Task<>(QWidget *context, BillBean bill, std::optional<int> level)> loanAddPage;
    std::function<QCoro::Task<>(QWidget *context, BillBean bill, std::optional<int> level)> loanPayPage;
    // The detail page of a loan.
    std::function<void(QWidget *context, qint64 lid, std::optional<int> level)> loanDetailPage;
    // One installment period's bill in its template sheet: the edited bill,
    // none when dismissed.
    std::function<QCoro::Task<std::optional<BillBean>>(QWidget *context, BillBean bill, QString title)>
        installmentBillTemplate;
    // The installment editor on a new plan made from `srcBill`: true when
    // the plan was created.
    std::function<QCoro::Task<bool>(QWidget *context, InstallmentBean plan, BillBean srcBill)> installmentEditPage;
    // The split sheet of a bill, and the split edit dialog of a part.
    std::function<QCoro::Task<>(QWidget *context, BillBean bill, std::optional<int> level)> splitSheet;
    std::function<QCoro::Task<>(QWidget *context, BillBean splitBill, BillBean editedBill, std::optional<int> level)>
        splitEditDialog;
    // The relation sheet of a bill.
    std::function<QCoro::Task<>(QWidget *context, BillBean bill)> relationSheet;

    static BillDetailSheetServices &instance();
};

// The right-hand amount of the sheet's header.
struct BillDetailAmount
{
    QString sign;
    double total = 0;
    // The amount before discount and refunds; shown struck through when it
    // differs from the total.
    double undiscounted = 0;
    QString currencyCode;
    BillTone tone = BillTone::plain;

    bool showsUndiscounted() const;
};

// One stored bill at a glance: header with amount, pay-later status, the
// attribute rows (changed in place and saved at once) and the operation
// log. Follows the stored bill; a deleted bill leaves "暂无数据".
class BillDetailSheet : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool operatorEnable = true;
        bool installmentTile = true;
        bool isDialog = true;
        // The nominal level in a nested navigator; none in a plain dialog.
        std::optional<int> level;
        // Closes the sheet the way it was opened.
        std::function<void()> hostPopupCloser;
    };

    BillDetailSheet(qint64 rid, Options options, QWidget *parent = nullptr);
    ~BillDetailSheet() override;

    // Opens the sheet as a dialog over `context`'s window; completes when it closes.
    // Opens the sheet as a page of the nested navigator around `context`,
    // else as a dialog over its window; completes when it closes.
    static QCoro::Task<> show(QWidget *context, qint64 rid, bool installmentTile = true, bool operatorEnable = true);
    // Another bill's sheet over this one, with this sheet's installment row
    // choice; completes when that sheet closes.
    QCoro::Task<> pushBillDetail(qint64 rid, bool operatorEnable = true);
    // Leaves after an action: back to the sheet's level, or its dialog closes.
    void closeSheet();

    // The bill a tap on `rid` shows: the holder of a combined payment for
    // any of its parts, which lists every part.
    static qint64 shownRid(qint64 rid);

    static BillDetailAmount amountOf(const BillBean &bill);
    // "yMMMd", with "Hm" unless the time is local midnight or `withHours`
    // is off, then the abbreviated weekday.
    static QString timeText(const QDateTime &time, bool withHours, const QString &languageCode);
    // The pay-later payment time: hours with `withHours` unless it is local midnight.
    static QString paidTimeText(const QDateTime &time, bool withHours);

    qint64 rid() const { return rid_; }
    const std::optional<BillBean> &bill() const { return bill_; }
    const Options &options() const { return options_; }

    // Whether the pending payment can be confirmed here.
    bool canShowConfirmBnplPaid(const BillBean &bill) const;

    // The edits, each on the bill of the latest emission; rows call them.
    QCoro::Task<> onBookTap();
    QCoro::Task<> onFromCashTap();
    QCoro::Task<> onToCashTap();
    void onMembersChanged(std::optional<BillMembers> members);
    QCoro::Task<> onPayerTap();
    QCoro::Task<> onMerchantTap();
    QCoro::Task<> onContactTap();
    void onContactNameTap();
    void onInstallmentTap();
    QCoro::Task<> onConfirmBnplPaid();
    void onTypeIconTap();

    // The action bar's entries, each on the bill of the latest emission.
    QCoro::Task<> onEditBtn();
    QCoro::Task<> onCopyBtn(bool now = false);
    QCoro::Task<> onDelBtn();
    QCoro::Task<> onRefundBtn();
    QCoro::Task<> onInstallmentBtn();
    QCoro::Task<> onSplitBtn();
    QCoro::Task<> onSplitDetails();
    QCoro::Task<> onRelateBtn();
    // Runs the entry's tap; the editing entries do nothing while operations are off.
    void runAction(BillDetailAction action, bool longPress = false);
    BillDetailActionBar *actionBar() const { return actionBar_; }

    // The row of the bill's photos: the preview strip takes its place.
    static QWidget *buildPhotoRow(const BillBean &bill, QWidget *parent);

    static constexpr const char *kMemberTileStateKey = "kStorageMemberTileState";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onBill(const std::optional<BillBean> &bill);
    void rebuild();
    void buildBody();
    QWidget *buildBasicInfo(const BillBean &bill);
    QWidget *buildBase(const BillBean &bill);
    QWidget *buildAmount(const BillBean &bill);
    QWidget *buildBnplStatus(const BillBean &bill);
    QWidget *buildBook(const BillBean &bill);
    QWidget *buildCombine(const BillBean &bill);
    QWidget *buildFromCash(const BillBean &bill);
    QWidget *buildToCash(const BillBean &bill);
    QWidget *buildToMember(const BillBean &bill);
    QWidget *buildPayer(const BillBean &bill);
    QWidget *buildMerchant(const BillBean &bill);
    QWidget *buildContact(const BillBean &bill);
    QWidget *buildInstallment(const BillBean &bill);
    QWidget *buildOperateInfo(const BillBean &bill);
    QWidget *buildBottomMenu(const BillBean &bill);
    void addSections(QVBoxLayout *sections, const BillBean &bill);
    QCoro::Task<> editSystemBill(BillBean bill);
    // Tells the user a write that failed; the stored rows are as they were.
    static void reportFailure(const std::exception &error);
    // The title of the row of the account the bill comes from.
    static QString cashTitle(const BillBean &bill);

    qint64 rid_;
    Options options_;
    std::optional<BillBean> bill_;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> stream_;
    ExpandableController *memberExpansion_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> body_;
    BillDetailActionBar *actionBar_ = nullptr;
    // The linked-bill sections of the last build, by name, with the inputs
    // they were built from.
    struct CachedSection
    {
        QString key;
        QPointer<QWidget> widget;
    };
    QHash<QString, CachedSection> sections_;
};

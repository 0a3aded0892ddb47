/*
 * Shows a bill together with the bills linked to it, and lets the user link more or unlink them.
 * The controller holds three observed values: the current bill, its related bills and the rid
 * waiting for an unlink confirmation. A database stream refreshes the first two, and a change to
 * any of the three queues a rebuild of the sheet. Adding starts in the sheet's coroutines, which
 * obtain bills through replaceable service callbacks and hand them to the controller, where
 * BillRelationWrites does the linking. After a write that may change the relation id, the
 * controller has to subscribe again, because the stream is bound to one id.
 */
#include "widgets/sheet/bill_relation_sheet.h"

#include "widgets/sheet/titled_sheet_dialog.h"

#include "widgets/sheet/select_bill_sheet.h"

#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/sheet/bill_row_block.h"
#include "widgets/sheet/split_sheet_parts.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Only the picker gets a default here. createRelated tests createBill before use, so it may stay
// unset.
BillRelationSheetServices defaultRelationSheetServices()
{
    BillRelationSheetServices services;
    services.selectBills = [](QWidget *, BillQueryFilter filter) { return SelectBillSheet::showMultiSelect(filter); };
    return services;
}

// The two ways of adding to the group, as the action sheet lists them.
QVariantList relationAddChoices()
{
    // The value strings are what onAddTap compares with, so both places have to change together.
    const QVariantMap select {{QStringLiteral("title"), translate(QStringLiteral("选择已有账单"))},
                              {QStringLiteral("value"), QStringLiteral("select")}};
    const QVariantMap create {{QStringLiteral("title"), translate(QStringLiteral("新建关联账单"))},
                              {QStringLiteral("value"), QStringLiteral("create")}};
    return {select, create};
}

} // namespace

// Built on first use and returned as a mutable reference, so the callbacks can be replaced for the
// whole process.
BillRelationSheetServices &BillRelationSheetServices::instance()
{
    static BillRelationSheetServices services = defaultRelationSheetServices();
    return services;
}

// ---- controller ----

BillRelationController::BillRelationController(BillBean bill, QObject *parent)
    : QObject(parent)
    , currentBill_(std::move(bill))
{
}

BillRelationController::~BillRelationController() = default;

// Follows the group named by the current bill's relation id. The old subscription is dropped
// first, so a bill that has lost its id no longer receives updates from its former group.
void BillRelationController::initSubscribe()
{
    subscription_.reset();
    const std::optional<QString> &relationId = currentBill_.get().relationId;
    if (!relationId || relationId->isEmpty())
        return;
    subscription_ = dbInstance().dao<BillDao>().findWithRelationIdAsStream(*relationId);
    subscription_->listen(this, [this](const QList<BillBean> &group) {
        const qint64 rid = currentBill_.get().rid.value_or(0);
        QList<BillBean> others;
        for (const BillBean &bill : group) {
            // The stream delivers the whole group including the current bill, which is left out
            // here: for bill 5 in a group of 5, 8 and 9 the related list is 8 and 9.
            if (bill.rid.value_or(0) == rid)
                continue;
            // The delivered list is const, so loadAll works on a copy.
            BillBean loaded = bill;
            loaded.loadAll();
            others.append(std::move(loaded));
        }
        relatedBills_.replace(others);
        BillBean current = currentBill_.get();
        // The totals are computed from the current bill alone, so it has to carry the same list as
        // relatedBills_.
        current.relatedBills = others;
        currentBill_.replace(current);
    });
}

// The current bill is not in the related list, hence the extra one: two related bills make a count
// of 3.
int BillRelationController::totalCount() const
{
    return int(relatedBills_.get().size()) + 1;
}

double BillRelationController::totalAmount() const
{
    return BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(currentBill_.get());
}

QString BillRelationController::totalAmountCurrencyCode() const
{
    return BillOperations::relatedBillsTotalAmountCurrencyCode(currentBill_.get());
}

// With nothing armed the optional is empty and equals no rid, not even the 0 that stands in for a
// bill without one.
bool BillRelationController::isConfirmingDelete(const BillBean &bill) const
{
    return confirmingDeleteRid_.get() == bill.rid.value_or(0);
}

void BillRelationController::cancelDeleteConfirm()
{
    confirmingDeleteRid_.set(std::nullopt);
}

// Lets the sheet find out whether groups would be merged, and ask the user, before addRelatedBills
// is called.
RelationMergePreview BillRelationController::previewAddRelatedBills(const QList<BillBean> &bills) const
{
    return BillRelationWrites::buildMergePlan(currentBill_.get(), bills);
}

// Works on a copy and publishes it only when the write reports success; on false or an exception
// the observed values stay as they were. Subscribing again follows the relation id the bill has
// after the write.
void BillRelationController::addRelatedBills(const QList<BillBean> &bills)
{
    BillBean current = currentBill_.get();
    if (!BillRelationWrites::addRelatedBills(current, bills))
        return;
    currentBill_.replace(current);
    initSubscribe();
}

// Takes two calls for the same bill: the first arms it, the second unlinks it. Calling with 8 and
// then 9 only moves the arming to 9, and 9 once more unlinks that one.
void BillRelationController::onUnattachBill(const BillBean &bill)
{
    if (!isConfirmingDelete(bill)) {
        confirmingDeleteRid_.set(bill.rid.value_or(0));
        return;
    }
    confirmingDeleteRid_.set(std::nullopt);
    BillBean current = currentBill_.get();
    const QList<qint64> affected = BillRelationWrites::unlinkBill(current, bill);
    // Covers the case where the current bill itself has left the group. The list is emptied here
    // because without a relation id no stream will deliver an empty one.
    if (affected.contains(current.rid.value_or(0)) || !current.relationId) {
        current.relatedBills = QList<BillBean> {};
        relatedBills_.replace({});
        currentBill_.replace(current);
        // Must follow the replace above, since initSubscribe reads the relation id from
        // currentBill_.
        initSubscribe();
    }
}

// Leaves out the current bill and those already linked, so they are not offered again.
BillQueryFilter BillRelationController::selectFilter() const
{
    BillQueryFilter filter;
    filter.excludeRids.append(currentBill_.get().rid.value_or(0));
    for (const BillBean &bill : relatedBills_.get()) {
        if (bill.rid)
            filter.excludeRids.append(*bill.rid);
    }
    // Transfers are not listed, in line with createRelated, which refuses to link them.
    filter.incomes = {BillKind::income, BillKind::expense};
    filter.localOnly = true;
    filter.includeSubType = true;
    return filter;
}

// ---- sheet ----

BillRelationSheet::BillRelationSheet(BillBean bill, QWidget *parent)
    : QWidget(parent)
    , controller_(new BillRelationController(std::move(bill), this))
{
    setObjectName(QStringLiteral("billRelationSheet"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The listeners share one queued rebuild instead of rebuilding directly, as a single stream
    // delivery replaces two of the values in a row.
    const auto queue = SplitSheetParts::rebuildLater(this, [this] { rebuild(); });
    controller_->currentBill().listen(this, [queue](const BillBean &) { queue(); });
    controller_->relatedBills().listen(this, [queue](const QList<BillBean> &) { queue(); });
    controller_->confirmingDeleteRid().listen(this, [queue](const std::optional<qint64> &) { queue(); });
    // Called after the listeners are in place, so that no delivery goes unnoticed. The direct
    // rebuild that follows fills the sheet without waiting for the database.
    controller_->initSubscribe();
    rebuild();
    // The callback returns true when it has just cancelled an armed unlink, and false when nothing
    // was armed or the sheet is gone.
    SplitSheetParts::disarmBeforeClose(this, [self = QPointer<BillRelationSheet>(this)] {
        if (!self || !self->controller_->confirmingDeleteRid().get())
            return false;
        self->controller_->cancelDeleteConfirm();
        return true;
    });
}

BillRelationSheet::~BillRelationSheet() = default;

QCoro::Task<> BillRelationSheet::show(QWidget *context, BillBean bill)
{
    // Returning here means no sheet is created that nobody would own.
    if (!context)
        co_return;
    co_await showTitledSheetDialog(context, new BillRelationSheet(std::move(bill)),
                                   translate(QStringLiteral("关联详情")));
}

// The sign is written separately and the amount formatted without it, so a total of -45.5 over
// three bills reads "共3条 合计 -" followed by the formatted 45.5.
QString BillRelationSheet::totalText() const
{
    const double total = controller_->totalAmount();
    return translateArgs(QStringLiteral("共%s条 合计 "), {QString::number(controller_->totalCount())})
        + (total > 0 ? QStringLiteral("+") : QStringLiteral("-"))
        + NumExtension::numCurrencyWithCode(std::abs(total), controller_->totalAmountCurrencyCode());
}

// Describes the whole sheet anew from the controller's values and passes it to showListSheet. The
// head bill and the listed bills are passed as pointers into those values, not as copies. Without
// related bills neither a total nor rows are set.
void BillRelationSheet::rebuild()
{
    // The buttons belong to the previous rows, so the list is emptied before new ones are
    // collected.
    unlinkButtons_.clear();
    const BillBean &current = controller_->currentBill().get();
    const QList<BillBean> &related = controller_->relatedBills().get();

    QPointer<BillRelationSheet> self(this);
    SplitSheetParts::ListSheet list;
    list.headTitle = translate(QStringLiteral("当前账单"));
    if (!related.isEmpty()) {
        list.total = SplitSheetParts::Trailing {totalText(),
                                                controller_->totalAmount() > 0 ? BillTone::income : BillTone::expense};
        list.addBlocks = [this, self, &related](QVBoxLayout *rows, QWidget *body) {
            for (const BillBean &bill : related) {
                SplitSheetParts::ListedBill listed;
                listed.bill = &bill;
                listed.armIcon = AppIcon::link;
                listed.armedText = translate(QStringLiteral("取消关联"));
                listed.armed = controller_->isConfirmingDelete(bill);
                // The bill is captured by value because the click comes later, when the list it
                // came from may have been replaced. The QPointer covers a sheet that is gone by
                // then.
                listed.onArm = [self, bill] {
                    if (self)
                        self->controller_->onUnattachBill(bill);
                };
                listed.onCancel = [self] {
                    if (self)
                        self->controller_->cancelDeleteConfirm();
                };
                unlinkButtons_.append(SplitSheetParts::addListedBill(rows, listed, body).arm);
            }
        };
    }
    list.head = &current;
    list.listTitle = translate(QStringLiteral("关联账单"));
    list.emptyTitle = translate(QStringLiteral("还没有关联账单"));
    list.addText = translate(related.isEmpty() ? QStringLiteral("添加关联") : QStringLiteral("继续关联"));
    list.onAdd = [self] {
        if (self)
            self->onAddTap();
    };
    SplitSheetParts::showListSheet(column_, body_, list, &addButton_, this);
}

QCoro::Task<> BillRelationSheet::onAddTap()
{
    QPointer<BillRelationSheet> self(this);
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, QVariant(), relationAddChoices());
    // An empty result means the action sheet was dismissed without a choice.
    if (!self || !chosen)
        co_return;
    if (chosen->toString() == QStringLiteral("select"))
        co_await selectExisting();
    else if (chosen->toString() == QStringLiteral("create"))
        co_await createRelated();
}

// Lets the user pick bills, asks for confirmation if that would merge several groups, then links
// them. Cancelling the picker and confirming an empty selection both end without a message.
QCoro::Task<> BillRelationSheet::selectExisting()
{
    const auto &select = BillRelationSheetServices::instance().selectBills;
    if (!select) {
        logInfo(QStringLiteral("the bill picker is not installed"), QStringLiteral("BillRelation"));
        showToast(translate(QStringLiteral("暂不支持选择已有账单")));
        co_return;
    }
    QPointer<BillRelationSheet> self(this);
    const std::optional<QList<BillBean>> chosen = co_await select(this, controller_->selectFilter());
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    // Computed once and kept, because the final message also depends on whether groups were
    // merged, and by then the links have changed.
    const RelationMergePreview preview = controller_->previewAddRelatedBills(*chosen);
    if (preview.needConfirmMerge()) {
        const QString message = translate(QStringLiteral(
                                    "你选择的账单属于多个不同的关联组。确认后，这些关联组会合并为同一个关联组，组内所"
                                    "有账单都会互相关联。"))
            + QStringLiteral("\n\n")
            + translateArgs(QStringLiteral("本次将合并 %s 个关联组，共 %s 条账单。"),
                            {QString::number(preview.relationGroupCount()),
                             QString::number(preview.affectedBillCount())});
        AlertDialogOptions options;
        options.okText = translate(QStringLiteral("确认合并"));
        const std::optional<bool> confirmed
            = co_await showAlertDialog(translate(QStringLiteral("合并关联组？")), message, options);
        // Dismissing the dialog gives no value and counts as a refusal, so nothing is written.
        if (!self || !confirmed || !*confirmed)
            co_return;
    }
    try {
        // A failed write throws; the handler logs it, tells the user and returns before the
        // success message.
        controller_->addRelatedBills(*chosen);
    } catch (const std::exception &error) {
        logError(QStringLiteral("addRelatedBills"), error);
        showToast(translate(QStringLiteral("发生错误，请重新保存")));
        co_return;
    }
    showToast(
        translate(preview.needConfirmMerge() ? QStringLiteral("关联成功，已合并关联组") : QStringLiteral("关联成功")));
}

// Has a new bill made by the installed callback, then links it. Without a callback it only writes
// a log line.
QCoro::Task<> BillRelationSheet::createRelated()
{
    const auto &create = BillRelationSheetServices::instance().createBill;
    if (!create) {
        logInfo(QStringLiteral("the bill editor is not installed"), QStringLiteral("BillRelation"));
        co_return;
    }
    QPointer<BillRelationSheet> self(this);
    const std::optional<BillBean> saved = co_await create(this);
    // Linking works by rid, so a result without one is treated like a cancelled edit.
    if (!self || !saved || !saved->rid)
        co_return;
    // The bill is already saved at this point, so for shared bills, and for transfers below, only
    // the linking is refused; the messages tell the user that the bill itself exists.
    if (saved->isShare()) {
        showToast(translate(QStringLiteral("账单已创建，共享账本的账单不支持关联")));
        co_return;
    }
    if (saved->income == BillKind::transfer) {
        showToast(translate(QStringLiteral("账单已创建，转账账单不支持关联")));
        co_return;
    }
    try {
        controller_->addRelatedBills({*saved});
    } catch (const std::exception &error) {
        logError(QStringLiteral("addRelatedBills"), error);
        showToast(translate(QStringLiteral("发生错误，请重新保存")));
        co_return;
    }
    showToast(translate(QStringLiteral("关联成功")));
}

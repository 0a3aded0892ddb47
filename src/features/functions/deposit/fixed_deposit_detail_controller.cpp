/*
 * Writes the early withdrawal of a deposit, its undo and its deletion, and feeds the page from two
 * database streams. onInit opens the streams that fill deposit and bills; onSettle and
 * cancelSettle ask, call the static settle or undoSettle, and put the returned row into deposit.
 * settle leaves three marks on the row: state 1, a settle date and the ids of the bills it wrote.
 * undoSettle finds the bills to delete by those ids alone, so the two must agree on the format.
 * busy_ turns a new action away while a withdrawal or an undo is being written.
 */
#include "features/functions/deposit/fixed_deposit_detail_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/notification_helper.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/change_stream.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QPointer>
#include <QStringList>

namespace {

constexpr qint64 kTransferTid = 497;
constexpr qint64 kInterestTid = 504;
constexpr qint64 kFeeTid = 505;

// Builds an unsaved bill on the deposit's account; the amount is taken as given, so callers round
// first.
BillBean settleBill(const RecycleBillBean &row, const std::optional<CashBean> &cash, int kind, qint64 tid,
                    const QDateTime &date, double amount)
{
    BillBean bill;
    bill.bid = row.bill.bid.value_or(1);
    bill.income = kind;
    bill.tid = tid;
    const qint64 cid = row.fixedDeposit().cid();
    // A transfer names the account as its destination and leaves cid unset, while interest and fee
    // bills are booked on the account through cid.
    if (kind == BillKind::transfer)
        bill.toCid = cid;
    else
        bill.cid = cid;
    bill.currencyCode = cash ? cash->currency : std::nullopt;
    bill.payCode = bill.currencyCode;
    bill.billTime = date;
    // The link to the deposit: onInit's bill query filters on rbid, so a bill without it would not
    // appear on the page.
    bill.rbid = row.rbid;
    bill.setAmount(amount);
    return bill;
}

// Saves a bill and returns it with its rid. Raising when no rid comes back makes the surrounding
// transaction fail, and callers may then dereference rid without a test.
BillBean written(BillBean bill)
{
    BillBean saved = BillController::instance().createOrUpdateBill(std::move(bill), false);
    if (!saved.rid)
        throw AppException(QStringLiteral("提前取出失败"));
    return saved;
}

// Asks; a declined question is told as cancelled.
QCoro::Task<bool> confirmed(const QString &title, const QString &message)
{
    // The title is translated here but the message is shown as passed, so callers hand over a raw
    // title and a finished message. A dialog closed without an answer counts as a no.
    const std::optional<bool> answer = co_await showAlertDialog(translate(title), message);
    if (!answer.value_or(false)) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    co_return true;
}

// Call it after the transaction, so that listeners who read again find the committed bills.
void announceBills()
{
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    dbInstance().changeListener().announce(QStringLiteral("bill_record"));
}

} // namespace

FixedDepositDetailController::FixedDepositDetailController(RecycleBillBean row)
    : deposit(std::move(row))
{
}

FixedDepositDetailController::~FixedDepositDetailController() = default;

void FixedDepositDetailController::onInit()
{
    // A row that was never saved has no id to watch; the page then keeps the bean given to the
    // constructor and an empty bill list.
    const std::optional<qint64> rbid = deposit.get().rbid;
    if (!rbid)
        return;
    rowStream_ = dbInstance().dao<RecycleBillDao>().findRecycleBillWithLidAsStream(*rbid);
    // An empty result, as after a deletion, is ignored: the last known row stays, and readers of
    // deposit need no empty case.
    rowStream_->listen(this, [this](const std::optional<RecycleBillBean> &row) {
        if (row)
            deposit.replace(*row);
    });
    BillsStreamQuery query;
    query.where.rbid = rbid;
    query.loadAll = true;
    billStream_ = BillController::instance().queryBillsAsStream(query);
    billStream_->listen(this, [this](const QList<BillBean> &list) { bills.replace(list); });
}

void FixedDepositDetailController::onClose()
{
    rowStream_.reset();
    billStream_.reset();
}

double FixedDepositDetailController::totalRevenue() const
{
    // Computed from the held list at each call, so it follows whatever the bill stream delivered
    // last.
    return FixedDepositManagerController::revenueOf(bills.get());
}

std::optional<CashBean> FixedDepositDetailController::cash() const
{
    return CashManager::instance().cashOfOrNull(deposit.get().fixedDeposit().cid());
}

bool FixedDepositDetailController::canCancelSettle(const RecycleBillBean &row)
{
    // Both marks are needed: state 1 alone also fits a deposit that ended without a withdrawal.
    // undoSettle clears both, so a second undo is refused.
    return row.state == 1 && DepositSettings::settleDate(row.fixedDeposit()).has_value();
}

QString FixedDepositDetailController::settleQuestion(const RecycleBillBean &row, std::optional<double> fee,
                                                     double interest)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(extra.cid());
    const std::optional<QString> code = account ? account->currency : std::nullopt;
    QStringList lines;
    lines << translateArgs(QStringLiteral("本金 %s"), {NumExtension::numCurrencyWithCode(extra.amount(), code)});
    // Zero amounts get no line. With principal 10000, interest 120 and no fee, the text has two
    // amount lines followed by the question.
    if (!NumExtension::isZero(interest))
        lines << translateArgs(QStringLiteral("利息 %s"), {NumExtension::numCurrencyWithCode(interest, code)});
    if (fee && !NumExtension::isZero(*fee))
        lines << translateArgs(QStringLiteral("手续费 %s"), {NumExtension::numCurrencyWithCode(*fee, code)});
    return translateArgs(QStringLiteral("%s\n确定要取出该定期存款吗？"), {lines.join(u'\n')});
}

RecycleBillBean FixedDepositDetailController::settle(RecycleBillBean row, const QDateTime &date,
                                                     std::optional<double> fee, double interest)
{
    FixedDepositExtra extra = row.fixedDeposit();
    const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(extra.cid());
    // Rounded once before the writing, so that the bills hold the rounded amounts.
    interest = NumExtension::roundHalfAway(interest);
    if (fee)
        fee = NumExtension::roundHalfAway(*fee);
    QStringList rids;
    dbInstance().database().transaction([&] {
        // The principal goes first because the fee bill needs its rid.
        BillBean principal
            = written(settleBill(row, account, BillKind::transfer, kTransferTid, date, extra.amount()));
        rids << QString::number(*principal.rid);
        if (fee) {
            BillBean feeBill = settleBill(row, account, BillKind::expense, kFeeTid, date, *fee);
            // Fee and principal point at each other through extend1. The fee's rid exists only
            // after its own save, which is why the principal is written a second time; it carries
            // its rid by then.
            feeBill.extend1 = QString::number(*principal.rid);
            feeBill = written(std::move(feeBill));
            rids << QString::number(*feeBill.rid);
            principal.extend1 = QString::number(*feeBill.rid);
            written(principal);
        }
        const BillBean income = written(settleBill(row, account, BillKind::income, kInterestTid, date, interest));
        rids << QString::number(*income.rid);
        DepositSettings::setSettleDate(extra, date);
        // With bills 41, 42 and 43 for principal, fee and interest the row stores "41,42,43";
        // without a fee it stores two ids. undoSettle splits at the same comma.
        DepositSettings::setSettleRids(extra, rids.join(u','));
        RecycleBillBean settled = row;
        settled.setFixedDeposit(extra);
        settled.state = 1;
        dbInstance().dao<RecycleBillDao>().updateFn(settled);
        // Assigned last, so the caller gets the settled row only when every write before it went
        // through.
        row = settled;
    });
    announceBills();
    return row;
}

RecycleBillBean FixedDepositDetailController::undoSettle(RecycleBillBean row)
{
    FixedDepositExtra extra = row.fixedDeposit();
    QList<qint64> rids;
    if (const std::optional<QString> text = DepositSettings::settleRids(extra)) {
        for (const QString &part : text->split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 rid = part.trimmed().toLongLong(&ok);
            // An unreadable part becomes 0 instead of being dropped, so the list stays non-empty
            // and the query below still runs.
            rids << (ok ? rid : 0);
        }
    }
    // The marks are cleared on a local copy; the ids were read out above, before they are lost.
    DepositSettings::setSettleDate(extra, std::nullopt);
    DepositSettings::setSettleRids(extra, std::nullopt);
    dbInstance().database().transaction([&] {
        // Without ids there is nothing to look up, and only the row is reset. Bills already
        // deleted by hand are simply not found and do not stop the undo.
        if (!rids.isEmpty()) {
            BillQuery query;
            query.where.rids = rids;
            const QList<BillBean> found = BillController::instance().queryBills(query);
            // A refused deletion keeps the withdrawal as it was.
            if (!found.isEmpty() && !BillController::instance().deleteBills(found, false))
                throw AppException(QStringLiteral("操作失败"));
        }
        row.setFixedDeposit(extra);
        row.state = 0;
        dbInstance().dao<RecycleBillDao>().updateFn(row);
    });
    announceBills();
    return row;
}

QCoro::Task<> FixedDepositDetailController::onSettle(QDateTime date, std::optional<double> fee, double interest)
{
    if (busy_)
        co_return;
    // The controller may be destroyed while the question is open, so self is tested after the
    // await and before any member is touched.
    QPointer<FixedDepositDetailController> self(this);
    if (!co_await confirmed(QStringLiteral("提前取出"), settleQuestion(deposit.get(), fee, interest)) || !self)
        co_return;
    busy_ = true;
    try {
        // Replacing the row at once updates the page without waiting for the stream. If settle
        // raises, deposit keeps its old value.
        deposit.replace(settle(deposit.get(), date, fee, interest));
    } catch (const std::exception &error) {
        logError(QStringLiteral("onSettle"), error);
        showToast(translate(QStringLiteral("提前取出失败")));
    }
    busy_ = false;
}

QCoro::Task<> FixedDepositDetailController::cancelSettle()
{
    if (busy_ || !canCancelSettle(deposit.get()))
        co_return;
    QPointer<FixedDepositDetailController> self(this);
    if (!co_await confirmed(QStringLiteral("撤销取出"), translate(QStringLiteral("确定要撤销取出该定期存款吗？")))
        || !self)
        co_return;
    busy_ = true;
    try {
        deposit.replace(undoSettle(deposit.get()));
        showToast(translate(QStringLiteral("操作成功")));
    } catch (const std::exception &error) {
        logError(QStringLiteral("cancelSettle"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
    busy_ = false;
}

QCoro::Task<bool> FixedDepositDetailController::deleteDeposit()
{
    if (busy_)
        co_return false;
    QPointer<FixedDepositDetailController> self(this);
    // The first element is the answer, the second the check box; an empty list means no answer.
    // {true, false} deletes the deposit and leaves its bills.
    const QList<bool> answer
        = co_await showAlertCheckDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该定期存款吗？")),
                                        translate(QStringLiteral("同时删除定期关联的账单")));
    if (answer.isEmpty() || !answer.first()) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    if (!self)
        co_return false;
    // A copy, because the reminder is looked up from it after the row has been deleted.
    const RecycleBillBean row = deposit.get();
    const bool withBills = answer.size() > 1 && answer.at(1);
    try {
        RecycleController::instance().deleteRecycle(row, withBills);
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteDeposit"), error);
        // An AppException carries a message meant for the user; other errors get the general text,
        // with details only in the log.
        const auto *known = dynamic_cast<const AppException *>(&error);
        showToast(translate(known ? known->message() : QStringLiteral("删除失败")));
        co_return false;
    }
    // The reminder of a deleted deposit would ring for nothing.
    std::optional<QString> notifyId;
    // The deposit is gone by now, so an unreadable reminder is only logged and the method still
    // reports success.
    try {
        if (const std::optional<NotifyBean> notify = DepositSettings::notification(row.fixedDeposit()))
            notifyId = notify->notifyId;
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteDeposit"), error);
    }
    // From here on only locals are used, so the controller may go away during this wait.
    co_await NotificationHelper::deleteNotification(notifyId);
    showToast(translate(QStringLiteral("删除成功")));
    co_return true;
}

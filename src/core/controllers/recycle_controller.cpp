#include "core/controllers/recycle_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/db/change_stream.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"

namespace {

constexpr qint64 kTransferTid = 497;

// The transfer that returns a matured deposit's principal to its account.
BillBean principalTransfer(const RecycleBillBean &record, const FixedDepositExtra &extra, const QDateTime &end)
{
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(extra.cid());
    BillBean bill;
    bill.bid = record.bill.bid.value_or(1);
    bill.tid = kTransferTid;
    bill.income = BillKind::transfer;
    bill.toCid = extra.cid();
    bill.currencyCode = cash ? cash->currency : std::nullopt;
    bill.payCode = bill.currencyCode;
    bill.remark = translateArgs(QStringLiteral("定期「%s」到期本金转回"), {record.name.value_or(QString())});
    bill.billTime = end;
    bill.rbid = record.rbid;
    bill.setAmount(extra.amount());
    return bill;
}

} // namespace

RecycleController &RecycleController::instance()
{
    static RecycleController controller;
    return controller;
}

QCoro::Task<> RecycleController::checkRecycle()
{
    if (dbInstance().changeListener().isClosed() || checkingRecycle_)
        co_return;
    checkingRecycle_ = true;
    bool generated = false;
    try {
        const QList<RecycleBillBean> records = dbInstance().dao<RecycleBillDao>().findAvailableRecycles();
        for (const RecycleBillBean &record : records) {
            // One broken record (a mistyped deposit setting from a restored
            // backup) must not hold back the records after it.
            try {
                const bool made
                    = record.type == 1 ? co_await excuteFixedDeposit(record) : co_await excuteRecycle(record);
                generated = generated || made;
            } catch (const TypeError &error) {
                logError(QStringLiteral("checkRecycle"), error);
            }
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("checkRecycle"), error);
    }
    // Records run before a failure keep their bills, so the run is announced
    // whenever any record made some.
    try {
        if (generated) {
            AppEventBus::instance().post(EventBill {BillChange::broad, {}});
            dbInstance().changeListener().announce(QStringLiteral("bill_record"));
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("checkRecycle"), error);
    }
    checkingRecycle_ = false;
}

QCoro::Task<bool> RecycleController::excuteRecycle(RecycleBillBean record)
{
    SqlConnection &sql = dbInstance().database();
    const QDateTime now = Clock::now();
    if (record.state != 0 || (record.startDate && *record.startDate > now))
        co_return false;
    const bool closing = (record.endDate && now > *record.endDate) || !record.nextDate();
    // The dates that fell due before the end are owed even when the end
    // passed while nothing ran.
    const QDateTime until = closing && record.endDate && *record.endDate < now ? *record.endDate : now;

    bool generated = false;
    // One transaction for the whole catch-up: an interrupted run leaves no
    // bill without the record's last run, so the next run bills no date twice.
    sql.transaction([&] {
        std::optional<QDateTime> from = RecycleBillOps::getExecutionSearchStart(record);
        while (from) {
            std::optional<QDateTime> due = record.date.nextDate(*from);
            if (!due || *due <= *from)
                break;
            // Stepping back from a start on the 29th to the 31st by months or
            // years lands on an earlier day that stepping forward never leaves.
            if (!record.lastExcuteDate && record.startDate && due->date() < record.startDate->date())
                due = record.startDate;
            const QDateTime billTime = RecycleBillOps::applyStartTime(record, *due);
            if (billTime > until)
                break;
            generated = generateBill(record, billTime) || generated;
            from = due;
        }
        if (closing) {
            record.state = 1;
            record = updateRecycleBill(record);
        }
    });
    co_return generated;
}

bool RecycleController::generateBill(RecycleBillBean &record, const QDateTime &billTime) const
{
    BillBean bill = record.bill.copy();
    // Every run stores a bill of its own, also from a template that was taken
    // from a stored bill and still names it.
    bill.rid.reset();
    bill.rbid = record.rbid;
    bill.billTime = billTime;
    if (!bill.bid)
        bill.bid = 1;
    bill.createTime = Clock::now();
    bill.ensureMembers(false);
    const BillBean saved = BillController::instance().createOrUpdateBill(std::move(bill), false);

    if (saved.rid) {
        SqlBatch links = dbInstance().database().batch();
        if (saved.hasMember())
            MemberManager::instance().recreateBillMemberRel(saved, &links);
        if (saved.tags && !saved.tags->isEmpty())
            BillOperations::buildTagRel(saved, &links, false);
        if (!links.isEmpty())
            links.commit();
    }

    record.lastExcuteDate = billTime;
    record = updateRecycleBill(record);
    return saved.rid.has_value();
}

QCoro::Task<bool> RecycleController::excuteFixedDeposit(RecycleBillBean record)
{
    co_return excuteFixedDepositNow(record);
}

bool RecycleController::excuteFixedDepositNow(RecycleBillBean &stored) const
{
    // Worked on a copy: `stored` changes only once the bills and the row are.
    RecycleBillBean record = stored;
    SqlConnection &sql = dbInstance().database();
    const QDateTime now = Clock::now();
    const FixedDepositExtra extra = record.fixedDeposit();
    const int reinvestType = DepositSettings::reinvestType(extra);
    if (record.state != 0 || !record.startDate || *record.startDate > now || reinvestType == 2)
        return false;

    const QDateTime start = *record.startDate;
    const QDateTime end = record.depositEndDate();
    QDateTime last = record.lastExcuteDate.value_or(start);
    QList<BillBean> bills;
    if (DepositSettings::interestMethod(extra) != 0) {
        // A principal that goes back to the account earns nothing after
        // maturity: the last period ends on the end date.
        const bool renews = reinvestType == 1;
        std::optional<QDateTime> q = FixedDepositCalculator::nextInterestDate(record, extra, last);
        while (q) {
            // The short period up to maturity is owed as soon as maturity
            // passed, also while the next nominal payout still lies ahead:
            // this run closes the deposit and no later run pays it.
            if (!renews && *q > end) {
                if (!(last < end))
                    break;
                q = end;
            }
            if (!(*q < now))
                break;
            if (q->date() == last.date()) {
                last = *q;
                break;
            }
            bills.append(FixedDepositCalculator::buildInterestBill(record, extra, {last, *q}));
            last = *q;
            q = FixedDepositCalculator::nextInterestDate(record, extra, *q);
        }
    } else if (end < now && (!record.lastExcuteDate || record.lastExcuteDate->date() != end.date())) {
        bills.append(FixedDepositCalculator::buildInterestBill(record, extra, {start, end}));
        last = end;
    }
    record.lastExcuteDate = last;

    if (end < now && record.state == 0 && reinvestType == 0) {
        bills.append(principalTransfer(record, extra, end));
        record.state = 1;
    }
    if (bills.isEmpty())
        return false;
    sql.transaction([&] {
        BillController::instance().insertBills(bills);
        record = updateRecycleBill(record);
    });
    stored = record;
    return true;
}

RecycleBillBean RecycleController::updateRecycleBill(RecycleBillBean record) const
{
    const RecycleBillDao &dao = dbInstance().dao<RecycleBillDao>();
    if (!record.rbid)
        record.rbid = dao.insertFn(record);
    else
        dao.updateFn(record);
    return record;
}

void RecycleController::updateRecycles(const QList<RecycleBillBean> &records) const
{
    dbInstance().dao<RecycleBillDao>().updatesFn(records);
}

void RecycleController::deleteRecycle(const RecycleBillBean &record, bool deleteBills) const
{
    AppDatabase &database = dbInstance();
    if (deleteBills && record.rbid) {
        const BillController &bills = BillController::instance();
        const QList<BillBean> generated = bills.queryBills(BillQuery {.where = {.rbid = record.rbid}});
        // The record stays while its bills do, so that deleting can be tried again.
        if (!generated.isEmpty() && !bills.deleteBills(generated))
            throw AppException(QStringLiteral("删除失败"));
    }
    database.dao<RecycleBillDao>().deleteFn(record);
}

std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> RecycleController::recycleBillsAsStream(qint64 state) const
{
    return dbInstance().dao<RecycleBillDao>().streamOfState(state);
}

std::unique_ptr<WatchedQuery<QHash<qint64, qint64>>> RecycleController::generatedCountsAsStream() const
{
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<RecycleBillDao>().queryAdapter();
    return std::make_unique<WatchedQuery<QHash<qint64, qint64>>>(
        &database.changeListener(), QStringLiteral("bill_record"), [queries] {
            QHash<qint64, qint64> counts;
            // The rbid index answers this without reading the bills.
            const QList<SqlRow> rows = queries->queryRows(QStringLiteral(
                "SELECT rbid, COUNT(*) AS total FROM bill_record WHERE rbid IS NOT NULL GROUP BY rbid"));
            counts.reserve(rows.size());
            for (const SqlRow &row : rows)
                counts.insert(row.integer(QStringLiteral("rbid")), row.integer(QStringLiteral("total")));
            return counts;
        });
}

#include "core/controllers/recycle_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kRepaymentTid = 498;

// The period bill ids of `rids`, one per generated period. A piece that is
// not an id raises: a list cut at a period must not shift by a piece.
QList<qint64> periodIds(const std::optional<QString> &rids)
{
    QList<qint64> ids;
    if (!rids)
        return ids;
    for (const QString &piece : rids->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const qint64 id = piece.trimmed().toLongLong(&isNumber);
        if (!isNumber)
            throw FormatError(QStringLiteral("installment rids: \"%1\" is not a bill id").arg(piece));
        ids.append(id);
    }
    return ids;
}

std::optional<QString> joinedIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    return JsonKinds::idListText(ids);
}

QList<qint64> ridsOf(const QList<BillBean> &bills)
{
    QList<qint64> rids;
    for (const BillBean &bill : bills)
        rids.append(bill.rid.value_or(0));
    return rids;
}

// The automatic repayment transfers made with these period bills: the plan's
// repayment transfers dated like one of them (a transfer carries its period's
// date, and no two periods share one).
QList<BillBean> autoRepaymentsOf(const std::optional<qint64> &insId, const QList<qint64> &periodRids)
{
    if (!insId || periodRids.isEmpty())
        return {};
    const SqlArgs args {*insId, kRepaymentTid, idListJson(periodRids)};
    return dbInstance().dao<BillDao>().queryAdapter().queryList(
        QStringLiteral("SELECT * FROM bill_record WHERE insId = ?1 AND income = 3 AND tid = ?2 "
                       "AND rid NOT IN (SELECT value FROM json_each(?3)) AND billTime IN "
                       "(SELECT billTime FROM bill_record WHERE rid IN (SELECT value FROM json_each(?3)))"),
        args, &BillDao::fromRow);
}

// The plan name, else its template's type name, else "？".
QString planName(const InstallmentBean &plan)
{
    if (plan.name)
        return *plan.name;
    if (plan.templateBill.tid) {
        const BillTypeBean type = BillTypeManager::instance().typeOfTid(*plan.templateBill.tid);
        if (type.tid && type.name)
            return *type.name;
    }
    return QStringLiteral("？");
}

// The fields a period computation depends on, one per line, for the log.
QString planDump(const InstallmentBean &plan)
{
    const auto date
        = [](const std::optional<QDateTime> &t) { return t ? t->toString(Qt::ISODateWithMs) : QStringLiteral("null"); };
    return QStringList {
        QStringLiteral("amount: %1").arg(plan.amount),
        QStringLiteral("type: %1").arg(plan.type),
        QStringLiteral("date: ") + date(plan.date),
        QStringLiteral("interest: ") + (plan.interest ? QString::number(*plan.interest) : QStringLiteral("null")),
        QStringLiteral("periods: %1").arg(plan.periods),
        QStringLiteral("paidInterest: %1").arg(plan.paidInterest),
        QStringLiteral("paidAmount: %1").arg(plan.paidAmount),
        QStringLiteral("lastExcuteDate: ") + date(plan.lastExcuteDate),
        QStringLiteral("extra: ") + plan.extra.value_or(QStringLiteral("null")),
        QStringLiteral("rids: ") + plan.rids.value_or(QStringLiteral("null")),
    }
        .join(QLatin1Char('\n'));
}

void postBills(BillChange kind, QList<qint64> rids)
{
    AppEventBus::instance().post(EventBill {kind, std::move(rids)});
}

// Of several components of one period only the first stays, the one every
// lookup finds.
void dropDuplicatePeriods(InstallmentBean &plan)
{
    if (!plan.components)
        return;
    QSet<int> periods;
    plan.components->removeIf([&periods](const InstallmentComponent &c) {
        if (periods.contains(c.peroid))
            return true;
        periods.insert(c.peroid);
        return false;
    });
}

// The component of a period about to be booked, replacing the one stored
// for that period. Such a period has no bill yet to follow its amounts, and
// the paid sums are summed by the caller once it has booked its periods:
// summing them for each of 360 periods made a long run quadratic.
void putBookedComponent(InstallmentBean &plan, const InstallmentComponent &component)
{
    if (!plan.components)
        plan.components = QList<InstallmentComponent> {};
    QList<InstallmentComponent> &list = *plan.components;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const InstallmentComponent &c) { return c.peroid == component.peroid; });
    if (found == list.end())
        list.append(component);
    else
        *found = component;
}

bool changesFund(const MortgageAdjuestLog &log)
{
    return log.gjjRate || log.gjjPeriods || log.gjj;
}

bool changesCommercial(const MortgageAdjuestLog &log)
{
    return log.rate || log.periods || log.amount;
}

// The period of the latest adjustment that `changes`, or 0.
int latestChangePeriod(const QList<MortgageAdjuestLog> &logs, bool (*changes)(const MortgageAdjuestLog &))
{
    int latest = 0;
    for (const MortgageAdjuestLog &log : logs) {
        if (changes(log))
            latest = std::max(latest, log.period);
    }
    return latest;
}

} // namespace

QCoro::Task<> RecycleController::checkInstallment()
{
    if (dbInstance().changeListener().isClosed() || checkingInstallment_)
        co_return;
    checkingInstallment_ = true;
    bool generated = false;
    try {
        QList<InstallmentBean> plans = installmentsOfState(0);
        for (InstallmentBean &plan : plans) {
            if (co_await excuteInstallment(plan))
                generated = true;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("checkInstallment"), error);
    }
    // A plan that fails keeps the periods booked before its failure, and a
    // failing plan ends the run after the earlier plans were stored: what
    // exists is announced all the same.
    if (generated && DB::instance().isOpen()) {
        postBills(BillChange::broad, {});
        dbInstance().changeListener().announce(QStringLiteral("bill_record"));
    }
    checkingInstallment_ = false;
}

QCoro::Task<bool> RecycleController::excuteInstallment(InstallmentBean &plan)
{
    const QDateTime now = Clock::now();
    const QDateTime endOfToday = endOfDay(now);
    if (plan.state != 0 || !plan.date || *plan.date > now)
        co_return false;
    // Booking changes neither the term nor the mortgage details it is read
    // from, so both are read once for the whole run.
    const int term = plan.realPeriods();
    int paid = plan.paidPeriod();
    if (paid >= term) {
        plan.state = 1;
        plan = updateInstallment(plan);
        co_return false;
    }
    QDateTime date = InstallmentCalculator::nextPeriodDate(plan);
    QList<qint64> ids = JsonKinds::idList(plan.rids);
    QString ridsText = JsonKinds::idListText(ids);
    const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(plan.cid);
    SqlConnection &sql = dbInstance().database();
    const InstallmentBean before = plan;
    bool changed = false;
    try {
        // The run is one commit, so a plan years behind books all its due
        // periods with one write to disk instead of one per period. Each
        // period is a savepoint within it: a period that fails leaves nothing
        // of itself, and the periods before it are stored with the plan row
        // that names them. When the plan row or the commit fails, the run
        // leaves nothing at all; either way the stored `rids` name exactly
        // the bills that exist, so no run bills a period twice.
        sql.transaction([&] {
            while (date <= endOfToday && paid < term) {
                InstallmentBean next = plan;
                std::optional<qint64> rid;
                try {
                    sql.transaction([&] {
                        const std::optional<BillBean> bill
                            = generateInstallmentBill(next, account, int(ids.size()) + 1, date);
                        if (bill && bill->rid.value_or(0) != 0)
                            rid = *bill->rid;
                    });
                } catch (const std::exception &error) {
                    // Some failures (a full disk, say) end the whole
                    // transaction; what follows must then not be written on
                    // its own.
                    if (!sql.isInTransaction())
                        throw;
                    logError(QStringLiteral("excuteInstallment "), error);
                    break;
                }
                if (!rid) {
                    // The entry shows the paid sums of the periods booked.
                    InstallmentBean logged = plan;
                    InstallmentCalculator::recomputePaid(logged);
                    logError(QStringLiteral("分期循环错误"), planDump(logged));
                    break;
                }
                // A period's component replaces the one stored for it or is
                // added, so the list once rid of duplicates stays so.
                if (!changed)
                    dropDuplicatePeriods(next);
                ids.append(*rid);
                if (!ridsText.isEmpty())
                    ridsText += QLatin1Char(',');
                ridsText += QString::number(*rid);
                paid = int(ids.size());
                next.lastExcuteDate = date;
                next.rids = ridsText;
                if (paid >= term)
                    next.state = 1;
                plan = std::move(next);
                changed = true;
                if (plan.state == 1)
                    break;
                date = DateTimeUtils::addMonths(*plan.lastExcuteDate, 1);
            }
            if (changed) {
                // The paid sums follow `rids`; no period's amounts depend on
                // them, so they are summed once for the run.
                InstallmentCalculator::recomputePaid(plan);
                plan = updateInstallment(plan);
            }
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("excuteInstallment "), error);
        plan = before;
        changed = false;
    }
    co_return changed;
}

std::optional<BillBean> RecycleController::generateInstallmentBill(InstallmentBean &plan,
                                                                   const std::optional<CashBean> &account, int period,
                                                                   const QDateTime &date)
{
    const QDateTime now = Clock::now();
    BillBean bill = plan.templateBill.copy();
    bill.insId = plan.insId;
    bill.billTime = date;
    if (!bill.bid)
        bill.bid = 1;
    bill.createTime = now;

    const std::optional<InstallmentComponent> component
        = InstallmentCalculator::getComponentByPeriod(plan, period, false);
    if (!component)
        return std::nullopt;
    putBookedComponent(plan, *component);
    bill.currencyCode = plan.currency;
    bill.payCode = account ? account->currency : std::nullopt;
    bill.amount = NumExtension::roundHalfAway(component->total(), 2);
    bill.ensureMembers(false);

    const BillController &bills = BillController::instance();
    const BillBean saved = bills.createOrUpdateBill(bill, false);
    // A refused bill (logged by the engine) gets no links and no transfer.
    if (!saved.rid)
        return saved;
    SqlBatch batch = dbInstance().database().batch();
    MemberManager::instance().recreateBillMemberRel(saved, &batch);
    BillOperations::buildTagRel(saved, &batch, false);
    if (!batch.isEmpty())
        batch.commit();

    if (plan.repayCid && plan.repayCid != plan.cid) {
        BillBean transfer;
        transfer.income = BillKind::transfer;
        transfer.tid = kRepaymentTid;
        transfer.cid = plan.repayCid;
        transfer.toCid = plan.cid;
        transfer.bid = saved.bid;
        transfer.billTime = date;
        transfer.createTime = now;
        transfer.insId = plan.insId;
        transfer.remark = fillArgs(QStringLiteral("自动还款: %s 第%s期"), {planName(plan), QString::number(period)});
        transfer.amount = saved.currencyAmount ? *saved.currencyAmount : saved.amount.value_or(0.0);
        bills.createOrUpdateBill(transfer, false);
    }
    return saved;
}

QCoro::Task<> RecycleController::createInstallmentBillIfNeed(const InstallmentBean &plan, std::optional<BillBean> bill)
{
    createInstallmentMarker(plan, bill);
    co_return;
}

InstallmentBean RecycleController::storeInstallment(InstallmentBean plan, bool reset,
                                                    const std::optional<BillBean> &srcBill)
{
    // The old periods, the plan row and the opening bill go in together: a
    // failing step leaves the bills, `rids` and the plan as they were.
    dbInstance().database().transaction([&] {
        if (reset) {
            // Every period goes, so an unreadable piece of `rids` is passed over.
            const QList<qint64> booked = JsonKinds::idList(plan.rids);
            if (!booked.isEmpty())
                BillController::instance().deleteBillsDB(booked);
            InstallmentCalculator::reset(plan);
        }
        plan = updateInstallment(plan);
        createInstallmentMarker(plan, srcBill);
    });
    return plan;
}

void RecycleController::createInstallmentMarker(const InstallmentBean &plan, const std::optional<BillBean> &bill)
{
    if (!plan.insId)
        return;
    const QList<SqlRow> markers = dbInstance().database().rawQuery(
        QStringLiteral("SELECT rid FROM bill_record WHERE insId = ?1 AND income = 5"), {*plan.insId});
    if (!markers.isEmpty())
        return;

    QString label;
    switch (plan.type) {
    case 1: {
        QString month;
        if (plan.date)
            month = formatDateSkeleton(DateTimeUtils::addMonths(*plan.date, -1).date(), QStringLiteral("yMMM"),
                                       coreSettings().languageCode());
        label = fillArgs(QStringLiteral("%s还款"), {month});
        break;
    }
    case 2:
        label = QStringLiteral("房贷");
        break;
    default:
        label = planName(plan);
        break;
    }

    BillBean marker;
    marker.income = BillKind::auxiliary;
    marker.tid = plan.templateBill.tid;
    marker.amount = plan.type == 1 ? plan.amount : 0.0;
    marker.billTime = plan.date;
    marker.cid = plan.cid;
    marker.bid = plan.templateBill.bid;
    marker.insId = plan.insId;
    marker.remark = bill && bill->remark ? *bill->remark : fillArgs(QStringLiteral("创建『%s』分期"), {label});
    BillController::instance().createOrUpdateBill(marker);
}

QCoro::Task<InstallmentBean> RecycleController::prepayInstallment(InstallmentBean plan, InstallmentComponent component)
{
    const int period = component.peroid;
    InstallmentBean prepaid = plan;
    if (prepaid.components)
        prepaid.components->removeIf([period](const InstallmentComponent &c) { return c.peroid >= period; });
    const QList<qint64> ids = periodIds(prepaid.rids);
    const QList<qint64> kept = ids.mid(0, std::clamp(period - 1, 0, int(ids.size())));
    const QList<qint64> dropped = ids.mid(kept.size());
    // The dropped periods leave `rids` before the prepayment is stored, so
    // storing it does not rewrite a bill that is about to go.
    prepaid.rids = joinedIds(kept);
    InstallmentCalculator::setComponent(prepaid, component);
    const QDateTime date = DateTimeUtils::addMonths(prepaid.date.value_or(QDateTime()), period - 1);
    const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(prepaid.cid);

    const BillController &bills = BillController::instance();
    bool made = false;
    QList<qint64> deleted;
    dbInstance().database().transaction([&] {
        // Read before the new period is stored: its transfer carries the
        // same date as the old one.
        QList<BillBean> doomed;
        for (const qint64 rid : dropped) {
            if (std::optional<BillBean> old = bills.billOf(rid))
                doomed.append(*old);
        }
        doomed += autoRepaymentsOf(prepaid.insId, dropped);

        const std::optional<BillBean> bill = generateInstallmentBill(prepaid, account, period, date);
        if (!bill || bill->rid.value_or(0) == 0)
            return;
        made = true;
        prepaid.lastExcuteDate = date;
        prepaid.rids = joinedIds(kept + QList<qint64> {*bill->rid});
        InstallmentCalculator::recomputePaid(prepaid);
        prepaid.state = 1;
        prepaid = updateInstallment(prepaid);
        // Last, because it releases the deleted bills' pictures: after it
        // only the commit can still fail.
        if (!doomed.isEmpty()) {
            if (!bills.deleteBills(doomed, false))
                throw StateError(QStringLiteral("the bills of the prepaid periods could not be deleted"));
            deleted = ridsOf(doomed);
        }
    });
    if (!made) {
        logError(QStringLiteral("提前还款错误"), planDump(prepaid));
        co_return plan;
    }
    if (!deleted.isEmpty())
        postBills(BillChange::deleted, deleted);
    co_return prepaid;
}

QCoro::Task<InstallmentBean> RecycleController::cancelPrepayment(InstallmentBean plan, int period)
{
    if (period < 1)
        co_return plan;
    QList<qint64> deleted;
    dbInstance().database().transaction([&] {
        if (plan.components)
            plan.components->removeIf([period](const InstallmentComponent &c) { return c.peroid == period; });
        const QList<qint64> ids = JsonKinds::idList(plan.rids);
        if (!ids.isEmpty()) {
            deleted = ids.mid(period - 1);
            BillController::instance().deleteBillsDB(deleted);
            plan.rids = joinedIds(ids.mid(0, period - 1));
        }
        if (period > 1)
            plan.lastExcuteDate = InstallmentCalculator::getPeriodDate(plan, period - 1);
        else
            plan.lastExcuteDate.reset();
        InstallmentCalculator::recomputePaid(plan);
        plan.state = 0;
        plan = updateInstallment(plan);
    });
    if (co_await excuteInstallment(plan)) {
        dbInstance().changeListener().announce(QStringLiteral("bill_record"));
        postBills(BillChange::insertedBulk, {});
    }
    co_return plan;
}

std::optional<InstallmentBean> RecycleController::adjustInstallmentPeriod(InstallmentBean plan,
                                                                          const InstallmentComponent &was,
                                                                          const InstallmentComponent &now)
{
    const double left = plan.remainTotal() - now.total() + was.total();
    if (left < 0 && !NumExtension::isNegligible(left))
        return std::nullopt;
    return setInstallmentComponent(std::move(plan), now);
}

InstallmentBean RecycleController::setInstallmentComponent(InstallmentBean plan, const InstallmentComponent &component)
{
    dbInstance().database().transaction([&] {
        InstallmentCalculator::setComponent(plan, component);
        plan = updateInstallment(plan);
    });
    return plan;
}

QCoro::Task<> RecycleController::mortgageAdjust(InstallmentBean plan, MortgageAdjuestLog adjustment,
                                                std::optional<MortgageAdjuestLog> earlier)
{
    const int period = adjustment.period;
    if (plan.type != 2 || period < 1 || period > plan.paidPeriod())
        co_return;
    AppDatabase &database = dbInstance();
    QList<qint64> deleted;
    database.database().transaction([&] {
        if (plan.rids && !plan.rids->isEmpty()) {
            const QList<qint64> ids = periodIds(plan.rids);
            const QList<qint64> dropped = ids.mid(period - 1);
            deleted = dropped + ridsOf(autoRepaymentsOf(plan.insId, dropped));
            database.database().execute(
                QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                {idListJson(deleted)});
            plan.rids = joinedIds(ids.mid(0, period - 1));
        }
        if (plan.components)
            plan.components->removeIf([period](const InstallmentComponent &c) { return c.peroid > period; });

        MortgageInfo info = plan.mortgage();
        if (!info.adjuestLogs)
            info.adjuestLogs = QList<MortgageAdjuestLog> {};
        else
            info.adjuestLogs->removeIf([period](const MortgageAdjuestLog &log) { return log.period >= period; });

        if (plan.components) {
            const auto found = std::find_if(plan.components->begin(), plan.components->end(),
                                            [period](const InstallmentComponent &c) { return c.peroid == period; });
            if (found != plan.components->end()) {
                if (earlier) {
                    found->amount -= earlier->amount.value_or(0.0);
                    found->gjj -= earlier->gjj.value_or(0.0);
                }
                found->amount += adjustment.amount.value_or(0.0);
                found->gjj += adjustment.gjj.value_or(0.0);
            }
        }

        // One month before period P, so that the next period date is P's.
        plan.lastExcuteDate = DateTimeUtils::addMonths(plan.date.value_or(QDateTime()), period - 2);
        plan.paidAmount = 0.0;
        plan.paidInterest = 0.0;
        for (const InstallmentComponent &c : plan.components.value_or(QList<InstallmentComponent>())) {
            plan.paidAmount += c.amount;
            plan.paidInterest += c.gjj;
        }
        plan.state = 0;

        if (changesFund(adjustment))
            info.lastGJJChangePeriod = period;
        else if (info.lastGJJChangePeriod >= period)
            info.lastGJJChangePeriod = latestChangePeriod(*info.adjuestLogs, &changesFund);
        if (changesCommercial(adjustment))
            info.lastSYChangePeriod = period;
        else if (info.lastSYChangePeriod >= period)
            info.lastSYChangePeriod = latestChangePeriod(*info.adjuestLogs, &changesCommercial);

        if (changesFund(adjustment) || changesCommercial(adjustment))
            info.adjuestLogs->append(adjustment);
        InstallmentCalculator::setMortgage(plan, info);
        plan = updateInstallment(plan);
    });
    if (!deleted.isEmpty()) {
        database.changeListener().announce(QStringLiteral("bill_record"));
        postBills(BillChange::deleted, deleted);
    }

    if (co_await excuteInstallment(plan)) {
        dbInstance().changeListener().announce(QStringLiteral("bill_record"));
        postBills(BillChange::insertedBulk, {});
    }
}

InstallmentBean RecycleController::updateInstallment(InstallmentBean plan) const
{
    dropDuplicatePeriods(plan);
    const InstallmentDao &dao = dbInstance().dao<InstallmentDao>();
    if (!plan.insId)
        plan.insId = dao.insertFn(plan);
    else
        dao.updateFn(plan);
    return plan;
}

void RecycleController::updateInstallments(const QList<InstallmentBean> &plans) const
{
    dbInstance().dao<InstallmentDao>().updatesFn(plans);
}

void RecycleController::deleteInstallment(const InstallmentBean &plan) const
{
    // Without an id there is no row, and a filter without an id would name
    // every bill.
    if (!plan.insId)
        return;
    const BillController &bills = BillController::instance();
    const QList<BillBean> generated = bills.queryBills(BillQuery {.where = {.insId = plan.insId}});
    // A plan whose bills stay must stay too, or they could never be deleted
    // with it again (deleteBills logged why).
    if (!generated.isEmpty() && !bills.deleteBills(generated))
        throw AppException(QStringLiteral("删除失败"));
    dbInstance().dao<InstallmentDao>().deleteFn(plan);
}

std::unique_ptr<WatchedQuery<std::optional<InstallmentBean>>> RecycleController::installmentOf(qint64 insId) const
{
    return dbInstance().dao<InstallmentDao>().ofStream(insId);
}

std::optional<InstallmentBean> RecycleController::installmentNow(qint64 insId) const
{
    return dbInstance().dao<InstallmentDao>().of(insId);
}

std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> RecycleController::installmentsOfStateAsStream(qint64 state) const
{
    return dbInstance().dao<InstallmentDao>().allOf(state);
}

QList<InstallmentBean> RecycleController::installmentsOfState(qint64 state) const
{
    return dbInstance().dao<InstallmentDao>().ofState(state);
}

std::optional<InstallmentBean> RecycleController::snapshotInstallmentOf(qint64 insId) const
{
    const std::optional<SqlRow> row = dbInstance().dao<InstallmentDao>().queryAdapter().queryRow(
        QStringLiteral("SELECT rids, periods, photo FROM installment WHERE insId=?1"), {insId});
    if (!row)
        return std::nullopt;
    InstallmentBean plan;
    plan.rids = row->optText(QStringLiteral("rids"));
    plan.periods = int(row->optInteger(QStringLiteral("periods")).value_or(0));
    plan.photo = row->optText(QStringLiteral("photo"));
    return plan;
}

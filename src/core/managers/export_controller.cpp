#include "core/managers/export_controller.h"

#include "common/app_folders.h"
#include "common/bounded_json.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/private_files.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/daos/member_dao.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/xlsx_library.h"
#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Ids of a comma-separated text, in order; a part that is not a number
// counts as 0 and so names nothing.
QList<qint64> idsOfText(const QString &text)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.append(part.trimmed().toLongLong());
    return ids;
}

// The file names income, expense and transfer only.
QString kindText(int income)
{
    return income >= BillKind::income && income <= BillKind::transfer ? BillKind::name(income) : QString();
}

// The names a workbook's rows look up, all gathered before the bills are
// read: the rows are written while the bills' statement is still being read
// (where no other statement may run on its connection), perhaps on another
// thread than the managers' caches live on.
class ExportNames
{
public:
    ExportNames()
    {
        SqlConnection &sql = dbInstance().database();
        // Each table read whole through its own mapping, as the lookups by
        // id would read the rows they name.
        for (const SqlRow &row : sql.rawQuery(QStringLiteral("SELECT * FROM bill_book"))) {
            const BillBookBean book = BillBookDao::fromRow(row);
            if (book.bid)
                books_.insert(*book.bid, book.name);
        }
        for (const SqlRow &row : sql.rawQuery(QStringLiteral("SELECT * FROM tag"))) {
            const TagBean tag = TagDao::fromRow(row);
            if (tag.tagId)
                tags_.insert(*tag.tagId, QLatin1Char('#') + tag.name);
        }
        for (const SqlRow &row : sql.rawQuery(QStringLiteral("SELECT * FROM member"))) {
            const MemberBean member = MemberDao::fromRow(row);
            if (member.mid)
                members_.insert(*member.mid, member.name);
        }
        const BillTypeManager &types = BillTypeManager::instance();
        const auto cellsOf = [&types](qint64 tid) {
            const BillTypeBean type = types.typeOfTid(tid);
            if (!type.fatherTid || *type.fatherTid < 1)
                return std::pair(type.shortname(), QString());
            return std::pair(types.typeOfTid(*type.fatherTid).shortname(), type.shortname());
        };
        for (const BillTypeBean &type : types.types()) {
            if (type.tid && !types_.contains(*type.tid))
                types_.insert(*type.tid, cellsOf(*type.tid));
        }
        // Any id the cache does not hold reads as the unknown type.
        unknownType_ = cellsOf(std::numeric_limits<qint64>::min());
        // The first account of an id is the one the cache answers with.
        for (const CashBean &cash : CashManager::instance().cashes()) {
            if (cash.cid && !accounts_.contains(*cash.cid))
                accounts_.insert(*cash.cid, cash.name);
        }
    }

    // Category and sub-category of a type.
    const std::pair<QString, QString> &typeCells(qint64 tid) const
    {
        auto found = types_.constFind(tid);
        return found != types_.cend() ? *found : unknownType_;
    }
    QString account(const std::optional<qint64> &cid) const
    {
        if (!cid)
            return {};
        auto found = accounts_.constFind(*cid);
        return found != accounts_.cend() ? *found : QStringLiteral("?");
    }
    QString book(qint64 bid) const { return books_.value(bid); }
    QString tags(const QList<qint64> &ids) const { return namesOf(tags_, ids); }
    QString members(const QList<qint64> &ids) const { return namesOf(members_, ids); }

private:
    // The names of the ids in their order; ids naming nothing are skipped.
    static QString namesOf(const QHash<qint64, QString> &names, const QList<qint64> &ids)
    {
        QStringList found;
        for (const qint64 id : ids) {
            auto name = names.constFind(id);
            if (name != names.cend())
                found.append(*name);
        }
        return found.join(QLatin1Char(','));
    }

    QHash<qint64, QString> books_;
    QHash<qint64, QString> tags_;
    QHash<qint64, QString> members_;
    QHash<qint64, std::pair<QString, QString>> types_;
    std::pair<QString, QString> unknownType_;
    QHash<qint64, QString> accounts_;
};

// The bill columns the workbook's cells come from.
const QString kExportColumns = QStringLiteral("billTime, income, tid, amount, bid, cid, toCid, remark, photos, "
                                              "canReimbursement, extend2, discount, tags, members");

// The row of one bill as read with kExportColumns; none for the bills the
// workbook leaves out: loan movements and bills without type or amount. A
// value the bill holds but that cannot be read (text in a number column, a
// money value that cannot be counted, a member list that does not decode)
// is written as the pages show it, "--", so one damaged bill never stops
// the export of the others.
std::optional<QStringList> exportRow(const SqlRow &row, const ExportNames &names, bool withTime)
{
    const QString unreadable = CountableAmount::placeholder();
    // The cell `read` gives, or the placeholder when the stored value does not read.
    const auto cell = [&unreadable](const std::function<QString()> &read) {
        try {
            return read();
        } catch (const std::exception &) {
            return unreadable;
        }
    };
    const auto text = [&row](const QString &column) -> QString {
        const SqlValue &stored = row.value(column);
        if (const QString *value = stored.text())
            return *value;
        if (const qint64 *integer = stored.integer())
            return QString::number(*integer);
        if (const double *real = stored.real())
            return QString::number(*real, 'g', 17);
        if (stored.isNull())
            return {};
        throw TypeError(QStringLiteral("Column '%1' holds no text").arg(column));
    };

    std::optional<int> income;
    try {
        income = int(row.integer(QStringLiteral("income")));
    } catch (const std::exception &) {
    }
    if (income == BillKind::loan || row.value(QStringLiteral("tid")).isNull()
        || row.value(QStringLiteral("amount")).isNull())
        return std::nullopt;
    bool countable = true;
    std::optional<double> amount;
    try {
        amount = CountableAmount::read(row, QStringLiteral("amount"), countable);
    } catch (const std::exception &) {
    }

    QString category = unreadable;
    QString subcategory;
    if (const SqlValue &tid = row.value(QStringLiteral("tid")); tid.integer())
        std::tie(category, subcategory) = names.typeCells(*tid.integer());

    const QString timeCell = cell([&] {
        const std::optional<QDateTime> billTime
            = DateTimeConverter::instance().decode(row.optInteger(QStringLiteral("billTime")));
        return billTime.value_or(QDateTime::currentDateTime())
            .toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
    });
    const QString tagNames = cell([&] {
        const QString tags = text(QStringLiteral("tags"));
        return tags.isEmpty() ? QString() : names.tags(idsOfText(tags));
    });
    const QString memberNames = cell([&] {
        const std::optional<BillMembers> members
            = BillMembersConverter::instance().decode(row.optText(QStringLiteral("members")));
        if (!members || members->members.isEmpty())
            return QString();
        QList<qint64> mids;
        for (const BillMember &member : members->members)
            mids.append(member.mid);
        return names.members(mids);
    });
    const QString reimbursement = cell([&] {
        if (!row.optFlag(QStringLiteral("canReimbursement")).value_or(false))
            return QString();
        return text(QStringLiteral("extend2")).isEmpty() ? QStringLiteral("待报销") : QStringLiteral("已报销");
    });
    const QString discountCell = cell([&] {
        bool discountCountable = true;
        const double discount = CountableAmount::read(row, QStringLiteral("discount"), discountCountable).value_or(0.0);
        if (!discountCountable)
            return unreadable;
        return discount > 0 ? NumExtension::formatCurrency(discount) : QString();
    });

    return QStringList {
        timeCell,
        income ? kindText(*income) : unreadable,
        category,
        subcategory,
        amount ? NumExtension::formatCurrency(income == BillKind::expense ? -*amount : *amount) : unreadable,
        cell([&] { return names.book(row.optInteger(QStringLiteral("bid")).value_or(0)); }),
        cell([&] { return names.account(row.optInteger(QStringLiteral("cid"))); }),
        cell([&] { return names.account(row.optInteger(QStringLiteral("toCid"))); }),
        cell([&] { return text(QStringLiteral("remark")); }),
        cell([&] { return text(QStringLiteral("photos")); }),
        reimbursement,
        discountCell,
        tagNames,
        memberNames,
    };
}

// Cuts every cell longer than a workbook cell holds, ending it with an
// ellipsis (never between the halves of a surrogate pair); answers how many
// were cut.
int fitCells(QStringList &cells)
{
    int cut = 0;
    for (QString &cell : cells) {
        if (cell.size() <= ExportController::kMaxCellLength)
            continue;
        qsizetype keep = ExportController::kMaxCellLength - 1;
        if (cell.at(keep - 1).isHighSurrogate())
            --keep;
        cell.truncate(keep);
        cell.append(QChar(0x2026));
        ++cut;
    }
    return cut;
}

// Written under a name of its own in the same folder and renamed over the
// target, so a reader never sees half a workbook; the folder and the umask
// keep it the owner's. Every value goes in as a text cell, so that a remark
// such as "=1+1" stays the text it was and never runs as a formula. `write`
// hands the rows to the writer.
void writeWorkbook(const QString &path, const std::function<void(TextWorkbookWriter &)> &write)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivatePath(folder))
        throw StateError(QStringLiteral("cannot create %1").arg(folder));
    const QString partPath
        = path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    {
        TextWorkbookWriter writer(partPath, QStringLiteral("Sheet1"));
        write(writer);
        writer.finish();
    }
    QFile::setPermissions(partPath, privateFilePermissions());
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        throw StateError(QStringLiteral("cannot move the workbook into place"));
    }
}

// What one export reads and where it writes, settled on the thread of the
// managers before any bill is read. Without names the database is closed
// (during a restore) and has no bills to give.
struct ExportPlan
{
    SqlCondition statement;
    std::shared_ptr<const ExportNames> names;
    bool withTime = true;
    QString path;
};

ExportPlan planExport(const std::optional<QDateTime> &begin, qint64 bid, const std::optional<QDateTime> &end,
                      bool withTime, const QString &target)
{
    BillQuery query;
    query.where.bids = {bid};
    query.where.begin = begin;
    query.where.end = end;
    query.orderBy = SqlFragment("billTime ASC");
    ExportPlan plan;
    // The bills list's own statement, reading only what the cells take.
    plan.statement = BillController::billsStatement(query, kExportColumns);
    plan.withTime = withTime;
    plan.path = target.isEmpty() ? QDir(appTemporaryPath()).filePath(ExportController::exportFileName()) : target;
    if (!dbInstance().changeListener().isClosed())
        plan.names = std::make_shared<const ExportNames>();
    return plan;
}

// The outcome of running a plan: the file, or why the workbook could not be
// written, or the failure of the reading (which goes on to the caller).
struct ExportOutcome
{
    std::optional<QString> path;
    QString failure;
    std::exception_ptr readFailure;
    int cutTexts = 0;
};

// Writes the plan's workbook from the bills `connection` reads, each row as
// it comes: a million bills never sit in memory at once, as bills or as
// cells. Without `connection` the sheet has its header row alone.
ExportOutcome runExportPlan(const ExportPlan &plan, SqlConnection *connection)
{
    // The reading runs inside the writing: each side marks what is its own.
    ExportOutcome outcome;
    try {
        writeWorkbook(plan.path, [&](TextWorkbookWriter &writer) {
            writer.addRow(QString::fromUtf8(ExportController::kExportHeaders).split(QLatin1Char(',')));
            if (!connection)
                return;
            bool writerFailed = false;
            try {
                connection->rawQueryEach(plan.statement.text, plan.statement.args, [&](const SqlRow &row) {
                    std::optional<QStringList> cells = exportRow(row, *plan.names, plan.withTime);
                    if (!cells)
                        return;
                    try {
                        outcome.cutTexts += fitCells(*cells);
                        writer.addRow(*cells);
                    } catch (...) {
                        writerFailed = true;
                        throw;
                    }
                });
            } catch (...) {
                if (!writerFailed)
                    outcome.readFailure = std::current_exception();
                throw;
            }
        });
    } catch (const std::exception &error) {
        if (!outcome.readFailure)
            outcome.failure = errorText(error);
        return outcome;
    }
    outcome.path = plan.path;
    return outcome;
}

// Rows handed from the thread that reads the bills to the one that writes
// the workbook, a few batches at a time: the reading and the writing of the
// sheet overlap, and what waits between them stays small.
class ExportRowQueue
{
public:
    using Batch = std::vector<QStringList>;
    static constexpr std::size_t kBatchRows = 256;

    // The reader's side: false once the writer has given up.
    bool push(Batch batch)
    {
        std::unique_lock lock(mutex_);
        roomLeft_.wait(lock, [this] { return batches_.size() < kMaxBatches || abandoned_; });
        if (abandoned_)
            return false;
        batches_.push_back(std::move(batch));
        rowsWaiting_.notify_one();
        return true;
    }
    // The reading ended, with its failure if it failed.
    void close(std::exception_ptr failure)
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        failure_ = std::move(failure);
        rowsWaiting_.notify_one();
    }
    // The writer's side: the next batch, none once the reading has ended.
    std::optional<Batch> pop()
    {
        std::unique_lock lock(mutex_);
        rowsWaiting_.wait(lock, [this] { return !batches_.empty() || closed_; });
        if (batches_.empty())
            return std::nullopt;
        Batch batch = std::move(batches_.front());
        batches_.pop_front();
        roomLeft_.notify_one();
        return batch;
    }
    void abandon()
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        roomLeft_.notify_all();
    }
    std::exception_ptr failure()
    {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    static constexpr std::size_t kMaxBatches = 16;
    std::mutex mutex_;
    std::condition_variable roomLeft_;
    std::condition_variable rowsWaiting_;
    std::deque<Batch> batches_;
    bool closed_ = false;
    bool abandoned_ = false;
    std::exception_ptr failure_;
};

// Thrown through the bills' statement to end its reading early.
struct ExportAbandoned
{
};

// The reading thread: the plan's bills from `file`, on a connection of its
// own, as rows for the queue.
void readExportRows(const ExportPlan &plan, const QString &file, ExportRowQueue &queue)
{
    std::exception_ptr failure;
    try {
        SqlConnection reader(file);
        ExportRowQueue::Batch batch;
        batch.reserve(ExportRowQueue::kBatchRows);
        reader.rawQueryEach(plan.statement.text, plan.statement.args, [&](const SqlRow &row) {
            std::optional<QStringList> cells = exportRow(row, *plan.names, plan.withTime);
            if (!cells)
                return;
            batch.push_back(std::move(*cells));
            if (batch.size() < ExportRowQueue::kBatchRows)
                return;
            if (!queue.push(std::exchange(batch, {})))
                throw ExportAbandoned {};
            batch.reserve(ExportRowQueue::kBatchRows);
        });
        if (!batch.empty())
            queue.push(std::move(batch));
    } catch (const ExportAbandoned &) {
    } catch (...) {
        failure = std::current_exception();
    }
    queue.close(std::move(failure));
}

// How many bills the plan's statement reads.
qint64 exportBillCount(const ExportPlan &plan)
{
    const QList<SqlRow> rows = dbInstance().database().rawQuery(QStringLiteral("SELECT count(*) AS bills FROM (")
                                                                    + plan.statement.text + QLatin1Char(')'),
                                                                plan.statement.args);
    return rows.isEmpty() ? 0 : rows.first().integer(QStringLiteral("bills"));
}

// runExportPlan with the bills read from `file` on a thread of their own
// while this one writes; on this thread alone when no thread can be had.
ExportOutcome runPipelinedExport(const ExportPlan &plan, const QString &file,
                                 const std::function<void(qint64, qint64)> &whileWriting)
{
    if (!plan.names)
        return runExportPlan(plan, nullptr);
    ExportRowQueue queue;
    std::thread reading;
    try {
        reading = std::thread([&] { readExportRows(plan, file, queue); });
    } catch (const std::system_error &) {
        try {
            SqlConnection reader(file);
            return runExportPlan(plan, &reader);
        } catch (...) {
            return ExportOutcome {std::nullopt, QString(), std::current_exception()};
        }
    }
    // However the writing ends, the reading stops and is waited for.
    struct JoinsReading
    {
        ExportRowQueue &queue;
        std::thread &reading;
        ~JoinsReading()
        {
            queue.abandon();
            reading.join();
        }
    };
    ExportOutcome outcome;
    {
        const JoinsReading joins {queue, reading};
        try {
            writeWorkbook(plan.path, [&](TextWorkbookWriter &writer) {
                writer.addRow(QString::fromUtf8(ExportController::kExportHeaders).split(QLatin1Char(',')));
                // The bills the statement gives, a few of which may give no
                // row: what the caller is told stays within it.
                const qint64 total = whileWriting ? exportBillCount(plan) : 0;
                qint64 written = 0;
                while (std::optional<ExportRowQueue::Batch> batch = queue.pop()) {
                    for (QStringList &cells : *batch) {
                        outcome.cutTexts += fitCells(cells);
                        writer.addRow(cells);
                    }
                    written += qint64(batch->size());
                    if (whileWriting)
                        whileWriting(std::min(written, total), total);
                }
                // A failed reading leaves no workbook behind either.
                if ((outcome.readFailure = queue.failure()))
                    throw ExportAbandoned {};
            });
            outcome.path = plan.path;
        } catch (const ExportAbandoned &) {
        } catch (const std::exception &error) {
            outcome.failure = errorText(error);
        }
    }
    return outcome;
}

// The file, or none with the failure logged; a failed reading is raised.
std::optional<QString> exportResult(const ExportOutcome &outcome)
{
    if (outcome.readFailure)
        std::rethrow_exception(outcome.readFailure);
    if (!outcome.path)
        logError(QStringLiteral("导出失败"), StateError(outcome.failure));
    return outcome.path;
}

} // namespace

ExportController &ExportController::instance()
{
    static ExportController controller;
    return controller;
}

ExportController::ExportController()
{
    reloadHistory();
    QObject::connect(&history_, &ObservableBase::changed, &history_, [this] { saveHistory(); });
}

void ExportController::reloadHistory()
{
    KeyValueStore &store = KeyValueStore::instance();
    QList<ImportBean> loaded;
    if (store.hasData(QString::fromLatin1(kHistoryKey))) {
        try {
            loaded = importHistoryFromJson(store.read(QString::fromLatin1(kHistoryKey)));
        } catch (const std::exception &error) {
            logError(QStringLiteral("import history unreadable, removed"), error);
            loaded.clear();
            store.remove(QString::fromLatin1(kHistoryKey));
        }
    }
    // Loading is no change: the stored value stays as it was read.
    const QSignalBlocker quiet(history_);
    history_.set(loaded);
}

void ExportController::clearHistory()
{
    history_.set({});
}

void ExportController::recoverPendingHistory()
{
    if (!DB::instance().isOpen())
        return;
    try {
        SqlConnection &sql = DB::instance().sql();
        const QList<SqlRow> rows = sql.rawQuery(QStringLiteral("SELECT value FROM app_kv WHERE key = ?1"),
                                                {QString::fromLatin1(kPendingHistoryKey)});
        if (rows.isEmpty())
            return;
        const std::optional<QString> text = rows.first().optText(QStringLiteral("value"));
        const QList<ImportBean> pending
            = importHistoryFromJson(Json::array({BoundedJson::parseOrdered(text.value_or(QString()).toStdString())}));
        QList<ImportBean> history = history_.get();
        for (const ImportBean &entry : pending) {
            const bool known = std::any_of(history.cbegin(), history.cend(),
                                           [&entry](const ImportBean &kept) { return kept.rids == entry.rids; });
            if (!known)
                history.append(entry);
        }
        history_.set(history);
        KeyValueStore::instance().save();
        sql.execute(QStringLiteral("DELETE FROM app_kv WHERE key = ?1"), {QString::fromLatin1(kPendingHistoryKey)});
    } catch (const std::exception &error) {
        logError(QStringLiteral("recoverPendingHistory"), error);
    }
}

void ExportController::saveHistory() const
{
    Json list = Json::array();
    for (const ImportBean &entry : history_.get())
        list.push_back(entry.toJson());
    KeyValueStore::instance().write(QString::fromLatin1(kHistoryKey), std::move(list));
}

std::optional<QString> ExportController::exportToCSV(const std::optional<QDateTime> &begin, qint64 bid,
                                                     const std::optional<QDateTime> &end,
                                                     const std::function<void(qint64, qint64)> &whileWriting) const
{
    const ExportPlan plan = planExport(begin, bid, end, !showsBillTime_ || showsBillTime_(), QString());
    return exportResult(runPipelinedExport(plan, dbInstance().database().path(), whileWriting));
}

QString ExportController::exportFileName()
{
    return QStringLiteral("pimo%1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm")));
}

ExportController::ExportReport
ExportController::exportBillsTo(const QString &target, const std::optional<QDateTime> &begin, qint64 bid,
                                const std::optional<QDateTime> &end,
                                const std::function<void(qint64, qint64)> &whileWriting) const
{
    ExportReport report;
    try {
        const ExportPlan plan = planExport(begin, bid, end, !showsBillTime_ || showsBillTime_(), target);
        const ExportOutcome outcome = runPipelinedExport(plan, dbInstance().database().path(), whileWriting);
        report.cutTexts = outcome.cutTexts;
        if (outcome.readFailure)
            std::rethrow_exception(outcome.readFailure);
        if (!outcome.path) {
            logError(QStringLiteral("导出失败"), StateError(outcome.failure));
            report.failure = QStringLiteral("无法写入所选位置");
            return report;
        }
        report.path = outcome.path;
    } catch (const std::exception &error) {
        logError(QStringLiteral("导出失败"), error);
        report.failure = QStringLiteral("读取账单失败");
    }
    return report;
}

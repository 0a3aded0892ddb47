// The batch actions of the item lists' selection: delete, move and archive.

#include "features/functions/item/item_manager_controller.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "features/functions/item/asset_location_sheet.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <exception>

namespace {

// Binds the ids in list order, the counterpart of idCondition: ids 7 and 9 fill ?1 and ?2. A
// statement that uses both must not put a parameter of its own before them.
SqlArgs itemBatchIdArgs(const QList<qint64> &ids)
{
    SqlArgs args;
    for (qint64 aid : ids)
        args.append(aid);
    return args;
}

// What deleting the items takes with them: the bills their rows and logs
// link, their pictures, and the calendar events of their reminders.
struct ItemDeletionLinks
{
    // Distinct bill ids in the order met, items before logs; empty means that the plain
    // confirmation is shown.
    QList<qint64> billIds;
    QStringList pictures;
    QList<QString> reminderIds;
};

// Has to run before the delete, since the links are read from the very rows that go. Item rows are
// kept in a list because they are read twice, first for bills and photos, then for reminders; an
// exception from the queries passes through to deleteItems.
ItemDeletionLinks itemDeletionLinksOf(const QList<qint64> &ids)
{
    SqlConnection &sql = dbInstance().database();
    const QString where = ItemManagerController::idCondition(ids.size());
    const SqlArgs args = itemBatchIdArgs(ids);
    ItemDeletionLinks links;
    // The set answers whether a bill was met already, while the list keeps the order; an item and
    // its log may link the same bill.
    QSet<qint64> bills;
    // Serves both tables, as both results have rid and photos. The photos column is a comma-joined
    // list, so "a.jpg,,b.jpg" adds two pictures, and a picture already listed is not added again.
    const auto collect = [&](const QList<SqlRow> &rows) {
        for (const SqlRow &row : rows) {
            if (const std::optional<qint64> rid = row.optInteger(QStringLiteral("rid")); rid && !bills.contains(*rid)) {
                bills.insert(*rid);
                links.billIds.append(*rid);
            }
            if (const std::optional<QString> photos = row.optText(QStringLiteral("photos")))
                for (const QString &photo : photos->split(QLatin1Char(',')))
                    if (!photo.isEmpty() && !links.pictures.contains(photo))
                        links.pictures.append(photo);
        }
    };
    const QList<SqlRow> items
        = sql.rawQuery(QStringLiteral("SELECT rid, photos, extra FROM assets WHERE ") + where, args);
    collect(items);
    collect(sql.rawQuery(QStringLiteral("SELECT rid, photos FROM asset_log WHERE ") + where, args));
    for (const SqlRow &row : items) {
        const std::optional<QString> extra = row.optText(QStringLiteral("extra"));
        if (!extra)
            continue;
        // Parsing with exceptions off turns malformed text into a value that is not an object, so
        // the item is passed over. The contains test must come before the lookup, because
        // operator[] on a const JSON object requires an existing key.
        const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(extra->toStdString(), nullptr, false);
        if (!parsed.is_object() || !parsed.contains("notification") || !parsed["notification"].is_object())
            continue;
        // A reminder that fromJson rejects is logged and skipped, so one bad entry does not stop
        // the links of the other items from being gathered.
        try {
            const NotifyBean reminder = NotifyBean::fromJson(parsed["notification"]);
            if (reminder.notifyId && !reminder.notifyId->isEmpty())
                links.reminderIds.append(*reminder.notifyId);
        } catch (const std::exception &error) {
            logError(QStringLiteral("deleteItems"), error);
        }
    }
    return links;
}

// One statement over every selected row, in one batch, announced after it.
void updateItemRows(const QList<qint64> &ids, const QString &set, const SqlValue &value)
{
    AppDatabase &db = dbInstance();
    SqlConnection &sql = db.database();
    SqlArgs args {value};
    // ?1 is taken by the new value, so the ids start at ?2: for two ids the list reads ?2,?3 and
    // args holds the value, then both ids. That is why idCondition, which starts at ?1, does not
    // fit here.
    const qsizetype offset = 1;
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        marks.append(QStringLiteral("?%1").arg(i + offset + 1));
        args.append(ids.at(i));
    }
    // The text in set becomes part of the SQL, so it must be a column name fixed in code, as both
    // callers pass; the value and the ids are bound.
    SqlBatch batch = sql.batch();
    batch.execute(QStringLiteral("UPDATE assets SET %1 = ?1 WHERE aid in (%2)").arg(set, marks.join(QLatin1Char(','))),
                  args);
    batch.commit();
    // Reached after commit() has returned; an exception there leaves the watchers untold and goes
    // to the caller's catch.
    ChangeStream *stream = &db.changeListener();
    sql.afterCommit([stream] { stream->announce(QStringLiteral("assets")); });
}

} // namespace

// Numbers the marks from ?1, so 3 gives "aid in (?1,?2,?3)". The ids must therefore be the first
// bound arguments, in the same count.
QString ItemManagerController::idCondition(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?%1").arg(i + 1));
    return QStringLiteral("aid in (%1)").arg(marks.join(QLatin1Char(',')));
}

// Gathers the links, asks, deletes the rows, then the linked bills if ticked, and last the
// pictures and reminders. False means an empty selection, a cancelled dialog or an exception in
// the database steps. The ids are taken by value because the coroutine needs them after its
// dialogs, when a caller's list may be gone.
QCoro::Task<bool> ItemManagerController::deleteItems(QList<qint64> ids)
{
    if (ids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择要删除的物品")));
        co_return false;
    }
    ItemDeletionLinks links;
    try {
        // Read before asking, because whether there are linked bills decides which of the two
        // dialogs appears.
        links = itemDeletionLinksOf(ids);
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteItems"), error);
        showToast(translate(QStringLiteral("删除失败")));
        co_return false;
    }
    const QString title = translate(QStringLiteral("删除物品"));
    const QString message = translateArgs(QStringLiteral("确定要删除选中的（%s）个物品吗？"), {QString::number(ids.size())});
    bool withBills = false;
    if (links.billIds.isEmpty()) {
        const std::optional<bool> confirmed = co_await showAlertDialog(title, message);
        if (!confirmed.value_or(false)) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
    } else {
        // The first answer is the confirmation and the second the tick box; an empty list counts
        // as cancelled, so the size is tested before either entry is read.
        const QList<bool> answer
            = co_await showAlertCheckDialog(title, message, translate(QStringLiteral("同时删除物品和日志关联的账单")));
        if (answer.isEmpty() || !answer.first()) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
        withBills = answer.size() > 1 && answer.at(1);
    }
    LoadingGuard loading;
    try {
        // The rows go first: pictures and reminders of items that could not be
        // deleted stay with them.
        AppDatabase &db = dbInstance();
        SqlConnection &sql = db.database();
        const QString where = idCondition(ids.size());
        const SqlArgs args = itemBatchIdArgs(ids);
        // The logs and their items go in one batch, with the same condition and arguments for both
        // tables.
        SqlBatch batch = sql.batch();
        batch.execute(QStringLiteral("DELETE FROM asset_log WHERE ") + where, args);
        batch.execute(QStringLiteral("DELETE FROM assets WHERE ") + where, args);
        batch.commit();
        ChangeStream *stream = &db.changeListener();
        sql.afterCommit([stream] {
            stream->announce(QStringLiteral("asset_log"));
            stream->announce(QStringLiteral("assets"));
        });
        // Bills are looked up by the linked ids first, since deleteBills takes whole beans; a link
        // may match no bill, hence the second empty check.
        if (withBills && !links.billIds.isEmpty()) {
            BillQuery query;
            query.where.rids = links.billIds;
            const QList<BillBean> bills = BillController::instance().queryBills(query);
            if (!bills.isEmpty())
                BillController::instance().deleteBills(bills);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteItems"), error);
        loading.hide();
        showToast(translate(QStringLiteral("删除失败")));
        co_return false;
    }
    // The pictures go in one call, the reminders one after another; the loading display stays up
    // until all are done.
    if (!links.pictures.isEmpty())
        co_await Apis::batchDeleteImage(links.pictures);
    for (const QString &reminder : links.reminderIds)
        co_await NotificationHelper::deleteNotification(reminder);
    loading.hide();
    showToast(translate(QStringLiteral("删除成功")));
    co_return true;
}

// The context is a QPointer because its widget may be destroyed while the coroutine waits, which
// then reads as null instead of dangling.
QCoro::Task<bool> ItemManagerController::moveItems(QPointer<QWidget> context, QList<qint64> ids)
{
    if (ids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择要移动位置的物品")));
        co_return false;
    }
    AssetLocationSheet::Options options;
    options.onlySelect = false;
    const std::optional<QString> picked = co_await AssetLocationSheet::show(context, options);
    // A missing value means cancelled; an empty text would count as a picked location and go on to
    // the confirmation.
    if (!picked) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("移动物品")),
        translateArgs(QStringLiteral("确定要移动选中的（%s）个物品至「%s」吗？"), {QString::number(ids.size()), *picked}));
    // A dialog closed without an answer gives no value and is treated like a refusal.
    if (!confirmed.value_or(false)) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    try {
        updateItemRows(ids, QStringLiteral("location"), *picked);
    } catch (const std::exception &error) {
        logError(QStringLiteral("moveItems"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    showToast(translate(QStringLiteral("移动成功")));
    co_return true;
}

// One routine for both directions: archive picks the texts, the log tag and the value written to
// del. The rows stay in the table either way.
QCoro::Task<bool> ItemManagerController::archiveItems(QList<qint64> ids, bool archive)
{
    if (ids.isEmpty()) {
        showToast(archive ? translate(QStringLiteral("请选择要归档的物品"))
                          : translate(QStringLiteral("请选择要取消归档的物品")));
        co_return false;
    }
    const QString action = archive ? translate(QStringLiteral("归档")) : translate(QStringLiteral("取消归档"));
    const std::optional<bool> confirmed = co_await showAlertDialog(
        archive ? translate(QStringLiteral("归档物品")) : translate(QStringLiteral("取消归档物品")),
        translateArgs(QStringLiteral("确定要%s选中的（%s）个物品吗？"), {action, QString::number(ids.size())}));
    if (!confirmed.value_or(false)) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    try {
        // Archiving writes 1 to del, and taking an item back clears the column with an empty value
        // instead of writing 0.
        updateItemRows(ids, QStringLiteral("del"), archive ? SqlValue(qint64(1)) : SqlValue(std::nullopt));
    } catch (const std::exception &error) {
        logError(archive ? QStringLiteral("archiveItems") : QStringLiteral("unarchiveItems"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    showToast(archive ? translate(QStringLiteral("归档成功")) : translate(QStringLiteral("取消归档成功")));
    co_return true;
}

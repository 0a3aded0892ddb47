/*
 * Reads and changes the shopping lists on behalf of the list-management pages. Reading filters the
 * lists of CommonGroupManager by their del mark; creating, renaming and archiving go back through
 * its updateGroup(), while deleting runs SQL directly and announces the changed tables itself. The
 * actions are coroutines that await their dialogs and report problems as toasts, so callers get no
 * result. init() must run for the stored view and sort choices to replace the starting values.
 */
#include "features/functions/shopping/shopping_group_controller.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shopping_controller.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

namespace {

constexpr qint64 kShoppingListType = 3;
// Answers of the action sheet in onDelete(), where 0 stands for a list without entries, so neither
// value may become 0.
constexpr int kMoveEntries = 1;
constexpr int kDeleteEntries = 2;

// Falls back to 1, the starting value of both observables, when the value read is not a JSON
// integer: a stored 2 gives 2, a stored text gives 1.
int storedShoppingChoice(const char *key)
{
    const KeyValueStore::Json value = KeyValueStore::instance().read(QString::fromLatin1(key));
    return value.is_number_integer() ? int(value.get<qint64>()) : 1;
}

// Catches the failure itself and returns nothing, so no step that depends on a successful save may
// follow the call.
void storeShoppingGroup(const CommonGroupBean &group)
{
    try {
        CommonGroupManager::instance().updateGroup(group);
    } catch (const std::exception &error) {
        logError(QStringLiteral("保存购物清单"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
}

} // namespace

ShoppingGroupController::ShoppingGroupController(QWidget *context, QObject *parent)
    : QObject(parent)
    , context_(context)
{
}

void ShoppingGroupController::init()
{
    viewType.set(storedShoppingChoice(ShoppingController::kViewTypeKey));
    sortType.set(storedShoppingChoice(ShoppingController::kSortTypeKey));
}

QList<ShoppingGroup> ShoppingGroupController::usefulGroups()
{
    QList<ShoppingGroup> lists;
    for (const ShoppingGroup &group : CommonGroupManager::instance().shoppingGroups()) {
        // del is optional: empty means in use and 1 means archived. A list holding 0 would match
        // neither this test nor the one in archivedGroups().
        if (!group.group().del)
            lists.append(group);
    }
    return lists;
}

QList<ShoppingGroup> ShoppingGroupController::archivedGroups()
{
    QList<ShoppingGroup> lists;
    for (const ShoppingGroup &group : CommonGroupManager::instance().shoppingGroups()) {
        if (group.group().del == 1)
            lists.append(group);
    }
    return lists;
}

std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> ShoppingGroupController::groupStream(qint64 cmgid)
{
    return CommonGroupManager::instance().groupOfStream(cmgid);
}

QCoro::Task<> ShoppingGroupController::onAdd()
{
    const std::optional<QString> name =
        co_await showTextFieldDialog(translate(QStringLiteral("创建清单")), translate(QStringLiteral("请输入清单名称")));
    if (!name || name->isEmpty())
        co_return;
    // shoppingGroups() also holds the archived lists, so their names count as taken too.
    for (const ShoppingGroup &group : CommonGroupManager::instance().shoppingGroups()) {
        if (group.group().name == *name) {
            showToast(translate(QStringLiteral("清单名称已存在")));
            co_return;
        }
    }
    CommonGroupBean group;
    group.type = kShoppingListType;
    group.name = *name;
    storeShoppingGroup(group);
}

QCoro::Task<> ShoppingGroupController::onEdit(ShoppingGroup group)
{
    TextFieldDialogOptions options;
    options.defaultText = group.group().name;
    const std::optional<QString> name = co_await showTextFieldDialog(
        translate(QStringLiteral("清单名称")), translate(QStringLiteral("请输入清单名称")), options);
    if (!name || name->isEmpty())
        co_return;
    if (CommonGroupManager::instance().exist(*name, kShoppingListType)) {
        showToast(translate(QStringLiteral("清单名已存在")));
        co_return;
    }
    // Copying the whole record and changing the name keeps its id, type and archive mark.
    CommonGroupBean renamed = group.group();
    renamed.name = *name;
    storeShoppingGroup(renamed);
}

// Takes the list by value so that it stays in the coroutine frame across the dialogs. What happens
// to the entries is settled first, and cancelling at either dialog leaves the database untouched.
QCoro::Task<> ShoppingGroupController::onDelete(ShoppingGroup group)
{
    if (!group.group().cmgid || *group.group().cmgid == 0)
        co_return;
    const qint64 cmgid = *group.group().cmgid;
    // The widget may be destroyed while a dialog is awaited; the QPointer then reads null instead
    // of dangling.
    const QPointer<QWidget> guard = context_;
    bool hasEntries = false;
    try {
        hasEntries = !dbInstance()
                          .database()
                          .rawQuery(QStringLiteral("SELECT sid FROM shopping WHERE cmgid=? LIMIT 1"), {SqlValue(cmgid)})
                          .isEmpty();
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物分组删除"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    int choice = 0;
    std::optional<qint64> moveTo;
    if (hasEntries) {
        QVariantMap move {{QStringLiteral("title"), translate(QStringLiteral("迁移清单"))},
                          {QStringLiteral("value"), kMoveEntries}};
        QVariantMap remove {{QStringLiteral("title"), translate(QStringLiteral("删除关联事项"))},
                            {QStringLiteral("value"), kDeleteEntries},
                            {QStringLiteral("color"), QColor(0xF44336)}};
        const std::optional<QVariant> answer = co_await showActionSheetDialog(
            guard, translate(QStringLiteral("如何处理关联事项?")), {move, remove});
        if (!answer) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
        choice = answer->toInt();
        if (choice == kMoveEntries) {
            // The entries go to another list rather than to no list at all.
            const std::optional<ShoppingGroup> target = co_await ShoppingController::chooseGroup(guard, std::nullopt, cmgid);
            if (!target) {
                showToast(translate(QStringLiteral("操作已取消")));
                co_return;
            }
            moveTo = target->group().cmgid;
        }
    }
    try {
        // Example: moving the entries of list 7 to list 9 queues the UPDATE from 7 to 9, then the
        // DELETE of group 7, before commit(). A list without entries queues the group's DELETE
        // alone.
        SqlBatch batch = dbInstance().database().batch();
        if (choice == kMoveEntries)
            batch.execute(QStringLiteral("UPDATE shopping SET cmgid=? WHERE cmgid=?"), {SqlValue(moveTo), SqlValue(cmgid)});
        else if (choice == kDeleteEntries)
            batch.execute(QStringLiteral("DELETE FROM shopping WHERE cmgid=?"), {SqlValue(cmgid)});
        batch.execute(QStringLiteral("DELETE FROM common_group WHERE cmgid=?"), {SqlValue(cmgid)});
        batch.commit();
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物分组删除"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    // The statements above bypass CommonGroupManager, so the changed tables are announced by hand,
    // after the commit so that followers read the new rows. The shopping table is announced when
    // its entries were moved or deleted.
    ChangeStream &stream = dbInstance().changeListener();
    stream.announce(QStringLiteral("common_group"));
    if (choice != 0)
        stream.announce(QStringLiteral("shopping"));
    showToast(translate(QStringLiteral("操作成功")));
}

QCoro::Task<> ShoppingGroupController::switchArchive(ShoppingGroup group)
{
    CommonGroupBean record = group.group();
    if (!record.cmgid || *record.cmgid == 0)
        co_return;
    // An empty del counts as not archived. Going back clears the mark rather than storing 0, since
    // usefulGroups() tests for an empty value.
    const bool archiving = record.del != 1;
    if (archiving)
        record.del = 1;
    else
        record.del.reset();
    try {
        CommonGroupManager::instance().updateGroup(record);
    } catch (const std::exception &error) {
        logError(QStringLiteral("归档购物清单"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    showToast(translate(archiving ? QStringLiteral("已归档") : QStringLiteral("已取消归档")));
}

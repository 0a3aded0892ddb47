/*
 * Starts the process-wide managers on the open database, and starts or empties them again when the
 * database changes. initManagers() first connects the managers to application state, then runs
 * each start through a guard that logs a failure, reports it and lets the next one go on.
 * rebindManagers() drops the export history, uses the installed starter or else initManagers(),
 * and finally has DataCenter reload. The starter lives in one static slot shared with
 * setManagersStarter().
 */
#include "app/managers_rebinder.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/export_controller.h"
#include "core/managers/font_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "core/managers/target_day_manager.h"

namespace {

void bindApplicationState()
{
    DataCenter &center = DataCenter::instance();
    // BookManager receives the addresses of DataCenter's own current book id and profile, so both
    // sides work on the same values. Binding again on a later start passes the same singleton's
    // members.
    BookManager::instance().setAppBindings({
        &center.currentBookId(),
        &center.profile(),
        [](const QColor &color) { AppTheme::instance().changeThemeColor(color); },
        [] { AppTheme::instance().refreshThemeForAppSettingMode(); },
    });
    // The setting is looked up at each call, so a profile changed after the binding is still
    // honoured.
    ExportController::instance().setBillTimeSetting(
        [] { return DataCenter::instance().profile().get().bill_setting.billTime; });
    BillTypeManager::instance().setTypeIconAddressProvider(
        [] { return DataCenter::instance().links().typeIconZipped(); });
}

// Only without an open database: every init would refuse with the database's
// state error, after emptying its caches.
void clearManagers()
{
    BookManager &books = BookManager::instance();
    books.setBookListForTest({});
    books.setAllBookLayoutForTest({});
    CashManager &cashes = CashManager::instance();
    // Its bill events would otherwise run balance passes on whichever
    // database opens next, before anything started on it.
    cashes.dispose();
    cashes.setCashes({});
    cashes.setCashGroups({});
    cashes.setLoans({});
    cashes.setFixedDeposits({});
    BillTypeManager::instance().setTypesForTest({});
    TagManager::instance().setTags({});
    MemberManager::instance().setMembers({});
    CommonGroupManager::instance().setGroups({});
    TargetDayManager::instance().clear();
}

// The parameters are taken by value because a coroutine outlives the call that made it: references
// could dangle after the first suspension. The frame also keeps `start`, and with it anything its
// lambda captured, until the inner task ends.
QCoro::Task<> guardedStart(QString part, std::function<void(const QString &)> onFailure,
                           std::function<QCoro::Task<>()> start)
{
    try {
        // Calling start() inside the try catches a throw made before any task exists as well as
        // one that surfaces at the await.
        QCoro::Task<> running = start();
        co_await running;
    } catch (const std::exception &error) {
        logError(QStringLiteral("start of %1 failed").arg(part), error);
        if (onFailure)
            onFailure(part);
    }
}

// The plain counterpart of guardedStart(): it finishes before returning, so references are enough
// here.
void guardedCall(const QString &part, const std::function<void(const QString &)> &onFailure,
                 const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        logError(QStringLiteral("start of %1 failed").arg(part), error);
        if (onFailure)
            onFailure(part);
    }
}

std::function<QCoro::Task<>()> &managersStarter()
{
    static std::function<QCoro::Task<>()> starter;
    return starter;
}

} // namespace

QCoro::Task<> initManagers(ManagerStartOptions options)
{
    bindApplicationState();
    // An import killed between its commit and its history file.
    ExportController::instance().recoverPendingHistory();
    const std::function<void(const QString &)> onFailure = options.onFailure;
    std::vector<QCoro::Task<>> started;
    const auto start = [&](const QString &part, std::function<QCoro::Task<>()> run) {
        // A QCoro task begins running when it is created, not when it is awaited. Each start
        // therefore runs up to its first suspension here, and the loads then overlap.
        started.push_back(guardedStart(part, onFailure, std::move(run)));
    };
    guardedCall(translate(QStringLiteral("账单")), onFailure, [] { BillController::instance().init(); });
    {
        QCoro::Task<> settings
            = guardedStart(translate(QStringLiteral("设置")), onFailure, [] { return KVManager::instance().init(); });
        // The guard swallows a failure, so the books start after this even if the settings could
        // not be loaded.
        co_await settings;
    }
    start(translate(QStringLiteral("账本")), [] { return BookManager::instance().init(); });
    start(translate(QStringLiteral("分类")), [] { return BillTypeManager::instance().init(); });
    if (options.webDavInit) {
        QCoro::Task<> webDav = guardedStart(QStringLiteral("WebDAV"), onFailure, options.webDavInit);
        co_await webDav;
    }
    start(translate(QStringLiteral("账户")), [] { return CashManager::instance().init(); });
    start(translate(QStringLiteral("分组")), [] { return CommonGroupManager::instance().init(); });
    if (options.withFonts)
        guardedCall(translate(QStringLiteral("字体")), onFailure, [] { FontManager::instance().init(); });
    start(translate(QStringLiteral("成员")), [] { return MemberManager::instance().init(); });
    start(translate(QStringLiteral("标签")), [] { return TagManager::instance().init(); });
    start(translate(QStringLiteral("纪念日")), [] { return TargetDayManager::instance().init(); });
    // Dropping the tasks does not cancel them: a QCoro coroutine runs on without its task object,
    // and each one holds its own copy of the failure callback.
    if (!options.awaitAll)
        co_return;
    // Waiting one after another costs about as long as the slowest load, since all of them are
    // already running.
    for (QCoro::Task<> &task : started)
        co_await task;
}

QCoro::Task<> rebindManagers()
{
    // The import history names bill ids of the database it was made in.
    ExportController::instance().clearHistory();
    if (DB::instance().isOpen()) {
        // Works on a copy of the starter, so replacing it during the await does not destroy the
        // function object whose coroutine is still running.
        if (const std::function<QCoro::Task<>()> starter = managersStarter()) {
            QCoro::Task<> running = starter();
            co_await running;
        } else {
            // The default options apply: no fonts, no WebDAV start, every load awaited, and
            // failures logged without a callback.
            QCoro::Task<> running = initManagers();
            co_await running;
        }
    } else {
        clearManagers();
    }
    // Comes last in both branches, so DataCenter reads its state once the managers have been
    // started or emptied.
    DataCenter::instance().reloadStoredState();
}

// An empty function brings back the default, because rebindManagers() then takes its
// initManagers() branch.
void setManagersStarter(std::function<QCoro::Task<>()> starter)
{
    managersStarter() = std::move(starter);
}

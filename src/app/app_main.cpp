#include "app/app_main.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/version_check.h"
#include "app/managers_rebinder.h"
#include "app/pimo_app.h"
#include "app/startup_error_view.h"
#include "app/user_session_hooks.h"
#include "common/translation_service.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/controllers/user_controller.h"
#include "core/http/response_bean.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"

#include <QApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

namespace {

// What the start-up error window says: the translated reason, and for a
// database that cannot be written the plain explanation first, since its
// technical text alone does not tell the user that nothing would be kept.
QString startupFailureText(const std::exception &error)
{
    const QString text = translate(errorText(error));
    const auto *sqlError = dynamic_cast<const SqlError *>(&error);
    if (sqlError && (sqlError->code() & 0xFF) == SQLITE_READONLY)
        return translate(
                   QStringLiteral("数据库文件是只读的，所做的更改无法保存，因此没有打开。请允许写入该文件后重试。"))
            + QStringLiteral("\n\n") + text;
    return text;
}

} // namespace

void configureKeyValueStorePath()
{
    // No earlier installation on this system kept the store elsewhere, so
    // there is nothing to copy in before opening.
    KeyValueStore::instance().open(applicationFolderPath());
}

QCoro::Task<QString> prepareStartup()
{
    DB::configureDesktopDatabasePath();
    configureKeyValueStorePath();
    dbInitedCallback = [] {
        BackupSyncManager::instance().onDBInited();
        InvoiceController::instance().restartLinkedBillIdsListening();
    };
    BackupSyncManager::instance().removeInterruptedRestoreFiles();
    BackupSyncManager::instance().setSyncSwitchesReader([] {
        const ProfileBean &profile = DataCenter::instance().profile().get();
        return profile.auto_backup || profile.ext_setting.autoSync || profile.ext_setting.pullSync;
    });
    DB::instance().setManagersRebinder(rebindManagers);
    DataCenter &center = DataCenter::instance();
    installUserSessionHooks();
    // The main window reads the signed-in user as it starts.
    co_await UserController::instance().load();
    center.versionCheck().setConfigFetcher([]() -> QCoro::Task<std::optional<AppConfig>> {
        std::optional<AppConfig> config = co_await Apis::appConfig();
        co_return config;
    });
    center.profileSync().setProfileSender([](nlohmann::ordered_json body) -> QCoro::Task<std::pair<bool, QString>> {
        const ResponseBean answer = co_await Apis::setProfile(std::move(body));
        co_return std::pair<bool, QString> {answer.isOk(), answer.shownMessage()};
    });

    if (!KeyValueStore::instance().readBool(QStringLiteral("launch_completed")))
        co_return QStringLiteral("/welcome");
    co_await DataCenter::instance().initialize();
    // The managers start with the main window, in its order.
    applyLocale(
        AppLocale::fromLanguage(DataCenter::instance().profile().get().app_setting.language.value_or(QString())));
    co_return QStringLiteral("/home");
}

QCoro::Task<> appMain(std::function<QWidget *(QWidget *root)> wrapRoot)
{
    WindowManager &window = windowManager();
    // The program ends with its commits in the file itself, not only in the
    // write-ahead log beside it: what is left is one file, whole.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        try {
            DB::instance().checkpoint();
        } catch (const std::exception &error) {
            logError(QStringLiteral("checkpoint at quit"), error);
        }
    });
    for (;;) {
        QString route;
        QString failure;
        try {
            route = co_await prepareStartup();
        } catch (const std::exception &error) {
            // Without this the window would never appear and nobody would
            // know why: say what failed and let the user try again.
            logError(QStringLiteral("Start-up failed"), error);
            failure = startupFailureText(error);
        }
        if (const QStringList setAside = KeyValueStore::instance().takeSetAsideFiles(); !setAside.isEmpty()) {
            // Starting fresh replaces the profile and the lock the user had:
            // they hear of it before the welcome page, not after.
            const QString notice
                = translateArgs(QStringLiteral("偏好设置文件无法读取，已原样保留为：\n%s\n应用将以全新的设置启动。"),
                                {setAside.join(QLatin1Char('\n'))});
            auto *noticeView = new StartupErrorView(notice, StartupErrorView::Kind::notice);
            window.setContent(noticeView);
            window.applyStartupValues(kStartupWindowSize, kMinimumWindowSize);
            co_await noticeView->choice();
        }
        if (failure.isEmpty()) {
            logInfo(QStringLiteral("Application started on %1").arg(route), QStringLiteral("startup"));
            QWidget *root = new PimoApp(route);
            window.setContent(wrapRoot ? wrapRoot(root) : root);
            window.applyStartupValues(kStartupWindowSize, kMinimumWindowSize);
            co_return;
        }
        auto *errorView = new StartupErrorView(failure);
        QPointer<StartupErrorView> guard(errorView);
        window.setContent(errorView);
        window.applyStartupValues(kStartupWindowSize, kMinimumWindowSize);
        const bool retry = co_await errorView->choice();
        if (!retry) {
            QApplication::exit(1);
            co_return;
        }
    }
}

#include "app/app_main.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/version_check.h"
#include "app/managers_rebinder.h"
#include "app/pimo_app.h"
#include "app/startup_error_view.h"
#include "common/translation_service.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/db.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"

#include <QApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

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
    dbInitedCallback = [] { BackupSyncManager::instance().onDBInited(); };
    DB::instance().setManagersRebinder(rebindManagers);
    DataCenter &center = DataCenter::instance();
    center.versionCheck().setConfigFetcher([]() -> QCoro::Task<std::optional<AppConfig>> {
        std::optional<AppConfig> config = co_await Apis::appConfig();
        co_return config;
    });
    center.profileSync().setProfileSender([](nlohmann::ordered_json body) -> QCoro::Task<std::pair<bool, QString>> {
        const ResponseBean answer = co_await Apis::setProfile(std::move(body));
        co_return std::pair<bool, QString> {answer.isOk(), translate(answer.msg)};
    });

    if (!KeyValueStore::instance().readBool(QStringLiteral("launch_completed")))
        co_return QStringLiteral("/welcome");
    co_await DataCenter::instance().initialize();
    applyLocale(
        AppLocale::fromLanguage(DataCenter::instance().profile().get().app_setting.language.value_or(QString())));
    co_return QStringLiteral("/home");
}

QCoro::Task<> appMain()
{
    WindowManager &window = windowManager();
    for (;;) {
        QString route;
        QString failure;
        try {
            route = co_await prepareStartup();
        } catch (const std::exception &error) {
            // Without this the window would never appear and nobody would
            // know why: say what failed and let the user try again.
            logError(QStringLiteral("Start-up failed"), error);
            failure = errorText(error);
        }
        if (failure.isEmpty()) {
            logInfo(QStringLiteral("Application started on %1").arg(route), QStringLiteral("startup"));
            window.setContent(new PimoApp(route));
            window.applyStartupValues(kStartupWindowSize, kMinimumWindowSize);
            co_return;
        }
        auto *errorView = new StartupErrorView(translate(failure));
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

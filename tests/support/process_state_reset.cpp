#include "support/process_state_reset.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/managers_rebinder.h"
#include "app/profile_sync.h"
#include "common/file_logger.h"
#include "common/keyed_timers.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/image_apis.h"
#include "core/managers/font_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/theme_share/theme_share_hooks.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/picker_image.h"

#include <QFile>

#include <memory>

void registerTestPlatform()
{
    PlatformRegistry &registry = PlatformRegistry::instance();
    registry.clear();
    registry.registerPlugin(std::make_shared<XdgStandardDirectories>());
    // The session keeps its tokens here; a case that needs another store
    // registers its own.
    registry.registerPlugin(std::make_shared<FileCredentialStore>());
}

namespace {

void resetDatabase()
{
    // Start-up installs these; a case that ran start-up must not leave them
    // acting on the databases of the cases after it.
    dbInitedCallback = {};
    DB::instance().setManagersRebinder({});
    DB::instance().close();
    if (!databasesPath().isEmpty())
        removeDatabaseFile(DB::instance().dbPath());
}

void resetStoredState()
{
    // A case may have opened the store in a folder of its own that is gone
    // now; a save there would fail and log into the next case.
    KeyValueStore &store = KeyValueStore::instance();
    if (store.folder() != applicationFolderPath())
        store.open(applicationFolderPath());
    // Nobody is signed in at the start of a case; the storage rule drops
    // the tokens of the case before.
    UserController::instance().user().set(std::nullopt);
    UserController::instance().setBindInfo(std::nullopt);
    awaitTask(UserController::instance().waitForStoredTokens());
    store.erase();
    // Both read the device-local store once; the next case starts from its
    // empty store, without a player made from a case's own audio facility.
    FontManager::instance().reload();
    SoundManager::instance().reset();
    BillAmountEnvironment::current() = BillAmountEnvironment();
    DataCenter::instance().currentBookId().set(1);
    // Start-up installs the profile upload against the server of its case;
    // left installed, a later case's settings would be sent to a server that
    // is gone and fail there.
    DataCenter::instance().profileSync().setProfileSender({});
    // A page a case left open must not hand its controller to the next one.
    PageControllerRegistry::instance().clear();
    awaitTask(rebindManagers());
    store.save();
}

void resetTheme()
{
    // A case's provider may read the case's own, now destroyed, fixture.
    AppTheme &theme = AppTheme::instance();
    theme.setInputsProvider({});
    theme.clearTintColorOverride();
    theme.refreshThemeForAppSettingMode();
}

void resetTranslations()
{
    // Start-up's root view installs the maps once per process; every case
    // starts before that, as the application does.
    TranslationService::instance().uninstall();
}

void resetLog()
{
    // Entries still queued belong to the case before; they must not land in
    // the next one's file.
    FileLogger &logger = FileLogger::instance();
    logger.flushLogs();
    QFile::remove(logger.getLogFilePath());
}

} // namespace

void ProcessStateReset::OnTestStart(const ::testing::TestInfo &)
{
    registerTestPlatform();
    // Start-up installs the picture sources; a case that ran it must not
    // change which sources the next case's picker offers.
    pickerImageHooks() = {};
    // Likewise the my-themes page, whose presence makes the apply dialog
    // ask a question before it applies.
    themeShareHooks() = {};
    resetDatabase();
    resetTranslations();
    resetStoredState();
    resetTheme();
    resetLog();
}

void ProcessStateReset::OnTestEnd(const ::testing::TestInfo &)
{
    // A facility the case registered may point at its own, now destroyed,
    // window; what it left queued runs now, not inside the next case.
    registerTestPlatform();
    SoundManager::instance().reset();
    resetTheme();
    // A debounced call of this case must not fire inside the next one.
    KeyedTimers::cancelAll();
    drainEvents();
    resetDatabase();
}

/*
 * Builds a set of callbacks over the DataCenter, the locale and the navigator and hands it to the
 * UserController, then gives the HttpController a source for the utility host. The callbacks look
 * up their singletons when they run, not at installation, so they act on the state of that moment.
 */
#include "app/user_session_hooks.h"

#include "app/app_lock.h"
#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"

void installUserSessionHooks()
{
    UserController::Hooks hooks;
    hooks.profile = [] { return DataCenter::instance().profile().get(); };
    hooks.setProfile = [](ProfileBean profile) { DataCenter::instance().profile().replace(std::move(profile)); };
    hooks.applyProfile = [] {
        DataCenter &center = DataCenter::instance();
        const AppLocale wanted
            = AppLocale::fromLanguage(center.profile().get().app_setting.language.value_or(QString()));
        if (TranslationService::instance().currentLocale() != wanted)
            applyLocale(wanted);
        center.lock().syncSecureStateWithProfile();
    };
    hooks.rebuildApplication = [] {
        if (AppNavigator *navigator = AppNavigator::global())
            navigator->rebuildPages();
    };
    hooks.resetCurrentBook = [] { DataCenter::instance().currentBookId().set(1); };
    hooks.openLogin = [] {
        // With no navigator, or one that lacks the login route, the call does nothing.
        if (AppNavigator *navigator = AppNavigator::global(); navigator && navigator->hasRoute(AppPages::kLogin))
            navigator->offAllNamed(AppPages::kLogin);
    };
    UserController::instance().setHooks(std::move(hooks));
    // Asked through a callback, so a configuration that arrives later still counts; none while no
    // configuration is held.
    HttpController::instance().setConfiguredUtilHost([]() -> std::optional<QString> {
        const std::optional<AppConfig> config = DataCenter::instance().versionCheck().config();
        return config ? config->utilHost : std::nullopt;
    });
}

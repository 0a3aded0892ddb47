#include "features/settings/account/account_pages_install.h"

#include "core/controllers/user_controller.h"
#include "features/auth/login/login_page.h"
#include "features/home/home_shell_checks.h"
#include "features/settings/account/forget_password_page.h"
#include "features/settings/account/init_password_dialog.h"
#include "features/settings/account/user_page_openers.h"
#include "features/settings/account/user_profile_page.h"

namespace {

// The cached bindings say the account signs in by code only: no password
// yet, but a mobile number or an e-mail address.
bool cachedBindingsLackPassword()
{
    const std::optional<UserBindInfo> info = UserController::instance().bindInfo();
    return info && !info->hasPassword && (!info->mobile.isEmpty() || !info->mail.isEmpty());
}

} // namespace

void installAccountPages()
{
    authPageOpeners().forgetPassword = [] { return new ForgetPasswordPage; };
    homeShellCheckServices().needsPassword = []() -> QCoro::Task<bool> { co_return cachedBindingsLackPassword(); };
    homeShellCheckServices().showInitPasswordDialog = []() -> QCoro::Task<> { co_await InitPasswordDialog::show(); };
    // The same account page the title bar's user card opens.
    userPageOpeners().profile = [](QWidget *context) { return UserProfilePage::showDialog(context); };
}

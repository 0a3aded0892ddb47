#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/controllers/user_controller.h"
#include "features/settings/account/bind_mobile_mail_dialog.h"
#include "features/settings/account/forget_password_page.h"
#include "features/settings/account/init_password_dialog.h"
#include "features/settings/account/reset_password_page.h"
#include "features/settings/account/set_username_page.h"
#include "features/settings/account/user_profile_page.h"
#include "widgets/dialogs/zy_dialog.h"

namespace {

template<class Task> void leaveAccountOpen(Task task)
{
    Q_UNUSED(task);
}

void showTitled(QWidget *window, QWidget *content, const QString &title)
{
    ZyDialogOptions options;
    options.title = title;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    leaveAccountOpen(showZyDialog(window, content, std::move(options)));
}

const bool accountRegistered = [] {
    GalleryRegistration(QStringLiteral("account"), QStringLiteral("Profile page"), [] {
        UserBindInfo info;
        info.wechatBind = true;
        info.mobile = QStringLiteral("13800138000");
        UserController::instance().setBindInfo(info);
        auto *page = new UserProfilePage(UserProfilePage::Mode::pane);
        page->setFixedSize(420, 760);
        return galleryRow({{QStringLiteral("mobile bound, no password"), page}});
    });
    GalleryRegistration(QStringLiteral("account"), QStringLiteral("Binding and password dialogs"), [] {
        QWidget *bind = galleryPopupWindowWith(
            [](QWidget *window) { leaveAccountOpen(BindMobileMailDialog::show(window, 1)); }, QSize(520, 480));
        QWidget *reset = galleryPopupWindowWith(
            [](QWidget *window) { showTitled(window, new ResetPasswordPage(true), QStringLiteral("修改密码")); },
            QSize(520, 480));
        QWidget *forget = galleryPopupWindowWith(
            [](QWidget *window) { leaveAccountOpen(ForgetPasswordPage::show(window)); }, QSize(520, 480));
        return galleryRow({{QStringLiteral("绑定手机号"), bind}, {QStringLiteral("修改密码"), reset},
                           {QStringLiteral("找回密码"), forget}});
    });
    GalleryRegistration(QStringLiteral("account"), QStringLiteral("Initial password and user name"), [] {
        QWidget *init = galleryPopupWindowWith([](QWidget *) { leaveAccountOpen(InitPasswordDialog::show()); },
                                               QSize(520, 480));
        QWidget *name = galleryPopupWindowWith(
            [](QWidget *window) { leaveAccountOpen(SetUsernamePage::show(window, QString(), false)); },
            QSize(520, 600));
        return galleryRow({{QStringLiteral("设置初始密码"), init}, {QStringLiteral("设置用户名"), name}});
    });
    return true;
}();

} // namespace

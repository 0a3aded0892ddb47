/*
 * Registers the panels of the \"account\" sheet while static objects are initialised, before main
 * runs. Each registration only stores a lambda; the widgets are built when the gallery calls it.
 * Dialogs are opened over small windows of their own and set side by side with galleryRow, while
 * pages are fixed in size and placed there directly. The announcement panel also pumps the event
 * loop, because web content loads asynchronously.
 */
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/controllers/user_controller.h"
#include "features/settings/account/bind_mobile_mail_dialog.h"
#include "features/settings/account/forget_password_page.h"
#include "features/settings/account/init_password_dialog.h"
#include "features/settings/account/reset_password_page.h"
#include "features/settings/account/set_username_page.h"
#include "features/settings/account/user_profile_page.h"
#include "features/settings/announce_html_page.h"
#include "features/settings/announce_template.h"
#include "features/settings/web_page.h"
#include "platform/web_view.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <nlohmann/json.hpp>

namespace {

// Lets go of the task without awaiting it, since nobody answers a dialog that is opened only for a
// picture. It is a template because the show functions may return tasks of different result types.
template<class Task> void leaveAccountOpen(Task task)
{
    Q_UNUSED(task);
}

// For content without a show function of its own: it supplies the title and size limits that such
// a page needs from its dialog.
void showTitled(QWidget *window, QWidget *content, const QString &title)
{
    ZyDialogOptions options;
    options.title = title;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    leaveAccountOpen(showZyDialog(window, content, std::move(options)));
}

// The flag exists only so that its initialiser runs. The registrations are temporaries, because
// the work is done in their constructor.
const bool accountRegistered = [] {
    GalleryRegistration(QStringLiteral("account"), QStringLiteral("Profile page"), [] {
        UserBindInfo info;
        info.wechatBind = true;
        info.mobile = QStringLiteral("13800138000");
        // The binding goes into the shared controller before the page is created, so that the page
        // is built from it. It stays there after this panel is done.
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
        // This dialog's show function takes no window, so the lambda leaves its argument unused.
        QWidget *init = galleryPopupWindowWith([](QWidget *) { leaveAccountOpen(InitPasswordDialog::show()); },
                                               QSize(520, 480));
        QWidget *name = galleryPopupWindowWith(
            [](QWidget *window) { leaveAccountOpen(SetUsernamePage::show(window, QString(), false)); },
            QSize(520, 600));
        return galleryRow({{QStringLiteral("设置初始密码"), init}, {QStringLiteral("设置用户名"), name}});
    });
    GalleryRegistration(QStringLiteral("account"), QStringLiteral("Announcement and web page"), [] {
        QFile file(QStringLiteral(":/assets/htmls/announce.html"));
        file.open(QIODevice::ReadOnly);
        // The template is filled the same way as for a real announcement, so the values must pass
        // its checks: the colour is a six-digit hex value and the date is in ISO form.
        const QString html = AnnounceTemplate::fill(
            QString::fromUtf8(file.readAll()),
            nlohmann::ordered_json {{"announce_title", "新功能上线"},
                                    {"content", "<p>记账提醒、预算和账户统计现已更新。</p><p>感谢使用！</p>"},
                                    {"bg_color", "#FFF4E0"},
                                    {"date", "2026-03-04T10:00:00"}},
            QStringLiteral("zh"), QDateTime::currentDateTime());
        auto *view = new WebViewWidget;
        view->setFixedSize(420, 360);
        bool finished = false;
        QObject::connect(view, &WebViewWidget::loadFinished, view, [&finished] { finished = true; });
        view->show();
        view->loadHtml(html);
        QElapsedTimer waited;
        waited.start();
        // Waits in steps of at most 50 ms until the load ends, and gives up after 8 seconds so
        // that a stuck page cannot hang the gallery.
        while (waited.elapsed() < 8000 && !finished)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        waited.restart();
        // loadFinished does not mean that the content has been painted, so events run for one more
        // second. In the worst case the panel takes about 9 seconds to build.
        while (waited.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // No address is given, as this half of the panel is there to show the bar with its title.
        auto *web = new WebPage(QUrl(), QStringLiteral("帮助"), true);
        web->setFixedSize(420, 200);
        return galleryRow({{QStringLiteral("announcement template"), view}, {QStringLiteral("web page bar"), web}});
    });
    return true;
}();

} // namespace

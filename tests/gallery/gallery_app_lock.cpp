// The application lock: the lock screen in its three forms (PIN, gesture,
// biometrics only) over a blurred window, its help layer, and the PIN and
// gesture dialogs of the security settings.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/secure_application_controller.h"
#include "features/settings/lock/pin_code_page.h"
#include "features/settings/lock/secure_application.h"
#include "features/settings/setting_security_panel.h"

namespace {

// Both sample pages and the wrapper take this one size, so the lock screen covers the page beneath
// it edge to edge.
const QSize kLockGallerySize {560, 640};

// The lock belongs to the shared DataCenter, so a code set for one sample is still there when the
// next is built unless it is cleared.
AppLock &galleryLock()
{
    return DataCenter::instance().lock();
}

// Writes all three settings on each call, with a null string for a code that is not wanted, so
// nothing from an earlier sample mixes in. For example (false, true, false) leaves the gesture 0,
// 1, 2, 5 as the one way to unlock.
void setGalleryLock(bool pin, bool gesture, bool faceId)
{
    galleryLock().setPinCode(pin ? QStringLiteral("1234") : QString());
    galleryLock().setGestureCode(gesture ? QStringLiteral("[0, 1, 2, 5]") : QString());
    galleryLock().setFaceIdEnable(faceId);
}

// A locked window in the form the codes set give; `help` opens the help layer.
QWidget *appLockWindow(bool pin, bool gesture, bool faceId, bool help = false)
{
    // The codes must be in place before the controller and the wrapper exist, and they stay until
    // the event turns below are done.
    setGalleryLock(pin, gesture, faceId);
    auto *page = new GallerySamplePage(kLockGallerySize, {QStringLiteral("账单"), 44, 12, 52, 54, 46, -1});
    // The page is the controller's parent, so returning the page hands over the controller and the
    // wrapper as well.
    auto *controller = new SecureApplicationController(page);
    controller->secure();
    auto *wrapper = new SecureApplication(
        new GallerySamplePage(kLockGallerySize, {QStringLiteral("账单"), 44, 12, 52, 54, 46, -1}), *controller, page);
    wrapper->resize(kLockGallerySize);
    controller->lock(true);
    if (help)
        wrapper->toggleHelp();
    // Four turns let queued work and deferred layout run while the lock still holds this sample's
    // codes.
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    // Clears the shared lock so that samples built later do not start out locked.
    setGalleryLock(false, false, false);
    return page;
}

const GalleryRegistration appLockScreens(QStringLiteral("app_lock"), QStringLiteral("Lock screen"), [] {
    return galleryRow({{QStringLiteral("both set: gesture first, switch shown"), appLockWindow(true, true, false)},
                       {QStringLiteral("PIN only"), appLockWindow(true, false, false)},
                       {QStringLiteral("gesture only"), appLockWindow(false, true, false)},
                       {QStringLiteral("biometrics only"), appLockWindow(false, false, true)}});
});

const GalleryRegistration appLockHelpLayer(QStringLiteral("app_lock"), QStringLiteral("Help layer"), [] {
    return galleryRow({{QStringLiteral("forgotten code"), appLockWindow(true, false, false, true)}});
});

const GalleryRegistration appLockCodeDialogs(QStringLiteral("app_lock"), QStringLiteral("Code dialogs"), [] {
    const auto dialog = [](bool gesture, bool setting) {
        return galleryPopupWindowWith(
            [gesture, setting](QWidget *window) {
                PinCodePageOptions options;
                options.isGesture = gesture;
                options.isSetting = setting;
                options.showClose = setting;
                leaveOpen(PinCodePage::show(window, std::move(options)));
            },
            QSize(560, 820));
    };
    return galleryRow({{QStringLiteral("new PIN"), dialog(false, true)},
                       {QStringLiteral("PIN check"), dialog(false, false)},
                       {QStringLiteral("new gesture"), dialog(true, true)},
                       {QStringLiteral("gesture check"), dialog(true, false)}});
});

const GalleryRegistration appLockSecurityPanel(QStringLiteral("app_lock"), QStringLiteral("Security settings"), [] {
    setGalleryLock(false, false, false);
    // Each panel is constructed while the shared lock is in the state its caption names, so the
    // three lock calls and the two constructions must keep this order.
    auto *open = new SettingSecurityPanel;
    open->setFixedSize(520, 360);
    setGalleryLock(true, false, false);
    auto *set = new SettingSecurityPanel;
    set->setFixedSize(520, 360);
    setGalleryLock(false, false, false);
    return galleryRow(
        {{QStringLiteral("no lock"), galleryOnPage(open)}, {QStringLiteral("PIN set"), galleryOnPage(set)}});
});

} // namespace

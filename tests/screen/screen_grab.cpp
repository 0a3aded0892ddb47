#include "screen/screen_grab.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/home/shell/theme_toggle_button.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// A frame counts as still when what the window paints changes in less than
// this share of the compared area while the server's picture is taken: a
// blink of the caret is less, any motion or rebuild of a page is more.
constexpr double kStillShare = 0.002;
constexpr int kStillFrameAttempts = 10;

} // namespace

QImage grabShownWindow(QWidget *window)
{
    // The paint a show or an update asked for reaches the server only on a
    // later turn of the event loop; what is asked for now has been drawn
    // once the loop is quiet.
    drainEvents();
    QApplication::sync();
    QScreen *screen = window->screen();
    return screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

double grabRatio(const QImage &grab, const QWidget *window)
{
    return window->width() > 0 ? double(grab.width()) / window->width() : 1;
}

QRect deviceRect(const QImage &grab, const QWidget *window, const QRect &rect, int inset)
{
    const double ratio = grabRatio(grab, window);
    const QRect logical = rect.adjusted(inset, inset, -inset, -inset);
    const QRect device(int(logical.x() * ratio), int(logical.y() * ratio), int(logical.width() * ratio),
                       int(logical.height() * ratio));
    return device.intersected(grab.rect());
}

double differingShare(const QImage &a, const QImage &b, const QRect &area, int tolerance)
{
    const QRect inside = area.intersected(a.rect()).intersected(b.rect());
    if (inside.isEmpty())
        return 0;
    qint64 differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                           std::abs(qBlue(p) - qBlue(q))});
            if (distance > tolerance)
                ++differing;
        }
    }
    return double(differing) / (qint64(inside.width()) * inside.height());
}

QString keepPicture(const QImage &image, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screen");
    QDir().mkpath(folder);
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = folder + QLatin1Char('/') + file + QStringLiteral(".png");
    image.save(path);
    return path;
}

QImage stillGrab(QWidget *view)
{
    for (SavingPlanHead *head : view->findChildren<SavingPlanHead *>())
        head->setWaveTime(0);
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage settledGrab(QWidget *view)
{
    QImage last = stillGrab(view);
    for (int attempt = 0; attempt < 40; ++attempt) {
        QTest::qWait(75);
        const QImage next = stillGrab(view);
        if (next == last)
            return next;
        last = next;
    }
    return last;
}

void useDarkProfile(bool dark)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.app_setting.themeMode = dark ? ThemeMode::dark : ThemeMode::light;
    DataCenter::instance().profile().set(profile);
}

void clickThemeSwitch(QWidget *window)
{
    const bool wasDark = AppTheme::instance().isAppAppearanceDark();
    auto *toggle = window->findChild<ThemeToggleButton *>(QStringLiteral("ThemeToggleButton"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, toggle->rect().center());
    ASSERT_TRUE(processEventsUntil([wasDark] { return AppTheme::instance().isAppAppearanceDark() != wasDark; }));
    drainEvents();
}

bool waitUntilStill(const QWidget *window)
{
    const bool still = processEventsUntil([window] {
        for (const ZyDialogRoute *route : window->findChildren<ZyDialogRoute *>()) {
            if (route->isClosing() || !route->isSettled())
                return false;
        }
        for (const ZyPopupLayer *layer : window->findChildren<ZyPopupLayer *>()) {
            if (layer->isClosing() || !layer->isSettled())
                return false;
        }
        return true;
    });
    drainEvents();
    return still;
}

double shownDifferenceOf(QWidget *window, QWidget *view, const QString &picture)
{
    if (!view || !processEventsUntil([view] { return view->isVisible(); }))
        return -1;
    waitUntilStill(window);
    const auto painted = [window] { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    double differing = -1;
    for (int attempt = 0; attempt < kStillFrameAttempts; ++attempt) {
        // The window paints the same before and after the server's picture
        // is taken, or the picture may hold a frame of a change (a page
        // built again when an answer arrives, a caret that blinks) that the
        // window no longer paints.
        const QImage before = painted();
        const QImage shown = grabShownWindow(window);
        const QImage after = painted();
        const QRect area = deviceRect(shown, window, QRect(view->mapTo(window, QPoint(0, 0)), view->size()), 12);
        if (area.isEmpty())
            return -1;
        keepPicture(shown, picture);
        differing = differingShare(shown, after, area);
        if (differingShare(before, after, area) < kStillShare)
            break;
        QTest::qWait(50);
    }
    return differing;
}

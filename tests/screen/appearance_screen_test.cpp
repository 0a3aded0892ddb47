/*
 * Gives the main-window screen tests their common steps: start under X in one appearance, reach
 * the "more" page, open an entry and compare the real screen with the window's own painting. The
 * comparison takes two pictures, one of what the screen shows and one rendered by grab(), and
 * measures how much they differ within the page's area. Something foreign lying over the page
 * therefore counts as a difference.
 */
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/test_environment.h"
#include "widgets/aside_scroll_area_item.h"

#include <QImage>
#include <QTest>

#include <QGuiApplication>

void AppearanceScreenTest::SetUp()
{
    MainWindowTest::SetUp();
    // GTEST_SKIP returns from SetUp, so the profile is set only for a case that will run.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
    useDarkProfile(GetParam());
}

// In the dark run "loan" at a pixel ratio of 1 becomes "loan-dark-1x"; without a window the ratio
// counts as 1.
QString AppearanceScreenTest::pictureName(const QString &what) const
{
    return what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"))
        + QStringLiteral("-%1x").arg(app ? app->devicePixelRatioF() : 1.0);
}

QWidget *AppearanceScreenTest::windowWidget() const
{
    return app.get();
}

void AppearanceScreenTest::expectPageShown(QWidget *page, const QString &what)
{
    ASSERT_NE(page, nullptr) << what.toStdString();
    ASSERT_TRUE(processEventsUntil([page] { return page->isVisible(); })) << what.toStdString();
    drainEvents();
    // A sheet or dialog may still be fading in when it first shows: the
    // screen is compared once it has settled (at most three seconds).
    QImage shown;
    // Starts above the limit; each pass grabs both pictures anew, since a fade changes them.
    double share = 1;
    for (int attempt = 0; attempt < 30; ++attempt) {
        shown = grabShownWindow(app.get());
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = deviceRect(shown, app.get(), QRect(page->mapTo(app.get(), QPoint(0, 0)), page->size()), 12);
        ASSERT_FALSE(area.isEmpty()) << what.toStdString();
        share = differingShare(shown, painted, area);
        if (share < 0.02)
            break;
        QTest::qWait(100);
    }
    // Kept before the check, so a failed comparison leaves its last picture too.
    keepPicture(shown, pictureName(what));
    EXPECT_LT(share, 0.02) << what.toStdString();
}

QWidget *AppearanceScreenTest::shownMorePage()
{
    HomeShellController::find()->changeTab(Shell::AppPage::more);
    OverviewMore *more = nullptr;
    processEventsUntil([&] {
        more = app->findChild<OverviewMore *>(QStringLiteral("OverviewMore"));
        return more && more->isVisible();
    });
    return more;
}

bool AppearanceScreenTest::openMoreRailEntry(const QString &railName)
{
    auto *more = static_cast<OverviewMore *>(shownMorePage());
    if (!more)
        return false;
    auto *entry = more->rail()->findChild<AsideScrollAreaItem *>(railName);
    if (!entry)
        return false;
    // The entry is given the focus as if reached with Tab, then opened by Return.
    entry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(entry, Qt::Key_Return);
    return true;
}

void AppearanceScreenTest::closeWithEscape(QWidget *shown)
{
    // A null widget is let through; only the pending events are handled then.
    if (shown)
        QTest::keyClick(shown, Qt::Key_Escape);
    drainEvents();
}

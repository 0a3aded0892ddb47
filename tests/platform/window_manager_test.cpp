/*
 * Runs QtWindowManager against a plain QWidget and checks the geometry and state it gives the
 * window, its handling of close requests and the exchange of the content widget. The centring
 * arithmetic is tested apart from any window, on fixed rectangles. Window state can change through
 * posted events, so the startup test drains them before reading it.
 */
#include "platform/window_manager.h"

#include "support/test_environment.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowManagerTest, CentringUsesTheVisibleArea)
{
    struct Case
    {
        QRect visible;
        QSize window;
        QPoint expected;
    };
    // Each position is the area's origin plus half the free space, with halves cut towards zero:
    // 25 + (875 - 800) / 2 gives 62, and (1024 - 1237) / 2 gives -106, not -107.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {1237, 800}, {341, 140}},
        {{0, 25, 1440, 875}, {1237, 800}, {101, 62}},     // menu bar on top
        {{1920, 0, 2560, 1440}, {1237, 800}, {2581, 320}}, // second display on the right
        {{0, 0, 1024, 768}, {1237, 800}, {-106, -16}},     // window larger than the display
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowManager::centeredPosition(c.visible, c.window), c.expected);
}

TEST(WindowManagerTest, StartupValuesGiveANormalCentredFramelessWindow)
{
    QWidget window;
    QtWindowManager manager(&window);
    // Starts maximized, so that the check below shows the startup values undo it.
    window.showMaximized();
    drainEvents();

    manager.applyStartupValues({1237, 800}, {800, 600});
    drainEvents();
    EXPECT_TRUE(manager.isTitleBarHidden());
    EXPECT_FALSE(manager.isMaximized());
    EXPECT_FALSE(manager.isFullScreen());
    EXPECT_EQ(manager.size(), QSize(1237, 800));
    EXPECT_EQ(manager.minimumSize(), QSize(800, 600));
    EXPECT_TRUE(manager.isVisible());
    EXPECT_TRUE(manager.isPreventClose());
    EXPECT_FALSE(manager.isSkipTaskbar());
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // The offscreen platform may still count a 2-pixel frame around a window
    // that was framed when first shown.
    const QPoint offset = manager.position() - WindowManager::centeredPosition(visible, {1237, 800});
    // manhattanLength adds both axes: a shift of 2 pixels in x and in y makes 4.
    EXPECT_LE(offset.manhattanLength(), 4);

    // Smaller than the minimum of 800 x 600 set above, so the size stops there.
    manager.setSize({400, 300});
    EXPECT_EQ(manager.size(), QSize(800, 600));
}

TEST(WindowManagerTest, CloseButtonOnlyAsksUntilTheApplicationDestroysTheWindow)
{
    QWidget window;
    QtWindowManager manager(&window);
    manager.show();
    manager.setPreventClose(true);
    QSignalSpy asked(&manager, &WindowManager::closeRequested);

    EXPECT_FALSE(window.close());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(window.isVisible());

    // Closing is still prevented here, yet destroy() hides the window without asking again: the
    // count stays at 1.
    manager.destroy();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked.count(), 1);
}

TEST(WindowManagerTest, ContentReplacesTheEarlierContent)
{
    QWidget window;
    QtWindowManager manager(&window);
    auto *first = new QWidget();
    manager.setContent(first);
    EXPECT_EQ(first->parentWidget(), &window);
    QPointer<QWidget> guard(first);
    auto *second = new QWidget();
    manager.setContent(second);
    drainEvents();
    // Qt holds back deferred deletions while no event loop runs, so they are sent by type;
    // otherwise the old content could still be alive at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(second->parentWidget(), &window);
}

// The layout editor on a real display at the window widths a user meets:
// in delete mode every card shows its red badge inside the editor, and no
// card runs past the editor's right edge.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

struct EditorCase
{
    int width;
    bool dark;
};

class LayoutEditorScreenTest : public MainWindowTest, public ::testing::WithParamInterface<EditorCase>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam().dark);
    }

    QString pictureName(const QString &what) const
    {
        return QStringLiteral("%1-%2-%3-%4x")
            .arg(what)
            .arg(GetParam().width)
            .arg(GetParam().dark ? QStringLiteral("dark") : QStringLiteral("light"))
            .arg(app->devicePixelRatioF());
    }

    HomeEditPage *openEditor()
    {
        openMainWindow();
        app->resize(GetParam().width, 900);
        processEventsUntil([this] { return app->width() == GetParam().width; });
        editing_ = HomeEditPage::show(app.get(), 1);
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        processEventsUntil([host] { return host && host->top() && host->top()->isSettled(); });
        return app->findChild<HomeEditPage *>();
    }

    QCoro::Task<> editing_;
};

TEST_P(LayoutEditorScreenTest, DeleteModeShowsEveryBadgeInsideTheEditor)
{
    HomeEditPage *page = openEditor();
    ASSERT_NE(page, nullptr);
    auto *deleteButton = page->findChild<QWidget *>(QStringLiteral("homeEditDelete"));
    ASSERT_NE(deleteButton, nullptr);
    QTest::mouseClick(deleteButton, Qt::LeftButton, {}, deleteButton->rect().center());
    ASSERT_TRUE(processEventsUntil([page] {
        return !page->findChildren<QWidget *>(QStringLiteral("homeEditDeleteBadge")).isEmpty();
    }));
    drainEvents();
    QScrollArea *grid = nullptr;
    for (QScrollArea *area : page->findChildren<QScrollArea *>(QStringLiteral("homeEditGrid")))
        grid = area->isVisible() ? area : grid;
    ASSERT_NE(grid, nullptr);
    const QImage shown = grabShownWindow(app.get());
    const QRect viewport(grid->viewport()->mapTo(app.get(), QPoint(0, 0)), grid->viewport()->size());
    const auto shownNamed = [grid](const QString &name) {
        QList<QWidget *> found = grid->findChildren<QWidget *>(name);
        found.removeIf([](const QWidget *widget) { return !widget->isVisible(); });
        return found;
    };
    const QList<QWidget *> badges = shownNamed(QStringLiteral("homeEditDeleteBadge"));
    const QList<QWidget *> tiles = shownNamed(QStringLiteral("homeEditCardTile"));
    ASSERT_FALSE(tiles.isEmpty());
    ASSERT_EQ(badges.size(), tiles.size());
    bool allGood = true;
    for (QWidget *tile : tiles) {
        const QRect box(tile->mapTo(app.get(), QPoint(0, 0)), tile->size());
        EXPECT_LE(box.right(), viewport.right()) << "a card runs past the editor's right edge";
        allGood = allGood && box.right() <= viewport.right();
    }
    for (QWidget *badge : badges) {
        const QRect box(badge->mapTo(app.get(), QPoint(0, 0)), badge->size());
        if (box.bottom() > viewport.bottom())
            continue; // scrolled out of sight below
        // The red disc around the minus, in the badge's top right: above the
        // minus's bar, inside the disc.
        const QPoint centre = box.topRight() + QPoint(-11, 6);
        EXPECT_TRUE(viewport.contains(centre)) << "a badge lies outside the editor";
        const QRect device = deviceRect(shown, app.get(), QRect(centre, QSize(1, 1)));
        const QColor seen = device.isEmpty() ? QColor() : QColor(shown.pixel(device.topLeft()));
        const bool red = seen.red() > 180 && seen.green() < 120 && seen.blue() < 120;
        EXPECT_TRUE(red) << "no red badge on screen at " << centre.x() << "," << centre.y() << ": "
                         << seen.name().toStdString();
        allGood = allGood && red && viewport.contains(centre);
    }
    if (!allGood || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
        keepPicture(shown, pictureName(QStringLiteral("layout-editor-delete")));
}

INSTANTIATE_TEST_SUITE_P(Widths, LayoutEditorScreenTest,
                         ::testing::Values(EditorCase {640, false}, EditorCase {800, false}, EditorCase {800, true},
                                           EditorCase {1600, false}, EditorCase {1600, true}),
                         [](const auto &info) {
                             return std::to_string(info.param.width) + (info.param.dark ? "_dark" : "_light");
                         });

} // namespace

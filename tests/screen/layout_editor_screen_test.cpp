// The layout editor on a real display at the window widths a user meets:
// in delete mode every card shows its red badge inside the editor, and no
// card runs past the editor's right edge.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/drag_anim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Drives the home layout editor with real mouse and wheel events at several window widths and
// checks both widget geometry and the pixels the X server shows. Each test starts with openEditor,
// which sizes the window, opens the editor and waits until its dialog has settled, and then works
// through child widgets found by object name. Boxes are mapped into main window coordinates so
// they can be compared with each other, and deviceRect turns them into pixels of the screen grab.
// A picture is kept when a check on it fails or when PIMO_KEEP_SCREENS is set.
struct EditorCase
{
    // The window width asked for; openEditor pairs it with a height of 900.
    int width;
    bool dark;
};

// The case is read through GetParam(): the dark flag before the window opens, the width in
// openEditor, and both in the picture names.
class LayoutEditorScreenTest : public MainWindowTest, public ::testing::WithParamInterface<EditorCase>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The tests read pixels off the display, so other platforms are skipped before the profile
        // is changed.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam().dark);
    }

    // Joins name, width, appearance and pixel ratio: "layout-editor-delete" at 800, dark and ratio
    // 1.5 gives layout-editor-delete-800-dark-1.5x. The arguments are filled in one after another,
    // so the name must not contain a %2 or similar marker itself.
    QString pictureName(const QString &what) const
    {
        return QStringLiteral("%1-%2-%3-%4x")
            .arg(what)
            .arg(GetParam().width)
            .arg(GetParam().dark ? QStringLiteral("dark") : QStringLiteral("light"))
            .arg(app->devicePixelRatioF());
    }

    // Returns null when the editor was not created, which each test asserts on before going
    // further.
    HomeEditPage *openEditor()
    {
        openMainWindow();
        app->resize(GetParam().width, 900);
        // The width is waited for before the editor opens, so the editor is laid out for the width
        // under test.
        processEventsUntil([this] { return app->width() == GetParam().width; });
        editing_ = HomeEditPage::show(app.get(), 1);
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        // Until the dialog has settled its position can still change, and boxes measured then
        // would not match a later grab. The null checks let a missing host run into the timeout
        // and not crash.
        processEventsUntil([host] { return host && host->top() && host->top()->isSettled(); });
        return app->findChild<HomeEditPage *>();
    }

    // Holds the task of the open editor beyond the return of openEditor, for as long as the test
    // runs.
    QCoro::Task<> editing_;
};

TEST_P(LayoutEditorScreenTest, DeleteModeShowsEveryBadgeInsideTheEditor)
{
    HomeEditPage *page = openEditor();
    ASSERT_NE(page, nullptr);
    auto *deleteButton = page->findChild<QWidget *>(QStringLiteral("homeEditDelete"));
    ASSERT_NE(deleteButton, nullptr);
    QTest::mouseClick(deleteButton, Qt::LeftButton, {}, deleteButton->rect().center());
    // The badges appear in answer to the click, so the test waits for the first one and then
    // drains events to let layout and painting finish.
    ASSERT_TRUE(processEventsUntil([page] {
        return !page->findChildren<QWidget *>(QStringLiteral("homeEditDeleteBadge")).isEmpty();
    }));
    drainEvents();
    QScrollArea *grid = nullptr;
    // More than one grid can carry this name. The loop keeps the last visible one and leaves null
    // when all are hidden.
    for (QScrollArea *area : page->findChildren<QScrollArea *>(QStringLiteral("homeEditGrid")))
        grid = area->isVisible() ? area : grid;
    ASSERT_NE(grid, nullptr);
    // One grab serves all the badge checks below, so nothing may change the layout between here
    // and the last of them.
    const QImage shown = grabShownWindow(app.get());
    const QRect viewport(grid->viewport()->mapTo(app.get(), QPoint(0, 0)), grid->viewport()->size());
    // findChildren also returns hidden widgets, which have no place on the screen and would upset
    // the count of badges against tiles.
    const auto shownNamed = [grid](const QString &name) {
        QList<QWidget *> found = grid->findChildren<QWidget *>(name);
        found.removeIf([](const QWidget *widget) { return !widget->isVisible(); });
        return found;
    };
    const QList<QWidget *> badges = shownNamed(QStringLiteral("homeEditDeleteBadge"));
    const QList<QWidget *> tiles = shownNamed(QStringLiteral("homeEditCardTile"));
    // Without tiles both loops below would pass without checking anything.
    ASSERT_FALSE(tiles.isEmpty());
    ASSERT_EQ(badges.size(), tiles.size());
    // EXPECT does not stop the test, so the results are gathered here to decide at the end whether
    // the picture is kept.
    bool allGood = true;
    for (QWidget *tile : tiles) {
        const QRect box(tile->mapTo(app.get(), QPoint(0, 0)), tile->size());
        // QRect::right() is the last column inside the box, so equal values still fit: in a
        // viewport ending at 799, a tile 400 wide may start at 400 but not at 401.
        EXPECT_LE(box.right(), viewport.right()) << "a card runs past the editor's right edge";
        allGood = allGood && box.right() <= viewport.right();
    }
    for (QWidget *badge : badges) {
        // A badge that is even partly below the viewport is passed over, because its pixels may
        // not be on the screen.
        const QRect box(badge->mapTo(app.get(), QPoint(0, 0)), badge->size());
        if (box.bottom() > viewport.bottom())
            continue; // scrolled out of sight below
        // The red disc around the minus, in the badge's top right: above the
        // minus's bar, inside the disc.
        const QPoint centre = box.topRight() + QPoint(-11, 6);
        EXPECT_TRUE(viewport.contains(centre)) << "a badge lies outside the editor";
        // One logical point can cover several device pixels, for example 2 by 2 at ratio 2; the
        // top left one is sampled.
        const QRect device = deviceRect(shown, app.get(), QRect(centre, QSize(1, 1)));
        // A point outside the grab gives a default QColor, whose parts are all 0, so it fails the
        // red test below and no pixel is read out of range.
        const QColor seen = device.isEmpty() ? QColor() : QColor(shown.pixel(device.topLeft()));
        // A range and not one exact colour: (220, 50, 50) passes, while white fails on green and
        // blue.
        const bool red = seen.red() > 180 && seen.green() < 120 && seen.blue() < 120;
        EXPECT_TRUE(red) << "no red badge on screen at " << centre.x() << "," << centre.y() << ": "
                         << seen.name().toStdString();
        allGood = allGood && red && viewport.contains(centre);
    }
    if (!allGood || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
        keepPicture(shown, pictureName(QStringLiteral("layout-editor-delete")));
}

TEST_P(LayoutEditorScreenTest, TheToolbarStaysAfterADragAndAScroll)
{
    HomeEditPage *page = openEditor();
    ASSERT_NE(page, nullptr);
    // Checked in four states below: scrolled, sorting, dragging and dropped.
    QWidget *bar = page->findChild<QWidget *>(QStringLiteral("homeEditBottomBar"));
    ASSERT_NE(bar, nullptr);
    // What the screen shows where the bar lies is what the window paints.
    const auto expectBarShown = [&](const QString &what) {
        // Pending paints are handled first, and the two grabs follow each other directly so they
        // show the same state. The bar's box is measured anew on each call because it may have
        // moved.
        drainEvents();
        const QImage shown = grabShownWindow(app.get());
        // This rendering does not come from the screen, so leftovers or gaps the display shows
        // over the bar turn up as a difference.
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box(bar->mapTo(app.get(), QPoint(0, 0)), bar->size());
        const double share = differingShare(shown, painted, deviceRect(shown, app.get(), box, 2));
        EXPECT_LT(share, 0.02) << what.toStdString();
        if (share >= 0.02 || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
            keepPicture(shown, pictureName(QStringLiteral("layout-editor-") + what));
    };
    QScrollArea *grid = page->findChild<QScrollArea *>(QStringLiteral("homeEditGrid"));
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(grid->viewport()->width() / 2, 4));
    // An angle delta of 120 is one wheel notch, and a negative one scrolls down. The events are
    // drained after each of the six notches, so the window repaints in steps as it does under a
    // user's hand.
    for (int step = 0; step < 6; ++step) {
        QWheelEvent wheel(QPointF(grid->viewport()->rect().center()),
                          QPointF(grid->viewport()->mapToGlobal(grid->viewport()->rect().center())), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        drainEvents();
    }
    expectBarShown(QStringLiteral("scrolled"));

    auto *sort = page->findChild<QWidget *>(QStringLiteral("homeEditSort"));
    ASSERT_NE(sort, nullptr);
    QTest::mouseClick(sort, Qt::LeftButton, {}, sort->rect().center());
    QScrollArea *sorting = nullptr;
    // The sorting view may be created by the click, so it is looked up again on each poll.
    ASSERT_TRUE(processEventsUntil([&] {
        sorting = page->findChild<QScrollArea *>(QStringLiteral("homeEditSorting"));
        return sorting && sorting->isVisible();
    }));
    drainEvents();
    expectBarShown(QStringLiteral("sorting"));
    // The first card held until its drag starts, dragged down over the
    // others while the bar is looked at, then let go.
    auto *drag = page->findChild<DragAnimState *>(QStringLiteral("homeEditDragAnim"));
    ASSERT_NE(drag, nullptr);
    // The drag needs at least one other card to pass over, and first() needs a list that is not
    // empty.
    ASSERT_GE(drag->itemSlots().size(), 2);
    QWidget *held = drag->itemSlots().first()->frame();
    const QPoint from = held->rect().center();
    // Pressed and not released: the drag starts only once the card has been held, so the test
    // waits for isDragStart() before it moves.
    QTest::mousePress(held, Qt::LeftButton, {}, from);
    ASSERT_TRUE(processEventsUntil([drag] { return drag->isDragStart(); }));
    QWidget *window = app.get();
    // The moves go to the main window and not to the card, so the starting point is mapped into
    // window coordinates.
    const QPoint start = held->mapTo(window, from);
    // Goes from 0 to 320 in steps of 16, which makes 21 moves, with a repaint after each.
    for (int dy = 0; dy <= 320; dy += 16) {
        // For a move, the button that caused the event is NoButton, while the left button is
        // listed as held; without that the move would not read as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy)),
                         QPointF(window->mapToGlobal(start + QPoint(0, dy))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        drainEvents();
    }
    // The button is still down here, so this looks at the bar with the card in mid-drag.
    expectBarShown(QStringLiteral("dragging"));
    // Released at the point of the last move, 320 down. The left button is now the cause and no
    // button remains held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(start + QPoint(0, 320)),
                        QPointF(window->mapToGlobal(start + QPoint(0, 320))), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    // Waits for the end of the drag and of any move still pending, so the last check sees the bar
    // at rest.
    ASSERT_TRUE(processEventsUntil([drag] { return !drag->isDragStart() && !drag->isMovePending(); }));
    expectBarShown(QStringLiteral("dragged"));
}

TEST_P(LayoutEditorScreenTest, TheAddSheetKeepsItsTitleAndSectionsClearOfTheTiles)
{
    HomeEditPage *page = openEditor();
    ASSERT_NE(page, nullptr);
    // A low window: the sheet gets 0.6 of its height.
    app->resize(GetParam().width, 600);
    drainEvents();
    auto *add = page->findChild<QWidget *>(QStringLiteral("homeEditAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    QWidget *sheet = nullptr;
    // The editor beneath has already settled, so a settled top dialog alone would prove nothing;
    // the sheet must be visible too. The host is fetched on each poll together with the sheet.
    ASSERT_TRUE(processEventsUntil([&] {
        sheet = app->findChild<QWidget *>(QStringLiteral("homeCardTypeSheet"));
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        return sheet && sheet->isVisible() && host && host->top() && host->top()->isSettled();
    }));
    drainEvents();
    const QImage shown = grabShownWindow(app.get());
    // Gives every box in main window coordinates, so widgets with different parents can be tested
    // for overlap.
    const auto boxOf = [this](const QWidget *widget) {
        return QRect(widget->mapTo(app.get(), QPoint(0, 0)), widget->size());
    };
    QList<QRect> tiles;
    for (QWidget *tile : sheet->findChildren<QWidget *>()) {
        if (tile->isVisible() && tile->objectName().startsWith(QStringLiteral("cardType_")))
            tiles.append(boxOf(tile));
    }
    ASSERT_GE(tiles.size(), 6);
    QList<QRect> texts;
    for (QLabel *label : sheet->findChildren<QLabel *>()) {
        // Climbs from the label to the sheet looking for a tile. A tile's own caption lies inside
        // that tile and would count as an overlap, so such labels are left out.
        bool inTile = false;
        for (QWidget *up = label->parentWidget(); up && up != sheet && !inTile; up = up->parentWidget())
            inTile = up->objectName().startsWith(QStringLiteral("cardType_"));
        if (label->isVisible() && !label->text().isEmpty() && !inTile)
            texts.append(boxOf(label));
    }
    // Guards the overlap loops against passing on an empty or short list.
    ASSERT_GE(texts.size(), 3) << "the title and the section headers";
    bool clear = true;
    for (const QRect &text : std::as_const(texts)) {
        for (const QRect &tile : std::as_const(tiles)) {
            EXPECT_FALSE(text.intersects(tile)) << "a title or section header overlaps a tile";
            clear = clear && !text.intersects(tile);
        }
    }
    // Starting j at i + 1 tests each pair once and no tile against itself: 6 tiles make 15 pairs.
    // Tiles that merely touch, such as columns 0 to 99 and 100 to 199, do not intersect.
    for (int i = 0; i < tiles.size(); ++i)
        for (int j = i + 1; j < tiles.size(); ++j) {
            EXPECT_FALSE(tiles.at(i).intersects(tiles.at(j))) << "two tiles overlap";
            clear = clear && !tiles.at(i).intersects(tiles.at(j));
        }
    // The sheet's title bar is painted over, not the editor beneath it: the
    // screen there is the sheet's own picture.
    const QRect sheetBox = boxOf(sheet);
    const QRect titleBar(sheetBox.topLeft(), QSize(sheetBox.width(), 44));
    // Rendered from the sheet itself, so the editor underneath cannot appear in it.
    const QImage own = sheet->grab(QRect(QPoint(0, 0), titleBar.size())).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect device = deviceRect(shown, app.get(), titleBar, 2);
    // The crop is in device pixels and may differ from the sheet's picture by rounding, so it is
    // scaled to the same size before the two are compared.
    const QImage seen = shown.copy(device).scaled(own.size()).convertToFormat(QImage::Format_RGB32);
    // Two pixels are trimmed from each edge, where the crop and the scaling are least exact.
    const double share = differingShare(seen, own, QRect(QPoint(0, 0), own.size()).adjusted(2, 2, -2, -2), 40);
    // The limit is looser than the 0.02 used for the toolbar, since this picture has been scaled.
    EXPECT_LT(share, 0.1) << "the page beneath shows through the sheet's title bar";
    clear = clear && share < 0.1;
    if (!clear || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
        keepPicture(shown, pictureName(QStringLiteral("layout-editor-add-sheet")));
}

INSTANTIATE_TEST_SUITE_P(Widths, LayoutEditorScreenTest,
                         ::testing::Values(EditorCase {640, false}, EditorCase {800, false}, EditorCase {800, true},
                                           EditorCase {1600, false}, EditorCase {1600, true}),
                         [](const auto &info) {
                             // Gives names such as 800_dark. gtest needs them unique and made of
                             // letters, digits and underscores, so each pair of width and
                             // appearance may be listed once.
                             return std::to_string(info.param.width) + (info.param.dark ? "_dark" : "_light");
                         });

} // namespace

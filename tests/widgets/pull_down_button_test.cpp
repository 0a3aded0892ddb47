/*
 * Exercises a button that opens a pull-down menu: where the menu is placed, how entries are chosen
 * by mouse and keyboard, in which order they stand and what closes it. Placement is checked as
 * plain arithmetic on rectangles, while the other tests open a real menu in an activated window so
 * that focus can be followed. Closing comes in two steps: the menu first reports isClosing() and
 * is still reachable through its button, then its layer disappears. A test that opens a second
 * menu in the same window waits for that.
 */
#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/pull_down_button.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

QWidget *labelEntry(const QString &text, std::function<void()> onTap)
{
    return new ZyTextButton(new QLabel(text), std::move(onTap));
}

// A window with a menu button at `buttonAt`.
struct Window
{
    // Builds, shows and activates the window, because QApplication::focusWidget() stays null
    // without an active one. The entries keep `chosen` as a bare pointer, so the list has to
    // outlive the window; with null they only close the menu.
    explicit Window(QPoint buttonAt, PullDownButton::Options options = {}, QStringList *chosen = nullptr)
    {
        root = std::make_unique<QWidget>();
        root->resize(500, 400);
        button = new PullDownButton(
            [chosen](PullDownMenu *menu) {
                QList<QWidget *> entries;
                for (const QString &name : {QStringLiteral("按时间"), QStringLiteral("按金额")}) {
                    entries.append(labelEntry(name, [menu, chosen, name] {
                        if (chosen)
                            chosen->append(name);
                        menu->close();
                    }));
                }
                // Chips that act without closing the menu.
                auto *chips = new QWidget;
                chips->setObjectName(QStringLiteral("chips"));
                chips->setFixedHeight(40);
                entries.append(new PullDownMenuDIYItem(chips));
                return entries;
            },
            [](QWidget *, std::function<void()> showMenu) {
                return new ZyIconButton(AppIcon::sort, std::move(showMenu));
            },
            options, root.get());
        // No layout sizes the button here, so it takes its own preferred size, which buttonRect()
        // then reports.
        button->adjustSize();
        button->move(buttonAt);
        root->show();
        root->activateWindow();
        QApplication::setActiveWindow(root.get());
        QApplication::processEvents();
    }

    // The card's rectangle is moved into the window's coordinates so that it can be compared with
    // buttonRect(). It is empty when the button has no menu.
    QRect menuRect() const
    {
        PullDownMenu *menu = button->menu();
        return menu ? menu->cardRect().translated(menu->mapTo(root.get(), QPoint())) : QRect();
    }
    QRect buttonRect() const { return button->geometry(); }
    void waitUntilGone() const
    {
        processEventsUntil([this] { return !root->findChild<ZyPopupLayer *>(); });
    }

    // Owns the button as well, through Qt's parent link.
    std::unique_ptr<QWidget> root;
    PullDownButton *button;
};

TEST(PullDownMenu, PlacementBelowWhereThereIsRoomAlignedWithTheNearerSide)
{
    // The menu keeps 4 from the button and 16 from the window's sides. A button at 20 and 32 high
    // puts it at 56; one at 340 puts a 100 high menu at 340 - 4 - 100 = 236. In the right half the
    // right edges meet: 520 + 32 - 200 = 352. The 380 high menu fits neither side; there is 218
    // below against 150 above, so it counts as below and is moved up to 12, ending at 392.
    struct Case
    {
        const char *name;
        QRect button;
        QSize menu;
        QRect expected;
        bool above;
    };
    const QSize window(600, 400);
    const Case cases[] = {
        {"left, below", QRect(40, 20, 32, 32), QSize(200, 100), QRect(40, 56, 200, 100), false},
        {"right, below, right edges aligned", QRect(520, 20, 32, 32), QSize(200, 100), QRect(352, 56, 200, 100), false},
        {"near the bottom: above", QRect(40, 340, 32, 32), QSize(200, 100), QRect(40, 236, 200, 100), true},
        {"at the left edge: kept 16 in", QRect(0, 20, 32, 32), QSize(200, 100), QRect(16, 56, 200, 100), false},
        {"at the right edge: kept 16 in", QRect(580, 20, 20, 32), QSize(200, 100), QRect(384, 56, 200, 100), false},
        {"taller than either side: the roomier one, kept inside", QRect(40, 150, 32, 32), QSize(200, 380),
         QRect(40, 12, 200, 380), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so a value left by the case before cannot pass.
        bool above = false;
        EXPECT_EQ(PullDownMenu::placement(c.button, c.menu, window, 16, &above), c.expected);
        EXPECT_EQ(above, c.above);
    }
}

TEST(PullDownButton, OpensItsMenuAndAnEntryChoosesAndCloses)
{
    // Stands before the clicks so that it hears both: one sound for the button and one for the
    // entry.
    ClickSoundRecorder sounds;
    QStringList chosen;
    Window window(QPoint(20, 20), {}, &chosen);
    EXPECT_EQ(window.button->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(window.button->button(), Qt::LeftButton);
    ASSERT_NE(window.button->menu(), nullptr);
    EXPECT_GT(window.menuRect().top(), window.buttonRect().bottom());
    EXPECT_FALSE(window.button->menu()->isAboveButton());
    // The custom entry shows its child as it is.
    auto *chips = window.button->menu()->findChild<QWidget *>(QStringLiteral("chips"));
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->height(), 40);

    QWidget *second = window.button->menu()->entries().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(chosen, (QStringList {QStringLiteral("按金额")}));
    // The button still hands out the menu while it closes.
    EXPECT_TRUE(window.button->menu()->isClosing());
    window.waitUntilGone();
    EXPECT_EQ(sounds.sounds(), 2);
}

TEST(PullDownButton, KeyboardOpensWalksAndClosesTheMenu)
{
    QStringList chosen;
    Window window(QPoint(20, 20), {}, &chosen);
    QWidget *button = window.button->button();
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_NE(window.button->menu(), nullptr);
    const QList<QWidget *> entries = window.button->menu()->entries();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), entries.at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), entries.at(1));
    // Tab stays inside the menu and comes round again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The chips hold nothing that takes the focus, so the round has two stops and Tab goes from
    // the second back to the first.
    EXPECT_EQ(QApplication::focusWidget(), entries.at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), entries.at(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(chosen, (QStringList {QStringLiteral("按金额")}));
    EXPECT_EQ(QApplication::focusWidget(), button) << "the keyboard goes back to the button";
    window.waitUntilGone();

    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_NE(window.button->menu(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(window.button->menu()->isClosing());
    EXPECT_EQ(QApplication::focusWidget(), button);
    // Still the one choice from the first opening: Escape chooses nothing.
    EXPECT_EQ(chosen.size(), 1);
}

TEST(PullDownButton, TheArrowsReachEveryEntryOfAMenuOpenedUpwards)
{
    // Tappable rows and a row with a switch, in a menu that opens upwards
    // from a button at the window's foot, so that its entries show in the
    // reverse of the order they were made in.
    QWidget root;
    root.resize(500, 600);
    auto *button = new ZyIconButton(AppIcon::sort, [] {}, {}, &root);
    // At 540 of 600 there is less than 60 left below the button, too little for three rows, so the
    // automatic order has to go upwards.
    button->move(20, 540);
    root.show();
    root.activateWindow();
    QApplication::setActiveWindow(&root);
    QApplication::processEvents();
    int taps = 0;
    PullDownMenuOptions automaticOrder;
    automaticOrder.itemsOrder = PullDownMenuItemsOrder::automatic;
    PullDownMenu *menu = PullDownMenu::open(button, [&taps](PullDownMenu *) {
        QList<QWidget *> entries;
        for (const QString &title : {QStringLiteral("单位"), QStringLiteral("类目")}) {
            PullDownMenuCustomItem::Options item;
            item.title = title;
            item.trailing = new QLabel(QStringLiteral("日"));
            item.showChevron = true;
            item.onTap = [&taps] { ++taps; };
            item.tappable = true;
            entries.append(new PullDownMenuCustomItem(item));
        }
        PullDownMenuCustomItem::Options switched;
        switched.title = QStringLiteral("隐藏");
        switched.trailing = new ZyCupertinoSwitch(Qt::blue, [](bool) {}, Qt::gray, false);
        entries.append(new PullDownMenuCustomItem(switched));
        return entries;
    }, automaticOrder);
    ASSERT_NE(menu, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(menu->isAboveButton());
    QSet<QString> reached;
    // Three stops and six presses: enough for two full rounds.
    for (int press = 0; press < 6; ++press) {
        // With nothing focused yet, the menu itself gets the key.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Down);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The focus may sit on a control inside an item, such as the switch, so the search climbs
        // to the item that holds it.
        for (QWidget *up = focused; up; up = up->parentWidget()) {
            if (auto *item = qobject_cast<PullDownMenuCustomItem *>(up)) {
                reached.insert(item->shownTitleLines().join(QString()));
                break;
            }
        }
    }
    // A set, since neither the order of the visits nor repeats matter here.
    EXPECT_EQ(reached, (QSet<QString> {QStringLiteral("单位"), QStringLiteral("类目"), QStringLiteral("隐藏")}));
    menu->close();
}

TEST(PullDownButton, OrderAndPressesBesideTheMenu)
{
    PullDownButton::Options upwards;
    // Asks for the bottom-up order outright, with the button near the top of the window; the
    // automatic case further down gets the same order from the button's low place.
    upwards.itemsOrder = PullDownMenuItemsOrder::upwards;
    Window window(QPoint(20, 20), upwards);
    window.button->showMenu();
    PullDownMenu *menu = window.button->menu();
    const QList<QWidget *> entries = menu->entries();
    // Listed bottom-up: the first entry is the lowest.
    EXPECT_GT(entries.at(0)->y(), entries.at(1)->y());
    EXPECT_GT(entries.at(1)->y(), entries.at(2)->y());

    // A press beside the menu closes it.
    auto *layer = window.root->findChild<ZyPopupLayer *>();
    // The far corner of the 500 by 400 window, clear of the menu that hangs from the button in the
    // opposite one.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(480, 380));
    EXPECT_TRUE(menu->isClosing());
    window.waitUntilGone();

    // Automatic order near the bottom: above the button, first entry lowest.
    PullDownButton::Options automatic;
    automatic.itemsOrder = PullDownMenuItemsOrder::automatic;
    Window low(QPoint(20, 350), automatic);
    low.button->showMenu();
    EXPECT_TRUE(low.button->menu()->isAboveButton());
    EXPECT_LT(low.menuRect().bottom(), low.buttonRect().top());
    const QList<QWidget *> lowEntries = low.button->menu()->entries();
    EXPECT_GT(lowEntries.at(0)->y(), lowEntries.at(2)->y());

    // A button that goes away with its page takes its open menu along.
    delete low.button;
    // `low.button` dangles from here on, so the layer is looked up through the root.
    // waitUntilGone() does not touch the button either, unlike menuRect() and buttonRect().
    auto *leftOver = low.root->findChild<ZyPopupLayer *>();
    ASSERT_NE(leftOver, nullptr);
    // The layer is still there but on its way out: losing the button closes the menu without
    // deleting its layer on the spot.
    EXPECT_TRUE(leftOver->isClosing());
    low.waitUntilGone();
}

} // namespace

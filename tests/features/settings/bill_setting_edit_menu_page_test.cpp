// The bill editor's options page: edits kept until save, the order by
// handle or keyboard, the height range and the colour reset.
#include "features/settings/bill_setting_edit_menu_page.h"

#include "app/data_center.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/queued_number_dialog.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/zy_cupertino_switch.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Reads the stored JSON rather than the profile in memory, which lets a test tell an edit that is
// still pending on the page from one that was saved.
Json storedBillSetting()
{
    return KeyValueStore::instance().read(QStringLiteral("kStorageProfile"))["bill_setting"];
}

// Changes a copy of the current profile, so its other settings stay as they are. Call it before
// building the page, which takes its list from the profile when it opens.
void storeMenus(const QList<BillEditMenu> &menus)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.editMenu = menus;
    DataCenter::instance().profile().set(profile);
}

using BillSettingEditMenuPageTest = FreshDatabaseTest;

// The fraction is cut off, not rounded: 30.9 gives 30, not 31. Results outside the range move to
// the nearer end, so 12 and -5 become 20 and 60 becomes 48, while the limits 20 and 48 stay
// unchanged.
TEST(BillSettingEditMenuValues, ButtonHeightsAreTruncatedAndHeldToTwentyToFortyEight)
{
    const struct
    {
        double entered;
        int height;
    } cases[] = {{12, 20}, {60, 48}, {30.9, 30}, {20, 20}, {48, 48}, {-5, 20}};
    for (const auto &c : cases)
        EXPECT_EQ(BillSettingEditMenuPage::buttonHeightFrom(c.entered), c.height) << c.entered;
}

// There are 16 options in all, so three stored ones leave 13 hidden. The hidden ones follow the
// enum and not the stored order.
TEST_F(BillSettingEditMenuPageTest, MissingOptionsOpenHiddenInEnumOrderAndComeBackLast)
{
    storeMenus({BillEditMenu::tag, BillEditMenu::time, BillEditMenu::merchant});
    BillSettingEditMenuPage page(true);
    EXPECT_EQ(page.menus(), (QList<BillEditMenu> {BillEditMenu::tag, BillEditMenu::time, BillEditMenu::merchant}));
    ASSERT_EQ(page.disableMenus().size(), 13);
    EXPECT_EQ(page.disableMenus().first(), BillEditMenu::fav);
    EXPECT_EQ(page.disableMenus()[1], BillEditMenu::book);
    EXPECT_EQ(page.disableMenus().last(), BillEditMenu::contact);

    // The object name carries the enum's number, so the switch is found wherever its row stands in
    // the list.
    auto *picture = page.findChild<ZyCupertinoSwitch *>(
        QStringLiteral("hiddenMenu_%1Switch").arg(int(BillEditMenu::picture)));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->value());
    page.resize(420, 2400);
    page.show();
    drainEvents();
    clickCentre(picture);
    // The click may take effect only after further events, so the list is polled instead of being
    // read at once.
    ASSERT_TRUE(processEventsUntil([&] { return page.menus().size() == 4; }));
    EXPECT_EQ(page.menus().last(), BillEditMenu::picture) << "turned on, it goes last";
    EXPECT_FALSE(page.disableMenus().contains(BillEditMenu::picture));
    EXPECT_EQ(storedBillSetting()["editMenu"], (Json {"tag", "time", "merchant"})) << "nothing is written before save";

    // The list starts as tag, time, merchant, picture. Moving 3 to 0 gives picture, tag, time,
    // merchant. Moving 0 to 2 then puts picture before time, which stood at 2 until the move, so
    // picture ends up at index 1. The target index is counted before the row is taken out.
    page.moveMenu(3, 0);
    page.moveMenu(0, 2);
    EXPECT_EQ(page.menus(), (QList<BillEditMenu> {BillEditMenu::tag, BillEditMenu::picture, BillEditMenu::time,
                                                  BillEditMenu::merchant}))
        << "a row dragged down lands before the row it was dropped on";
}

TEST_F(BillSettingEditMenuPageTest, KeyboardReordersAndSavesTheListHeightAndColour)
{
    storeMenus({BillEditMenu::time, BillEditMenu::tag, BillEditMenu::member});
    ProfileBean profile = DataCenter::instance().profile().get();
    // A colour is stored first so that the reset has something to remove. Without it the check for
    // a missing "menuColor" would pass even if the reset did nothing.
    profile.bill_setting.menuColor = QColor(0xFF, 0x00, 0x00);
    DataCenter::instance().profile().set(profile);
    DialogTestWindow window;
    QueuedNumberDialog numbers;
    auto *page = new BillSettingEditMenuPage(true, window.get());
    window.get()->layout()->addWidget(page);
    page->show();
    drainEvents();

    QWidget *tag = page->findChild<QWidget *>(QStringLiteral("editMenuRow_%1").arg(int(BillEditMenu::tag)));
    ASSERT_NE(tag, nullptr);
    tag->setFocus(Qt::TabFocusReason);
    // Alt+Up gives tag, time, member. The two Alt+Down presses that follow give time, tag, member
    // and then time, member, tag.
    QTest::keyClick(tag, Qt::Key_Up, Qt::AltModifier);
    QWidget *moved = QApplication::focusWidget();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->objectName(), tag->objectName()) << "the keyboard stays on the moved row";
    QTest::keyClick(moved, Qt::Key_Down, Qt::AltModifier);
    // The key goes to whichever widget has the focus, so the final order is reached only if the
    // focus followed the row on the previous move as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(page->menus(), (QList<BillEditMenu> {BillEditMenu::time, BillEditMenu::member, BillEditMenu::tag}));

    // The queued answer stands in for the user's entry in the number dialog, and 30.9 has to
    // arrive in storage as 30.
    numbers.answers = {30.9};
    awaitTask(page->chooseButtonHeight());
    page->setMultiLine(true);
    page->resetButtonColor();
    EXPECT_FALSE(page->buttonColor().has_value());

    QWidget *save = page->findChild<QWidget *>(QStringLiteral("editMenuSave"));
    ASSERT_NE(save, nullptr);
    // The named widget may be only a wrapper, so the key is sent to a child that accepts Tab focus
    // if there is one, then to the focus proxy, and otherwise to the widget itself.
    QWidget *button = save->focusProxy() ? save->focusProxy() : save;
    for (QWidget *child : save->findChildren<QWidget *>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            button = child;
    }
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    drainEvents();
    const Json stored = storedBillSetting();
    EXPECT_EQ(stored["editMenu"], (Json {"time", "member", "tag"}));
    EXPECT_EQ(stored["menuButtonHeight"], 30);
    EXPECT_EQ(stored["menuMultiLine"], true);
    EXPECT_FALSE(stored.contains("menuColor")) << "the reset colour follows the theme again";
}

// Rows start as time, tag, member, fav. Dropping time on the lower half of member places it after
// that row, giving tag, member, time, fav.
TEST_F(BillSettingEditMenuPageTest, ARowDraggedByItsHandleLandsWhereItIsDropped)
{
    storeMenus({BillEditMenu::time, BillEditMenu::tag, BillEditMenu::member, BillEditMenu::fav});
    BillSettingEditMenuPage page(true);
    page.resize(420, 1600);
    page.show();
    drainEvents();
    const auto rowOf = [&](BillEditMenu menu) {
        return page.findChild<QWidget *>(QStringLiteral("editMenuRow_%1").arg(int(menu)));
    };
    // The release is sent to the handle even though it happens over another row. The drop point is
    // therefore converted from the member row to global and then to the handle's own coordinates.
    QWidget *handle = page.findChild<QWidget *>(QStringLiteral("dragHandle_%1").arg(int(BillEditMenu::time)));
    ASSERT_NE(handle, nullptr);
    QWidget *member = rowOf(BillEditMenu::member);
    // Dropped on the lower half of "member": after it.
    const QPoint drop = handle->mapFromGlobal(member->mapToGlobal(QPoint(10, member->height() * 3 / 4)));
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, drop);
    ASSERT_TRUE(processEventsUntil([&] { return page.menus().first() != BillEditMenu::time; }));
    EXPECT_EQ(page.menus(), (QList<BillEditMenu> {BillEditMenu::tag, BillEditMenu::member, BillEditMenu::time,
                                                  BillEditMenu::fav}));

    // The last row is used because a drag 200 pixels upwards would visibly move it if the text
    // area could start one.
    QWidget *text = rowOf(BillEditMenu::fav);
    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(60, -200));
    // Pending events run before the check, so a move that was merely delayed would still be
    // caught.
    drainEvents();
    EXPECT_EQ(page.menus().last(), BillEditMenu::fav) << "only the handle drags";
}

TEST_F(BillSettingEditMenuPageTest, RemovingEveryOptionSavesAnEmptyList)
{
    BillSettingEditMenuPage page(true);
    // The loop runs over a copy, because hideMenu takes entries out of the list being walked.
    for (const BillEditMenu menu : QList<BillEditMenu>(page.menus()))
        page.hideMenu(menu);
    EXPECT_EQ(page.disableMenus().size(), 16);
    page.onSave();
    // An empty choice has to be stored as an empty array, not as null or a missing key, and the
    // profile in memory must agree with it.
    EXPECT_EQ(storedBillSetting()["editMenu"], Json::array());
    EXPECT_TRUE(DataCenter::instance().profile().get().bill_setting.editMenu.isEmpty());
}

} // namespace

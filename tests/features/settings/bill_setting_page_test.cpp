// The bill settings page: its switches and choices against the stored
// profile and the fake server, the receipt entrance, the personalization
// editor with the main window's flag, and the sidebar pins dialog.
#include "features/settings/bill_setting_page.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "core/managers/kv_manager.h"
#include "features/settings/sidebar_pinned_entries_dialog.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/profile_server.h"
#include "support/recording_toasts.h"
#include "support/shell_route.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Reads the profile from the key-value store and not from DataCenter, so a test can tell a value
// that was written from one that only changed in memory.
Json storedProfile()
{
    return KeyValueStore::instance().read(QStringLiteral("kStorageProfile"));
}

class BillSettingPageTest : public SettingsDatabaseTest
{
protected:
    // The page goes before the base class tears down, so no live page is left to react to what
    // that step changes.
    void TearDown() override
    {
        page.reset();
        SettingsDatabaseTest::TearDown();
    }

    // Events are drained before returning, so work the page queues while it is built or shown has
    // run by the time a test looks. A test that needs the state before that work must build the
    // page itself.
    BillSettingPage &open()
    {
        page = std::make_unique<BillSettingPage>(window.get());
        window.get()->layout()->addWidget(page.get());
        page->show();
        drainEvents();
        return *page;
    }
    // Without a template argument this looks for a settings row; a switch needs its own type
    // named. findChild gives null when no child has both the type and the name.
    template<class T = MyListTile> T *find(const QString &name) const { return page->findChild<T *>(name); }

    // Presses the entry `text` of the open action sheet with the keyboard.
    void answerSheetByKeyboard(const QString &text)
    {
        auto *sheet = window.settledView<ActionSheetView>();
        // ASSERT and FAIL leave only this helper, not the test that called it, which goes on with
        // its own expectations.
        ASSERT_NE(sheet, nullptr);
        // An entry matches when its joined label texts contain `text`, so the first such button
        // wins; a text that is also part of an earlier entry would pick that one.
        for (ZyTextButton *button : sheet->itemButtons()) {
            if (labelTexts(button).join(u' ').contains(text)) {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
                // The key press is not the end of the choice: the sheet has to be gone and the
                // queued events handled before the caller compares values or opens the next sheet.
                window.waitUntilClear();
                drainEvents();
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }

    // Declared before `page` and so destroyed after it. In the other order the window would delete
    // the page as its child and the unique_ptr would delete it again.
    DialogTestWindow window;
    std::unique_ptr<BillSettingPage> page;
};

TEST_F(BillSettingPageTest, SwitchesWriteTheProfileSendItAndShowTheValueAtOnce)
{
    ProfileServer server;
    open();
    // Each row ties a switch to its key in the stored JSON and to its C++ field; the member
    // pointer lets one loop read all four. The keys are spelt as they are stored, "twoDeciaml"
    // included.
    const struct
    {
        const char *row;
        const char *key;
        bool BillSetting::*field;
    } cases[] = {
        {"settingRow_twoDecimal", "twoDeciaml", &BillSetting::twoDeciaml},
        {"settingRow_billTime", "billTime", &BillSetting::billTime},
        {"settingRow_newline", "newline", &BillSetting::newline},
        {"settingRow_historyRemark", "historyRemark", &BillSetting::historyRemark},
    };
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // The old value is read, not assumed, so a row works for a setting that starts on as well
        // as for one that starts off. `.*` binds weaker than `.`, so the section is reached first
        // and the field after it.
        const bool before = DataCenter::instance().profile().get().bill_setting.*c.field;
        auto *toggle = find<ZyCupertinoSwitch>(QString::fromLatin1(c.row) + QStringLiteral("Switch"));
        ASSERT_NE(toggle, nullptr);
        clickCentre(toggle);
        // The profile, the switch and the store are compared before the request is waited for:
        // none of them may depend on the server's answer.
        EXPECT_EQ(DataCenter::instance().profile().get().bill_setting.*c.field, !before);
        EXPECT_EQ(toggle->value(), !before) << "the switch follows the profile";
        EXPECT_EQ(storedProfile()["bill_setting"][c.key], !before) << "stored locally at once";
        ++sent;
        // One request for each click: the total must equal the number of switches pressed so far,
        // so the fourth row waits for a total of four.
        ASSERT_TRUE(processEventsUntil([&] { return server.requests().size() == sent; }));
        const Json body = server.requests().last();
        EXPECT_EQ(body["bill_setting"][c.key], !before) << "the changed section goes whole";
        // The cards travel as a string that holds a JSON array, so an empty list is the text []
        // and not an array value.
        EXPECT_EQ(body["cards"], "[]");
    }
}

TEST_F(BillSettingPageTest, ARefusedOrSignedOutSynchronisationKeepsTheValue)
{
    ProfileServer server;
    open();
    auto *toggle = find<ZyCupertinoSwitch>(QStringLiteral("settingRow_newlineSwitch"));
    // Set before the click, since the click starts the request that this refusal has to answer.
    server.answer(false);
    clickCentre(toggle);
    // The toast is the sign that the refusal has arrived. Only after it does an unchanged value
    // show that nothing was rolled back.
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.messages.isEmpty(); }));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("服务器忙")});
    EXPECT_TRUE(DataCenter::instance().profile().get().bill_setting.newline) << "the refusal keeps the local value";
    EXPECT_TRUE(toggle->value());

    ProfileServer::signIn(false);
    // Counted after the refused request, so that one is not taken for a new one. The next click
    // turns newline from true back to false, in memory and in the store.
    const qsizetype sent = server.requests().size();
    clickCentre(toggle);
    drainEvents();
    EXPECT_FALSE(DataCenter::instance().profile().get().bill_setting.newline);
    EXPECT_FALSE(storedProfile()["bill_setting"]["newline"].get<bool>());
    EXPECT_EQ(server.requests().size(), sent) << "nothing is sent while signed out";
}

TEST_F(BillSettingPageTest, TheSeparatorIsChosenByKeyboardAndOnlyAChangeIsWritten)
{
    ProfileServer server;
    open();
    auto *row = find(QStringLiteral("settingRow_amountGroup"));
    ASSERT_NE(row, nullptr);
    // The row takes the focus again for each press, as the sheet opened in between may have left
    // it elsewhere.
    const auto pressEnter = [&] {
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
    };

    pressEnter();
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet->itemButtons().first(), Qt::Key_Escape);
    window.waitUntilClear();
    pressEnter();
    answerSheetByKeyboard(QStringLiteral("千分位"));
    // Gives a request that should not exist the chance to arrive; looking at the list at once
    // would prove little.
    drainEvents();
    EXPECT_TRUE(server.requests().isEmpty()) << "cancelling or choosing the stored style writes nothing";

    pressEnter();
    // This style differs from the stored one, so a request follows. A total of exactly 1 also
    // shows that the two earlier openings sent nothing late. The JSON holds the style as its
    // number, here 2.
    answerSheetByKeyboard(QStringLiteral("万分位"));
    EXPECT_EQ(DataCenter::instance().profile().get().bill_setting.amountGroupStyle, AmountGroupStyle::tenThousand);
    EXPECT_EQ(storedProfile()["bill_setting"]["amountGroupStyle"], 2);
    ASSERT_TRUE(processEventsUntil([&] { return server.requests().size() == 1; }));
    EXPECT_TRUE(labelTexts(row).contains(QStringLiteral("万分位")));
}

TEST_F(BillSettingPageTest, TabReachesEveryRowAndSwitch)
{
    open();
    const QList<QWidget *> chain = tabChainInside(page.get());
    int rows = 0;
    for (MyListTile *tile : page->findChildren<MyListTile *>()) {
        // A row with a tap handler takes the focus itself; a row without one must contain a switch
        // that does. A row with neither fails at the next check.
        QWidget *control = tile->options().onTap ? static_cast<QWidget *>(tile) : tile->findChild<ZyCupertinoSwitch *>();
        ASSERT_NE(control, nullptr) << tile->objectName().toStdString();
        EXPECT_TRUE(chain.contains(control)) << tile->objectName().toStdString();
        ++rows;
    }
    // 5 + 6 + 6 = 17. A new row changes this sum, while the loop above already tests it for Tab.
    EXPECT_EQ(rows, 17) << "five menus, six more theme rows and six other rows";
}

TEST_F(BillSettingPageTest, TheReceiptEntranceIsStoredAsOneOrZero)
{
    // Written and waited for before open(), because the switch takes its first state from the
    // stored value.
    awaitTask(KVManager::instance().write(QString::fromLatin1(BillSettingPage::kReceiptEntranceKey), "yes"));
    open();
    auto *toggle = find<ZyCupertinoSwitch>(QStringLiteral("settingRow_receiptEntranceSwitch"));
    EXPECT_TRUE(toggle->value()) << "\"yes\" reads as on";
    // The switch starts on, so the first click has to store 0 and the second 1. The old "yes" is
    // not written back.
    for (const char *expected : {"0", "1"}) {
        clickCentre(toggle);
        // The write may still be under way after the click; reading at once could find the former
        // value.
        awaitTask(KVManager::instance().waitForPendingWrites());
        EXPECT_EQ(KVManager::instance().read<QString>(QString::fromLatin1(BillSettingPage::kReceiptEntranceKey)),
                  QString::fromLatin1(expected));
        EXPECT_EQ(page->receiptEntrance().get(), QLatin1String(expected) == u"1");
    }
}

TEST_F(BillSettingPageTest, StoredIndexesOutsideTheTitleListsShowTheFirstTitle)
{
    // Index 4 still finds the fifth bill style, while 5 and -1 give the first title. The type
    // chooser has three titles, so 2 is its last and 3 falls back.
    const struct
    {
        QStringList titles;
        int index;
        const char *expected;
    } cases[] = {
        {BillSetting::billStyleTitles(), 4, "时间轴"}, {BillSetting::billStyleTitles(), 5, "默认"},
        {BillSetting::billStyleTitles(), -1, "默认"},  {BillSetting::typeChooseStyleTitles(), 2, "瀑布流"},
        {BillSetting::typeChooseStyleTitles(), 3, "弹窗"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingSheetRows::titleAt(c.titles, c.index), QString::fromUtf8(c.expected)) << c.index;

    // The profile is set before open(), so the page is built from indexes beyond their lists: 9
    // for the bill style and 7 for the type chooser.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.billStyle = 9;
    PcSetting desktop;
    desktop.typeChooseStyle = 7;
    profile.ext_setting.pcSetting = desktop;
    profile.icon_decoration = 2;
    profile.icon_style = IconStyle::threeD;
    DataCenter::instance().profile().set(profile);
    open();
    EXPECT_TRUE(labelTexts(find(QStringLiteral("settingRow_billStyle"))).contains(QStringLiteral("默认")));
    EXPECT_TRUE(labelTexts(find(QStringLiteral("settingRow_typeChoose"))).contains(QStringLiteral("弹窗")));
    // This row joins two settings in one text, the decoration first and the style after the comma.
    EXPECT_TRUE(labelTexts(find(QStringLiteral("settingRow_iconStyle"))).contains(QStringLiteral("圆形, 3d")));
}

TEST_F(BillSettingPageTest, APendingMenuKeyOpensTheEditorAndTheShellFlagFollowsAfterTheFrame)
{
    ShellRoute route;
    HomeShellController &shell = route.controller();
    shell.pendingPersonalizationMenuKey.set(QStringLiteral("nonsense"));
    open();
    EXPECT_FALSE(page->isEditorOpen());
    EXPECT_EQ(shell.pendingPersonalizationMenuKey.get(), QStringLiteral("nonsense")) << "a key that names no menu stays";

    // The first page is destroyed and its events drained, so nothing it queued can be taken for
    // the work of the second one.
    page.reset();
    drainEvents();
    shell.pendingPersonalizationMenuKey.set(QStringLiteral("language"));
    // Built by hand because open() drains events: the check below must still see the shell flag
    // false, before the queued write has run.
    page = std::make_unique<BillSettingPage>(window.get());
    window.get()->layout()->addWidget(page.get());
    page->show();
    ASSERT_TRUE(page->isEditorOpen());
    EXPECT_EQ(page->editor()->shownMenu(), PersonalizationMenu::language);
    EXPECT_TRUE(find(QStringLiteral("settingRow_language"))->options().selected);
    EXPECT_FALSE(find(QStringLiteral("settingRow_color"))->options().selected);
    // A key that names a menu is used up once it has opened the editor, so a later page does not
    // open it again.
    EXPECT_FALSE(shell.pendingPersonalizationMenuKey.get().has_value());
    EXPECT_FALSE(shell.personalizationEditorOpen.get()) << "written after the frame, not while building";
    ASSERT_TRUE(processEventsUntil([&] { return shell.personalizationEditorOpen.get(); }));

    page->closeEditor();
    ASSERT_TRUE(processEventsUntil([&] { return !shell.personalizationEditorOpen.get(); }));
    EXPECT_FALSE(find(QStringLiteral("settingRow_language"))->options().selected);

    page->openMenu(PersonalizationMenu::font);
    // The flag has to be true again first; otherwise its later false would not show that
    // destroying the page cleared it.
    ASSERT_TRUE(processEventsUntil([&] { return shell.personalizationEditorOpen.get(); }));
    page.reset();
    EXPECT_TRUE(shell.personalizationEditorOpen.get());
    ASSERT_TRUE(processEventsUntil([&] { return !shell.personalizationEditorOpen.get(); }))
        << "leaving the page clears the flag after the frame";
}

// Keeps the dialog's own order, so a comparison checks the order of the pins as well as the
// choice.
QStringList pinnedNames(const SidebarPinnedEntriesDialog &dialog)
{
    QStringList names;
    for (const MoreEntry entry : dialog.selected())
        names.append(MoreEntries::name(entry));
    return names;
}

TEST_F(BillSettingPageTest, ThePinsDialogReadsOnlyEntriesOnceAndStoresItsListOnConfirm)
{
    const QString key = QString::fromLatin1(HomeShellController::kPinnedEntriesKey);
    // The unknown name, the number and the null are skipped and the second "loan" is dropped,
    // which leaves loan, tag. The braces make a JSON array, since the elements are not key and
    // value pairs.
    KeyValueStore::instance().write(key, Json {"loan", "nope", 3, "tag", "loan", nullptr});
    {
        SidebarPinnedEntriesDialog dialog(SidebarPinnedEntriesDialog::readPinnedEntries());
        EXPECT_EQ(pinnedNames(dialog), (QStringList {QStringLiteral("loan"), QStringLiteral("tag")}));
        // loan is already pinned, so adding it changes nothing; member goes to the end and loan is
        // taken out: [loan, tag], then [loan, tag, member], then [tag, member].
        dialog.add(MoreEntry::loan);
        dialog.add(MoreEntry::member);
        dialog.remove(MoreEntry::loan);
        dialog.confirm();
        EXPECT_EQ(KeyValueStore::instance().read(key), (Json {"tag", "member"})) << "without a main window: the store";
    }

    // Json::array() stores a list that is present but empty; `Json {}` would store null.
    KeyValueStore::instance().write(key, Json::array());
    SidebarPinnedEntriesDialog empty(SidebarPinnedEntriesDialog::readPinnedEntries());
    auto *placeholder = empty.findChild<QLabel *>(QStringLiteral("sidebarPinnedEmpty"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("（空）"));
    // Counted by the "add_" prefix, as the dialog has other icon buttons too, such as the
    // "remove_" ones for pinned entries.
    int addButtons = 0;
    for (const ZyIconButton *button : empty.findChildren<ZyIconButton *>())
        addButtons += button->objectName().startsWith(u"add_") ? 1 : 0;
    EXPECT_EQ(addButtons, 18);
}

TEST_F(BillSettingPageTest, UnpinningTheCurrentMoreEntryHighlightsMore)
{
    ShellRoute route;
    HomeShellController &shell = route.controller();
    shell.saveSidebarPinnedMoreEntries({MoreEntry::tag, MoreEntry::loan});
    // tag is pinned and becomes the current entry. It has an item of its own in the sidebar, so
    // More is not highlighted.
    awaitTask(shell.changeMoreEntry(MoreEntry::tag));
    EXPECT_FALSE(shell.highlightMorePaneItem.get());
    SidebarPinnedEntriesDialog dialog(SidebarPinnedEntriesDialog::readPinnedEntries());
    EXPECT_EQ(pinnedNames(dialog), (QStringList {QStringLiteral("tag"), QStringLiteral("loan")}));
    clickCentre(dialog.findChild<ZyIconButton *>(QStringLiteral("remove_tag")));
    // With a main window present the new list reaches its controller. tag is still the current
    // entry but has lost its item, so the highlight moves to More.
    dialog.confirm();
    EXPECT_EQ(shell.sidebarPinnedMoreEntries.get(), QList<MoreEntry> {MoreEntry::loan});
    EXPECT_TRUE(shell.highlightMorePaneItem.get());
}

} // namespace

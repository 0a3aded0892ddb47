// The settings pane: which content each entry and function shows, the
// selection shared with the main window, the account entry behind the sign-in,
// the version check, the other panel's server line and cache, and the log export.
#include "features/settings/setting_page.h"

#include "app/data_center.h"
#include "common/app_folders.h"
#include "common/app_settings.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "core/controllers/user_controller.h"
#include "features/functions/bill/bill_type_category_pages.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/currency/currency_manager_page.h"
#include "features/functions/template_bill/template_bill_manager_page.h"
#include "features/settings/backup_page.h"
#include "features/settings/bill_default_params_page.h"
#include "features/settings/bill_setting_edit_menu_page.h"
#include "features/settings/bill_setting_page.h"
#include "features/settings/contact_us_page.h"
#include "features/settings/export_manager_page.h"
#include "features/settings/setting_about_panel.h"
#include "features/settings/setting_other_panel.h"
#include "features/settings/setting_security_panel.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/reference_aes_crypt.h"
#include "support/scripted_save_dialog.h"
#include "support/settings_database_test.h"
#include "support/shell_route.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/my_list_tile.h"
#include "widgets/user_file_save.h"
#include "widgets/zy_text_button.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

using SettingPageTest = SettingsDatabaseTest;

// The cast gives null both for a page of another type and for no content at all, so either case
// counts as not shown.
template<class Page> bool shows(const SettingPage &page)
{
    return qobject_cast<Page *>(page.content()) != nullptr;
}

TEST_F(SettingPageTest, EveryEntryAndFunctionShowsItsPage)
{
    ShellRoute route;
    // With user 7 signed in, the account entry opens its pane directly instead of going through
    // the login.
    signInForTest(7);
    SettingPage page;
    // The account entry comes last on purpose: the function loop below expects it to be the entry
    // still selected behind each function. Its pane is told by object name, the others by their
    // type.
    const std::vector<std::pair<SettingEntry, std::function<bool()>>> entries {
        {SettingEntry::backup, [&] { return shows<BackupPage>(page); }},
        {SettingEntry::exportBills, [&] { return shows<ExportManagerPage>(page); }},
        {SettingEntry::security, [&] { return shows<SettingSecurityPanel>(page); }},
        {SettingEntry::other, [&] { return shows<SettingOtherPanel>(page); }},
        {SettingEntry::contact, [&] { return shows<ContactUsPage>(page); }},
        {SettingEntry::about, [&] { return shows<SettingAboutPanel>(page); }},
        {SettingEntry::billMore, [&] { return shows<BillSettingPage>(page); }},
        {SettingEntry::account, [&] { return page.content()->objectName() == QStringLiteral("settingAccountPane"); }},
    };
    for (const auto &[entry, check] : entries) {
        awaitTask(page.tapEntry(entry));
        EXPECT_TRUE(check()) << int(entry);
        // A tap has to reach the controller shared with the main window, not just the page's own
        // selection.
        EXPECT_EQ(route.controller().currentSettingEntry.get(), entry);
        EXPECT_TRUE(page.entryTile(entry)->options().selected) << int(entry);
    }
    const std::vector<std::pair<FuncInfo, std::function<bool()>>> funcs {
        {FuncInfo::currency, [&] { return shows<CurrencyManagerPage>(page); }},
        {FuncInfo::templates, [&] { return shows<TemplateBillManagerPage>(page); }},
        {FuncInfo::book_type, [&] { return shows<BillTypeBookManagerPage>(page); }},
        {FuncInfo::type, [&] { return shows<BillTypeManagerPage>(page); }},
        {FuncInfo::menus, [&] { return shows<BillSettingEditMenuPage>(page); }},
        {FuncInfo::def_params, [&] { return shows<BillDefaultParamsPage>(page); }},
    };
    // tapFunc is not awaited, so the content must already have changed when it returns. An entry
    // tap is a task, as the account entry may have to wait for a login.
    for (const auto &[func, check] : funcs) {
        page.tapFunc(func);
        EXPECT_TRUE(check()) << int(func);
        EXPECT_EQ(page.selectedFunc(), func);
        EXPECT_EQ(page.selectedEntry(), SettingEntry::account) << "the entry stays behind the function";
        EXPECT_TRUE(page.funcTile(func)->options().selected);
        // Selected and highlighted differ here: the entry is still the selected one, but just the
        // function's row is drawn as selected.
        EXPECT_FALSE(page.entryTile(SettingEntry::account)->options().selected);
    }
}

TEST_F(SettingPageTest, FollowsTheMainWindowEvenToTheSameEntryWhileAFunctionShows)
{
    ShellRoute route;
    HomeShellController &shell = route.controller();
    // Set before the page exists, so the page has to take its first content from the controller
    // and not from a change it hears of.
    shell.currentSettingEntry.set(SettingEntry::security);
    SettingPage page;
    ASSERT_TRUE(shows<SettingSecurityPanel>(page));

    page.tapFunc(FuncInfo::def_params);
    ASSERT_TRUE(shows<BillDefaultParamsPage>(page));
    EXPECT_EQ(shell.currentSettingEntry.get(), SettingEntry::security);
    // Another page opens the entry that is already the selected one.
    awaitTask(HomeShellController::goToSettingEntry(SettingEntry::security));
    // The controller held security all along, so its value does not change here. A page that
    // listened for changed values alone would stay on the function.
    EXPECT_TRUE(shows<SettingSecurityPanel>(page));
    EXPECT_EQ(page.selectedFunc(), std::nullopt);

    awaitTask(shell.changeSettingEntry(SettingEntry::billMore));
    ASSERT_TRUE(shows<BillSettingPage>(page));
    // The shares are proportions: 2 to 3 leaves the second part 3/5 of the room, and 1 to 2 leaves
    // it 2/3.
    EXPECT_EQ(page.shares(), std::make_pair(2, 3));
    shell.personalizationEditorOpen.set(true);
    EXPECT_EQ(page.shares(), std::make_pair(1, 2)) << "the editor beside the list takes more room";
    // Leaving the entry must also close the editor flag in the controller; otherwise the next page
    // would keep the 1 to 2 split.
    awaitTask(page.tapEntry(SettingEntry::other));
    EXPECT_FALSE(shell.personalizationEditorOpen.get());
    EXPECT_EQ(page.shares(), std::make_pair(2, 3));
}

TEST_F(SettingPageTest, TheAccountEntryWaitsForTheSignInAndKeepsThePreviousEntryWithoutOne)
{
    ShellRoute route;
    // User id 0 stands for nobody signed in, which is why the account entry asks for a login
    // below.
    signInForTest(0);
    int logins = 0;
    bool signIn = false;
    // Stands in for the login window. It reads signIn at each call, so the same function first
    // acts as a login given up and later as one that succeeds with user 42.
    homeShellServices().openLoginAndWait = [&]() -> QCoro::Task<> {
        ++logins;
        if (signIn)
            signInForTest(42);
        co_return;
    };
    SettingPage page;
    // Backup is opened first so that there is a previous entry to stay on when the login brings no
    // user.
    awaitTask(page.tapEntry(SettingEntry::backup));
    awaitTask(page.tapEntry(SettingEntry::account));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(page.selectedEntry(), SettingEntry::backup);
    EXPECT_TRUE(shows<BackupPage>(page));

    signIn = true;
    awaitTask(page.tapEntry(SettingEntry::account));
    // The second tap asks again because the first login left nobody signed in, which brings the
    // count to 2.
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(page.selectedEntry(), SettingEntry::account);
    // Signed in, the pane holds the profile page with the user's id.
    auto *uid = page.content()->findChild<QLabel *>(QStringLiteral("ProfileIdText"));
    ASSERT_NE(uid, nullptr);
    // The shown id is the prefix MT followed by the user id, so user 42 reads MT42.
    EXPECT_EQ(uid->text(), QStringLiteral("MT42"));
}

TEST_F(SettingPageTest, TheArrowKeysWalkTheRowsAndEnterOpensOne)
{
    ShellRoute route;
    DialogTestWindow window;
    // The page is put in a window and shown because the test follows the real keyboard focus,
    // which a hidden widget does not get.
    auto *page = new SettingPage(window.get());
    page->resize(1000, 700);
    page->show();
    page->entryTile(SettingEntry::backup)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page->entryTile(SettingEntry::exportBills));
    // Two steps down from the export row pass the security row and land on templates, the first
    // row reached in the function card. One step up is then security again, which is the page that
    // Return opens below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page->funcTile(FuncInfo::templates)) << "into the function card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return only starts the opening, and nothing here holds a task to await, so the test runs the
    // event loop until the content has changed.
    EXPECT_TRUE(processEventsUntil([&] { return qobject_cast<SettingSecurityPanel *>(page->content()) != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(page->content()->isAncestorOf(QApplication::focusWidget())) << "Tab goes into the content";
}

// The version check: nothing until it ends, then the name with the mark when
// a newer version exists; a failed check shows no mark and turns the badge off.
TEST_F(SettingPageTest, TheVersionRowShowsTheCheckOnceItEnded)
{
    ShellRoute route;
    HomeShellController &shell = route.controller();
    const QString version = DataCenter::instance().getPackageInfo().version;
    // For a check that throws, available holds the expected outcome, which is false.
    struct Case
    {
        bool throws;
        bool available;
    };
    // The text is the version with a v in front. An empty version gives an empty text even when an
    // update exists, so a lone v is never shown.
    EXPECT_EQ(SettingAboutPanel::versionLabelText({QStringLiteral("2.4.0"), false}), QStringLiteral("v2.4.0"));
    EXPECT_EQ(SettingAboutPanel::versionLabelText({QString(), true}), QString());
    for (const Case &c : {Case {false, true}, Case {false, false}, Case {true, false}}) {
        // The badge starts as the opposite of what the case expects, so a check that never touched
        // it would fail. With available true it starts off and must come on; after a failure it
        // starts on and must go off.
        shell.syncUpdateBadgeState(!c.available);
        bool release = false;
        VersionMenuCheck check;
        check.start([&]() -> QCoro::Task<bool> {
            // Holds the check open until the test lets go, which gives time to look at the panel
            // while there is no result yet.
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (c.throws)
                throw std::runtime_error("offline");
            co_return c.available;
        });
        // The panel is built while the check is already running, so it has to pick up a result
        // that arrives later.
        SettingAboutPanel panel(&check);
        EXPECT_EQ(panel.versionText(), QString()) << "nothing before the check ends";
        EXPECT_FALSE(panel.showsNewVersionMark());
        release = true;
        // A check that threw also ends up with a state, so this wait finishes in all three cases.
        ASSERT_TRUE(processEventsUntil([&] { return check.state().has_value(); }));
        EXPECT_EQ(panel.versionText(), SettingAboutPanel::versionLabelText({version, c.available}));
        EXPECT_EQ(panel.showsNewVersionMark(), c.available);
        EXPECT_EQ(shell.hasUpdate.get(), c.available);
    }
}

TEST_F(SettingPageTest, TheServerLineShowsTheChoiceMadeAndAutomaticRemovesIt)
{
    DialogTestWindow window;
    auto *panel = new SettingOtherPanel(window.get());
    panel->show();
    // Starts from automatic, so the first case has to write a value of its own.
    DataCenter::instance().setUploadOverseas(std::nullopt);
    // press is the index of the button in the sheet, and -1 means closing it with Escape. The
    // order matters: the Escape case follows the choice of 国内 and must leave that in place, and
    // automatic comes last so that the check after the loop finds the key gone.
    const struct
    {
        int press;
        std::optional<bool> stored;
        const char *shown;
    } cases[] = {{1, true, "海外"}, {2, false, "国内"}, {-1, false, "国内"}, {0, std::nullopt, "自动"}};
    for (const auto &c : cases) {
        // The task stays pending while the sheet is open. Awaiting it here would block, because
        // the press that ends it comes later in this same function.
        QCoro::Task<> choosing = panel->chooseServerLine();
        auto *sheet = window.settledView<ActionSheetView>();
        ASSERT_NE(sheet, nullptr);
        if (c.press >= 0)
            clickCentre(sheet->itemButtons().at(c.press));
        else
            window.pressEscape();
        awaitTask(std::move(choosing));
        window.waitUntilClear();
        EXPECT_EQ(SettingOtherPanel::storedUploadOverseas(), c.stored);
        EXPECT_EQ(panel->serverLineText(), QString::fromUtf8(c.shown));
    }
    // Automatic is kept as a missing key and not as a third value, so storing something for it
    // would break the way back to nullopt.
    EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(SettingOtherPanel::kUploadOverseasKey)));
}

TEST_F(SettingPageTest, TheCacheRowMeasuresTheTemporaryFolderAndClearingKeepsWhatLinksLeadTo)
{
    const QString temporary = appTemporaryPath();
    FileUtil::delDir(temporary, false);
    // mkpath creates the missing parents too, so this works whether or not the temporary folder
    // itself outlived the clearing above.
    QDir(temporary).mkpath(QStringLiteral("nested/deeper"));
    // ASSERT_TRUE returns from the function it stands in, which must be void. Here that is the
    // lambda, so a file that can't be opened marks the test as failed but does not end it.
    const auto write = [](const QString &path, qsizetype bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    };
    // The two files make 1000 + 123457 = 124457 bytes. One lies two folders down, so a sum of the
    // top level alone would come out at 1000.
    write(temporary + QStringLiteral("/a.bin"), 1000);
    write(temporary + QStringLiteral("/nested/deeper/b.bin"), 123457);
    QTemporaryDir outside;
    const QString kept = outside.filePath(QStringLiteral("kept.bin"));
    write(kept, 10);
    // The link leads to a folder with a file of 10 bytes. Neither the size nor the clearing may go
    // through it: the sum stays at 124457, and kept.bin must still exist at the end.
    ASSERT_TRUE(QFile::link(outside.path(), temporary + QStringLiteral("/outside")));

    QProcess du;
    // du prints the size, a tab and the path, so the first field is the number of bytes.
    du.start(QStringLiteral("du"), {QStringLiteral("-sb"), QStringLiteral("--apparent-size"), temporary});
    ASSERT_TRUE(du.waitForFinished(30000));
    const qint64 duBytes = QString::fromUtf8(du.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toLongLong();
    // du counts the folders themselves too; the files are what the row sums.
    QProcess files;
    // arg fills in %1 only and leaves %s for find, because a place marker needs a digit. With
    // -type f the link is not counted, and find does not follow it either.
    files.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                       QStringLiteral("find '%1' -type f -printf '%s\\n' | awk '{s+=$1} END {print s}'")
                                           .arg(temporary)});
    ASSERT_TRUE(files.waitForFinished(30000));
    const qint64 fileBytes = files.readAllStandardOutput().trimmed().toLongLong();
    EXPECT_GE(duBytes, fileBytes);
    // The expected size comes from system tools, so an error in the program's own walk through the
    // folders can't hide in both numbers.
    EXPECT_EQ(qint64(FileUtil::getTotalSizeOfFilesInDir(temporary)), fileBytes);

    SettingOtherPanel panel;
    EXPECT_EQ(panel.cacheText(), FileUtil::renderSize(fileBytes));
    panel.clearCache();
    // An emptied folder has a text of its own instead of a size of zero.
    EXPECT_EQ(panel.cacheText(), QStringLiteral("一尘不染"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("清理完成"));
    EXPECT_TRUE(QDir(temporary).exists());
    // System is in the filter because Qt lists broken links under it, and Hidden because of names
    // that begin with a dot. Without them a leftover of either kind would pass for an empty
    // folder.
    EXPECT_TRUE(QDir(temporary).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden));
    EXPECT_TRUE(QFile::exists(kept)) << "a link inside is removed, never followed";
}

TEST_F(SettingPageTest, TheExportedLogIsTheFlushedLogUnderTheBackupPassword)
{
    FileLogger::instance().log(QStringLiteral("settings log export line"));
    FileLogger::instance().flushLogs();
    // The log file may appear some time after flushLogs returns, so the test waits for it before
    // it makes a copy.
    ASSERT_TRUE(processEventsUntil([] { return QFile::exists(FileLogger::instance().getLogFilePath()); }));
    const std::optional<QString> copy = SettingAboutPanel::encryptedLogCopy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->endsWith(QStringLiteral(".log")));
    QFile log(FileLogger::instance().getLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is read after the copy was made, so the two match only if nothing is logged in
    // between.
    const QByteArray plain = log.readAll();
    QFile encrypted(*copy);
    ASSERT_TRUE(encrypted.open(QIODevice::ReadOnly));
    // An independent decryption is used because an encryption and decryption that share the same
    // mistake would still agree with each other.
    const std::optional<QByteArray> decrypted
        = reference_aes::referenceDecrypt(encrypted.readAll(), AppSettings::instance().backupFilePassword());
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(*decrypted, plain);
    EXPECT_TRUE(decrypted->contains("settings log export line"));

    // Without a log file there is nothing to copy: the result is nullopt, and the user is told so.
    QFile::remove(FileLogger::instance().getLogFilePath());
    EXPECT_EQ(SettingAboutPanel::encryptedLogCopy(), std::nullopt);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("没有日志"));
}

TEST_F(SettingPageTest, TheLogExportIsSavedWhereTheUserChooses)
{
    FileLogger::instance().log(QStringLiteral("saved log export line"));
    FileLogger::instance().flushLogs();
    ASSERT_TRUE(processEventsUntil([] { return QFile::exists(FileLogger::instance().getLogFilePath()); }));
    // saveTo is not set yet, so the first export meets a dialog that is closed without a choice.
    // The test keeps its own pointer to change the answer and read what was asked.
    auto dialog = std::make_shared<ScriptedSaveDialog>();
    PlatformRegistry::instance().registerPlugin(dialog);
    RecordingRevealer revealer;
    const QString cache = appTemporaryPath();
    // The .log files are compared with a list taken beforehand, not with an empty folder, so
    // copies that were there already do no harm.
    const auto cacheLogs = [&] { return QDir(cache).entryList({QStringLiteral("*.log")}, QDir::Files); };
    const QStringList logsBefore = cacheLogs();

    // Closed: nothing is written, nothing stays behind in the private folder.
    EXPECT_EQ(awaitTask(SettingAboutPanel::exportLog()), std::nullopt);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    // Even the cancelled export got as far as the dialog, so its suggested name and starting
    // folder can be checked.
    ASSERT_EQ(dialog->opened.size(), 1);
    EXPECT_TRUE(dialog->opened.last().suggestedName.startsWith(QStringLiteral("pimo_log_")));
    EXPECT_TRUE(dialog->opened.last().suggestedName.endsWith(QStringLiteral(".log")));
    EXPECT_EQ(dialog->opened.last().initialDirectory, UserFileSave::defaultFolder());
    EXPECT_EQ(cacheLogs(), logsBefore);

    QTemporaryDir folder;
    // The chosen name has no extension. The export adds one, so "my log" is saved as "my log.log",
    // and both the result and the message must carry that full path.
    dialog->saveTo = folder.filePath(QStringLiteral("my log"));
    const std::optional<QString> saved = awaitTask(SettingAboutPanel::exportLog());
    const QString expected = folder.filePath(QStringLiteral("my log.log"));
    ASSERT_EQ(saved, std::optional<QString>(expected));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已保存到: ") + expected);
    // One action in all: the cancelled export offered none, and the saved one offers to reveal its
    // file. Running it must hand over the final path with the added extension.
    ASSERT_EQ(toasts.actions.size(), 1);
    toasts.actions.last().run();
    EXPECT_EQ(revealer.revealed, QStringList {expected});
    // Read back by the reference decryption, not the program's own.
    QFile written(expected);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> plain
        = reference_aes::referenceDecrypt(written.readAll(), AppSettings::instance().backupFilePassword());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->contains("saved log export line"));
    // After a save the encrypted copy must be gone from the private folder as well, not just after
    // a cancel.
    EXPECT_EQ(cacheLogs(), logsBefore);
}

TEST_F(SettingPageTest, TheMenuKeyOnTheVersionRowOpensMaintenanceAndDataRepairAsksFirst)
{
    DialogTestWindow window;
    VersionMenuCheck check;
    check.start([]() -> QCoro::Task<bool> { co_return false; });
    auto *panel = new SettingAboutPanel(&check, window.get());
    panel->show();
    panel->versionTile()->setFocus();
    // The key goes to the version row itself, and the sheet opens although this check found no
    // newer version.
    QTest::keyClick(panel->versionTile(), Qt::Key_Menu);
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    // The first of the two items is the data repair. A change in their order would send the click
    // below to the other one.
    ASSERT_EQ(sheet->itemButtons().size(), 2);
    clickCentre(sheet->itemButtons().at(0));
    auto *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(labelTexts(question).contains(QStringLiteral("是否继续执行数据修复？")));
    EXPECT_TRUE(labelTexts(question).contains(QStringLiteral("请在官方开发人员指导下进行该操作")));
    // The repair is confirmed here; until then only the question is on screen.
    clickCentre(question->okButton());
    // The repair reports its end with a message, so the test waits for that text instead of
    // expecting it right after the click.
    ASSERT_TRUE(processEventsUntil([&] { return toasts.messages.contains(QStringLiteral("修复完成")); }));
    window.waitUntilClear();
}

} // namespace

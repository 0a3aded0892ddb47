// The contact and merchant screens over a fresh database: the editors'
// saves and their pictures, the choosers, the managers' lists and the
// figures of the detail pages.
#include "features/functions/contact/contact_edit_sheet.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/contact/contact_screens_install.h"
#include "features/functions/contact/group_detail_header.h"
#include "features/functions/contact/group_edit_form.h"
#include "features/functions/merchant/merchant_detail_page.h"
#include "features/functions/merchant/merchant_edit_dialog.h"
#include "features/functions/merchant/merchant_manager_page.h"

#include "app/app_navigator.h"
#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/keyed_timers.h"
#include "common/num_extension.h"
#include "common/own_image_files.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "core/controllers/contact_controller.h"
#include "core/controllers/merchant_controller.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_statistics.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/sheet/merchant_choose_sheet.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Shared ground for the screen tests: a fresh database, signed-in user 42, and a local fake server
// that takes uploads and deletions. Toasts are recorded rather than shown. The helpers create rows
// through the real managers and read them back, so a test compares what was stored and not just
// what a form says.
class ContactMerchantScreensTest : public FreshDatabaseTest
{
protected:
    // The base set-up comes first because the managers are initialised over the database it
    // prepares. The server's routes are in place before a test builds its first screen.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(CommonGroupManager::instance().init());
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        // 42 is also the first path segment of the upload addresses and of the old picture
        // addresses in the tests, so those pictures count as this user's own.
        signInForTest(42);
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
        // One upload route per kind of picture. The handler reads uploadStatus when a request
        // arrives, not when it is registered, so a test can let one upload fail with 500 and the
        // next succeed on the same route.
        for (const char *tag : {"group", "merchant"}) {
            server.on(QStringLiteral("PUT"), QStringLiteral("/42/%1/pic.webp").arg(QLatin1String(tag)),
                      [this](const FakeRequest &) { return FakeResponse {uploadStatus, {}, "text/plain"}; });
        }
        // Tickets name the same paths as the PUT routes above. The name is fixed, so address() can
        // tell beforehand what a saved row must hold.
        serveUploadTickets(server, [](QString tag, QString) { return QStringLiteral("/42/%1/pic.webp").arg(tag); });
        // The chooser's view type lives in the key-value store, outside the database, so a fresh
        // database does not reset it. Without this removal a test that switched to the list would
        // change the view the next one starts with.
        KeyValueStore::instance().remove(QString::fromLatin1(ContactChooseSheet::kViewTypeKey));
        installContactMerchantScreens();
    }
    void TearDown() override
    {
        // Whatever is still closing in the window finishes first, while the toast recorder and the
        // signed-in user are still in place.
        window.waitUntilClear();
        // The recorder is a member of the fixture and dies with it, so the global presenter must
        // let go of it here.
        setToastPresenter(nullptr);
        signInForTest(0);
        FreshDatabaseTest::TearDown();
    }

    // Stores one row through the manager and returns its id, or 0 if the manager gave none. In
    // these tests type 2 is a contact and type 4 a merchant; ext is the raw JSON text. Events are
    // drained before returning, so a screen built next starts from the settled state.
    static qint64 group(qint64 type, const QString &name, std::optional<QString> ext = std::nullopt,
                        std::optional<QString> icon = std::nullopt, bool archived = false)
    {
        CommonGroupBean row;
        row.type = type;
        row.name = name;
        row.ext = std::move(ext);
        row.icon = std::move(icon);
        if (archived)
            row.del = 1;
        // A stored row has an id above 0. The chooser's "不指定" entry uses 0 as its id, so a failed
        // save must not be mistaken for a contact.
        const qint64 id = CommonGroupManager::instance().updateGroup(row).cmgid.value_or(0);
        drainEvents();
        return id;
    }
    // The merchant's listed bills, loaded whole.
    static QList<BillBean> wholeList(qint64 merchant)
    {
        // Refunds are left out, as on the merchant's page, and loadAll asks for the rows in one go
        // instead of a page at a time. The result is the yardstick for the paged list and its
        // separately counted figures.
        BillQuery query;
        query.where.merchantIds = {merchant};
        query.excludeRefund = true;
        query.loadAll = true;
        return BillController::instance().queryBills(query);
    }
    // Its figures counted over those bills one by one.
    static MerchantBillFigures wholeFigures(qint64 merchant)
    {
        // Incomes raise billCount alone; expenses also raise expenseCount and the payout. The
        // payout adds realBaseAmount(), not the plain amount: a bill of 10.25 with 4.25 refunded
        // adds 6.00.
        MerchantBillFigures figures;
        for (const BillBean &bill : wholeList(merchant)) {
            ++figures.billCount;
            if (bill.income == BillKind::expense) {
                ++figures.expenseCount;
                figures.totalPayout += bill.realBaseAmount();
            }
        }
        return figures;
    }
    // The page in a window of its own, its first reads done.
    static bool shown(MerchantDetailPage &page)
    {
        // The list needs a real size and an exposed window before it paints and asks for rows. The
        // result is false if the window never became exposed, so callers assert it before looking
        // at the list.
        page.resize(420, 700);
        // Qualified, so the call is QWidget's own show() whatever the page class declares under
        // that name.
        page.QWidget::show();
        const bool exposed = QTest::qWaitForWindowExposed(&page);
        drainEvents();
        return exposed;
    }
    // Drains events first so that a save just made is visible, then returns the row by value: a
    // copy held by a test does not follow later changes. It is empty for an unknown id, so tests
    // dereference it just for rows they created.
    static std::optional<CommonGroupBean> stored(qint64 id)
    {
        drainEvents();
        return CommonGroupManager::instance().groupOf(id);
    }
    // Makes a real PNG under a random name in the app's temporary folder and registers it with
    // OwnImageFiles. Being registered is not enough for a sheet to upload or delete it: the avatar
    // test uses such a file both as a picked picture and as a path found in a stored row, and
    // expects different treatment.
    static QString pickedPicture()
    {
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(FileUtil::randomFileId() + QStringLiteral(".png"));
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        OwnImageFiles::remember(path);
        return path;
    }
    // Counts requests, not successes: an upload answered with 500 is counted too.
    int uploads(const char *tag) const
    {
        return int(server.requestsTo(QStringLiteral("/42/%1/pic.webp").arg(QLatin1String(tag))).size());
    }
    int deletions() const { return int(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).size()); }
    // The icon a row must hold after a successful upload: the server's base address plus the path
    // its ticket gave.
    QString address(const char *tag) const
    {
        return server.baseUrl() + QStringLiteral("/42/%1/pic.webp").arg(QLatin1String(tag));
    }

    HttpController &http = HttpController::instance();
    FakeServer server;
    // Pictures are deleted only on the application's own image host.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://images.example.com")};
    RecordingToasts toasts;
    DialogTestWindow window;
    // HTTP status answered to the next picture uploads; 200 unless a test changes it.
    int uploadStatus = 200;
};

TEST_F(ContactMerchantScreensTest, ContactSheetSavesTrimmedAndKeepsTheRemark)
{
    // A blank name is refused and nothing is stored.
    {
        ContactEditSheet sheet;
        // Spaces alone are trimmed to nothing, so this takes the same path as an empty name.
        sheet.form()->nameField()->setText(QStringLiteral("   "));
        EXPECT_FALSE(awaitTask(sheet.onSave()));
        EXPECT_EQ(toasts.messages.value(0), QStringLiteral("请输入联系人名字"));
        EXPECT_TRUE(CommonGroupManager::instance().allContacts().isEmpty());
    }
    // Only a name: type 2, trimmed, no picture, an empty extension.
    ContactEditSheet sheet;
    sheet.form()->nameField()->setText(QStringLiteral("  张三 "));
    // A phone typed and then emptied must leave no trace: the extension expected below is "{}",
    // not one with an empty phone in it.
    sheet.form()->phoneField()->setText(QStringLiteral("12"));
    sheet.form()->phoneField()->setText(QString());
    ASSERT_TRUE(awaitTask(sheet.onSave()));
    // The lambda drains events before reading, so the list can stay const and still include the
    // save just made.
    const QList<Contact> contacts = [] {
        drainEvents();
        return CommonGroupManager::instance().allContacts();
    }();
    ASSERT_EQ(contacts.size(), 1);
    EXPECT_EQ(contacts[0].group().type, 2);
    EXPECT_EQ(contacts[0].group().name, QStringLiteral("张三"));
    EXPECT_EQ(contacts[0].group().icon, std::nullopt);
    EXPECT_EQ(contacts[0].group().ext, QStringLiteral("{}"));

    // Editing the phone of a contact with a remark and a foreign key keeps both.
    const qint64 id = group(2, QStringLiteral("Bob"), QStringLiteral(R"({"remark":"old","wechat":"w"})"));
    // The sheet knows nothing of "wechat". It has to edit the extension it was given and not
    // rebuild it from its own fields, or the foreign key would be lost.
    ContactEditSheet edit(Contact(*stored(id)));
    edit.form()->phoneField()->setText(QStringLiteral(" 555 "));
    ASSERT_TRUE(awaitTask(edit.onSave()));
    // The comparison is on the exact text, so it also fixes the order: existing keys stay where
    // they were and the new phone, trimmed from " 555 ", goes last.
    EXPECT_EQ(stored(id)->ext, QStringLiteral(R"({"remark":"old","wechat":"w","phone":"555"})"));
    EXPECT_EQ(uploads("group"), 0);
}

// The order under test is upload, then store, then delete the old picture. Deleting earlier could
// leave the row pointing at a picture that is gone if the upload or the save failed.
TEST_F(ContactMerchantScreensTest, ContactAvatarUploadedThenTheOldOneDeletedAfterTheStore)
{
    // A picture in the user's own storage, which the deletion reaches.
    const QString old = QStringLiteral("https://images.example.com/42/group/old.webp");
    const qint64 id = group(2, QStringLiteral("Ann"), std::nullopt, old);
    // A failed upload stores nothing and deletes nothing; the sheet stays.
    uploadStatus = 500;
    ContactEditSheet sheet(Contact(*stored(id)));
    const QString picked = pickedPicture();
    // setPickedIcon is what marks a path as the user's choice; a path that merely came with the
    // contact does not go through it.
    sheet.setPickedIcon(picked);
    EXPECT_FALSE(awaitTask(sheet.onSave()));
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("图片上传失败"));
    EXPECT_EQ(stored(id)->icon, old);
    EXPECT_EQ(deletions(), 0);
    // The picked file has to survive the failure, because the same sheet is saved again below and
    // uploads it then.
    EXPECT_TRUE(QFile::exists(picked));

    uploadStatus = 200;
    ASSERT_TRUE(awaitTask(sheet.onSave()));
    EXPECT_EQ(stored(id)->icon, address("group"));
    // The save can finish before the deletion request reaches the server, so the count is waited
    // for rather than read at once.
    EXPECT_TRUE(processEventsUntil([&] { return deletions() == 1; }));
    EXPECT_FALSE(QFile::exists(picked));

    // A path that came with the stored row is neither read, uploaded nor
    // deleted; a packaged picture is kept as it is.
    const QString foreign = pickedPicture();
    const qint64 other = group(2, QStringLiteral("Cy"), std::nullopt, foreign);
    // Nothing is picked on this sheet. The icon is a local path from the row, which might name any
    // file, so the save must write it back untouched.
    ContactEditSheet keep(Contact(*stored(other)));
    ASSERT_TRUE(awaitTask(keep.onSave()));
    EXPECT_EQ(stored(other)->icon, foreign);
    EXPECT_TRUE(QFile::exists(foreign));
    ContactEditSheet asset(Contact(*stored(other)));
    // A packaged picture is stored by its path, with no upload. The foreign path it replaces is
    // not on the image host, so no deletion request follows either.
    asset.setPickedIcon(QStringLiteral("assets/images/avatar1.png"));
    ASSERT_TRUE(awaitTask(asset.onSave()));
    EXPECT_EQ(stored(other)->icon, QStringLiteral("assets/images/avatar1.png"));
    // Two requests: the one refused with 500 and its successful repeat. The foreign path and the
    // packaged picture added none.
    EXPECT_EQ(uploads("group"), 2);
    EXPECT_EQ(deletions(), 1);
}

// Names are compared after trimming, against archived merchants too, and with case respected: "
// Cafe " clashes with "Cafe" and "Old" with the archived row, while "cafe" is a new name.
TEST_F(ContactMerchantScreensTest, MerchantNamesPhonesAndOrder)
{
    group(4, QStringLiteral("Cafe"));
    group(4, QStringLiteral("Old"), std::nullopt, std::nullopt, true);
    const struct
    {
        // The saving case stands last, since its row would otherwise add to the names and the sort
        // the other cases meet.
        const char *name;
        bool saved;
        const char *toast;
    } cases[] = {
        {"   ", false, "请输入商家名字"},
        {" Cafe ", false, "商家名已存在"},
        {"Old", false, "商家名已存在"},
        {"cafe", true, nullptr},
    };
    for (const auto &c : cases) {
        // Cleared for each case so that value(0) is this case's own toast, or an empty string when
        // none was shown.
        toasts.messages.clear();
        // No merchant to edit, just a proposed name, as when the dialog is opened from a search.
        // Trimming waits until the save, so the field still shows the name as given.
        MerchantEditDialog dialog(std::nullopt, QString::fromUtf8(c.name));
        EXPECT_EQ(dialog.form()->nameField()->text(), QString::fromUtf8(c.name)) << "untrimmed at first";
        EXPECT_EQ(awaitTask(dialog.onSave()), c.saved) << c.name;
        EXPECT_EQ(toasts.messages.value(0), c.toast ? QString::fromUtf8(c.toast) : QString()) << c.name;
        if (c.saved) {
            // Sort numbers start at 0: "Cafe" and the archived "Old" come first, so the new
            // merchant gets 2. Leaving the archived one out would give 1.
            EXPECT_EQ(dialog.working().sort, 2) << "after the two before it, archived counted";
            EXPECT_EQ(dialog.working().name, QStringLiteral("cafe"));
            EXPECT_TRUE(dialog.working().date.has_value());
        }
    }
    // Renaming to its own name saves; clearing the phone keeps the remark.
    const qint64 id = group(4, QStringLiteral("Shop"), QStringLiteral(R"({"phone":"1","remark":"r"})"));
    // The row being edited must be left out of the duplicate check, or no merchant could be saved
    // without a new name.
    MerchantEditDialog edit(*stored(id));
    edit.form()->phoneField()->clear();
    ASSERT_TRUE(awaitTask(edit.onSave()));
    // A cleared phone removes its key instead of storing an empty value; the other key stays.
    EXPECT_EQ(stored(id)->ext, QStringLiteral(R"({"remark":"r"})"));
    EXPECT_EQ(stored(id)->name, QStringLiteral("Shop"));
}

TEST_F(ContactMerchantScreensTest, MerchantLogoRules)
{
    const QString old = QStringLiteral("https://images.example.com/42/merchant/logo.webp");
    const qint64 id = group(4, QStringLiteral("Logo"), std::nullopt, old);
    // An unchanged web logo: no upload, no deletion.
    {
        // The icon is a web address that nobody picked anew, so the save keeps it as it stands.
        MerchantEditDialog dialog(*stored(id));
        ASSERT_TRUE(awaitTask(dialog.onSave()));
    }
    // An inline picture beyond the bound is refused before decoding.
    {
        MerchantEditDialog dialog(*stored(id));
        // The picture data alone is four characters over the bound, so it is refused whether or
        // not the prefix is counted.
        dialog.setPickedIcon(QStringLiteral("data:image/png;base64,") + QString(kMaxInlinePictureChars + 4, u'A'));
        EXPECT_FALSE(awaitTask(dialog.onSave()));
        EXPECT_EQ(toasts.messages.value(0), QStringLiteral("处理失败"));
    }
    // A picked inline picture within it is uploaded and the old logo goes.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The PNG is encoded in memory through a QBuffer, as an inline picture has no file behind it.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    MerchantEditDialog dialog(*stored(id));
    dialog.setPickedIcon(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    ASSERT_TRUE(awaitTask(dialog.onSave()));
    EXPECT_EQ(stored(id)->icon, address("merchant"));
    // Exactly one upload: neither the unchanged logo nor the refused picture sent anything.
    EXPECT_EQ(uploads("merchant"), 1);
    EXPECT_TRUE(processEventsUntil([&] { return deletions() == 1; }));
}

TEST_F(ContactMerchantScreensTest, ContactChooserEntries)
{
    const qint64 bob = group(2, QStringLiteral("Bob"));
    const qint64 zhang = group(2, QStringLiteral("张三"));
    const qint64 digit = group(2, QStringLiteral("9 lives"));
    group(2, QStringLiteral("Gone"), std::nullopt, std::nullopt, true);
    // Gives -1 for an entry without an id, so it cannot pass for the "不指定" entry, whose id is 0.
    const auto ids = [](const QList<Contact> &entries) {
        QList<qint64> out;
        for (const Contact &c : entries)
            out.append(c.group().cmgid.value_or(-1));
        return out;
    };
    // Everything excluded: the empty state, without "不指定".
    {
        // "Gone" needs no exclusion, being archived. Although noset asks for the "不指定" entry, it
        // is not offered when there is no contact beside it.
        ContactChooseSheet sheet({.excludeCmgid = {bob, zhang, digit}, .noset = true});
        EXPECT_TRUE(sheet.isEmptyShown());
        EXPECT_TRUE(sheet.entries().isEmpty());
    }
    // The grid: "不指定" first, the manager's order, the current one marked.
    ContactChooseSheet grid({.cmgid = 0, .noset = true});
    EXPECT_EQ(grid.viewType(), ContactChooseSheet::kGridView);
    // The grid keeps the order in which the contacts were created; nothing is sorted by letter
    // here.
    EXPECT_EQ(ids(grid.entries()), (QList<qint64> {0, bob, zhang, digit}));
    // An id of 0 as the current choice marks the "不指定" entry, at index 0 because it comes first.
    EXPECT_TRUE(grid.grid()->isHighlighted(0));
    EXPECT_FALSE(grid.grid()->isHighlighted(1));
    EXPECT_EQ(grid.entries().first().group().name, QStringLiteral("不指定"));
    // The list, remembered on the device: "不指定", then "#" before the letters.
    grid.toggleViewType();
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(ContactChooseSheet::kViewTypeKey)), 2);
    // Sorting by letter puts "9 lives" under "#", then Bob under B and 张三 under Z by its pinyin.
    // The "不指定" entry stays on top and has no letter of its own.
    EXPECT_EQ(ids(grid.entries()), (QList<qint64> {0, digit, bob, zhang}));
    EXPECT_EQ(grid.list()->letters(), (QStringList {"#", "B", "Z"}));
    // A new sheet with no options picks up the stored view type, which shows that the choice
    // outlives the sheet that made it.
    ContactChooseSheet again({});
    EXPECT_EQ(again.viewType(), ContactChooseSheet::kListView);

    // Choosing by keyboard reports the contact.
    std::optional<qint64> heard;
    // Opens as a list because of the stored view type. Without noset the rows are "9 lives", Bob
    // and 张三, so row 2 is 张三.
    ContactChooseSheet keyed({.onResult = [&heard](const Contact &c) { heard = c.group().cmgid; }});
    keyed.list()->setFocus();
    keyed.list()->setKeyboardRow(2);
    QTest::keyClick(keyed.list(), Qt::Key_Return);
    EXPECT_EQ(heard, zhang);
    // An archived contact drops out while the sheet is open.
    CommonGroupManager::instance().archiveGroup(*stored(bob));
    drainEvents();
    // The sheet was not reopened: its entries follow the manager's change once events are drained.
    EXPECT_EQ(ids(keyed.entries()), (QList<qint64> {digit, zhang}));
}

TEST_F(ContactMerchantScreensTest, ContactChooserDialogGivesTheUnspecifiedEntry)
{
    group(2, QStringLiteral("Bob"));
    // The task is kept and awaited later, because it completes just when the sheet is answered;
    // awaiting it here would block the lines that answer it.
    QCoro::Task<std::optional<CommonGroupBean>> shown = ContactChooseSheet::show(window.get(), std::optional<qint64> {});
    auto *sheet = window.settledView<ContactChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->choose(sheet->entries().first());
    const std::optional<CommonGroupBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen.has_value());
    // Choosing "不指定" is an answer in itself: a row with id 0, not an empty optional.
    EXPECT_EQ(chosen->cmgid, 0);
    EXPECT_EQ(chosen->name, QStringLiteral("不指定"));
}

// Walks the whole chain by mouse and keyboard: chooser, manager, editor. One save in the editor
// must then close all three and become the chooser's answer, with no further choice made.
TEST_F(ContactMerchantScreensTest, AContactAddedFromTheEmptyChooserIsTheChoice)
{
    // With no global navigator set, the manager and the editor still have to open in the test
    // window.
    AppNavigator::setGlobal(nullptr);
    QCoro::Task<std::optional<CommonGroupBean>> shown
        = ContactChooseSheet::show(window.get(), std::optional<qint64> {});
    auto *sheet = window.settledView<ContactChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isEmptyShown());
    QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("ContactChooseAdd")), Qt::LeftButton);
    auto *manager = window.settledView<ContactManagerPage>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->isEmptyShown());
    // Looked up by object name, so these names are part of what the screens must keep.
    auto *add = manager->findChild<QWidget *>(QStringLiteral("ContactManagerAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    auto *editor = window.settledView<ContactEditSheet>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->form()->nameField(), Qt::LeftButton);
    // Keys go to whichever widget has the focus after the click, since the name field may hand the
    // focus to an editor inside it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ann"));
    QTest::mouseClick(editor->form()->saveButton(), Qt::LeftButton, {}, editor->form()->saveButton()->rect().center());
    // Ready means that the answer has travelled back from the editor through the manager to the
    // chooser. If one link did not close, this wait would time out instead of the test hanging on
    // the task.
    ASSERT_TRUE(processEventsUntil([&] { return shown.isReady(); }));
    const std::optional<CommonGroupBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, QStringLiteral("Ann"));
    EXPECT_GT(chosen->cmgid.value_or(0), 0);
    window.waitUntilClear();
    // No page of the chain may be left behind on the window.
    EXPECT_TRUE(window.routes().isEmpty());
}

TEST_F(ContactMerchantScreensTest, MerchantSearchAndTicks)
{
    const qint64 coffee = group(4, QStringLiteral("Coffee"));
    const qint64 shop = group(4, QStringLiteral("苹果店"));
    group(4, QStringLiteral("Gone"), std::nullopt, std::nullopt, true);
    // Archived merchants are already missing here, so "Gone" turns up in no search, not even the
    // empty one.
    const QList<CommonGroupBean> merchants = CommonGroupManager::instance().activeMerchants();
    const struct
    {
        // The search is trimmed, ignores case and matches any part of the name or of its pinyin: "
        // guodian " becomes "guodian", which lies inside "pingguodian" for 苹果店.
        const char *search;
        QStringList names;
    } cases[] = {
        {"", {"Coffee", "苹果店"}}, {"coffee", {"Coffee"}}, {"COF", {"Coffee"}},
        {"果", {"苹果店"}},          {"pingguo", {"苹果店"}}, {" guodian ", {"苹果店"}},
        {"tea", {}},
    };
    for (const auto &c : cases) {
        QStringList names;
        for (const MerchantPick &pick : MerchantChooseSheet::picks(merchants, QString::fromUtf8(c.search)))
            names.append(pick.merchant.name);
        EXPECT_EQ(names, c.names) << c.search;
    }
    // An id of 0 means that "不指定" was chosen before, so its tick is set; with a merchant's id the
    // tick moves to that merchant's row.
    MerchantChooseSheet none(0, [](const CommonGroupBean &) {});
    EXPECT_TRUE(none.isUnspecifiedTicked());
    MerchantChooseSheet chosen(shop, [](const CommonGroupBean &) {});
    EXPECT_FALSE(chosen.isUnspecifiedTicked());
    // Rows go by letter, Coffee under C before 苹果店 under P, so the chosen shop is row 1.
    ASSERT_EQ(chosen.list()->rows().size(), 2);
    EXPECT_FALSE(chosen.list()->rows()[0].ticked);
    EXPECT_TRUE(chosen.list()->rows()[1].ticked);
    Q_UNUSED(coffee);
}

TEST_F(ContactMerchantScreensTest, AnEmptySearchAddsTheMerchantAndChoosesIt)
{
    std::optional<CommonGroupBean> heard;
    // Built directly instead of through a dialog, so the test owns it. The callback writes to a
    // local variable, which is why the sheet must not outlive this test body.
    auto *sheet = new MerchantChooseSheet(std::nullopt, [&heard](const CommonGroupBean &m) { heard = m; }, window.get());
    sheet->QWidget::show();
    sheet->setSearchText(QStringLiteral(" Bakery"));
    ASSERT_TRUE(sheet->isEmptyShown());
    // Runs until the editor it opens is finished, so it is held as a task while the dialog is
    // filled in and saved below.
    QCoro::Task<> adding = sheet->addMerchant(sheet->searchText());
    auto *dialog = window.settledView<MerchantEditDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->form()->nameField()->text(), QStringLiteral(" Bakery"));
    ASSERT_TRUE(awaitTask(dialog->onSave()));
    // The sheet reports its choice as part of this task; heard is read after it has ended.
    awaitTask(std::move(adding));
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->name, QStringLiteral("Bakery"));
    EXPECT_GT(heard->cmgid.value_or(0), 0);
    // Deleted by hand once the task is over. Its parent window belongs to the fixture and would
    // keep the sheet alive past the variable its callback refers to.
    delete sheet;
}

TEST_F(ContactMerchantScreensTest, ContactManagerRowsAndOneRebuildPerBurst)
{
    // Time moves just when the test advances it, so the 500 ms delay can be checked to the
    // millisecond without waiting.
    ManualTimerSource timers;
    // Set before the page exists, so that the timers it starts come from this source.
    TimerSource::setCurrent(&timers);
    const qint64 ann = group(2, QStringLiteral("Ann"), QStringLiteral(R"({"remark":"neighbour"})"));
    const qint64 bob = group(2, QStringLiteral("Bob"));
    group(2, QStringLiteral("Old"), std::nullopt, std::nullopt, true);
    // An expense of 50 for Bob, who has no remark. It gives his row a line of its own kind beside
    // Ann's remark.
    BillBean spent;
    spent.bid = 1;
    spent.income = 2;
    spent.tid = 1;
    spent.amount = 50;
    spent.contact = bob;
    spent.billTime = QDateTime::currentDateTime();
    BillController::instance().createOrUpdateBill(spent);
    {
        // The page lives in an inner scope and is gone before the timer source is taken away at
        // the end.
        ContactManagerPage page(true);
        page.resize(420, 700);
        page.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        drainEvents();
        ASSERT_EQ(page.contacts().size(), 2);
        EXPECT_FALSE(page.isEmptyShown());
        // The archived "Old" is no row in the list, but it is the reason the archive button shows.
        EXPECT_TRUE(page.archiveButton()->isVisibleTo(&page));
        // Painted rows carry their line: the remark, or the spending.
        ASSERT_TRUE(processEventsUntil([&] { return page.list()->hasSubtitle(1); }));
        EXPECT_EQ(page.list()->subtitle(0), QStringLiteral("neighbour"));
        // Row 1 is Bob. The prefix alone is checked, which leaves the formatting of the amount out
        // of this test.
        EXPECT_TRUE(page.list()->subtitle(1).startsWith(QStringLiteral("往来支出 ")));

        // Ten bills in one write rebuild once, 500 ms after the burst.
        QList<BillBean> ten(10, spent);
        BillController::instance().insertBills(ten);
        drainEvents();
        timers.advance(499);
        // At 499 ms nothing has been rebuilt; the one millisecond that follows completes the 500
        // and brings a single rebuild for all ten bills.
        EXPECT_EQ(page.totalsRebuilds(), 0);
        timers.advance(1);
        EXPECT_EQ(page.totalsRebuilds(), 1);
        // The rebuild discards the spending line worked out before, as it no longer fits the new
        // bills. It is checked before any events run, while the row has not yet been given a new
        // one.
        EXPECT_FALSE(page.list()->hasSubtitle(1));
    }
    Q_UNUSED(ann);
    // The source is a local of this test, so the global must not keep it; timers still pending by
    // key are cancelled so that none carries over into the next test.
    TimerSource::setCurrent(nullptr);
    KeyedTimers::cancelAll();
}

TEST_F(ContactMerchantScreensTest, ContactManagerEmptyStates)
{
    {
        // With no contact at all, not even an archived one, there is nothing behind the archive
        // button and it stays hidden. An archived contact brings it back below, though the list is
        // still empty.
        ContactManagerPage page(true);
        EXPECT_TRUE(page.isEmptyShown());
        EXPECT_FALSE(page.archiveButton()->isVisibleTo(&page));
    }
    group(2, QStringLiteral("Old"), std::nullopt, std::nullopt, true);
    ContactManagerPage page(true);
    EXPECT_TRUE(page.isEmptyShown());
    EXPECT_TRUE(page.archiveButton()->isVisibleTo(&page));
    // All-zero figures produce no spending line, so the row shows its remark, or nothing.
    EXPECT_EQ(contactRowLine(ContactStatistics {0, 0, 0, 0}, QString()), QString());
    EXPECT_EQ(contactRowLine(ContactStatistics {0, 0, 0, 0}, QStringLiteral("r")), QStringLiteral("r"));
}

TEST_F(ContactMerchantScreensTest, ContactPageSummary)
{
    // Builds a loan from its type, total and repaid amount. Type 1 is money owed to the user (应收)
    // and type 2 money the user owes (应付), as the expected texts show.
    const auto loan = [](qint64 type, double total, double paid) {
        LoanBean l;
        l.loanType = type;
        auto statistics = std::make_shared<LoanStatistics>();
        statistics->total = total;
        statistics->paid = paid;
        l.statistics = statistics;
        return l;
    };
    // Flattens a summary into one string, so each case can state its labels, amounts, their order
    // and the swap icon at once.
    const auto text = [](const ContactPage::Summary &s) {
        QStringList parts;
        for (const auto &[label, amount] : s.parts)
            parts.append(label + QLatin1Char(' ') + QString::number(amount));
        return parts.join(QStringLiteral("|")) + (s.swapIcon ? QStringLiteral(" ⇄") : QString());
    };
    // The first loan is settled and the second overpaid by 30, which counts as 0 and not as -30.
    // So 应收 is 0 + 0 + 20 = 20, 应付 is 40, and the balance is 20 - 40 = -20.
    const QList<LoanBean> loans {loan(1, 100, 100), loan(1, 50, 80), loan(1, 30, 10), loan(2, 40, 0)};
    // Figures for tab 1, which sums bills instead of loans: 20 - 35 gives its balance of -15.
    SQLIncomeBean totals;
    totals.income = 20;
    totals.payout = 35;
    const struct
    {
        // Tab 0 is about loans and tab 1 about bills. With nothing outstanding, the balance view
        // still says "结余 0" but offers no swap, and the split view is empty; a list of settled
        // loans gives the same empty text.
        int tab;
        QList<LoanBean> loans;
        bool balance;
        const char *expected;
    } cases[] = {
        {0, loans, false, "应收 20|应付 40 ⇄"},
        {0, loans, true, "结余 -20 ⇄"},
        {1, loans, true, "结余 -15 ⇄"},
        {1, loans, false, "收 20|支 35 ⇄"},
        {0, {}, true, "结余 0"},
        {0, {}, false, ""},
        {0, {loan(1, 100, 100)}, false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(ContactPage::summaryFor(c.tab, c.loans, totals, c.balance)), QString::fromUtf8(c.expected))
            << c.expected;

    // Due dates: three days ahead is red, four is not; settled never.
    const QDate today(2026, 5, 4);
    LoanBean due = loan(1, 100, 0);
    // The limit is inclusive and counted in days from the given date: the 7th is still red on the
    // 4th, the 8th is not.
    due.backDate = QDateTime(today.addDays(3), QTime(9, 0));
    EXPECT_TRUE(ContactPage::isDueSoon(due, today));
    due.backDate = QDateTime(today.addDays(4), QTime(9, 0));
    EXPECT_FALSE(ContactPage::isDueSoon(due, today));
    // A date already past counts as due as well, and the rule holds for both types of loan.
    LoanBean overdue = loan(2, 10, 0);
    overdue.backDate = QDateTime(today.addDays(-2), QTime(9, 0));
    EXPECT_TRUE(ContactPage::isDueSoon(overdue, today));
    LoanBean settled = loan(1, 10, 10);
    // The same past date as the overdue loan, so being repaid in full is what makes the
    // difference.
    settled.backDate = overdue.backDate;
    EXPECT_FALSE(ContactPage::isDueSoon(settled, today));
}

TEST_F(ContactMerchantScreensTest, TheLoanListOpensItsRowsByKeyAndClickAndNamesThem)
{
    // As in the summary test, with an id to recognise the loan by when it is opened. A null remark
    // leaves the field unset, so that row gets no remark box.
    const auto loan = [](qint64 id, qint64 type, double total, double paid, const char *remark) {
        LoanBean l;
        l.lid = id;
        l.loanType = type;
        auto statistics = std::make_shared<LoanStatistics>();
        statistics->total = total;
        statistics->paid = paid;
        l.statistics = statistics;
        if (remark)
            l.remark = QString::fromUtf8(remark);
        return l;
    };
    // A plain window of this test's own; within this body the name hides the fixture's window.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *list = new ContactLoanList;
    column->addWidget(list);
    // The stretch takes up the spare height. Without it the layout could enlarge the list, and the
    // height checks would measure the layout instead of the rows.
    column->addStretch(1);
    QList<qint64> opened;
    list->onTap = [&opened](const LoanBean &l) { opened.append(l.lid.value_or(0)); };
    window.resize(360, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Empty, the card keeps its height and says so.
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->height(), ContactLoanList::kEmptyHeight);

    // Three different rows: 60 left to pay, settled with a remark, and nothing repaid yet.
    list->setLoans({loan(1, 1, 100, 40, nullptr), loan(2, 2, 50, 50, "dinner"), loan(3, 1, 30, 0, nullptr)});
    drainEvents();
    ASSERT_EQ(list->count(), 3);
    // A remark adds its box under the row; the rows abut and fill the card.
    EXPECT_EQ(list->rowRect(0).height(), ContactLoanList::kRowHeight);
    EXPECT_EQ(list->rowRect(1).height(), ContactLoanList::kRowHeight + ContactLoanList::kRemarkHeight);
    // QRect::bottom() is the last row of pixels inside the rectangle, so + 1 means that the next
    // row starts with neither gap nor overlap.
    EXPECT_EQ(list->rowRect(1).top(), list->rowRect(0).bottom() + 1);
    EXPECT_EQ(list->rowRect(2).top(), list->rowRect(1).bottom() + 1);
    EXPECT_EQ(list->height(), 3 * ContactLoanList::kRowHeight + ContactLoanList::kRemarkHeight);

    // The keyboard: Tab in, Down, Enter and Space open the row it is on.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    // Home fixes the starting row at 0, wherever the focus put it. Down and Return then open row
    // 1, loan 2; Down and Space open row 2, loan 3.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(opened, (QList<qint64> {2, 3}));
    // A click opens the row under it and makes it the keyboard's row.
    opened.clear();
    // The click goes to the viewport because an item view receives its mouse events there, and
    // rowRect is measured in the same coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(0).center());
    EXPECT_EQ(opened, (QList<qint64> {1}));
    EXPECT_EQ(list->currentRow(), 0);

    // What assistive tools see: a row per loan, named by its type and
    // described by what is left or that it is settled, and its remark.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_FALSE(face->child(0)->text(QAccessible::Name).isEmpty());
    // 100 lent and 40 repaid leave 60, the number a screen reader must be given.
    EXPECT_TRUE(face->child(0)->text(QAccessible::Description).contains(QStringLiteral("60")))
        << face->child(0)->text(QAccessible::Description).toStdString();
    const QString settled = face->child(1)->text(QAccessible::Description);
    EXPECT_TRUE(settled.contains(QStringLiteral("结清")) && settled.contains(QStringLiteral("dinner")))
        << settled.toStdString();

    // Fewer loans: the keyboard's row stays within them; none: the empty card.
    QTest::keyClick(list, Qt::Key_End);
    list->setLoans({loan(1, 1, 100, 40, nullptr)});
    drainEvents();
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->height(), ContactLoanList::kRowHeight);
    list->setLoans({});
    drainEvents();
    EXPECT_EQ(list->height(), ContactLoanList::kEmptyHeight);
    // With no rows, Return must open nothing: opened still holds just the click from before.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, (QList<qint64> {1}));
}

TEST_F(ContactMerchantScreensTest, ContactPageTogglesAndTwoPagesOfOneContact)
{
    const qint64 id = group(2, QStringLiteral("Ann"));
    const Contact ann(*stored(id));
    // Held by pointer so that it can be closed while the second page of the same contact stays
    // open.
    auto first = std::make_unique<ContactPage>(ann);
    ContactPage second(ann);
    EXPECT_FALSE(second.showsDetails());
    EXPECT_FALSE(second.balanceSwitch());
    second.flipBalanceSwitch();
    drainEvents();
    // The switch is written to the key-value manager and not kept in the page alone.
    EXPECT_EQ(KVManager::instance().read<bool>(QString::fromLatin1(ContactPage::kBalanceSwitchKey)), true);
    // The page has no loans or bills, yet the balance view still has its label to show.
    EXPECT_NE(second.summaryText().indexOf(QStringLiteral("结余")), -1);
    // Closing one page must not stop what the other depends on: its controller stays started and
    // still picks up the bill saved below.
    first.reset();
    EXPECT_TRUE(second.controller().isStarted());
    BillBean bill;
    bill.bid = 1;
    bill.income = 2;
    bill.tid = 1;
    bill.amount = 9;
    bill.contact = id;
    bill.billTime = QDateTime::currentDateTime();
    BillController::instance().createOrUpdateBill(bill);
    drainEvents();
    EXPECT_EQ(second.controller().bills.get().size(), 1);
}

TEST_F(ContactMerchantScreensTest, MerchantPageFiguresAndTabs)
{
    const qint64 id = group(4, QStringLiteral("Shop"), QStringLiteral(R"({"phone":"123"})"));
    // Built before there are bills, so it has to follow the writes below; without bills the tab
    // shows no number, not a zero.
    MerchantDetailPage empty(*stored(id));
    EXPECT_EQ(empty.tabTitles(), (QStringList {"账单", "发票"}));
    for (int i = 0; i < 3; ++i) {
        BillBean bill;
        bill.bid = 1;
        // Two expenses and one income, so the tab's count of 3 and the expense figure of 2 cannot
        // be confused.
        bill.income = i == 2 ? 1 : 2;
        bill.tid = 1;
        bill.amount = 30;
        bill.merchantId = id;
        bill.billTime = QDateTime::currentDateTime().addSecs(-i);
        BillController::instance().createOrUpdateBill(bill);
    }
    drainEvents();
    EXPECT_EQ(empty.tabTitles(), (QStringList {"账单 (3)", "发票"}));
    const QStringList figures = empty.figureTexts();
    EXPECT_EQ(figures.value(1), QStringLiteral("2 笔"));
    EXPECT_EQ(figures.value(2), QStringLiteral("0 张"));
    // Each bill is 30, so the average is 30 whether it is taken over the two expenses or over all
    // three bills.
    EXPECT_EQ(empty.controller().avgBillAmount(), 30);
}

// A busy merchant's page reads its rows a page at a time and counts its
// figures apart; both follow a bill saved and one deleted while it is open,
// and the figures are those of the whole list loaded at once.
TEST_F(ContactMerchantScreensTest, MerchantPageReadsItsBillsByPageAndCountsThemWhole)
{
    const qint64 id = group(4, QStringLiteral("Market"));
    // A second book, as the bills below are spread over two. The merchant's page has to show them
    // all together.
    DB::instance().sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (2, 'B')"));
    const QDateTime now = QDateTime::currentDateTime();
    QList<BillBean> bills;
    for (int i = 0; i < 45; ++i) {
        BillBean bill;
        // Every third bill goes to book 2, which makes 15 of 45. Every seventh is an income, from
        // 0 to 42, which makes 7, so 38 are expenses.
        bill.bid = i % 3 == 0 ? 2 : 1;
        bill.income = i % 7 == 0 ? 1 : 2;
        bill.tid = 1;
        bill.amount = 10 + i;
        bill.merchantId = id;
        // A minute apart and going back in time, so bill 0, with amount 10, is the newest and
        // belongs on top.
        bill.billTime = now.addSecs(-60 * i);
        bills.append(bill);
    }
    BillController::instance().insertBills(bills);
    // Another merchant's bill and a refund of one of this merchant's bills
    // (refunds never list).
    BillBean other = bills.first();
    // A copy of a listed bill that differs in its merchant alone, so a count that ignored the
    // merchant would give 46.
    other.merchantId = group(4, QStringLiteral("Other"));
    BillController::instance().createOrUpdateBill(other);
    BillBean refund = bills.at(1);
    refund.income = 1;
    // Category 506 is what makes this a refund. It keeps the merchant's id, so leaving it out
    // depends on the refund rule and not on the merchant.
    refund.tid = 506;
    refund.amount = 5;
    BillController::instance().createOrUpdateBill(refund);
    // Counts afresh at each call, so later comparisons use the bills as stored at that moment.
    const auto whole = [id] { return wholeFigures(id); };

    MerchantDetailPage page(*stored(id));
    ASSERT_TRUE(shown(page));
    MerchantController &controller = page.controller();
    ASSERT_EQ(controller.billCount(), 45);
    EXPECT_EQ(controller.billFigures.get(), whole());
    EXPECT_EQ(page.tabTitles().value(0), QStringLiteral("账单 (45)"));
    // Only the first page is read until the list scrolls.
    ASSERT_TRUE(processEventsUntil([&] { return !page.billList()->billModel()->bills().isEmpty(); }));
    // The tab already says 45 while the list holds fewer rows, which shows that the count does not
    // come from the rows loaded.
    EXPECT_LT(page.billList()->billModel()->bills().size(), 45);
    EXPECT_EQ(page.billList()->billModel()->bills().first().amount, 10);

    // The End key walks the list down until every page is read.
    page.billList()->setFocus();
    // Each End reaches the end of the rows loaded so far and prompts the next page, so the key is
    // pressed again until all 45 are there.
    ASSERT_TRUE(processEventsUntil([&] {
        QTest::keyClick(page.billList(), Qt::Key_End);
        return page.billList()->billModel()->bills().size() == 45;
    }));

    // A bill saved elsewhere shows on top and counts; a deleted one goes.
    BillBean added = bills.first();
    added.amount = 99;
    // A minute later than the newest bill, so its place is the top of the list.
    added.billTime = now.addSecs(60);
    const BillBean saved = BillController::instance().createOrUpdateBill(added);
    ASSERT_TRUE(processEventsUntil([&] { return controller.billCount() == 46; }));
    // Found by the id the save returned. The figures and the list are waited for separately
    // because they are read separately.
    ASSERT_TRUE(processEventsUntil([&] { return page.billList()->billModel()->bills().first().rid == saved.rid; }));
    EXPECT_EQ(controller.billFigures.get(), whole());
    // Read back from the store, so the bill to delete carries its stored id.
    const QList<BillBean> listed = wholeList(id);
    ASSERT_TRUE(BillController::instance().deleteBills({listed.at(5)}));
    ASSERT_TRUE(processEventsUntil([&] { return controller.billCount() == 45; }));
    EXPECT_EQ(controller.billFigures.get(), whole());
    // All 45 remaining rows are still loaded: following the changes must not throw the list back
    // to its first page.
    ASSERT_TRUE(processEventsUntil([&] { return page.billList()->billModel()->bills().size() == 45; }));
    for (const BillBean &bill : page.billList()->billModel()->bills())
        EXPECT_NE(bill.rid, listed.at(5).rid);
}

// The page's figures while it is open follow a refund of one of its bills,
// a combined payment made of two of them, an edit that moves a bill to
// another merchant and the refunded bill's deletion, all written elsewhere:
// each time the figures shown are those of its bills counted one by one.
TEST_F(ContactMerchantScreensTest, MerchantPageFiguresFollowRefundsAndCombinedPaymentsWrittenElsewhere)
{
    const qint64 id = group(4, QStringLiteral("Bakery"));
    const qint64 other = group(4, QStringLiteral("Florist"));
    const QDateTime now = QDateTime::currentDateTime();
    QList<BillBean> bills;
    for (int i = 0; i < 7; ++i) {
        BillBean bill;
        bill.bid = 1;
        // Six expenses from 10.25 to 15.25 and one income, which must count as a bill but not as
        // spending.
        bill.income = i == 6 ? 1 : 2;
        bill.tid = 1;
        bill.amount = 10.25 + i;
        bill.merchantId = id;
        bill.billTime = now.addSecs(-60 * i);
        // The returned beans are kept because they carry the stored ids that the links and
        // look-ups below need.
        bills.append(BillController::instance().createOrUpdateBill(bill));
    }
    MerchantDetailPage page(*stored(id));
    ASSERT_TRUE(shown(page));
    MerchantController &controller = page.controller();
    ASSERT_EQ(controller.billFigures.get(), wholeFigures(id));
    EXPECT_EQ(page.figureTexts().value(1), QStringLiteral("6 笔"));
    // The payout is compared with a small tolerance, since adding the same amounts in another
    // order can change the last digits of a double.
    const auto shows = [&](const MerchantBillFigures &expected) {
        return controller.billCount() == expected.billCount && controller.expenseCount() == expected.expenseCount
            && std::abs(controller.totalPayout() - expected.totalPayout) < 1e-9;
    };
    // Takes the payout worked out by hand. It first checks the count over the bills against it,
    // then waits for the page to agree with that count, and last compares the texts shown. A
    // mistake common to both counts would therefore still be noticed.
    const auto expectShown = [&](const char *step, double payout) {
        SCOPED_TRACE(step);
        const MerchantBillFigures expected = wholeFigures(id);
        EXPECT_NEAR(expected.totalPayout, payout, 1e-9);
        ASSERT_TRUE(processEventsUntil([&] { return shows(expected); }))
            << controller.billCount() << " " << controller.totalPayout();
        EXPECT_EQ(page.figureTexts().value(0), NumExtension::numCurrencyWithCode(payout));
        EXPECT_EQ(page.tabTitles().value(0), QStringLiteral("账单 (%1)").arg(expected.billCount));
    };
    // 10.25 + 11.25 + ... + 15.25 spent.
    const double spent = 6 * 10.25 + 15;

    // The refund income itself has no merchant, so the page still has 7 bills. The first bill now
    // counts 10.25 - 4.25 = 6.00, and the payout falls from 76.50 to 72.25.
    BillBean refunded = bills.at(0);
    BillBean back;
    back.bid = 1;
    back.income = 1;
    back.tid = 506;
    back.amount = 4.25;
    back.billTime = now;
    refunded.refundAmount = 4.25;
    saveLinked(refunded, back, &BillBean::extend2, &BillBean::extend2);
    BillController::instance().createOrUpdateBill(refunded);
    expectShown("a refund", spent - 4.25);

    // The head costs 0.50 itself and stands for bills 1 and 2 as well, so it adds 0.50 + 11.25 +
    // 12.25 = 24.00. The payout becomes 96.25 and the count 8.
    BillBean head;
    head.bid = 1;
    head.income = 2;
    head.tid = 1;
    head.amount = 0.5;
    head.merchantId = id;
    head.billTime = now.addSecs(30);
    saveCombined(head, {*bills.at(1).rid, *bills.at(2).rid});
    // Read back by its id before being saved again, so that what saveCombined stored on the head
    // is not overwritten by the local copy.
    BillController::instance().createOrUpdateBill(*BillController::instance().billOf(*head.rid));
    // The head counts its parts besides, which still count as bills of their
    // own.
    expectShown("a combined payment", spent - 4.25 + 0.5 + 11.25 + 12.25);

    // Also read back first, so the edit changes the merchant and nothing else. Bill 5 takes its
    // 15.25 along: the payout drops to 81.00 and the count to 7.
    BillBean moved = *BillController::instance().billOf(*bills.at(5).rid);
    moved.merchantId = other;
    BillController::instance().createOrUpdateBill(moved);
    expectShown("a bill moved to another merchant", spent - 4.25 + 0.5 + 11.25 + 12.25 - 15.25);

    // Just the 6.00 left of the refunded bill was still in the payout, so deleting it gives 75.00.
    // Taking off the full 10.25 from 81.00 would subtract the refund twice.
    ASSERT_TRUE(BillController::instance().deleteBills({*BillController::instance().billOf(*refunded.rid)}));
    expectShown("the refunded bill deleted", spent - 10.25 + 0.5 + 11.25 + 12.25 - 15.25);
}

TEST_F(ContactMerchantScreensTest, MerchantManagerViewsAndReorder)
{
    // The order of creation sets the sort numbers 0 to 3, and it differs from the order by letter,
    // so the two views cannot be mistaken for each other.
    const qint64 b = group(4, QStringLiteral("beta"));
    const qint64 a = group(4, QStringLiteral("Apple"));
    const qint64 p = group(4, QStringLiteral("苹果"));
    const qint64 n = group(4, QStringLiteral("7-11"));
    const auto names = [](const QList<CommonGroupBean> &rows) {
        QStringList out;
        for (const CommonGroupBean &r : rows)
            out.append(r.name);
        return out;
    };
    MerchantManagerPage page(true);
    EXPECT_FALSE(page.isListMode());
    // The first view goes by letter: digits under "#" come first, case is ignored, and 苹果 stands
    // under P by its pinyin.
    EXPECT_EQ(names(page.shown()), (QStringList {"7-11", "Apple", "beta", "苹果"}));
    EXPECT_EQ(page.list()->letters(), (QStringList {"#", "A", "B", "P"}));
    page.setListMode(true);
    drainEvents();
    EXPECT_EQ(KVManager::instance().read<int>(QString::fromLatin1(MerchantManagerPage::kViewModeKey)), 1);
    // List mode shows the user's own order by sort number, which is still the order of creation.
    EXPECT_EQ(names(page.shown()), (QStringList {"beta", "Apple", "苹果", "7-11"}));
    // The last one dragged to the top renumbers every active merchant.
    page.reorder(3, 0);
    drainEvents();
    EXPECT_EQ(names(page.shown()), (QStringList {"7-11", "beta", "Apple", "苹果"}));
    // The moved merchant goes from 3 to 0 and the others each shift by one: 苹果 goes from 2 to 3.
    EXPECT_EQ(stored(n)->sort, 0);
    EXPECT_EQ(stored(p)->sort, 3);
    Q_UNUSED(a);
    Q_UNUSED(b);
    // A second page starts in list mode because the mode is read from the key-value manager.
    MerchantManagerPage again(true);
    EXPECT_TRUE(again.isListMode());
}

// A phone number reaches the URL facility only as the path of a "tel:"
// address built by QUrl, trimmed; a blank number opens nothing.
TEST(ContactMerchantScreensTelephone, NumberIsTheTrimmedPathOfATelAddress)
{
    QList<QUrl> opened;
    // Replaces the launcher with one that records the address and reports success, so no dialler
    // is opened.
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    }));
    const bool launched = GroupDetailPages::launchTelephone(QStringLiteral("  +86 138-0000 & calc  "));
    const bool blank = GroupDetailPages::launchTelephone(QStringLiteral("   "));
    // The default launcher goes back in before the first check. The recording one refers to a
    // local list, and a failed assertion would otherwise leave it registered after that list is
    // gone.
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>());
    EXPECT_TRUE(launched);
    EXPECT_FALSE(blank);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("tel"));
    // The plus sign, the inner spaces and "& calc" all stay part of the path; just the outer
    // spaces are gone.
    EXPECT_EQ(opened.first().path(), QStringLiteral("+86 138-0000 & calc"));
}

} // namespace

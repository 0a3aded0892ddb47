// The project screens on a real database: the editor with its logo on the
// fake image server, the project page's merged money-back rows, figures and
// menu, the project card and bill rows, and the combined reimbursement sheet.
#include "features/functions/contact/group_edit_form.h"
#include "features/functions/invoice/widgets/invoice_card.h"
#include "features/functions/invoice/widgets/invoice_card_list.h"
#include "features/functions/reimburse/commbine_reimburse_sheet.h"
#include "features/functions/reimburse/reimburse_bill_card.h"
#include "features/functions/reimburse/reimburse_group_card.h"
#include "features/functions/reimburse/reimburse_group_detail_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "features/functions/reimburse/reimburse_group_list.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/colorful_tab_bar.h"

#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "support/await_task.h"
#include "support/reimburse_page_fixture.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/swipe_rows.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/xlsx_reader.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ReimburseProjectPagesTests {

// Records what it is asked to share and whether the files were there.
class RecordingProjectShareSheet : public ShareSheet
{
public:
    // Notes for each file whether it exists at the moment of the call, because a later share may
    // replace the file on disk. It finishes with success straight away, so the page under test
    // goes on as after a completed share.
    QCoro::Task<ShareResult> share(ShareRequest request) override
    {
        requests.append(request);
        for (const QString &file : request.files)
            existedWhenShared.append(QFile::exists(file));
        co_return ShareResult {ShareStatus::success};
    }
    QList<ShareRequest> requests;
    // One entry per shared file, not per request. The sharing test sends three requests with one
    // file each and so expects three entries.
    QList<bool> existedWhenShared;
};

// Builds an unsaved bill in book 1. The tid decides the rest: with SystemTid::reimbursement it
// becomes an income that can't itself be reimbursed, and with another tid an expense that can. The
// rid stays unset until saveBill or the caller gives one.
BillBean projectBill(double amount, qint64 tid, const QDateTime &time, qint64 cid = 3)
{
    BillBean bill;
    bill.tid = tid;
    bill.amount = amount;
    bill.bid = 1;
    bill.cid = cid;
    bill.income = tid == SystemTid::reimbursement ? BillKind::income : BillKind::expense;
    bill.billTime = time;
    bill.canReimbursement = tid != SystemTid::reimbursement;
    return bill;
}

// Runs on beans in memory, without the database fixture, since mergeMoneyBackBills is static and
// works on the list it is handed. Neighbours merge when both are money-back bills of the same time
// and account; a different account or a bill in between starts a new row.
TEST(ReimburseMergeTest, MoneyBackBillsOfOneBatchMergeOnlyWhenNextToEachOtherAndAlike)
{
    // Shared by every bill below, so a difference in the resulting rows can only come from the
    // tid, the cid or the order.
    const QDateTime batch(QDate(2026, 4, 1), QTime(8, 0));
    // Numbers the bills from 1 and gives each ten times its rid, so a sum tells which bills went
    // into it: three bills are worth 10, 20 and 30.
    const auto bills = [&](QList<std::pair<qint64, qint64>> tidAndCid) {
        QList<BillBean> list;
        qint64 rid = 1;
        for (const auto &[tid, cid] : tidAndCid) {
            BillBean bill = projectBill(10.0 * double(rid), tid, batch, cid);
            bill.rid = rid++;
            list.append(bill);
        }
        return list;
    };
    // rowRids holds the rids of the bills that remain as rows, and rowAmounts the sum each of them
    // shows. In "two runs" bills 1 and 2 give 10 + 20 = 30 under rid 1, bill 3 stays at 30, and
    // bills 4 and 5 give 40 + 50 = 90 under rid 4.
    struct Case
    {
        const char *name;
        QList<std::pair<qint64, qint64>> bills;
        QList<qint64> rowRids;
        QList<double> rowAmounts;
    };
    const qint64 back = SystemTid::reimbursement;
    const QList<Case> cases {
        {"one batch", {{back, 3}, {back, 3}, {back, 3}}, {1}, {60}},
        {"another account", {{back, 3}, {back, 4}}, {1, 2}, {10, 20}},
        {"a normal bill between", {{back, 3}, {20, 3}, {back, 3}}, {1, 2, 3}, {10, 20, 30}},
        {"two runs", {{back, 3}, {back, 3}, {20, 3}, {back, 3}, {back, 3}}, {1, 3, 4}, {30, 30, 90}},
    };
    for (const Case &c : cases) {
        const QList<BillBean> rows = ReimburseGroupDetailController::mergeMoneyBackBills(bills(c.bills));
        QList<qint64> rids;
        QList<double> amounts;
        for (const BillBean &row : rows) {
            rids.append(row.rid.value_or(0));
            amounts.append(row.amount.value_or(0));
        }
        EXPECT_EQ(rids, c.rowRids) << c.name;
        EXPECT_EQ(amounts, c.rowAmounts) << c.name;
    }
    // The head carries the sums in every amount and the others as parts.
    const QList<BillBean> merged = ReimburseGroupDetailController::mergeMoneyBackBills(bills({{back, 3}, {back, 3}, {back, 3}}));
    ASSERT_EQ(merged.size(), 1);
    // projectBill assigns amount alone, so the 60 in these two fields has to come from the merge.
    EXPECT_DOUBLE_EQ(merged[0].currencyAmount.value_or(0), 60);
    EXPECT_DOUBLE_EQ(merged[0].payAmount.value_or(0), 60);
    ASSERT_TRUE(merged[0].combineBills.has_value());
    // Three bills went in and the head doesn't list itself, which leaves two parts.
    EXPECT_EQ(merged[0].combineBills->size(), 2);

    // A part of a combined payment never is a row.
    QList<BillBean> withPart = bills({{20, 3}, {20, 3}});
    // Both bills are plain expenses, so the money-back merge can't explain a drop from two rows to
    // one. The combine text is what differs from the cases above.
    withPart[0].combine = QStringLiteral("1,2");
    withPart[1].combine = QStringLiteral("1");
    EXPECT_EQ(ReimburseGroupDetailController::mergeMoneyBackBills(withPart).size(), 1);
}

// Gives each test a fresh database, a signed-in user, two books and a fake server that plays both
// the image store and the file host. The managers, the toast presenter and the sign-in are
// process-wide, so whatever SetUp puts there TearDown takes out again. The helpers save through
// the same managers the pages listen to, which is how an open page learns of a change.
class ReimburseProjectPagesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, so that the managers started below work on this test's
        // database.
        FreshDatabaseTest::SetUp();
        awaitTask(CommonGroupManager::instance().init());
        awaitTask(KVManager::instance().init());
        // The presenter is a plain pointer to a member of this fixture, so TearDown has to clear
        // it before the member is destroyed.
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        // The 42 returns in the upload paths below: the ticket, the PUT route and the counter in
        // uploads() have to agree on it.
        signInForTest(42);
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
        // Reads uploadStatus at the time of each request, so a test can turn uploads from failing
        // to working by setting the field, without registering the route again.
        server.on(QStringLiteral("PUT"), QStringLiteral("/42/group/pic.webp"),
                  [this](const FakeRequest &) { return FakeResponse {uploadStatus, {}, "text/plain"}; });
        // The path is built from the tag, so a logo uploaded under "group" lands on
        // /42/group/pic.webp, the route above. Repeated uploads share that one path and are told
        // apart by counting requests.
        serveUploadTickets(server, [](QString tag, QString) { return QStringLiteral("/42/%1/pic.webp").arg(tag); });
        // Book 1 is where projectBill puts its bills; book 2 is the target when the combined sheet
        // moves its bills, and its name appears in the toast.
        BillBookBean normal;
        normal.bid = 1;
        normal.name = QStringLiteral("日常");
        BillBookBean other;
        other.bid = 2;
        other.name = QStringLiteral("出差");
        BookManager::instance().setBookListForTest({normal, other});
    }
    void TearDown() override
    {
        // Comes before the resets below, so that the window is clear while the presenter and the
        // managers are still as the test left them.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        signInForTest(0);
        // The manager outlives the fixture. Without the empty list the next test would start with
        // this test's projects.
        CommonGroupManager::instance().setGroups({});
        BookManager::instance().setBookListForTest({});
        FreshDatabaseTest::TearDown();
    }
    // Saves a row through the manager and hands back the saved copy, which carries the cmgid that
    // bills and invoices refer to. Events are drained before returning, so that work queued by the
    // save doesn't run in the middle of the test's next step.
    static CommonGroupBean project(const QString &name, std::optional<QString> icon = std::nullopt)
    {
        CommonGroupBean row;
        row.type = 1;
        row.name = name;
        row.icon = std::move(icon);
        CommonGroupBean saved = CommonGroupManager::instance().updateGroup(row);
        drainEvents();
        return saved;
    }
    // Asks the manager for the row after pending events have run. The result is empty when no
    // group has that id, so callers that dereference it rely on the project still being there.
    static std::optional<CommonGroupBean> stored(qint64 id)
    {
        drainEvents();
        return CommonGroupManager::instance().groupOf(id);
    }
    // Takes the bill by value: the project is set on the copy that is saved, and the caller's bill
    // stays without one. The rid of the saved bill comes back.
    static qint64 inProject(BillBean bill, const CommonGroupBean &group)
    {
        bill.reimburseGroup = group.cmgid;
        return saveBill(bill);
    }
    // Writes a real 80 by 80 picture under a random name in the app's temporary folder.
    // Registering it with OwnImageFiles marks it as the app's own copy; the logo test expects such
    // a file to be gone after a successful save.
    static QString pickedPicture()
    {
        // QImage::save doesn't create missing folders, so the folder has to exist first.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(FileUtil::randomFileId() + QStringLiteral(".png"));
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        OwnImageFiles::remember(path);
        return path;
    }
    // Counts requests, not successes: an upload answered with 500 counts as well.
    int uploads() const { return int(server.requestsTo(QStringLiteral("/42/group/pic.webp")).size()); }
    int deletions() const { return int(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).size()); }

    HttpController &http = HttpController::instance();
    FakeServer server;
    // Makes the configured image host the one under which the logo test's old picture lies.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://images.example.com")};
    RecordingToasts toasts;
    DialogTestWindow window;
    // The status the fake store answers uploads with, 200 unless a test changes it.
    int uploadStatus = 200;
};

// Covers the three ways out of the editor: a refused save, a stored one and a sheet closed without
// saving. What a sheet shows and what it stores differ for the date, so the store is read after
// each step.
TEST_F(ReimburseProjectPagesTest, EditorCreatesWithTodayAndKeepsTheCallersRowUntilSaved)
{
    {
        // Built without a row, the sheet creates a project; built with one, as further down, it
        // edits that project. The title tells which.
        ReimburseGroupEditSheet sheet;
        EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("GroupEditTitle"))->text(), QStringLiteral("创建报销项目"));
        EXPECT_EQ(sheet.findChild<QLineEdit *>(QStringLiteral("GroupEditPhone")), nullptr);
        // A name of blanks alone counts as empty: onSave returns false, shows the toast and stores
        // nothing. The sheet stays usable, and the same one is saved below.
        sheet.form()->nameField()->setText(QStringLiteral("   "));
        EXPECT_FALSE(awaitTask(sheet.onSave()));
        EXPECT_EQ(toasts.messages.value(0), QStringLiteral("请输入报销项目名"));
        EXPECT_TRUE(CommonGroupManager::instance().reimburseGroups().isEmpty());
        // Never touching the date row still gives the project today's date.
        sheet.form()->nameField()->setText(QStringLiteral("  出差北京 "));
        ASSERT_TRUE(awaitTask(sheet.onSave()));
    }
    drainEvents();
    const QList<CommonGroupBean> groups = CommonGroupManager::instance().reimburseGroups();
    ASSERT_EQ(groups.size(), 1);
    // The blanks typed around the name are gone from the stored row.
    EXPECT_EQ(groups[0].name, QStringLiteral("出差北京"));
    EXPECT_EQ(groups[0].type, 1);
    ASSERT_TRUE(groups[0].date.has_value());
    // Compared in local time, because the day in another time zone can differ from the one
    // currentDate gives.
    EXPECT_EQ(groups[0].date->toLocalTime().date(), QDate::currentDate());

    // An edit without a date shows today but stores none; a cancelled edit
    // leaves the row as it was.
    CommonGroupBean undated = groups[0];
    // Takes the date off the stored row, to get a project without one for the edits that follow.
    undated.date.reset();
    undated = CommonGroupManager::instance().updateGroup(undated);
    {
        ReimburseGroupEditSheet edit(undated);
        EXPECT_EQ(edit.findChild<QLabel *>(QStringLiteral("GroupEditTitle"))->text(), QStringLiteral("编辑报销项目"));
        EXPECT_FALSE(edit.dateText().isEmpty());
        edit.form()->nameField()->setText(QStringLiteral("改名"));
        // Both the name and the date are changed and the sheet then goes out of scope without
        // onSave, so neither may reach the store.
        edit.setDate(QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
    }
    EXPECT_EQ(stored(*undated.cmgid)->name, QStringLiteral("出差北京"));
    EXPECT_FALSE(stored(*undated.cmgid)->date.has_value());
    // Saves without a change. The sheet shows today for a project without a date, and that shown
    // date must not be written as if it had been chosen.
    ReimburseGroupEditSheet keepDate(undated);
    ASSERT_TRUE(awaitTask(keepDate.onSave()));
    EXPECT_FALSE(stored(*undated.cmgid)->date.has_value());
}

// Follows one project through a failed upload, a repeated one, a packaged picture and a reset. The
// order matters: the upload comes first, then the store, then the deletion of the old logo, so a
// failure at the first step leaves the project with a logo that still exists.
TEST_F(ReimburseProjectPagesTest, EditorUploadsAPickedLogoOnceAndDeletesTheOldOneOnlyAfterTheStore)
{
    const QString old = QStringLiteral("https://images.example.com/42/group/old.webp");
    const CommonGroupBean row = project(QStringLiteral("差旅"), old);
    ReimburseGroupEditSheet sheet(row);
    const QString picked = pickedPicture();
    sheet.setPickedIcon(picked);
    // A failed upload stores nothing and keeps the old logo on the server.
    uploadStatus = 500;
    EXPECT_FALSE(awaitTask(sheet.onSave()));
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("图片上传失败"));
    EXPECT_EQ(stored(*row.cmgid)->icon, old);
    EXPECT_EQ(deletions(), 0);
    // The same sheet is saved again without picking anew, so the failed attempt must have left the
    // picked file in place.
    uploadStatus = 200;
    ASSERT_TRUE(awaitTask(sheet.onSave()));
    EXPECT_EQ(stored(*row.cmgid)->icon, server.baseUrl() + QStringLiteral("/42/group/pic.webp"));
    // The deletion request may reach the server after onSave has returned, so the test waits for
    // it instead of reading the count at once.
    EXPECT_TRUE(processEventsUntil([&] { return deletions() == 1; }));
    // The temporary copy has served its purpose once the upload is stored.
    EXPECT_FALSE(QFile::exists(picked));

    // A packaged picture is stored as it is; the reset entry removes the
    // uploaded logo and asks the server to delete it.
    ReimburseGroupEditSheet asset(*stored(*row.cmgid));
    asset.setPickedIcon(QStringLiteral("assets/images/avatar1.png"));
    ASSERT_TRUE(awaitTask(asset.onSave()));
    EXPECT_EQ(stored(*row.cmgid)->icon, QStringLiteral("assets/images/avatar1.png"));
    // The two are the failed attempt and the successful one. Saving the packaged picture sent
    // nothing.
    EXPECT_EQ(uploads(), 2);
    ReimburseGroupEditSheet reset(*stored(*row.cmgid));
    // An empty value takes the icon off, which is different from not calling setPickedIcon at all.
    reset.setPickedIcon(std::nullopt);
    ASSERT_TRUE(awaitTask(reset.onSave()));
    EXPECT_FALSE(stored(*row.cmgid)->icon.has_value());
    // Neither a packaged picture nor a removed one reaches the server's deletion.
    EXPECT_EQ(deletions(), 1);
}

// Checks the card's texts on a group filled by hand, so the figures can be changed without saving
// bills. The second argument selects what the card shows: with 0 the totals and the balance, with
// 1 no totals and a balance labelled as pending.
TEST_F(ReimburseProjectPagesTest, ProjectCardShowsTotalsOrWhatIsPending)
{
    ReimburseGroup group;
    group.bean = project(QStringLiteral("甲"));
    group.count = 3;
    group.total = 300;
    group.reimbursed = 250;
    EXPECT_EQ(ReimburseGroupCard::figuresText(group, 0), QStringLiteral("报销总额 300.00  已报销 250.00"));
    // 300 spent less 250 paid back leaves 50.00, labelled as a loss.
    EXPECT_EQ(ReimburseGroupCard::balanceOf(group, 0)->label, QStringLiteral("亏损"));
    EXPECT_EQ(ReimburseGroupCard::balanceOf(group, 0)->tone, 2);
    EXPECT_EQ(ReimburseGroupCard::balanceOf(group, 0)->amount, QStringLiteral("50.00"));
    EXPECT_TRUE(ReimburseGroupCard::figuresText(group, 1).isEmpty());
    EXPECT_EQ(ReimburseGroupCard::balanceOf(group, 1)->label, QStringLiteral("待报销"));
    // 20 more than was spent turns the balance into a surplus.
    group.reimbursed = 320;
    EXPECT_EQ(ReimburseGroupCard::balanceOf(group, 0)->label, QStringLiteral("盈余"));
    // With both figures equal the card has no balance at all, while the project page further down
    // still shows a label for that case.
    group.reimbursed = 300;
    EXPECT_FALSE(ReimburseGroupCard::balanceOf(group, 0).has_value());

    // A tap goes to the card's action, and to none while taps are off.
    ReimburseGroupCard card(group, 0);
    int taps = 0;
    card.onTap = [&](const ReimburseGroup &) { ++taps; };
    card.show();
    card.setFocus();
    // Return on the focused card counts as a tap, the same as a click would. It is the one tap
    // that is counted, since the click below comes after taps were turned off.
    QTest::keyClick(&card, Qt::Key_Return);
    card.setTapEnabled(false);
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

// Takes one page through the life of a project: empty, partly paid back, settled, archived and
// disbanded. Apart from the first block the page stays open throughout, so each change has to
// reach it through what it listens to.
TEST_F(ReimburseProjectPagesTest, ProjectPageFiguresStampSettlementAndArchive)
{
    const CommonGroupBean row = project(QStringLiteral("出差"));
    {
        ReimburseGroupDetailPage empty(ReimburseController::getGroupStats(row));
        EXPECT_FALSE(empty.showsStamp());
        EXPECT_TRUE(empty.showsAddButton());
        // A tab with nothing in it shows its title without a count; with bills the count follows
        // in brackets, as seen below.
        EXPECT_EQ(empty.tabTitles(), (QStringList {QStringLiteral("流水"), QStringLiteral("发票")}));
        // Settling a project without bills ends in a toast instead of a reimbursement.
        awaitTask(empty.onReimbursed());
        EXPECT_EQ(toasts.messages.value(0), QStringLiteral("还没有报销明细"));
    }
    // Three expenses of 100 and one payment of 250 leave 300 - 250 = 50 outstanding, and four rows
    // in the first tab.
    const QDateTime day(QDate(2026, 3, 2), QTime(9, 0));
    for (int i = 0; i < 3; ++i)
        inProject(projectBill(100, 20, day.addDays(i)), row);
    inProject(projectBill(250, SystemTid::reimbursement, day.addDays(5)), row);
    ReimburseGroupDetailPage page(ReimburseController::getGroupStats(row));
    drainEvents();
    EXPECT_EQ(page.figureLabels(), (QStringList {QStringLiteral("报销总额"), QStringLiteral("已报销"), QStringLiteral("亏损")}));
    EXPECT_EQ(page.figureTexts().last(), QStringLiteral("50.00"));
    EXPECT_EQ(page.controller().outstanding(), 50);
    EXPECT_FALSE(page.showsStamp());
    EXPECT_EQ(page.tabTitles().first(), QStringLiteral("流水 (4)"));

    // Paid back in full: "结余", the stamp, nothing outstanding.
    inProject(projectBill(50, SystemTid::reimbursement, day.addDays(6)), row);
    // The page isn't told directly: saving the bill makes its controller read the figures again,
    // and 250 + 50 = 300 shows that this has happened.
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().group.get().reimbursed == 300; }));
    // The third label follows the balance, so it changes together with the stamp once nothing is
    // outstanding.
    EXPECT_EQ(page.figureLabels().last(), QStringLiteral("结余"));
    EXPECT_TRUE(page.showsStamp());
    EXPECT_EQ(page.controller().outstanding(), 0);

    // Archived from the menu: the entry turns, the settle pill and the add
    // button go.
    EXPECT_EQ(page.menuTitles().at(2), QStringLiteral("归档"));
    page.runMenu(QStringLiteral("归档"));
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().isArchived(); }));
    EXPECT_EQ(page.menuTitles().at(2), QStringLiteral("取消归档"));
    EXPECT_EQ(page.header()->content().badge, QStringLiteral("已归档"));
    // The pill is left out altogether, not shown with an empty text.
    EXPECT_FALSE(page.header()->content().pillText.has_value());
    EXPECT_FALSE(page.showsAddButton());

    // Disbanded elsewhere: the page turns into its "not found" view.
    ReimburseController::disbandReimburseGroup(ReimburseController::getGroupStats(*stored(*row.cmgid)), false);
    // The project's row is gone while the page still holds its own copy of the group, so the page
    // has to notice by itself.
    ASSERT_TRUE(processEventsUntil([&] { return page.showsNotFound(); }));
    EXPECT_FALSE(page.showsAddButton());
}

// The invoices tab lists the project's invoices as the invoice list's rows
// (no box to tick, no merchant line, the first and last rounded) in a
// scroll area; a click opens the invoice, and a saved invoice changes its
// row in the same list.
TEST_F(ReimburseProjectPagesTest, TheInvoicesTabShowsTheInvoiceRowsAndOpensThem)
{
    const CommonGroupBean row = project(QStringLiteral("票据"));
    QList<InvoiceBean> stored;
    // Different days give each invoice its own time, number and amount (30, 90 and 140), so the
    // rows can be told apart.
    for (int day : {3, 9, 14}) {
        InvoiceBean invoice;
        invoice.rgId = row.cmgid;
        invoice.amount = 10 * day;
        invoice.number = QStringLiteral("2431%1").arg(day);
        invoice.invoiceTime = QDateTime(QDate(2026, 3, day), QTime(9, 0));
        invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
        stored.append(invoice);
    }
    QList<qint64> opened;
    // Replaces the shared opener by one that writes down the invoice's id, so a click is seen
    // without another page being opened.
    ReimburseInvoiceOpeners::instance().openInvoice = [&](QWidget *, InvoiceBean invoice) -> QCoro::Task<> {
        opened.append(invoice.invId.value_or(0));
        co_return;
    };
    ReimburseGroupDetailPage page(ReimburseController::getGroupStats(row));
    // The rows are measured and clicked by position, which needs a page with a real size on
    // screen.
    page.resize(420, 760);
    page.show();
    // The invoices are loaded after the page is built, so the tab is opened once they have
    // arrived.
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoices.get().size() == 3; }));
    auto *bar = page.findChild<ColorfulTabBar *>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center().toPoint());
    ASSERT_TRUE(processEventsUntil([&] { return page.tabController()->index() == 1; }));
    drainEvents();

    auto *rows = page.findChild<InvoiceCardList *>(QStringLiteral("ReimburseGroupInvoiceRows"));
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(rows->isVisible());
    auto *scroll = qobject_cast<QScrollArea *>(page.findChild<QWidget *>(QStringLiteral("ReimburseGroupInvoices")));
    ASSERT_NE(scroll, nullptr);
    // Being inside the scrolled widget is what lets a long list of invoices scroll with the tab.
    EXPECT_TRUE(scroll->widget()->isAncestorOf(rows));
    ASSERT_EQ(rows->count(), 3);
    // Each row measures and reads as the invoice row made for it would.
    for (int at = 0; at < rows->count(); ++at) {
        // Builds a single card with the options the list should be using. If its height for the
        // same width differs from the row's, the list was made with other options.
        InvoiceCardOptions options;
        options.showCheckbox = false;
        options.showMerchant = false;
        options.isFirst = at == 0;
        options.isLast = at == rows->count() - 1;
        InvoiceCard card(rows->invoiceAt(at), options);
        // Polishing applies the style, and with it fonts that affect the height, which otherwise
        // waits until the card is shown.
        card.ensurePolished();
        EXPECT_EQ(rows->rowRect(at).height(), card.heightForWidth(rows->width())) << at;
        EXPECT_TRUE(rows->checkRect(at).isEmpty());
        EXPECT_FALSE(rows->isChecked(at));
    }
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(rows);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_FALSE(face->child(0)->state().checkable) << "a row without a box has no tick";

    // The click opens row 1 and also makes it the current row. Down then moves to row 2 and Space
    // opens that one, so the second id recorded is row 2's.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(1).center());
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, (QList<qint64> {*rows->invoiceAt(1).invId}));
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened.last(), *rows->invoiceAt(2).invId);

    // A copy of the row's own invoice, so it keeps the invId and the update hits the record
    // already listed.
    InvoiceBean saved = rows->invoiceAt(0);
    saved.amount = 777;
    dbInstance().dao<InvoiceDao>().updateInvoice(saved);
    ASSERT_TRUE(processEventsUntil([&] { return rows->invoiceAt(0).amount == 777; }));
    // The same widget as before: the change went into the existing list, and the page didn't build
    // a new one.
    EXPECT_EQ(page.findChild<InvoiceCardList *>(QStringLiteral("ReimburseGroupInvoiceRows")), rows);
    EXPECT_TRUE(rows->accessibleNameAt(0).contains(QStringLiteral("777")));
    // The opener holds a reference to the local list of ids, so it is taken out before that list
    // goes away.
    ReimburseInvoiceOpeners::instance().openInvoice = {};
}

// The header gives up one pixel of height for each pixel scrolled until it reaches its collapsed
// height. Its state follows from the scroll position alone, so scrolling back restores it.
TEST_F(ReimburseProjectPagesTest, ScrollingTheBillsCollapsesTheHeaderToItsTitleBar)
{
    const CommonGroupBean row = project(QStringLiteral("长列表"));
    // Forty bills on forty days make a list much taller than the page.
    for (int i = 0; i < 40; ++i)
        inProject(projectBill(10, 20, QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addDays(i)), row);
    ReimburseGroupDetailPage page(ReimburseController::getGroupStats(row));
    page.resize(420, 760);
    page.show();
    // The scroll range is known only after the rows are laid out. With less room than this the
    // value of 200 below might be cut short and the heights wouldn't match.
    ASSERT_TRUE(processEventsUntil([&] { return page.billList()->verticalScrollBar()->maximum() > 300; }));
    EXPECT_EQ(page.header()->height(), 300);
    EXPECT_FALSE(page.header()->showsCollapsedTitle());
    page.billList()->verticalScrollBar()->setValue(200);
    // 300 at the top less the 200 scrolled.
    EXPECT_EQ(page.header()->height(), 100);
    EXPECT_TRUE(page.header()->showsCollapsedTitle());
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("ReimburseGroupSettle"))->isVisible());
    // Far more than the header can shrink by, so it stops at its smallest height instead of going
    // on towards zero.
    page.billList()->verticalScrollBar()->setValue(1000);
    EXPECT_EQ(page.header()->height(), GroupDetailHeader::kCollapsedHeight);
    page.billList()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(page.header()->height(), 300);
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("ReimburseGroupSettle"))->isVisible());
}

// A project of many bills lists them a page at a time, newest first: each
// page's rows are those the whole list starts with (a batch of money-back
// bills cut by a page comes whole with the next), the next page is read as
// the list nears its end, the tab counts every row, and a save reaches the
// rows read so far.
TEST_F(ReimburseProjectPagesTest, AProjectOfManyBillsListsAPageAtATimeAndFollowsSaves)
{
    const CommonGroupBean row = project(QStringLiteral("大项目"));
    const QDateTime newest(QDate(2026, 3, 31), QTime(23, 0));
    // Two full pages and 30 rows more, so reading to the end takes more than one further page.
    const int expenses = 2 * ReimburseGroupDetailController::kPageRows + 30;
    SqlConnection &sql = dbInstance().database();
    // Inserts with plain SQL in one transaction, which is much quicker than saving so many bills
    // one by one. Bill i lies i hours before the newest and has the amount 10 + i, so the order by
    // time is also the order of insertion.
    sql.transaction([&] {
        for (int i = 0; i < expenses; ++i)
            sql.execute(QStringLiteral("INSERT INTO bill_record (tid, amount, bid, cid, income, billTime, "
                                       "canReimbursement, reimburseGroup) VALUES (20, ?, 1, 3, 2, ?, 1, ?)"),
                        {10.0 + i, newest.addSecs(-3600 * i).toMSecsSinceEpoch(), *row.cmgid});
    });
    // Five money-back bills of one batch just where the first page ends.
    const int cut = ReimburseGroupDetailController::kPageRows - 2;
    // One minute later than expense number cut, so newest first the batch comes right after
    // expenses 0 to cut - 1. Those are kPageRows - 2 rows, so a page of kPageRows bills would end
    // after the second of the five.
    const QDateTime batchTime = newest.addSecs(-3600 * cut + 60);
    for (int i = 0; i < 5; ++i)
        inProject(projectBill(7, SystemTid::reimbursement, batchTime), row);
    // Reads the whole project in one go, as the reference the paged list is compared with.
    BillQuery everything;
    everything.where.extCondition.append(SqlFragment("A.reimburseGroup = ?", {*row.cmgid}));
    everything.loadAll = true;
    // A function and not a value, because the reference has to be read again after the save at the
    // end.
    const auto whole = [&] {
        return ReimburseGroupDetailController::mergeMoneyBackBills(BillController::instance().queryBills(everything));
    };
    const auto ridsOf = [](const QList<BillBean> &bills) {
        QList<qint64> rids;
        for (const BillBean &bill : bills)
            rids.append(bill.rid.value_or(0));
        return rids;
    };
    const QList<BillBean> expected = whole();
    // The five money-back bills count as one row besides the expenses.
    ASSERT_EQ(expected.size(), expenses + 1);

    ReimburseGroupDetailPage page(ReimburseController::getGroupStats(row));
    page.resize(420, 760);
    page.show();
    BillListModel *model = page.billList()->billModel();
    ASSERT_TRUE(processEventsUntil([&] { return model->rowCount() > 0; }));
    drainEvents();
    // The first page: the rows before the batch, the batch not split.
    EXPECT_TRUE(page.controller().hasMore());
    // The two batch bills that would still fit on the page are held back, because the other three
    // aren't read yet and a row made of two would show the wrong sum.
    EXPECT_EQ(model->rowCount(), cut);
    EXPECT_EQ(ridsOf(model->bills()), ridsOf(expected.mid(0, model->rowCount())));
    // The count is that of the merged rows of the whole project, although just the first page has
    // been read.
    EXPECT_EQ(page.tabTitles().first(), QStringLiteral("流水 (%1)").arg(expected.size()));

    // Scrolled to the end: every row, the batch one row of 35.00.
    QScrollBar *bar = page.billList()->verticalScrollBar();
    // Each jump to the end asks for the next page and makes the range longer, so the jump is
    // repeated. The limit of 100 turns ends the loop with a failed check instead of hanging when
    // no page arrives.
    for (int turn = 0; turn < 100 && page.controller().hasMore(); ++turn) {
        bar->setValue(bar->maximum());
        drainEvents();
    }
    ASSERT_FALSE(page.controller().hasMore());
    EXPECT_EQ(ridsOf(model->bills()), ridsOf(expected));
    // Makes sure that the row at cut exists before it is read.
    ASSERT_GT(model->rowCount(), cut);
    // Five bills of 7 each.
    EXPECT_EQ(model->bills().at(cut).amount, 35);
    EXPECT_EQ(page.tabTitles().first(), QStringLiteral("流水 (%1)").arg(expected.size()));

    // A bill saved far down reaches the open page, which keeps every row.
    BillBean last = *BillController::instance().billOf(expected.last().rid.value_or(0));
    last.amount = 999;
    BillController::instance().createOrUpdateBill(last);
    // The empty check comes first, since last() on an empty list isn't allowed and the model may
    // be refilled while the test waits.
    ASSERT_TRUE(processEventsUntil([&] { return !model->bills().isEmpty() && model->bills().last().amount == 999; }));
    // Read anew after the save: the page still shows every row, and not just the first page again.
    EXPECT_EQ(ridsOf(model->bills()), ridsOf(whole()));
}

// Compares the row of a partly repaid expense, the head of a merged batch and a single money-back
// bill. The first comes from the database; the batch is made in memory, as the card needs nothing
// but the bean.
TEST_F(ReimburseProjectPagesTest, BillRowsShowOwnAmountsAndTheCombinedLabel)
{
    const CommonGroupBean row = project(QStringLiteral("乙"));
    const QDateTime day(QDate(2026, 3, 2), QTime(9, 0));
    const qint64 expense = inProject(projectBill(100, 20, day), row);
    BillBean origin = *BillController::instance().billOf(expense);
    origin.loadAll();
    BillBean back = projectBill(40, SystemTid::reimbursement, day.addDays(1));
    // Ties the money-back bill to its expense by the expense's rid, written as text.
    back.extend2 = QString::number(expense);
    back.reimburseGroup = row.cmgid;
    // The bill is saved before the expense takes it in, so that it has a rid the expense can refer
    // to.
    back.rid = saveBill(back);
    origin.processRefundOrBaoxiao(back);
    drainEvents();
    // Fetched again, so the row is built from what was stored and not from the copy changed above.
    BillBean loadedExpense = *BillController::instance().billOf(expense);
    loadedExpense.loadAll();
    const ReimburseBillCard expenseRow(loadedExpense, std::nullopt, std::nullopt);
    // The expense keeps its own 100.00 although 40 of it was paid back; a net figure would read
    // 60.00.
    EXPECT_EQ(expenseRow.wAmount().text(), QStringLiteral("-100.00"));

    QList<BillBean> batch;
    for (int i = 0; i < 3; ++i) {
        BillBean part = projectBill(10, SystemTid::reimbursement, day.addDays(3));
        // These bills are never saved, so they get rids by hand.
        part.rid = 100 + i;
        batch.append(part);
    }
    const BillBean head = ReimburseGroupDetailController::mergeMoneyBackBills(batch).first();
    const ReimburseBillCard headRow(head, std::nullopt, std::nullopt);
    EXPECT_EQ(headRow.wCash().text, QStringLiteral("[合并报销]"));
    // Three parts of 10 add up under the head, and the plus sign marks the sum as income.
    EXPECT_EQ(headRow.wAmount().text(), QStringLiteral("+30.00"));
    EXPECT_EQ(headRow.wAmount().tone, BillTone::income);
    const ReimburseBillCard single(back, std::nullopt, std::nullopt);
    EXPECT_NE(single.wCash().text, QStringLiteral("[合并报销]"));
}

// Pays back two expenses in one go, which makes two money-back bills that the project shows as one
// row, and opens the sheet on that row. The sheet acts on both money-back bills and leaves the
// expenses where they are.
TEST_F(ReimburseProjectPagesTest, CombinedSheetCountsEachPartOnceAndMovesTheWholeGroup)
{
    const CommonGroupBean row = project(QStringLiteral("丙"));
    const QDateTime batchTime(QDate(2026, 4, 1), QTime(8, 0));
    QList<qint64> origins;
    for (const double amount : {100.0, 60.0})
        origins.append(inProject(projectBill(amount, 20, batchTime.addDays(-3)), row));
    QList<BillBean> bills;
    for (const qint64 rid : origins) {
        BillBean bill = *BillController::instance().billOf(rid);
        bill.loadAll();
        bills.append(bill);
    }
    // Maps each expense's rid to the amount paid back for it, here the full 100 and 60.
    ReimburseController::multiRemiburse(bills, {{origins[0], 100.0}, {origins[1], 60.0}}, 3, batchTime);
    drainEvents();

    // The controller runs without a page here, so the test itself calls start and, at the end,
    // close.
    ReimburseGroupDetailController controller(ReimburseController::getGroupStats(row));
    controller.start();
    // Two expenses and one merged row for the two money-back bills.
    ASSERT_TRUE(processEventsUntil([&] { return controller.bills.get().size() == 3; }));
    // The newest row comes first, and the payment lies three days after the expenses.
    const BillBean head = controller.bills.get().first();
    ASSERT_EQ(head.tid, SystemTid::reimbursement);
    // The head stands for one of the two bills, so one is left as its part.
    ASSERT_EQ(BaseBillCard::combinesOf(head).size(), 1);

    CommbineReimburseSheet sheet(head);
    // Before and after its own rows arrive the sum is 160, never 160 + 60.
    EXPECT_EQ(sheet.totalText(), QStringLiteral("160.00"));
    drainEvents();
    EXPECT_EQ(sheet.totalText(), QStringLiteral("160.00"));
    EXPECT_EQ(sheet.detailLines().size(), 2);
    // Both money-back bills, the head included, so moving and deleting reach the whole group.
    EXPECT_EQ(sheet.allRids().size(), 2);

    sheet.moveToBook(BookManager::instance().bookOf(2));
    drainEvents();
    for (const qint64 rid : sheet.allRids())
        EXPECT_EQ(BillController::instance().billOf(rid)->bid, 2);
    // The expenses stay in book 1: moving the payment doesn't move what was paid for.
    for (const qint64 rid : origins)
        EXPECT_EQ(BillController::instance().billOf(rid)->bid, 1);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("账单已转移至出差"));

    ASSERT_TRUE(sheet.deleteReimbursement());
    drainEvents();
    // The project list follows the deletion.
    ASSERT_TRUE(processEventsUntil([&] { return controller.bills.get().size() == 2; }));
    // Deleting the payment has to undo the link on the expenses as well, or they would go on
    // counting as paid back.
    for (const qint64 rid : origins)
        EXPECT_TRUE(BillController::instance().billOf(rid)->refundRids().isEmpty());
    controller.close();
}

// Shares a project's attachments four times, with none, one and twice several. A lone file goes
// out as it is; several go into a zip, which has to stay on disk after the call because the
// receiver may read it later.
TEST_F(ReimburseProjectPagesTest, SharingKeepsTheLastZipUntilTheNextShare)
{
    auto sheet = std::make_shared<RecordingProjectShareSheet>();
    // The registry gets the same object the test keeps, so the requests can be read after the page
    // has shared through it.
    PlatformRegistry::instance().registerPlugin(sheet);
    server.on(QStringLiteral("GET"), QStringLiteral("/files/a.pdf"),
              [](const FakeRequest &) { return FakeResponse {200, "%PDF-a", "application/pdf"}; });
    server.on(QStringLiteral("GET"), QStringLiteral("/files/b.png"),
              [](const FakeRequest &) { return FakeResponse {200, "png-b", "image/png"}; });
    // The file that can't be fetched, for the case where one download out of several fails.
    server.on(QStringLiteral("GET"), QStringLiteral("/files/gone.pdf"),
              [](const FakeRequest &) { return FakeResponse {404, {}, "text/plain"}; });
    const CommonGroupBean row = project(QStringLiteral("票据"));
    ReimburseGroupDetailPage page(ReimburseController::getGroupStats(row));
    awaitTask(page.shareInvoiceAttachments());
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("没有可分享的发票附件"));

    // Saves an invoice straight through the DAO, with its attachment addresses joined by commas in
    // a single field.
    const auto addInvoice = [&](const QStringList &paths) {
        InvoiceBean invoice;
        invoice.rgId = row.cmgid;
        invoice.status = 1;
        invoice.amount = 10;
        invoice.invoiceTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        QStringList urls;
        for (const QString &path : paths)
            urls.append(server.baseUrl() + path);
        invoice.files = urls.join(QLatin1Char(','));
        dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
    };
    addInvoice({QStringLiteral("/files/a.pdf")});
    // The page shares what its controller has loaded, so the new invoice has to arrive there
    // first.
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoices.get().size() == 1; }));
    awaitTask(page.shareInvoiceAttachments());
    ASSERT_EQ(sheet->requests.size(), 1);
    EXPECT_FALSE(sheet->requests[0].files.value(0).endsWith(QStringLiteral(".zip")));

    // The project now has three attachments: a.pdf from the first invoice, and b.png and gone.pdf
    // from this one.
    addInvoice({QStringLiteral("/files/b.png"), QStringLiteral("/files/gone.pdf")});
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoices.get().size() == 2; }));
    awaitTask(page.shareInvoiceAttachments());
    ASSERT_EQ(sheet->requests.size(), 2);
    const QString zip = sheet->requests[1].files.value(0);
    EXPECT_TRUE(QFileInfo(zip).fileName().startsWith(QStringLiteral("reimburse_invoices_")));
    EXPECT_TRUE(zip.endsWith(QStringLiteral(".zip")));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("部分附件下载失败，已打包其余文件"));
    // The share only opened the folder: the zip is still there to take.
    EXPECT_TRUE(QFile::exists(zip));
    const nlohmann::json entries = readZip(zip);
    // a.pdf and b.png; the failed download leaves no empty entry behind.
    ASSERT_EQ(entries.size(), 2u);

    // The next share replaces it: one shared zip at a time.
    awaitTask(page.shareInvoiceAttachments());
    ASSERT_EQ(sheet->requests.size(), 3);
    EXPECT_TRUE(QFile::exists(sheet->requests[2].files.value(0)));
    // Looks in the folder the previous zip was in, so an old zip left next to the new one would
    // raise the count to 2.
    const QStringList zips = QFileInfo(zip).dir().entryList({QStringLiteral("reimburse_invoices_*.zip")}, QDir::Files);
    EXPECT_EQ(zips.size(), 1) << zips.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sheet->existedWhenShared, (QList<bool> {true, true, true}));
}

// The project manager page as a person uses it, in a real active window:
// its rows on one painted list.
class ReimburseProjectManagerTest : public ReimburseProjectPagesTest
{
protected:
    // A project with `spent` in expenses and `back` paid back.
    CommonGroupBean withFigures(const QString &name, double spent, double back)
    {
        const CommonGroupBean row = project(name);
        const QDateTime day(QDate(2026, 3, 2), QTime(9, 0));
        // A figure of zero saves no bill at all, so such a project has nothing on that side. The
        // payment is dated a day after the expense.
        if (spent > 0)
            inProject(projectBill(spent, 20, day), row);
        if (back > 0)
            inProject(projectBill(back, SystemTid::reimbursement, day.addDays(1)), row);
        return row;
    }
    // Tab from the page until the keyboard reaches the rows.
    static void tabToRows(QWidget &page, ReimburseGroupList *list)
    {
        page.setFocus(Qt::OtherFocusReason);
        // Gives up after 12 steps, so a list the Tab key can't reach ends in a failed check and
        // not in an endless loop. When no widget has the focus the key goes to the page.
        for (int step = 0; step < 12 && !list->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &page, Qt::Key_Tab);
        // ASSERT leaves only this helper. The failure is recorded, but the calling test goes on.
        ASSERT_TRUE(list->hasFocus());
    }
    static QStringList names(const ReimburseGroupList *list)
    {
        QStringList shown;
        for (int row = 0; row < list->count(); ++row)
            shown << list->groupAt(row).bean.name;
        return shown;
    }
    static QImage shotOf(QWidget *widget)
    {
        QImage shot(widget->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so spots the widget doesn't paint would make two
        // equal pictures differ.
        shot.fill(Qt::transparent);
        widget->render(&shot);
        return shot;
    }
    // The centre of action `index` of an open `row`: the buttons sit at the
    // row's end, 10 apart and 10 from the edge.
    static QPoint buttonCentre(ReimburseGroupList *list, int row, int index)
    {
        const QRect place = list->rowRect(row);
        const int count = int(list->actionsAt(row).size());
        const int step = SwipeActionCell::kButtonSize + SwipeActionCell::kButtonGap;
        // Counted from the end: the last button has no step to its right, and each one before it
        // lies one step further left. With two actions, index 1 ends one gap before the row's edge
        // and index 0 a button and a gap before that. The + 1 is there because QRect::right() is
        // the last pixel inside.
        const int right = place.right() + 1 - SwipeActionCell::kButtonGap - (count - 1 - index) * step;
        return QPoint(right - SwipeActionCell::kButtonSize / 2, place.center().y());
    }
    // Reloads the manager first, so the answer comes from the database. The result is empty both
    // for an unknown project and for one whose del isn't set.
    static std::optional<int> delOf(qint64 id)
    {
        CommonGroupManager::instance().reload();
        const std::optional<CommonGroupBean> row = CommonGroupManager::instance().groupOf(id);
        return row ? row->del : std::nullopt;
    }
};

// Works the list with the keyboard alone, sending keys to whichever widget has the focus. A key
// that moved the focus off the list would therefore show up in the next step.
TEST_F(ReimburseProjectManagerTest, TheKeyboardWalksTheRowsOpensAProjectAndMovesIt)
{
    const CommonGroupBean trip = withFigures(QStringLiteral("出差"), 300, 250);
    const CommonGroupBean expo = withFigures(QStringLiteral("Expo"), 100, 180);
    const CommonGroupBean empty = project(QStringLiteral("空"));
    ReimburseGroupManagerPage page;
    showInWindow(page);
    ReimburseGroupList *list = page.list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(names(list), (QStringList {QStringLiteral("出差"), QStringLiteral("Expo"), QStringLiteral("空")}));
    QStringList opened;
    list->setOnOpen([&opened](const ReimburseGroup &group) { opened << group.bean.name; });

    tabToRows(page, list);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->actionsShown(0)) << "the keyboard on a row shows what lies behind it";
    struct Step
    {
        Qt::Key key;
        int row;
    };
    // Walks into both ends: Down on row 2 and Up on row 0 stay where they are. The last step
    // leaves row 1, Expo, as the current one for the keys below.
    for (const Step &step : {Step {Qt::Key_Down, 1}, Step {Qt::Key_End, 2}, Step {Qt::Key_Down, 2},
                             Step {Qt::Key_Home, 0}, Step {Qt::Key_Up, 0}, Step {Qt::Key_Down, 1}}) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(list->currentRow(), step.row) << "after key " << step.key;
    }
    EXPECT_TRUE(list->hasFocus()) << "the arrows at an end keep the keyboard on the rows";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Return and Space each open the current project once.
    EXPECT_EQ(opened, (QStringList {QStringLiteral("Expo"), QStringLiteral("Expo")}));

    // Assistive tools read each row by its project and figures, with the
    // press and the actions behind it.
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->childCount(), 3);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), QStringLiteral("出差"));
    EXPECT_EQ(rows->child(0)->text(QAccessible::Description),
              QStringLiteral("报销总额 300.00  已报销 250.00 50.00 亏损"));
    // A project without bills has no figures to read out, so its description is empty.
    EXPECT_EQ(rows->child(2)->text(QAccessible::Description), QString());
    EXPECT_EQ(
        rows->child(1)->actionInterface()->actionNames(),
        (QStringList {QAccessibleActionInterface::pressAction(), QStringLiteral("解散"), QStringLiteral("归档")}));

    // Ctrl+Down moves the current project below the next one; the keyboard
    // goes with it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return names(list).last() == QStringLiteral("Expo"); }));
    EXPECT_EQ(names(list), (QStringList {QStringLiteral("出差"), QStringLiteral("空"), QStringLiteral("Expo")}));
    // The current row follows the project and not the position, so Ctrl+Up below moves the same
    // project back.
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return names(list).at(1) == QStringLiteral("Expo"); }));
    // Down and up again cancel out, which brings back the order the projects were created in.
    QList<qint64> order;
    for (const CommonGroupBean &group : page.shownGroups())
        order << *group.cmgid;
    EXPECT_EQ(order, (QList<qint64> {*trip.cmgid, *expo.cmgid, *empty.cmgid}));
}

// A click opens the project once and never lands on an action; a drag to
// the left slides the actions out and a click on one runs it; on the
// archived page any row, not only the first, comes back.
TEST_F(ReimburseProjectManagerTest, AClickOpensADragShowsTheActionsAndTheArchivedPageBringsAProjectBack)
{
    const CommonGroupBean trip = withFigures(QStringLiteral("trip"), 40, 0);
    const CommonGroupBean office = withFigures(QStringLiteral("office"), 60, 0);
    {
        ReimburseGroupManagerPage page;
        showInWindow(page);
        ReimburseGroupList *list = page.list();
        QStringList opened;
        list->setOnOpen([&opened](const ReimburseGroup &group) { opened << group.bean.name; });
        for (int row = 0; row < list->count(); ++row) {
            // Over the balance at the end, where the buttons would show.
            const QRect place = list->rowRect(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(place.right() - 30, place.center().y()));
            EXPECT_FALSE(list->actionsShown(row)) << row;
        }
        EXPECT_EQ(opened, (QStringList {QStringLiteral("trip"), QStringLiteral("office")}));
        swipeListRow(list, 1);
        // The drag leaves the row open, which is needed before a button can be hit by its
        // position.
        ASSERT_TRUE(list->actionsShown(1));
        EXPECT_EQ(opened.size(), 2) << "a drag opens no project";
        // The actions are disband and archive in that order, so index 1 archives.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonCentre(list, 1, 1));
        ASSERT_TRUE(processEventsUntil([&] { return delOf(*office.cmgid) == 1; }));
        ASSERT_TRUE(processEventsUntil([&] { return list->count() == 1; }));
        EXPECT_EQ(list->groupAt(0).bean.name, QStringLiteral("trip"));
        ReimburseGroup archived
            = ReimburseController::getGroupStats(*CommonGroupManager::instance().groupOf(*trip.cmgid));
        ReimburseController::archiveGroup(archived);
        // The second project is archived from outside the page, and the list has to empty without
        // a click on it.
        ASSERT_TRUE(processEventsUntil([&] { return list->count() == 0; }));
        EXPECT_TRUE(list->isHidden());
        // With no active project the list gives way to the empty view, while the link to the
        // archived ones stays within reach.
        EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("reimburseGroupsEmpty"))->isVisible());
        EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("reimburseArchivedGroupsLink"))->isVisible());
    }
    ReimburseGroupManagerPage archived(true);
    showInWindow(archived);
    ReimburseGroupList *list = archived.list();
    ASSERT_EQ(list->count(), 2);
    // Remembered before the click, because the row goes away once its project is back.
    const qint64 second = list->groupAt(1).bean.cmgid.value_or(0);
    ASSERT_EQ(list->actionsAt(1).size(), 1);
    EXPECT_EQ(list->actionsAt(1).first().label, QStringLiteral("取消归档"));
    swipeListRow(list, 1);
    ASSERT_TRUE(list->actionsShown(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonCentre(list, 1, 0));
    // Either value stands for an active project here: a del of 0 or none at all.
    ASSERT_TRUE(processEventsUntil([&] { return delOf(second) == 0 || !delOf(second).has_value(); }));
    ASSERT_TRUE(processEventsUntil([&] { return list->count() == 1; }));
    EXPECT_NE(list->groupAt(0).bean.cmgid.value_or(0), second);
    // Delete runs nothing on the archived page.
    tabToRows(archived, list);
    QTest::keyClick(list, Qt::Key_Delete);
    drainEvents();
    EXPECT_EQ(list->count(), 1);
}

// A project renamed elsewhere while the page is open repaints its own row
// and no other; one disbanded elsewhere leaves, the rest staying as they
// were.
TEST_F(ReimburseProjectManagerTest, AProjectChangedOrDisbandedElsewhereTouchesOnlyItsRow)
{
    withFigures(QStringLiteral("甲"), 300, 250);
    const CommonGroupBean second = withFigures(QStringLiteral("乙"), 100, 0);
    withFigures(QStringLiteral("丙"), 50, 80);
    ReimburseGroupManagerPage page;
    showInWindow(page);
    ReimburseGroupList *list = page.list();
    ASSERT_EQ(list->count(), 3);
    // Taken before anything changes, as the picture the untouched rows are compared with.
    const QImage before = shotOf(list);
    const QList<QRect> rows {list->rowRect(0), list->rowRect(1), list->rowRect(2)};

    // The parts of the viewport painted from here on.
    struct PaintedRegion : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            // Returning false lets the viewport go on to paint itself; the filter only watches.
            return false;
        }
    } painted;
    list->viewport()->installEventFilter(&painted);
    // The window's own first paints are over.
    QTest::qWait(100);
    drainEvents();
    // Forgets what was painted while the window came up, so the region from here on belongs to the
    // rename.
    painted.region = QRegion();
    QSignalSpy changed(&list->groups(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list->groups(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(&list->groups(), &QAbstractItemModel::rowsRemoved);

    CommonGroupBean renamed = *CommonGroupManager::instance().groupOf(*second.cmgid);
    renamed.name = QStringLiteral("乙改");
    CommonGroupManager::instance().updateGroup(renamed);
    ASSERT_TRUE(processEventsUntil([&] { return list->groupAt(1).bean.name == QStringLiteral("乙改"); }));
    // The painting follows the change of data in a later event, so the name alone doesn't show
    // that it has happened.
    ASSERT_TRUE(processEventsUntil([&] { return !painted.region.isEmpty(); }));
    drainEvents();
    // One signal whose first and last index are both row 1. A reset of the model would repaint the
    // whole list.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.first().at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(reset.size(), 0);
    // The row with the gap under it, up to the next row.
    const QRect secondPlace(rows[1].topLeft(), QPoint(rows[1].right(), rows[2].top() - 1));
    EXPECT_TRUE(secondPlace.contains(painted.region.boundingRect())) << "painted beyond the row";
    // shotOf renders the whole list and would add that to the region, so the filter goes first.
    list->viewport()->removeEventFilter(&painted);
    const QImage after = shotOf(list);
    EXPECT_EQ(after.copy(rows[0]), before.copy(rows[0]));
    EXPECT_EQ(after.copy(rows[2]), before.copy(rows[2]));
    // Without this check a list that repainted nothing would pass the two comparisons above.
    EXPECT_NE(after.copy(rows[1]), before.copy(rows[1]));

    ReimburseController::disbandReimburseGroup(ReimburseController::getGroupStats(renamed), false);
    ASSERT_TRUE(processEventsUntil([&] { return list->count() == 2; }));
    drainEvents();
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(removed.size(), 1);
    // The second argument of rowsRemoved is the first removed row.
    EXPECT_EQ(removed.first().at(1).toInt(), 1);
    EXPECT_EQ(names(list), (QStringList {QStringLiteral("甲"), QStringLiteral("丙")}));
    // The last row moved up into the place of the one that went.
    const QImage gone = shotOf(list);
    EXPECT_EQ(list->rowRect(1).top(), rows[1].top());
    // Compared with the third row as it looked at the start: it has moved up, but its pixels are
    // the same.
    EXPECT_EQ(gone.copy(list->rowRect(1)), before.copy(rows[2]));
    EXPECT_EQ(gone.copy(rows[0]), before.copy(rows[0]));
}

// A switch to the dark theme while the page stands paints it as a page
// built in the dark theme does, and back.
TEST_F(ReimburseProjectManagerTest, AThemeSwitchWithThePageOpenPaintsAsAPageBuiltInTheNewTheme)
{
    withFigures(QStringLiteral("出差"), 300, 250);
    withFigures(QStringLiteral("Expo"), 100, 180);
    project(QStringLiteral("空"));
    // Sets the light theme by hand, so the first picture doesn't depend on the theme the machine
    // runs in.
    useDarkAppearance(false);
    ReimburseGroupManagerPage open;
    showInWindow(open);
    const QImage light = shotOf(open.list());
    for (const bool dark : {true, false}) {
        useDarkAppearance(dark);
        drainEvents();
        // Built after the switch, so it has never seen the other theme and shows what the open
        // page should look like.
        ReimburseGroupManagerPage fresh;
        showInWindow(fresh);
        const QImage built = shotOf(fresh.list());
        EXPECT_EQ(shotOf(open.list()), built) << "dark " << dark;
        // Proves that the two themes do paint differently; if they didn't, the comparison above
        // would pass without a repaint.
        EXPECT_EQ(built == light, !dark) << "the theme changes the rows";
    }
}

// Goes from the plain list to an archived project and then to edit mode, where each row is a
// widget of its own found by its project id. The order is read from the page after each move.
TEST_F(ReimburseProjectManagerTest, EditModeGivesEachRowItsControlsAndTheArchiveLinkShowsOnceOneIsArchived)
{
    CommonGroupManager &groups = CommonGroupManager::instance();
    QList<qint64> ids;
    for (const char *name : {"甲", "乙", "丙"}) {
        CommonGroupBean group;
        group.type = 1;
        group.name = QString::fromUtf8(name);
        // Gives the rows 0, 1 and 2, so they start in the order they are created in.
        group.sort = ids.size();
        ids.append(*groups.updateGroup(group).cmgid);
    }
    groups.reload();
    ReimburseGroupManagerPage page;
    showInWindow(page);
    auto *link = page.findChild<QPushButton *>(QStringLiteral("reimburseArchivedGroupsLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isVisible());

    // Ctrl+Down on the first row moves it below the second.
    tabToRows(page, page.list());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    groups.reload();
    QList<qint64> order;
    for (const CommonGroupBean &group : page.shownGroups())
        order.append(*group.cmgid);
    EXPECT_EQ(order, (QList<qint64> {ids[1], ids[0], ids[2]}));

    // An archived project leaves the list, keeps its sort, and the link shows.
    ReimburseGroup archived = ReimburseController::getGroupStats(*groups.groupOf(ids[2]));
    ReimburseController::archiveGroup(archived);
    groups.reload();
    QApplication::processEvents();
    // The two remaining projects keep the order set by the move above: the second one made comes
    // first, then the first.
    EXPECT_EQ(page.shownGroups().size(), 2);
    EXPECT_TRUE(link->isVisible());
    ReimburseGroupManagerPage archivedPage(true);
    ASSERT_EQ(archivedPage.shownGroups().size(), 1);
    EXPECT_EQ(archivedPage.shownGroups().first().cmgid, ids[2]);

    // Edit mode gives each active row its remove, edit and drag controls;
    // dropping the first row's handle on the second moves it there.
    auto *toggle = page.findChild<QWidget *>(QStringLiteral("reimburseGroupsEdit"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Widgets given to deleteLater aren't removed by processEvents in a test like this, so their
    // deletion is forced. Otherwise the lookups below could find controls that are on their way
    // out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_TRUE(page.isEditing());
    EXPECT_TRUE(page.list()->isHidden());
    // The order on screen after the move above, not the order of creation.
    const QList<qint64> active {ids[1], ids[0]};
    for (const qint64 id : active) {
        EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("reimburseGroupRemove_%1").arg(id)), nullptr);
        EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("reimburseGroupEditOne_%1").arg(id)), nullptr);
    }
    auto *handle = page.findChild<QWidget *>(QStringLiteral("reimburseGroupDrag_%1").arg(ids[1]));
    auto *target = page.findChild<QWidget *>(QStringLiteral("reimburseGroupEditRow_%1").arg(ids[0]));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(target, nullptr);
    QTest::mousePress(handle, Qt::LeftButton);
    // The release is sent to the handle, so the drop point has to be given in the handle's own
    // coordinates: from the target row to the screen and from there back to the handle.
    const QPoint drop = handle->mapFromGlobal(target->mapToGlobal(target->rect().center()));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, drop);
    groups.reload();
    order.clear();
    for (const CommonGroupBean &group : page.shownGroups())
        order.append(*group.cmgid);
    // The drop swaps the two rows and so restores the order of creation.
    EXPECT_EQ(order, (QList<qint64> {ids[0], ids[1]}));
    page.setEditing(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaving edit mode destroys the row controls and doesn't just hide them; findChild would
    // still find a hidden one.
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("reimburseGroupDrag_%1").arg(ids[1])), nullptr);
}

} // namespace ReimburseProjectPagesTests

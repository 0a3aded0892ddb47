/*
 * Drives the invoice pages, sheets, cards and month lists as real widgets over a test database and
 * a fake HTTP server. Rows are written through the DAOs, events are pumped until a page or its
 * controller shows the outcome, and then widgets, models, toasts, share requests or pixels are
 * compared. The fixture owns the server and the recorders, while small picker doubles stand in for
 * the system's file dialog. Several tests treat the plain card widget as the reference for the
 * painted list and compare heights, names and images of both. Setup has to finish before any page
 * is built.
 */
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"
#include "features/functions/invoice/invoice_hide_page.h"
#include "features/functions/invoice/invoice_link_sheet.h"
#include "features/functions/invoice/invoice_manager_page.h"
#include "features/functions/invoice/invoice_share.h"
#include "features/functions/invoice/widgets/invoice_card.h"
#include "features/functions/invoice/widgets/invoice_card_list.h"
#include "features/functions/ledger_frame/manager_frame.h"

#include "common/toast.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/common_group_manager.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/swipe_rows.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/xlsx_reader.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Keeps each request and reports success without suspending, so a caller's code after the share
// runs on at once and the test can read what was handed over.
class RecordingInvoiceShareSheet : public ShareSheet
{
public:
    QCoro::Task<ShareResult> share(ShareRequest request) override
    {
        requests.append(request);
        co_return ShareResult {ShareStatus::success};
    }
    QList<ShareRequest> requests;
};

// The shared ground of these tests: a database from the base class, a signed-in user, toasts that
// are recorded and a share sheet that is recorded. Pages reach these through process-wide
// instances, so what SetUp points at the fixture's members has to be undone in TearDown where it
// would outlive them.
class InvoicePagesTest : public ManagerDatabaseTest
{
protected:
    // The base class goes first, as the steps after it build on its database. The group manager is
    // loaded last, once the server address and the user are set, and its task is awaited so that a
    // test starts with a loaded manager.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(9);
        PlatformRegistry::instance().registerPlugin(shares);
        awaitTask(CommonGroupManager::instance().init());
    }
    // The toast presenter is a plain pointer to a member of this fixture, so it is cleared before
    // that member is destroyed. The network is released next, while the base class has not yet
    // torn down the database.
    void TearDown() override
    {
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // Inserts a group straight through the DAO and then loads the manager again, since cards and
    // sheets look up group names there. These tests pass type 4 for merchants and type 1 for
    // projects. The returned id is the one the database gave.
    qint64 group(const QString &name, qint64 type)
    {
        CommonGroupBean bean;
        bean.type = type;
        bean.name = name;
        const qint64 id = dbInstance().dao<CommonGroupDao>().insertFn(bean);
        awaitTask(CommonGroupManager::instance().init());
        return id;
    }

    // Takes the invoice by value and returns the copy that carries the new id, so a caller who
    // needs the id must use the result: `pending = stored(pending)`. The argument passed in stays
    // without one.
    InvoiceBean stored(InvoiceBean invoice)
    {
        // Invoices without a time all get the same one, 3 May 2024 at 9:30, and so fall into one
        // month. A test that is about months or the order of rows has to set its own times.
        if (!invoice.invoiceTime)
            invoice.invoiceTime = QDateTime(QDate(2024, 5, 3), QTime(9, 30));
        invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
        return invoice;
    }

    FakeServer server;
    RecordingToasts toasts;
    // Shared with the platform registry, so the object the pages share through is the one whose
    // requests the test reads.
    std::shared_ptr<RecordingInvoiceShareSheet> shares = std::make_shared<RecordingInvoiceShareSheet>();
};

// A file dialog that stays open until the test closes it, counting how
// often it was opened.
class HeldFilePicker : public FilePicker
{
public:
    // Counts the opening before it suspends, so `opened` already includes a dialog that is still
    // waiting. The timer is a local of the coroutine and lives as long as the wait does; it is
    // what close() reaches to end it.
    QCoro::Task<std::optional<QStringList>> pickFiles(FilePickerOptions) override
    {
        ++opened;
        QTimer closing;
        closing.setSingleShot(true);
        // Open until close() (the hour is never waited for).
        closing.start(std::chrono::hours(1));
        open_ = &closing;
        co_await closing;
        co_return std::nullopt;
    }
    // Restarts the timer with 0 ms, so the waiting coroutine goes on from the event loop and not
    // inside this call; the caller has to process events afterwards. The pointer is taken out
    // first, which makes a second close() do nothing and leaves no pointer to a timer that is
    // about to go.
    void close()
    {
        if (open_)
            std::exchange(open_, nullptr)->start(0);
    }
    int opened = 0;

private:
    // Not owned: it points into the suspended coroutine and is null when no dialog is open or when
    // close() was already called.
    QTimer *open_ = nullptr;
};

TEST_F(InvoicePagesTest, TheUploadAreaOpensOneFileDialogAtATime)
{
    auto picker = std::make_shared<HeldFilePicker>();
    PlatformRegistry::instance().registerPlugin(picker);
    InvoiceEditPage page {InvoiceBean {}};
    // The qualified call runs QWidget's own show() on the page, whatever the page class itself
    // declares under that name.
    page.QWidget::show();
    auto *area = page.findChild<QPushButton *>(QStringLiteral("invoiceUploadArea"));
    ASSERT_NE(area, nullptr);
    for (int press = 0; press < 6; ++press)
        QTest::mouseClick(area, Qt::LeftButton);
    // First waits for one dialog, then drains the remaining events. Without the drain a second
    // dialog opened by a queued press would come too late to be counted.
    ASSERT_TRUE(processEventsUntil([&] { return picker->opened >= 1; }));
    drainEvents();
    EXPECT_EQ(picker->opened, 1) << "presses while it is open stack no other dialog";
    // Answers with no files, as a cancelled dialog does. The events drained after it let the page
    // see the answer and accept presses again before the next click.
    picker->close();
    drainEvents();
    // Closed without a file: the next press opens it again, once.
    QTest::mouseClick(area, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return picker->opened == 2; }));
    picker->close();
    drainEvents();
}

// A file dialog that answers at once with the next of its files, counting
// how often it was opened.
class AnsweringFilePicker : public FilePicker
{
public:
    // Answers without suspending. When the list has run out it reports a cancelled dialog but
    // still counts the opening, so an unwanted second dialog shows up as `opened == 2` and does
    // not hang the test.
    QCoro::Task<std::optional<QStringList>> pickFiles(FilePickerOptions) override
    {
        ++opened;
        if (files.isEmpty())
            co_return std::nullopt;
        co_return QStringList {files.takeFirst()};
    }
    QStringList files;
    int opened = 0;
};

// With no server the recognition fails; the user closes its dialog with the
// ✕ (while it runs and after it failed) or Escape, by mouse and keyboard as
// they come: the file dialog is not opened again.
TEST_F(InvoicePagesTest, ClosingTheRecognitionDialogOpensNoFileDialog)
{
    HttpController::instance().setBaseUrl(QString());
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    {
        // The inner scope matters: the painter is destroyed before the writer, and both are gone
        // before the loop, so the PDF is complete on disk when a picker hands out its path.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(200, 300, QStringLiteral("价税合计 ¥128.50"));
    }
    enum class Close { crossAfterFailure, crossWhileRunning, escape };
    // Each way of closing gets its own picker, window and page. The count of openings therefore
    // starts at 0 every time, and focus or a fading dialog left by one way cannot reach the next.
    for (const Close how : {Close::crossAfterFailure, Close::crossWhileRunning, Close::escape}) {
        SCOPED_TRACE(int(how));
        auto picker = std::make_shared<AnsweringFilePicker>();
        picker->files = {pdf};
        PlatformRegistry::instance().registerPlugin(picker);
        DialogTestWindow window;
        auto *page = new InvoiceEditPage(InvoiceBean {});
        window.window->layout()->addWidget(page);
        auto *area = page->findChild<QPushButton *>(QStringLiteral("invoiceUploadArea"));
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return area->isVisible(); }));
        QTest::mouseClick(area, Qt::LeftButton);
        auto *dialog = window.settledView<InvoiceFileOcrDialog>();
        ASSERT_NE(dialog, nullptr);
        // Two of the three ways wait until the recognition has ended. For crossWhileRunning the
        // wait is left out, so the ✕ is pressed as soon as the dialog has settled.
        if (how != Close::crossWhileRunning)
            ASSERT_TRUE(processEventsUntil([&] { return dialog->hasReadyResult() || dialog->isFailed(); }));
        if (how == Close::escape) {
            window.pressEscape();
        } else {
            auto *cross = dialog->findChild<QPushButton *>(QStringLiteral("invoiceOcrClose"));
            ASSERT_NE(cross, nullptr);
            QTest::mouseClick(cross, Qt::LeftButton);
            // The dialog fades out over the upload area; a second click (a
            // double click on the ✕, a click as it goes) goes where the
            // window system sends it, to what is on top there.
            // What waits on the dialog has run; the dialog is still fading.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Guards the point of the second click: if the route were already gone, the click
            // would land on the bare upload area and rightly open a file dialog, and the count
            // below would say nothing about the fade.
            ASSERT_FALSE(window.host()->findChildren<ZyDialogRoute *>().isEmpty());
            const QPoint point = area->mapTo(window.window.get(), area->rect().center());
            // childAt() returns the topmost visible child at that point, which is where a real
            // click would go. The point is in window coordinates, so it is mapped into that widget
            // before the click.
            QWidget *top = window.window->childAt(point);
            ASSERT_NE(top, nullptr);
            QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(window.window.get(), point));
        }
        window.waitUntilClear();
        drainEvents();
        // The keyboard goes on where it was: a key reaches the page, and
        // still no file dialog comes.
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_Tab);
        drainEvents();
        // The single opening is the click that started the round; the ✕ or Escape, the click
        // during the fade and the Tab key must add none.
        EXPECT_EQ(picker->opened, 1);
        EXPECT_TRUE(window.routes().isEmpty());
    }
}

TEST_F(InvoicePagesTest, ActionRowFitsItsWidth)
{
    struct Case
    {
        double width;
        int count;
        int inRow;
        double itemWidth;
        bool more;
        bool centred;
        double menuWidth;
    };
    // With 392 for four items each gets 392 / 4 = 98 and all stay in the row. Three items would
    // get about 130 each, but are held at 100 and centred. With 250 four items would get 62.5, so
    // three stay in the row at 250 / 3 ≈ 83.3 and the rest go behind "more"; the menu is two items
    // plus 8 wide, about 174.7.
    for (const Case &c : {Case {392, 4, 4, 98, false, false, 0}, Case {392, 3, 3, 100, false, true, 0},
                          Case {250, 4, 3, 250.0 / 3, true, false, 2 * (250.0 / 3) + 8}}) {
        const InvoiceActionRowFit fit = InvoiceActionRowFit::of(c.width, c.count);
        EXPECT_EQ(fit.inRow, c.inRow) << c.width;
        EXPECT_DOUBLE_EQ(fit.itemWidth, c.itemWidth) << c.width;
        EXPECT_EQ(fit.more, c.more) << c.width;
        EXPECT_EQ(fit.centred, c.centred) << c.width;
        EXPECT_DOUBLE_EQ(fit.menuWidth, c.menuWidth) << c.width;
    }
}

TEST_F(InvoicePagesTest, DetailSheetFollowsItsRowAndActs)
{
    InvoiceBean invoice;
    invoice.merchantId = group(QStringLiteral("Shop"), 4);
    invoice.number = QStringLiteral("N-1");
    invoice.taxNumber = QStringLiteral("T-1");
    // No group with this id is created here, which gives the sheet a project it cannot find.
    invoice.rgId = 999;
    invoice = stored(invoice);
    DialogTestWindow window;
    auto *sheet = new InvoiceDetailSheet(invoice);
    // The window becomes the owner, so the sheet is deleted with it. setParent() also hides a
    // widget, which is why it is shown explicitly afterwards.
    sheet->setParent(window.get());
    sheet->resize(400, 600);
    static_cast<QWidget *>(sheet)->show();
    drainEvents();
    EXPECT_TRUE(sheet->actionLabels().contains(QStringLiteral("已开票")));
    EXPECT_TRUE(sheet->actionLabels().contains(QStringLiteral("归档")));

    // A project that is gone: its name is unknown and its tap says so.
    awaitTask(sheet->openReimburseGroupDetail());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("分组不存在"));

    // Number and tax number present: issued without any dialog; the row
    // watch brings the status in and the item goes.
    awaitTask(sheet->markAsIssued());
    EXPECT_TRUE(window.routes().isEmpty());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已设为已开票"));
    // The local `invoice` is a copy and keeps its old status, so the change is looked for in the
    // sheet's own invoice. It arrives through events after the task has ended, hence the wait
    // before the labels are read again.
    processEventsUntil([&] { return sheet->invoice().status == 1; });
    EXPECT_FALSE(sheet->actionLabels().contains(QStringLiteral("已开票")));

    // The panel state is remembered for the next sheet.
    sheet->setBillExpanded(true);
    // Built while the first sheet still exists and without any events in between: the state is
    // kept outside the single sheet and is read on construction.
    InvoiceDetailSheet next(invoice);
    EXPECT_TRUE(next.isBillExpanded());
    // Put back because the remembered state outlives both sheets and would otherwise be found
    // expanded by whatever builds a sheet next.
    sheet->setBillExpanded(false);

    // Deleted elsewhere (an editor shown as a page reports nothing): the
    // sheet closes through its close callback.
    int closed = 0;
    // Given a callback in place of a dialog route, so closing can be counted. Events are drained
    // before the delete so that the sheet is settled and watching its row when the row goes.
    auto *page = new InvoiceDetailSheet(invoice, [&] { ++closed; });
    page->setParent(window.get());
    drainEvents();
    dbInstance().dao<InvoiceDao>().deleteInvoice(invoice);
    processEventsUntil([&] { return closed > 0; });
    // Exactly one call: the sheet must not report its closing again if further updates arrive.
    EXPECT_EQ(closed, 1);
}

// Checks which labels a card derives from its invoice. The status label is always first here; the
// number, the project and the bill follow when they are there. A missing merchant gives a fixed
// title, while a bill id with no bill behind it gives no label at all, so the bare card has two
// labels and not three.
TEST_F(InvoicePagesTest, CardsShowTheirLabels)
{
    InvoiceBean bare;
    bare.number = QStringLiteral("77");
    bare.billId = 12345; // a bill that does not exist
    const InvoiceCard card(bare);
    EXPECT_EQ(card.title(), QStringLiteral("未知商家"));
    const QList<InvoiceTag> tags = card.tags();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0].text, QStringLiteral("待开票"));
    EXPECT_EQ(tags[1].text, QStringLiteral("NO.77"));

    const qint64 rid = insertBill(std::nullopt);
    InvoiceBean linked;
    linked.status = 1;
    linked.billId = rid;
    linked.rgId = group(QStringLiteral("Trip"), 1);
    const QList<InvoiceTag> full = InvoiceCard(linked).tags();
    ASSERT_EQ(full.size(), 3);
    EXPECT_EQ(full[0].text, QStringLiteral("已开票"));
    EXPECT_EQ(full[1].text, QStringLiteral("Trip"));
    // The bill's label is told by its type id and not by a text, so it is checked through
    // billTypeId.
    EXPECT_TRUE(full[2].billTypeId.has_value());
}

TEST_F(InvoicePagesTest, ManagerSelectsSharesAndClearsOnTabSwitch)
{
    const QString base = server.baseUrl() + QStringLiteral("/files/");
    // Three files that can be fetched and one that answers 404. The sharing code downloads from
    // these addresses, so the mix of selected invoices decides between a full success and a
    // partial one.
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/a.pdf"), FakeResponse {200, "pdf-a", "application/pdf"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/b.pdf"), FakeResponse {200, "pdf-b", "application/pdf"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/c.pdf"), FakeResponse {200, "pdf-c", "application/pdf"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/gone.pdf"), FakeResponse {404, "", "text/plain"});
    QList<qint64> ids;
    for (const char *name : {"a", "b", "c"}) {
        InvoiceBean issued;
        issued.status = 1;
        issued.amount = 10;
        issued.files = base + QString::fromLatin1(name) + QStringLiteral(".pdf");
        ids.append(*stored(issued).invId);
    }
    InvoiceManagerPage page;
    // Tab 1 lists the invoices with status 1. The controller fills the list through events, so the
    // count is awaited before anything is selected.
    page.setTab(1);
    processEventsUntil([&] { return page.controller().invoiceCount() == 3; });
    page.controller().selectedIds.set({ids[0]});
    EXPECT_EQ(page.selectionText(), QStringLiteral("已选 (1)"));
    EXPECT_TRUE(page.isBottomBarShown());
    EXPECT_TRUE(page.isShareShown());
    // With one of three rows selected the toggle completes the selection and does not clear it:
    // the text goes from one selected to all three.
    page.toggleSelectAll();
    EXPECT_EQ(page.selectionText(), QStringLiteral("全选 (3)"));

    // Three files: one zip, entries under "attachments", kept until the next share.
    awaitTask(page.shareSelectedFiles());
    ASSERT_EQ(shares->requests.size(), 1);
    // value(0) gives an empty string when the request holds no file, so a missing attachment fails
    // the checks below and does not index past the end.
    const QString zip = shares->requests.last().files.value(0);
    EXPECT_TRUE(QFileInfo(zip).fileName().startsWith(QStringLiteral("invoices_")));
    EXPECT_TRUE(zip.endsWith(QStringLiteral(".zip")));
    ASSERT_TRUE(QFile::exists(zip)) << "the folder the share opens still holds it";
    const nlohmann::json entries = readZip(zip);
    ASSERT_TRUE(entries.is_array());
    ASSERT_EQ(entries.size(), 3u);
    for (const nlohmann::json &entry : entries)
        EXPECT_TRUE(
            QString::fromStdString(entry["name"].get<std::string>()).startsWith(QStringLiteral("attachments/")));

    // One invoice with a failing second file: the other shared alone.
    InvoiceBean two;
    two.status = 1;
    // Two addresses in one invoice, the second of which answers 404. Only one file is left to
    // share, so it goes out as it is and no zip is made; the toast still has to tell of the failed
    // part.
    two.setFileUrls({base + QStringLiteral("a.pdf"), base + QStringLiteral("gone.pdf")});
    two = stored(two);
    // The write reaches the page through the database watch. Selecting the new id before the page
    // lists the invoice would leave the share with nothing to find.
    processEventsUntil([&] { return page.controller().invoiceCount() == 4; });
    page.controller().selectedIds.set({*two.invId});
    awaitTask(page.shareSelectedFiles());
    ASSERT_EQ(shares->requests.size(), 2);
    EXPECT_FALSE(shares->requests.last().files.value(0).endsWith(QStringLiteral(".zip")));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("部分附件下载失败，已分享可用文件"));
    EXPECT_FALSE(QFile::exists(zip)) << "the next share removes the last zip";

    // Changing the tab drops the selection, and with it the bottom bar and the share button, so no
    // action can reach rows that are no longer shown.
    page.setTab(0);
    EXPECT_TRUE(page.controller().selectedIds.get().isEmpty());
    EXPECT_FALSE(page.isBottomBarShown());
    EXPECT_FALSE(page.isShareShown());
}

TEST_F(InvoicePagesTest, ArchivedPageRestoresAndSaysWhatIsEmpty)
{
    InvoiceHidePage empty;
    EXPECT_EQ(empty.emptyText(), QStringLiteral("还没有归档的发票~"));

    InvoiceBean pending;
    // del = 1 marks an invoice as archived. Restoring it clears the field to no value at all,
    // which is why has_value() is checked below and not a 0.
    pending.del = 1;
    pending = stored(pending);
    // No events are processed between construction and the first check, so the page has to have
    // its rows read by the time the constructor returns.
    InvoiceHidePage page;
    EXPECT_TRUE(page.emptyText().isEmpty());
    // The filter takes part in the choice of the text: the pending invoice is archived but does
    // not match status 1, so the text speaks of archived issued invoices and not of an empty
    // archive. An empty text means there are rows to show.
    page.setStatusFilter(1);
    EXPECT_EQ(page.emptyText(), QStringLiteral("还没有归档的已开票发票~"));
    page.setStatusFilter(0);
    // The page is on status 0 again, so its first row is the pending invoice stored above. After
    // the restore the same filter has nothing left and the general text returns.
    awaitTask(page.restore(page.archivedInvoices().value(0)));
    EXPECT_FALSE(dbInstance().dao<InvoiceDao>().findWithId(*pending.invId)->del.has_value());
    EXPECT_EQ(page.emptyText(), QStringLiteral("还没有归档的发票~"));
}

TEST_F(InvoicePagesTest, AClickOnAnArchivedInvoiceOpensItOnceAndOnlyADragSlidesItsActionsOut)
{
    for (int i = 0; i < 3; ++i) {
        InvoiceBean archived;
        archived.del = 1;
        stored(archived);
    }
    DialogTestWindow window(QSize(900, 900));
    auto *page = new InvoiceHidePage;
    window.get()->layout()->addWidget(page);
    drainEvents();
    // The helper is given two callables. The first looks the cells up afresh on each call, so
    // cells rebuilt by the page are not used after they are gone; the second reports whether a tap
    // opened exactly one view.
    checkSwipeRowsTapOnClickAndOpenOnDrag([page] { return page->findChildren<SwipeActionCell *>(); },
                                          [&window] {
                                              window.settledTop();
                                              const bool once = window.routes().size() == 1;
                                              // Closes every open route and not just one, so a row
                                              // that wrongly opened two views fails its own check
                                              // without covering the rows tested next.
                                              while (!window.routes().isEmpty() && window.settledTop()) {
                                                  window.pressEscape();
                                                  window.waitUntilClear();
                                              }
                                              return once;
                                          });
    EXPECT_TRUE(window.routes().isEmpty()) << "a drag opens no invoice";
    // Deleted while its window still lives. A widget's destructor takes it out of its parent, so
    // the window does not delete it a second time.
    delete page;
}

TEST_F(InvoicePagesTest, LinkPanelSuggestsResetsAndStartsOnTheInvoicesTab)
{
    QList<CommonGroupBean> active;
    for (int i = 0; i < 30; ++i) {
        // Odd numbers give names with "xAB" and even ones names with "cd", 15 of each. A blank
        // query lists the first 16 of the 30. "ab" finds the 15 names that hold it in any case and
        // not just at the start. Once all 30 names match, the result stops at 24, so a typed query
        // has a higher limit than a blank one.
        CommonGroupBean merchant;
        merchant.name = (i % 2 ? QStringLiteral("xAB") : QStringLiteral("cd")) + QString::number(i);
        active.append(merchant);
    }
    EXPECT_EQ(InvoiceLinkSheetPanel::merchantOptions(active, QStringLiteral("  ")).size(), 16);
    const QList<CommonGroupBean> ab = InvoiceLinkSheetPanel::merchantOptions(active, QStringLiteral("ab"));
    EXPECT_EQ(ab.size(), 15);
    for (const CommonGroupBean &merchant : ab)
        EXPECT_TRUE(merchant.name.contains(QStringLiteral("AB")));
    for (int i = 0; i < 30; ++i)
        active[i].name = QStringLiteral("Ab") + QString::number(i);
    EXPECT_EQ(InvoiceLinkSheetPanel::merchantOptions(active, QStringLiteral("aB")).size(), 24);

    InvoiceBean issued;
    issued.status = 1;
    issued = stored(issued);
    InvoiceBean odd;
    odd.status = 5; // any status but issued counts as pending
    odd = stored(odd);
    BillBean bill;
    bill.amount = 0;
    // The outer optional tells whether the callback ran and the inner one holds its argument. With
    // a single optional, a callback given no invoice would look like no callback at all.
    std::optional<std::optional<InvoiceBean>> result;
    InvoiceLinkSheetPanel panel(bill, issued, [&](std::optional<InvoiceBean> chosen) { result = chosen; });
    // The panel starts on the tab of the invoice that is already linked, so that its ticked row is
    // in view.
    EXPECT_EQ(panel.status(), 1);
    EXPECT_TRUE(panel.amountField()->text().isEmpty()) << "a bill amount of 0 shows an empty field";
    ASSERT_EQ(panel.filteredInvoices().size(), 1);
    EXPECT_NE(panel.findChild<QWidget *>(QStringLiteral("invoiceLinkChecked")), nullptr);
    panel.setStatus(0);
    ASSERT_EQ(panel.filteredInvoices().size(), 1);
    EXPECT_EQ(panel.filteredInvoices()[0].invId, odd.invId);
    EXPECT_TRUE(panel.isCompact());
    // The typed text is read with its thousands separator: "1,234.5" counts as 1234.5. Text that
    // is no number gives way to the bill's amount, which is 0 here; the value_or(-1) below tells
    // that 0 from no value at all.
    panel.onPendingAmountChanged(QStringLiteral("1,234.5"));
    EXPECT_DOUBLE_EQ(panel.effectivePendingAmount().value_or(0), 1234.5);
    panel.onPendingAmountChanged(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(panel.effectivePendingAmount().value_or(-1), 0) << "no number falls back to the bill's amount";

    panel.reset();
    ASSERT_TRUE(result && *result);
    // A reset does not report an empty optional but an invoice whose id is 0. Callers have to
    // check the id and not just whether an invoice was passed.
    EXPECT_EQ((*result)->invId, 0);
}

TEST_F(InvoicePagesTest, RowsSuggestionsAndAttachmentsAnswerTheKeyboard)
{
    // A row: Space ticks and unticks it, Enter opens it.
    int opened = 0;
    QList<bool> ticks;
    InvoiceBean invoice;
    invoice.invId = 1;
    InvoiceCardOptions options;
    // options.selected stays as it is while the callback merely records. The second Space can
    // report false only because the card keeps its own tick between the keys.
    options.showCheckbox = true;
    options.onTap = [&] { ++opened; };
    options.onSelectChanged = [&](bool on) { ticks.append(on); };
    InvoiceCard card(invoice, options);
    QTest::keyClick(&card, Qt::Key_Space);
    QTest::keyClick(&card, Qt::Key_Space);
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(ticks, (QList<bool> {true, false}));
    EXPECT_EQ(opened, 1);

    // The merchant suggestions: Down and Up walk them, Enter takes one.
    group(QStringLiteral("Alpha"), 4);
    group(QStringLiteral("Aster"), 4);
    group(QStringLiteral("Bravo"), 4);
    BillBean bill;
    bill.amount = 10;
    InvoiceLinkSheetPanel panel(bill, std::nullopt, {});
    panel.resize(400, 600);
    panel.show();
    panel.activateWindow();
    // The suggestions depend on the field having the keyboard, and focus takes effect in an active
    // window, so the activation is awaited before anything is typed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.merchantField()->setFocus();
    QTest::keyClicks(panel.merchantField(), QStringLiteral("a"));
    ASSERT_TRUE(panel.suggestions()->isVisible());
    const int count = panel.suggestions()->count();
    ASSERT_GE(count, 2);
    // No suggestion is current at first: Down goes to row 0, Down again to row 1 and Up back to
    // row 0. This is why at least two suggestions are needed.
    QTest::keyClick(panel.merchantField(), Qt::Key_Down);
    QTest::keyClick(panel.merchantField(), Qt::Key_Down);
    QTest::keyClick(panel.merchantField(), Qt::Key_Up);
    ASSERT_EQ(panel.suggestions()->currentRow(), 0);
    // Read before Enter is pressed, because taking a suggestion changes the field and closes the
    // list.
    const QString first = panel.suggestions()->item(0)->text();
    QTest::keyClick(panel.merchantField(), Qt::Key_Return);
    EXPECT_EQ(panel.merchantField()->text(), first);
    EXPECT_FALSE(panel.suggestions()->isVisible());

    // The attachment tiles: arrows move, Enter opens or adds, Delete removes.
    InvoiceAttachmentStrip strip;
    // Two attachments give the tiles 0 and 1, with the add tile after them as the third stop. The
    // keyboard starts on tile 0.
    strip.setEntries({QStringLiteral("https://img.example/a.webp"), QStringLiteral("https://img.example/b.pdf")}, {});
    QList<int> shown, removed;
    int added = 0;
    strip.onOpen = [&](int index) { shown.append(index); };
    strip.onRemove = [&](int index) { removed.append(index); };
    strip.onAdd = [&] { ++added; };
    // Traced: Right goes to tile 1, which Enter opens and Delete reports for removal. The callback
    // just records, so the tile stays. Right goes on to the add tile, where Enter adds. Three
    // times Left leads to 1, then 0, then stays at 0, and Enter opens that tile.
    QTest::keyClick(&strip, Qt::Key_Right);
    QTest::keyClick(&strip, Qt::Key_Return);
    QTest::keyClick(&strip, Qt::Key_Delete);
    QTest::keyClick(&strip, Qt::Key_Right);
    QTest::keyClick(&strip, Qt::Key_Return);
    QTest::keyClick(&strip, Qt::Key_Delete);
    QTest::keyClick(&strip, Qt::Key_Left);
    QTest::keyClick(&strip, Qt::Key_Left);
    QTest::keyClick(&strip, Qt::Key_Left);
    QTest::keyClick(&strip, Qt::Key_Enter);
    EXPECT_EQ(shown, (QList<int> {1, 0}));
    EXPECT_EQ(removed, (QList<int> {1})) << "Delete on the add tile removes nothing";
    EXPECT_EQ(added, 1);
}

TEST_F(InvoicePagesTest, LinkPanelCreatesAPendingInvoiceForTheTypedMerchant)
{
    BillBean bill;
    bill.amount = 25;
    bill.reimburseGroup = 3;
    bill.billTime = QDateTime(QDate(2024, 2, 1), QTime(8, 0));
    std::optional<InvoiceBean> created;
    InvoiceLinkSheetPanel panel(bill, std::nullopt, [&](std::optional<InvoiceBean> chosen) { created = chosen; });
    EXPECT_FALSE(panel.isCompact());
    // Without a merchant nothing is created; the user gets a toast and the callback is not what
    // answers.
    awaitTask(panel.createPending());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择或输入商家名称"));
    // The spaces around the name are deliberate: the group must be found as "New Shop", so the
    // panel trims the text before it creates the merchant.
    panel.merchantField()->setText(QStringLiteral("  New Shop "));
    awaitTask(panel.createPending());
    ASSERT_TRUE(created && created->invId);
    // Read back from the database, so the values are checked as they were stored and not as the
    // callback reported them. The project and the amount of 25 come from the bill.
    const InvoiceBean row = *dbInstance().dao<InvoiceDao>().findWithId(*created->invId);
    EXPECT_EQ(row.status, 0);
    EXPECT_EQ(row.rgId, 3);
    EXPECT_DOUBLE_EQ(row.amount.value_or(0), 25);
    // The merchant is new, and the group manager learns of it through events after the invoice was
    // written. Its name can be looked up only once it has arrived there.
    processEventsUntil([&] { return CommonGroupManager::instance().groupOf(row.merchantId).has_value(); });
    ASSERT_TRUE(CommonGroupManager::instance().groupOf(row.merchantId));
    EXPECT_EQ(CommonGroupManager::instance().groupOf(row.merchantId)->name, QStringLiteral("New Shop"));
}

// Invoices of one month whose rows differ in every part that sets a row's
// height: the title's script, the labels and how they wrap, attachments.
QList<InvoiceBean> invoiceListSampleRows(qint64 merchant, qint64 project, qint64 bill)
{
    QList<InvoiceBean> rows;
    // Sets the common values first and then lets `fill` override them. The row at position r has
    // the id r + 1, which later checks rely on; amounts grow by 12.5 and the dates run back from
    // 28 May to 24 May, so the newest comes first.
    const auto add = [&](auto &&fill) {
        InvoiceBean invoice;
        invoice.invId = rows.size() + 1;
        invoice.amount = 12.5 * (rows.size() + 1);
        invoice.invoiceTime = QDateTime(QDate(2024, 5, 28 - int(rows.size())), QTime(9, 30));
        fill(invoice);
        rows.append(invoice);
    };
    add([](InvoiceBean &) {});
    add([&](InvoiceBean &i) {
        i.merchantId = merchant;
        i.number = QStringLiteral("24312000000012345678");
        i.status = 1;
    });
    add([&](InvoiceBean &i) {
        i.number = QStringLiteral("9");
        i.rgId = project;
        i.billId = bill;
    });
    add([&](InvoiceBean &i) {
        i.merchantId = merchant;
        // The one sample with attachments, at row 3. The keyboard tests use it as the row where
        // Tab stops a second time.
        i.setFileUrls({QStringLiteral("https://img.example/a.pdf"), QStringLiteral("https://img.example/b.pdf"),
                       QStringLiteral("https://img.example/c.pdf")});
    });
    add([&](InvoiceBean &i) {
        i.number = QStringLiteral("2431200000001234567824312000000012345678");
        i.rgId = project;
        i.amount = 1234567.89;
    });
    return rows;
}

// A month block shown at `width` in a window of its own.
std::unique_ptr<QWidget> invoiceListShownBlock(QWidget *block, int width)
{
    // The returned window owns the block and everything in it, so pointers to the list or the
    // cards are valid as long as the caller keeps the window.
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(block);
    // The stretch takes the height that is left of the 1200, so the block keeps the height its
    // rows ask for and is not pulled taller.
    column->addStretch(1);
    window->setFixedWidth(width);
    window->resize(width, 1200);
    // Compared without the keyboard on either.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    drainEvents();
    return window;
}

TEST_F(InvoicePagesTest, PaintedRowsLookAndMeasureAsTheRowWidgets)
{
    const qint64 merchant = group(QStringLiteral("星河咖啡 Coffee Roasters of the Long Street"), 4);
    const qint64 project = group(QStringLiteral("Business trip to the northern offices"), 1);
    const qint64 bill = insertBill(std::nullopt);
    InvoiceMonthStats month;
    month.month = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    month.invoices = invoiceListSampleRows(merchant, project, bill);
    // These are invoice ids, not rows: 2 and 4 are the rows 1 and 3.
    const QSet<qint64> selected {2, 4};
    // Wide, and narrow enough for the labels and thumbnails to wrap.
    for (const int width : {560, 300}) {
        SCOPED_TRACE(width);
        QList<InvoiceCard *> cards;
        // The reference: the same month block with one card widget per row, given the same ticks
        // and told which card is the last. The cards are collected on the way so that each can be
        // compared with the painted row at its index.
        auto widgets = invoiceListShownBlock(invoiceMonthBlock(month, month.totalDisplay(),
                                                               [&](const InvoiceBean &invoice, bool isLast) {
                                                                   InvoiceCardOptions options;
                                                                   options.isLast = isLast;
                                                                   options.selected = selected.contains(*invoice.invId);
                                                                   options.showCheckbox = true;
                                                                   auto *card = new InvoiceCard(invoice, options);
                                                                   cards.append(card);
                                                                   return card;
                                                               }),
                                             width);
        InvoiceCardList::Hooks hooks;
        hooks.isSelected = [&](qint64 id) { return selected.contains(id); };
        auto *list = new InvoiceCardList(month.invoices, hooks);
        auto painted = invoiceListShownBlock(invoiceMonthBlock(month, month.totalDisplay(), list), width);
        ASSERT_EQ(list->count(), cards.size());
        for (int row = 0; row < cards.size(); ++row) {
            // A card's geometry counts from the block it sits in, a row's from the top of the
            // list. Taking off the y of the first card brings both to the same origin.
            EXPECT_EQ(list->rowRect(row), cards.at(row)->geometry().translated(0, -cards.first()->y())) << row;
            EXPECT_EQ(list->accessibleNameAt(row), cards.at(row)->accessibleName());
            EXPECT_EQ(list->isChecked(row), selected.contains(row + 1));
        }
        // A focus frame on one of the two windows would make the images differ, so the keyboard is
        // taken away before both are grabbed.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage before = widgets->grab().toImage();
        const QImage after = painted->grab().toImage();
        // Asserted before the pixels are compared, so a wrong height is reported as such and not
        // as a difference in painting.
        ASSERT_EQ(before.size(), after.size());
        EXPECT_TRUE(before == after) << "the painted rows differ from the row widgets";
        // The page's layouts ask a shown list its height at widths it is not
        // shown at, wider and narrower, in any order: each answer is what
        // the row widgets take there, the thumbnails and labels on one line
        // or wrapping.
        for (const int asked : {900, width, 300, 260, 700, 200, 180, width, 260, 420}) {
            SCOPED_TRACE(asked);
            int rows = 0;
            for (const InvoiceCard *card : std::as_const(cards))
                rows += card->heightForWidth(asked);
            EXPECT_EQ(list->heightForWidth(asked), rows);
        }
    }
}

TEST_F(InvoicePagesTest, PaintedRowsTickOpenAndWalkTheKeyboard)
{
    InvoiceMonthStats month;
    month.month = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    month.invoices = invoiceListSampleRows(0, 0, 0);
    QSet<qint64> selected;
    QList<qint64> opened;
    InvoiceCardList::Hooks hooks;
    // The set belongs to the test and the list asks for a row's state through this hook. A tick
    // therefore shows only when onChecked has written the set, which covers both directions of the
    // exchange.
    hooks.isSelected = [&](qint64 id) { return selected.contains(id); };
    hooks.onChecked = [&](const InvoiceBean &invoice, bool on) {
        if (on)
            selected.insert(*invoice.invId);
        else
            selected.remove(*invoice.invId);
    };
    hooks.onOpen = [&](const InvoiceBean &invoice) { opened.append(*invoice.invId); };
    auto *list = new InvoiceCardList(month.invoices, hooks);
    auto *after = new QLabel(QStringLiteral("after"));
    after->setFocusPolicy(Qt::StrongFocus);
    auto window = invoiceListShownBlock(invoiceMonthBlock(month, month.totalDisplay(), list), 420);
    // Added below the block to give Tab somewhere to go when it leaves the list.
    window->layout()->addWidget(after);
    after->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The box ticks and unticks; anywhere else on the row opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->checkRect(1).center());
    EXPECT_EQ(selected, (QSet<qint64> {2}));
    EXPECT_TRUE(list->isChecked(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->checkRect(1).center());
    EXPECT_TRUE(selected.isEmpty());
    // Aimed to the right of the row's centre and so away from its box. Row 2 holds the invoice
    // with id 3; the click opens it and also moves the keyboard to that row, which the next keys
    // use.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(2).center() + QPoint(100, 0));
    EXPECT_EQ(opened, (QList<qint64> {3}));
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 2);

    // Space ticks the row with the keyboard, Enter opens it.
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(selected, (QSet<qint64> {3}));
    EXPECT_EQ(opened, (QList<qint64> {3, 3}));

    // Tab walks the rows and a row's thumbnails, and leaves at the end.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_FALSE(list->isOnThumbnails());
    // Row 3 is the one with attachments, so Tab stops on its thumbnails before it goes on. Row 4
    // has none and is the last, so one more Tab leaves the list.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(list->isOnThumbnails());
    QTest::keyClick(list, Qt::Key_Backtab);
    EXPECT_FALSE(list->isOnThumbnails());
    QTest::keyClick(list, Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->currentRow(), 4);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_TRUE(list->hasFocus());
    // Coming back from below enters at the last row and not at the first, so Backtab walks the
    // page in reverse order.
    EXPECT_EQ(list->currentRow(), 4);

    // What assistive tools see: a row per invoice, named as the row widget
    // was, its tick as its state.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->childCount(), month.invoices.size());
    ASSERT_NE(face->child(2), nullptr);
    EXPECT_EQ(face->child(2)->text(QAccessible::Name), list->accessibleNameAt(2));
    EXPECT_TRUE(face->child(2)->state().checked);
    EXPECT_FALSE(face->child(1)->state().checked);

    // On the thumbnails Right steps to the next one and Enter opens the
    // viewer on it; the row stays unticked.
    list->setFocus(Qt::TabFocusReason);
    // The second argument puts the keyboard on the row's thumbnails and not on the row itself.
    // Right and Enter then belong to the thumbnails, so neither the ticks nor the opened rows may
    // change.
    list->setCurrentRow(3, true);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(selected, (QSet<qint64> {3}));
    EXPECT_EQ(opened, (QList<qint64> {3, 3}));
    bool viewer = false;
    ASSERT_TRUE(processEventsUntil([&] {
        // The viewer is recognised by its class name among the visible widgets below the window.
        // The flag keeps its value once the viewer was seen, even if a later pass finds it hidden.
        for (QWidget *shown : window->findChildren<QWidget *>())
            viewer = viewer
                || (shown->isVisible() && QLatin1String(shown->metaObject()->className()) == "BillPhotoViewer");
        return viewer;
    }));
}

TEST_F(InvoicePagesTest, PaintedRowsTakeTheArrowsShowTheHoveredBoxAndNameThemselves)
{
    InvoiceMonthStats month;
    month.month = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    month.invoices = invoiceListSampleRows(0, 0, 0);
    QList<qint64> opened;
    InvoiceCardList::Hooks hooks;
    hooks.isSelected = [](qint64) { return false; };
    hooks.onOpen = [&](const InvoiceBean &invoice) { opened.append(*invoice.invId); };
    auto *before = new QLabel(QStringLiteral("before"));
    before->setFocusPolicy(Qt::StrongFocus);
    auto *list = new InvoiceCardList(month.invoices, hooks);
    auto window = invoiceListShownBlock(invoiceMonthBlock(month, month.totalDisplay(), list), 420);
    // layout() returns the general layout type, which cannot insert at a position, so it is cast
    // back to the column that invoiceListShownBlock() made.
    static_cast<QVBoxLayout *>(window->layout())->insertWidget(0, before);
    before->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    before->setFocus(Qt::OtherFocusReason);

    // Tab enters on the first row; the arrows, Home and End move the row the
    // keyboard is on, and Enter opens it.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    // Starting from row 0, each key builds on the one before: down to 1 and 2, up to 1, End to the
    // last of the five rows, Home back to 0. One wrong step makes the following ones fail as well.
    const struct
    {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, 4}, {Qt::Key_Home, 0}};
    for (const auto &move : moves) {
        QTest::keyClick(list, move.key);
        EXPECT_EQ(list->currentRow(), move.row) << QKeySequence(move.key).toString().toStdString();
    }
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Enter);
    // One Down from row 0 leads to row 1, whose invoice has the id 2.
    EXPECT_EQ(opened, (QList<qint64> {2}));
    EXPECT_TRUE(list->hasFocus()) << "Enter stays with the list";

    // What assistive tools see: a list item per invoice named as its row,
    // described by its labels and date, and the keyboard's row as the
    // focused one.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), month.invoices.size());
    for (int row = 0; row < month.invoices.size(); ++row) {
        QAccessibleInterface *item = face->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        // The expected name is put together from the card's static helpers, title, a space and the
        // amount, so the painted rows and the card widget cannot drift apart in what they
        // announce.
        EXPECT_EQ(item->text(QAccessible::Name),
                  InvoiceCard::titleOf(month.invoices[row]) + QLatin1Char(' ')
                      + InvoiceCard::amountTextOf(month.invoices[row]));
        EXPECT_TRUE(item->text(QAccessible::Description).contains(InvoiceCard::dateTextOf(month.invoices[row])));
    }
    ASSERT_NE(face->focusChild(), nullptr);
    EXPECT_EQ(face->indexOfChild(face->focusChild()), 1);

    // The pointer over a row's box draws the box hovered, and only that box;
    // leaving the list takes the look back.
    before->setFocus(Qt::OtherFocusReason);
    drainEvents();
    const QRect box = list->checkRect(2);
    // Taken after the focus has moved away, so that the later images differ from this one by the
    // hover alone.
    const QImage plain = list->grab().toImage();
    QTest::mouseMove(list->viewport(), box.center());
    drainEvents();
    EXPECT_EQ(list->hoveredRow(), 2);
    const QImage hovered = list->grab().toImage();
    EXPECT_NE(hovered.copy(box), plain.copy(box)) << "the hovered box looks as it did";
    EXPECT_EQ(hovered.copy(list->checkRect(1)), plain.copy(list->checkRect(1)));
    QTest::mouseMove(before, before->rect().center());
    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand, so the check does not depend on the window system
    // delivering one when the pointer moves to the other widget.
    QCoreApplication::sendEvent(list->viewport(), &leave);
    drainEvents();
    EXPECT_EQ(list->hoveredRow(), -1);
    // The whole image is compared and not just the box, so any trace the hover left elsewhere
    // would be found too.
    EXPECT_EQ(list->grab().toImage(), plain);
}

// The month lists show all their rows and leave the scrolling to the page:
// the wheel over a row is left for the page (the application hands a wheel
// turn the list did not take to the widgets around it).
TEST_F(InvoicePagesTest, TheWheelOverTheRowsScrollsThePage)
{
    InvoiceMonthStats month;
    month.month = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    month.invoices = invoiceListSampleRows(0, 0, 0);
    InvoiceCardList::Hooks hooks;
    auto *list = new InvoiceCardList(month.invoices, hooks);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(invoiceMonthBlock(month, month.totalDisplay(), list));
    // At 220 high the area is lower than the five rows. The assertion on the scroll bar below
    // makes sure of it, as a page with nothing to scroll would prove nothing.
    area.resize(420, 220);
    area.show();
    drainEvents();
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->height(), list->heightForWidth(list->width())) << "the list shows all its rows";
    const QPoint at = list->rowRect(1).center();
    QWheelEvent wheel(QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marked as accepted beforehand, so the event is found unaccepted afterwards only if it was
    // refused on its way through the list.
    wheel.accept();
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted()) << "the list kept the wheel from the page";
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->rowRect(0).top(), 0) << "the list scrolled its own rows";
}

TEST_F(InvoicePagesTest, ASavedInvoiceChangesItsRowAndTheTotalsOnly)
{
    QList<InvoiceBean> shown;
    for (int day : {3, 4, 20}) {
        InvoiceBean invoice;
        invoice.amount = 10;
        // Days 3 and 4 go to May and day 20 to April, which makes two month lists, May with two
        // rows and April with one.
        invoice.invoiceTime = QDateTime(QDate(2024, day < 10 ? 5 : 4, day), QTime(9, 30));
        shown.append(stored(invoice));
    }
    InvoiceManagerPage page;
    page.resize(480, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoiceCount() == 3; }));
    drainEvents();
    const QList<InvoiceCardList *> lists = page.findChildren<InvoiceCardList *>();
    ASSERT_EQ(lists.size(), 2);
    // findChildren() promises no order by month, so May's list is picked by the date of its first
    // invoice.
    InvoiceCardList *may = lists.first()->invoiceAt(0).invoiceTime->date().month() == 5 ? lists.first() : lists.last();
    ASSERT_EQ(may->count(), 2);
    page.controller().selectedIds.set({*shown[0].invId});
    may->setFocus(Qt::TabFocusReason);
    may->setCurrentRow(1);

    // The spies start after the page has loaded and the selection and the current row are set, so
    // what they count comes from the save below.
    QSignalSpy resets(may->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(may->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy changes(may->model(), &QAbstractItemModel::dataChanged);
    InvoiceBean saved = shown[0];
    saved.amount = 99;
    dbInstance().dao<InvoiceDao>().updateInvoice(saved);
    // value() yields empty defaults while the controller is still loading, so the condition can be
    // asked at any moment. Newest first puts the invoice of 3 May at position 1, below that of 4
    // May.
    ASSERT_TRUE(processEventsUntil(
        [&] { return page.controller().monthStats.get().value(0).invoices.value(1).amount.value_or(0) == 99; }));
    drainEvents();
    EXPECT_EQ(page.findChildren<InvoiceCardList *>().size(), 2);
    EXPECT_TRUE(page.findChildren<InvoiceCardList *>().contains(may)) << "the month's rows were built again";
    const int row = may->invoiceAt(0).invId == saved.invId ? 0 : 1;
    EXPECT_EQ(may->invoiceAt(row).amount, 99);
    EXPECT_TRUE(may->accessibleNameAt(row).contains(QStringLiteral("99")));
    EXPECT_TRUE(may->isChecked(row)) << "the selection stays";
    EXPECT_EQ(may->currentRow(), 1) << "the keyboard stays on its row";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    bool savedRowChanged = false;
    for (const QList<QVariant> &change : std::as_const(changes)) {
        // A new look of the ticks alone may reach every row.
        if (change.at(2).value<QList<int>>() == QList<int> {Qt::CheckStateRole})
            continue;
        const QModelIndex first = change.at(0).value<QModelIndex>();
        const QModelIndex last = change.at(1).value<QModelIndex>();
        EXPECT_EQ(first.row(), last.row()) << "more than the saved row changed";
        savedRowChanged = savedRowChanged || first.row() == row;
    }
    EXPECT_TRUE(savedRowChanged);
    const QLabel *summary = may->parentWidget()->findChild<QLabel *>(QStringLiteral("invoiceMonthSummary"));
    ASSERT_NE(summary, nullptr);
    // May is now 99 + 10 = 109, and April's 10 makes the page's total 119. Both lines must follow
    // although the rows were not built again.
    EXPECT_TRUE(summary->text().contains(QStringLiteral("109"))) << summary->text().toStdString();
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("invoiceTotalLine"))->text().contains(QStringLiteral("119")));

    // Moved to another month: the list is laid out again by month.
    saved.invoiceTime = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    dbInstance().dao<InvoiceDao>().updateInvoice(saved);
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().monthStats.get().size() == 3; }));
    drainEvents();
    EXPECT_EQ(page.findChildren<InvoiceCardList *>().size(), 3);
}

// The page's month lists by their month, and the list of `month`.
InvoiceCardList *invoiceListOfMonth(const QWidget &page, int month)
{
    // A list without rows is passed over, since its month is read from its first invoice. The
    // result is null when no list shows the month, which callers have to assert before use.
    for (InvoiceCardList *list : page.findChildren<InvoiceCardList *>()) {
        if (list->count() > 0 && list->invoiceAt(0).invoiceTime->date().month() == month)
            return list;
    }
    return nullptr;
}

// Finds the summary through the list's parent, as the label sits beside the list in the month's
// block. Returns an empty string when there is none, so a comparison fails and does not crash.
QString invoiceSummaryOf(const InvoiceCardList *list)
{
    const auto *summary = list->parentWidget()->findChild<QLabel *>(QStringLiteral("invoiceMonthSummary"));
    return summary ? summary->text() : QString();
}

// What a model told its views, by kind.
struct InvoiceModelSignals
{
    explicit InvoiceModelSignals(QAbstractItemModel *model)
        : resets(model, &QAbstractItemModel::modelReset)
        , layouts(model, &QAbstractItemModel::layoutChanged)
        , changes(model, &QAbstractItemModel::dataChanged)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
    {
    }
    // Zero means the model has told its views nothing of these five kinds, which is how a month is
    // shown to be untouched.
    int total() const
    {
        return int(resets.count() + layouts.count() + changes.count() + inserted.count() + removed.count());
    }
    QSignalSpy resets;
    QSignalSpy layouts;
    QSignalSpy changes;
    QSignalSpy inserted;
    QSignalSpy removed;
};

TEST_F(InvoicePagesTest, WritesElsewhereReachTheirMonthAloneAndTheOtherRowsStay)
{
    const auto on = [this](QDate date, double amount) {
        InvoiceBean invoice;
        invoice.amount = amount;
        invoice.invoiceTime = QDateTime(date, QTime(9, 30));
        return stored(invoice);
    };
    // Three invoices of 10 in May and two of 20 in April: 30 and 40, together 70. The later sums
    // are built on these.
    QList<InvoiceBean> may {on(QDate(2024, 5, 3), 10), on(QDate(2024, 5, 5), 10), on(QDate(2024, 5, 7), 10)};
    QList<InvoiceBean> april {on(QDate(2024, 4, 10), 20), on(QDate(2024, 4, 20), 20)};
    InvoiceManagerPage page;
    page.resize(480, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoiceCount() == 5; }));
    drainEvents();
    // QPointers turn null when the widget is deleted, so the test can ask whether a list is still
    // the same one or is gone.
    QPointer<InvoiceCardList> mayList = invoiceListOfMonth(page, 5);
    QPointer<InvoiceCardList> aprilList = invoiceListOfMonth(page, 4);
    ASSERT_TRUE(mayList && aprilList);
    const QString aprilSummary = invoiceSummaryOf(aprilList);
    // A persistent index follows its row through inserts and removals and becomes invalid on a
    // reset. Kept with the invoice's id, it shows whether the model moved the row properly or
    // replaced it.
    QPersistentModelIndex aprilFirst(aprilList->model()->index(0, 0));
    const qint64 aprilFirstId = *aprilList->invoiceAt(0).invId;
    QPersistentModelIndex mayLast(mayList->model()->index(2, 0));
    const qint64 mayLastId = *mayList->invoiceAt(2).invId;
    InvoiceModelSignals mayTold(mayList->model());
    InvoiceModelSignals aprilTold(aprilList->model());

    // A new invoice saved elsewhere in May goes in as one row of May.
    const InvoiceBean added = on(QDate(2024, 5, 4), 5);
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoiceCount() == 6; }));
    drainEvents();
    EXPECT_EQ(invoiceListOfMonth(page, 5), mayList.data()) << "May's rows were built again";
    EXPECT_EQ(mayList->count(), 4);
    EXPECT_EQ(mayTold.inserted.count(), 1);
    EXPECT_EQ(mayTold.resets.count(), 0);
    EXPECT_EQ(mayTold.layouts.count(), 0);
    ASSERT_TRUE(mayLast.isValid());
    // The invoice of 4 May goes in above that of 3 May, so the kept index moves from row 2 to row
    // 3 and still has to name the same invoice.
    EXPECT_EQ(mayList->invoiceAt(mayLast.row()).invId, mayLastId) << "a kept row lost its index";
    EXPECT_TRUE(invoiceSummaryOf(mayList).startsWith(QStringLiteral("4 ")));
    // 30 plus the new 5 is 35 for May, and 70 plus 5 is 75 for the whole page.
    EXPECT_TRUE(invoiceSummaryOf(mayList).contains(QStringLiteral("35"))) << invoiceSummaryOf(mayList).toStdString();
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("invoiceTotalLine"))->text().contains(QStringLiteral("75")));

    // Deleted elsewhere: its row goes alone.
    dbInstance().dao<InvoiceDao>().deleteInvoice(added);
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoiceCount() == 5; }));
    drainEvents();
    EXPECT_EQ(mayList->count(), 3);
    EXPECT_EQ(mayTold.removed.count(), 1);
    EXPECT_EQ(mayTold.resets.count(), 0);
    EXPECT_EQ(mayList->invoiceAt(mayLast.row()).invId, mayLastId);
    EXPECT_TRUE(invoiceSummaryOf(mayList).startsWith(QStringLiteral("3 ")));
    // April was not touched by any of it.
    EXPECT_EQ(aprilTold.total(), 0);
    EXPECT_EQ(invoiceSummaryOf(aprilList), aprilSummary);
    EXPECT_EQ(aprilFirst.row(), 0);
    EXPECT_EQ(aprilList->invoiceAt(0).invId, aprilFirstId);

    // April's invoices deleted elsewhere: its block goes, May's stays.
    dbInstance().dao<InvoiceDao>().deleteInvoices(april);
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoiceCount() == 3; }));
    drainEvents();
    EXPECT_TRUE(aprilList.isNull());
    EXPECT_EQ(page.findChildren<InvoiceCardList *>(), QList<InvoiceCardList *> {mayList.data()});
    EXPECT_EQ(mayTold.resets.count(), 0);
    EXPECT_EQ(page.frame().emptyState(), nullptr);

    // All gone: the empty card in place of the list, filling the page.
    dbInstance().dao<InvoiceDao>().deleteInvoices(may);
    ASSERT_TRUE(processEventsUntil([&] { return page.frame().emptyState() != nullptr; }));
    drainEvents();
    EXPECT_TRUE(mayList.isNull());
    EXPECT_TRUE(page.frame().emptyState()->isVisible());
    EXPECT_FALSE(page.frame().rows()->isVisible());
    // Leaves up to 40 pixels for margins: the card has to fill the visible page and not just take
    // the height of its own text.
    EXPECT_GT(page.frame().emptyState()->height(), page.frame().scroll()->viewport()->height() - 40);
}

TEST_F(InvoicePagesTest, TheOpenPageFollowsTheTheme)
{
    InvoiceBean invoice;
    invoice.amount = 12;
    stored(invoice);
    InvoiceManagerPage page;
    page.resize(480, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.controller().invoiceCount() == 1; }));
    drainEvents();
    InvoiceCardList *list = page.findChild<InvoiceCardList *>();
    QWidget *header = page.findChild<QWidget *>(QStringLiteral("invoiceMonthHeader"));
    ASSERT_TRUE(list && header);
    // Grabs the page anew on each call and reads one pixel near the row's upper right, 30 from the
    // right edge and 6 below the top. The point is taken in the list and mapped to the page, as
    // the image is the page's.
    const auto rowColour = [&] {
        const QImage shot = page.grab().toImage();
        return shot.pixelColor(list->mapTo(&page, list->rowRect(0).topLeft() + QPoint(list->width() - 30, 6)));
    };
    const auto headerColour = [&] {
        const QImage shot = page.grab().toImage();
        return shot.pixelColor(header->mapTo(&page, QPoint(header->width() / 2, 3)));
    };
    const QColor lightRow = rowColour();
    const QColor lightHeader = headerColour();

    useDarkAppearance(true);
    // Waits for both colours, since the header and the painted rows may follow the change in
    // different passes. Being different is not enough, so the lightness is compared after it.
    ASSERT_TRUE(processEventsUntil([&] { return rowColour() != lightRow && headerColour() != lightHeader; }));
    EXPECT_LT(rowColour().lightness(), lightRow.lightness());
    EXPECT_LT(headerColour().lightness(), lightHeader.lightness());
    // Going back must give exactly the first colours, and it also leaves the light appearance
    // behind for the tests that follow.
    useDarkAppearance(false);
    EXPECT_TRUE(processEventsUntil([&] { return rowColour() == lightRow && headerColour() == lightHeader; }));
}

TEST_F(InvoicePagesTest, KeysWalkThePageTickAndOpenTheRows)
{
    const auto on = [this](QDate date) {
        InvoiceBean invoice;
        invoice.amount = 10;
        invoice.invoiceTime = QDateTime(date, QTime(9, 30));
        return stored(invoice);
    };
    on(QDate(2024, 5, 3));
    on(QDate(2024, 5, 5));
    on(QDate(2024, 4, 10));
    DialogTestWindow window(QSize(480, 800));
    auto *page = new InvoiceManagerPage;
    // The stretch of 1 gives the page the free height of the window, so the rows of both months
    // have room.
    static_cast<QVBoxLayout *>(window.get()->layout())->insertWidget(1, page, 1);
    ASSERT_TRUE(processEventsUntil([&] { return page->controller().invoiceCount() == 3; }));
    drainEvents();
    InvoiceCardList *may = invoiceListOfMonth(*page, 5);
    InvoiceCardList *april = invoiceListOfMonth(*page, 4);
    ASSERT_TRUE(may && april);

    // Tab from the field above reaches May's rows, at their first.
    for (int step = 0; step < 12 && !may->hasFocus(); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(may->hasFocus());
    EXPECT_EQ(may->currentRow(), 0);
    QTest::keyClick(may, Qt::Key_End);
    EXPECT_EQ(may->currentRow(), 1);
    QTest::keyClick(may, Qt::Key_Home);
    EXPECT_EQ(may->currentRow(), 0);
    QTest::keyClick(may, Qt::Key_Down);
    EXPECT_EQ(may->currentRow(), 1);

    // Space ticks the row: the bar of the selection shows.
    QTest::keyClick(may, Qt::Key_Space);
    // May has two rows, and the keyboard was moved to the second, so the selection must hold that
    // invoice alone. Its id is read from the list because the order of the rows is the page's.
    EXPECT_EQ(page->controller().selectedIds.get(), (QSet<qint64> {*may->invoiceAt(1).invId}));
    EXPECT_TRUE(may->isChecked(1));
    EXPECT_TRUE(page->isBottomBarShown());
    EXPECT_EQ(page->selectionText(), QStringLiteral("已选 (1)"));

    // Tab past May's last row goes on to April's, Backtab comes back.
    QTest::keyClick(may, Qt::Key_Tab);
    EXPECT_TRUE(april->hasFocus());
    EXPECT_EQ(april->currentRow(), 0);
    // Returns to May's last row, the one it was left from, which the Enter below then opens.
    QTest::keyClick(april, Qt::Key_Backtab);
    EXPECT_TRUE(may->hasFocus());
    EXPECT_EQ(may->currentRow(), 1);

    // Enter opens the current invoice's details; the selection ends.
    QTest::keyClick(may, Qt::Key_Return);
    auto *sheet = window.settledView<InvoiceDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->invoice().invId, may->invoiceAt(1).invId);
}

} // namespace

// A window narrowed by hand: every month list is as tall as its rows take
// at its width, so the rows of one month abut and the next month follows at
// the page's spacing; and each row is as tall as its row widget would be.
TEST_F(InvoicePagesTest, ANarrowedWindowKeepsEachMonthsRowsTogether)
{
    const qint64 merchant = group(QStringLiteral("星河咖啡 Coffee Roasters of the Long Street"), 4);
    const qint64 project = group(QStringLiteral("Business trip to the northern offices"), 1);
    const qint64 bill = insertBill(std::nullopt);
    QList<InvoiceBean> samples = invoiceListSampleRows(merchant, project, bill);
    for (int at = 0; at < samples.size(); ++at) {
        InvoiceBean invoice = samples.at(at);
        // The samples carry ids from 1 to 5 for lists built by hand. Here the id is cleared and
        // the database gives its own.
        invoice.invId.reset();
        // One sample is issued. With status 0 for all of them, every row is on the tab the page
        // opens with.
        invoice.status = 0;
        // Two months: the second starts with the rows that wrap.
        invoice.invoiceTime = QDateTime(QDate(2024, at < 2 ? 5 : 4, 20 - at), QTime(9, 30));
        stored(invoice);
    }
    InvoiceManagerPage page;
    page.resize(560, 1400);
    page.setAttribute(Qt::WA_ShowWithoutActivating);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.findChildren<InvoiceCardList *>().size() == 2; }));
    drainEvents();
    // Goes narrower and wider again, so heights kept from an earlier width would show up as gaps
    // or overlaps.
    for (const int width : {300, 180, 420, 560}) {
        SCOPED_TRACE(width);
        // As a window manager narrows it: the window's size alone, the lists
        // follow through their layouts.
        page.resize(width, page.height());
        drainEvents();
        const QList<InvoiceCardList *> lists = page.findChildren<InvoiceCardList *>();
        ASSERT_EQ(lists.size(), 2);
        for (InvoiceCardList *list : lists) {
            // The running bottom edge of the rows so far: each row has to start exactly here, and
            // the last value has to be the height of the list.
            int y = 0;
            for (int row = 0; row < list->count(); ++row) {
                const QRect rect = list->rowRect(row);
                EXPECT_EQ(rect.top(), y) << "row " << row << " leaves a gap above it";
                EXPECT_EQ(rect.width(), list->width());
                InvoiceCardOptions options;
                options.showCheckbox = true;
                options.isLast = row == list->count() - 1;
                // The card is built with the options the page's rows have, the box and the mark of
                // the last row, so that its height can be compared. It is never shown, so
                // ensurePolished() has the style applied before the height is asked.
                InvoiceCard card(list->invoiceAt(row), options);
                card.ensurePolished();
                EXPECT_EQ(rect.height(), card.heightForWidth(list->width())) << "row " << row;
                // QRect::bottom() is the last pixel inside the rectangle, so one is added: a row
                // from 0 with a height of 80 ends at 79 and the next has to start at 80.
                y = rect.bottom() + 1;
            }
            EXPECT_EQ(list->height(), y) << "the month's list is not as tall as its rows";
            EXPECT_EQ(list->heightForWidth(list->width()), y);
        }
    }
}

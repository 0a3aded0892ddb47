// The daily receipt's controller on a real database: its settings in both
// stores, the bills its query takes for a period, and sharing the picture.
#include "features/functions/daily_bill/daily_bill_controller.h"

#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/recording_toasts.h"
#include "support/scripted_save_dialog.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/user_file_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace DailyBillControllerTests {

class DailyBillControllerTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/receipt_store"));
        for (const char *key : {DailyBillController::kReceiptBgKey, DailyBillController::kReceiptTextColorKey,
                                DailyBillController::kReceiptBgBorderKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            if (type.income == 2 && !type.fatherTid.value_or(0) && !expenseTid)
                expenseTid = *type.tid;
        }
        ASSERT_GT(expenseTid, 0);
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        PageControllerRegistry::instance().remove<DailyBillController>();
        setToastPresenter(nullptr);
        awaitTask(KVManager::instance().waitForPendingWrites());
        FreshDatabaseTest::TearDown();
    }

    DailyBillController &open(qint64 bookId = 1)
    {
        return PageControllerRegistry::instance().put(std::make_unique<DailyBillController>(bookId));
    }
    qint64 store(int kind, qint64 tid, double amount, const QDateTime &time, qint64 bid = 1)
    {
        BillBean bill;
        bill.bid = bid;
        bill.income = kind;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = time;
        return saveBill(bill);
    }
    static std::optional<QString> stored(const char *key)
    {
        awaitTask(KVManager::instance().waitForPendingWrites());
        return KVManager::instance().read<QString>(QString::fromLatin1(key));
    }

    qint64 expenseTid = 0;
    RecordingToasts toasts;
};

TEST_F(DailyBillControllerTest, DefaultsAndStoredSettingsLoadWithoutWritingBack)
{
    {
        DailyBillController &fresh = open();
        EXPECT_EQ(fresh.viewMode.get(), 0);
        EXPECT_FALSE(fresh.hideIncome.get());
        EXPECT_EQ(fresh.categoryType.get(), 0);
        EXPECT_EQ(fresh.sortType.get(), 1);
        EXPECT_FALSE(fresh.showEntrance.get());
        EXPECT_TRUE(fresh.receiptBg.get().isEmpty());
        EXPECT_EQ(fresh.receiptTextColor.get().rgba(), 0xFF000000);
        EXPECT_TRUE(fresh.receiptBgBorder.get());
        EXPECT_GE(fresh.receiptSerial(), 0);
        EXPECT_LE(fresh.receiptSerial(), 999998);
        EXPECT_TRUE(receiptSlogans().contains(fresh.slogan()));
        // Loading wrote nothing.
        EXPECT_FALSE(stored(DailyBillController::kSortTypeKey));
        EXPECT_FALSE(stored(DailyBillController::kEntranceKey));
        EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(DailyBillController::kReceiptBgBorderKey)));
        PageControllerRegistry::instance().remove<DailyBillController>();
    }
    awaitTask(KVManager::instance().write(QString::fromLatin1(DailyBillController::kViewModeKey), QStringLiteral("2")));
    awaitTask(
        KVManager::instance().write(QString::fromLatin1(DailyBillController::kHideIncomeKey), QStringLiteral("yes")));
    awaitTask(
        KVManager::instance().write(QString::fromLatin1(DailyBillController::kSortTypeKey), QStringLiteral("abc")));
    awaitTask(KVManager::instance().write(QString::fromLatin1(DailyBillController::kEntranceKey), QStringLiteral("1")));
    KeyValueStore::instance().write(QString::fromLatin1(DailyBillController::kReceiptTextColorKey), qint64(0x80FF0000));
    KeyValueStore::instance().write(QString::fromLatin1(DailyBillController::kReceiptBgBorderKey), false);
    DailyBillController &loaded = open();
    EXPECT_EQ(loaded.viewMode.get(), 2);
    EXPECT_TRUE(loaded.hideIncome.get());
    // A text that is no number counts as absent.
    EXPECT_EQ(loaded.sortType.get(), 1);
    EXPECT_TRUE(loaded.showEntrance.get());
    EXPECT_EQ(loaded.receiptTextColor.get(), QColor(255, 0, 0, 128));
    EXPECT_FALSE(loaded.receiptBgBorder.get());
    EXPECT_EQ(stored(DailyBillController::kSortTypeKey), QStringLiteral("abc"));
}

TEST_F(DailyBillControllerTest, ChangesAreStoredAndEmptyValuesRemoveTheirKeys)
{
    DailyBillController &c = open();
    c.showEntrance.set(true);
    EXPECT_EQ(stored(DailyBillController::kEntranceKey), QStringLiteral("1"));
    c.showEntrance.set(false);
    EXPECT_EQ(stored(DailyBillController::kEntranceKey), QStringLiteral("0"));
    c.hideIncome.set(true);
    c.categoryType.set(2);
    c.sortType.set(0);
    EXPECT_EQ(stored(DailyBillController::kHideIncomeKey), QStringLiteral("1"));
    EXPECT_EQ(stored(DailyBillController::kCategoryTypeKey), QStringLiteral("2"));
    EXPECT_EQ(stored(DailyBillController::kSortTypeKey), QStringLiteral("0"));

    KeyValueStore &device = KeyValueStore::instance();
    const QString colorKey = QString::fromLatin1(DailyBillController::kReceiptTextColorKey);
    c.receiptTextColor.set(QColor(0, 0, 255));
    EXPECT_EQ(device.read(colorKey).get<qint64>(), qint64(0xFF0000FF));
    c.receiptTextColor.set(QColor(Qt::black));
    EXPECT_FALSE(device.hasData(colorKey));
    const QString bgKey = QString::fromLatin1(DailyBillController::kReceiptBgKey);
    c.receiptBg.set(QStringLiteral("https://example.invalid/paper.png"));
    EXPECT_EQ(device.readString(bgKey), QStringLiteral("https://example.invalid/paper.png"));
    c.receiptBg.set(QString());
    EXPECT_FALSE(device.hasData(bgKey));
    c.receiptBgBorder.set(false);
    EXPECT_FALSE(device.read(QString::fromLatin1(DailyBillController::kReceiptBgBorderKey)).get<bool>());
}

TEST_F(DailyBillControllerTest, AUnitChangeAlignsTheDateAndStepsReload)
{
    DailyBillController &c = open();
    c.selectedDate.set(QDateTime(QDate(2024, 3, 14), QTime(16, 45)));
    c.viewMode.set(ReceiptUnit::week);
    EXPECT_EQ(stored(DailyBillController::kViewModeKey), QStringLiteral("1"));
    EXPECT_EQ(c.selectedDate.get(), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
    c.switchToNextDay();
    EXPECT_EQ(c.selectedDate.get(), QDateTime(QDate(2024, 3, 18), QTime(0, 0)));
    EXPECT_TRUE(c.isShaking.get());
    processEventsUntil([&] { return !c.isShaking.get(); });
    c.viewMode.set(ReceiptUnit::year);
    EXPECT_EQ(c.selectedDate.get(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(c.summary.get().receiptNo, QStringLiteral("2024"));
    c.switchToPreviousDay();
    EXPECT_EQ(c.summary.get().receiptNo, QStringLiteral("2023"));
}

TEST_F(DailyBillControllerTest, TheQueryTakesThePeriodsBillsOnly)
{
    const QDate day(2024, 3, 12);
    store(BillKind::expense, expenseTid, 12, QDateTime(day, QTime(9, 0)));
    // The last millisecond of the day is the day's.
    store(BillKind::expense, expenseTid, 3, QDateTime(day, QTime(23, 59, 59, 999)));
    store(BillKind::expense, expenseTid, 1000, QDateTime(day.addDays(1), QTime(0, 0)));
    store(BillKind::expense, expenseTid, 2000, QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)));
    store(BillKind::transfer, 497, 300, QDateTime(day, QTime(10, 0)));
    store(BillKind::expense, expenseTid, 50, QDateTime(day, QTime(11, 0)), 2);
    BillBean uncounted;
    uncounted.bid = 1;
    uncounted.income = BillKind::expense;
    uncounted.tid = expenseTid;
    uncounted.amount = 999;
    uncounted.billTime = QDateTime(day, QTime(12, 0));
    uncounted.noStatistics = true;
    saveBill(uncounted);
    // A refund lowers its bill and is not listed itself.
    BillBean origin;
    origin.bid = 1;
    origin.income = BillKind::expense;
    origin.tid = expenseTid;
    origin.amount = 20;
    origin.billTime = QDateTime(day, QTime(13, 0));
    BillBean refund = origin;
    refund.income = BillKind::income;
    refund.tid = SystemTid::refund;
    refund.amount = 5;
    saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    // A combined payment counts once with its parts.
    const qint64 partA = store(BillKind::expense, expenseTid, 10, QDateTime(day, QTime(14, 0)));
    const qint64 partB = store(BillKind::expense, expenseTid, 15, QDateTime(day, QTime(14, 0)));
    BillBean head;
    head.bid = 1;
    head.income = BillKind::expense;
    head.tid = expenseTid;
    head.amount = 50;
    head.billTime = QDateTime(day, QTime(14, 30));
    head.combine = QStringLiteral("%1,%2").arg(partA).arg(partB);
    head.rid = saveBill(head);
    for (const qint64 part : {partA, partB}) {
        BillBean stored = *BillController::instance().billOf(part);
        stored.combine = QString::number(*head.rid);
        saveBill(stored);
    }

    DailyBillController &c = open(1);
    c.selectedDate.set(QDateTime(day, QTime(8, 0)));
    c.loadDailySummary();
    const DailySummary &summary = c.summary.get();
    // 12 + 3 + (20 - 5) + (50 + 10 + 15).
    EXPECT_EQ(summary.billCount, 4);
    EXPECT_DOUBLE_EQ(summary.totalExpense, 105);
    EXPECT_DOUBLE_EQ(summary.totalIncome, 0);

    // All books: the other book's bill joins.
    c.bookId.set(0);
    c.loadDailySummary();
    EXPECT_EQ(c.summary.get().billCount, 5);
    EXPECT_DOUBLE_EQ(c.summary.get().totalExpense, 155);
    EXPECT_EQ(c.selectedBook().name, QStringLiteral("总账本"));
}

TEST_F(DailyBillControllerTest, BalanceColourFollowsTheTextColourThenTheSign)
{
    DailyBillController &c = open();
    c.selectedDate.set(QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
    c.loadDailySummary();
    EXPECT_EQ(c.getBalanceColor().rgba(), qRgba(0, 0, 0, 222));
    c.receiptTextColor.set(QColor(10, 20, 30));
    EXPECT_EQ(c.getBalanceColor(), QColor(10, 20, 30));
}

TEST_F(DailyBillControllerTest, TheReceiptPictureIsSavedWhereTheUserChooses)
{
    auto saveDialog = std::make_shared<ScriptedSaveDialog>();
    PlatformRegistry::instance().registerPlugin(saveDialog);
    RecordingRevealer revealer;
    DailyBillController &c = open();
    c.selectedDate.set(QDateTime(QDate(2024, 3, 12), QTime(8, 0)));
    const auto privateFiles = [] { return QDir(appTemporaryPath()).entryList({QStringLiteral("*.png")}, QDir::Files); };

    // No boundary shown: the capture fails and says so, no dialog opens.
    awaitTask(c.shareReceipt());
    EXPECT_FALSE(c.isCapturing.get());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("分享失败")});
    EXPECT_TRUE(saveDialog->opened.isEmpty());

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *paper = new QLabel(QStringLiteral("receipt"));
    paper->setFixedSize(40, 20);
    auto *boundary = new CaptureWidget(paper, &c.receiptKey);
    layout->addWidget(boundary);
    window.show();
    bool sawCapturing = false;
    c.isCapturing.listen(&window, [&](bool on) { sawCapturing = sawCapturing || on; });

    // Closed: nothing written anywhere (what other work left in the private
    // folder stays as it was).
    const QStringList privateBefore = privateFiles();
    awaitTask(c.shareReceipt());
    ASSERT_EQ(saveDialog->opened.size(), 1);
    EXPECT_EQ(saveDialog->opened[0].suggestedName, QStringLiteral("pimo_daily_bill_20240312.png"));
    EXPECT_EQ(saveDialog->opened[0].initialDirectory, UserFileSave::defaultFolder());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(privateFiles(), privateBefore);

    QTemporaryDir folder;
    saveDialog->saveTo = folder.filePath(QStringLiteral("receipt"));
    awaitTask(c.shareReceipt());
    EXPECT_TRUE(sawCapturing);
    EXPECT_FALSE(c.isCapturing.get());
    const QString saved = folder.filePath(QStringLiteral("receipt.png"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已保存到: ") + saved);
    ASSERT_EQ(toasts.actions.size(), 1);
    toasts.actions.last().run();
    EXPECT_EQ(revealer.revealed, QStringList {saved});
    EXPECT_EQ(privateFiles(), privateBefore) << "nothing stays in the private folder";
    // Rendered at three pixels per point: read from the file's own PNG
    // header, not through the library that wrote it.
    QFile png(saved);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray head = png.read(24);
    ASSERT_EQ(head.size(), 24);
    EXPECT_EQ(head.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.mid(12, 4), QByteArray("IHDR"));
    const auto bigEndian = [&head](int at) {
        return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16)
            | (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
    };
    EXPECT_EQ(QSize(int(bigEndian(16)), int(bigEndian(20))), boundary->size() * 3);

    // A folder that cannot be written: a failure, told.
    saveDialog->saveTo = folder.filePath(QStringLiteral("no/such/folder/receipt.png"));
    awaitTask(c.shareReceipt());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("保存失败"));
}

TEST_F(DailyBillControllerTest, APickedPictureIsCopiedIntoTheStoreAndOnlyStoreFilesAreDeleted)
{
    DailyBillController &c = open();
    const QString outside = testHomePath() + QStringLiteral("/outside.png");
    QImage(4, 4, QImage::Format_ARGB32).save(outside);
    // A reference that is no store file is never deleted.
    c.receiptBg.set(QStringLiteral("file:../outside.png"));
    c.applyPickedBackground(outside);
    EXPECT_TRUE(QFile::exists(outside));
    const QString first = c.receiptBg.get();
    ASSERT_TRUE(first.startsWith(QStringLiteral("file:")));
    const std::optional<QString> firstFile = FileUtil::localImageFile(first);
    ASSERT_TRUE(firstFile);

    c.applyPickedBackground(outside);
    EXPECT_FALSE(QFile::exists(*firstFile));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(FileUtil::localImageFile(c.receiptBg.get()));
    // A web picture is kept as its address.
    c.applyPickedBackground(QStringLiteral("https://example.invalid/bg.png"));
    EXPECT_EQ(c.receiptBg.get(), QStringLiteral("https://example.invalid/bg.png"));
}

} // namespace DailyBillControllerTests

// Files dropped on the window: the hint while they hover, and where each
// kind of file goes.
#include "features/desktop/external_file_import.h"

#include "app/app_navigator.h"
#include "common/toast.h"
#include "core/controllers/accessibility_controller.h"
#include "core/controllers/page_controller_registry.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "platform/file_drop.h"
#include "platform/platform_registry.h"
#include "platform/text_recognizer.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/desktop/desktop_file_drop.h"
#include "widgets/response_layouts/safe_navigator.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A drop target the test drives.
class DrivenFileDrop : public FileDrop
{
public:
    // These three raise the base class's signals directly, so a case can play a whole drag without
    // a windowing system.
    void enter() { Q_EMIT dragEntered(); }
    void leave() { Q_EMIT dragExited(); }
    void drop(const QStringList &paths) { Q_EMIT filesDropped(paths); }
};

// Finds no text in any picture and records each path it is asked for, which shows both the outcome
// for an empty result and the moment when reading starts.
class NoTextRecognizer : public TextRecognizer
{
public:
    QCoro::Task<QStringList> recognizeText(QString path) override
    {
        asked.append(path);
        co_return QStringList {};
    }
    QStringList asked;
};

// Replaces the import hooks with ones that write to a shared log. The order of its entries is what
// the cases check, and the toasts show which files were turned away.
class ExternalFileImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        ExternalFileImport::Hooks &hooks = ExternalFileImport::hooks();
        // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame. The
        // hook must therefore stay installed until the returned task has finished, because it uses
        // this after the wait. The path is taken by value so that it survives the suspension.
        hooks.importBills = [this](QString path) -> QCoro::Task<> {
            handled.append(QStringLiteral("import ") + QFileInfo(path).fileName());
            // The import waits (its source question); the next file must wait too.
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(5);
            co_await wait;
            // The second entry makes an overlap visible: had the next file started during the 5 ms
            // wait, its "import" would stand between these two.
            handled.append(QStringLiteral("imported ") + QFileInfo(path).fileName());
        };
        hooks.restoreBackup = [this](QString path) -> QCoro::Task<> {
            handled.append(QStringLiteral("restore ") + QFileInfo(path).fileName());
            co_return;
        };
        hooks.importPdfInvoice = [this](QString path) -> QCoro::Task<> {
            handled.append(QStringLiteral("invoice ") + QFileInfo(path).fileName());
            co_return;
        };
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture, and they are static, so they are emptied
        // before it is destroyed.
        ExternalFileImport::hooks() = {};
        setToastPresenter(nullptr);
    }

    // Creates a one-byte file and returns its full path. The local QFile closes on return, so the
    // file is complete when the import looks at it; its content plays no part in where it goes.
    QString file(const QString &name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile created(path);
        created.open(QIODevice::WriteOnly);
        created.write("x");
        return path;
    }

    QTemporaryDir folder;
    RecordingToasts toasts;
    QStringList handled;
};

TEST_F(ExternalFileImportTest, TheHintShowsWhileFilesHoverAndDropsGoToTheHandler)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    DrivenFileDrop drop;
    QList<QStringList> dropped;
    // Declared after the window and the drop target, so it is destroyed before either of them.
    DesktopFileDrop hint(&window, drop, [&](QStringList files) { dropped.append(files); });
    EXPECT_FALSE(hint.isVisible());
    drop.enter();
    EXPECT_TRUE(hint.isDragging());
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.geometry(), window.rect());
    // The hint covers the whole window, so it has to let mouse events through to what lies
    // beneath.
    EXPECT_TRUE(hint.testAttribute(Qt::WA_TransparentForMouseEvents));
    drop.leave();
    EXPECT_FALSE(hint.isVisible());

    drop.enter();
    // A drop ends the hover without a separate leave. Empty paths are filtered out: this drop
    // hands over only "/a.csv", and the next, with nothing but an empty path, doesn't call the
    // handler at all, so the list ends with one entry.
    drop.drop({QString(), QStringLiteral("/a.csv")});
    EXPECT_FALSE(hint.isDragging());
    drop.drop({QString()});
    EXPECT_EQ(dropped, QList<QStringList> {{QStringLiteral("/a.csv")}});
    // The hint has to follow the window's size, or a later drag would cover only part of it.
    window.resize(500, 320);
    drainEvents();
    EXPECT_EQ(hint.geometry(), window.rect());
}

TEST_F(ExternalFileImportTest, EachFileGoesWhereItsKindSaysOneAfterTheOther)
{
    // One list covers the routes: upper-case ".CSV" counts like lower-case, ".txt" is taken as a
    // bill file too, and ".zip.velnor" is a backup. The picture type ".gif" isn't supported.
    // "gone.csv" is built without the helper, so it doesn't exist and is refused although its type
    // is known.
    const QStringList files {
        file(QStringLiteral("BILLS.CSV")), file(QStringLiteral("other.xlsx")),
        file(QStringLiteral("notes.txt")), file(QStringLiteral("abc.zip.velnor")),
        file(QStringLiteral("photo.gif")), QDir(folder.path()).filePath(QStringLiteral("gone.csv")),
    };
    awaitTask(ExternalFileImport::handleLocalFiles(nullptr, files));
    // Each "import" is followed directly by its own "imported", so a file starts only when the one
    // before it is done.
    EXPECT_EQ(handled,
              (QStringList {"import BILLS.CSV", "imported BILLS.CSV", "import other.xlsx", "imported other.xlsx",
                            "import notes.txt", "imported notes.txt", "restore abc.zip.velnor"}));
    EXPECT_EQ(toasts.messages, (QStringList {"不支持的文件类型", "无效文件"}));
}

TEST_F(ExternalFileImportTest, PicturesAndPdfFilesWaitInTheNavigationQueue)
{
    auto recognizer = std::make_shared<NoTextRecognizer>();
    PlatformRegistry::instance().registerPlugin(recognizer);
    // The queue is shared by the process, so the case counts from what is already waiting instead
    // of from 0.
    const int before = SafeNavigator::pendingCount();
    awaitTask(ExternalFileImport::handleLocalFiles(nullptr,
                                                   {file(QStringLiteral("pay.PNG")), file(QStringLiteral("a.pdf"))}));
    EXPECT_EQ(SafeNavigator::pendingCount(), before + 2);
    // Not even the reading has begun: the whole picture task waits for a navigator, not only the
    // page it would open.
    EXPECT_TRUE(recognizer->asked.isEmpty());

    // Once the window can navigate they run: a picture without text says so,
    // and the PDF goes to the invoice import.
    QPointer<AppNavigator> previous = AppNavigator::global();
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; }, {}}});
    // The page is pushed before the navigator becomes global, so queued work finds a navigator
    // that already shows a route.
    navigator.pushNamed(QStringLiteral("/home"));
    AppNavigator::setGlobal(&navigator);
    const bool ran = processEventsUntil([] { return SafeNavigator::pendingCount() == 0; });
    drainEvents();
    // The old navigator is put back before the result is asserted, because a failing ASSERT leaves
    // the function at once and the global would then refer to a destroyed local.
    AppNavigator::setGlobal(previous);
    ASSERT_TRUE(ran);
    EXPECT_EQ(recognizer->asked.size(), 1);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("未识别到内容")});
    EXPECT_EQ(handled, QStringList {QStringLiteral("invoice a.pdf")});
    // The registry is process-wide too, so the real recogniser takes the place of the silent one
    // again for later cases.
    PlatformRegistry::instance().registerPlugin(std::make_shared<TesseractTextRecognizer>(std::chrono::minutes(5)));
}

TEST_F(ExternalFileImportTest, WithoutTheImportItsFilesSayItIsComing)
{
    // Removes the hooks that SetUp installed. The import has to notice the empty hook and show a
    // notice, since calling an empty std::function would throw.
    ExternalFileImport::hooks() = {};
    awaitTask(ExternalFileImport::handleLocalFile(nullptr, file(QStringLiteral("a.xls"))));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("该功能即将推出")});
}

// A drawn receipt read by the real recognizer lands in the bill editor.
class RecognisedPictureTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The database is opened first; the stored settings and the books are loaded on top of it.
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        BookManager::instance().reload();
        setToastPresenter(&toasts);
        AccessibilityController::instance().resetForTest();
        PlatformRegistry::instance().registerPlugin(std::make_shared<TesseractTextRecognizer>(std::chrono::minutes(5)));
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        // The case below takes a registered BillEditController as the sign that the editor opened,
        // so one left behind would end a later wait too early.
        PageControllerRegistry::instance().clear();
        AccessibilityController::instance().resetForTest();
        FreshDatabaseTest::TearDown();
    }
    RecordingToasts toasts;
};

TEST_F(RecognisedPictureTest, ADrawnReceiptOpensTheEditorWithItsAmount)
{
    QTemporaryDir folder;
    QImage image(720, 420, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the image before the image
        // is saved.
        QPainter painter(&image);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QStringList lines {QStringLiteral("支付成功"), QStringLiteral("实付款"), QStringLiteral("¥25.80")};
        // The baselines lie at 90, 200 and 310, which keeps the three lines well apart and inside
        // the height of 420.
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPoint(60, 90 + int(i) * 110), lines[i]);
    }
    const QString path = QDir(folder.path()).filePath(QStringLiteral("receipt.png"));
    ASSERT_TRUE(image.save(path));

    DialogTestWindow window;
    // The task runs on while the editor is open, so it is kept here and awaited only after Escape
    // has closed the page.
    QCoro::Task<> running = ExternalFileImport::recognizePicture(window.get(), path);
    // Loading the Chinese model and reading the picture takes tesseract many
    // seconds on a loaded machine: the wait is the recogniser's, not the page's.
    ASSERT_TRUE(processEventsUntil([] { return PageControllerRegistry::instance().isRegistered<BillEditController>(); },
                                   std::chrono::minutes(2)))
        << toasts.messages.join(QLatin1Char('|')).toStdString();
    BillEditController *editor = PageControllerRegistry::instance().find<BillEditController>();
    // The text "¥25.80" has to arrive as the number 25.8, without the currency sign, and the bill
    // is marked as automatic.
    EXPECT_EQ(editor->bill().get().amount, 25.8);
    EXPECT_EQ(editor->bill().get().isAuto, 1);
    // The controller can be registered before its page has settled, so the page gets a wait of its
    // own; Escape would otherwise come too early.
    ASSERT_TRUE(processEventsUntil([&] { return window.settledView<BillEditPage>() != nullptr; }));
    window.pressEscape();
    awaitTask(std::move(running));
    // The picture is the user's own file, so reading it must not remove it.
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace

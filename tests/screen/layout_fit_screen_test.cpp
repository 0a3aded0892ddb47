// Layouts that must show their whole text or sit where their window's
// middle is, checked in the main window on a real display.
#include "screen/screen_grab.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"

#include "app/data_center.h"
#include "app/toast_overlay.h"
#include "common/toast.h"
#include "common/app_locale.h"
#include "common/tip_dialog.h"
#include "common/translation_service.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "app/pimo_app.h"
#include "core/managers/book_manager.h"
#include "app/app_main.h"
#include "features/functions/book/book_manager_page.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/setting_page.h"
#include "support/await_task.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/text_styles.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class LayoutFitScreenTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
    }

    // The book manager in the main window, on its shared tab.
    BookManagerPage *openSharedBooks()
    {
        awaitTask(HomeShellController::goToMore(MoreEntry::bookManager));
        drainEvents();
        auto *page = visibleChild<BookManagerPage>(app.get());
        if (!page)
            return nullptr;
        page->setSharedTab(true);
        drainEvents();
        return visibleChild<BookManagerPage>(app.get());
    }
};

// A label shows its whole text when it is at least as wide as the text.
void expectWholeText(const QLabel *label, const char *what)
{
    ASSERT_NE(label, nullptr) << what;
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
    EXPECT_GE(label->contentsRect().width(), needed) << what << ": \"" << label->text().toStdString() << "\"";
}

TEST_F(LayoutFitScreenTest, TheTitleBarsBookChooserFitsTheBooksNameWhenTheBookChanges)
{
    openMainWindow();
    auto *chooser = app->findChild<QWidget *>(QStringLiteral("BookSwitcher"));
    ASSERT_NE(chooser, nullptr);
    expectWholeText(chooser->findChild<QLabel *>(), "the first book");

    // A longer name, given while the window shows, and another book chosen.
    BillBookBean renamed = BookManager::instance().bookOf(1);
    renamed.name = QStringLiteral("家庭日常生活与旅行开支账本");
    BookManager::instance().updateBillBook(renamed);
    drainEvents();
    expectWholeText(chooser->findChild<QLabel *>(), "the renamed book");
    EXPECT_EQ(chooser->findChild<QLabel *>()->text(), renamed.name);
    keepPicture(grabShownWindow(app.get()), QStringLiteral("title-bar-long-book"));
}

// The notice after a restore, in the longer of its languages: every line of
// it shows inside the dialog's card, none cut off at the card's foot.
TEST_F(LayoutFitScreenTest, TheNoticeAfterARestoreShowsItsWholeText)
{
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    const auto chinese = qScopeGuard([] {
        TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
    });
    // The dialogs the program shows for the layers below the widgets.
    installStandardDialogPresenters();
    const auto unset = qScopeGuard([] {
        setTipDialogPresenter({});
        setSizedTipDialogPresenter({});
    });
    openMainWindow();
    // In the box the restore asks for.
    QCoro::Task<> shown = showTipDialog(
        translate(QStringLiteral("温馨提示")),
        translate(QStringLiteral("文件恢复了数据，自动备份、下拉同步和自动同步功能将暂时失效。\n\n请您确认无误后，"
                                 "前往「备份与恢复」页面，手动点击“备份到服务器”，让服务器上的数据与您当前的"
                                 "数据保持一致")),
        TipDialogSize {400, 300});
    ZyDialogRoute *route = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        route = host && !host->routes().isEmpty() ? host->top() : nullptr;
        return route && route->isSettled();
    }));
    auto *message = route->findChild<QLabel *>(QStringLiteral("DialogMessage"));
    ASSERT_NE(message, nullptr);
    keepPicture(grabShownWindow(app.get()), QStringLiteral("restore-notice"));
    // The whole text is laid out in the label, and the label lies whole in
    // the part of its scroll area that shows.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    auto *scroll = qobject_cast<QScrollArea *>(message->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    const QRect visible = scroll->viewport()->rect();
    const QRect label(message->mapTo(scroll->viewport(), QPoint(0, 0)), message->size());
    EXPECT_TRUE(visible.contains(label)) << "shown " << visible.height() << " of " << label.height();
    route->close(std::nullopt);
    drainEvents();
}

// The loading overlay's box lies in the middle of the window.
TEST_F(LayoutFitScreenTest, TheLoadingOverlayIsCentredOnTheWindow)
{
    openMainWindow();
    setOverlayHost(app.get());
    const auto recorded = qScopeGuard([this] { setToastPresenter(&toasts); });
    const QImage beneath = grabShownWindow(app.get());
    showLoading(QStringLiteral("正在恢复数据"));
    auto *overlay = app->findChild<QWidget *>(QStringLiteral("LoadingOverlay"));
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(processEventsUntil([overlay] { return overlay->isVisible(); }));
    const QImage shown = grabShownWindow(app.get());
    hideLoading();
    keepPicture(shown, QStringLiteral("loading-overlay"));
    // The box: where a light page went far darker than the mask makes it.
    QRect box;
    for (int y = 0; y < std::min(shown.height(), beneath.height()); ++y) {
        for (int x = 0; x < std::min(shown.width(), beneath.width()); ++x) {
            const int before = qGray(beneath.pixel(x, y));
            if (before > 150 && qGray(shown.pixel(x, y)) < before / 3)
                box |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(box.isEmpty());
    // The small box, not the mask over the whole window.
    ASSERT_LT(box.width(), shown.width() / 4) << box.width();
    ASSERT_LT(box.height(), shown.height() / 4) << box.height();
    const double ratio = grabRatio(shown, app.get());
    const QPointF middle = QPointF(app->width(), app->height()) * ratio / 2;
    EXPECT_NEAR(box.center().x(), middle.x(), 2 * ratio) << box.x() << "," << box.y() << " " << box.width() << "x"
                                                          << box.height();
    EXPECT_NEAR(box.center().y(), middle.y(), 2 * ratio);
}

// The shared tab without a shared book: both lines of the empty view's
// message lie inside the box the view gives its message.
TEST_F(LayoutFitScreenTest, TheSharedBooksEmptyTextShowsBothLines)
{
    openMainWindow();
    BookManagerPage *page = openSharedBooks();
    ASSERT_NE(page, nullptr);
    keepPicture(grabShownWindow(app.get()), QStringLiteral("shared-books-empty"));
    auto *card = page->findChild<QWidget *>(QStringLiteral("BookManagerEmpty"));
    ASSERT_NE(card, nullptr);
    auto *view = card->findChild<EmptyView *>();
    ASSERT_NE(view, nullptr);
    const QSizeF text = QFontMetricsF(fontOfStyle(smallBodyStyle(view), view->font())).size(0, view->titleText());
    const QRectF box = view->column().title;
    EXPECT_GE(box.height(), text.height() - 0.5) << view->titleText().toStdString();
    EXPECT_GE(box.width(), text.width() - 0.5);
}

// At the window's smallest, the settings list scrolled to its end shows its
// last row whole.
TEST_F(LayoutFitScreenTest, TheSettingsListsLastRowShowsWholeAtTheSmallestWindow)
{
    // In the language of the longer titles.
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    const auto chinese = qScopeGuard([] {
        TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
    });
    openMainWindow();
    awaitTask(HomeShellController::goToSettingEntry(SettingEntry::backup));
    SettingPage *page = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (page = visibleChild<SettingPage>(app.get())) != nullptr; }));
    drainEvents();
    // Shrunk while the list shows, as a person drags the window's edge.
    app->resize(kMinimumWindowSize);
    drainEvents();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("settingPageList"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    drainEvents();
    keepPicture(grabShownWindow(app.get()), QStringLiteral("settings-list-end"));
    MyListTile *last = nullptr;
    int lastBottom = -1;
    for (MyListTile *tile : scroll->widget()->findChildren<MyListTile *>()) {
        if (!tile->isVisible())
            continue;
        const int bottom = tile->mapTo(scroll->viewport(), QPoint(0, tile->height())).y();
        if (bottom > lastBottom) {
            lastBottom = bottom;
            last = tile;
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_LE(lastBottom, scroll->viewport()->height());
    // And the viewport itself ends inside the window.
    const int viewportBottom = scroll->viewport()->mapTo(app.get(), QPoint(0, scroll->viewport()->height())).y();
    EXPECT_LE(viewportBottom, app->height()) << "the list's viewport runs past the window's foot";
}

// The empty view's picture is as large after the main window showed other
// pages and came back to the shared books as it was before.
TEST_F(LayoutFitScreenTest, TheEmptyPictureKeepsItsSizeAfterOtherPages)
{
    openMainWindow();
    BookManagerPage *page = openSharedBooks();
    ASSERT_NE(page, nullptr);
    const auto painted = [&] {
        auto *view = visibleChild<BookManagerPage>(app.get())->findChild<EmptyView *>();
        return view ? view->column().picture.width() * view->scale() : -1.0;
    };
    const double before = painted();
    ASSERT_GT(before, 0);
    awaitTask(HomeShellController::goToMore(MoreEntry::budgetManager));
    drainEvents();
    awaitTask(HomeShellController::goToSettingEntry(SettingEntry::backup));
    drainEvents();
    page = openSharedBooks();
    ASSERT_NE(page, nullptr);
    keepPicture(grabShownWindow(app.get()), QStringLiteral("empty-picture-returned"));
    EXPECT_NEAR(painted(), before, 0.5);
}

} // namespace

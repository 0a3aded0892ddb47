// Layouts that must show their whole text or sit where their window's
// middle is, checked in the main window on a real display.
#include "screen/screen_grab.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"

#include "app/data_center.h"
#include "common/app_locale.h"
#include "common/tip_dialog.h"
#include "common/translation_service.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "app/pimo_app.h"
#include "core/managers/book_manager.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>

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

} // namespace

// Layouts that must show their whole text or sit where their window's
// middle is, checked in the main window on a real display.
#include "screen/screen_grab.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"

#include "app/data_center.h"
#include "app/pimo_app.h"
#include "core/managers/book_manager.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>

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

} // namespace

// The side ledgers' shared title-bar menu button on real pages: each
// page's button is found by its key, reads out its name, opens the page's
// menu from the keyboard, and does nothing once its page has gone.
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/shopping/shopping_manager_page.h"

#include "core/controllers/page_controller_registry.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/pull_down_menu.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Starts the managers once the base class has the database ready, and clears the registered page
// controllers before that database is torn down.
class LedgerFrameTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        awaitTask(BookManager::instance().init());
        awaitTask(CommonGroupManager::instance().init());
        // Set before any page is built, so the gold page starts from a known price.
        CashManager::instance().goldPrice().set(450);
    }
    void TearDown() override
    {
        PageControllerRegistry::instance().clear();
        FreshDatabaseTest::TearDown();
    }
};

// Each case gets its own window and page, and the page is deleted at the end of its pass so that
// its menu and button cannot be found in the next one.
TEST_F(LedgerFrameTest, EachLedgersMenuButtonOpensItsMenuFromTheKeyboard)
{
    struct Case
    {
        const char *ledger;
        std::function<QWidget *()> page;
        QString key;
        QString spoken;
    } cases[] = {
        {"gold", [] { return new GoldManagerPage(); }, QStringLiteral("goldMenu"), QStringLiteral("排序")},
        {"shopping", [] { return new ShoppingManagerPage(); }, QStringLiteral("ShoppingMenu"), QStringLiteral("菜单")},
    };
    for (const Case &c : cases) {
        DialogTestWindow window(QSize(900, 900));
        QWidget *page = c.page();
        // Adding the page to the layout makes the window its parent; the explicit delete below
        // also takes it out of the window's children, so it is not destroyed twice.
        window.get()->layout()->addWidget(page);
        drainEvents();
        auto *button = page->findChild<ZyIconButton *>(c.key);
        ASSERT_NE(button, nullptr) << c.ledger;
        EXPECT_EQ(button->accessibleName(), c.spoken) << c.ledger;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        PullDownMenu *menu = nullptr;
        // Searches the whole window, as the menu need not be a child of the page. A failure here
        // does not end the test, so the menu may still be null afterwards.
        EXPECT_TRUE(processEventsUntil([&] {
            menu = window.get()->findChild<PullDownMenu *>();
            return menu && menu->isVisible();
        })) << c.ledger;
        if (menu)
            QTest::keyClick(menu, Qt::Key_Escape);
        // The order matters: once the menu is destroyed the search finds nothing, and the raw
        // pointer is not read.
        processEventsUntil([&] { return !window.get()->findChild<PullDownMenu *>() || menu->isClosing(); });
        delete page;
        drainEvents();
    }
}

// A plain QObject stands in for the page, and the button is held separately so that it outlives
// its owner.
TEST_F(LedgerFrameTest, AMenuButtonDoesNothingOnceItsOwnerHasGone)
{
    int opened = 0;
    auto owner = std::make_unique<QObject>();
    std::unique_ptr<ZyIconButton> button(LedgerFrame::menuButton(owner.get(), QStringLiteral("someMenu"),
                                                                 QStringLiteral("菜单"), [&opened] { ++opened; }));
    EXPECT_EQ(button->objectName(), QStringLiteral("someMenu"));
    button->resize(40, 40);
    button->show();
    // The point (20, 20) is the middle of the 40 by 40 button. This first click proves that the
    // callback is connected; otherwise the unchanged count after the owner's end would prove
    // nothing.
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened, 1);
    owner.reset();
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened, 1) << "the page behind the button is gone";
}

} // namespace

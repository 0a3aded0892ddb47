#include "app/data_center.h"
#include "common/clock.h"
#include "core/managers/book_manager.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "features/home/chart/bill_analyse_chart_page.h"
#include "platform/key_value_store.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "widgets/zy_arrow_popup_trigger.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

class BillAnalyseChartPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        KeyValueStore::instance().remove(QString::fromLatin1(BillAnalyseChartController::kStorageUnitKey));
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
        DataCenter::instance().currentBookId().set(1);
    }
};

TEST_F(BillAnalyseChartPageTest, SideMenuWidthIsClamped)
{
    EXPECT_EQ(BillAnalyseChartPage::sideMenuWidth(500), 96);
    EXPECT_EQ(BillAnalyseChartPage::sideMenuWidth(800), 128);
    EXPECT_EQ(BillAnalyseChartPage::sideMenuWidth(1237), 170);
}

TEST_F(BillAnalyseChartPageTest, EveryChangeRebuildsTheContentUnderANewKey)
{
    const ScopedFixedClock clock(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
    QWidget window;
    window.resize(1200, 800);
    auto *page = new BillAnalyseChartPage(&window);
    page->resize(window.size());
    window.show();
    BillAnalyseChartController *controller = page->controller();
    EXPECT_EQ(page->contentKey(), QStringLiteral("analyse_scope_income_0"));
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("2024-06-01 ~ 2024-06-30"));
    controller->stepAnalyseDate(false);
    EXPECT_EQ(page->contentKey(), QStringLiteral("analyse_scope_income_1"));
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("2024-05-01 ~ 2024-05-31"));
    controller->selectedBlock.set(1);
    EXPECT_EQ(page->contentKey(), QStringLiteral("analyse_scope_type_1"));

    // A quick range hides the unit header until the filters are reset.
    page->applyQuickRange(QStringLiteral("上月"), QDate(2024, 1, 15));
    EXPECT_TRUE(controller->customRange());
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("2023-12-01 ~ 2023-12-31"));
    EXPECT_EQ(page->unitHeader()->height(), 0);
    controller->resetAllFilters();
    EXPECT_FALSE(controller->customRange());
    EXPECT_GT(page->unitHeader()->sizeHint().height(), 0);

    controller->setAnalyseUnit(AnalyseDateUnit::All);
    EXPECT_EQ(page->dateAnchorText(), QStringLiteral("开始日期 ~ 结束日期"));
}

TEST_F(BillAnalyseChartPageTest, TabReachesTheTriggersEnterOpensEscapeCloses)
{
    QWidget window;
    window.resize(1200, 800);
    auto *page = new BillAnalyseChartPage(&window);
    page->resize(window.size());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList reached;
    QWidget *first = nullptr;
    page->setFocus();
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus == first)
            break;
        if (!first)
            first = focus;
        reached.append(focus->objectName());
    }
    const auto index = [&reached](const QString &name) { return reached.indexOf(name); };
    EXPECT_GE(index(QStringLiteral("AnalyseUnitControl")), 0) << reached.join(QStringLiteral(",")).toStdString();
    EXPECT_LT(index(QStringLiteral("AnalyseUnitControl")), index(QStringLiteral("AnalyseFilterAnchor_dateRange")));
    EXPECT_LT(index(QStringLiteral("AnalyseFilterAnchor_dateRange")),
              index(QStringLiteral("AnalyseFilterAnchor_budget")));
    EXPECT_LT(index(QStringLiteral("AnalyseFilterAnchor_budget")), index(QStringLiteral("AnalyseBlock_0")));

    QWidget *budget = page->findChild<QWidget *>(QStringLiteral("AnalyseFilterAnchor_budget"));
    ASSERT_NE(budget, nullptr);
    budget->setFocus();
    QTest::keyClick(budget, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([page] { return page->openPopups().contains(QStringLiteral("budget")); }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : budget, Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([page] { return page->openPopups().isEmpty(); }));
}

} // namespace

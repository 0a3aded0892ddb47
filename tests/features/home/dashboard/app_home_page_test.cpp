// The dashboard page: its sections in card order and the bill list card
// that pages through the bills of its range.
#include "features/home/dashboard/app_home_page.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "widgets/bill_card/bill_list_model.h"
#include "features/home/cards/card_live_query.h"
#include "features/home/cards/card_views.h"
#include "features/home/cards/figure_card_view.h"
#include "features/home/dashboard/app_home_controller.h"
#include "widgets/loadmore_widget.h"
#include "support/dictionary_builders.h"
#include "support/manual_timer_source.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

QString billsCard(const char *time)
{
    return QStringLiteral(R"({"type":"CardType.bills","shape":"CardShape.list","params":{"param_date_key":"%1"}})")
        .arg(QLatin1String(time));
}

const QString kCashCardJson = QStringLiteral(R"({"type":"CardType.cash","shape":"CardShape.square4"})");

class AppHomePageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        registerCardViews();
        BillTypeManager::instance().setTypesForTest({makeType(20, 2)});
        DataCenter::instance().currentBookId().set(1);
    }

    static void useLayout(const QStringList &cards, int startDay = 1)
    {
        BillBookBean book = makeBook(1);
        book.extend1 = QLatin1Char('[') + cards.join(QLatin1Char(',')) + QLatin1Char(']');
        book.setStartDay(startDay);
        BookManager::instance().setBookListForTest({book});
    }

    static void addBills(int count, const QDateTime &latest)
    {
        for (int index = 0; index < count; ++index) {
            BillBean bill;
            bill.bid = 1;
            bill.tid = 20;
            bill.income = BillKind::expense;
            bill.amount = 10 + index;
            bill.billTime = latest.addSecs(-60 * index);
            BillController::instance().createOrUpdateBill(bill, false);
        }
    }

    static std::unique_ptr<AppHomePage> shownPage(int height = 600)
    {
        auto page = std::make_unique<AppHomePage>(1, false);
        page->resize(420, height);
        page->show();
        drainEvents();
        return page;
    }

    static QStringList sectionNames(const AppHomePage &page)
    {
        QStringList names;
        for (const QWidget *section : page.sections())
            names.append(section->objectName());
        return names;
    }

    const ScopedFixedClock clock {QDateTime(QDate(2024, 4, 10), QTime(12, 0))};
};

} // namespace

TEST_F(AppHomePageTest, SectionsFollowTheCardOrder)
{
    const struct
    {
        QStringList cards;
        QStringList sections;
    } cases[] = {
        {{kCashCardJson, kCashCardJson}, {"homeGridSection", "homeEditSection"}},
        {{kCashCardJson, billsCard("TimeEnum.all"), kCashCardJson, billsCard("TimeEnum.all"), billsCard("TimeEnum.today")},
         {"homeGridSection", "billListSection", "homeGridSection", "billListSection", "billListSection",
          "homeEditSection"}},
        {{}, {"homeEditSection"}},
    };
    for (const auto &c : cases) {
        useLayout(c.cards);
        const auto page = shownPage();
        EXPECT_EQ(sectionNames(*page), c.sections) << c.cards.join(u' ').toStdString();
    }
}

TEST_F(AppHomePageTest, BillListPagesThroughItsRange)
{
    // The footer's check is a debounced wait. On the system clock a loaded
    // machine could run the check that follows the first page before the
    // new rows were laid out, find the footer in reach and load the second
    // page at once; the test clock runs only the first check, and the
    // scroll below checks the footer without a wait.
    ScopedManualTimers timers;
    addBills(25, QDateTime(QDate(2024, 4, 10), QTime(11, 0)));
    useLayout({billsCard("TimeEnum.nearly7")});
    const auto page = shownPage(300);
    auto *view = page->findChild<BillListCardView *>();
    ASSERT_NE(view, nullptr);
    timers.advance(LoadMore::kDebounceMs);
    ASSERT_TRUE(processEventsUntil([view] { return view->rows()->bills().size() == 20; }));
    EXPECT_EQ(view->status(), LoadMoreStatus::idle);
    // The footer is out of reach until the column, laid out for the rows,
    // scrolls to it.
    drainEvents();
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(processEventsUntil([view] { return view->rows()->bills().size() == 25; }));
    ASSERT_TRUE(processEventsUntil([view] { return view->status() == LoadMoreStatus::nomore; }));
    EXPECT_FALSE(view->showsEmptyView());
    EXPECT_EQ(view->rows()->bills().first().amount, 10);
    // A single book's rows do not name their book; their totals keep to it.
    const NormalBillCardOptions &options = view->rows()->billModel()->rowOptions();
    EXPECT_FALSE(options.bookEnable);
    ASSERT_TRUE(options.filter.has_value());
    EXPECT_EQ(options.filter->bids, QList<qint64> {1});
    EXPECT_EQ(options.group, GroupUnit::day);
}

TEST_F(AppHomePageTest, EmptyRangeSaysSoOnceLoaded)
{
    useLayout({billsCard("TimeEnum.today")});
    const auto page = shownPage();
    auto *view = page->findChild<BillListCardView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(processEventsUntil([view] { return view->showsEmptyView(); }));
    EXPECT_TRUE(view->rows()->bills().isEmpty());
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("billListAllButton")), nullptr);
}

TEST_F(AppHomePageTest, TitleRowByTimeAndStartDay)
{
    const struct
    {
        const char *time;
        int startDay;
        const char *title;
        const char *period;
        bool allButton;
    } cases[] = {
        {"TimeEnum.nearly7", 1, "近7天账单", "", true},
        {"TimeEnum.month", 1, "本月账单", "", true},
        {"TimeEnum.month", 15, "本月账单", "3.15 ~ 4.14", true},
        {"TimeEnum.all", 1, "全部账单", "", false},
    };
    for (const auto &c : cases) {
        useLayout({billsCard(c.time)}, c.startDay);
        const auto page = shownPage();
        const BillListCard &card = *page->logic().billListCards().front();
        EXPECT_EQ(BillListCardView::titleText(card), QString::fromUtf8(c.title));
        EXPECT_EQ(BillListCardView::periodText(card), QString::fromUtf8(c.period));
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("billListAllButton")) != nullptr, c.allButton) << c.time;
    }
    // Ten days on, the month of a book starting on the 15th has moved.
    Clock::setFixed(QDateTime(QDate(2024, 4, 20), QTime(12, 0)));
    useLayout({billsCard("TimeEnum.month")}, 15);
    const auto page = shownPage();
    EXPECT_EQ(BillListCardView::periodText(*page->logic().billListCards().front()), QStringLiteral("4.15 ~ 5.14"));
}

// The first layout runs each query once; a book switch runs again only the
// queries whose keys hold the book (the saving plans' view is kept with its
// result); a resize runs none.
TEST_F(AppHomePageTest, BookSwitchRunsOnlyTheQueriesOfTheBook)
{
    ScopedManualTimers timers;
    const QStringList cards {
        QStringLiteral(R"({"type":"CardType.income_amount","shape":"CardShape.square3",)"
                       R"("params":{"param_date_key":"TimeEnum.month"}})"),
        QStringLiteral(R"({"type":"CardType.saving_bank","shape":"CardShape.square3"})"),
        QStringLiteral(R"({"type":"CardType.target_day","shape":"CardShape.square3"})"),
    };
    const QString layout = QLatin1Char('[') + cards.join(QLatin1Char(',')) + QLatin1Char(']');
    BillBookBean first = makeBook(1);
    first.extend1 = layout;
    BillBookBean second = makeBook(2);
    second.extend1 = layout;
    BookManager::instance().setBookListForTest({first, second});
    const int beforeFirst = CardLiveQueries::openedCount();
    auto page = std::make_unique<AppHomePage>(std::nullopt, false);
    page->resize(420, 600);
    page->show();
    drainEvents();
    // The cards wait for the first layout's width: each query runs once.
    EXPECT_EQ(CardLiveQueries::openedCount() - beforeFirst, 2);
    // The views shown: the replaced ones wait hidden for their deletion.
    const auto viewNamed = [&page](const char *name) -> FigureCardView * {
        for (FigureCardView *view : page->findChildren<FigureCardView *>(QString::fromLatin1(name))) {
            if (view->isVisibleTo(page.get()))
                return view;
        }
        return nullptr;
    };
    FigureCardView *income = viewNamed("incomeCardView");
    FigureCardView *saving = viewNamed("savingBankCardView");
    ASSERT_NE(income, nullptr);
    ASSERT_NE(saving, nullptr);
    const QPointer<FigureCardView> keptSaving(saving);
    const int opened = CardLiveQueries::openedCount();

    DataCenter::instance().currentBookId().set(2);
    timers.advance(AppHomeController::kDebounceMs);
    ASSERT_TRUE(processEventsUntil([&] { return viewNamed("incomeCardView") && viewNamed("incomeCardView") != income; }));
    drainEvents();
    // The income card's one query, for the new book.
    EXPECT_EQ(CardLiveQueries::openedCount() - opened, 1);
    EXPECT_EQ(viewNamed("savingBankCardView"), keptSaving.data());
    EXPECT_TRUE(keptSaving);

    page->resize(600, 700);
    drainEvents();
    EXPECT_EQ(CardLiveQueries::openedCount() - opened, 1);
}

// The title row and the Edit button take the new appearance's colours.
TEST_F(AppHomePageTest, TitleRowFollowsTheAppearance)
{
    useDarkAppearance(false);
    useLayout({billsCard("TimeEnum.nearly7")});
    const auto page = shownPage();
    const auto titleColor = [&page] {
        auto *title = page->findChild<QLabel *>(QStringLiteral("billListTitle"));
        return title ? title->palette().color(QPalette::WindowText) : QColor();
    };
    EXPECT_EQ(titleColor(), QColor(Qt::black));
    useDarkAppearance(true);
    drainEvents();
    EXPECT_EQ(titleColor(), QColor(Qt::white));
    EXPECT_EQ(page->findChildren<QLabel *>(QStringLiteral("billListTitle")).size(), 1);
}

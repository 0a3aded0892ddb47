// The loan and target-day lists on the shared manager frame, and the
// archived loans and subscriptions on the shared archive page, each in a
// window of its own over a real database: the pinned piece above the rows
// stays while they scroll, a record written elsewhere shows and one deleted
// or restored elsewhere goes, the keyboard walks the bar, the tabs and the
// rows and Escape leaves, and a theme switch paints the open page again.
#include "features/functions/ledger_frame/archive_page.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "features/functions/loan/loan_manager_page.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "features/functions/target_day/target_day_manager_page.h"

#include "common/clock.h"
#include "common/keyed_timers.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/target_day_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/widget_actions.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

class ManagerFramePagesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        awaitTask(BookManager::instance().init());
        awaitTask(CommonGroupManager::instance().init());
        awaitTask(CashManager::instance().init());
        awaitTask(TargetDayManager::instance().init());
        for (const char *key :
             {LoanManagerPage::kTabKey, LoanManagerPage::kSortKey, TargetDayManagerPage::kSortKey,
              SubscriptionManagerController::kTabIndexKey, SubscriptionManagerController::kSortTypeKey,
              SubscriptionManagerController::kViewTypeKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
        sql().execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 2, '张三')"));
    }
    void TearDown() override
    {
        useDarkAppearance(false);
        window.reset();
        SubscriptionPageHooks::instance().openDetail = {};
        PageControllerRegistry::instance().clear();
        drainEvents();
        TargetDayManager::instance().clear();
        ManagerDatabaseTest::TearDown();
    }

    // `page` alone in a window of this size, shown and active.
    template<class Page> Page *open(Page *page, QSize size = QSize(500, 800))
    {
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        window->resize(size);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        drainEvents();
        return page;
    }

    static LoanBean storeLoan(std::optional<qint64> del = std::nullopt, double amount = 100)
    {
        LoanBean loan;
        loan.name = QStringLiteral("3");
        loan.loanType = LoanFigures::kBorrowed;
        loan.amount = amount;
        loan.bid = 1;
        loan.date = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        loan.del = del;
        return CashManager::instance().updateLoan(loan);
    }

    static TargetDayBean storeDay(const QString &name, int dayOfJune)
    {
        TargetDayBean day;
        day.name = name;
        day.date = QDateTime(QDate(2025, 6, dayOfJune), QTime(0, 0));
        day.isNongli = false;
        day.createDate = day.date;
        return TargetDayManager::instance().updateTargetDay(day);
    }

    // The names of the widgets Tab reaches from `start`, until focus comes
    // back or leaves the window.
    QStringList tabChain(QWidget *start, int most = 120) const
    {
        QStringList names;
        start->setFocus(Qt::TabFocusReason);
        drainEvents();
        for (int step = 0; step < most; ++step) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || !window->isAncestorOf(focused))
                break;
            names.append(focused->objectName());
            QTest::keyClick(focused, Qt::Key_Tab);
            if (QApplication::focusWidget() == start)
                break;
        }
        return names;
    }

    static QColor pixelAt(QWidget *widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

    std::unique_ptr<QWidget> window;
};

TEST_F(ManagerFramePagesTest, TheLoanListKeepsItsTipAndCentredEmptyStateAndFollowsWritesKeysAndTheTheme)
{
    ScopedFixedClock clock(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    bool closed = false;
    auto *page = open(new LoanManagerPage(1, false, [&] { closed = true; }));
    auto *frame = page->findChild<LedgerFrame::ManagerFrame *>();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->pinned(), nullptr);
    QScrollArea *scroll = frame->scroll();
    ASSERT_NE(scroll, nullptr);

    // Nothing held: the empty state stands in the middle under the tip.
    ASSERT_NE(page->emptyView(), nullptr);
    EXPECT_EQ(page->archivedLink(), nullptr);
    EXPECT_LE(frame->pinned()->mapTo(page, QPoint(0, frame->pinned()->height())).y(),
              scroll->mapTo(page, QPoint()).y());
    const auto emptyMiddle
        = [&] { return page->emptyView()->mapTo(scroll->viewport(), page->emptyView()->rect().center()).y(); };
    EXPECT_NEAR(emptyMiddle(), scroll->viewport()->height() / 2, 2);

    // An archived loan written elsewhere: its link right under the empty
    // state, the pair still in the middle.
    storeLoan(1);
    ASSERT_TRUE(processEventsUntil([&] { return page->archivedLink() && page->archivedLink()->isVisible(); }));
    drainEvents();
    const QRect empty(page->emptyView()->mapTo(scroll->viewport(), QPoint()), page->emptyView()->size());
    const QRect link(page->archivedLink()->mapTo(scroll->viewport(), QPoint()), page->archivedLink()->size());
    EXPECT_EQ(link.top(), empty.bottom() + 1);
    EXPECT_NEAR((empty.top() + link.bottom()) / 2, scroll->viewport()->height() / 2, 2);

    // Active loans written elsewhere: the totals over their cards, the link
    // under the last one and the room for the add button below it.
    LoanBean first = storeLoan(std::nullopt, 100);
    for (int i = 0; i < 11; ++i)
        storeLoan(std::nullopt, 200 + i);
    ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 12 && page->statisticsCard(); }));
    EXPECT_EQ(page->emptyView(), nullptr);
    EXPECT_EQ(frame->header(), page->statisticsCard());
    drainEvents();
    QList<SwipeActionCell *> cells = page->cells();
    ASSERT_NE(page->archivedLink(), nullptr);
    const int lastBottom = cells.last()->mapTo(frame->body(), QPoint(0, cells.last()->height())).y();
    const int linkTop = page->archivedLink()->mapTo(frame->body(), QPoint()).y();
    EXPECT_EQ(linkTop, lastBottom);
    EXPECT_GE(frame->body()->height() - (linkTop + page->archivedLink()->height()), 90);

    // Scrolled to the end the tip stays where it was.
    const QPoint tipAt = frame->pinned()->mapTo(page, QPoint());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    drainEvents();
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(frame->pinned()->mapTo(page, QPoint()), tipAt);
    EXPECT_TRUE(frame->pinned()->isVisible());

    // Tab walks the title bar's tabs, then the cards in order, then the link.
    const QStringList chain = tabChain(page->tabs());
    const qsizetype firstCell = chain.indexOf(cells.first()->objectName());
    const qsizetype lastCell = chain.indexOf(cells.last()->objectName());
    ASSERT_GE(firstCell, 0) << chain.join(u' ').toStdString();
    EXPECT_GT(lastCell, firstCell);
    EXPECT_GT(chain.indexOf(QStringLiteral("LoanArchivedLink")), lastCell) << chain.join(u' ').toStdString();
    // Right and Left switch the direction; the lent tab has no loans.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Right);
    EXPECT_EQ(page->loanType(), LoanFigures::kLent);
    EXPECT_NE(page->emptyView(), nullptr);
    QTest::keyClick(page, Qt::Key_Left);
    ASSERT_EQ(page->loanType(), LoanFigures::kBorrowed);
    ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 12; }));

    // A theme switch with the page open paints the totals' card again.
    const QPoint cardPoint(page->statisticsCard()->width() / 2, page->statisticsCard()->height() - 14);
    const QColor light = pixelAt(page->statisticsCard(), cardPoint);
    useDarkAppearance(true);
    ASSERT_TRUE(processEventsUntil([&] { return pixelAt(page->statisticsCard(), cardPoint) != light; }));
    EXPECT_LT(pixelAt(page->statisticsCard(), cardPoint).lightness(), light.lightness());

    // A loan deleted elsewhere leaves; Escape closes the page.
    EXPECT_TRUE(awaitTask(CashManager::instance().deleteLoan(first)));
    ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 11; }));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("LoanCell_%1").arg(*first.lid)), nullptr);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_F(ManagerFramePagesTest, TheTargetDayListPinsItsHeaderAboveTheRowsAndFollowsWritesKeysAndTheTheme)
{
    ScopedFixedClock clock(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
    auto *page = open(new TargetDayManagerPage(false));
    auto *frame = page->findChild<LedgerFrame::ManagerFrame *>();
    ASSERT_NE(frame, nullptr);

    // Nothing held: the plain bar over an empty state filling the page.
    ASSERT_NE(frame->pinned(), nullptr);
    EXPECT_EQ(frame->pinned()->height(), 56);
    ASSERT_NE(frame->emptyState(), nullptr);
    EXPECT_EQ(frame->emptyState()->objectName(), QStringLiteral("targetDayEmpty"));
    EXPECT_EQ(frame->emptyState()->mapTo(page, QPoint()).y(), 56);
    EXPECT_EQ(frame->emptyState()->height(), page->height() - 56);

    // Days written elsewhere: the first one's header over the rows.
    for (int i = 0; i < 20; ++i)
        storeDay(QStringLiteral("Day %1").arg(i), 11 + i);
    ASSERT_TRUE(processEventsUntil([&] { return page->rows().size() == 20 && page->header(); }));
    drainEvents();
    EXPECT_EQ(frame->pinned(), page->header());
    EXPECT_EQ(frame->emptyState(), nullptr);
    const int expanded = page->header()->height();
    EXPECT_EQ(expanded, 375);

    // Scrolling shrinks the header down to the bar and leaves it on top.
    QScrollArea *scroll = frame->scroll();
    scroll->verticalScrollBar()->setValue(100);
    drainEvents();
    EXPECT_EQ(page->header()->height(), expanded - 100);
    EXPECT_EQ(page->header()->mapTo(page, QPoint()).y(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    drainEvents();
    EXPECT_EQ(page->header()->height(), 56);
    EXPECT_EQ(page->header()->mapTo(page, QPoint()).y(), 0);
    EXPECT_TRUE(labelTexts(page->header()).contains(QStringLiteral("纪念日")));

    // Tab goes from the header's sort button through the rows in order;
    // Down and Up walk the rows too.
    QWidget *sort = page->header()->findChild<QWidget *>(QStringLiteral("targetDaySort"));
    ASSERT_NE(sort, nullptr);
    const QStringList chain = tabChain(sort);
    const QList<SwipeActionCell *> rows = page->rows();
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(chain.first(), QStringLiteral("targetDaySort"));
    qsizetype previous = 0;
    for (SwipeActionCell *row : rows) {
        const qsizetype at = chain.indexOf(row->objectName());
        EXPECT_GT(at, previous) << row->objectName().toStdString() << " in " << chain.join(u' ').toStdString();
        previous = at;
    }
    rows.first()->setFocus();
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_TRUE(rows.at(1)->hasFocus());
    QTest::keyClick(page, Qt::Key_End);
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_TRUE(rows.at(0)->hasFocus());

    // A theme switch with the page open paints the rows again.
    scroll->verticalScrollBar()->setValue(0);
    drainEvents();
    const QPoint inRow(rows.first()->width() / 2, rows.first()->height() - 6);
    const QColor light = pixelAt(rows.first(), inRow);
    useDarkAppearance(true);
    ASSERT_TRUE(processEventsUntil([&] { return pixelAt(page->rows().first(), inRow) != light; }));
    EXPECT_LT(pixelAt(page->rows().first(), inRow).lightness(), light.lightness());

    // Deleted elsewhere: the rows go one by one, then the empty page again.
    const QList<TargetDayBean> days = TargetDayManager::instance().targetDays().get();
    awaitTask(TargetDayManager::instance().deleteTargetDay(days.first()));
    ASSERT_TRUE(processEventsUntil([&] { return page->rows().size() == 19; }));
    for (qsizetype i = 1; i < days.size(); ++i)
        awaitTask(TargetDayManager::instance().deleteTargetDay(days.at(i)));
    ASSERT_TRUE(processEventsUntil([&] { return page->rows().isEmpty() && frame->emptyState(); }));
    drainEvents();
    EXPECT_EQ(frame->pinned()->height(), 56);
    EXPECT_EQ(frame->emptyState()->height(), page->height() - 56);
}

// One ledger: its manager page, how a record is archived, brought back and
// deleted elsewhere, and how the row's opening shows.
struct ArchiveLedgerCase
{
    const char *name;
    std::function<QWidget *()> managerPage;
    // Writes an archived record; returns its id.
    std::function<qint64()> archive;
    std::function<void(qint64)> restore;
    std::function<void(qint64)> remove;
    QString rowName;
    QString linkName;
    // What the row is read out by.
    QString spoken;
    // Whether the row of `id` was opened since the last call.
    std::function<bool(qint64)> opened;
};

LedgerFrame::ArchivePage *shownArchivePage()
{
    LedgerFrame::ArchivePage *found = nullptr;
    processEventsUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            for (auto *page : widget->findChildren<LedgerFrame::ArchivePage *>())
                if (page->isVisible())
                    found = page;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *page = qobject_cast<LedgerFrame::ArchivePage *>(widget); page && page->isVisible())
                found = page;
        return found != nullptr;
    });
    return found;
}

TEST_F(ManagerFramePagesTest, ArchivedLoansAndSubscriptionsFollowTheirRecordsKeysAndTheTheme)
{
    ScopedFixedClock clock(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    qint64 openedLoan = 0;
    qint64 openedSubscription = 0;
    SubscriptionPageHooks::instance().openDetail
        = [&](QWidget *, const AssetBean &row) { openedSubscription = row.aid.value_or(0); };
    const auto loanOf = [](qint64 lid) {
        for (const LoanBean &loan : CashManager::instance().loans())
            if (loan.lid == lid)
                return loan;
        return LoanBean();
    };
    const ArchiveLedgerCase cases[] = {
        {"loan", [] { return new LoanManagerPage(1, false, [] {}); },
         [] {
             LoanBean loan;
             loan.name = QStringLiteral("3");
             loan.loanType = LoanFigures::kBorrowed;
             loan.amount = 100;
             loan.bid = 1;
             loan.date = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
             loan.del = 1;
             return *CashManager::instance().updateLoan(loan).lid;
         },
         [&](qint64 lid) {
             LoanBean loan = loanOf(lid);
             loan.del.reset();
             CashManager::instance().updateLoan(loan);
         },
         [&](qint64 lid) { EXPECT_TRUE(awaitTask(CashManager::instance().deleteLoan(loanOf(lid)))); },
         QStringLiteral("LoanHideCell_%1"), QStringLiteral("LoanArchivedLink"), QStringLiteral("张三"),
         [&](qint64 lid) {
             // The loan's detail page stands open.
             for (QWidget *widget : QApplication::allWidgets())
                 if (widget->objectName() == QStringLiteral("LoanDetailBills") && widget->isVisible()) {
                     openedLoan = lid;
                     widget->window()->close();
                 }
             return std::exchange(openedLoan, 0) == lid;
         }},
        {"subscription", [] { return new SubscriptionManagerPage(); },
         [] {
             AssetBean row;
             row.type = 3;
             row.name = QStringLiteral("Trip");
             row.unitPrice = 10;
             row.date = QDateTime(QDate(2025, 4, 1), QTime(10, 0));
             row.extra = QStringLiteral(R"({"type":1})");
             row.del = 1;
             return dbInstance().dao<AssetBeanDao>().insertFn(row);
         },
         [](qint64 aid) {
             AssetBean row = *dbInstance().dao<AssetBeanDao>().assetOf(aid);
             row.del.reset();
             dbInstance().dao<AssetBeanDao>().updateFn(row);
         },
         [](qint64 aid) { dbInstance().dao<AssetBeanDao>().deleteFn(*dbInstance().dao<AssetBeanDao>().assetOf(aid)); },
         QStringLiteral("ArchivedSubscriptionCell_%1"), QStringLiteral("SubscriptionArchivedLink"),
         QStringLiteral("Trip"), [&](qint64 aid) { return std::exchange(openedSubscription, 0) == aid; }},
    };
    for (const ArchiveLedgerCase &c : cases) {
        SCOPED_TRACE(c.name);
        useDarkAppearance(false);
        auto shown = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(shown.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(c.managerPage());
        shown->resize(500, 800);
        shown->show();
        drainEvents();

        // Archived elsewhere: the manager's link opens the archive page.
        const qint64 first = c.archive();
        QWidget *link = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            link = shown->findChild<QWidget *>(c.linkName);
            return link && link->isVisible();
        }));
        clickCentre(link);
        QPointer<LedgerFrame::ArchivePage> page = shownArchivePage();
        ASSERT_NE(page, nullptr);
        page->window()->activateWindow();
        QApplication::setActiveWindow(page->window());
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 1 && page->cells().first()->isVisible(); }))
            << page->objectName().toStdString() << " " << page->cells().size() << " " << page->isVisible() << " "
            << page->window()->objectName().toStdString() << (page->emptyView() ? " empty" : "");
        EXPECT_EQ(page->cells().first()->objectName(), c.rowName.arg(first));
        EXPECT_EQ(page->cells().first()->accessibleName(), c.spoken);
        EXPECT_EQ(page->emptyView(), nullptr);

        // A second archived elsewhere joins; Tab reaches both rows in
        // order, and Enter opens the focused one.
        const qint64 second = c.archive();
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 2; }));
        drainEvents();
        QStringList names;
        for (SwipeActionCell *cell : page->cells())
            names.append(cell->objectName());
        EXPECT_TRUE(names.contains(c.rowName.arg(second))) << names.join(u' ').toStdString();
        SwipeActionCell *top = page->cells().first();
        top->setFocus(Qt::TabFocusReason);
        QTest::keyClick(top, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next == page->cells().at(1) || top->isAncestorOf(next)) << next->objectName().toStdString();
        const qint64 topId = top->objectName().section(u'_', -1).toLongLong();
        top->setFocus();
        QTest::keyClick(top, Qt::Key_Return);
        EXPECT_TRUE(processEventsUntil([&] { return c.opened(topId); }));
        if (page)
            page->window()->activateWindow();
        ASSERT_FALSE(page.isNull());

        // The theme switched while the page is open paints the rows again.
        // Near the card's foot, beside its texts.
        SwipeActionCell *row = page->cells().first();
        const QPoint inCard
            = row->content()->mapTo(row, QPoint(row->content()->width() / 2, row->content()->height() - 4));
        const QColor light = row->grab().toImage().pixelColor(inCard);
        useDarkAppearance(true);
        ASSERT_TRUE(processEventsUntil([&] {
            return !page->cells().isEmpty() && page->cells().first()->grab().toImage().pixelColor(inCard) != light;
        }));
        EXPECT_LT(page->cells().first()->grab().toImage().pixelColor(inCard).lightness(), light.lightness())
            << light.name().toStdString();

        // Restored elsewhere and deleted elsewhere: each row goes, then the
        // empty state stands in their place.
        c.restore(first);
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 1; }));
        EXPECT_EQ(page->cells().first()->objectName(), c.rowName.arg(second));
        c.remove(second);
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().isEmpty() && page->emptyView(); }));

        // Escape leaves the page.
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] { return page.isNull() || !page->isVisible(); }));
        delete page.data();
        shown.reset();
        PageControllerRegistry::instance().clear();
        drainEvents();
    }
}

} // namespace

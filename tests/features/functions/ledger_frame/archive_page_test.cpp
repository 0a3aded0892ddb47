// The ledgers' shared archive page on the archived books and members of a
// real database: each page in a window shows its empty state, a record
// archived elsewhere as a named row, the empty state again once the record
// is brought back elsewhere, and leaves on Escape the way it was opened.
#include "features/functions/book/book_hide_page.h"
#include "features/functions/member/member_archive_page.h"

#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "support/await_task.h"
#include "support/member_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

class ArchivePageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        awaitTask(MemberManager::instance().init());
    }
};

struct Ledger
{
    const char *name;
    std::function<LedgerFrame::ArchivePage *(std::function<void()> close)> page;
    // Writes a record archived; returns the name its row is found by.
    std::function<QString()> archive;
    // Brings the record back among the active ones.
    std::function<void()> restore;
};

TEST_F(ArchivePageTest, EachLedgersPageFollowsItsArchiveAndLeavesOnEscape)
{
    qint64 bid = 0;
    qint64 mid = 0;
    const Ledger ledgers[] = {
        {"book", [](std::function<void()> close) { return new BookHidePage(std::move(close)); },
         [&] {
             BillBookBean book;
             book.name = QStringLiteral("Trip");
             book.del = 1;
             bid = *BookManager::instance().updateBillBook(book).bid;
             return QStringLiteral("BookHideCard_%1").arg(bid);
         },
         [&] {
             BillBookBean book = BookManager::instance().bookOf(bid);
             book.del.reset();
             BookManager::instance().updateBillBook(book);
         }},
        {"member", [](std::function<void()> close) { return new ArchiveMembersPage(true, std::move(close)); },
         [&] {
             mid = storeMember(QStringLiteral("Trip"), 0, 1);
             return QStringLiteral("archivedMember_%1").arg(mid);
         },
         [&] {
             MemberBean member = *MemberManager::instance().memberOf(mid);
             member.del.reset();
             MemberManager::instance().updateMember(member);
         }},
    };
    for (const Ledger &ledger : ledgers) {
        SCOPED_TRACE(ledger.name);
        int closed = 0;
        auto window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        LedgerFrame::ArchivePage *page = ledger.page([&closed] { ++closed; });
        column->addWidget(page);
        window->resize(480, 700);
        window->show();
        ASSERT_TRUE(processEventsUntil([&] { return page->emptyView() && page->emptyView()->isVisible(); }));
        EXPECT_TRUE(page->cells().isEmpty());

        // Archived elsewhere while the page is open: its row, read out by name.
        const QString rowName = ledger.archive();
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 1; }));
        EXPECT_EQ(page->cells().first()->objectName(), rowName);
        EXPECT_EQ(page->cells().first()->accessibleName(), QStringLiteral("Trip"));
        EXPECT_EQ(page->emptyView(), nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().first()->isVisible(); }));

        // Brought back elsewhere: the row goes, the empty state returns.
        ledger.restore();
        ASSERT_TRUE(processEventsUntil([&] { return page->cells().isEmpty() && page->emptyView(); }));

        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        EXPECT_EQ(closed, 1);
        window.reset();
        drainEvents();
    }
}

} // namespace

// The lists of the bill-type pages over cached types: a book's category
// subset rewritten by its page, the batch selection and its "更多" entries,
// the disabled-types groups, the system sections and drag reordering.
#include "features/functions/bill/bill_type_lists.h"
#include "features/functions/bill/book_type_subset.h"

#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// A del of 2 is what marks a type as disabled. The count is the sort position within its list, and
// father is the tid of the parent.
BillTypeBean disabledType(qint64 tid, qint64 income, std::optional<qint64> count = 0,
                          std::optional<qint64> father = std::nullopt)
{
    BillTypeBean type = makeType(tid, income, count, father);
    type.del = 2;
    return type;
}

// The types text is the book's category subset: comma-separated tids whose order matters.
BillBookBean bookListing(const QString &types)
{
    BillBookBean book = makeBook(1);
    book.types = types;
    return book;
}

// Loads the types straight into the manager singleton. The subset functions receive just tids from
// the book, so kind, parent and disabled state have to come from these cached types.
class BookTypeSubsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Expense 7, 12 (subs 1003, 1005, 1006), 30, 1001, 1002; income 2001,
        // 2002; 40 is a disabled expense type.
        BillTypeManager::instance().setTypesForTest({makeType(7, 2), makeType(12, 2), makeType(1003, 2, 0, 12),
                                                     makeType(1005, 2, 1, 12), makeType(1006, 2, 2, 12),
                                                     makeType(30, 2), makeType(1001, 2), makeType(1002, 2),
                                                     makeType(2001, 1), makeType(2002, 1), disabledType(40, 2)});
    }
    // The singletons outlive the fixture, so both lists are emptied, including the book list that
    // one of the tests sets.
    void TearDown() override
    {
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
    }
};

} // namespace

TEST_F(BookTypeSubsetTest, RewritesOfTheCategoryList)
{
    struct Case
    {
        const char *what;
        QString stored;
        std::function<QString(const BillBookBean &)> rewrite;
        QString expected;
    };
    const QList<Case> cases {
        {"sub types reordered go just before their parent", QStringLiteral("7,12,1005,1006,30"),
         [](const BillBookBean &book) {
             // The subs 1005 and 1006 leave their places after 12 and return in the new order
             // directly before it, while 7 and 30 stay put.
             return BookTypeSubset::reorderSub(book, 12, {1006, 1005});
         },
         QStringLiteral("7,1006,1005,12,30")},
        {"the library's choice keeps the kind's order and the other kind", QStringLiteral("1001,2001"),
         [](const BillBookBean &book) {
             // The choice is for kind 2, so its income entries are ignored: 2002 is not added, and
             // 2001 remains because it was stored. The chosen 1002,1001 comes out as 1001,1002, so
             // the order of choosing has no effect.
             return BookTypeSubset::mergeChoice(book, 2, QStringLiteral("2001,1002,1001,2002"));
         },
         QStringLiteral("1001,1002,2001")},
        {"a top reorder writes the other kind first, then parents with their subs", QStringLiteral("7,2001,12,1005,30"),
         [](const BillBookBean &book) {
             // Income 2001 moves to the front, then come 30, 12 and 7 as requested. Sub type 1005
             // is not in the request but travels right behind its parent 12.
             return BookTypeSubset::reorderTop(book, 2, {30, 12, 7});
         },
         QStringLiteral("2001,30,12,1005,7")},
        {"a top reorder drops a disabled and an unknown entry", QStringLiteral("40,7,999,30,2002"),
         [](const BillBookBean &book) {
             // 40 is disabled and 999 is not among the cached types, so neither survives the
             // rewrite, while 2002 is kept as the other kind.
             return BookTypeSubset::reorderTop(book, 2, {30, 7});
         },
         QStringLiteral("2002,30,7")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(test.rewrite(bookListing(test.stored)), test.expected) << test.what;
}

TEST_F(BookTypeSubsetTest, ASubTypeWithoutItsParentStandsAtTheTopLevel)
{
    const BillBookBean both = bookListing(QStringLiteral("12,1003"));
    EXPECT_EQ(tidsOf(BookRecords::fatherTypes(both, 2)), QList<qint64> {12});
    EXPECT_EQ(tidsOf(BookRecords::sonTypes(both, 2, 12)), QList<qint64> {1003});
    // Type 1003 has parent 12, but the book does not list 12. Without the promotion to the top
    // level it would appear nowhere on the page.
    const BillBookBean subAlone = bookListing(QStringLiteral("1003"));
    const QList<BillTypeBean> tops = BookRecords::fatherTypes(subAlone, 2);
    EXPECT_EQ(tidsOf(tops), (QList<qint64> {1003}));
}

TEST_F(BookTypeSubsetTest, TheAllBooksEntryAndSharedBooksShowBookOne)
{
    // The second argument makes book 5 a shared one. It resolves to book 1 as the id 0 does, while
    // the ordinary book 2 resolves to itself.
    BillBookBean shared = makeBook(5, QStringLiteral("s5"));
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2), shared});
    EXPECT_EQ(BookTypeSubset::resolveBook(0).bid, 1);
    EXPECT_EQ(BookTypeSubset::resolveBook(5).bid, 1);
    EXPECT_EQ(BookTypeSubset::resolveBook(2).bid, 2);
}

TEST(BillTypeListsTest, SidesSelectionAndMoreEntries)
{
    using namespace BillTypeLists;
    // Top 1 (subs 11, 12 and disabled 13), top 2 stored with its own tid as
    // parent, top 3 with parent 0, an income type and a shared type.
    BillTypeBean shared = makeType(8, 2, 0);
    // A set sTid marks the type as shared, which keeps 8 out of both the top types and the batch
    // list below.
    shared.sTid = QStringLiteral("s8");
    const QList<BillTypeBean> types {
        makeType(1, 2, 2),    makeType(11, 2, 1, 1), makeType(12, 2, 0, 1), disabledType(13, 2, 0, 1),
        makeType(2, 2, 1, 2), makeType(3, 2, 0, 0),  makeType(4, 1, 0),     shared};
    // Sorted by ascending count: 3 has 0, 2 has 1 and 1 has 2. The sub types follow the same rule,
    // 12 with 0 before 11 with 1.
    EXPECT_EQ(tidsOf(topTypesOfSide(types, 2)), (QList<qint64> {3, 2, 1}));
    EXPECT_EQ(tidsOf(subTypesOf(types, 1)), (QList<qint64> {12, 11}));
    EXPECT_EQ(tidsOf(subTypesOf(types, 2)), QList<qint64>()) << "a type is no sub type of itself";
    EXPECT_EQ(tidsOf(disabledTypesOfSide(types, 2)), (QList<qint64> {13}));
    // Unlike the lists above, this one is not sorted by count: type 1 has the highest count of the
    // tops and still comes first, with its enabled subs right behind it.
    const QList<BillTypeBean> multi = multiTypes(types, 2);
    EXPECT_EQ(tidsOf(multi), (QList<qint64> {1, 11, 12, 2, 3}));

    Selection selection;
    const QList<BillTypeBean> subs = subTypesOf(types, 1);
    selection.toggleGroup(types.at(0), subs);
    EXPECT_EQ(selection.ordered(multi), (QList<qint64> {1, 11, 12}));
    EXPECT_TRUE(selection.groupTicked(types.at(0), subs));
    // Unticking one sub leaves the group partly selected, which does not count as ticked. Toggling
    // the group from there completes it, and the next toggle clears it.
    selection.toggle(11);
    EXPECT_FALSE(selection.groupTicked(types.at(0), subs));
    selection.toggleGroup(types.at(0), subs);
    EXPECT_TRUE(selection.groupTicked(types.at(0), subs));
    selection.toggleGroup(types.at(0), subs);
    EXPECT_TRUE(selection.tids.isEmpty()) << "a second tap empties the group, sub types included";

    // moreEntries looks up each selected tid to tell top types from sub types, so the manager must
    // hold the same types as the local list.
    BillTypeManager::instance().setTypesForTest(types);
    const auto typeOfTid = [](qint64 tid) { return BillTypeManager::instance().typeOfTid(tid); };
    const QString deleteUnused = QStringLiteral("删除所有未使用的分类");
    // The entry for deleting unused types does not depend on the selection, so it is there even
    // when nothing is ticked.
    EXPECT_EQ(moreEntries(selection, typeOfTid), QStringList {deleteUnused});
    // Top types alone can be turned into sub types. Type 1 is accepted although it has subs of its
    // own.
    selection.tids = {1, 3};
    EXPECT_EQ(moreEntries(selection, typeOfTid), (QStringList {QStringLiteral("改为二级分类"), deleteUnused}));
    // Sub types alone can be raised to the top level or moved under another parent.
    selection.tids = {11, 12};
    EXPECT_EQ(moreEntries(selection, typeOfTid),
              (QStringList {QStringLiteral("改为一级分类"), QStringLiteral("移至其他一级分类"), deleteUnused}));
    // A mix of top and sub types fits neither conversion, so just the general entry remains.
    selection.tids = {1, 11};
    EXPECT_EQ(moreEntries(selection, typeOfTid), QStringList {deleteUnused});

    // Starts from the partial selection {1, 11}: the first call fills it up and the second empties
    // it.
    selection.toggleAll(multi);
    EXPECT_TRUE(selection.allSelected(multi));
    selection.toggleAll(multi);
    EXPECT_TRUE(selection.tids.isEmpty());
    // This test has no fixture to clean up after it, so it empties the shared manager itself.
    BillTypeManager::instance().setTypesForTest({});
}

TEST(BillTypeListsTest, ReorderingRewritesTheCountsOfThatListOnly)
{
    const QList<BillTypeBean> five {makeType(1, 2, 7), makeType(2, 2, 3), makeType(3, 2, 9), makeType(4, 2, 1),
                                    makeType(5, 2, 0)};
    // The type at index 2 moves to index 0 and the others shift down. The old counts 7, 3, 9, 1, 0
    // are then replaced by the positions 0 to 4, which is what lists sorted by count rely on.
    const QList<BillTypeBean> moved = BillTypeLists::reordered(five, 2, 0);
    EXPECT_EQ(tidsOf(moved), (QList<qint64> {3, 1, 2, 4, 5}));
    for (int index = 0; index < moved.size(); ++index)
        EXPECT_EQ(moved.at(index).count, index);
    // A target beyond the end is clamped, so the first type lands last.
    EXPECT_EQ(tidsOf(BillTypeLists::reordered(five, 0, 99)), (QList<qint64> {2, 3, 4, 5, 1}));
}

TEST(BillTypeListsTest, DisabledGroups)
{
    // 1 disabled with an enabled and a disabled sub; 2 enabled with two
    // disabled subs; 30 a disabled sub of an income parent; 500 a disabled
    // system type.
    const QList<BillTypeBean> types {disabledType(1, 2, 3), makeType(11, 2, 0, 1),     disabledType(12, 2, 1, 1),
                                     makeType(2, 2, 1),     disabledType(21, 2, 5, 2), disabledType(22, 2, 4, 2),
                                     makeType(3, 1, 0),     disabledType(30, 2, 0, 3), disabledType(500, 2, 0)};
    // Groups are sorted by the count of their head: 30 has 0, 2 has 1 and 1 has 3. The disabled
    // system type 500 forms no group.
    const QList<BillTypeLists::DisabledTypeGroup> groups = BillTypeLists::disabledGroups(types, 2, {});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).head.tid, 30) << "a disabled sub type of a parent of another kind stands alone";
    EXPECT_TRUE(groups.at(0).subTypes.isEmpty());
    EXPECT_EQ(groups.at(1).head.tid, 2);
    EXPECT_FALSE(groups.at(1).headDisabled) << "headed by the type in use";
    ASSERT_EQ(groups.at(1).subTypes.size(), 2);
    // Sub types are sorted by count as well, so 22 with 4 precedes 21 with 5 although it is listed
    // later.
    EXPECT_EQ(groups.at(1).subTypes.at(0).type.tid, 22);
    EXPECT_EQ(groups.at(2).head.tid, 1);
    EXPECT_TRUE(groups.at(2).headDisabled);
    // A disabled head brings along its enabled sub too, so 11 with count 0 comes before the
    // disabled 12 with count 1.
    ASSERT_EQ(groups.at(2).subTypes.size(), 2);
    EXPECT_EQ(groups.at(2).subTypes.at(0).type.tid, 11);
    EXPECT_FALSE(groups.at(2).subTypes.at(0).disabled) << "in use under a disabled head";
    EXPECT_TRUE(groups.at(2).subTypes.at(1).disabled);
    // The parent 3 is an income type, but it is enabled and its disabled sub 30 is an expense, so
    // the income side has nothing to show.
    EXPECT_TRUE(BillTypeLists::disabledGroups(types, 1, {}).isEmpty());
}

TEST(BillTypeListsTest, SystemSectionsWhateverTheirState)
{
    BillTypeBean other = makeType(495, 3);
    // Sections are split by kind and keep disabled types, as 496 shows. The ordinary type 7 and
    // the disabled 513 are both expected to be left out of the payout section.
    const QList<BillTypeBean> types {disabledType(496, 2), makeType(500, 1), other, makeType(7, 2),
                                     disabledType(513, 2)};
    const BillTypeLists::SystemSections sections = BillTypeLists::systemSections(types);
    EXPECT_EQ(tidsOf(sections.payoutTypes), QList<qint64> {496});
    EXPECT_EQ(tidsOf(sections.incomeTypes), QList<qint64> {500});
    EXPECT_EQ(tidsOf(sections.otherTypes), QList<qint64> {495});
}

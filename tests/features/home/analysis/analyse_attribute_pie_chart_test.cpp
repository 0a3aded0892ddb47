/*
 * Checks the four pie chart blocks that split bills by tag, member, payer or merchant against
 * figures worked out from a small list of seeded bills. The fixture writes the dictionaries and
 * bills to a test database and reloads the managers, while a plain C++ function totals the same
 * seeds without any SQL, so the two sides can disagree. The blocks load in the background, so a
 * test has to settle a block before it reads its items. Further tests follow taps into the bill
 * lists, race the comparison loads, and look at the empty card and the tree connector.
 */
#include "app/data_center.h"
#include "common/num_extension.h"
#include "core/beans/profile/profile_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/home/analysis/analyse_level2_list.h"
#include "features/home/analysis/analyse_member_pie_chart.h"
#include "features/home/analysis/analyse_merchant_pie_chart.h"
#include "features/home/analysis/analyse_payer_pie_chart.h"
#include "features/home/analysis/analyse_tag_pie_chart.h"
#include "features/home/analysis/tree_node_painter.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace DictionaryBuilders;

namespace {

using Shares = QList<std::pair<qint64, double>>;

// One seeded bill; the figures every test expects are computed from these.
struct Seed
{
    // The defaults describe a March expense of type 9001 with nothing attached, so a row names
    // only what differs. A payer or merchant of 0 means none.
    int income = BillKind::expense;
    qint64 tid = 9001;
    double amount = 0;
    int month = 3;
    QList<qint64> tags;
    Shares members;
    qint64 payer = 0;
    qint64 merchant = 0;
    // A refund bill of this much, shared among these members.
    double refund = 0;
    Shares refundMembers;
};

const QList<Seed> &seeds()
{
    // The March expenses come to 210 net: 100, 50, 30, and 80 less a refund of 50. The February
    // row feeds the comparisons and the income row the other kind. Changing a row also changes
    // numbers written out in the tests, such as the 225% rise and the shares 70 and 50.
    static const QList<Seed> list = {
        {.amount = 100, .tags = {11, 13}, .members = {{1, 60}, {2, 40}}, .payer = 1, .merchant = 3},
        {.tid = 9002, .amount = 50, .tags = {12}, .members = {{2, 50}}, .payer = 2, .merchant = 3},
        {.amount = 30, .tags = {14, 21}, .payer = 1, .merchant = 4},
        {.amount = 80,
         .tags = {11},
         .members = {{1, 50}, {2, 30}},
         .payer = 2,
         .merchant = 4,
         .refund = 50,
         .refundMembers = {{1, 50}}},
        {.amount = 40, .month = 2, .tags = {11}, .members = {{1, 40}}, .payer = 1, .merchant = 3},
        {.income = BillKind::income, .tid = 9101, .amount = 200, .tags = {13}, .members = {{2, 200}}, .payer = 2},
    };
    return list;
}

enum class Attribute { tag, member, payer, merchant };

// Amount and count per id of one attribute over one month and kind, net of
// refunds; members with their own shares less their shares of the refunds.
std::map<qint64, std::pair<double, qint64>> expected(Attribute attribute, int month, int income)
{
    // An ordered map, so that it compares directly with the figures taken from a block, whatever
    // order those came in.
    std::map<qint64, std::pair<double, qint64>> figures;
    for (const Seed &seed : seeds()) {
        if (seed.month != month || seed.income != income)
            continue;
        // The refunded seed counts as 80 - 50 = 30. The floor at zero keeps a refund larger than
        // its bill from lowering other bills' totals.
        const double net = std::max(0.0, seed.amount - seed.refund);
        const auto add = [&figures](qint64 id, double amount) {
            figures[id].first += amount;
            figures[id].second += 1;
        };
        switch (attribute) {
        case Attribute::tag:
            // A bill counts in full under each of its tags. The March tag figures therefore add up
            // to 340, more than the 210 of the bills themselves.
            for (qint64 tag : seed.tags)
                add(tag, net);
            break;
        case Attribute::member:
            for (const auto &[mid, share] : seed.members) {
                // A refund is taken from the members who got it back, not spread over all. In the
                // refunded seed member 1 keeps 50 - 50 = 0 and member 2 keeps the whole 30.
                double back = 0;
                for (const auto &[refundMid, refundShare] : seed.refundMembers)
                    back += refundMid == mid ? refundShare : 0;
                add(mid, std::max(0.0, share - back));
            }
            break;
        case Attribute::payer:
            if (seed.payer)
                add(seed.payer, net);
            break;
        case Attribute::merchant:
            if (seed.merchant)
                add(seed.merchant, net);
            break;
        }
    }
    // An id whose total is not above zero gets no slice. Written as a negated comparison, the test
    // would also drop a value that is not a number.
    std::erase_if(figures, [](const auto &entry) { return !(entry.second.first > 0); });
    return figures;
}

// The three overloads bring the block's items, its comparison hash and the expected figures to one
// ordered map of id to amount, so that a single EXPECT_EQ compares them and prints both sides on
// failure.
std::map<qint64, double> amountsOf(const QList<PieChartItem> &items)
{
    std::map<qint64, double> amounts;
    for (const PieChartItem &item : items)
        amounts[item.id] = item.value;
    return amounts;
}

// A QHash has no fixed order, so its pairs are copied into a sorted map before comparing.
std::map<qint64, double> amountsOf(const QHash<qint64, double> &figures)
{
    return std::map<qint64, double>(figures.constKeyValueBegin(), figures.constKeyValueEnd());
}

std::map<qint64, double> amountsOf(const std::map<qint64, std::pair<double, qint64>> &figures)
{
    std::map<qint64, double> amounts;
    for (const auto &[id, figure] : figures)
        amounts[id] = figure.first;
    return amounts;
}

// Shared ground for the tests: a database with one book, its types, tags, members and merchants,
// and the seeded bills. The helpers build a block for a given attribute and wait until it has
// loaded.
class AnalyseAttributePieChartTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first, as the statements below need its database.
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        // Comparison mode and grouping are remembered in the store, and some tests change them.
        // Removing the keys makes each test start ungrouped and comparing with the previous
        // period.
        for (const char *key : {AnalyseTagPieChart::kCompareKey, AnalyseTagPieChart::kExpandedKey,
                                AnalyseTagPieChart::kGroupKey, AnalyseMemberPieChart::kCompareKey,
                                AnalysePayerPieChart::kCompareKey, AnalyseMerchantPieChart::kCompareKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
        BookManager::instance().setBookListForTest({makeBook(1)});
        // The types go into the table for the SQL side and into the manager for the program side,
        // and the two must agree. Type 9002 is a child of 9001, and 9101 is the income type.
        for (const auto &[tid, father, income] :
             QList<std::tuple<qint64, qint64, qint64>> {{9001, 0, 2}, {9002, 9001, 2}, {9101, 0, 1}})
            sql().execute(
                QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, income) VALUES (?, ?, ?, ?)"),
                {SqlValue(tid), SqlValue(father), SqlValue(QStringLiteral("t%1").arg(tid)), SqlValue(income)});
        BillTypeManager::instance().setTypesForTest({makeType(9001, 2), makeType(9002, 2, 0, 9001), makeType(9101, 1)});

        // A local group with two tags, a tag of the default group, one whose
        // group is gone, and a shared book's group with its tag.
        sql().execute(
            QStringLiteral("INSERT INTO tag (tagId, type, name, father, sBid, sTagId, spTagId) VALUES "
                           "(10, 1, '出行', NULL, NULL, NULL, NULL), (11, 1, 'taxi', 10, NULL, NULL, NULL), "
                           "(12, 1, 'train', 10, NULL, NULL, NULL), (13, 1, 'misc', 0, NULL, NULL, NULL), "
                           "(14, 1, 'orphan', 99, NULL, NULL, NULL), (20, 1, '共享组', NULL, 'sb', 'SG', NULL), "
                           "(21, 1, '<b>shared</b>', NULL, 'sb', 'ST', 'SG')"));
        // One name carries markup on purpose, so that a label which interprets it can be told from
        // one that shows it as written.
        for (const auto &[mid, name] :
             QList<std::pair<qint64, QString>> {{1, QStringLiteral("ann")}, {2, QStringLiteral("<i>bob</i>")}})
            sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (?1, ?2)"), {mid, name});
        sql().execute(
            QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 1, 'shop'), (4, 1, 'cafe')"));
        // The managers answer from memory, so rows inserted by plain SQL are not known to them
        // until they reload. This has to come after the inserts and before a block is built.
        TagManager::instance().reload();
        MemberManager::instance().reload();
        CommonGroupManager::instance().reload();

        for (const Seed &seed : seeds())
            store(seed);
    }

    void TearDown() override
    {
        // The observers set by the tests capture a local list by reference. That list is gone once
        // the test body ends, so no observer may stay behind for a later page to call.
        AnalyseBillListPage::setOpenObserver({});
        ManagerDatabaseTest::TearDown();
    }

    // Writes one row per member with that member's part of the bill. For a refund the id is that
    // of the refund bill, not of the expense it belongs to.
    static void split(qint64 rid, const Shares &shares)
    {
        for (const auto &[mid, amount] : shares)
            sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, ?2, ?3)"),
                          {rid, mid, amount});
    }

    // Stores a seed the way the program keeps it: the bill first, since its new id is needed by
    // the member and tag rows that follow.
    static void store(const Seed &seed)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = seed.tid;
        bill.income = seed.income;
        bill.amount = seed.amount;
        bill.billTime = QDateTime(QDate(2024, seed.month, 10), QTime(12, 0));
        // The bill keeps the payer as text, while the seed holds a number. For 0 the field stays
        // unset.
        if (seed.payer)
            bill.payer = QString::number(seed.payer);
        if (seed.merchant)
            bill.merchantId = seed.merchant;
        qint64 rid = 0;
        if (seed.refund > 0) {
            bill.refundAmount = seed.refund;
            // The refund is an income bill of its own in the same month. Member 1 has a share of
            // 50 in it, yet the expected income holds just member 2's 200, so a block that counted
            // refunds as income would fail.
            BillBean child;
            child.bid = 1;
            child.income = BillKind::income;
            child.tid = SystemTid::refund;
            child.amount = seed.refund;
            child.billTime = bill.billTime;
            // Saving the pair links the two bills through this field and gives both their ids,
            // which the next lines read.
            saveLinked(bill, child, &BillBean::extend2, &BillBean::extend2);
            rid = *bill.rid;
            split(*child.rid, seed.refundMembers);
        } else {
            rid = saveBill(bill);
        }
        split(rid, seed.members);
        for (qint64 tag : seed.tags)
            sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, ?2)"), {rid, tag});
    }

    // A date with an empty QTime means midnight, so the range runs from the start of March to the
    // start of April. The kind is left out, because a block loads income and expense together.
    static BillQueryFilter march()
    {
        BillQueryFilter filter;
        filter.bids = {1};
        filter.range = {QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 4, 1), QTime())};
        return filter;
    }

    // Gives the block by its base type, which is enough for the tests run over all four
    // attributes. Tests that need grouping build the tag block directly.
    static std::unique_ptr<AnalyseAttributePieChart> block(Attribute attribute, BillQueryFilter filter = march())
    {
        switch (attribute) {
        case Attribute::tag:
            return std::make_unique<AnalyseTagPieChart>(filter, AnalyseDateUnit::Month);
        case Attribute::member:
            return std::make_unique<AnalyseMemberPieChart>(filter, AnalyseDateUnit::Month);
        case Attribute::payer:
            return std::make_unique<AnalysePayerPieChart>(filter, AnalyseDateUnit::Month);
        case Attribute::merchant:
            break;
        }
        return std::make_unique<AnalyseMerchantPieChart>(filter, AnalyseDateUnit::Month);
    }

    // Waits for the main rows and for the comparison, which load separately. Having rows means
    // that the query has answered, not that it found bills: an empty January settles too. A failed
    // assertion here returns from this helper but not from the test that called it.
    static void settle(const AnalyseAttributePieChart &view)
    {
        ASSERT_TRUE(processEventsUntil([&view] { return view.hasRows() && !view.isLoadingCompare(); }));
    }
};

TEST_F(AnalyseAttributePieChartTest, EachBlockTotalsBothKindsFromOneQuery)
{
    for (Attribute attribute : {Attribute::tag, Attribute::member, Attribute::payer, Attribute::merchant}) {
        SCOPED_TRACE(int(attribute));
        std::unique_ptr<AnalyseAttributePieChart> view = block(attribute);
        settle(*view);
        const auto expense = expected(attribute, 3, BillKind::expense);
        // Exact comparison of doubles is fine here, as the seeds are whole numbers and their sums
        // carry no rounding. The shares below are quotients and need the tolerant check.
        EXPECT_EQ(amountsOf(view->items()), amountsOf(expense));
        double total = 0;
        for (const auto &[id, figure] : expense)
            total += figure.first;
        // Shares are fractions of one, taken over the listed figures: payer 1 has 130 of 210,
        // about 0.62. Counts are left out for members, where the expected side also counts a share
        // that a refund brought to zero.
        for (const PieChartItem &item : view->items()) {
            EXPECT_DOUBLE_EQ(item.percentage, expense.at(item.id).first / total) << item.id;
            if (attribute != Attribute::member)
                EXPECT_EQ(item.count, expense.at(item.id).second) << item.id;
        }
        // Largest first.
        for (qsizetype i = 1; i < view->items().size(); ++i)
            EXPECT_GE(view->items().at(i - 1).value, view->items().at(i).value);
        // The previous month's figures are loaded at once (compare mode 1).
        EXPECT_EQ(amountsOf(expected(attribute, 2, BillKind::expense)), amountsOf(view->compareFigures()));

        // Both kinds came with the first query, so switching between them must not raise this
        // number.
        const int queries = view->queriesMade();
        view->setIncome(BillKind::income);
        EXPECT_EQ(amountsOf(view->items()), amountsOf(expected(attribute, 3, BillKind::income)));
        EXPECT_EQ(view->queriesMade(), queries);
        // The same inputs again keep the running query.
        view->setInputs(AnalyseDateUnit::Month, march());
        EXPECT_EQ(view->queriesMade(), queries);
    }
}

TEST_F(AnalyseAttributePieChartTest, MemberRowsShowTheirSharesAsPlainText)
{
    std::unique_ptr<AnalyseAttributePieChart> view = block(Attribute::member);
    settle(*view);
    // Ann's refund came back whole: 60 of her 110 remain; bob paid 120.
    ASSERT_EQ(view->items().size(), 2);
    EXPECT_EQ(view->items().first().name, QStringLiteral("<i>bob</i>"));
    QStringList names;
    // The labels are found in the order the rows were created, so the list of names also proves
    // the order by amount: 120 before 60.
    for (QLabel *label : view->findChildren<QLabel *>(QStringLiteral("MemberRowName"))) {
        // By default a QLabel guesses the format and would render the tags in the name as italics.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        names.append(label->text());
    }
    EXPECT_EQ(names, (QStringList {QStringLiteral("<i>bob</i>"), QStringLiteral("ann")}));

    // Bob's categories, by a tap on his amount: his shares of each type.
    view->resize(380, 800);
    view->show();
    // The first match belongs to the first row, which is the member with id 2.
    QWidget *expand = view->findChild<QWidget *>(QStringLiteral("MemberRowExpand"));
    ASSERT_TRUE(expand);
    QTest::mouseClick(expand, Qt::LeftButton, {}, QPoint(expand->width() / 2, expand->height() / 2));
    EXPECT_TRUE(view->isOpened(2));
    AnalyseLevel2List *level2 = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        level2 = view->findChild<AnalyseLevel2List *>();
        return level2 && !level2->items().isEmpty();
    }));
    // Member 2 has 40 and 30 in two bills of type 9001 and 50 in the one of type 9002. The list
    // must add up these shares and not the bills' full amounts.
    EXPECT_EQ(amountsOf(level2->items()), (std::map<qint64, double> {{9001, 70}, {9002, 50}}));
    // Still open after a change of kind and back.
    view->setIncome(BillKind::income);
    view->setIncome(BillKind::expense);
    EXPECT_TRUE(view->isOpened(2));
}

TEST_F(AnalyseAttributePieChartTest, TagFilterNarrowsAndGroupsGatherSharedTags)
{
    // The filter finds the bills of 100 and 30 net. The first also has tag 13, which gets no row
    // but still counts in the whole: 130 of 230.
    BillQueryFilter onlyTaxi = march();
    onlyTaxi.tagIds = {11};
    std::unique_ptr<AnalyseAttributePieChart> narrowed = block(Attribute::tag, onlyTaxi);
    settle(*narrowed);
    // The taxi bills also carry "misc": the share stays over every tag.
    ASSERT_EQ(narrowed->items().size(), 1);
    EXPECT_EQ(narrowed->items().first().id, 11);
    EXPECT_DOUBLE_EQ(narrowed->items().first().percentage, 130.0 / (130 + 100));

    auto view = std::make_unique<AnalyseTagPieChart>(march(), AnalyseDateUnit::Month);
    settle(*view);
    // Opened before grouping is switched on, so that the end of the test can see whether the state
    // lasts through both switches.
    view->toggleOpened(11);
    view->setGrouped(true);
    const auto tags = expected(Attribute::tag, 3, BillKind::expense);
    // Group 10 holds taxi and train; the default group "misc" and the tag
    // whose group is gone; the shared group its tag by server id.
    const std::map<qint64, std::pair<double, qint64>> groups
        = {{10, {tags.at(11).first + tags.at(12).first, tags.at(11).second + tags.at(12).second}},
           {0, {tags.at(13).first + tags.at(14).first, tags.at(13).second + tags.at(14).second}},
           {20, {tags.at(21).first, tags.at(21).second}}};
    // The groups hold 180, 130 and 30, together the same 340 as the single tags. That is also the
    // order in which the names are expected.
    double total = 0;
    for (const auto &[id, figure] : groups)
        total += figure.first;
    ASSERT_EQ(view->items().size(), 3);
    QStringList names;
    double shares = 0;
    for (const PieChartItem &item : view->items()) {
        ASSERT_TRUE(groups.contains(item.id)) << item.id;
        EXPECT_EQ(item.value, groups.at(item.id).first) << item.id;
        EXPECT_EQ(item.count, groups.at(item.id).second) << item.id;
        EXPECT_DOUBLE_EQ(item.percentage, groups.at(item.id).first / total);
        shares += item.percentage;
        names.append(item.name);
    }
    EXPECT_DOUBLE_EQ(shares, 1);
    EXPECT_EQ(names, (QStringList {QStringLiteral("出行"), QStringLiteral("默认"), QStringLiteral("共享组")}));
    // The switch is written to the store at once, which is why SetUp removes the key.
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(AnalyseTagPieChart::kGroupKey)), true);

    // An opened group lists its tags; a tag opened before is still open.
    view->toggleGroupOpened(10);
    // Within the opened group the tags are ordered by amount again, 130 before 50.
    QStringList tagNames;
    for (QLabel *label : view->findChildren<QLabel *>(QStringLiteral("TagRowName")))
        tagNames.append(label->text());
    EXPECT_EQ(tagNames, (QStringList {QStringLiteral("taxi"), QStringLiteral("train")}));
    view->setGrouped(false);
    EXPECT_TRUE(view->isOpened(11));
    EXPECT_TRUE(view->findChild<AnalyseLevel2List *>());
}

TEST_F(AnalyseAttributePieChartTest, TheNewestCompareLoadWins)
{
    std::unique_ptr<AnalyseAttributePieChart> view = block(Attribute::payer);
    settle(*view);
    // Only payer 1 has a bill in February, over 40.
    const auto february = amountsOf(expected(Attribute::payer, 2, BillKind::expense));
    // Same month a year before (nothing), then at once the previous month:
    // only the later load may fill the figures.
    view->setCompareMode(2);
    view->setCompareMode(1);
    // No events ran between the two calls above, so both loads are under way together. If the
    // older one could still write its result, the figures would end up empty.
    ASSERT_TRUE(processEventsUntil([&view] { return !view->isLoadingCompare(); }));
    EXPECT_EQ(february, amountsOf(view->compareFigures()));
    // A payer without February bills shows its whole amount as a rise.
    QStringList lines;
    for (QLabel *label : view->findChildren<QLabel *>(QStringLiteral("PayerCompareLine")))
        lines.append(label->text());
    // Payer 1 went from 40 to 130, a rise of 90 / 40 = 225%. Payer 2 had nothing in February, so
    // there is no base for a percentage and the line gives just the amount.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("▲ 225%, "))) << lines.at(0).toStdString();
    EXPECT_FALSE(lines.at(1).contains(u'%')) << lines.at(1).toStdString();

    // New inputs twice: the figures are the last range's.
    BillQueryFilter april = march();
    april.range = {QDateTime(QDate(2024, 4, 1), QTime()), QDateTime(QDate(2024, 5, 1), QTime())};
    view->setInputs(AnalyseDateUnit::Month, march());
    view->setInputs(AnalyseDateUnit::Month, april);
    ASSERT_TRUE(processEventsUntil([&view] { return !view->isLoadingCompare(); }));
    // The period before April is March, so March's figures are expected although April has no
    // bills and shows the empty card.
    EXPECT_EQ(amountsOf(expected(Attribute::payer, 3, BillKind::expense)), amountsOf(view->compareFigures()));
    EXPECT_TRUE(view->showsEmptyCard());

    // "不显示" takes the figures off at once; units that do not compare offer nothing.
    view->setInputs(AnalyseDateUnit::Month, march());
    ASSERT_TRUE(processEventsUntil([&view] { return !view->items().isEmpty(); }));
    view->setCompareMode(0);
    // Checked without running events first: the lines have to be gone when the call returns, not
    // after a later load.
    EXPECT_TRUE(view->findChildren<QLabel *>(QStringLiteral("PayerCompareLine")).isEmpty());
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(AnalysePayerPieChart::kCompareKey)), 0);
    EXPECT_TRUE(AnalyseAttributePieChart::compareMenuModes(AnalyseDateUnit::All).isEmpty());
    // For a year the previous period and the same period a year before are one range, so mode 2
    // adds nothing there. A quarter offers both.
    EXPECT_EQ(AnalyseAttributePieChart::compareMenuModes(AnalyseDateUnit::Year), (QList<int> {0, 1}));
    EXPECT_EQ(AnalyseAttributePieChart::compareMenuModes(AnalyseDateUnit::Quarter), (QList<int> {0, 1, 2}));
    EXPECT_FALSE(AnalyseAttributePieChart::showsFigure(2, AnalyseDateUnit::Week));
    EXPECT_FALSE(AnalyseAttributePieChart::showsFigure(1, AnalyseDateUnit::All));
}

TEST_F(AnalyseAttributePieChartTest, TapsOpenTheirDrillDownsWithTheirKeys)
{
    // The observer receives the arguments of each page that would open, so the test can check them
    // in the order of the taps.
    QList<AnalyseBillListArgs> opened;
    AnalyseBillListPage::setOpenObserver([&opened](const AnalyseBillListArgs &args) { opened.append(args); });
    // The end shared by the page keys: the kind, 2 for expense, then the unit and the two ends of
    // the range in milliseconds. A key built from other parts would not match the strings in the
    // table.
    const QString tail = QStringLiteral("2_AnalyseDateUnit.Month_%1_%2")
                             .arg(march().range.start->toMSecsSinceEpoch())
                             .arg(march().range.end->toMSecsSinceEpoch());
    PieChartItem item;
    PieChartItem type;
    type.id = 9002;
    struct Case
    {
        Attribute attribute;
        qint64 id;
        SourceType source;
        QString itemKey;
        QString level2Key;
    };
    const QList<Case> cases = {
        {Attribute::member, 2, SourceType::Member, QStringLiteral("member_2_") + tail,
         QStringLiteral("member_billtype_2_9002_") + tail},
        {Attribute::payer, 1, SourceType::Payer, QStringLiteral("payer_1_") + tail,
         QStringLiteral("payer_billtype_1_9002_") + tail},
        {Attribute::merchant, 3, SourceType::Merchant, QString(), QString()},
        {Attribute::tag, 11, SourceType::Tag, QString(), QStringLiteral("tag_billtype_11_9002_") + tail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.attribute));
        opened.clear();
        std::unique_ptr<AnalyseAttributePieChart> view = block(c.attribute);
        // The blocks are not settled here. A tap works from the id of the item it is given and
        // from the block's filter, not from loaded rows.
        item.id = c.id;
        view->onItemTap(item);
        view->onSliceTap(item);
        view->onLevel2Tap(item, type);
        ASSERT_EQ(opened.size(), 3);
        // A tap on the row and one on the slice must lead to the same page. The third entry,
        // checked after the loop, is the tap on a type inside the row.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(opened.at(i).id, c.id);
            EXPECT_EQ(opened.at(i).sourceType, c.source);
            EXPECT_EQ(opened.at(i).key, c.itemKey);
            EXPECT_EQ(opened.at(i).filter.income, BillKind::expense);
            EXPECT_EQ(opened.at(i).unit, AnalyseDateUnit::Month);
        }
        // This page is opened for the type but must stay within the row it came from, so its
        // filter holds both the type and the id of the tag, member, payer or merchant.
        const BillQueryFilter &narrowed = opened.at(2).filter;
        EXPECT_EQ(opened.at(2).id, 9002);
        EXPECT_EQ(opened.at(2).sourceType, SourceType::BillType);
        EXPECT_EQ(opened.at(2).key, c.level2Key);
        EXPECT_EQ(narrowed.tids, QList<qint64> {9002});
        const QList<qint64> only = {c.id};
        EXPECT_EQ(c.attribute == Attribute::member      ? narrowed.memberIds
                      : c.attribute == Attribute::payer ? narrowed.payerMids
                      : c.attribute == Attribute::tag   ? narrowed.tagIds
                                                        : narrowed.merchantIds,
                  only);
    }

    // A group tag, a tag no longer known and a group slice open nothing.
    opened.clear();
    auto tags = std::make_unique<AnalyseTagPieChart>(march(), AnalyseDateUnit::Month);
    // Id 10 is a group and not a tag, and 77 is in no row of the tag table.
    for (qint64 id : {10, 77}) {
        item.id = id;
        tags->onItemTap(item);
    }
    // Once grouped, a slice stands for a group. Even 11, a real tag that opened a page above, must
    // therefore open nothing here.
    tags->setGrouped(true);
    item.id = 11;
    tags->onSliceTap(item);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AnalyseAttributePieChartTest, ASliceOpensADrillDownThatTotalsTheSameFigure)
{
    QList<AnalyseBillListArgs> opened;
    AnalyseBillListPage::setOpenObserver([&opened](const AnalyseBillListArgs &args) { opened.append(args); });
    for (const auto &entry : QList<std::pair<Attribute, qint64>> {
             {Attribute::member, 2}, {Attribute::payer, 1}, {Attribute::merchant, 3}, {Attribute::tag, 11}}) {
        const Attribute attribute = entry.first;
        const qint64 id = entry.second;
        SCOPED_TRACE(int(attribute));
        opened.clear();
        std::unique_ptr<AnalyseAttributePieChart> view = block(attribute);
        settle(*view);
        // The slice is taken from the loaded items, unlike in the test before, since its figure is
        // what the opened page has to reproduce.
        const auto slice = std::find_if(view->items().begin(), view->items().end(),
                                        [id](const PieChartItem &item) { return item.id == id; });
        ASSERT_NE(slice, view->items().end());
        view->onSliceTap(*slice);
        ASSERT_EQ(opened.size(), 1);
        // Builds the real page from the captured arguments, so that its filter runs against the
        // database. For tag 11 the bills are 100 and 80 and 50 came back: the page must total 130,
        // not 180.
        AnalyseBillListPage page(opened.first());
        page.resize(900, 800);
        page.show();
        ASSERT_TRUE(processEventsUntil([&page] { return !page.trendRows().isEmpty(); }));
        const QList<std::pair<QString, QString>> cells = page.totals();
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells.first().second,
                  NumExtension::numCurrencyWithCode(expected(attribute, 3, BillKind::expense).at(id).first));
    }
}

TEST_F(AnalyseAttributePieChartTest, EmptyCardUntilEitherKindHasRows)
{
    BillQueryFilter january = march();
    january.range = {QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 2, 1), QTime())};
    std::unique_ptr<AnalyseAttributePieChart> none = block(Attribute::merchant, january);
    // The card is there before the query has answered as well as after it, so the block does not
    // start out blank.
    EXPECT_TRUE(none->showsEmptyCard());
    settle(*none);
    EXPECT_TRUE(none->showsEmptyCard());
    EXPECT_TRUE(none->findChild<QWidget *>(QStringLiteral("MerchantEmptyCard")));
    // The tag block's empty card has no grouping switch.
    auto emptyTags = std::make_unique<AnalyseTagPieChart>(january, AnalyseDateUnit::Month);
    settle(*emptyTags);
    EXPECT_TRUE(emptyTags->showsEmptyCard());
    EXPECT_FALSE(emptyTags->findChild<QWidget *>(QStringLiteral("TagGroupToggle")));

    // Merchants have only expenses: the income side shows the header alone.
    std::unique_ptr<AnalyseAttributePieChart> view = block(Attribute::merchant);
    settle(*view);
    // The income seed has no merchant, so this side has no items. The empty card stays away
    // because the expense side has rows, and the header must remain for switching back.
    view->setIncome(BillKind::income);
    EXPECT_FALSE(view->showsEmptyCard());
    EXPECT_TRUE(view->items().isEmpty());
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("MerchantPie")));
    // No events run after the switch, so the old widgets must already have left the tree. Ones
    // merely marked for later deletion would still be found.
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("MerchantCompareMenu")));
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("MerchantExpandButton")));
    view->setIncome(BillKind::expense);
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("MerchantCompareMenu")));
    EXPECT_EQ(view->rowViews().size(), 2);
}

TEST_F(AnalyseAttributePieChartTest, ConnectorBranchFollowsTheDesktopTextScale)
{
    // Draws a new connector for each call, so that it is built under the text scale in force, and
    // returns the rows where column 10 is more than half opaque. That column crosses the
    // horizontal branch and shows its height.
    const auto branchRow = [] {
        TreeNodeView view(false, Qt::black);
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out the window background, which would otherwise fill
        // the image and make every row count as drawn.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(10, y)) > 128)
                rows.append(y);
        }
        return rows;
    };
    // 8 above the bottom of the 36-high box by default, 12 at 1.5.
    EXPECT_EQ(branchRow(), (QList<int> {27, 28}));
    ProfileBean profile = DataCenter::instance().profile().get();
    PcSetting desktop;
    desktop.fontScale = 1.5;
    profile.ext_setting.pcSetting = desktop;
    DataCenter::instance().profile().set(profile);
    EXPECT_EQ(branchRow(), (QList<int> {23, 24}));
    // The profile is shared by the whole process, so the scale is taken out again for the tests
    // that follow.
    profile.ext_setting.pcSetting.reset();
    DataCenter::instance().profile().set(profile);
}

} // namespace

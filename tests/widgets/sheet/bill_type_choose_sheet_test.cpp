#include "widgets/sheet/bill_type_choose_sheet.h"

#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/recycle_bill/bill_type_choose_sheet.h"
#include "support/dialog_test_window.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

BillTypeBean type(qint64 tid, const QString &name, qint64 income, std::optional<qint64> father = std::nullopt)
{
    BillTypeBean bean;
    bean.tid = tid;
    bean.name = name;
    bean.icon = QStringLiteral("qita");
    bean.income = income;
    bean.fatherTid = father;
    return bean;
}

QList<qint64> tids(const QList<BillTypeBean> &types)
{
    QList<qint64> ids;
    for (const BillTypeBean &bean : types)
        ids.append(bean.tid.value_or(0));
    return ids;
}

// Expense tops 3 (with the live sub types 31 and 32 and a deleted 33), 14,
// 15, 16 and 17 (a full row of five at 400), 18 with the live sub type 181;
// the system types 505 (expense) and 507 (income); the income top 201.
void cacheTypes()
{
    BillTypeBean gone = type(33, QStringLiteral("夜宵"), 2, 3);
    gone.del = 1;
    BillTypeBean fee = type(505, QStringLiteral("手续费"), 2);
    fee.del = 2;
    BillTypeBean refund = type(507, QStringLiteral("报销"), 1);
    refund.del = 2;
    BillTypeManager::instance().setTypesForTest(
        {type(3, QStringLiteral("餐饮"), 2), type(31, QStringLiteral("早餐"), 2, 3),
         type(32, QStringLiteral("午餐"), 2, 3), gone, type(14, QStringLiteral("水果"), 2),
         type(15, QStringLiteral("交通"), 2), type(16, QStringLiteral("购物"), 2), type(17, QStringLiteral("娱乐"), 2),
         type(18, QStringLiteral("住房"), 2), type(181, QStringLiteral("房租"), 2, 18), fee, refund,
         type(201, QStringLiteral("礼金"), 1)});
}

BillBookBean book(qint64 bid, std::optional<QString> types, std::optional<QString> sBid = std::nullopt)
{
    BillBookBean bean;
    bean.bid = bid;
    bean.types = std::move(types);
    bean.sBid = std::move(sBid);
    return bean;
}

class BillTypeChooseSheetTest : public ::testing::Test
{
protected:
    void SetUp() override { cacheTypes(); }
    void TearDown() override
    {
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
    }
};

void clickAt(QWidget *widget, const QRectF &rect)
{
    // A grid's cells take the mouse on its viewport.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        widget = view->viewport();
    QTest::mouseClick(widget, Qt::LeftButton, {}, rect.center().toPoint());
}

TEST(BillTypeChooseGridGeometry, FollowsTheWidthOffered)
{
    using Geometry = BillTypeChooseGrid::Geometry;
    struct Case
    {
        double offered;
        Geometry expected;
    };
    const Case cases[] = {
        {400, {376, 5, 75, 12.5, 5}},
        {724, {700, 10, 70, 12, 10}},
        {824, {800, 11, 72, 16, 11}},
        // Below 124 the cells share 100 and are 20 wide; as many columns as
        // fit inside the margins, at least one.
        {123, {100, 5, 20, 12, 4}},
        {100, {100, 5, 20, 12, 3}},
        {30, {100, 5, 20, 12, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillTypeChooseGrid::geometryFor(c.offered), c.expected) << "W = " << c.offered;
}

TEST_F(BillTypeChooseSheetTest, BubbleSitsUnderTheParentsRowAndPointsAtIt)
{
    // Subs of the parent 3 by count; the grid's own list is 3, 14..17, 18.
    struct Case
    {
        const char *name;
        int width;
        QList<qint64> tops;
        qint64 parent;
        int subCount;
        // The bubble's left edge from the grid's left margin, its width and
        // its arrow inside it.
        BillTypeChooseGrid::BubblePlace expected;
        int insertedAfter;
    };
    const Case cases[] = {
        // 76 offered to the bubble: one sub type per line, the whole width.
        {"narrow, first column", 100, {3, 14, 15}, 3, 2, {0, 76, 10}, 3},
        {"narrow, last column", 100, {14, 15, 3}, 3, 2, {0, 76, 50}, 3},
        // Centred on the parent, pushed right at the left edge.
        {"400, first column", 400, {3, 14, 15, 16, 17, 18}, 3, 2, {0, 136, 37.5}, 5},
        {"400, middle column", 400, {14, 15, 3, 16, 17, 18}, 3, 2, {119, 136, 68.5}, 5},
        // The last column of a full row: moved left to end at the row's
        // right edge, the arrow still at the parent.
        {"400, last column of a full row", 400, {14, 15, 16, 17, 3, 18}, 3, 2, {239, 136, 98.5}, 5},
        {"400, a parent on the short last row", 400, {14, 15, 16, 17, 18, 3}, 3, 2, {0, 136, 37.5}, 6},
        {"724, last column of a full row", 724, {14, 15, 16, 17, 18, 181, 201, 505, 507, 3}, 3, 2, {564, 136, 101}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<BillTypeBean> tops;
        for (qint64 tid : c.tops)
            tops.append(BillTypeManager::instance().typeOfTid(tid));
        BillTypeChooseGrid::Options options;
        options.types = tops;
        options.markedTid = c.parent;
        options.subTypesOf
            = [](const BillTypeBean &father) { return BillTypeManager::instance().usefulSubTypesOf(*father.tid); };
        BillTypeChooseGrid grid(options);
        grid.setFixedWidth(c.width);
        grid.show();
        const BillTypeChooseGrid::Geometry shape = grid.geometry();
        const std::optional<BillTypeChooseGrid::Bubble> bubble = grid.bubble();
        ASSERT_TRUE(bubble);
        EXPECT_EQ(tids(bubble->subTypes), (QList<qint64> {31, 32}));
        ASSERT_EQ(int(bubble->subTypes.size()), c.subCount);
        EXPECT_DOUBLE_EQ(bubble->rect.left() - shape.sideMargin, c.expected.left);
        EXPECT_DOUBLE_EQ(bubble->rect.width(), c.expected.width);
        EXPECT_DOUBLE_EQ(bubble->arrowX, c.expected.arrowX);
        // The arrow's tip lies over the parent's centre.
        const int parentIndex = int(c.tops.indexOf(c.parent));
        EXPECT_EQ(bubble->parentIndex, parentIndex);
        EXPECT_DOUBLE_EQ(bubble->rect.left() + bubble->arrowX, grid.cellRect(parentIndex).center().x());
        // On a line of its own right after the parent's row: every cell
        // before the insertion above it, every later cell below it.
        for (int i = 0; i < c.tops.size(); ++i) {
            if (i < c.insertedAfter) {
                EXPECT_LE(grid.cellRect(i).bottom(), bubble->rect.top()) << i;
            } else {
                EXPECT_GE(grid.cellRect(i).top(), bubble->rect.bottom()) << i;
            }
        }
        // The sub cells are 60 wide and lie inside the bubble.
        for (const QRectF &cell : bubble->cells) {
            EXPECT_EQ(cell.width(), BillTypeChooseGrid::kSubCellWidth);
            EXPECT_TRUE(bubble->rect.contains(cell));
        }
    }
}

TEST_F(BillTypeChooseSheetTest, TheKeysWalkIntoTheBubbleInReadingOrderAndAssistiveToolsNameEveryCell)
{
    QList<BillTypeBean> tops;
    for (const qint64 tid : {3, 14, 15, 16, 17, 18})
        tops.append(BillTypeManager::instance().typeOfTid(tid));
    QList<qint64> tapped;
    BillTypeChooseGrid::Options options;
    options.types = tops;
    options.markedTid = 3;
    options.subTypesOf
        = [](const BillTypeBean &father) { return BillTypeManager::instance().usefulSubTypesOf(*father.tid); };
    options.onTap = [&tapped](const BillTypeBean &type) { tapped.append(*type.tid); };
    options.onTapSub = [&tapped](const BillTypeBean &type) { tapped.append(-*type.tid); };
    BillTypeChooseGrid grid(options);
    grid.setFixedWidth(400);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));

    // The types, then the bubble's entries described by their parent.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 8);
    const QStringList names {QStringLiteral("餐饮"), QStringLiteral("水果"), QStringLiteral("交通"),
                             QStringLiteral("购物"), QStringLiteral("娱乐"), QStringLiteral("住房"),
                             QStringLiteral("早餐"), QStringLiteral("午餐")};
    for (int row = 0; row < 8; ++row) {
        ASSERT_NE(face->child(row), nullptr);
        EXPECT_EQ(face->child(row)->text(QAccessible::Name), names[row]);
        EXPECT_EQ(face->child(row)->text(QAccessible::Description), row < 6 ? QString() : QStringLiteral("餐饮"));
    }

    // Reached by Tab the keyboard stands on the marked type; Right walks the
    // first row, the bubble's line under it, then the next row.
    grid.clearFocus();
    grid.setFocus(Qt::TabFocusReason);
    using Focus = BillTypeChooseGrid::Focus;
    EXPECT_EQ(grid.focusedCell(), (Focus {false, 3}));
    const QList<Focus> walk {{false, 14}, {false, 15}, {false, 16}, {false, 17}, {true, 31}, {true, 32}, {false, 18}};
    for (const Focus &next : walk) {
        QTest::keyClick(&grid, Qt::Key_Right);
        EXPECT_EQ(grid.focusedCell(), next) << next.tid;
    }
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_TRUE(grid.focusedCell()->inBubble) << "up from the second row is the bubble";
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Home);
    QTest::keyClick(&grid, Qt::Key_Space);
    ASSERT_EQ(tapped.size(), 2);
    EXPECT_LT(tapped[0], 0) << "an entry of the bubble";
    EXPECT_EQ(tapped[1], 3);

    // The pointer marks the cell under it alone.
    grid.clearFocus();
    drainEvents();
    const QImage plain = grid.grab().toImage();
    QTest::mouseMove(grid.viewport(), grid.cellRect(2).center().toPoint());
    drainEvents();
    EXPECT_EQ(grid.hoveredRow(), 2);
    const QImage hovered = grid.grab().toImage();
    EXPECT_NE(hovered.copy(grid.cellRect(2).toAlignedRect()), plain.copy(grid.cellRect(2).toAlignedRect()));
    EXPECT_EQ(hovered.copy(grid.cellRect(1).toAlignedRect()), plain.copy(grid.cellRect(1).toAlignedRect()));
}

TEST(BillTypeChooseGridBubble, PlacementByTheWidthOffered)
{
    using Place = BillTypeChooseGrid::BubblePlace;
    struct Case
    {
        double available;
        int count;
        double arrowX;
        Place expected;
    };
    const Case cases[] = {
        // Fewer than fit: just wide enough, centred, kept inside the line.
        {375, 2, 187.5, {119, 136, 68.5}},
        {375, 2, 337.5, {239, 136, 98.5}},
        {375, 2, 37.5, {0, 136, 37.5}},
        {700, 3, 665, {504, 196, 161}},
        // As many as fit or more: the whole line, margins in whole units.
        {375, 5, 37.5, {29, 317, 8.5}},
        {375, 9, 337.5, {29, 317, 308.5}},
        {76, 1, 50, {0, 76, 50}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillTypeChooseGrid::bubblePlace(c.available, c.count, c.arrowX), c.expected)
            << c.available << " " << c.count << " " << c.arrowX;
}

TEST_F(BillTypeChooseSheetTest, OffersTheBooksTypesWithTheirFallbacks)
{
    BookManager::instance().setBookListForTest({book(1, std::nullopt), book(2, QStringLiteral("14,3")),
                                                book(3, QString(), QStringLiteral("sb-3")),
                                                book(4, QStringLiteral("3,32,201"))});
    const BillTypeBean meals = BillTypeManager::instance().typeOfTid(3);

    EXPECT_EQ(tids(BillTypeChooseSheet::topTypesOf(2, std::nullopt)), (QList<qint64> {3, 14, 15, 16, 17, 18}));
    EXPECT_EQ(tids(BillTypeChooseSheet::topTypesOf(2, 1)), (QList<qint64> {3, 14, 15, 16, 17, 18}));
    EXPECT_EQ(tids(BillTypeChooseSheet::topTypesOf(2, 2)), (QList<qint64> {14, 3}));
    EXPECT_TRUE(BillTypeChooseSheet::topTypesOf(2, 3).isEmpty()) << "a shared book offers only its own";
    EXPECT_EQ(tids(BillTypeChooseSheet::topTypesOf(1, 4)), QList<qint64> {201});
    // The book lists none of the kind: a local book offers them all.
    EXPECT_EQ(tids(BillTypeChooseSheet::topTypesOf(1, 2)), QList<qint64> {201});

    // A parent whose book lists none of its sub types offers every live one.
    EXPECT_EQ(tids(BillTypeChooseSheet::subTypesOf(2, 2, meals)), (QList<qint64> {31, 32}));
    EXPECT_EQ(tids(BillTypeChooseSheet::subTypesOf(2, 4, meals)), QList<qint64> {32});
    EXPECT_EQ(tids(BillTypeChooseSheet::subTypesOf(2, std::nullopt, meals)), (QList<qint64> {31, 32}));

    EXPECT_EQ(tids(BillTypeChooseSheet::systemTypesOf(2)), QList<qint64> {505});
    EXPECT_EQ(tids(BillTypeChooseSheet::systemTypesOf(1)), QList<qint64> {507});
    EXPECT_EQ(BillTypeChooseSheet::titleOf(2), QStringLiteral("选择支出分类"));
    EXPECT_EQ(BillTypeChooseSheet::titleOf(1), QStringLiteral("选择收入分类"));

    // The sheet of book 4 opens the subset's bubble.
    BillTypeChooseSheet::Options options;
    options.bid = 4;
    options.tid = 3;
    options.embedded = true;
    options.onChoose = [](const BillTypeBean &) {};
    BillTypeChooseSheet sheet(options);
    sheet.resize(400, 600);
    sheet.show();
    ASSERT_NE(sheet.topGrid(), nullptr);
    ASSERT_TRUE(sheet.topGrid()->bubble());
    EXPECT_EQ(tids(sheet.topGrid()->bubble()->subTypes), QList<qint64> {32});

    // The simple parent chooser: top-level types only, nothing marked.
    EXPECT_EQ(tids(RecycleBill::BillTypeChooseSheet::listedTypes(2, std::nullopt)),
              (QList<qint64> {3, 14, 15, 16, 17, 18}));
    EXPECT_TRUE(RecycleBill::BillTypeChooseSheet::listedTypes(2, 3).isEmpty());
    std::unique_ptr<QWidget> parentChooser(RecycleBill::BillTypeChooseSheet::buildView(nullptr, 2, std::nullopt));
    auto *parentGrid = parentChooser->findChild<BillTypeChooseGrid *>();
    ASSERT_NE(parentGrid, nullptr);
    EXPECT_FALSE(parentGrid->markedTid());
    EXPECT_FALSE(parentGrid->bubble());
}

TEST_F(BillTypeChooseSheetTest, SharedBookWithoutTypesShowsOnlyTheSystemSection)
{
    BookManager::instance().setBookListForTest({book(3, QString(), QStringLiteral("sb-3"))});
    BillTypeChooseSheet::Options options;
    options.bid = 3;
    options.showSystemTypes = true;
    options.inDialog = true;
    BillTypeChooseSheet framed(options);
    ASSERT_NE(framed.topGrid(), nullptr);
    EXPECT_TRUE(framed.topGrid()->types().isEmpty());
    ASSERT_NE(framed.systemGrid(), nullptr);
    EXPECT_EQ(tids(framed.systemGrid()->types()), QList<qint64> {505});
    EXPECT_EQ(framed.emptyView(), nullptr);

    options.inDialog = false;
    options.embedded = true;
    options.onChoose = [](const BillTypeBean &) {};
    BillTypeChooseSheet embedded(options);
    EXPECT_EQ(embedded.topGrid(), nullptr);
    EXPECT_EQ(embedded.systemGrid(), nullptr);
    ASSERT_NE(embedded.emptyView(), nullptr);
    EXPECT_EQ(embedded.emptyView()->titleText(), translate(QStringLiteral("没有符合条件的分类")));
    EXPECT_EQ(embedded.emptyView()->options().height, std::optional<double>(300));

    // Nothing at all, not embedded: the empty view as well.
    options.embedded = false;
    options.showSystemTypes = false;
    options.inDialog = true;
    BillTypeChooseSheet nothing(options);
    ASSERT_NE(nothing.emptyView(), nullptr);
    EXPECT_EQ(nothing.emptyView()->titleText(), translate(QStringLiteral("没有符合条件的分类")));
}

TEST_F(BillTypeChooseSheetTest, FirstTapOpensTheBubbleSecondPicksTheParent)
{
    QList<qint64> chosen;
    BillTypeChooseSheet::Options options;
    options.embedded = true;
    options.showSystemTypes = true;
    options.onChoose = [&chosen](const BillTypeBean &picked) { chosen.append(picked.tid.value_or(0)); };
    BillTypeChooseSheet sheet(options);
    sheet.resize(400, 700);
    sheet.show();
    BillTypeChooseGrid *grid = sheet.topGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->bubble());

    // A parent without sub types picks at once.
    clickAt(grid, grid->cellRect(1));
    EXPECT_EQ(chosen, QList<qint64> {14});
    EXPECT_EQ(sheet.selectedTid(), std::optional<qint64>(14));

    // The first tap on a parent opens its bubble and picks nothing.
    clickAt(grid, grid->cellRect(0));
    EXPECT_EQ(chosen, QList<qint64> {14});
    EXPECT_EQ(sheet.selectedTid(), std::optional<qint64>(3));
    ASSERT_TRUE(grid->bubble());
    EXPECT_EQ(tids(grid->bubble()->subTypes), (QList<qint64> {31, 32})) << "the deleted sub type stays out";

    // A sub type picks at once and keeps its parent's bubble open.
    clickAt(grid, grid->bubble()->cells[1]);
    EXPECT_EQ(chosen, (QList<qint64> {14, 32}));
    EXPECT_EQ(sheet.selectedTid(), std::optional<qint64>(32));
    ASSERT_TRUE(grid->bubble());

    // Another parent: its own bubble; the second tap on it picks it.
    clickAt(grid, grid->cellRect(5));
    ASSERT_TRUE(grid->bubble());
    EXPECT_EQ(tids(grid->bubble()->subTypes), QList<qint64> {181});
    clickAt(grid, grid->cellRect(5));
    EXPECT_EQ(chosen, (QList<qint64> {14, 32, 18}));

    // A system type picks at once and closes the top grid's bubble.
    ASSERT_NE(sheet.systemGrid(), nullptr);
    clickAt(sheet.systemGrid(), sheet.systemGrid()->cellRect(0));
    EXPECT_EQ(chosen, (QList<qint64> {14, 32, 18, 505}));
    EXPECT_FALSE(grid->bubble());
}

TEST_F(BillTypeChooseSheetTest, MarkedTypeAtOpen)
{
    using Focus = BillTypeChooseGrid::Focus;
    struct Case
    {
        std::optional<qint64> tid;
        // The parent whose bubble opens (none: no bubble).
        std::optional<qint64> bubbleOf;
        // The one cell drawn marked: a marked sub type in its parent's
        // bubble, the parent unmarked.
        std::optional<Focus> marked;
    };
    const Case cases[] = {{31, 3, Focus {true, 31}},
                          {3, 3, Focus {false, 3}},
                          {14, std::nullopt, Focus {false, 14}},
                          {999, std::nullopt, std::nullopt},
                          {std::nullopt, std::nullopt, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tid.value_or(-1));
        BillTypeChooseSheet::Options options;
        options.tid = c.tid;
        options.inDialog = true;
        BillTypeChooseSheet sheet(options);
        sheet.resize(400, 700);
        sheet.show();
        BillTypeChooseGrid *grid = sheet.topGrid();
        ASSERT_NE(grid, nullptr);
        const std::optional<BillTypeChooseGrid::Bubble> bubble = grid->bubble();
        ASSERT_EQ(bubble.has_value(), c.bubbleOf.has_value());
        if (bubble) {
            EXPECT_EQ(grid->types().at(bubble->parentIndex).tid, c.bubbleOf);
        }
        EXPECT_EQ(grid->markedCell(), c.marked);
    }
}

TEST_F(BillTypeChooseSheetTest, DialogPicksByMouseAndKeyboard)
{
    DialogTestWindow window(QSize(800, 800));
    QCoro::Task<std::optional<BillTypeBean>> byMouse
        = BillTypeChooseSheet::show(window.get(), 2, std::nullopt, false, 31);
    auto *sheet = window.settledView<BillTypeChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->options().inDialog);
    EXPECT_EQ(sheet->findChild<CustomCupertinoPageBar *>(), nullptr) << "the dialog carries the title";
    BillTypeChooseGrid *grid = sheet->topGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->bubble()) << "the marked sub type opens its parent's bubble";
    clickAt(grid, grid->bubble()->cells[0]);
    std::optional<BillTypeBean> result = awaitTask(std::move(byMouse));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tid, std::optional<qint64>(31));
    window.waitUntilClear();

    // The keyboard: the grid has the focus; the first arrow shows where it
    // stands (the first type), Enter opens the bubble, Down walks into it.
    QCoro::Task<std::optional<BillTypeBean>> byKeys = BillTypeChooseSheet::show(window.get(), 2);
    sheet = window.settledView<BillTypeChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    grid = sheet->topGrid();
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->focusedCell(), (BillTypeChooseGrid::Focus {false, 3}));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(grid->bubble());
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->focusedCell(), (BillTypeChooseGrid::Focus {true, 31}));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    result = awaitTask(std::move(byKeys));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tid, std::optional<qint64>(32));
    window.waitUntilClear();

    // Escape dismisses it with nothing.
    QCoro::Task<std::optional<BillTypeBean>> dismissed = BillTypeChooseSheet::show(window.get(), 1);
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(BillTypeChooseSheetTest, PageFrameAndCacheChanges)
{
    QWidget window;
    window.resize(420, 800);
    auto *column = new QVBoxLayout(&window);
    BillTypeChooseSheet::Options options;
    options.income = 1;
    auto *sheet = new BillTypeChooseSheet(options);
    column->addWidget(sheet);
    column->addStretch(1);
    window.show();
    auto *bar = sheet->findChild<CustomCupertinoPageBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->options().title, translate(QStringLiteral("选择收入分类")));
    // The body keeps between half and seven tenths of the window's height.
    EXPECT_TRUE(processEventsUntil([sheet, bar] {
        const int body = sheet->height() - bar->height();
        return body >= 400 && body <= 560;
    })) << sheet->height();

    // The lists follow the type cache.
    EXPECT_EQ(tids(sheet->topGrid()->types()), QList<qint64> {201});
    BillTypeManager::instance().setTypesForTest(
        {type(201, QStringLiteral("礼金"), 1), type(202, QStringLiteral("工资"), 1)});
    ASSERT_TRUE(processEventsUntil([sheet] { return sheet->topGrid() && sheet->topGrid()->types().size() == 2; }));
}

TEST(BillTypeIconChooseSheet, CallbackHearsOncePerOpening)
{
    DialogTestWindow window;
    std::function<void(QVariantMap)> choose;
    BillTypeIconChooseSheet::setViewBuilder([&choose](std::function<void(QVariantMap)> relay) {
        choose = relay;
        return new QWidget;
    });
    QList<std::optional<QVariantMap>> heard;
    const auto callback = [&heard](std::optional<QVariantMap> icon) { heard.append(icon); };

    QCoro::Task<std::optional<QVariantMap>> closed = BillTypeIconChooseSheet::show(window.get(), callback);
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(closed)), std::nullopt);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first(), std::nullopt) << "closed without a choice: nothing, once";

    heard.clear();
    QCoro::Task<std::optional<QVariantMap>> picked = BillTypeIconChooseSheet::show(window.get(), callback);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    const QVariantMap icon {{QStringLiteral("icon"), QStringLiteral("canyin")},
                            {QStringLiteral("name"), QStringLiteral("餐饮")},
                            {QStringLiteral("useWord"), false}};
    choose(icon);
    choose(QVariantMap {{QStringLiteral("icon"), QStringLiteral("later")}});
    closeZyDialog(route->content(), icon);
    EXPECT_EQ(awaitTask(std::move(picked)), std::optional<QVariantMap>(icon));
    ASSERT_EQ(heard.size(), 1) << "the first choice alone, and nothing more on close";
    EXPECT_EQ(heard.first(), std::optional<QVariantMap>(icon));
    BillTypeIconChooseSheet::setViewBuilder({});
    window.waitUntilClear();
}

} // namespace

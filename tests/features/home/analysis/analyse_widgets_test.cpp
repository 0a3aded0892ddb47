/*
 * Builds the shared pieces of the analysis pages, namely title row, key figure, sub type list and
 * card box, and checks their geometry, labels and taps in shown widgets. Widgets are shown before
 * they are measured, because a layout places its children only once it is activated. The sub type
 * list is fed through an observable, so its test changes the stream and then reads the rows, while
 * the other pieces are built once from plain arguments. Screenshots are a by-product and take no
 * part in the checks.
 */
#include "app/app_theme.h"

#include "app/zy_context_extensions.h"
#include "common/observable.h"
#include "core/managers/bill_type_manager.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_level2_list.h"
#include "features/home/analysis/tree_node_painter.h"
#include "support/widget_actions.h"
#include "widgets/auto_size_label.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Writes a picture only when PIMO_SCREENSHOT_DIR is set. The folder has to exist already, since
// saving does not create it, and the result of the save is not checked, so a failed write does not
// fail a test.
void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("PIMO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Gives types 7 and 8 their names through the type manager. The beans in the sub type test carry
// empty names, so a name shown in a row must come from here.
class AnalyseWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BillTypeBean lunch;
        lunch.tid = 7;
        lunch.name = QStringLiteral("午餐");
        BillTypeBean dinner;
        dinner.tid = 8;
        dinner.name = QStringLiteral("晚餐");
        BillTypeManager::instance().setTypesForTest({lunch, dinner});
    }
};

TEST_F(AnalyseWidgets, TitleRowKeepsIconGapAndTrailingWithoutATitle)
{
    auto *icon = new QLabel(QStringLiteral("i"));
    auto *trailing = new QLabel(QStringLiteral("more"));
    // The labels are passed as raw pointers and become part of the row, which the unique_ptr
    // frees; they are read below only while the row lives.
    std::unique_ptr<QWidget> row(AnalyseBase::buildTitle(icon, QString(), trailing));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("boxTitle")), nullptr);
    EXPECT_EQ(row->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    row->resize(300, 50);
    row->show();
    EXPECT_EQ(icon->geometry().left(), 12);
    // QRect::right() is left + width - 1, hence the extra 1: in a row 300 wide with a margin of 12
    // the last pixel column is 287.
    EXPECT_EQ(trailing->geometry().right(), 300 - 12 - 1);

    std::unique_ptr<QWidget> titled(AnalyseBase::buildTitle(new QLabel, QStringLiteral("支出构成")));
    const QLabel *title = titled->findChild<QLabel *>(QStringLiteral("boxTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
}

TEST_F(AnalyseWidgets, KeyFiguresShareTheRowAndAnswerTapsAnywhere)
{
    int taps = 0;
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    // Without margins and spacing the three items split the 360 evenly, which lets the widths be
    // compared exactly.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ZyGestureDetector *plain = AnalyseBase::buildItem(QStringLiteral("支出"), QStringLiteral("1,234.00"));
    ZyGestureDetector *full = AnalyseBase::buildItem(
        QStringLiteral("收入"), QStringLiteral("9,876,543,210,987.65"), [&taps] { ++taps; }, QStringLiteral("较上月"),
        QStringLiteral("+12%"));
    // Empty strings for the two description texts have to act like leaving them out, so the item
    // shows its title and value and no blank labels.
    ZyGestureDetector *emptyDesc
        = AnalyseBase::buildItem(QStringLiteral("结余"), QStringLiteral("0.00"), {}, QString(), QString());
    layout->addWidget(plain);
    layout->addWidget(full);
    layout->addWidget(emptyDesc);
    row.resize(360, 80);
    row.show();
    saveScreenshot(row, QStringLiteral("analyse_items"));

    EXPECT_EQ(plain->width(), full->width());
    EXPECT_EQ(full->width(), emptyDesc->width());
    // The list holds just the title: the value is an AutoSizeLabel, which is looked up by object
    // name further down.
    EXPECT_EQ(labelTexts(plain), QStringList {QStringLiteral("支出")});
    EXPECT_EQ(labelTexts(emptyDesc), QStringList {QStringLiteral("结余")});
    EXPECT_EQ(full->findChild<QLabel *>(QStringLiteral("itemSubDesc"))->text(), QStringLiteral("+12%"));
    EXPECT_NE(full->findChild<AutoSizeLabel *>(QStringLiteral("itemSubTitle")), nullptr);
    EXPECT_EQ(plain->findChild<AutoSizeLabel *>(QStringLiteral("itemSubTitle")), nullptr);

    // A long value shrinks, never below 12; a short one stays at 18.
    const auto *longValue = full->findChild<AutoSizeLabel *>(QStringLiteral("itemValue"));
    EXPECT_LT(longValue->currentPixelSize(), 18);
    EXPECT_GE(longValue->currentPixelSize(), 12);
    EXPECT_EQ(emptyDesc->findChild<AutoSizeLabel *>(QStringLiteral("itemValue"))->currentPixelSize(), 18);

    // The click lands two pixels inside the bottom right corner, away from the texts, so it counts
    // only if the whole item area takes taps.
    QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(full->width() - 2, full->height() - 2));
    EXPECT_EQ(taps, 1);
}

TEST_F(AnalyseWidgets, LevelTwoRowsFollowTheStreamAndHandTheirItem)
{
    // The stream and the tapped list are declared before the widget that refers to them, so they
    // are destroyed after it.
    Observable<QList<SQLAnalyseBean>> stream;
    QList<PieChartItem> tapped;
    PieChartItem parent;
    parent.percentage = 0.5;
    std::unique_ptr<AnalyseLevel2List> list(AnalyseBase::buildLevel2(
        stream, [&tapped](const PieChartItem &item) { tapped.append(item); }, parent));
    list->resize(400, 10);
    list->show();
    EXPECT_TRUE(list->rowViews().isEmpty());

    // The rows keep the order of the stream, although 8 has the larger amount. Shares are of the
    // rows' own sum: 90 / (30 + 90) = 75 %.
    stream.set({{7, QString(), 30, 2}, {8, QString(), 90, 3}});
    ASSERT_EQ(list->rowViews().size(), 2);
    list->adjustSize();
    list->resize(400, list->sizeHint().height());
    saveScreenshot(*list, QStringLiteral("analyse_level2"));
    // Two rows of at least 36 each, the height of a connector, give 72.
    EXPECT_GE(list->height(), 72);
    EXPECT_EQ(list->rowViews().first()->findChild<QLabel *>(QStringLiteral("level2Name"))->text(),
              QStringLiteral("午餐"));
    EXPECT_EQ(list->rowViews().last()->findChild<QLabel *>(QStringLiteral("level2Figures"))->text(),
              QStringLiteral("90.00 [3笔, 75%]"));
    const QList<TreeNodeView *> connectors = list->findChildren<TreeNodeView *>();
    ASSERT_EQ(connectors.size(), 2);
    // Exactly one connector may be the last; the check does not depend on the order in which
    // findChildren returns them.
    EXPECT_NE(connectors.at(0)->isLast(), connectors.at(1)->isLast());
    EXPECT_EQ(connectors.at(0)->size(), QSize(15, 36));
    EXPECT_EQ(connectors.at(0)->color(), ZyContextExtensions::tintColor(list.get()));

    // The empty middle of a row takes the tap too.
    QWidget *second = list->rowViews().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, second->height() / 2));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().id, 8);

    // A parent bar shorter than the indent leaves the connectors in the divider colour.
    PieChartItem smallParent;
    smallParent.percentage = 0.05;
    std::unique_ptr<AnalyseLevel2List> narrow(AnalyseBase::buildLevel2(stream, {}, smallParent));
    // The rows were set before this second list was built, so the stream is refreshed to have them
    // reach it.
    stream.refresh();
    narrow->resize(400, 80);
    narrow->show();
    ASSERT_FALSE(narrow->findChildren<TreeNodeView *>().isEmpty());
    EXPECT_EQ(narrow->findChildren<TreeNodeView *>().first()->color(), AppTheme::instance().installed().divider);

    // An empty result has to remove the rows already shown, not leave the previous ones standing.
    stream.set({});
    EXPECT_TRUE(list->rowViews().isEmpty());
}

TEST_F(AnalyseWidgets, BoxCarriesMarginPaddingAndTheThemesCard)
{
    auto *content = new QLabel(QStringLiteral("content"));
    std::unique_ptr<DecoratedBox> box(AnalyseBase::buildBox(content, QMargins(0, 10, 0, 0), QMargins(0, 8, 0, 8)));
    box->resize(200, 80);
    box->show();
    // The margin lies outside the card: 10 off the top of a box 80 high leaves a card of 70. The
    // content then starts at 10 + 8 = 18, margin plus padding.
    EXPECT_EQ(box->cardRect(), QRect(0, 10, 200, 70));
    EXPECT_EQ(content->geometry().top(), 18);
    EXPECT_EQ(box->decoration().fill, AppTheme::instance().installed().card);
    EXPECT_EQ(box->decoration().radius, 8);

    // A whole box as a page shows it: title, then the key figures.
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *inside = new QWidget;
    auto *insideLayout = new QVBoxLayout(inside);
    insideLayout->setContentsMargins(0, 0, 0, 0);
    insideLayout->addWidget(AnalyseBase::buildTitle(new QLabel(QStringLiteral("◎")), QStringLiteral("收支概览"),
                                                    new QLabel(QStringLiteral("本月"))));
    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(12, 0, 12, 0);
    figures->addWidget(AnalyseBase::buildItem(QStringLiteral("支出"), QStringLiteral("3,210.50")));
    figures->addWidget(AnalyseBase::buildItem(QStringLiteral("收入"), QStringLiteral("8,800.00"), {},
                                              QStringLiteral("较上月"), QStringLiteral("+5.2%")));
    insideLayout->addLayout(figures);
    column->addWidget(AnalyseBase::buildBox(inside, QMargins(0, 10, 0, 0), QMargins(0, 8, 0, 8)));
    page.resize(360, 160);
    page.show();
    saveScreenshot(page, QStringLiteral("analyse_box"));
    // The box must get at least the height it asks for, otherwise title and figures would be
    // squeezed together in the page.
    EXPECT_GE(page.findChild<DecoratedBox *>()->height(), page.findChild<DecoratedBox *>()->sizeHint().height());
}

} // namespace

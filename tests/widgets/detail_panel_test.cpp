// The detail sheets' foldable card: a click on its heading folds and unfolds
// the body, the mark follows, and a change of the state elsewhere (another
// sheet of the same record) shows at once.
#include "widgets/detail_panel.h"

#include "widgets/expandable_controller.h"
#include "widgets/zy_card.h"

#include "support/widget_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

TEST(DetailPanelTest, TheHeadingFoldsTheBody)
{
    ExpandableController state(true);
    auto *body = new QWidget;
    body->setFixedHeight(80);
    std::unique_ptr<ZyCard> card(DetailPanel::foldable(QStringLiteral("账单"), &state, body, QStringLiteral("panel")));
    card->resize(300, 160);
    card->show();
    QApplication::processEvents();
    auto *heading = card->findChild<QPushButton *>(QStringLiteral("panel"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(heading->text(), QStringLiteral("账单  ▴"));

    clickCentre(heading);
    EXPECT_FALSE(state.isExpanded());
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(heading->text(), QStringLiteral("账单  ▾"));

    state.setExpanded(true);
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(heading->text(), QStringLiteral("账单  ▴"));
}

// The settings cards: a hidden row leaves no line of its own behind, so the
// card never shows two lines together or one above its first shown row.
#include "widgets/sheet/setting_sheet_rows.h"

#include "widgets/divider_line.h"
#include "widgets/zy_card.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SettingSheetRowsCard, LinesShowOnlyBetweenShownRows)
{
    QList<QWidget *> rows {new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")),
                           new QLabel(QStringLiteral("c"))};
    std::unique_ptr<ZyCard> card(SettingSheetRows::card(rows));
    // The lines between the rows sit beside them in the card's body.
    QList<DividerLine *> lines;
    for (QWidget *child : rows[0]->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *line = dynamic_cast<DividerLine *>(child))
            lines.append(line);
    }
    ASSERT_EQ(lines.size(), 2);
    const auto shown = [&] { return QList<bool> {!lines[0]->isHidden(), !lines[1]->isHidden()}; };
    EXPECT_EQ(shown(), (QList<bool> {true, true}));
    rows[1]->hide();
    EXPECT_EQ(shown(), (QList<bool> {false, true}));
    rows[0]->hide();
    EXPECT_EQ(shown(), (QList<bool> {false, false})) << "no line above the first shown row";
    rows[1]->show();
    EXPECT_EQ(shown(), (QList<bool> {false, true}));
    rows[0]->show();
    EXPECT_EQ(shown(), (QList<bool> {true, true}));
}

} // namespace

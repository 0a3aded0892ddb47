// The editors' settings rows: the arrow only on a row that can be tapped
// (and not where the row's own control stands in for it), Enter on a
// focused row taps it, a card leaves out missing rows, and a row's value is
// 14 pixels, right-aligned.
#include "widgets/form_rows.h"

#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

TEST(FormRowsTest, ArrowTapAndCard)
{
    // The rows' tap handlers refer to this counter, so it has to outlive the card.
    int taps = 0;
    // An arrow needs both a tap handler and the row's consent. "shown" asks for one but cannot be
    // tapped; "ownControl" can be tapped but declines it.
    const struct
    {
        const char *name;
        bool tappable;
        bool arrow;
        bool showsArrow;
    } cases[] = {
        {"tapped", true, true, true},
        {"shown", false, true, false},
        {"ownControl", true, false, false},
    };
    QList<QWidget *> rows;
    for (const auto &entry : cases) {
        FormRows::Row row {.title = QString::fromLatin1(entry.name),
                           .trailing = PageKit::text(QStringLiteral("value"), FormRows::valueLook()),
                           .name = QString::fromLatin1(entry.name),
                           .arrow = entry.arrow};
        // Without a handler the row stays untappable, and Enter on it must leave the count alone.
        if (entry.tappable)
            row.onTap = [&taps] { ++taps; };
        rows << FormRows::row(std::move(row));
    }
    // A null between real rows stands for one that a page decided not to build: four entries go in
    // and three tiles come out.
    rows.insert(1, nullptr);
    ZyCard *card = FormRows::card(rows);
    card->resize(360, 200);
    card->show();
    // Lets the layout run, so the arrow and card rectangles are measured on tiles with their final
    // size.
    QApplication::processEvents();
    EXPECT_EQ(card->findChildren<MyListTile *>().size(), 3) << "the missing row is left out";
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        auto *tile = card->findChild<MyListTile *>(QString::fromLatin1(entry.name));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(!tile->arrowRect().isEmpty(), entry.showsArrow);
        EXPECT_EQ(tile->cardRect(), tile->rect()) << "no margin of its own";
        const int before = taps;
        tile->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tile, Qt::Key_Return);
        EXPECT_EQ(taps, before + (entry.tappable ? 1 : 0));
    }
    // The card has no parent and is freed by hand, which also frees the tiles inside it.
    delete card;
}

TEST(FormRowsTest, TheValueLook)
{
    std::unique_ptr<QLabel> value(
        PageKit::text(QStringLiteral("12"), FormRows::valueLook(QColor(Qt::red), QStringLiteral("v"))));
    EXPECT_EQ(value->font().pixelSize(), 14);
    EXPECT_EQ(value->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(value->objectName(), QStringLiteral("v"));
    // Compared with a fresh label's palette and not with a fixed colour, so the check holds under
    // any theme.
    std::unique_ptr<QLabel> own(PageKit::text(QStringLiteral("12"), FormRows::valueLook()));
    EXPECT_EQ(own->palette().color(QPalette::WindowText), QLabel().palette().color(QPalette::WindowText))
        << "without a colour the row's own";
}

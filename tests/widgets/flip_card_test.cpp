// The turning card: it rests on one face, turns to the other in its time,
// draws the turning face from a snapshot, and turns back from midway.
#include "widgets/flip_card.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QWidget *flipCardFace(const QColor &color)
{
    auto *face = new QWidget;
    face->setAutoFillBackground(true);
    QPalette palette = face->palette();
    palette.setColor(QPalette::Window, color);
    face->setPalette(palette);
    return face;
}

TEST(FlipCardTest, TurnsToTheBackAndComesToRest)
{
    QWidget window;
    window.resize(200, 120);
    auto *front = flipCardFace(Qt::red);
    auto *back = flipCardFace(Qt::blue);
    auto *card = new FlipCard(front, back, 500, &window);
    card->setGeometry(0, 0, 200, 120);
    window.show();
    ASSERT_TRUE(card->isFront());
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(back->isVisible());

    QSignalSpy flipped(card, &FlipCard::flipped);
    card->toggle();
    EXPECT_TRUE(card->isTurning());
    EXPECT_FALSE(card->isFront());
    // While turning neither face takes input; the card paints the snapshot,
    // at the start the front one, edge to edge.
    EXPECT_FALSE(front->isVisible());
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(card->grab().toImage().pixelColor(100, 60), QColor(Qt::red));

    ASSERT_TRUE(flipped.wait(5000));
    EXPECT_EQ(flipped.count(), 1);
    EXPECT_FALSE(flipped.at(0).at(0).toBool());
    EXPECT_FALSE(card->isTurning());
    EXPECT_DOUBLE_EQ(card->angle(), 180);
    EXPECT_FALSE(front->isVisible());
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->geometry(), QRect(0, 0, 200, 120));
    EXPECT_EQ(card->grab().toImage().pixelColor(100, 60), QColor(Qt::blue));
}

TEST(FlipCardTest, ATurnAskedForWhileTurningGoesBackAndAHiddenCardTurnsAtOnce)
{
    QWidget window;
    window.resize(200, 120);
    auto *card = new FlipCard(flipCardFace(Qt::red), flipCardFace(Qt::blue), 500, &window);
    card->setGeometry(0, 0, 200, 120);
    window.show();
    QSignalSpy flipped(card, &FlipCard::flipped);
    card->toggle();
    card->toggle();
    EXPECT_TRUE(card->isFront());
    ASSERT_TRUE(flipped.wait(5000));
    EXPECT_TRUE(flipped.at(0).at(0).toBool());
    EXPECT_DOUBLE_EQ(card->angle(), 0);
    EXPECT_TRUE(card->front()->isVisible());

    window.hide();
    card->toggle();
    EXPECT_FALSE(card->isTurning());
    EXPECT_FALSE(card->isFront());
    EXPECT_EQ(flipped.count(), 2);
    card->setFront(true);
    EXPECT_TRUE(card->isFront());
    EXPECT_EQ(flipped.count(), 3);
}

} // namespace

#include "support/test_environment.h"
#include "widgets/zy_checkbox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(ZyCheckbox, AsksTheOwnerAndIsInertWithoutACallback)
{
    QList<bool> asked;
    ZyCheckbox box(false, [&asked](bool value) { asked.append(value); });
    box.setBoxSize(16);
    box.setPadding(2);
    EXPECT_EQ(box.sizeHint(), QSize(20, 20));
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    // The box shows what it is given; the owner decides.
    EXPECT_EQ(asked, (QList<bool> {true}));
    EXPECT_FALSE(box.value());
    box.setValue(true);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(asked, (QList<bool> {true, false}));

    ZyCheckbox inert(true);
    EXPECT_TRUE(inert.isInert());
    inert.show();
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_TRUE(inert.value());
}

} // namespace

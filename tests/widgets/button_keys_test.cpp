// Enter and Return press the focused push button as Space does, on the
// application's pages as well as anywhere else; a disabled button or one
// without the keyboard takes nothing.
#include "widgets/button_keys.h"


#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(ButtonKeys, EnterReturnAndSpacePressTheFocusedButtonOnly)
{
    installButtonKeys();
    installButtonKeys();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *focused = new QPushButton(QStringLiteral("A"));
    auto *other = new QPushButton(QStringLiteral("B"));
    column->addWidget(focused);
    column->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    focused->setFocus();
    QSignalSpy pressed(focused, &QPushButton::clicked);
    QSignalSpy untouched(other, &QPushButton::clicked);

    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 3) << "a second install would press twice";
    // Another key, or Enter with a modifier, presses nothing.
    QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(focused, Qt::Key_A);
    EXPECT_EQ(pressed.count(), 3);

    focused->setEnabled(false);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(untouched.count(), 1);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 3);
}

} // namespace

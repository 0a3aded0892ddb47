#pragma once

#include "support/test_environment.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/focus_node.h"
#include "widgets/number_entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

// The number keypad open in any window, once it has the keyboard; none when
// no keypad opens.
inline NumberDialogWidget *openedNumberKeypad()
{
    NumberDialogWidget *opened = nullptr;
    processEventsUntil([&opened] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (NumberDialogWidget *keypad : window->findChildren<NumberDialogWidget *>()) {
                if (keypad->isVisible() && keypad->focusNode()->hasFocus())
                    opened = keypad;
            }
        }
        return opened != nullptr;
    });
    return opened;
}

// What a person does with the keypad that a tap opened: sees `start` shown
// selected, types `keys` on the keyboard over it and confirms with Enter.
inline void retypeInNumberKeypad(const QString &start, const QString &keys)
{
    NumberDialogWidget *keypad = openedNumberKeypad();
    ASSERT_NE(keypad, nullptr) << "no keypad opened on " << start.toStdString();
    EXPECT_EQ(keypad->entry().get(), start);
    EXPECT_EQ(NumberEntry::isSelected(keypad->entry()), !start.isEmpty()) << start.toStdString();
    QTest::keyClicks(QApplication::focusWidget(), keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    processEventsUntil([keypad = QPointer<NumberDialogWidget>(keypad)] { return !keypad || !keypad->isVisible(); });
}

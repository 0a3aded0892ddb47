#pragma once

#include "support/dialog_test_window.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/focus_node.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>

// One page's use of the text-field dialog: the tap that opens it, what the
// field opens with, and what the page holds afterwards.
struct TextFieldDialogUse
{
    const char *name;
    std::function<void()> tap;
    QString start;
    std::function<QString()> kept;
};

// What a person does with the dialog: Escape drops what was typed; a stray
// click beside the box keeps it, typing goes on and Enter confirms it.
// Typed texts are plain ASCII, as the keys that type them.
inline void checkTextFieldDialogUse(const DialogTestWindow &window, const TextFieldDialogUse &use)
{
    SCOPED_TRACE(use.name);
    const auto opened = [&]() -> TextFieldDialogContent * {
        use.tap();
        auto *view = window.settledView<TextFieldDialogContent>();
        if (view)
            processEventsUntil([view] { return view->focusNode()->hasFocus(); });
        return view;
    };
    TextFieldDialogContent *view = opened();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), use.start);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Dropped"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    window.waitUntilClear();
    EXPECT_EQ(use.kept(), use.start);

    view = opened();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kept"));
    window.clickBarrier();
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);
    EXPECT_EQ(view->text(), QStringLiteral("Kept"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" on"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    window.waitUntilClear();
    EXPECT_EQ(use.kept(), QStringLiteral("Kept on"));
}

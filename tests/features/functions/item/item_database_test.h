#pragma once

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include "support/test_database.h"

// A fresh database whose toasts are recorded, for the item tests.
class ItemDatabaseTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }

    // Replaces the text of the text dialog on top with `text`, presses OK and
    // waits until the dialog below has settled again.
    static void answerTextDialog(DialogTestWindow &window, const QString &text)
    {
        auto *asked = window.settledTop() ? window.top()->findChild<TextFieldDialogContent *>() : nullptr;
        ASSERT_NE(asked, nullptr);
        QLineEdit *edit = asked->field()->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        edit->insert(text);
        clickCentre(asked->okButton());
        ASSERT_TRUE(processEventsUntil([&] {
            return !window.host()->findChild<TextFieldDialogContent *>() && window.routes().size() >= 1
                   && window.top()->isSettled();
        }));
    }

    RecordingToasts toasts;
};

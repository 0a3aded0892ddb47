/*
 * Runs the text-field dialog, the retype-to-confirm reminder, the reorder dialog and the large
 * remark editor, driving them with synthetic mouse and key events. The usual course is to start
 * the show call and keep its task, take the settled content from `window`, act on it, and await
 * the task for the answer. An empty optional means closed without an answer, while the reminder
 * gives a plain bool. Loops that open several dialogs wait for the window to clear after each, so
 * that the next lookup cannot meet one still closing.
 */
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/important_reminder_dialog.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/text_field_dialog.h"

#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"

#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/focus_node.h"
#include "widgets/text_controller.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <map>
#include <memory>

namespace {

// Types into whatever editor the field shows, a character at a time, also
// characters no key of the test keyboard has.
void typeInto(ZyTextField *field, const QString &text)
{
    // The key code is unknown, so the editor goes by the text of the event, which lets 定 in as
    // well as a. The events are sent to the editor itself and need no focus; an empty text sends
    // nothing.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field->editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field->editor(), &release);
    }
}

class InputDialogs : public ::testing::Test
{
protected:
    // Members are built before this body runs and destroyed after the destructor's body, so the
    // presenter does not point at `toasts` outside its lifetime.
    InputDialogs() { setToastPresenter(&toasts); }
    ~InputDialogs() override { setToastPresenter(nullptr); }

    ClickSoundRecorder sounds;
    RecordingToasts toasts;
    DialogTestWindow window;
};

// Text-field dialog

TEST_F(InputDialogs, TextFieldOkAnswersTheTextAsItStandsEvenWhenEmptied)
{
    struct Case
    {
        const char *name;
        bool clear;
        QString typed;
        QString expected;
    };
    const QList<Case> cases {
        {"untouched", false, {}, QStringLiteral("旧名")},
        {"emptied", true, {}, QString()},
        {"appended", false, QStringLiteral("字"), QStringLiteral("旧名字")},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        TextFieldDialogOptions options;
        options.defaultText = QStringLiteral("旧名");
        QCoro::Task<std::optional<QString>> asked
            = showTextFieldDialog(QStringLiteral("重命名"), QStringLiteral("请输入名称"), options);
        auto *view = window.settledView<TextFieldDialogContent>();
        ASSERT_NE(view, nullptr);
        EXPECT_LE(window.top()->frame()->width(), 400);
        // The field takes the keyboard once the box is up.
        ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
        // The button is there only on request, and these options leave showExpandButton alone.
        EXPECT_EQ(view->expandButton(), nullptr);
        if (item.clear)
            view->field()->controller()->clear();
        // The caret stands behind the default text, so typing 字 after 旧名 gives 旧名字.
        typeInto(view->field(), item.typed);
        clickCentre(view->okButton());
        const std::optional<QString> answer = awaitTask(std::move(asked));
        // Emptied text is still an answer: the optional holds an empty string, which callers can
        // tell from a dialog that was closed.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, item.expected);
        window.waitUntilClear();
    }
}

TEST_F(InputDialogs, TextFieldEnterConfirmsWhatWasTyped)
{
    struct Case
    {
        const char *name;
        QString defaultText;
        QString typed;
        QString expected;
    };
    const QList<Case> cases {
        {"typed", {}, QStringLiteral("定期"), QStringLiteral("定期")},
        {"untouched", QStringLiteral("旧名"), {}, QStringLiteral("旧名")},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        TextFieldDialogOptions options;
        options.defaultText = item.defaultText;
        QCoro::Task<std::optional<QString>> asked
            = showTextFieldDialog(QStringLiteral("名称"), QStringLiteral("请输入名称"), options);
        auto *view = window.settledView<TextFieldDialogContent>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
        typeInto(view->field(), item.typed);
        // Sent to whichever widget has the keyboard, as a real key press would be, and not
        // straight to the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // If Enter closes nothing, the test fails here and does not go on to await a dialog that
        // is still open.
        ASSERT_TRUE(processEventsUntil([&] { return asked.isReady(); }));
        EXPECT_EQ(awaitTask(std::move(asked)), std::optional<QString>(item.expected));
        window.waitUntilClear();
    }
    // With the focus off the field (a click beside it), Enter presses OK.
    QCoro::Task<std::optional<QString>> asked = showTextFieldDialog(QStringLiteral("名称"), QString());
    auto *view = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
    typeInto(view->field(), QStringLiteral("ab"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, 4));
    // These two checks secure the starting point: the field has lost the keyboard, yet some widget
    // still holds it and can receive the key.
    ASSERT_FALSE(view->focusNode()->hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Key_Enter is the key of the number pad, where the loop above used Key_Return, so both codes
    // have to confirm.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    ASSERT_TRUE(processEventsUntil([&] { return asked.isReady(); }));
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<QString>(QStringLiteral("ab")));
}

TEST_F(InputDialogs, TextFieldOfSeveralLinesTakesEnterForANewLine)
{
    TextFieldDialogOptions options;
    // More than one line gives the field an editor in which Return belongs to the text, so OK is
    // the way to confirm here.
    options.maxLines = 3;
    QCoro::Task<std::optional<QString>> asked = showTextFieldDialog(QStringLiteral("备注"), QString(), options);
    auto *view = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
    typeInto(view->field(), QStringLiteral("a"));
    QTest::keyClick(view->field()->editor(), Qt::Key_Return);
    typeInto(view->field(), QStringLiteral("b"));
    QApplication::processEvents();
    // The dialog must have survived the Return; the events processed just before would have let a
    // wrong close come through.
    ASSERT_EQ(window.routes().size(), 1);
    EXPECT_EQ(view->text(), QStringLiteral("a\nb"));
    clickCentre(view->okButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<QString>(QStringLiteral("a\nb")));
}

TEST_F(InputDialogs, TextFieldClosedByEscapeOrCancelAnswersNothingAndAClickOutsideKeepsTheText)
{
    for (const char *way : {"escape", "cancel", "untouched barrier"}) {
        SCOPED_TRACE(way);
        QCoro::Task<std::optional<QString>> asked = showTextFieldDialog(std::nullopt, QStringLiteral("备注"));
        auto *view = window.settledView<TextFieldDialogContent>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
        // This pass types nothing, because the barrier closes only a box whose text was left
        // alone. The part after the loop shows the other side, with text typed.
        if (QByteArray(way) == "untouched barrier") {
            window.clickBarrier();
        } else {
            typeInto(view->field(), QStringLiteral("abc"));
            if (QByteArray(way) == "escape")
                QTest::keyClick(view->field()->editor(), Qt::Key_Escape);
            else
                clickCentre(view->cancelButton());
        }
        EXPECT_EQ(awaitTask(std::move(asked)), std::nullopt);
        window.waitUntilClear();
    }
    // Typed text outlives a stray click beside the box, and typing goes on.
    QCoro::Task<std::optional<QString>> asked = showTextFieldDialog(std::nullopt, QStringLiteral("备注"));
    auto *view = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
    typeInto(view->field(), QStringLiteral("abc"));
    window.clickBarrier();
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);
    EXPECT_FALSE(asked.isReady());
    EXPECT_EQ(view->text(), QStringLiteral("abc"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The stray click may move the focus but not out of the dialog, or the Return below would not
    // reach it.
    EXPECT_TRUE(window.top()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return asked.isReady(); }));
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<QString>(QStringLiteral("abc")));
}

TEST_F(InputDialogs, TextFieldOfThreeLinesMakesTheBoxTaller)
{
    // Holds the height for one line at index 0 and for three lines at index 1.
    QList<int> heights;
    for (const int lines : {1, 3}) {
        TextFieldDialogOptions options;
        options.maxLines = lines;
        QCoro::Task<std::optional<QString>> asked = showTextFieldDialog(QStringLiteral("备注"), QString(), options);
        auto *view = window.settledView<TextFieldDialogContent>();
        ASSERT_NE(view, nullptr);
        // A single line is edited in a QLineEdit, several lines in an editor of another class, so
        // code that handles the field should not count on either.
        EXPECT_EQ(view->field()->editor()->inherits("QLineEdit"), lines == 1);
        heights.append(view->height());
        clickCentre(view->cancelButton());
        // The answer is of no interest, but awaiting it lets the call finish before the next
        // dialog opens.
        awaitTask(std::move(asked));
        window.waitUntilClear();
    }
    // The margin of 10 keeps a small difference between the frames of the two editors from passing
    // for extra lines.
    EXPECT_GT(heights[1], heights[0] + 10);
}

TEST_F(InputDialogs, TextFieldClickBesideTheFieldTakesTheKeyboardAway)
{
    QCoro::Task<std::optional<QString>> asked = showTextFieldDialog(QStringLiteral("备注"), QString());
    auto *view = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return view->focusNode()->hasFocus(); }));
    // The band between the field and the buttons belongs to neither.
    QTest::mouseClick(view, Qt::LeftButton, {},
                      QPoint(view->width() / 2, view->okButton()->mapTo(view, QPoint()).y() - 10));
    EXPECT_FALSE(view->focusNode()->hasFocus());
    // The click takes only the focus; the box itself stays open.
    ASSERT_EQ(window.routes().size(), 1);
    clickCentre(view->cancelButton());
    awaitTask(std::move(asked));
}

TEST_F(InputDialogs, TextFieldExpandHandsTheTextToTheLargeEditorAndTakesBackOnlyAnAnswer)
{
    TextFieldDialogOptions options;
    options.defaultText = QStringLiteral("短备注");
    options.showExpandButton = true;
    QCoro::Task<std::optional<QString>> asked
        = showTextFieldDialog(QStringLiteral("备注"), QStringLiteral("点击输入备注..."), options);
    auto *small = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(small, nullptr);
    ASSERT_NE(small->expandButton(), nullptr);
    EXPECT_TRUE(small->titleBar()->isAncestorOf(small->expandButton()));

    // The dismissed pass comes first, so that the second pass still finds 短备注 in the large editor,
    // which shows that the dropped text was not kept.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        clickCentre(small->expandButton());
        // The small field gives up the keyboard at the click itself, before the second route is
        // up.
        EXPECT_FALSE(small->focusNode()->hasFocus());
        ASSERT_TRUE(processEventsUntil([&] { return window.routes().size() == 2; }));
        auto *large = window.settledView<FullscreenInputDialog>();
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(large->text(), QStringLiteral("短备注"));
        // Replaces the whole text in both passes, so the dismissed one really has a change to
        // throw away.
        large->field()->controller()->setText(QStringLiteral("一段很长的备注"));
        if (confirm)
            clickCentre(large->okButton());
        else
            window.pressEscape();
        // The small dialog stays open beneath the large one. It has to be on top and at rest again
        // before the next click on it.
        ASSERT_TRUE(processEventsUntil([&] { return window.routes().size() == 1 && window.top()->isSettled(); }));
        // The answer arrives a turn of the event loop after the editor closed.
        const QString expected = confirm ? QStringLiteral("一段很长的备注") : QStringLiteral("短备注");
        // In the dismissed pass the text matches already and the wait ends at once. The wait
        // itself is not asserted, since the comparison below reports both texts.
        processEventsUntil([&] { return small->text() == expected; });
        EXPECT_EQ(small->text(), expected);
    }
    clickCentre(small->okButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<QString>(QStringLiteral("一段很长的备注")));
}

// Retype-to-confirm

TEST_F(InputDialogs, ReminderConfirmsTheSentenceWhateverTheWhiteSpaceAround)
{
    const QString sentence = QStringLiteral("我确认注销账号");
    // White space is ignored at either end: a blank behind, a line break behind and two blanks in
    // front all count as the sentence itself.
    for (const QString &typed :
         {sentence, sentence + QStringLiteral(" "), sentence + QStringLiteral("\n"), QStringLiteral("  ") + sentence}) {
        SCOPED_TRACE(typed.toStdString());
        QCoro::Task<bool> asked
            = ImportantReminderDialog::show(QStringLiteral("注销后数据无法恢复"), sentence, QStringLiteral("注销账号"));
        auto *view = window.settledView<ImportantReminderDialog>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(window.top()->frame()->width(), 400);
        view->controller()->setText(typed);
        clickCentre(view->confirmButton());
        EXPECT_TRUE(awaitTask(std::move(asked)));
        window.waitUntilClear();
    }
    // Checked once for the four passes together, as none of them may have been refused along the
    // way.
    EXPECT_TRUE(toasts.messages.isEmpty());
}

TEST_F(InputDialogs, ReminderRefusesAWrongSentenceUntilFilledInAndOnlyItsButtonsClose)
{
    const QString sentence = QStringLiteral("确认重置全部个性化设置");
    QCoro::Task<bool> asked
        = ImportantReminderDialog::show(QStringLiteral("所有个性化设置将恢复默认"), sentence, QStringLiteral("重置"));
    auto *view = window.settledView<ImportantReminderDialog>();
    ASSERT_NE(view, nullptr);
    // The first characters of the sentence are right, but a beginning is not enough: the whole
    // sentence is compared.
    typeInto(view->field(), QStringLiteral("确认重置"));
    clickCentre(view->confirmButton());
    QApplication::processEvents();
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("抄写内容有误，可点击一键输入矫正")});
    // The refused text is left standing, so the user can correct it instead of starting over.
    EXPECT_EQ(view->controller()->text(), QStringLiteral("确认重置"));
    // A click outside and a request to go back leave it open.
    window.clickBarrier();
    window.pressEscape();
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);

    clickCentre(view->fillInButton());
    // Filling in replaces what was typed; appended to 确认重置, the sentence would be refused again.
    EXPECT_EQ(view->controller()->text(), sentence);
    // The keyboard's action key submits the field.
    view->field()->editor()->setFocus();
    QTest::keyClick(view->field()->editor(), Qt::Key_Return);
    EXPECT_TRUE(awaitTask(std::move(asked)));
}

TEST_F(InputDialogs, ReminderCancelledOrClosedAnswersFalse)
{
    for (const char *way : {"cancel", "close"}) {
        SCOPED_TRACE(way);
        QCoro::Task<bool> asked = ImportantReminderDialog::show(
            QStringLiteral("注销"), QStringLiteral("我确认注销账号"), QStringLiteral("注销账号"));
        auto *view = window.settledView<ImportantReminderDialog>();
        ASSERT_NE(view, nullptr);
        // The right sentence is in place, so false can only come from the way the dialog was
        // closed.
        view->controller()->setText(QStringLiteral("我确认注销账号"));
        if (QByteArray(way) == "cancel")
            clickCentre(view->cancelButton());
        else
            ASSERT_TRUE(requestZyDialogDismiss(view));
        EXPECT_FALSE(awaitTask(std::move(asked)));
        window.waitUntilClear();
    }
}

// Uses no fixture, since a DialogTestWindow would provide the window that must be absent. The task
// has to finish with false and not wait for a route that cannot come up.
TEST(ImportantReminderDialogAlone, WithoutAWindowAnswersFalseAndShowsNothing)
{
    EXPECT_FALSE(awaitTask(ImportantReminderDialog::show(QStringLiteral("注销"), QStringLiteral("我确认注销账号"),
                                                         QStringLiteral("注销账号"))));
}

// Reorder

TEST(ReorderStep, MovesTheItemBeforeThePlaceCountedWithItStillThere)
{
    struct Case
    {
        int from;
        int to;
        QStringList expected;
    };
    const QStringList start {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // With 0 to 2, a goes in front of c, and once its old place closes up it is at index 1: b, a,
    // c. The gaps 1 and 2 lie on either side of b, so moving b there changes nothing. Gap 3 behind
    // the last item is valid, while -1 and 4 are out of range and leave the list as it was.
    const QList<Case> cases {
        {0, 3, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}},
        {0, 2, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}},
        {2, 0, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
        {2, 1, {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}},
        {1, 1, start},
        {1, 2, start},
        {-1, 2, start},
        {0, 4, start},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(item.from).arg(item.to).toStdString());
        // A fresh copy for each case, because the step changes the list it is given.
        QStringList list = start;
        applyReorderStep(list, item.from, item.to);
        EXPECT_EQ(list, item.expected);
    }
}

// Held by shared_ptr, so comparing two lists compares pointers: equal lists hold the very same
// records, not copies with the same name.
struct Record
{
    QString name;
};
using RecordPtr = std::shared_ptr<Record>;

QWidget *recordRow(QWidget *, const RecordPtr &record, int index)
{
    // The text joins the place and the name, so one label tells both: "0 乙" is 乙 standing first.
    // The label is made without a parent and left to the caller to place.
    auto *label = new QLabel(QStringLiteral("%1 %2").arg(index).arg(record->name));
    label->setObjectName(QStringLiteral("RecordLabel"));
    // Forty such rows come to at least 1600 pixels, which gives the long lists something to
    // scroll.
    label->setMinimumHeight(40);
    return label;
}

// Records named 0, 1, 2 ...
QList<RecordPtr> numberedRecords(int count)
{
    // The name is the index the record starts with, so after some moves "118 119" reads as record
    // 119 now in place 118.
    QList<RecordPtr> records;
    for (int index = 0; index < count; ++index)
        records.append(std::make_shared<Record>(Record {QString::number(index)}));
    return records;
}

// recordRow, counting the rows built in `builds`.
ReorderDialog<RecordPtr>::RowBuilder countedRecordRow(int &builds)
{
    // The counter is captured by reference, so the caller's variable must live as long as the
    // dialog may still build rows.
    return [&builds](QWidget *context, const RecordPtr &record, int index) {
        ++builds;
        return recordRow(context, record, index);
    };
}

// Every row has to be built, as row() gives null for one that is not; long lists are read with
// builtRows. The text is fetched as a property, which needs no cast to QLabel.
QStringList shownRows(ReorderListView *list)
{
    QStringList shown;
    for (int position = 0; position < list->count(); ++position)
        shown.append(list->row(position)->view()->property("text").toString());
    return shown;
}

// Drags the row at `from` by its handle until the pointer is at `toY`, a height in the list's
// coordinates. Mouse events want the handle's own coordinates, so each point is mapped afresh, as
// the handle may move with its row during the drag.
void dragHandle(ReorderListView *list, int from, int toY)
{
    QWidget *handle = list->row(from)->handle();
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // In steps, as a hand would.
    const QPoint start = handle->mapTo(list, grip);
    for (int step = 1; step <= 4; ++step) {
        // From 20 to 100 the four steps are 40, 60, 80 and 100, so the last one arrives exactly at
        // toY, where the release follows.
        const int y = start.y() + (toY - start.y()) * step / 4;
        QTest::mouseMove(handle, handle->mapFrom(list, QPoint(start.x(), y)));
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(list, QPoint(start.x(), toY)));
    // Lets deferred work such as layout run before the caller reads the rows.
    QApplication::processEvents();
}

class ReorderDialogTest : public InputDialogs
{
protected:
    QList<RecordPtr> records {std::make_shared<Record>(Record {QStringLiteral("甲")}),
                              std::make_shared<Record>(Record {QStringLiteral("乙")}),
                              std::make_shared<Record>(Record {QStringLiteral("丙")})};
};

TEST_F(ReorderDialogTest, DraggingTheFirstRowToTheEndAnswersTheNewOrderAndLeavesTheCallersList)
{
    // A copy of the order that shares its records, kept to show both what moved and that the
    // caller's list did not change.
    const QList<RecordPtr> before = records;
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), records, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    ReorderListView *list = view->list();
    EXPECT_LE(window.top()->frame()->width(), ReorderDialogView::kMaxWidth);
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 甲"), QStringLiteral("1 乙"), QStringLiteral("2 丙")}));
    EXPECT_EQ(list->row(0)->handle()->cursor().shape(), Qt::OpenHandCursor);

    // Pressing the row itself drags nothing.
    QTest::mousePress(list->row(0)->view(), Qt::LeftButton);
    EXPECT_FALSE(list->isDragging());
    QTest::mouseRelease(list->row(0)->view(), Qt::LeftButton);

    // Two pixels above the bottom edge is past the middle of the last row, so 甲 is dropped behind
    // 丙.
    dragHandle(list, 0, list->height() - 2);
    EXPECT_FALSE(list->isDragging());
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 乙"), QStringLiteral("1 丙"), QStringLiteral("2 甲")}));

    clickCentre(view->doneButton());
    const std::optional<QList<RecordPtr>> answer = awaitTask(std::move(asked));
    ASSERT_TRUE(answer.has_value());
    // The same records, moved.
    EXPECT_EQ(*answer, (QList<RecordPtr> {before[1], before[2], before[0]}));
    EXPECT_EQ(records, before);
}

TEST_F(ReorderDialogTest, DraggingUpUsesThePlaceAsItIsAndADropInPlaceMovesNothing)
{
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), records, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    ReorderListView *list = view->list();
    // Near the top of the first row the target is place 0. Going up, nothing in front of the
    // target closes up, so the row ends exactly there.
    dragHandle(list, 2, 2);
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 丙"), QStringLiteral("1 甲"), QStringLiteral("2 乙")}));
    // Three pixels below the middle of the row's own place. Whether that counts as the gap before
    // it or behind it, 1 or 2, the row stays where it is.
    dragHandle(list, 1, list->row(1)->y() + list->row(1)->height() / 2 + 3);
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 丙"), QStringLiteral("1 甲"), QStringLiteral("2 乙")}));
    clickCentre(view->doneButton());
    const std::optional<QList<RecordPtr>> answer = awaitTask(std::move(asked));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QList<RecordPtr> {records[2], records[0], records[1]}));
}

TEST_F(ReorderDialogTest, ArrowKeysOnAHandleMoveItsRowAndKeepTheKeyboardOnIt)
{
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), records, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    ReorderListView *list = view->list();
    list->row(0)->handle()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->row(0)->handle(), Qt::Key_Down);
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 乙"), QStringLiteral("1 甲"), QStringLiteral("2 丙")}));
    // The keyboard must follow the moved record to its new place, since the next key is meant for
    // the same record.
    ASSERT_TRUE(list->row(1)->handle()->hasFocus());
    QTest::keyClick(list->row(1)->handle(), Qt::Key_Down);
    // 甲 already stands last, so this third Down has nowhere to go and changes nothing.
    QTest::keyClick(list->row(2)->handle(), Qt::Key_Down);
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 乙"), QStringLiteral("1 丙"), QStringLiteral("2 甲")}));
    QTest::keyClick(list->row(2)->handle(), Qt::Key_Up);
    EXPECT_EQ(shownRows(list), (QStringList {QStringLiteral("0 乙"), QStringLiteral("1 甲"), QStringLiteral("2 丙")}));
    window.pressEscape();
    // The moves made before Escape are dropped; only the done button hands an order back.
    EXPECT_EQ(awaitTask(std::move(asked)), std::nullopt);
}

TEST_F(ReorderDialogTest, ClosedWithoutDoneAnswersNothing)
{
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), records, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    // The order is changed first, so the empty answer shows that closing discards a real change.
    dragHandle(view->list(), 0, view->list()->height() - 2);
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(asked)), std::nullopt);
}

TEST_F(ReorderDialogTest, ALongListScrollsWithinSevenTenthsOfTheWindow)
{
    const QList<RecordPtr> many = numberedRecords(40);
    QCoro::Task<std::optional<QList<RecordPtr>>> asked = ReorderDialog<RecordPtr>::show(window.get(), many, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    // The 1 allows for rounding when seven tenths of the window's height is no whole number.
    EXPECT_LE(window.top()->frame()->height(), int(0.7 * window.get()->height()) + 1);
    // The list is taller than the view that shows it, so its lower rows can be reached only by
    // scrolling.
    EXPECT_GT(view->list()->height(), view->height());
    window.pressEscape();
    awaitTask(std::move(asked));
}

TEST_F(ReorderDialogTest, AShortListIsShownWholeWithoutScrolling)
{
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), records, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    ReorderListView *list = view->list();
    ASSERT_EQ(list->builtCount(), 3);
    // The card grew to its measured rows, not to a guess of their height.
    auto *scroll = view->findChild<QScrollArea *>();
    // The growth may take some turns of the event loop, so it is waited for; a maximum of 0 means
    // there is nothing left to scroll.
    ASSERT_TRUE(processEventsUntil([&] { return scroll->verticalScrollBar()->maximum() == 0; }));
    // QRect::bottom() is the last pixel inside the rectangle, hence the 1 added to get a height.
    EXPECT_EQ(list->height(), list->row(2)->geometry().bottom() + 1);
    EXPECT_GE(scroll->viewport()->height(), list->height());
    window.pressEscape();
    awaitTask(std::move(asked));
}

TEST_F(ReorderDialogTest, AThousandRecordsBuildAScreenOfRowsAndMoveByKeyAndTabAcrossTheWholeList)
{
    const QList<RecordPtr> many = numberedRecords(1000);
    int builds = 0;
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), many, countedRecordRow(builds));
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    ReorderListView *list = view->list();
    auto *scroll = view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(list->count(), 1000);
    // builtCount() is the number of rows that exist now, while `builds` counts each call of the
    // row builder, so its limit leaves room for rows built more than once.
    EXPECT_LT(list->builtCount(), 40);
    EXPECT_LT(builds, 80);
    // Rows not built yet count with the measured height.
    EXPECT_EQ(list->height(), 1000 * list->row(0)->height());

    // Each move made in the dialog is repeated on this copy, and the two orders are compared as a
    // whole at the end.
    QList<RecordPtr> expected = many;
    // Ctrl+Down twice takes the first record two places down.
    list->row(0)->handle()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->row(0)->handle(), Qt::Key_Down, Qt::ControlModifier);
    // One place down is the gap 2, not 1, because the record still occupies place 0 when the gaps
    // are counted.
    applyReorderStep(expected, 0, 2);
    ASSERT_NE(list->row(1), nullptr);
    ASSERT_TRUE(list->row(1)->handle()->hasFocus());
    QTest::keyClick(list->row(1)->handle(), Qt::Key_Down, Qt::ControlModifier);
    applyReorderStep(expected, 1, 3);
    // Record 0 now stands in place 2.
    EXPECT_EQ(list->row(2)->view()->property("text").toString(), QStringLiteral("2 0"));
    // Shift with the arrow is not a move.
    QTest::keyClick(list->row(2)->handle(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(list->row(2)->view()->property("text").toString(), QStringLiteral("2 0"));

    // Tab walks the handles down past the rows built at first; the list
    // scrolls along and drops the rows far above.
    for (int position = 2; position < 120; ++position)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The 118 Tabs lead from row 2 to row 120, well beyond the fewer than 40 rows that existed at
    // first.
    ReorderRow *reached = list->row(120);
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(reached->handle()->hasFocus());
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->row(0), nullptr);
    EXPECT_LT(list->builtCount(), 80);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so that is the code to send.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(list->row(119)->handle()->hasFocus());
    // A plain Up moves it a place up, and the keyboard stays on it.
    QTest::keyClick(list->row(119)->handle(), Qt::Key_Up);
    // Upwards the gap has the number of the new place itself, so one place up from 119 is 118.
    applyReorderStep(expected, 119, 118);
    ASSERT_TRUE(list->row(118)->handle()->hasFocus());
    EXPECT_EQ(list->row(118)->view()->property("text").toString(), QStringLiteral("118 119"));

    // The far end is built once scrolled to.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_NE(list->row(999), nullptr);
    // The moves further up have cancelled out by here: the last record still has the place it
    // started in.
    EXPECT_EQ(list->row(999)->view()->property("text").toString(), QStringLiteral("999 999"));
    EXPECT_LT(list->builtCount(), 80);

    clickCentre(view->doneButton());
    const std::optional<QList<RecordPtr>> answer = awaitTask(std::move(asked));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, expected);
}

// The text each built row shows, by position.
std::map<int, QString> builtRows(ReorderListView *list)
{
    // A position without a row is left out of the map, while a row that has no content is entered
    // with an empty text, so the two can be told apart.
    std::map<int, QString> shown;
    for (int position = 0; position < list->count(); ++position)
        if (ReorderRow *row = list->row(position))
            shown[position] = row->view() ? row->view()->property("text").toString() : QString();
    return shown;
}

TEST_F(ReorderDialogTest, ADragNearTheBottomOfAScrolledLongListScrollsAlongAndDropsTheRowThere)
{
    const QList<RecordPtr> many = numberedRecords(300);
    QCoro::Task<std::optional<QList<RecordPtr>>> asked = ReorderDialog<RecordPtr>::show(window.get(), many, recordRow);
    auto *view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    ReorderListView *list = view->list();
    auto *scroll = view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    QWidget *port = scroll->viewport();
    const int rowHeight = list->row(0)->height();
    // The height is used as a divisor further down.
    ASSERT_GT(rowHeight, 0);

    // Far down the list: the row at the top of the view is taken.
    bar->setValue(200 * rowHeight);
    // Gives the list its turn to build the rows at the new position before one of them is looked
    // up.
    QApplication::processEvents();
    ASSERT_EQ(bar->value(), 200 * rowHeight);
    // With 200 row heights scrolled away, row 200 comes first in the view and 201 is the one below
    // it.
    const int from = 201;
    ReorderRow *taken = list->row(from);
    ASSERT_NE(taken, nullptr);
    QWidget *handle = taken->handle();
    // Taken in the view's coordinates, like the height of the point below, because the view stands
    // still while the list scrolls under it.
    const int x = handle->mapTo(port, handle->rect().center()).x();
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    ASSERT_TRUE(list->isDragging());
    // Held just above the view's bottom edge, each move scrolls the list a
    // step further, and the row goes along.
    const QPoint nearBottom(x, port->height() - 4);
    const int steps = 20;
    // The same point of the view is mapped into the handle again for each move, since handle and
    // view shift against each other as the list scrolls.
    for (int step = 0; step < steps; ++step)
        QTest::mouseMove(handle, handle->mapFrom(port, nearBottom));
    EXPECT_GT(bar->value(), 200 * rowHeight + rowHeight * 3);
    // Read before the release, which ends the drag.
    const int target = list->dropTarget();
    // Beyond the rows that were in view when the drag began.
    EXPECT_GT(target, from + port->height() / rowHeight);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(port, nearBottom));
    QApplication::processEvents();
    EXPECT_FALSE(list->isDragging());

    QList<RecordPtr> expected = many;
    applyReorderStep(expected, from, target);
    // The rows in view are built again in the new order, the moved record
    // among them, and the list stays where the drag took it.
    const std::map<int, QString> shown = builtRows(list);
    ASSERT_FALSE(shown.empty());
    // The target is a gap counted with the row still in place, so moving down ends one before it:
    // a target of 220 puts the record in place 219. Its name is still 201, the index it started
    // with.
    ASSERT_TRUE(shown.count(target - 1));
    EXPECT_EQ(shown.at(target - 1), QStringLiteral("%1 201").arg(target - 1));
    // Checks every row that exists, also those just outside the view, against the order worked out
    // separately.
    for (const auto &[position, text] : shown)
        EXPECT_EQ(text, QStringLiteral("%1 %2").arg(position).arg(expected.at(position)->name));
    // With a view of 400 and rows of 40, a list scrolled to 8200 starts at row 205 and shows ten
    // rows, so 205 and 214 are the two looked for.
    const int firstInView = bar->value() / rowHeight;
    EXPECT_TRUE(shown.count(firstInView));
    EXPECT_TRUE(shown.count(firstInView + port->height() / rowHeight - 1));

    clickCentre(view->doneButton());
    const std::optional<QList<RecordPtr>> answer = awaitTask(std::move(asked));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, expected);
}

// Holds every animation where it stands while it lives.
class HeldAnimations : public QAnimationDriver
{
public:
    // An installed driver supplies the clock of Qt's animations. Its elapsed time stays 0, so they
    // make no progress until the destructor hands the clock back.
    HeldAnimations() { install(); }
    ~HeldAnimations() override { uninstall(); }
    qint64 elapsed() const override { return 0; }
};

TEST_F(ReorderDialogTest, AClosingCardScrolledAfterTheAnswerBuildsEmptyRows)
{
    const QList<RecordPtr> many = numberedRecords(300);
    int builds = 0;
    QCoro::Task<std::optional<QList<RecordPtr>>> asked
        = ReorderDialog<RecordPtr>::show(window.get(), many, countedRecordRow(builds));
    // A QPointer turns null when the view is destroyed, which the test needs both to know that the
    // card is still there and to see it go at the end.
    QPointer<ReorderDialogView> view = window.settledView<ReorderDialogView>();
    ASSERT_NE(view, nullptr);
    auto *scroll = view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Optional, so the animations can be let go in the middle of the test; if an assertion leaves
    // early, its destructor does it.
    std::optional<HeldAnimations> held;
    // Must come before the click, or the closing animation could already be running on towards the
    // end of the card.
    held.emplace();
    clickCentre(view->doneButton());
    // The answer has taken the records while the card is still closing.
    const std::optional<QList<RecordPtr>> answer = awaitTask(std::move(asked));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, many);
    ASSERT_FALSE(view.isNull());
    ASSERT_TRUE(view->list()->isVisible());

    // Scrolled then (a wheel turned as it fades), the card builds the rows it
    // reaches without asking for records that are gone.
    const int before = builds;
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ReorderRow *last = view->list()->row(299);
    ASSERT_NE(last, nullptr);
    // The row exists and takes its place in the list, but has no content; code that goes through
    // the rows of a closing card must expect a null view.
    EXPECT_EQ(last->view(), nullptr);
    EXPECT_EQ(builds, before);
    // Without this the closing animation would stand still and the window would not clear.
    held.reset();
    window.waitUntilClear();
    EXPECT_TRUE(view.isNull());
}

// Large remark editor

TEST_F(InputDialogs, LargeEditorAnswersItsTextByEitherButtonAndNothingByEscape)
{
    for (const char *way : {"arrow", "ok", "escape", "barrier"}) {
        SCOPED_TRACE(way);
        QCoro::Task<std::optional<QString>> asked
            = FullscreenInputDialog::show(window.get(), QString(), QStringLiteral("点击输入备注..."));
        auto *view = window.settledView<FullscreenInputDialog>();
        ASSERT_NE(view, nullptr);
        // The editor opens without taking the keyboard, unlike the small text-field dialog.
        EXPECT_FALSE(view->field()->isFocused());
        const QFontMetricsF metrics(view->field()->editor()->font());
        // Line spacing is a fraction, so the product is cut to whole pixels before it is compared
        // with the height.
        EXPECT_GE(view->field()->height(), int(FullscreenInputDialog::kMinLines * metrics.lineSpacing()));
        const QByteArray how(way);
        if (how == "arrow") {
            clickCentre(view->closeButton());
        } else if (how == "ok") {
            view->field()->controller()->setText(QStringLiteral("第一行\n第二行"));
            clickCentre(view->okButton());
        } else if (how == "escape") {
            window.pressEscape();
        } else {
            // The barrier must leave the editor open even though its text is untouched; this pass
            // is then ended with OK.
            window.clickBarrier();
            QApplication::processEvents();
            ASSERT_EQ(window.routes().size(), 1);
            clickCentre(view->okButton());
        }
        const std::optional<QString> answer = awaitTask(std::move(asked));
        if (how == "escape") {
            EXPECT_EQ(answer, std::nullopt);
        } else {
            ASSERT_TRUE(answer.has_value());
            // Only the "ok" pass enters text. The arrow and barrier passes answer the empty text
            // they opened with, which counts as an answer, where Escape gives none.
            EXPECT_EQ(*answer, how == "ok" ? QStringLiteral("第一行\n第二行") : QString());
        }
        window.waitUntilClear();
    }
}

} // namespace

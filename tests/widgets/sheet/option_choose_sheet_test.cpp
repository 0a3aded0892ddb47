// The option chooser: what each way out returns, the confirm text, the
// add flows, and a rename that keeps the ticks under their new texts.
#include "widgets/sheet/option_choose_sheet.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace OptionChooseSheetTests {

// Both hooks these tests install, the toast presenter and the rename manager, are set through
// setters that take no sheet, so they outlast a single dialog. The fixture puts a recorder in
// place before each test and takes both hooks out again afterwards, which keeps one test's manager
// from answering in the next.
class OptionChooseSheetTest : public ::testing::Test
{
protected:
    void SetUp() override { setToastPresenter(&toasts); }
    void TearDown() override
    {
        // Done here and not at the end of the rename test, because a failed ASSERT there returns
        // early and would leave its manager installed.
        OptionChooseSheet::setRenameManager({});
        // The presenter points at a member of this fixture, which is destroyed after TearDown, so
        // the pointer has to go first.
        setToastPresenter(nullptr);
    }

    // Fills in only what every test varies. Ticks, the rename column and the callbacks keep their
    // defaults, and a test that needs them sets them on the returned value before calling show().
    static OptionChooseSheet::Inputs inputs(QStringList options, bool multiple, bool allowAdd = false)
    {
        OptionChooseSheet::Inputs made;
        made.title = QStringLiteral("Channel");
        made.options = std::move(options);
        made.multiple = multiple;
        made.allowAdd = allowAdd;
        return made;
    }

    // Types `text` into the text dialog on top and presses OK.
    static void answerTextDialog(DialogTestWindow &window, const QString &text)
    {
        // settledTop() is tested first, so top() is dereferenced only once a dialog has settled.
        // Otherwise the pointer stays null and the next assertion reports it.
        auto *dialog = window.settledTop() ? window.top()->findChild<TextFieldDialogContent *>() : nullptr;
        ASSERT_NE(dialog, nullptr);
        QLineEdit *edit = dialog->field()->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        clickCentre(dialog->okButton());
    }

    RecordingToasts toasts;
};

TEST_F(OptionChooseSheetTest, EveryWayOutGivesItsList)
{
    DialogTestWindow window;
    // Starts the chooser and then waits for its view, in that order, since the view exists only
    // once show() has run. The pending task is moved out beside the sheet because the caller needs
    // both: the sheet to click on, the task to read the answer from. The sheet pointer can be
    // null, so callers assert it before use.
    const auto open = [&](OptionChooseSheet::Inputs made) {
        QCoro::Task<std::optional<QStringList>> shown = OptionChooseSheet::show(std::move(made));
        OptionChooseSheet *sheet = window.settledView<OptionChooseSheet>();
        return std::make_pair(std::move(shown), sheet);
    };
    {
        // Single choice has no confirm button: the click on a chip is itself the answer.
        auto [shown, sheet] = open(inputs({QStringLiteral("web"), QStringLiteral("shop")}, false));
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->chips().size(), 2);
        EXPECT_EQ(sheet->confirmButton(), nullptr);
        clickCentre(sheet->chips().at(1));
        EXPECT_EQ(awaitTask(std::move(shown)), QStringList {QStringLiteral("shop")});
        // The window is shared by all the blocks, so each one waits for its dialog to be gone
        // before the next open() looks for a settled sheet.
        window.waitUntilClear();
    }
    for (const bool multiple : {false, true}) {
        auto [shown, sheet] = open(inputs({QStringLiteral("web")}, multiple));
        ASSERT_NE(sheet, nullptr);
        clickCentre(sheet->resetButton());
        EXPECT_EQ(awaitTask(std::move(shown)), QStringList {QString()}) << "one empty text clears the value";
        window.waitUntilClear();
    }
    {
        // The ticks go from {c} to {a, c} to {a}, so the count in the confirm text runs 1, 2, 1
        // and the answer holds "a" alone.
        OptionChooseSheet::Inputs made = inputs({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, true);
        made.selected = QStringList {QStringLiteral("c")};
        auto [shown, openedSheet] = open(made);
        // A plain copy of the pointer for the lambdas below, as C++17 does not let a lambda
        // capture a structured binding.
        OptionChooseSheet *const sheet = openedSheet;
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->confirmText(), QStringLiteral("确定 (1)"));
        clickCentre(sheet->chips().at(0));
        // The new tick is polled for with events running, so the confirm text is read only after
        // the selection has changed.
        ASSERT_TRUE(processEventsUntil([&] { return sheet->selected().size() == 2; }));
        EXPECT_EQ(sheet->confirmText(), QStringLiteral("确定 (2)"));
        clickCentre(sheet->chips().at(2));
        ASSERT_TRUE(processEventsUntil([&] { return sheet->selected().size() == 1; }));
        clickCentre(sheet->confirmButton()->button());
        EXPECT_EQ(awaitTask(std::move(shown)), QStringList {QStringLiteral("a")});
        window.waitUntilClear();
    }
    {
        auto [shown, sheet] = open(inputs({QStringLiteral("a")}, true));
        ASSERT_NE(sheet, nullptr);
        // With nothing ticked the text carries no count, and it has a space between its two
        // characters.
        EXPECT_EQ(sheet->confirmText(), QStringLiteral("确 定"));
        clickCentre(sheet->confirmButton()->button());
        EXPECT_EQ(awaitTask(std::move(shown)), QStringList {}) << "nothing ticked confirms an empty list";
        window.waitUntilClear();
    }
    {
        // Without options and without allowAdd the sheet still opens and shows the empty view.
        // With allowAdd the same empty list skips the sheet, as the next test shows.
        auto [shown, sheet] = open(inputs({}, false));
        ASSERT_NE(sheet, nullptr);
        EXPECT_NE(sheet->findChild<EmptyView *>(), nullptr);
        EXPECT_EQ(sheet->addChip(), nullptr);
        window.pressEscape();
        // Dismissal gives no list at all, which callers must keep apart from the empty list of a
        // confirm without ticks and from the one-text list of a reset.
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        window.waitUntilClear();
    }
}

TEST_F(OptionChooseSheetTest, AddingAsksForTheText)
{
    DialogTestWindow window;
    // No options: only the text dialog, its text the result.
    QCoro::Task<std::optional<QStringList>> direct = OptionChooseSheet::show(inputs({}, false, true));
    EXPECT_EQ(window.top()->findChild<OptionChooseSheet *>(), nullptr);
    answerTextDialog(window, QStringLiteral("market"));
    EXPECT_EQ(awaitTask(std::move(direct)), QStringList {QStringLiteral("market")});
    window.waitUntilClear();

    // Even with multiple choice the added text ends the sheet at once: nobody presses confirm, and
    // the answer is the new text only.
    QCoro::Task<std::optional<QStringList>> chipped
        = OptionChooseSheet::show(inputs({QStringLiteral("web")}, true, true));
    auto *sheet = window.settledView<OptionChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->addChip(), nullptr);
    clickCentre(sheet->addChip());
    // Two routes are the sheet and the text dialog above it. Without this wait answerTextDialog()
    // could still find the sheet on top, and no text field in it.
    ASSERT_TRUE(processEventsUntil([&] { return window.routes().size() == 2; }));
    answerTextDialog(window, QStringLiteral("fair"));
    EXPECT_EQ(awaitTask(std::move(chipped)), QStringList {QStringLiteral("fair")});
}

TEST_F(OptionChooseSheetTest, ARenameKeepsTheTicksAndTheReloadDropsTheGoneOnes)
{
    DialogTestWindow window;
    QMap<QString, QString> heard;
    int reloads = 0;
    // Stands in for the rename dialog: it answers at once with a map from old text to new. Options
    // that keep their text are left out of the map.
    OptionChooseSheet::setRenameManager(
        [](QWidget *, OptionRenameColumn column, const QString &,
           const QStringList &texts) -> QCoro::Task<std::optional<QMap<QString, QString>>> {
            // EXPECT and not ASSERT, because a fatal assertion expands to a plain return, which a
            // coroutine may not contain.
            EXPECT_EQ(optionRenameColumnName(column), QStringLiteral("channel"));
            EXPECT_EQ(texts, (QStringList {QStringLiteral("web"), QStringLiteral("shop"), QStringLiteral("fair")}));
            co_return QMap<QString, QString> {{QStringLiteral("web"), QStringLiteral("online")}};
        });
    OptionChooseSheet::Inputs made
        = inputs({QStringLiteral("web"), QStringLiteral("shop"), QStringLiteral("fair")}, true);
    // One tick that gets renamed and one that the reload no longer lists; "shop" stays unticked,
    // so it must not turn up in the result.
    made.selected = QStringList {QStringLiteral("web"), QStringLiteral("fair")};
    made.manageRenameColumn = OptionRenameColumn::channel;
    made.onBatchRenamed = [&](const QMap<QString, QString> &renames) { heard = renames; };
    made.reloadOptionsFromDb = [&]() -> QCoro::Task<QStringList> {
        ++reloads;
        co_return QStringList {QStringLiteral("online"), QStringLiteral("shop")};
    };
    QCoro::Task<std::optional<QStringList>> shown = OptionChooseSheet::show(made);
    auto *sheet = window.settledView<OptionChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->manageButton(), nullptr);
    clickCentre(sheet->manageButton());
    // The reload is the last callback to be heard, so once it is counted the renames must have
    // been reported already; they are read below without another wait.
    ASSERT_TRUE(processEventsUntil([&] { return reloads == 1; }));
    EXPECT_EQ(heard.value(QStringLiteral("web")), QStringLiteral("online"));
    EXPECT_EQ(sheet->options(), (QStringList {QStringLiteral("online"), QStringLiteral("shop")}));
    // The order matters: {web, fair} first becomes {online, fair} through the map and is then cut
    // down to the reloaded {online, shop}. Cutting first would lose "web" as well, since the
    // reloaded list knows only its new text.
    EXPECT_EQ(sheet->selected(), QStringList {QStringLiteral("online")}) << "renamed kept, gone dropped";
    clickCentre(sheet->confirmButton()->button());
    EXPECT_EQ(awaitTask(std::move(shown)), QStringList {QStringLiteral("online")});
}

} // namespace OptionChooseSheetTests

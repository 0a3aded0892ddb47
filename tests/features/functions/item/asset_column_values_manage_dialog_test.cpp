// The column value renamer on a seeded database: what it lists, the refused
// names, chains and swaps written together, and a failing write that keeps
// the dialog and every row as they were.
#include "features/functions/item/asset_column_values_manage_dialog.h"

#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/item_database_test.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace AssetColumnValuesManageDialogTests {

using Renames = QMap<QString, QString>;

// Helpers shared by the tests below. They write to and read from the fixture's database directly,
// so a test can compare the stored rows with the map the dialog returns.
class AssetColumnValuesManageDialogTest : public ItemDatabaseTest
{
protected:
    // Returns the aid that channelOf later looks the row up by. The channel goes in exactly as
    // given, spaces included, and a value in del makes the item an archived one.
    static qint64 add(const QString &channel, std::optional<qint64> del = std::nullopt)
    {
        AssetBean item;
        item.type = 4;
        item.name = QStringLiteral("物品");
        item.channel = channel;
        item.del = del;
        return dbInstance().dao<AssetBeanDao>().insertFn(item);
    }

    // Reads the column with plain SQL, so the checks see the stored text itself. The aid must
    // belong to an existing row, because first() is taken without checking for an empty result.
    static QString channelOf(qint64 aid)
    {
        return sql().rawQuery(QStringLiteral("SELECT channel FROM assets WHERE aid = ?1"), {aid})
            .first()
            .text(QStringLiteral("channel"));
    }

    // Presses the row's "重命名" and answers with `text`.
    static void rename(DialogTestWindow &window, AssetColumnValuesManageDialog *dialog, int row, const QString &text)
    {
        // row is a position in the dialog's list, not a value: it stays the same after the entry
        // has been renamed. No result is reported here, so a refused name shows up in the toasts
        // and in currentValues().
        clickCentre(dialog->renameButtons().at(row));
        answerTextDialog(window, text);
    }
};

TEST_F(AssetColumnValuesManageDialogTest, ListsTrimmedDistinctValuesOrSaysThereAreNone)
{
    // " b" and "b " both trim to "b" and collapse into one entry, while the empty and the
    // all-blank value drop out. "a" comes out first although a "b" came in before it.
    EXPECT_EQ(AssetColumnValuesManageDialog::renamable(
                  {QStringLiteral(" b"), QString(), QStringLiteral("a"), QStringLiteral("b "), QStringLiteral("  ")}),
              (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    // With nothing but blank values the task ends by itself with nullopt and a toast, so a null
    // parent is enough here.
    EXPECT_EQ(awaitTask(AssetColumnValuesManageDialog::show(nullptr, OptionRenameColumn::channel, QString(),
                                                            {QString(), QStringLiteral(" ")})),
              std::nullopt);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("暂无可重命名项")});

    DialogTestWindow window;
    auto shown = AssetColumnValuesManageDialog::show(window.get(), OptionRenameColumn::channel, QStringLiteral("渠道"),
                                                     {QStringLiteral(" web "), QStringLiteral("web"), QString()});
    // The task is kept and not awaited yet, since it finishes only once the dialog has been closed
    // by the clicks that follow.
    auto *dialog = window.settledView<AssetColumnValuesManageDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentValues(), QStringList {QStringLiteral("web")});
    clickCentre(dialog->doneButton());
    EXPECT_EQ(awaitTask(std::move(shown)), Renames {}) << "nothing renamed closes with an empty map";
    window.waitUntilClear();

    auto dismissed = AssetColumnValuesManageDialog::show(window.get(), OptionRenameColumn::channel, QString(),
                                                         {QStringLiteral("web")});
    ASSERT_NE(window.settledView<AssetColumnValuesManageDialog>(), nullptr);
    // Escape gives nullopt, whereas the done button without edits gives an empty map, so a caller
    // can tell cancelling from having nothing to change.
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(AssetColumnValuesManageDialogTest, RefusesEmptyAndDuplicateNames)
{
    DialogTestWindow window;
    auto shown = AssetColumnValuesManageDialog::show(window.get(), OptionRenameColumn::subcategory, QString(),
                                                     {QStringLiteral("a"), QStringLiteral("b")});
    auto *dialog = window.settledView<AssetColumnValuesManageDialog>();
    ASSERT_NE(dialog, nullptr);
    // Three answers for row 0, which holds "a": blanks trim to an empty name, "b" clashes with row
    // 1, and " a " trims back to the row's own name.
    rename(window, dialog, 0, QStringLiteral("   "));
    rename(window, dialog, 0, QStringLiteral("b"));
    rename(window, dialog, 0, QStringLiteral(" a "));
    // Two messages for three answers: the row's own name is not counted as a duplicate of itself.
    // The wording follows the column, here subcategory.
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("分类名称不能为空"), QStringLiteral("分类名称不能重复")}));
    EXPECT_EQ(dialog->currentValues(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    clickCentre(dialog->doneButton());
    EXPECT_EQ(awaitTask(std::move(shown)), Renames {}) << "its own name again is no change";
    window.waitUntilClear();
}

TEST_F(AssetColumnValuesManageDialogTest, ChainsAndSwapsRenameEachItemOnce)
{
    const qint64 a = add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"), 1);
    const qint64 c = add(QStringLiteral("C"));
    // Differs from "A" by a leading space, to show whether stored values are matched exactly or
    // trimmed.
    const qint64 spaced = add(QStringLiteral(" A"));
    DialogTestWindow window;
    {
        auto shown = AssetColumnValuesManageDialog::show(window.get(), OptionRenameColumn::channel, QString(),
                                                         {QStringLiteral("A"), QStringLiteral("B")});
        auto *dialog = window.settledView<AssetColumnValuesManageDialog>();
        ASSERT_NE(dialog, nullptr);
        // Row 1 has to go first. Once B has become C, the name B is free for row 0; the other way
        // round, A to B would be refused as a duplicate. C is accepted although an item already
        // uses it, because it is not among the values listed in this dialog.
        rename(window, dialog, 1, QStringLiteral("C"));
        rename(window, dialog, 0, QStringLiteral("B"));
        clickCentre(dialog->doneButton());
        EXPECT_EQ(awaitTask(std::move(shown)),
                  (Renames {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("C")}}));
        window.waitUntilClear();
    }
    // Both renames work from the value a row had before the save. Run one after the other as A to
    // B, then B to C, they would carry this item on to C.
    EXPECT_EQ(channelOf(a), QStringLiteral("B"));
    EXPECT_EQ(channelOf(b), QStringLiteral("C")) << "archived items follow";
    EXPECT_EQ(channelOf(c), QStringLiteral("C"));
    // The dialog trims what it lists, but the write leaves a stored " A" alone when "A" is
    // renamed.
    EXPECT_EQ(channelOf(spaced), QStringLiteral(" A"));
    {
        // B -> X, C -> B, X -> C: a swap of B and C through a third name.
        auto shown = AssetColumnValuesManageDialog::show(window.get(), OptionRenameColumn::channel, QString(),
                                                         {QStringLiteral("B"), QStringLiteral("C")});
        auto *dialog = window.settledView<AssetColumnValuesManageDialog>();
        ASSERT_NE(dialog, nullptr);
        // The list goes from [B, C] to [X, C], [X, B] and finally [C, B]. The detour through X is
        // needed because naming row 0 C straight away would duplicate row 1.
        rename(window, dialog, 0, QStringLiteral("X"));
        rename(window, dialog, 1, QStringLiteral("B"));
        rename(window, dialog, 0, QStringLiteral("C"));
        clickCentre(dialog->doneButton());
        // The map pairs the opening name with the final one, so the intermediate X leaves no
        // trace.
        EXPECT_EQ(awaitTask(std::move(shown)),
                  (Renames {{QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("C"), QStringLiteral("B")}}));
        window.waitUntilClear();
    }
    // a held B and the other two held C, so they trade places. Two updates in sequence would first
    // merge all three under one name and could not separate them again.
    EXPECT_EQ(channelOf(a), QStringLiteral("C"));
    EXPECT_EQ(channelOf(b), QStringLiteral("B"));
    EXPECT_EQ(channelOf(c), QStringLiteral("B"));
}

TEST_F(AssetColumnValuesManageDialogTest, AFailedWriteKeepsTheDialogAndTheRows)
{
    const qint64 a = add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"));
    // Makes an update of b's row fail while a's row can still be updated. The aid is put into the
    // text because SQLite allows no bound parameters inside a trigger. A TEMP trigger is seen only
    // by the connection that created it, so the dialog's write has to run on this same one.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_b BEFORE UPDATE ON assets WHEN old.aid = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                      .arg(b));
    DialogTestWindow window;
    auto shown = AssetColumnValuesManageDialog::show(window.get(), OptionRenameColumn::channel, QString(),
                                                     {QStringLiteral("A"), QStringLiteral("B")});
    auto *dialog = window.settledView<AssetColumnValuesManageDialog>();
    ASSERT_NE(dialog, nullptr);
    // A becomes X first, which frees the name A for row 1.
    rename(window, dialog, 0, QStringLiteral("X"));
    rename(window, dialog, 1, QStringLiteral("A"));
    clickCentre(dialog->doneButton());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("保存失败")});
    // Comparing the pointer proves it is the same dialog and not a reopened one. The task is still
    // pending at this point and must not be awaited yet.
    EXPECT_EQ(window.settledView<AssetColumnValuesManageDialog>(), dialog) << "the dialog stays with its edits";
    EXPECT_EQ(dialog->currentValues(), (QStringList {QStringLiteral("X"), QStringLiteral("A")}));
    // RAISE(ABORT) undoes just the statement that failed, so a's unchanged row shows that no part
    // of the save was kept, whichever row was written first.
    EXPECT_EQ(channelOf(a), QStringLiteral("A"));
    EXPECT_EQ(channelOf(b), QStringLiteral("B"));
    // With the trigger gone, a second press of the done button saves the edits still held by the
    // dialog, without typing them again.
    sql().execute(QStringLiteral("DROP TRIGGER refuse_b"));
    clickCentre(dialog->doneButton());
    // The keys are still the opening names A and B, so the failed attempt did not count as a
    // completed rename.
    EXPECT_EQ(awaitTask(std::move(shown)),
              (Renames {{QStringLiteral("A"), QStringLiteral("X")}, {QStringLiteral("B"), QStringLiteral("A")}}));
    EXPECT_EQ(channelOf(a), QStringLiteral("X"));
    EXPECT_EQ(channelOf(b), QStringLiteral("A"));
    window.waitUntilClear();
}

} // namespace AssetColumnValuesManageDialogTests

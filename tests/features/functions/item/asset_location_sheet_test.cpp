// The location chooser and the location manager on a seeded database,
// driven as a person would: where the chooser opens, the confirm that keeps
// the item's place, the custom dialog, and renames stored, followed or
// refused without writing.
#include "features/functions/item/asset_location_sheet.h"

#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/asset_location_manage_dialog.h"
#include "features/functions/item/asset_location_rows.h"
#include "features/functions/item/item_database_test.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace AssetLocationSheetTests {

// Items go in through the DAO and are read back with plain SQL, so the checks see the stored
// column and not what a widget still holds.
class AssetLocationSheetTest : public ItemDatabaseTest
{
protected:
    // Returns the id of the new row, which the tests keep to read the location back later.
    static qint64 add(const QString &location)
    {
        AssetBean item;
        item.type = 4;
        item.name = QStringLiteral("物品");
        item.location = location;
        return dbInstance().dao<AssetBeanDao>().insertFn(item);
    }

    // Takes the first row without checking for one, so the id must belong to a stored item.
    static QString locationOf(qint64 aid)
    {
        return sql().rawQuery(QStringLiteral("SELECT location FROM assets WHERE aid = ?1"), {aid})
            .first()
            .text(QStringLiteral("location"));
    }
};

TEST_F(AssetLocationSheetTest, ConfirmingAtOnceKeepsTheItemWhereItIs)
{
    add(QStringLiteral("A/B/C"));
    add(QStringLiteral("A/B/D"));
    add(QStringLiteral("A/E"));
    add(QStringLiteral("F"));
    DialogTestWindow window;
    AssetLocationSheet::Options options;
    options.currentPath = QStringLiteral("A/B/C");
    options.useZyDialog = true;
    auto shown = AssetLocationSheet::show(window.get(), options);
    auto *sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    // The sheet opens on the level that holds the current path, A/B, whose rows are C and D.
    EXPECT_EQ(sheet->panel()->rowButtons().size(), 2);
    EXPECT_EQ(sheet->panel()->chips().size(), 3) << "/, A, B";
    // Nothing has been tapped yet. The answer must be the full current path and not A/B, the level
    // on show, or opening and confirming would move the item up.
    clickCentre(sheet->confirmButton());
    EXPECT_EQ(awaitTask(std::move(shown)), QStringLiteral("A/B/C"));
    window.waitUntilClear();

    // By keyboard: Backspace goes up to A's level, Enter on its second row
    // (A/E, a leaf) picks it.
    auto picked = AssetLocationSheet::show(window.get(), options);
    sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    // The key is sent to a row button, so the test gives that row the focus first, as it would
    // have for a person using the keyboard.
    sheet->panel()->rowButtons().first()->setFocus();
    QTest::keyClick(sheet->panel()->rowButtons().first(), Qt::Key_Backspace);
    ASSERT_EQ(sheet->choice().walk().breadcrumb(), QStringList {QStringLiteral("A")});
    ASSERT_EQ(sheet->panel()->rowButtons().size(), 2);
    // The rows are fetched again after Backspace, because the level has changed and the earlier
    // buttons stood for C and D.
    QWidget *second = sheet->panel()->rowButtons().at(1);
    QTest::keyClick(second, Qt::Key_Return);
    // The confirm button reads the choice, so the test waits until it holds A/E before clicking.
    processEventsUntil([&] { return sheet->choice().selected() == QStringLiteral("A/E"); });
    clickCentre(sheet->confirmButton());
    EXPECT_EQ(awaitTask(std::move(picked)), QStringLiteral("A/E"));
    window.waitUntilClear();

    // The second option makes the sheet pick-only: it has no button for a custom path.
    auto reset = AssetLocationSheet::show(window.get(), {std::nullopt, true, true});
    sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->customButton(), nullptr) << "pick-only";
    clickCentre(sheet->resetButton());
    // Reset answers with an empty path, which is a value and means no location. An answer without
    // a value, as in the next test, means nothing was chosen; callers must keep the two apart.
    EXPECT_EQ(awaitTask(std::move(reset)), QString());
    window.waitUntilClear();
}

TEST_F(AssetLocationSheetTest, WithoutLocationsTypesOneOrShowsTheEmptyLevel)
{
    DialogTestWindow window;
    // Nothing is stored and typing is switched off, so the sheet still opens and shows its empty
    // view. Confirming there gives no value instead of an empty path.
    auto empty = AssetLocationSheet::show(window.get(), {std::nullopt, true, true});
    auto *sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<EmptyView *>(), nullptr);
    clickCentre(sheet->confirmButton());
    EXPECT_EQ(awaitTask(std::move(empty)), std::nullopt);
    window.waitUntilClear();

    // With typing allowed and no stored locations there is nothing to browse, so show() goes
    // straight to the custom dialog, filled with the current path.
    auto typed = AssetLocationSheet::show(window.get(), {QStringLiteral("书房"), false, true});
    auto *dialog = window.settledView<CustomLocationDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("书房"));
    EXPECT_EQ(dialog->instructionLines().size(), 1);
    dialog->field()->clear();
    clickCentre(dialog->okButton());
    // An empty field is refused with a message and the dialog stays open, since the next steps go
    // on typing into it.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请输入位置路径")});
    // Enter does the same as the OK button, and the typed text is cleaned on the way out: outer
    // blanks, the leading slash and the doubled slash all go.
    dialog->field()->insert(QStringLiteral(" /书房//柜子/ "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(typed)), QStringLiteral("书房/柜子"));
    window.waitUntilClear();

    // The trailing slash makes all of A/B/ the base, which leaves the field for the part below it.
    // Typing C/D therefore gives A/B/C/D, and two more instruction lines appear than without a
    // base.
    auto based = showCustomLocationDialog(window.get(), QStringLiteral("A/B/"), true);
    dialog = window.settledView<CustomLocationDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->instructionLines().size(), 3);
    QTest::keyClicks(dialog->field(), QStringLiteral("C/D"));
    EXPECT_TRUE(dialog->preview()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->preview()->text().endsWith(QStringLiteral("A/B/C/D")));
    clickCentre(dialog->okButton());
    EXPECT_EQ(awaitTask(std::move(based)), QStringLiteral("A/B/C/D"));
    window.waitUntilClear();
}

TEST_F(AssetLocationSheetTest, RenamesAreStoredAndFollowed)
{
    const qint64 abc = add(QStringLiteral("A/B/C"));
    // Shares its first letter with A without lying below it, so renaming A must leave it alone.
    const qint64 other = add(QStringLiteral("AB/C"));
    // Gives the top level a B, so that renaming A to B clashes with a sibling.
    add(QStringLiteral("B/y"));
    DialogTestWindow window;
    AssetLocationSheet::Options options;
    options.currentPath = QStringLiteral("A/B/C");
    options.useZyDialog = true;
    auto shown = AssetLocationSheet::show(window.get(), options);
    auto *sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    clickCentre(sheet->manageButton());
    auto *manager = window.settledView<AssetLocationManageDialog>();
    ASSERT_NE(manager, nullptr);
    // The top level: A, AB, B, each with children; rename A to B (refused), then to X.
    ASSERT_EQ(manager->panel()->linkButtons().size(), 3);
    clickCentre(manager->panel()->linkButtons().at(0));
    answerTextDialog(window, QStringLiteral("B"));
    // The refused name left A as it was and in first place, so the same button is used for the
    // second try.
    clickCentre(manager->panel()->linkButtons().at(0));
    answerTextDialog(window, QStringLiteral(" X "));
    // One message in all: the clash with B was refused, while " X " was trimmed and accepted
    // without a word.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("同级位置名称不能重复")});
    clickCentre(manager->doneButton());
    // The same sheet has to come back once the manager closes, not a new one, because its answer
    // is still being awaited.
    ASSERT_TRUE(processEventsUntil([&] { return window.settledView<AssetLocationSheet>() == sheet; }));
    EXPECT_EQ(locationOf(abc), QStringLiteral("X/B/C"));
    EXPECT_EQ(locationOf(other), QStringLiteral("AB/C"));
    // The sheet catches up with the renames after the manager is gone, so its breadcrumb is waited
    // for. It holds full paths, each with the new top name.
    ASSERT_TRUE(processEventsUntil([&] {
        return sheet->choice().walk().breadcrumb() == QStringList {QStringLiteral("X"), QStringLiteral("X/B")};
    }));
    clickCentre(sheet->confirmButton());
    // Confirming without a tap still keeps the item's place, now under its new path.
    EXPECT_EQ(awaitTask(std::move(shown)), QStringLiteral("X/B/C"));
    window.waitUntilClear();
}

TEST_F(AssetLocationSheetTest, AFailedRenameKeepsTheManagerAndEveryRow)
{
    const qint64 first = add(QStringLiteral("A/x"));
    const qint64 second = add(QStringLiteral("B/y"));
    // Only the second item's update is refused. ABORT undoes just the failing statement, so an
    // update of the first item made before it would remain unless the whole save is rolled back.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_second BEFORE UPDATE ON assets WHEN old.aid = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                      .arg(second));
    DialogTestWindow window;
    auto shown = AssetLocationManageDialog::show(window.get(), {QStringLiteral("A/x"), QStringLiteral("B/y")});
    auto *manager = window.settledView<AssetLocationManageDialog>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(AssetLocationManageDialog::listHeight(300), 220);
    EXPECT_EQ(AssetLocationManageDialog::listHeight(2000), 420);
    // B is renamed to C first, which frees its name. Renaming A to B before that would be refused
    // as a duplicate among siblings.
    clickCentre(manager->panel()->linkButtons().at(1));
    answerTextDialog(window, QStringLiteral("C"));
    clickCentre(manager->panel()->linkButtons().at(0));
    answerTextDialog(window, QStringLiteral("B"));
    clickCentre(manager->doneButton());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("保存失败")});
    // The failed save keeps the manager open with its edits, so that the user can try again.
    EXPECT_EQ(window.settledView<AssetLocationManageDialog>(), manager);
    EXPECT_EQ(locationOf(first), QStringLiteral("A/x"));
    EXPECT_EQ(locationOf(second), QStringLiteral("B/y"));
    sql().execute(QStringLiteral("DROP TRIGGER refuse_second"));
    // No name is typed again: the second click saves the renames the manager still holds.
    clickCentre(manager->doneButton());
    const auto renames = awaitTask(std::move(shown));
    ASSERT_TRUE(renames.has_value());
    // Nodes below a renamed one get a pair of their own: A to B, A/x to B/x, B to C and B/y to
    // C/y.
    EXPECT_EQ(renames->size(), 4) << "A, A/x, B and B/y each";
    // Still B/x although B became C in the same save. A path is rewritten once, from its old
    // value.
    EXPECT_EQ(locationOf(first), QStringLiteral("B/x"));
    EXPECT_EQ(locationOf(second), QStringLiteral("C/y"));
    window.waitUntilClear();
}

} // namespace AssetLocationSheetTests

// The typed confirmation before the cloud backup is overwritten: what the
// two cards show, the phrase compared without the white space around it,
// the one-tap fill, and that only its own buttons close it.
#include "widgets/dialogs/backup_dialogs.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "support/dialog_test_window.h"
#include "support/settings_database_test.h"
#include "support/widget_actions.h"
#include "widgets/text_controller.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace backup_dialogs_test {
namespace {

// The sentence the user has to copy. It goes into each request and is also the expected text of
// the phrase label and of the one-tap fill.
const QString kPhrase = QStringLiteral("我确认将本机数据备份到服务器");

// Builds what the sheet is told about the backup on the server. The defaults describe a complete
// record with three bills; a test passes other values to show an incomplete one.
BackupConfirmRequest request(qint64 bills = 3, QString device = QStringLiteral("Office PC"),
                             QString date = QStringLiteral("2024-05-01 10:30"))
{
    return BackupConfirmRequest {QStringLiteral("自动备份"), QStringLiteral("服务器云备份数据来自【 Office PC 】"), kPhrase,
                                 std::move(device), std::move(date), bills};
}

QString labelNamed(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Sets the text through whichever of the three Qt editors the field uses, so the tests do not
// depend on that choice. The event loop then runs once, to let the sheet take in the change before
// a button is clicked.
void typeInto(AutoBackConfirmSheet *sheet, const QString &text)
{
    QWidget *editor = sheet->field()->editor();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(editor))
        rich->setPlainText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
    QApplication::processEvents();
}

// Opens the sheet over a test window and holds its pending answer. A test calls open(), works the
// sheet, clicks a button that closes it and then calls answer() once, because that moves the task
// out.
class BackupConfirmSheetTest : public SettingsDatabaseTest
{
protected:
    AutoBackConfirmSheet *open(BackupConfirmRequest shown)
    {
        // The task is kept in the fixture because show() finishes only when the sheet closes, long
        // after this function has returned.
        asked = std::make_unique<QCoro::Task<bool>>(AutoBackConfirmSheet::show(std::move(shown)));
        return window.settledView<AutoBackConfirmSheet>();
    }
    bool answer() { return awaitTask(std::move(*asked)); }

    DialogTestWindow window;
    std::unique_ptr<QCoro::Task<bool>> asked;
};

TEST_F(BackupConfirmSheetTest, ShowsBothSidesAndTheLocalCountOnceItArrives)
{
    for (int i = 0; i < 2; ++i)
        DB::instance().sql().execute(QStringLiteral(
            "INSERT INTO bill_record (bid, income, amount, billTime) VALUES (1, 0, 12.5, 1700000000000)"));
    AutoBackConfirmSheet *sheet = open(request());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(labelNamed(sheet, "ServerDevice"), QStringLiteral("Office PC"));
    EXPECT_EQ(labelNamed(sheet, "ServerTime"), QStringLiteral("备份时间：2024-05-01 10:30"));
    EXPECT_EQ(labelNamed(sheet, "ServerBills"), QStringLiteral("账单数量：3"));
    EXPECT_EQ(labelNamed(sheet, "ConfirmPhrase"), kPhrase);
    // The local count arrives after the sheet is already visible, so the label is read only once
    // the count has reached the two inserted rows.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->localBillCount() == 2; }));
    EXPECT_EQ(sheet->localCount()->text(), QStringLiteral("账单数量 2"));
    clickCentre(sheet->cancelButton());
    EXPECT_FALSE(answer());
    window.waitUntilClear();

    // No bills on either side and a record without name or time.
    DB::instance().sql().execute(QStringLiteral("DELETE FROM bill_record"));
    sheet = open(request(0, QStringLiteral("其他设备"), QStringLiteral("?")));
    ASSERT_NE(sheet, nullptr);
    QApplication::processEvents();
    // With no bills on the server the label is not created at all, while the local card keeps its
    // label and says that there are none.
    EXPECT_EQ(labelNamed(sheet, "ServerBills"), QStringLiteral("<none>"));
    EXPECT_EQ(labelNamed(sheet, "ServerDevice"), QStringLiteral("其他设备"));
    EXPECT_EQ(labelNamed(sheet, "ServerTime"), QStringLiteral("备份时间：?"));
    EXPECT_EQ(sheet->localCount()->text(), QStringLiteral("无账单"));
    clickCentre(sheet->cancelButton());
    EXPECT_FALSE(answer());
}

TEST_F(BackupConfirmSheetTest, TakesOnlyThePhraseAndOnlyItsButtonsCloseIt)
{
    AutoBackConfirmSheet *sheet = open(request());
    ASSERT_NE(sheet, nullptr);
    // Neither a click beside the sheet nor Escape may count as an answer; the route still has to
    // be there afterwards.
    window.clickBarrier();
    window.pressEscape();
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);

    // Three ways to be wrong: nothing typed, the phrase cut short, and a space inside it. The last
    // shows that white space is ignored around the phrase but not within it.
    for (const QString &wrong : {QString(), QStringLiteral("我确认将本机数据备份"), QStringLiteral("我确认 将本机数据备份到服务器")}) {
        // Cleared each time, so the comparison below demands exactly one toast for each wrong
        // text.
        toasts.messages.clear();
        typeInto(sheet, wrong);
        clickCentre(sheet->confirmButton());
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("抄写内容有误，可点击一键输入矫正")})
            << wrong.toStdString();
        ASSERT_EQ(window.routes().size(), 1);
    }
    // White space and line breaks around the phrase do not count.
    typeInto(sheet, QStringLiteral("  \n") + kPhrase + QStringLiteral(" \n"));
    clickCentre(sheet->confirmButton());
    EXPECT_TRUE(answer());
    window.waitUntilClear();

    // The one-tap fill, then confirm.
    sheet = open(request());
    ASSERT_NE(sheet, nullptr);
    clickCentre(sheet->fillButton());
    EXPECT_EQ(sheet->field()->text(), kPhrase);
    clickCentre(sheet->confirmButton());
    EXPECT_TRUE(answer());
}

} // namespace
} // namespace backup_dialogs_test

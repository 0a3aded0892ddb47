// Adding the accounts an import names, all at once or none.
#include "widgets/sheet/cash_batch_create_sheet.h"

#include "support/dialog_test_window.h"

#include "core/controllers/cash_screens.h"
#include "core/db/sql_connection.h"
#include "support/cash_fixture.h"
#include "support/recording_toasts.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

namespace {

// No cid is set, so the account counts as not yet stored.
CashBean newCash(const QString &name, double amount)
{
    CashBean cash;
    cash.name = name;
    cash.amount = amount;
    return cash;
}

class CashBatchCreateSheetTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The dialog has to be gone before the screens and the toast presenter it may use are
        // taken away. The base class is torn down last, mirroring SetUp.
        window.waitUntilClear();
        setCashScreens({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }
    // The query gives one row, so a count of two is compared as the list {2}.
    static QList<qint64> accountCount() { return integers(QStringLiteral("SELECT count(*) FROM cash")); }

    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(CashBatchCreateSheetTest, EditedAccountsTakeTheirPlaceAndAllAreAddedTogether)
{
    CashScreens screens;
    // Stands in for the edit screen and answers at once with the name lengthened by one character.
    // It dereferences start unchecked, so it suits only edits of an existing entry.
    screens.editCash = [](QObject *, std::optional<CashBean> start, bool) -> QCoro::Task<std::optional<CashBean>> {
        CashBean edited = *start;
        edited.name += QStringLiteral("卡");
        co_return edited;
    };
    setCashScreens(screens);
    QCoro::Task<> shown
        = CashBatchCreateSheet::show(window.get(), {newCash(QStringLiteral("招行"), 10), newCash(QStringLiteral("现金"), 0)});
    auto *sheet = window.settledView<CashBatchCreateSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 2);
    QTest::mouseClick(sheet->rows()[0], Qt::LeftButton);
    // The edit comes back through a coroutine, so the new name is waited for before adding.
    ASSERT_TRUE(processEventsUntil([sheet] { return sheet->cashes()[0].name == QStringLiteral("招行卡"); }));
    QTest::mouseClick(sheet->findChild<ZyConfirmButton *>(QStringLiteral("CashBatchAddAll"))->button(), Qt::LeftButton);
    awaitTask(std::move(shown));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("添加成功")});
    EXPECT_EQ(accountCount(), QList<qint64> {2});
    // The lowest cid belongs to the account added first, so the edited entry kept its place at the
    // front.
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash ORDER BY cid LIMIT 1")), QStringLiteral("招行卡"));
}

TEST_F(CashBatchCreateSheetTest, AFailureAddsNone)
{
    // RAISE(ABORT) undoes just the failing insert. The good account listed before it disappears
    // only if saveAll rolls back the whole batch.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON cash WHEN NEW.name = 'bad' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(CashBatchCreateSheet::saveAll({newCash(QStringLiteral("好"), 1), newCash(QStringLiteral("bad"), 2)}),
                 SqlError);
    EXPECT_EQ(accountCount(), QList<qint64> {0});
    // The same good account goes in on its own, so the failed call left nothing behind that blocks
    // a later save.
    const QList<CashBean> added = CashBatchCreateSheet::saveAll({newCash(QStringLiteral("好"), 1)});
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0].cid);
    EXPECT_EQ(accountCount(), QList<qint64> {1});
}

} // namespace

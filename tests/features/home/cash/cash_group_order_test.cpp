/*
 * Checks on a seeded database that moving an account within its group renumbers the listed
 * accounts from 0 and leaves the unlisted ones alone.
 */
#include "features/home/cash/cash_group_order.h"

#include "core/controllers/cash_controller.h"
#include "core/managers/cash_manager.h"
#include "support/cash_fixture.h"

#include <gtest/gtest.h>

namespace {

class CashGroupOrderTest : public CashPassTest
{
};

// Hidden and archived accounts are not listed, so a drag neither counts
// nor renumbers them.
TEST_F(CashGroupOrderTest, DraggingAnAccountRenumbersOnlyTheListedOnes)
{
    CashGroupBean made;
    made.name = QStringLiteral("银行卡");
    made.sort = 1;
    const CashGroupBean group = manager().updateCashGroup(made);
    for (qint64 cid = 1; cid <= 5; ++cid) {
        CashBean cash = account(cid, 10);
        cash.ctid = *group.cgid;
        // Steps of 10 make untouched rows easy to tell from renumbered ones.
        cash.sort = cid * 10;
        if (cid == 2)
            cash.state = 2;
        if (cid == 4)
            cash.state = 1;
        addAccount(cash);
    }
    startManager();
    const CashController controller;
    EXPECT_EQ(idsOf(CashGroupOrder::listedCashes(controller, group)), (QList<qint64> {1, 3, 5}));
    // The target counts places before the removal: 3 is past the last of three rows, so account 1
    // ends up last.
    EXPECT_EQ(idsOf(CashGroupOrder::moveCash(controller, group, 0, 3)), (QList<qint64> {3, 5, 1}));
    // Accounts 3, 5 and 1 get 0, 1 and 2, while 2 and 4 keep 20 and 40.
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM cash ORDER BY cid")), (QList<qint64> {2, 20, 0, 40, 1}));
}

} // namespace

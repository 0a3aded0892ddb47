#pragma once

#include "common/keyed_timers.h"
#include "common/timer_source.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/manual_timer_source.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

// A reimbursement page in a real, active window of a phone's size.
inline void showInWindow(QWidget &page)
{
    page.resize(420, 640);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    drainEvents();
}

// The reimbursement pages' cases: a fresh database with its key-value table
// read, and no projects cached after the case.
class ReimbursePageFixture : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
    }
    void TearDown() override
    {
        CommonGroupManager::instance().setGroups({});
        FreshDatabaseTest::TearDown();
    }
    // A reimbursable expense of March 2026, in `group` when given.
    static qint64 pendingBill(double amount, int day, std::optional<qint64> group = std::nullopt)
    {
        BillBean bill;
        bill.tid = 20;
        bill.amount = amount;
        bill.canReimbursement = true;
        bill.reimburseGroup = group;
        bill.billTime = QDateTime(QDate(2026, 3, day), QTime(9, 0));
        return saveBill(bill);
    }
};

// Manual timers installed for a whole case, a failed assertion included.
struct ReimburseInstalledTimers
{
    ManualTimerSource source;
    ReimburseInstalledTimers() { TimerSource::setCurrent(&source); }
    ~ReimburseInstalledTimers()
    {
        // No wait may stay behind on a source that is gone.
        KeyedTimers::cancelAll();
        TimerSource::setCurrent(nullptr);
    }
};

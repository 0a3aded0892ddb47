#pragma once

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "support/recording_toasts.h"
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

    RecordingToasts toasts;
};

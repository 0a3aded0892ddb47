#pragma once

#include "common/toast.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"

// A fresh database with the key-value settings loaded, for the settings
// pages and sheets; the toasts they show are kept in `toasts`.
class SettingsDatabaseTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    RecordingToasts toasts;
};

/*
 * Common ground for the subscription cases: SetUp clears the stored preferences after the base
 * setup, and TearDown takes the list controller out of the registry before the base teardown.
 */
#pragma once

#include "core/controllers/page_controller_registry.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "platform/key_value_store.h"
#include "support/manager_test_support.h"
#include "support/scoped_time_zone.h"

// A fresh database in Europe/Berlin with the subscription preferences
// unset; the registered controller goes with the case.
class SubscriptionDatabaseTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        for (const char *key :
             {SubscriptionManagerController::kTabIndexKey, SubscriptionManagerController::kSortTypeKey,
              SubscriptionManagerController::kViewTypeKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        PageControllerRegistry::instance().remove<SubscriptionManagerController>();
        ManagerDatabaseTest::TearDown();
    }
    // As a member it outlives TearDown, so local dates mean Berlin time throughout a case.
    ScopedTimeZone zone {"Europe/Berlin"};
};

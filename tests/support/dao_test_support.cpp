/*
 * Records table announcements with a spy that lives between the base's set-up and teardown.
 * announced() runs the event loop before reading, then empties the spy, so no announcement is
 * listed twice.
 */
#include "support/dao_test_support.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"

void AnnouncingDatabaseTest::SetUp()
{
    FreshDatabaseTest::SetUp();
    spy_ = std::make_unique<QSignalSpy>(&database().changeListener(), &ChangeStream::tableChanged);
}

void AnnouncingDatabaseTest::TearDown()
{
    spy_.reset();
    FreshDatabaseTest::TearDown();
}

QStringList AnnouncingDatabaseTest::announced()
{
    drainEvents();
    QStringList names;
    for (const QList<QVariant> &arguments : std::as_const(*spy_))
        names.append(arguments.first().toString());
    spy_->clear();
    return names;
}

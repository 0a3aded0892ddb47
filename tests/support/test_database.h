#pragma once

#include <gtest/gtest.h>

class AppDatabase;

// Closes whatever database is open, removes the database file and its
// sidecars from the test's temporary application folder, then opens a new,
// seeded database of the current schema through DB::instance().
AppDatabase &openFreshDatabase();

// Removes the database file and its sidecars (the database must be closed).
void removeDatabaseFiles();

// A test that starts on a fresh database and closes it afterwards.
class FreshDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AppDatabase &database() const { return *database_; }

private:
    AppDatabase *database_ = nullptr;
};

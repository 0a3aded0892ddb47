#pragma once

#include <gtest/gtest.h>

// Installed by the test main, so every case of every test executable starts
// as a fresh run of the application would, whatever ran before it in the
// process: no database open and none on disk, an emptied key-value store and
// the profile read back from it (the defaults), managers without cached
// records, only the directories facility registered, no log file. The app's
// state goes back through the same rebinder a restored database uses.
class ProcessStateReset : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;
};

// The platform facilities a test starts with: the XDG directories alone.
void registerTestPlatform();

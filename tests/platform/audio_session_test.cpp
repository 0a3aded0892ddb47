/*
 * Checks that the Linux session only remembers its settings, holds the volume between 0 and 1, and
 * signals real changes.
 */
#include "platform/audio_session.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

TEST(AudioSessionTest, KeepsSettingsInMemoryAndClampsTheVolume)
{
    LinuxAudioSession session;
    QSignalSpy changed(&session, &AudioSession::volumeChanged);

    EXPECT_FALSE(session.configuresSystemSession());
    session.setCategory(AudioSessionCategory::playback);
    EXPECT_EQ(session.category(), AudioSessionCategory::playback);

    // Five calls give three signals: 0.25, then 7.0 as 1.0, then -1.0 as 0.0. The repeated 0.25
    // and the NaN change nothing.
    session.setVolume(0.25);
    session.setVolume(0.25);
    session.setVolume(7.0);
    session.setVolume(-1.0);
    session.setVolume(std::numeric_limits<double>::quiet_NaN());

    EXPECT_EQ(session.volume(), 0.0);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 0.25);
    EXPECT_EQ(changed.at(1).at(0).toDouble(), 1.0);
    EXPECT_EQ(changed.at(2).at(0).toDouble(), 0.0);
}

/*
 * Checks which sources a player accepts, how loading fails and how volumes combine. Players come
 * from a QtAudioPlayer, which may be given an audio session; the session's volume then multiplies
 * the volume of each player made from it. Files are written to a temporary folder, so no real
 * sound is needed.
 */
#include "platform/audio_player.h"

#include "platform/audio_session.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AudioPlayerTest, TakesOnlyLocalFilesAndResources)
{
    struct Case
    {
        QUrl url;
        bool playable;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/opt/sounds/ding.mp3")), true},
        {QUrl(QStringLiteral("qrc:/assets/audio/cuixiang.mp3")), true},
        {QUrl(QStringLiteral("https://example.com/ding.mp3")), false},
        {QUrl(QStringLiteral("rtsp://example.com/stream")), false},
        {QUrl(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SoundPlayer::isPlayableSource(c.url), c.playable) << c.url.toString().toStdString();
}

TEST(AudioPlayerTest, SourcesThatCannotPlayLoadAsFalse)
{
    QtAudioPlayer audio;
    const auto player = audio.createPlayer();
    QTemporaryDir folder;
    const QString garbage = folder.filePath(QStringLiteral("broken.mp3"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A local file that exists passes the source check, so this one can fail only when its content
    // is read as audio.
    file.write(QByteArray(64, 'x'));
    file.close();

    for (const QUrl &source : {QUrl(QStringLiteral("https://example.com/ding.mp3")),
                               QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.mp3"))),
                               QUrl(QStringLiteral("qrc:/no/such/sound.mp3")), QUrl::fromLocalFile(garbage)}) {
        EXPECT_FALSE(awaitTask(player->load(source))) << source.toString().toStdString();
        // A failed load leaves no source behind, so the same player can go on to the next case.
        EXPECT_TRUE(player->source().isEmpty());
        // Playing without a loaded sound does nothing.
        player->play();
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST(AudioPlayerTest, TheSessionVolumeScalesEveryPlayer)
{
    auto session = std::make_shared<LinuxAudioSession>();
    QtAudioPlayer audio(session);
    const auto first = audio.createPlayer();
    const auto second = audio.createPlayer();

    // Player volumes stop at 1.0, so 3.0 is kept as 1.0. With the session at 0.5 the outputs are
    // 1.0 * 0.5 = 0.5 and 0.5 * 0.5 = 0.25. The session changes last, which shows that it reaches
    // players that already exist.
    first->setVolume(3.0);
    second->setVolume(0.5);
    EXPECT_EQ(first->volume(), 1.0);
    session->setVolume(0.5);

    EXPECT_DOUBLE_EQ(first->outputVolume(), 0.5);
    EXPECT_DOUBLE_EQ(second->outputVolume(), 0.25);
    // Without a session a player plays at its own volume.
    const auto alone = QtAudioPlayer().createPlayer();
    // The QtAudioPlayer that made this player was a temporary and is already gone, so a player has
    // to work without its maker.
    alone->setVolume(0.75);
    EXPECT_DOUBLE_EQ(alone->outputVolume(), 0.75);
}

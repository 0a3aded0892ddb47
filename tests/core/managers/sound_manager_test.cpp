/*
 * Drives the sound manager against fake players that note in one shared log what is asked of them,
 * so the tests can count players, loads, stops and plays without an audio device. The tests select
 * a sound by key through the manager singleton, play it, and compare the log with what the manager
 * reports. The plugin has to be registered before a key is selected, because the player is made
 * through it. The last test registers the real player instead, to prove that the shipped files
 * load.
 */
#include "core/managers/sound_manager.h"

#include "support/await_task.h"

#include "common/translation_service.h"
#include "platform/audio_player.h"
#include "platform/platform_registry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the fake players did, shared by all of them.
struct PlayerLog
{
    int created = 0;
    QList<QUrl> loads;
    int stops = 0;
    // The sources of the plays, each from its start (the player's promise).
    QList<QUrl> playedSources;
    // Read at each load, so a test can switch it between two selections.
    bool refuseLoads = false;
};

class FakeSoundPlayer : public SoundPlayer
{
public:
    explicit FakeSoundPlayer(std::shared_ptr<PlayerLog> log)
        : log_(std::move(log))
    {
    }
    // The source is logged before the outcome is decided, so a refused load counts as well. A
    // refusal leaves source_ empty, and a later play() then records nothing.
    QCoro::Task<bool> load(QUrl source) override
    {
        log_->loads.append(source);
        source_ = log_->refuseLoads ? QUrl() : source;
        co_return !log_->refuseLoads;
    }
    QUrl source() const override { return source_; }
    void play() override
    {
        // A play without a source leaves no entry, which lets the tests read an empty
        // playedSources as silence.
        if (!source_.isEmpty())
            log_->playedSources.append(source_);
    }
    void stop() override { ++log_->stops; }
    bool isPlaying() const override { return false; }
    void setVolume(double) override { }
    double volume() const override { return 1; }
    double outputVolume() const override { return 1; }

private:
    std::shared_ptr<PlayerLog> log_;
    QUrl source_;
};

class FakeAudioPlayer : public AudioPlayer
{
public:
    explicit FakeAudioPlayer(std::shared_ptr<PlayerLog> log)
        : log_(std::move(log))
    {
    }
    // Every player shares the plugin's log, so the counts would carry on if the manager made a
    // second one.
    std::unique_ptr<SoundPlayer> createPlayer() override
    {
        ++log_->created;
        return std::make_unique<FakeSoundPlayer>(log_);
    }

private:
    std::shared_ptr<PlayerLog> log_;
};

class SoundManagerTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so the plugin registered here brings a log that
    // starts at zero.
    void SetUp() override { PlatformRegistry::instance().registerPlugin(std::make_shared<FakeAudioPlayer>(log)); }

    static SoundManager &sounds() { return SoundManager::instance(); }
    static void select(const QString &key) { awaitTask(sounds().loadSound(key)); }
    static void play() { awaitTask(sounds().play()); }

    // Shared ownership keeps the log valid for a player that still exists after the fixture is
    // gone.
    std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
};

QUrl asset(const char *file)
{
    return QUrl(QStringLiteral("qrc:/assets/audio/") + QLatin1String(file));
}

} // namespace

TEST_F(SoundManagerTest, TheSevenSoundsInOrder)
{
    struct Case
    {
        // Key and file name are separate: the key "gangping" belongs to gangqing.mp3, and lookups
        // go by the key.
        const char *key;
        const char *path;
        const char *title;
        const char *english;
    };
    const Case cases[] = {
        {"cuixiang", "audio/cuixiang.mp3", "脆响", "Crisp"}, {"gangping", "audio/gangqing.mp3", "钢琴音", "Piano"},
        {"huopo", "audio/huopo.mp3", "活泼", "Lively"},      {"katong", "audio/katong.mp3", "卡通", "Cartoon"},
        {"muyu", "audio/muyu.mp3", "木鱼", "Wooden fish"},   {"shuihua", "audio/shuihua.mp3", "水滴", "Water drop"},
        {"shuiling", "audio/shuiling.mp3", "叮", "Ding"},
    };
    QList<AudioBean> table = sounds().sounds();
    // Ends the test on a mismatch, because the loops below index cases by the position in the
    // table.
    ASSERT_EQ(table.size(), std::size(cases));
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(table[i],
                  (AudioBean {QString::fromUtf8(c.path), QString::fromUtf8(c.title), QString::fromUtf8(c.key)}));
        // Every sound is shipped.
        const QUrl source = SoundManager::assetSource(table[i].path);
        // QFile takes the resource form ":/assets/..." and not a qrc URL, hence the colon before
        // the URL's path.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":") + source.path())) << source.toString().toStdString();
    }

    // Titles follow the language at the time they are shown.
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    // Fetched again, because the first list holds titles made before the language changed.
    table = sounds().sounds();
    for (qsizetype i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].title, QString::fromUtf8(cases[i].english));
        EXPECT_EQ(sounds().soundName(QString::fromUtf8(cases[i].key)), QString::fromUtf8(cases[i].english));
    }
    EXPECT_EQ(sounds().soundName(QStringLiteral("gangqing")), QString()) << "a file name is not a key";
    EXPECT_EQ(sounds().soundName(QString()), QString());
}

TEST_F(SoundManagerTest, TheKeysAssetIsLoadedOnceAndPlayedFromTheStart)
{
    // The table names mp3 paths, while the asset that gets loaded ends in wav.
    EXPECT_EQ(SoundManager::assetSource(QStringLiteral("audio/gangqing.mp3")), asset("gangqing.wav"));

    select(QStringLiteral("gangping"));
    select(QStringLiteral("gangping"));
    // The second selection of the same key made no new player and caused no second load.
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(log->loads, QList<QUrl> {asset("gangqing.wav")});
    EXPECT_EQ(sounds().selectedSound(), QStringLiteral("gangping"));
    EXPECT_TRUE(sounds().isLoaded());

    play();
    play(); // again while the first still plays: from the start once more
    EXPECT_EQ(log->playedSources, (QList<QUrl> {asset("gangqing.wav"), asset("gangqing.wav")}));

    // Another sound reuses the player.
    select(QStringLiteral("muyu"));
    play();
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(log->playedSources.last(), asset("muyu.wav"));
}

TEST_F(SoundManagerTest, NothingPlaysWithoutASelection)
{
    play();
    EXPECT_EQ(log->created, 0) << "no player is made for nothing";

    select(QStringLiteral("shuiling"));
    // Taken after the first selection, so that stops made along the way do not count; the check is
    // on the difference of one.
    const int stopsBefore = log->stops;
    select(QString());
    EXPECT_EQ(log->stops, stopsBefore + 1) << "the empty key stops the player";
    EXPECT_EQ(sounds().selectedSound(), std::nullopt);
    play();
    EXPECT_TRUE(log->playedSources.isEmpty());

    // A key not in the table selects none.
    select(QStringLiteral("huopo"));
    // A valid key goes first, so that there is a selection for the unknown key to clear.
    select(QStringLiteral("no-such-sound"));
    EXPECT_EQ(sounds().selectedSound(), std::nullopt);
    play();
    EXPECT_TRUE(log->playedSources.isEmpty());
}

TEST_F(SoundManagerTest, AFailedLoadClearsTheSelectionAndIsTriedAgain)
{
    log->refuseLoads = true;
    select(QStringLiteral("katong"));
    EXPECT_EQ(sounds().selectedSound(), std::nullopt);
    EXPECT_FALSE(sounds().isLoaded());
    play();
    EXPECT_TRUE(log->playedSources.isEmpty());

    log->refuseLoads = false;
    select(QStringLiteral("katong"));
    // One refused attempt plus one new one. Had the failed key been remembered as loaded, the
    // count would stay at 1.
    EXPECT_EQ(log->loads.size(), 2);
    play();
    EXPECT_EQ(log->playedSources, QList<QUrl> {asset("katong.wav")});

    // Without an audio facility nothing reaches the caller.
    sounds().reset();
    PlatformRegistry::instance().clear();
    EXPECT_NO_THROW(select(QStringLiteral("cuixiang")));
    EXPECT_EQ(sounds().selectedSound(), std::nullopt);
    EXPECT_NO_THROW(play());
}

TEST_F(SoundManagerTest, TheShippedSoundsDecode)
{
    // The real player: every shipped file is one the system can play.
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtAudioPlayer>());
    for (const AudioBean &sound : sounds().sounds()) {
        // Without the reset, isLoaded() could still answer for the sound of the previous pass.
        sounds().reset();
        select(sound.key);
        EXPECT_TRUE(sounds().isLoaded()) << sound.key.toStdString();
    }
    sounds().reset();
}

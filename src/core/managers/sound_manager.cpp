/*
 * Chooses one sound from a fixed table, loads it into a single player and plays it on request. A
 * key passes from loadSound to load, which finds its row, turns the row's path into a bundled file
 * and awaits the player. Since loads can overlap, each one notes the value of selection_ at its
 * start and records its outcome only if that value is still current.
 */
#include "core/managers/sound_manager.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "platform/audio_player.h"
#include "platform/platform_registry.h"

#include <algorithm>

SoundManager &SoundManager::instance()
{
    static SoundManager manager;
    return manager;
}

SoundManager::SoundManager()
    : sounds_ {
        {QStringLiteral("audio/cuixiang.mp3"), QStringLiteral("脆响"), QStringLiteral("cuixiang")},
        {QStringLiteral("audio/gangqing.mp3"), QStringLiteral("钢琴音"), QStringLiteral("gangping")},
        {QStringLiteral("audio/huopo.mp3"), QStringLiteral("活泼"), QStringLiteral("huopo")},
        {QStringLiteral("audio/katong.mp3"), QStringLiteral("卡通"), QStringLiteral("katong")},
        {QStringLiteral("audio/muyu.mp3"), QStringLiteral("木鱼"), QStringLiteral("muyu")},
        {QStringLiteral("audio/shuihua.mp3"), QStringLiteral("水滴"), QStringLiteral("shuihua")},
        {QStringLiteral("audio/shuiling.mp3"), QStringLiteral("叮"), QStringLiteral("shuiling")},
    }
{
}

// Defined here because the header only forward-declares SoundPlayer, and unique_ptr needs the
// complete type to delete it.
SoundManager::~SoundManager() = default;

QCoro::Task<> SoundManager::loadSound(QString key)
{
    if (key.isEmpty()) {
        // Outdates a load still awaiting the player, so it cannot bring a selection back after it
        // was cleared.
        ++selection_;
        selected_.reset();
        loaded_ = false;
        if (player_)
            player_->stop();
        co_return;
    }
    if (selected_ == key)
        co_return;
    co_await load(std::move(key));
}

// The key is taken by value because it is used again after the await; play passes *selected_,
// which another call may clear meanwhile.
QCoro::Task<> SoundManager::load(QString key)
{
    const quint64 selection = ++selection_;
    const auto sound
        = std::find_if(sounds_.cbegin(), sounds_.cend(), [&](const AudioBean &entry) { return entry.key == key; });
    if (sound == sounds_.cend()) {
        selected_.reset();
        loaded_ = false;
        co_return;
    }
    bool loaded = false;
    try {
        SoundPlayer &target = player();
        target.stop();
        loaded = co_await target.load(assetSource(sound->path));
        if (!loaded)
            logError(QStringLiteral("loadSound"), QStringLiteral("cannot load %1").arg(sound->path));
    } catch (const std::exception &error) {
        logError(QStringLiteral("loadSound"), error);
    }
    // With two loads numbered 5 and 6, number 5 stops here even if it finishes last, failed or
    // not, and leaves the fields to number 6.
    if (selection != selection_)
        co_return;
    if (loaded)
        selected_ = key;
    else
        selected_.reset();
    loaded_ = loaded;
}

QCoro::Task<> SoundManager::play()
{
    if (!selected_)
        co_return;
    try {
        if (!loaded_)
            co_await load(*selected_);
        if (loaded_ && player_)
            player_->play();
    } catch (const std::exception &error) {
        logError(QStringLiteral("play"), error);
    }
}

QString SoundManager::soundName(const QString &key) const
{
    for (const AudioBean &sound : sounds_) {
        if (sound.key == key)
            return translate(sound.title);
    }
    return QString();
}

QList<AudioBean> SoundManager::sounds() const
{
    // Translates a copy, so sounds_ keeps the source texts that later lookups need after a
    // language change.
    QList<AudioBean> shown = sounds_;
    for (AudioBean &sound : shown)
        sound.title = translate(sound.title);
    return shown;
}

QUrl SoundManager::assetSource(const QString &path)
{
    QString file = path;
    // "audio/muyu.mp3" loses its last 4 characters and gains ".wav"; a path with another ending is
    // kept as it is.
    if (file.endsWith(QLatin1String(".mp3")))
        file = file.chopped(4) + QStringLiteral(".wav");
    return QUrl(QStringLiteral("qrc:/assets/") + file);
}

void SoundManager::reset()
{
    ++selection_;
    selected_.reset();
    loaded_ = false;
    player_.reset();
}

SoundPlayer &SoundManager::player()
{
    // When creation yields nothing, player_ stays empty and the next call asks the platform again.
    if (!player_)
        player_ = PlatformRegistry::instance().get<AudioPlayer>().createPlayer();
    if (!player_)
        throw StateError(QStringLiteral("the audio player made no player"));
    return *player_;
}

/*
 * Plays short sounds from local files and resources, with a QMediaPlayer and an output for each
 * player. load() waits until the media status settles and sets source_ only on success, and play()
 * takes a non-empty source_ as the sign that a sound is ready. The output volume is recomputed
 * when either the player's or the session's volume changes.
 */
#include "platform/audio_player.h"

#include "platform/audio_session.h"

#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Limits each wait for a status change, not the load as a whole.
constexpr auto kLoadTimeout = std::chrono::seconds(10);

bool sourceExists(const QUrl &source)
{
    if (source.isLocalFile())
        return QFileInfo(source.toLocalFile()).isFile();
    // QFile names resources with a colon, so "qrc:/a.wav" is looked up as ":/a.wav".
    return QFile::exists(QStringLiteral(":") + source.path());
}

// Settled means that waiting longer is pointless, not that loading worked: load() still sorts out
// InvalidMedia and NoMedia.
bool isSettled(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
    case QMediaPlayer::NoMedia:
        return true;
    default:
        return false;
    }
}

class QtSoundPlayer : public SoundPlayer
{
public:
    explicit QtSoundPlayer(std::shared_ptr<AudioSession> session)
        : session_(std::move(session))
    {
        player_.setAudioOutput(&output_);
        if (session_)
            connect(session_.get(), &AudioSession::volumeChanged, this, [this] { applyVolume(); });
        applyVolume();
    }

    // Qt 6.4's GStreamer player, destroyed with a source loaded, tears its
    // pipeline down after part of itself is gone; without a source it
    // destroys cleanly.
    ~QtSoundPlayer() override { player_.setSource(QUrl()); }

    QCoro::Task<bool> load(QUrl source) override
    {
        // The player may be destroyed while load() is suspended, so `self` is tested after each
        // wait before a member is touched.
        QPointer<QtSoundPlayer> self(this);
        player_.stop();
        // Cleared before the wait, so play() does nothing while a new sound is loading.
        source_ = QUrl();
        if (!isPlayableSource(source) || !sourceExists(source)) {
            player_.setSource(QUrl());
            co_return false;
        }
        player_.setSource(source);
        while (self && !isSettled(player_.mediaStatus())) {
            const auto changed = co_await qCoro(&player_, &QMediaPlayer::mediaStatusChanged, kLoadTimeout);
            if (!changed)
                break;
        }
        if (!self)
            co_return false;
        const auto status = player_.mediaStatus();
        // A status still unsettled here means the wait timed out, which counts as a failure.
        if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::NoMedia || !isSettled(status)) {
            player_.setSource(QUrl());
            co_return false;
        }
        source_ = source;
        co_return true;
    }

    QUrl source() const override { return source_; }

    void play() override
    {
        if (source_.isEmpty())
            return;
        // Going back to 0 makes a sound that is still playing start over.
        player_.setPosition(0);
        player_.play();
    }

    void stop() override { player_.stop(); }
    bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }

    void setVolume(double volume) override
    {
        if (std::isnan(volume))
            return;
        volume_ = std::clamp(volume, 0.0, 1.0);
        applyVolume();
    }

    double volume() const override { return volume_; }
    double outputVolume() const override { return output_.volume(); }

private:
    // A player at 0.5 in a session at 0.4 sounds at 0.2. volume_ keeps the 0.5, so later session
    // changes scale from it; without a session the factor is 1.
    void applyVolume() { output_.setVolume(float(volume_ * (session_ ? session_->volume() : 1.0))); }

    std::shared_ptr<AudioSession> session_;
    // The output outlives the player that points at it.
    QAudioOutput output_;
    QMediaPlayer player_;
    QUrl source_;
    double volume_ = 1.0;
};

} // namespace

// Judges the form of the URL alone; load() checks separately that the file exists.
bool SoundPlayer::isPlayableSource(const QUrl &source)
{
    if (!source.isValid())
        return false;
    if (source.isLocalFile())
        return !source.toLocalFile().isEmpty();
    return source.scheme() == QStringLiteral("qrc") && !source.path().isEmpty();
}

QtAudioPlayer::QtAudioPlayer(std::shared_ptr<AudioSession> session)
    : session_(std::move(session))
{
}

std::unique_ptr<SoundPlayer> QtAudioPlayer::createPlayer()
{
    return std::make_unique<QtSoundPlayer>(session_);
}

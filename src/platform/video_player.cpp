/*
 * Checks a source's scheme and plays it in a widget that joins a media player, a video surface and
 * an audio output. createView refuses unsupported sources, then the view's constructor wires the
 * player and loads the source; playback waits for play(). State changes and errors of the player
 * come out as the view's own signals.
 */
#include "platform/video_player.h"

#include "common/errors.h"
#include "platform/audio_player.h"
#include "platform/url_launcher.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVBoxLayout>
#include <QVideoWidget>

VideoPlayerView::VideoPlayerView(const QUrl &source, QWidget *parent)
    : QWidget(parent)
    , source_(source)
    , videoWidget_(new QVideoWidget(this))
    , audioOutput_(new QAudioOutput(this))
    , player_(new QMediaPlayer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(videoWidget_);
    player_->setVideoOutput(videoWidget_);
    player_->setAudioOutput(audioOutput_);
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { Q_EMIT playingChanged(state == QMediaPlayer::PlayingState); });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &reason) { Q_EMIT failed(reason); });
    // Set last, so that an error raised while loading already finds the outputs and signal
    // connections in place.
    player_->setSource(source_);
}

VideoPlayerView::~VideoPlayerView()
{
    // Stop before the outputs go, so that no frame reaches a deleted widget.
    player_->stop();
    player_->setVideoOutput(nullptr);
}

void VideoPlayerView::play()
{
    player_->play();
}

void VideoPlayerView::pause()
{
    player_->pause();
}

void VideoPlayerView::stop()
{
    player_->stop();
}

// False when paused as well as when stopped.
bool VideoPlayerView::isPlaying() const
{
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

bool VideoPlayer::isPlayableSource(const QUrl &source)
{
    return SoundPlayer::isPlayableSource(source) || isWebAddress(source);
}

VideoPlayerView *QtVideoPlayer::createView(const QUrl &source, QWidget *parent)
{
    // The only check of the source: the view's constructor loads whatever it is given.
    if (!isPlayableSource(source))
        throw ArgumentError(QStringLiteral("Video source of scheme \"%1\" is not played").arg(source.scheme()));
    return new VideoPlayerView(source, parent);
}

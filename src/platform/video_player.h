#pragma once

#include "platform/platform_plugin.h"

#include <QUrl>
#include <QWidget>

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

// A video area with its player; plays one source. The widget owns both.
class VideoPlayerView : public QWidget
{
    Q_OBJECT
public:
    VideoPlayerView(const QUrl &source, QWidget *parent);
    ~VideoPlayerView() override;

    QUrl source() const { return source_; }
    QMediaPlayer *player() const { return player_; }
    QVideoWidget *videoWidget() const { return videoWidget_; }

    void play();
    void pause();
    void stop();
    bool isPlaying() const;

Q_SIGNALS:
    void playingChanged(bool playing);
    // The source could not be played; the text is the system's reason.
    void failed(const QString &reason);

private:
    QUrl source_;
    QVideoWidget *videoWidget_;
    QAudioOutput *audioOutput_;
    QMediaPlayer *player_;
};

// Video playback for the tutorial videos.
class VideoPlayer : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("video_player"); }

    // Whether the source is one a view plays: "http", "https", local files
    // and "qrc:" resources.
    static bool isPlayableSource(const QUrl &source);

    // A view for `source`, owned by `parent`, loaded and not yet playing;
    // throws ArgumentError for a source isPlayableSource refuses.
    virtual VideoPlayerView *createView(const QUrl &source, QWidget *parent) = 0;
};

// QMediaPlayer drawing into a QVideoWidget.
class QtVideoPlayer : public VideoPlayer
{
public:
    VideoPlayerView *createView(const QUrl &source, QWidget *parent) override;
};

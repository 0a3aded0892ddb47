#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>

class AudioSession;

// One player of short sounds (the record sounds). Sources are local files
// ("file:" URLs) and the application's resources ("qrc:" URLs); anything else is
// refused.
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads `source`; true when it is ready to play. A refused or missing
    // source, or one the system cannot decode, gives false and leaves the
    // player without a source.
    virtual QCoro::Task<bool> load(QUrl source) = 0;
    virtual QUrl source() const = 0;
    // Plays the loaded sound from its start; restarts a sound still playing.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // 0 to 1, clamped; scaled further by the audio session's volume.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    // What the sound plays at: the player's volume times the session's.
    virtual double outputVolume() const = 0;

    // Whether the player takes `source` at all: a local file or a resource.
    static bool isPlayableSource(const QUrl &source);
};

// Audio playback for the application's sounds.
class AudioPlayer : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("audio_player"); }

    // The caller owns the player (no parent).
    virtual std::unique_ptr<SoundPlayer> createPlayer() = 0;
};

// QMediaPlayer with a QAudioOutput per player. The session, when given,
// scales every player's volume.
class QtAudioPlayer : public AudioPlayer
{
public:
    explicit QtAudioPlayer(std::shared_ptr<AudioSession> session = nullptr);

    std::unique_ptr<SoundPlayer> createPlayer() override;

private:
    std::shared_ptr<AudioSession> session_;
};

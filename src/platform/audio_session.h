#pragma once

#include "platform/platform_plugin.h"

#include <QObject>

// What the application's sounds are for, as a system with audio sessions
// would use it to mix them with other programs' sound.
enum class AudioSessionCategory { ambient, soloAmbient, playback, record, playAndRecord, multiRoute };

// The audio playback configuration that the audio player follows. Systems
// with audio sessions route, mix and duck by these values; the volume scales
// every player of the application.
class AudioSession : public QObject, public PlatformPlugin
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString registrationKey() const override { return QStringLiteral("audio_session"); }

    virtual void setCategory(AudioSessionCategory category) = 0;
    virtual AudioSessionCategory category() const = 0;

    // 0 (silent) to 1 (full); values outside are clamped.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;

    // Whether the settings reach a system-wide audio session beyond the
    // application's own players.
    virtual bool configuresSystemSession() const = 0;

Q_SIGNALS:
    void volumeChanged(double volume);
};

// Linux has no per-application audio session: the settings stay in memory,
// the volume is applied to the application's players, and nothing else is
// configured.
class LinuxAudioSession : public AudioSession
{
    Q_OBJECT
public:
    using AudioSession::AudioSession;

    void setCategory(AudioSessionCategory category) override { category_ = category; }
    AudioSessionCategory category() const override { return category_; }
    void setVolume(double volume) override;
    double volume() const override { return volume_; }
    bool configuresSystemSession() const override { return false; }

private:
    AudioSessionCategory category_ = AudioSessionCategory::ambient;
    double volume_ = 1.0;
};

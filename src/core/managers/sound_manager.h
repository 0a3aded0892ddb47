#pragma once

#include "core/beans/audio_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class SoundPlayer;

// The record sound: the table of the seven sounds, the selected one loaded
// into one player (made on first need and kept), and `play`. Sound failures
// never reach the callers: a load that fails clears the selection, so a later
// `loadSound` of the same key tries again.
class SoundManager
{
public:
    static SoundManager &instance();
    ~SoundManager();

    // Selects and loads a sound; the empty key selects none and stops the
    // player. The key already selected changes nothing; a key not in the table
    // selects none.
    QCoro::Task<> loadSound(QString key);
    // Plays the selected sound from its start (again from the start while it
    // still plays); nothing without a selection.
    QCoro::Task<> play();

    // The translated display name of a sound; empty for a key not in the table.
    QString soundName(const QString &key) const;
    // The table in its order, titles translated into the current language.
    QList<AudioBean> sounds() const;

    std::optional<QString> selectedSound() const { return selected_; }
    bool isLoaded() const { return loaded_; }

    // The bundled file that plays an asset path. The sounds shipped are WAV
    // files under the assets' names: "audio/x.mp3" plays
    // "qrc:/assets/audio/x.wav".
    static QUrl assetSource(const QString &path);

    // Forgets the selection and the player, as at the first start (tests
    // start each case from here).
    void reset();

private:
    SoundManager();
    QCoro::Task<> load(QString key);
    SoundPlayer &player();

    std::unique_ptr<SoundPlayer> player_;
    std::optional<QString> selected_;
    bool loaded_ = false;
    // Titles are the source texts; they are translated when shown, since the
    // table is built before the translations are installed.
    QList<AudioBean> sounds_;
    // Raised by every selection: a load that finishes after a later selection
    // leaves that one in force.
    quint64 selection_ = 0;
};

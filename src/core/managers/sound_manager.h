#pragma once

#include <QString>

// The sound played when a bill is recorded.
class SoundManager
{
public:
    static SoundManager &instance();

    // Selects the named sound; an empty name clears it. There is no player
    // yet, so nothing is loaded or played.
    void loadSound(const QString &name);
    QString currentSound() const { return current_; }

private:
    SoundManager() = default;
    QString current_;
};

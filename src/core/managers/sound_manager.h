#pragma once

#include <QString>

// The sound played when a bill is recorded.
class SoundManager
{
public:
    static SoundManager &instance();

    // Loads the named sound; an empty name stops and clears it.
    void loadSound(const QString &name);
    QString currentSound() const { return current_; }

private:
    SoundManager() = default;
    QString current_;
};

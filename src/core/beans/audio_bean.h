#pragma once

#include <QString>

// One record sound.
struct AudioBean
{
    QString path; // the asset's path below the assets folder ("audio/muyu.mp3")
    QString title; // the display name
    QString key; // what the desktop settings store

    bool operator==(const AudioBean &) const = default;
};

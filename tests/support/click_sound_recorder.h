#pragma once

#include "platform/haptics.h"
#include "platform/platform_registry.h"
#include "widgets/press_feedback.h"

#include <QString>
#include <QStringList>

#include <memory>

// Records, in order, what the common controls do when pressed: each click
// sound start as "sound", each haptic tick as "tick" and each firmer knock as
// "impact", into a log the case
// also writes its own actions to. Restores the real sound manager and the desktop's haptics at the end.
class ClickSoundRecorder
{
public:
    ClickSoundRecorder()
    {
        PressFeedback::setClickSoundStarter([this] { events.append(QStringLiteral("sound")); });
        auto haptics = std::make_shared<RecordingHaptics>();
        haptics->events = &events;
        PlatformRegistry::instance().registerPlugin(haptics);
    }
    ~ClickSoundRecorder()
    {
        PressFeedback::setClickSoundStarter({});
        // The recording facility writes into this recorder: a desktop one
        // takes its place before the recorder goes.
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableHaptics>());
    }
    ClickSoundRecorder(const ClickSoundRecorder &) = delete;
    ClickSoundRecorder &operator=(const ClickSoundRecorder &) = delete;

    int sounds() const { return int(events.count(QStringLiteral("sound"))); }

    // What happened, oldest first; the case appends its own entries.
    QStringList events;

private:
    class RecordingHaptics : public Haptics
    {
    public:
        void lightImpact() override { events->append(QStringLiteral("tick")); }
        void mediumImpact() override { events->append(QStringLiteral("impact")); }
        QStringList *events = nullptr;
    };
};

#pragma once

#include <QString>

// One facility of the operating system that the application reaches through
// the host's registration (directories, windows, dialogs, media, ...). Each
// facility is an interface; the host registers the implementation, tests
// register fakes.
class PlatformPlugin
{
public:
    virtual ~PlatformPlugin();

    // The key the host registers the facility under; unique per facility.
    virtual QString registrationKey() const = 0;

    // False where this system has no such facility; callers then behave as
    // the facility does when it is unavailable.
    virtual bool isAvailable() const { return true; }
};

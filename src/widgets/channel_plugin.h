#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The library's end of the host channel "com.fernquay/channel". Calls are
// answered at once by the host's handler; a failure of the first three
// reaches the caller.
class ChannelPlugin
{
public:
    // The system's time zone ("Asia/Shanghai"); none when the host answers
    // nothing.
    static std::optional<QString> getTimeZoneName();
    static void hideOtherApplications();
    static void unhideAllApplications();
    // The recognised lines of the picture at `path`, in reading order; none
    // on any failure (said on the debug console).
    static std::optional<QStringList> recognizeText(const QString &path);
};

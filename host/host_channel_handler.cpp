/*
 * Connects the host channel to a HostPlatformOperations object: installHostChannel() sets the
 * handler, which passes each call to handleHostChannelCall() to be matched by method name.
 */
#include "host_channel_handler.h"

#include <QTimeZone>

QString LinuxHostPlatformOperations::currentTimeZoneId() const
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // Never null: a system without a configured zone runs on UTC.
    return id.isEmpty() ? QStringLiteral("UTC") : QString::fromLatin1(id);
}

MethodResult handleHostChannelCall(const MethodCall &call, HostPlatformOperations &operations)
{
    if (call.method == QLatin1String("getTimeZoneName"))
        return MethodResult::success(operations.currentTimeZoneId());
    if (call.method == QLatin1String("hideOtherApplications")) {
        operations.hideOtherApplications();
        return MethodResult::success();
    }
    if (call.method == QLatin1String("unhideAllApplications")) {
        operations.unhideAllApplications();
        return MethodResult::success();
    }
    return MethodResult::notImplemented();
}

void installHostChannel(HostPlatformOperations &operations)
{
    // The lambda holds a reference, not a copy, so the operations object must outlive the handler.
    // In main() it is a local that lasts until the event loop has ended.
    NativeChannels::instance().setHandler(
        kHostChannelName, [&operations](const MethodCall &call) { return handleHostChannelCall(call, operations); });
}

/*
 * Routes named method calls to the handler installed for a channel and turns the answers into
 * values or exceptions. send looks the handler up and returns its raw result; invokeMethod builds
 * on it and gives each kind of failure its own exception type.
 */
#include "platform/native_channel.h"

MissingImplementationError::MissingImplementationError(const QString &channel, const QString &method)
    : std::runtime_error(QStringLiteral("No implementation found for method %1 on channel %2")
                             .arg(method, channel)
                             .toStdString())
{
}

MissingPluginError::MissingPluginError(const QString &channel, const QString &method)
    : std::runtime_error(QStringLiteral("No plugin handles method %1 on channel %2").arg(method, channel).toStdString())
{
}

PlatformCallError::PlatformCallError(const QString &code, const QString &message)
    : std::runtime_error(QStringLiteral("%1: %2").arg(code, message).toStdString())
    , code_(code)
{
}

NativeChannels &NativeChannels::instance()
{
    static NativeChannels channels;
    return channels;
}

void NativeChannels::setHandler(const QString &channel, Handler handler)
{
    // An empty handler removes the entry instead of being stored, so send never calls an empty
    // std::function, which would throw std::bad_function_call. A second handler for a channel
    // replaces the first.
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

void NativeChannels::removeHandler(const QString &channel)
{
    handlers_.remove(channel);
}

bool NativeChannels::hasHandler(const QString &channel) const
{
    return handlers_.contains(channel);
}

MethodResult NativeChannels::send(const QString &channel, const MethodCall &call) const
{
    const auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd())
        throw MissingPluginError(channel, call.method);
    return (*it)(call);
}

QVariant NativeChannels::invokeMethod(const QString &channel, const QString &method, const QVariant &arguments) const
{
    const MethodResult result = send(channel, MethodCall {method, arguments});
    switch (result.kind) {
    case MethodResult::Kind::Value:
        return result.value;
    case MethodResult::Kind::NotImplemented:
        throw MissingImplementationError(channel, method);
    case MethodResult::Kind::Error:
        // Leaves the switch for the throw below, so the function cannot end without a value or an
        // exception.
        break;
    }
    throw PlatformCallError(result.errorCode, result.errorMessage);
}

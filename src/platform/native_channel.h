#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

// A call on a named channel between the application library and the host
// program. Values cross by copy; nothing is shared.
struct MethodCall
{
    QString method;
    QVariant arguments;
};

// What the host answers: a value (possibly null), an error, or that it has no
// such method.
struct MethodResult
{
    enum class Kind { Value, Error, NotImplemented };

    Kind kind = Kind::Value;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodResult success(QVariant value = {}) { return {Kind::Value, std::move(value), {}, {}}; }
    static MethodResult notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }
    static MethodResult error(QString code, QString message = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
};

// The host answered that it has no such method.
class MissingImplementationError : public std::runtime_error
{
public:
    explicit MissingImplementationError(const QString &channel, const QString &method);
};

// No handler is installed for the channel.
class MissingPluginError : public std::runtime_error
{
public:
    explicit MissingPluginError(const QString &channel, const QString &method);
};

// The host's handler failed the call with an error answer.
class PlatformCallError : public std::runtime_error
{
public:
    PlatformCallError(const QString &code, const QString &message);
    const QString &code() const { return code_; }

private:
    QString code_;
};

// The method channels the host has opened, by name. Handlers answer
// synchronously, on the main thread.
class NativeChannels
{
public:
    using Handler = std::function<MethodResult(const MethodCall &)>;

    static NativeChannels &instance();

    void setHandler(const QString &channel, Handler handler);
    void removeHandler(const QString &channel);
    bool hasHandler(const QString &channel) const;

    // The raw answer; throws MissingPluginError when nobody handles `channel`.
    MethodResult send(const QString &channel, const MethodCall &call) const;
    // The answer's value; throws for the not-implemented and error answers.
    QVariant invokeMethod(const QString &channel, const QString &method, const QVariant &arguments = {}) const;

private:
    NativeChannels() = default;
    QHash<QString, Handler> handlers_;
};

// The name of the channel the host program answers.
inline const QString kHostChannelName = QStringLiteral("com.fernquay/channel");

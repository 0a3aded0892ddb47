#pragma once

#include <QString>

#include <stdexcept>

// A failure the user is told about. The message is the Chinese source text;
// the catching caller translates it and shows it in a toast or tip dialog.
class AppException : public std::runtime_error
{
public:
    explicit AppException(const QString &message);

    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// An operation called while its object is not in a state that allows it
// (a database used before it was opened, a record without its id).
class StateError : public std::logic_error
{
public:
    explicit StateError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

// A value of the wrong kind where a typed value was expected (JSON forms).
class TypeError : public std::runtime_error
{
public:
    explicit TypeError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

// Text that does not parse in the expected form (dates, numbers, encodings).
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

// A caller passed a value outside what the operation accepts.
class ArgumentError : public std::invalid_argument
{
public:
    explicit ArgumentError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

// The text of any caught exception, for log lines and messages.
QString errorText(const std::exception &error);

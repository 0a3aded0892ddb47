/*
 * Builds the exception types by storing each message as UTF-8 in its standard base class, so
 * what() serves it to a handler that knows only std::exception.
 */
#include "common/errors.h"

AppException::AppException(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

StateError::StateError(const QString &message)
    : std::logic_error(message.toStdString())
{
}

TypeError::TypeError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

FormatError::FormatError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

ArgumentError::ArgumentError(const QString &message)
    : std::invalid_argument(message.toStdString())
{
}

QString errorText(const std::exception &error)
{
    // AppException keeps its own QString, returned here without a round trip through UTF-8.
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

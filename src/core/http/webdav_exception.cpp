/*
 * Formats message and status in one helper that serves both the runtime_error text and toString(),
 * so what() and toString() are built by the same rule.
 */
#include "core/http/webdav_exception.h"

namespace {

QString webDavExceptionText(const QString &message, int statusCode)
{
    return QStringLiteral("WebDavException: %1 (Status Code: %2)").arg(message).arg(statusCode);
}

} // namespace

WebDavException::WebDavException(const QString &message, int statusCode)
    : std::runtime_error(webDavExceptionText(message, statusCode).toStdString())
    , message_(message)
    , statusCode_(statusCode)
{
}

QString WebDavException::toString() const
{
    return webDavExceptionText(message_, statusCode_);
}

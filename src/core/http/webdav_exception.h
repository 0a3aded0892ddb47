#pragma once

#include <QString>

#include <stdexcept>

// A WebDAV answer whose status the operation does not accept.
class WebDavException : public std::runtime_error
{
public:
    WebDavException(const QString &message, int statusCode);

    const QString &message() const { return message_; }
    int statusCode() const { return statusCode_; }
    // "WebDavException: <message> (Status Code: <status>)"
    QString toString() const;

private:
    QString message_;
    int statusCode_;
};

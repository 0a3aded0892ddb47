#pragma once

#include <QByteArray>
#include <QString>

// The AES Crypt file format, version 2: AES-256-CBC with a data key wrapped
// under a key derived from the password, and HMAC-SHA256 over the wrapped key
// and over the data. Whole files are handled in memory.
class AesCryptFile
{
public:
    // The format's own text for the "CREATED_BY" extension.
    static constexpr const char *kCreatedBy = "PimoDesktop AesCryptFile";

    // The complete file for `plain`; fresh vectors and data key every call.
    static QByteArray encrypt(const QByteArray &plain, const QString &password);
    // The plain bytes of a complete file. Throws FormatError for another
    // format or version, a damaged or truncated file and a wrong password.
    static QByteArray decrypt(const QByteArray &file, const QString &password);
};

#pragma once

#include "common/errors.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The readers under test refuse bad input with the project's own exception
// types; anything else that escapes (a library's exception, a crash, a
// sanitizer report) is a finding.
template<typename Read> void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const TypeError &) {
    } catch (const FormatError &) {
    } catch (const ArgumentError &) {
    }
}

inline std::string_view textOf(const std::uint8_t *data, std::size_t size)
{
    return std::string_view(reinterpret_cast<const char *>(data), size);
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Qt's warnings about bad input ("QBuffer::seek: Invalid pos") are expected
// here and would only slow the runs down.
inline const bool kQuietQt = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return true;
}();

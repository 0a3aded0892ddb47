#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>
#include <string>

// gtest finds these by argument-dependent lookup, so a failed comparison of
// texts shows the texts (also inside optionals and lists) rather than the
// object's bytes. Every test file sees them through the suites' precompiled
// headers; they must be the same in every file that prints these types.
QT_BEGIN_NAMESPACE

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    // Escaped as gtest prints a std::string: binary contents stay readable.
    std::string escaped;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            escaped += c;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    *out << '"' << escaped << '"';
}

QT_END_NAMESPACE

#pragma once

#include <QString>

// Lower-case hexadecimal MD5 of the text's UTF-8 bytes (32 characters).
QString generateMD5(const QString &text);

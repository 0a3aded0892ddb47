#pragma once

#include <QString>

// Whether `text` is an e-mail address the sign-in accepts: a local part
// (dot-joined runs free of the address's special characters, or a quoted
// text), the at sign, and a domain (an IPv4 address in brackets, or
// dot-ended labels and a last label of at least two ASCII letters), and
// nothing around them.
bool isValidEmail(const QString &text);

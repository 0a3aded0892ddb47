#pragma once

#include <QString>

// `length` characters over the URL-safe alphabet
// "_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", drawn
// from the system's secure random source.
QString randomId(int length = 21);

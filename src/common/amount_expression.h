#pragma once

#include <QString>

#include <optional>

namespace StringExt {
// The value of the arithmetic typed into an amount field ("12+3*2"); one
// trailing "+" or "-" is ignored. None for anything that does not evaluate
// to a finite number.
std::optional<double> calculate(const QString &text);
} // namespace StringExt

/*
 * Evaluates typed arithmetic with muParser and turns a parse error or a non-finite result into an
 * empty optional.
 */
#include "common/amount_expression.h"

#include <muParser.h>

#include <cmath>

std::optional<double> StringExt::calculate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString expression = text;
    // At most one character goes: "12+" gives 12, while "12+-" becomes "12+" and fails to parse.
    if (expression.endsWith(QLatin1Char('+')) || expression.endsWith(QLatin1Char('-')))
        expression.chop(1);
    try {
        mu::Parser parser;
        parser.SetExpr(expression.toStdString());
        const double value = parser.Eval();
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (const mu::Parser::exception_type &) {
        return std::nullopt;
    }
}

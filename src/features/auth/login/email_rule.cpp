/*
 * Matches the whole text against one pattern, built on the first call and kept; its dot option
 * lets quoted local parts span line breaks.
 */
#include "features/auth/login/email_rule.h"

#include <QRegularExpression>

bool isValidEmail(const QString &text)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@)"
                           R"((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,}))")),
        QRegularExpression::DotMatchesEverythingOption);
    return rule.match(text).hasMatch();
}

/*
 * Fills the "%s" placeholders of a text from left to right; surplus placeholders stay as they are
 * and surplus arguments are dropped.
 */
#include "app/translation_service.h"

QString translate(const QString &text)
{
    return text;
}

QString translateArgs(const QString &text, const QStringList &args)
{
    QString result = translate(text);
    for (const QString &arg : args) {
        const qsizetype at = result.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        result.replace(at, 2, arg);
    }
    return result;
}

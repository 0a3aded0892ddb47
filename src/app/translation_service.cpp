#include "app/translation_service.h"

TranslationService &TranslationService::instance()
{
    static TranslationService service;
    return service;
}

QString TranslationService::translate(const QString &source) const
{
    return source;
}

QString TranslationService::translateArgs(const QString &source, const QStringList &args) const
{
    const QString text = translate(source);
    static const QString placeholder = QStringLiteral("%s");
    QString result;
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(placeholder, from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += arg;
        from = at + placeholder.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

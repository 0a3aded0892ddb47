#pragma once

#include <QString>
#include <QStringList>

// The texts shown in the current display language, keyed by their Chinese
// source text. A text without a translation is shown as its source; no
// failure reaches the caller.
class TranslationService
{
public:
    static TranslationService &instance();

    QString translate(const QString &source) const;
    // The translation with each "%s", in order, replaced by the next argument;
    // a "%s" without an argument stays.
    QString translateArgs(const QString &source, const QStringList &args) const;

private:
    TranslationService() = default;
};

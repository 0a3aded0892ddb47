/*
 * Builds locales from a setting or from the system and puts their codes into canonical form
 * through ICU only when they are asked for. The fields keep the raw text, so "iw" and "he" compare
 * unequal although their keys are the same.
 */
#include "common/app_locale.h"

#include <QLocale>
#include <QStringList>

#include <unicode/locid.h>

namespace {
// ICU keeps codes it does not know as they are, where QLocale would turn
// them into "any language", so the canonical form comes from ICU.
icu::Locale canonical(const AppLocale &locale)
{
    const QString name = locale.country.isEmpty() ? locale.language : locale.language + u'_' + locale.country;
    return icu::Locale::createCanonical(name.toUtf8().constData());
}
} // namespace

AppLocale AppLocale::fromLanguage(const QString &languageSetting)
{
    const QStringList parts = languageSetting.split(u'_');
    // "en" splits into one part and "zh_Hans_CN" into three, so both follow the device. "en_" has
    // two parts and gives a locale with an empty country.
    if (languageSetting.isEmpty() || parts.size() != 2)
        return device();
    return {parts[0], parts[1]};
}

AppLocale AppLocale::device()
{
    const QLocale system = QLocale::system();
    const QString country
        = system.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(system.territory());
    return {QLocale::languageToCode(system.language()), country};
}

QString AppLocale::languageCode() const
{
    if (language.isEmpty())
        return {};
    return QString::fromUtf8(canonical(*this).getLanguage());
}

QString AppLocale::countryCode() const
{
    if (country.isEmpty())
        return {};
    return QString::fromUtf8(canonical(*this).getCountry());
}

QString AppLocale::key() const
{
    const QString countryPart = countryCode();
    // Language "iw" with country "il" gives "he_IL".
    return countryPart.isEmpty() ? languageCode() : languageCode() + u'_' + countryPart;
}

#pragma once

#include <QString>

// A locale as the translation layer keys it: a language code and a country
// code kept apart. QLocale always fills in a territory, which would hide a
// locale that names no country; this type keeps the codes exactly as given.
struct AppLocale
{
    QString language;
    QString country;

    // The locale a language setting such as "en_US" names: its two parts
    // around "_". Anything else (empty, no "_", three parts) follows the
    // device.
    static AppLocale fromLanguage(const QString &languageSetting);

    // The operating system's current locale.
    static AppLocale device();

    // The language code in its canonical form: retired codes become their
    // current ones ("iw" → "he").
    QString languageCode() const;
    // The country code in its canonical form ("us" → "US", "BU" → "MM").
    QString countryCode() const;
    // "language_country" of the canonical codes; the bare language code when
    // there is no country, which matches no map of the translation table.
    QString key() const;

    bool operator==(const AppLocale &) const = default;
};

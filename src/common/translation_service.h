#pragma once

#include "common/app_locale.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Source texts and their display texts for one locale, in insertion order.
// Keys match exactly, white space included.
class TextMap
{
public:
    // Replaces the value of a key already there (keeping its place), else
    // appends the pair.
    void insert(const QString &key, const QString &value);
    // Adds every pair of `other` as `insert` does.
    void merge(const TextMap &other);

    const QString *find(const QString &key) const;
    bool contains(const QString &key) const { return values_.contains(key); }
    QString value(const QString &key) const { return values_.value(key); }
    const QStringList &keys() const { return keys_; }
    qsizetype size() const { return keys_.size(); }

    bool operator==(const TextMap &) const = default;

private:
    QStringList keys_;
    QHash<QString, QString> values_;
};

// Locale keys ("en_US") and their text maps, in order. Of several keys of
// one language, the last stands for the language.
class TranslationTable
{
public:
    void add(const QString &localeKey, TextMap map);

    const TextMap *find(const QString &localeKey) const;
    // The map that stands for a bare language code ("zh" → the zh_CN map).
    const TextMap *findLanguage(const QString &languageCode) const;
    QStringList localeKeys() const;
    bool isEmpty() const { return maps_.isEmpty(); }

private:
    QList<std::pair<QString, TextMap>> maps_;
    QHash<QString, qsizetype> byLanguage_;
};

// The process-wide translation store: the table the root view installs, the
// current locale and the fixed fallback locale. Every visible text is looked
// up here by its simplified-Chinese source text.
class TranslationService : public QObject
{
    Q_OBJECT
public:
    // A store of its own, empty and without a locale; the application uses
    // `instance()`.
    TranslationService();

    static TranslationService &instance();

    // A fresh table of the five maps, in order: en_US, ko_KR, zh_TW, zh_HK
    // (a separate copy of the zh_TW map) and zh_CN. The festival map of each
    // locale follows its base map.
    static TranslationTable keys();

    static AppLocale fallbackLocale();

    // The first build of the root view calls this: `current` becomes the
    // current locale and the table of `keys()` is installed. Later calls
    // change nothing. From then on the store follows the operating system's
    // locale changes.
    void installTranslations(const AppLocale &current);
    bool isInstalled() const { return installed_; }
    // Back to the state before the first installation: no maps, no locale,
    // the operating system's changes no longer followed.
    void uninstall();

    std::optional<AppLocale> currentLocale() const { return current_; }
    // Whether the installed table has a map of its own for `locale`.
    bool hasMapFor(const AppLocale &locale) const { return table_.find(locale.key()) != nullptr; }

    // Makes `locale` current and announces that every screen must be built
    // again.
    void applyLocale(const AppLocale &locale);

    // The display text of `text` under the current locale: the current
    // locale's map, then the map of its language, then the fallback locale's,
    // and in the end `text` itself. Never fails.
    QString translate(const QString &text) const;
    // The singular form of `text` (its key followed by "#one") where the
    // current locale's language has one; none for languages without plurals.
    std::optional<QString> singular(const QString &text) const;

signals:
    // Every screen rebuilds its texts on this.
    void localeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrent(const AppLocale &locale);

    TranslationTable table_;
    std::optional<AppLocale> current_;
    QString currentKey_;
    QString currentLanguage_;
    std::optional<AppLocale> fallback_;
    bool installed_ = false;
};

// The display text of a source text under the current locale.
QString translate(const QString &text);

// Each "%s" of `text`, in order, takes the next argument; an argument that
// itself holds "%s" is never filled. Arguments beyond the placeholders are
// dropped; placeholders beyond the arguments stay in the text. For texts that
// are stored in their source form.
QString fillArgs(const QString &text, const QStringList &args);

// `translate`, then `fillArgs` on the translation.
QString translateArgs(const QString &text, const QStringList &args);

// A translated label followed by its figure: languages written with spaces
// between words keep one before the figure ("Fee 2.00"), Chinese joins them
// as its source text does ("手续费2.00").
QString labelledFigure(const QString &label, const QString &figure);
// What goes between a translated label and its figure: a space, or nothing.
QString figureSeparatorAfter(const QString &label);

// `translateArgs` for a text that counts `count` things: a count of one takes
// the language's singular form where it has one ("1 bill", not "1 bills").
QString translateCount(const QString &text, qint64 count, const QStringList &args);

// Makes `locale` current; every screen is rebuilt.
void applyLocale(const AppLocale &locale);

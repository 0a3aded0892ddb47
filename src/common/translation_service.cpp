/*
 * Looks up visible texts by their source text in the maps of the current locale and falls back
 * step by step to the source text itself. The bundled maps are loaded once and copied into a table
 * when the service is installed; before that, texts come back unchanged. A locale change replaces
 * the current key and then emits a signal. The free functions at the end work on the shared
 * instance and add arguments, singular forms and label spacing.
 */
#include "common/translation_service.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <nlohmann/json.hpp>

#include <array>

using namespace Qt::StringLiterals;

void TextMap::insert(const QString &key, const QString &value)
{
    // A key keeps the place of its first insertion; inserting it again changes only the value.
    if (!values_.contains(key))
        keys_.append(key);
    values_.insert(key, value);
}

void TextMap::merge(const TextMap &other)
{
    for (const QString &key : other.keys_)
        insert(key, other.values_.value(key));
}

const QString *TextMap::find(const QString &key) const
{
    // The result points into this map, so it must be used before the map is changed. Null means
    // the key is absent, which differs from an empty translation.
    const auto found = values_.constFind(key);
    return found == values_.cend() ? nullptr : &found.value();
}

void TranslationTable::add(const QString &localeKey, TextMap map)
{
    const auto existing
        = std::find_if(maps_.begin(), maps_.end(), [&](const auto &entry) { return entry.first == localeKey; });
    // Replacing a map keeps its position, and with it the choice of which key stands for the
    // language.
    if (existing != maps_.end())
        existing->second = std::move(map);
    else
        maps_.append({localeKey, std::move(map)});

    // In table order, so that the last key of a language stands for it.
    byLanguage_.clear();
    // With zh_TW, zh_HK and zh_CN at 2, 3 and 4, "zh" ends up at 4, so a Chinese locale without a
    // map of its own reads zh_CN.
    for (qsizetype index = 0; index < maps_.size(); ++index)
        byLanguage_.insert(maps_[index].first.section(u'_', 0, 0), index);
}

const TextMap *TranslationTable::find(const QString &localeKey) const
{
    for (const auto &[key, map] : maps_) {
        if (key == localeKey)
            return &map;
    }
    return nullptr;
}

const TextMap *TranslationTable::findLanguage(const QString &languageCode) const
{
    const auto found = byLanguage_.constFind(languageCode);
    return found == byLanguage_.cend() ? nullptr : &maps_[found.value()].second;
}

QStringList TranslationTable::localeKeys() const
{
    QStringList keys;
    for (const auto &entry : maps_)
        keys.append(entry.first);
    return keys;
}

namespace {
// These values index the array in bundled, so both must list the maps in the same order.
enum Bundled { EnUS, KoKR, ZhTW, ZhCN, FestivalEnUS, FestivalKoKR, FestivalZhTW, BundledCount };

// A map compiled into the library. A broken map is logged and left empty:
// the lookup then shows the source texts rather than failing.
TextMap loadMap(const QString &path)
{
    TextMap map;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logError(u"translation map missing"_s, path);
        return map;
    }
    const QByteArray bytes = file.readAll();
    try {
        const auto json = BoundedJson::parseOrdered(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        for (const auto &[key, value] : json.items())
            map.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    } catch (const std::exception &error) {
        logError(u"translation map unreadable: "_s + path, error);
        // A value that is not a string throws midway; a fresh map drops the entries read so far,
        // so a broken map is never half used.
        return TextMap();
    }
    return map;
}

const TextMap &bundled(Bundled which)
{
    // The first request for any map loads all of them, and later calls reuse the result.
    static const std::array<TextMap, BundledCount> maps = [] {
        const auto path = [](const char *name) { return u":/translations/"_s + QLatin1String(name) + u".json"_s; };
        return std::array<TextMap, BundledCount> {
            loadMap(path("en_US")),          loadMap(path("ko_KR")),          loadMap(path("zh_TW")),
            loadMap(path("zh_CN")),          loadMap(path("festival_en_US")), loadMap(path("festival_ko_KR")),
            loadMap(path("festival_zh_TW")),
        };
    }();
    return maps[which];
}

TextMap withFestivals(Bundled base, Bundled festivals)
{
    // Works on a copy so that the cached base map stays as loaded. Where both hold a key, the
    // festival text wins.
    TextMap map = bundled(base);
    map.merge(bundled(festivals));
    return map;
}
} // namespace

TranslationService::TranslationService() = default;

TranslationService &TranslationService::instance()
{
    static TranslationService service;
    return service;
}

TranslationTable TranslationService::keys()
{
    TranslationTable table;
    table.add(u"en_US"_s, withFestivals(EnUS, FestivalEnUS));
    table.add(u"ko_KR"_s, withFestivals(KoKR, FestivalKoKR));
    table.add(u"zh_TW"_s, withFestivals(ZhTW, FestivalZhTW));
    // Hong Kong shares the Taiwan maps. Without this entry zh_HK would fall to the language's last
    // key, zh_CN.
    table.add(u"zh_HK"_s, withFestivals(ZhTW, FestivalZhTW));
    // Must stay the last zh key, since the last one added stands for the whole language.
    table.add(u"zh_CN"_s, bundled(ZhCN));
    return table;
}

AppLocale TranslationService::fallbackLocale()
{
    return {u"zh"_s, u"CN"_s};
}

void TranslationService::installTranslations(const AppLocale &current)
{
    // A second call changes nothing, not even the locale; use applyLocale for that.
    if (installed_)
        return;
    installed_ = true;
    setCurrent(current);
    fallback_ = fallbackLocale();
    table_ = keys();
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void TranslationService::applyLocale(const AppLocale &locale)
{
    // The new locale is in place before the signal, so slots that translate again already get the
    // new language.
    setCurrent(locale);
    emit localeChanged();
}

void TranslationService::uninstall()
{
    // Returns the service to its state before installation, so it can be installed again. No
    // signal is emitted, and texts translated earlier stay as they are.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    installed_ = false;
    table_ = TranslationTable();
    current_.reset();
    currentKey_.clear();
    currentLanguage_.clear();
    fallback_.reset();
}

void TranslationService::setCurrent(const AppLocale &locale)
{
    current_ = locale;
    // Derived once here: every visible text goes through the lookup.
    currentKey_ = locale.key();
    currentLanguage_ = currentKey_.section(u'_', 0, 0);
}

QString TranslationService::translate(const QString &text) const
{
    if (!current_)
        return text;
    const auto lookUp = [&text](const TextMap *map) { return map ? map->find(text) : nullptr; };
    // For a text missing from en_US, the search goes on through the map for "en", then the zh_CN
    // fallback, and ends with the source text.
    if (const QString *exact = lookUp(table_.find(currentKey_)))
        return *exact;
    if (const QString *sameLanguage = lookUp(table_.findLanguage(currentLanguage_)))
        return *sameLanguage;
    if (fallback_) {
        if (const QString *fallback = lookUp(table_.find(fallback_->key())))
            return *fallback;
        if (const QString *bareLanguage = lookUp(table_.find(fallback_->languageCode())))
            return *bareLanguage;
    }
    return text;
}

std::optional<QString> TranslationService::singular(const QString &text) const
{
    if (!current_)
        return std::nullopt;
    // Only the language's own maps: the Chinese fallback has no plurals.
    const QString key = text + QStringLiteral("#one");
    // Either map may be null, and both may be the same one, in which case the second look merely
    // repeats the first. For "%s days" the key is "%s days#one".
    for (const TextMap *map : {table_.find(currentKey_), table_.findLanguage(currentLanguage_)}) {
        if (const QString *found = map ? map->find(key) : nullptr)
            return *found;
    }
    return std::nullopt;
}

bool TranslationService::eventFilter(QObject *watched, QEvent *event)
{
    // The operating system's preferred locales changed: its locale wins over
    // the language setting until the next `applyLocale`.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        applyLocale(AppLocale::device());
    // The base filter returns false, so the event still reaches the application.
    return QObject::eventFilter(watched, event);
}

QString translate(const QString &text)
{
    return TranslationService::instance().translate(text);
}

QString fillArgs(const QString &text, const QStringList &args)
{
    QString result = text;
    // Only placeholders of the text take arguments: the search goes on after
    // each inserted argument, so an argument that itself holds "%s" (a user's
    // note) is never filled by the next one.
    qsizetype from = 0;
    // "%s of %s" with "%s" and "5" gives "%s of 5": the first argument fills position 0, the
    // search resumes at 2 and finds the next placeholder at 6. Surplus arguments are dropped, and
    // surplus placeholders stay in the text.
    for (const QString &argument : args) {
        const qsizetype at = result.indexOf(u"%s"_s, from);
        if (at < 0)
            break;
        result.replace(at, 2, argument);
        from = at + argument.size();
    }
    return result;
}

QString translateArgs(const QString &text, const QStringList &args)
{
    return fillArgs(translate(text), args);
}

QString figureSeparatorAfter(const QString &label)
{
    // Without a label there is nothing to separate, so the figure starts the text.
    if (label.isEmpty())
        return {};
    const QChar last = label.back();
    // Chinese text and its full-width punctuation ("：") take no space.
    const bool fullWidth = (last.unicode() >= 0x3000 && last.unicode() <= 0x303F)
        || (last.unicode() >= 0xFF00 && last.unicode() <= 0xFF60);
    // "Total" gets a space before its figure, while a label that already ends in one gets no
    // second.
    const bool joins = last.isSpace() || last.script() == QChar::Script_Han || fullWidth;
    return joins ? QString() : QStringLiteral(" ");
}

QString labelledFigure(const QString &label, const QString &figure)
{
    // An empty figure returns the label alone, without a trailing space.
    return figure.isEmpty() ? label : label + figureSeparatorAfter(label) + figure;
}

QString translateCount(const QString &text, qint64 count, const QStringList &args)
{
    // The count only picks the form; the number to show must be among the arguments. Zero takes
    // the general form, as does a language without a "#one" entry.
    if (count == 1 || count == -1) {
        if (const std::optional<QString> one = TranslationService::instance().singular(text))
            return fillArgs(*one, args);
    }
    return translateArgs(text, args);
}

void applyLocale(const AppLocale &locale)
{
    TranslationService::instance().applyLocale(locale);
}

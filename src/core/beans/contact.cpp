/*
 * Wraps a contact row and gives access to the JSON text in its `ext` and to the pinyin of its
 * name. Reading goes from the row's text through objectOf and textAt into a ContactExt; writing
 * goes back through mergedInto, which parses the old text again so that unrelated keys survive.
 * Nothing derived is cached: each getter works from the row as it stands, so changes made through
 * group() show at once.
 */
#include "core/beans/contact.h"

#include "common/bounded_json.h"
#include "common/index_letter.h"
#include "common/pinyin.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Absent, empty or broken text and JSON of another kind, such as "[1]", all become an empty
// object, so callers can look up and set keys without checking the type.
Json objectOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return Json::object();
    const QByteArray utf8 = text->toUtf8();
    Json value = BoundedJson::parseOrderedOrDiscarded(std::string_view(utf8.constData(), size_t(utf8.size())));
    return value.is_object() ? value : Json::object();
}

std::optional<QString> textAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Empty text removes the key, so setting a phone to "" leaves no "phone" behind.
void putText(Json &object, const char *key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        object[key] = value->toStdString();
    else
        object.erase(key);
}

QString dumped(const Json &object)
{
    return QString::fromStdString(object.dump());
}

} // namespace

ContactExt ContactExt::fromText(const std::optional<QString> &text)
{
    const Json object = objectOf(text);
    return ContactExt {textAt(object, "phone"), textAt(object, "remark")};
}

QString ContactExt::toText() const
{
    Json object = Json::object();
    putText(object, "phone", phone);
    putText(object, "remark", remark);
    return dumped(object);
}

QString ContactExt::mergedInto(const std::optional<QString> &text) const
{
    // For example, {"vip":1,"phone":"12"} merged with phone "34" and no remark gives
    // {"vip":1,"phone":"34"}.
    Json object = objectOf(text);
    putText(object, "phone", phone);
    putText(object, "remark", remark);
    return dumped(object);
}

QString namePinyin(const QString &name)
{
    // Only runs of Chinese characters go through the converter, so spaces,
    // signs and accents of other text stay as they are.
    QString result;
    result.reserve(name.size() * 3);
    QString han;
    // Converts the collected run as a whole and empties it; with nothing collected the converter
    // is not called.
    const auto flush = [&] {
        if (!han.isEmpty())
            result += pinyinLetters(han);
        han.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t code = name.at(i).unicode();
        // Han characters outside the basic plane take two UTF-16 units. Read as halves they would
        // not be recognised as Han; an unpaired surrogate passes through as one unit.
        qsizetype width = 1;
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            width = 2;
        }
        if (QChar::script(code) == QChar::Script_Han) {
            han += name.mid(i, width);
        } else {
            flush();
            result += name.mid(i, width);
        }
        i += width - 1;
    }
    // Without this a name ending in Chinese would lose its end: in "Bob张三" the run is still
    // waiting when the loop stops.
    flush();
    return result.toLower();
}

Contact::Contact(CommonGroupBean group)
    : group_(std::move(group))
{
}

QString Contact::pinyin() const
{
    return namePinyin(group_.name);
}

QString Contact::letter() const
{
    return indexLetter(group_.name);
}

ContactExt Contact::ext() const
{
    return ContactExt::fromText(group_.ext);
}

QString Contact::phone() const
{
    return ext().phone.value_or(QString());
}

QString Contact::remark() const
{
    return ext().remark.value_or(QString());
}

void Contact::setPhone(const QString &phone)
{
    // Starts from the stored values so that the remark is written back along with the new phone.
    ContactExt changed = ext();
    changed.phone = phone;
    writeExt(changed);
}

void Contact::setRemark(const QString &remark)
{
    ContactExt changed = ext();
    changed.remark = remark;
    writeExt(changed);
}

void Contact::writeExt(const ContactExt &ext)
{
    group_.ext = ext.mergedInto(group_.ext);
}

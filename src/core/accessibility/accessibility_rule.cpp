#include "core/accessibility/accessibility_rule.h"

#include "common/errors.h"
#include "core/accessibility/accessibility_utils.h"

namespace {

using Json = AccessibilityRule::Json;

const Json *optionalOf(const Json &json, const char *key, bool (Json::*isType)() const noexcept, const char *typeName)
{
    const auto found = json.find(key);
    if (found == json.end())
        return nullptr;
    if (!((*found).*isType)())
        throw TypeError(QStringLiteral("%1 is not %2").arg(QString::fromLatin1(key), QString::fromLatin1(typeName)));
    return &*found;
}

} // namespace

AccessibilityRule AccessibilityRule::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("a rule is not an object"));
    AccessibilityRule rule;
    if (const Json *name = optionalOf(json, "name", &Json::is_string, "a text"))
        rule.name = QString::fromStdString(name->get<std::string>());
    const Json *type = optionalOf(json, "type", &Json::is_number_integer, "a whole number");
    if (!type)
        throw TypeError(QStringLiteral("a rule has no type"));
    rule.type = type->get<qint64>();
    if (const Json *fields = optionalOf(json, "fields", &Json::is_object, "an object")) {
        for (const auto &[key, spec] : fields->items()) {
            if (!spec.is_array())
                throw TypeError(QStringLiteral("the spec of %1 is not a list").arg(QString::fromStdString(key)));
            rule.fields.append({QString::fromStdString(key), spec});
        }
    }
    if (const Json *conditions = optionalOf(json, "conditions", &Json::is_array, "a list"))
        rule.conditions = *conditions;
    if (const Json *defaults = optionalOf(json, "default_fields", &Json::is_object, "an object"))
        rule.defaultFields = *defaults;
    return rule;
}

bool AccessibilityRule::isMatched(const QStringList &lines) const
{
    if (type == 2)
        return AccessibilityUtils::matched(lines, conditions);
    if (type == 1) {
        if (conditions.empty() || !conditions[0].is_string())
            return false;
        return !AccessibilityUtils::matchedRegex(lines, QString::fromStdString(conditions[0].get<std::string>()))
                    .isEmpty();
    }
    return false;
}

QList<AccessibilityRule::Fields> AccessibilityRule::matchedFields(const QStringList &lines) const
{
    if (type == 2) {
        Fields found;
        for (const auto &[field, spec] : fields) {
            if (std::optional<QString> text = AccessibilityUtils::getMatchedNodes(lines, spec))
                found.insert(field, *text);
        }
        return {found};
    }
    if (type != 1 || conditions.empty() || !conditions[0].is_string())
        return {};
    QList<Fields> bills;
    for (const EcmaPattern::Match &match :
         AccessibilityUtils::matchedRegex(lines, QString::fromStdString(conditions[0].get<std::string>()))) {
        Fields found;
        for (const auto &[field, spec] : fields) {
            if (spec.empty())
                continue;
            if (!spec[0].is_number_integer())
                throw TypeError(QStringLiteral("the group of %1 is not a whole number").arg(field));
            const qint64 group = spec[0].get<qint64>();
            if (group < 0 || group >= match.groups.size() || !match.groups[group])
                continue;
            const QString text = match.groups[group]->trimmed();
            if (!text.isEmpty())
                found.insert(field, text);
        }
        if (!found.isEmpty())
            bills.append(found);
    }
    return bills;
}

#include "core/beans/import_bean.h"

#include "common/bounded_json.h"
#include "common/errors.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QString textOr(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return {};
    if (!found->is_string())
        throw TypeError(QStringLiteral("%1 is not a text").arg(QString::fromLatin1(key)));
    return QString::fromStdString(found->get<std::string>());
}

qint64 integerOr(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return 0;
    if (!found->is_number_integer())
        throw TypeError(QStringLiteral("%1 is not a whole number").arg(QString::fromLatin1(key)));
    return found->get<qint64>();
}

} // namespace

ImportBean ImportBean::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("an import entry is not an object"));
    ImportBean bean;
    bean.name = textOr(json, "name");
    bean.date = QDateTime::fromMSecsSinceEpoch(integerOr(json, "date"));
    bean.count = integerOr(json, "count");
    bean.rids = textOr(json, "rids");
    return bean;
}

Json ImportBean::toJson() const
{
    return Json {
        {"name", name.toStdString()},
        {"date", date.toMSecsSinceEpoch()},
        {"count", count},
        {"rids", rids.toStdString()},
    };
}

QList<ImportBean> importHistoryFromJson(const Json &json)
{
    BoundedJson::checkDepth(json);
    if (!json.is_array())
        throw TypeError(QStringLiteral("the import history is not a list"));
    QList<ImportBean> history;
    for (const Json &entry : json)
        history.append(ImportBean::fromJson(entry));
    return history;
}

#include "core/beans/import_bill_bean.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "core/beans/json_fields.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const Json &required(const Json &json, const char *key)
{
    const Json *found = json_fields::find(json, key);
    if (!found)
        throw TypeError(QStringLiteral("an imported bill has no %1").arg(QString::fromLatin1(key)));
    return *found;
}

std::optional<QString> trimmedText(const Json &json, const char *key)
{
    const std::optional<QString> text = json_fields::optionalText(json, key);
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

QStringList namesOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    return text->split(QLatin1Char(','));
}

} // namespace

bool ImportBillBean::isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty() && !address.contains(QLatin1Char(','));
}

ImportBillBean ImportBillBean::fromJson(const Json &json)
{
    json_fields::requireObject(json, "an imported bill");
    ImportBillBean bean;
    bean.date = QDateTime::fromMSecsSinceEpoch(json_fields::asInt(required(json, "date"), "date"));
    bean.type = json_fields::asText(required(json, "type"), "type").trimmed();
    bean.subtype = trimmedText(json, "subtype");
    bean.income = json_fields::asInt(required(json, "income"), "income");
    bean.amount = json_fields::numberOr(json, "amount", 0.0);
    bean.book = trimmedText(json, "book");
    bean.cash1 = trimmedText(json, "cash1");
    bean.cash2 = trimmedText(json, "cash2");
    bean.remark = json_fields::optionalText(json, "remark");
    if (const std::optional<QString> photo = json_fields::optionalText(json, "photo"); photo && isWebAddress(*photo))
        bean.photo = photo;
    bean.members = namesOf(json_fields::optionalText(json, "members"));
    for (QString &tag : namesOf(json_fields::optionalText(json, "tags"))) {
        const qsizetype hash = tag.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            tag.remove(hash, 1);
        bean.tags.append(tag);
    }
    return bean;
}

QList<ImportBillBean> importBillsFromJson(const Json &data)
{
    BoundedJson::checkDepth(data);
    if (!data.is_array())
        throw TypeError(QStringLiteral("the parsed bills are not a list"));
    if (static_cast<qsizetype>(data.size()) > kMaxImportRows)
        throw FormatError(QStringLiteral("the parse answer holds more than %1 bills").arg(kMaxImportRows));
    QList<ImportBillBean> rows;
    rows.reserve(static_cast<qsizetype>(data.size()));
    for (const Json &row : data)
        rows.append(ImportBillBean::fromJson(row));
    return rows;
}

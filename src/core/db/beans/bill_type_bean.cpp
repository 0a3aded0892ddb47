/*
 * Builds the display names of a bill type and converts its row to and from JSON. A type drawn with
 * a word icon loses its first character in shortname, since that character is the icon, and
 * fullname joins the parent's and the type's own short names. The creation time goes through
 * DateTimeConverter in both directions, so toJson and fromJson must keep the same encoding.
 */
#include "core/db/beans/bill_type_bean.h"

#include "core/db/beans/json_kinds.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_type_manager.h"

#include <QTextBoundaryFinder>

using namespace JsonKinds;

QString BillTypeBean::shortname() const
{
    if (!name || name->isEmpty())
        return QStringLiteral("unknow");
    if (useWord()) {
        // The first user-perceived character is drawn as the icon; an emoji
        // of several code points goes as a whole.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *name);
        const qsizetype firstEnd = finder.toNextBoundary();
        // A name of a single character is returned whole, since cutting it would leave an empty
        // label.
        if (firstEnd > 0 && firstEnd < name->size())
            return name->mid(firstEnd);
    }
    return *name;
}

QString BillTypeBean::fullname(const BillTypeLookup &typeOfTid) const
{
    // A missing or non-positive parent id, or an empty lookup, gives the type's own name alone;
    // otherwise the result looks like "Food·Lunch".
    if (!fatherTid || *fatherTid < 1 || !typeOfTid)
        return shortname();
    return typeOfTid(*fatherTid).shortname() + QChar(0x00B7) + shortname();
}

QString BillTypeBean::fullname() const
{
    return fullname([](qint64 tid) { return BillTypeManager::instance().typeOfTid(tid); });
}

Json BillTypeBean::toJson() const
{
    // Each key is written even when its field is unset; a new field needs a line here and in
    // fromJson.
    Json json = Json::object();
    json["tid"] = value(tid);
    json["name"] = value(name);
    json["icon"] = value(icon);
    json["income"] = value(income);
    json["del"] = value(del);
    json["fatherTid"] = value(fatherTid);
    json["createTime"] = value(DateTimeConverter::instance().encode(createTime));
    json["count"] = value(count);
    json["extend1"] = value(extend1);
    json["extend2"] = value(extend2);
    json["sTid"] = value(sTid);
    json["spTid"] = value(spTid);
    json["sBid"] = value(sBid);
    return json;
}

BillTypeBean BillTypeBean::fromJson(const Json &json)
{
    BillTypeBean type;
    type.tid = optInt(json, "tid");
    type.name = optText(json, "name");
    type.icon = optText(json, "icon");
    type.income = optInt(json, "income");
    type.del = optInt(json, "del");
    type.fatherTid = optInt(json, "fatherTid");
    type.createTime = DateTimeConverter::instance().decode(optMillis(json, "createTime"));
    type.count = optInt(json, "count");
    type.extend1 = optText(json, "extend1");
    type.extend2 = optText(json, "extend2");
    type.sTid = optText(json, "sTid");
    type.spTid = optText(json, "spTid");
    type.sBid = optText(json, "sBid");
    return type;
}

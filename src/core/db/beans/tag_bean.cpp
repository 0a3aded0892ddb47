/*
 * Maps a tag to and from two JSON forms. The full form, written by toJson and read back by
 * formJson, carries the local ids as well as the server ones. The server form, written by
 * toServerJson and read by fromSeverJson, shares six keys and leaves out tagId, type, bookId,
 * father and sBid. Colours pass through ColorConverter in both directions, so the two forms agree
 * on their encoding.
 */
#include "core/db/beans/tag_bean.h"

#include "core/db/beans/json_kinds.h"
#include "core/db/type_converters.h"

using namespace JsonKinds;

bool TagBean::isShare() const
{
    // An empty text counts the same as an absent one.
    return sBid && !sBid->isEmpty();
}

Json TagBean::toJson() const
{
    Json json = Json::object();
    json["tagId"] = value(tagId);
    json["type"] = type;
    json["name"] = name.toStdString();
    json["bookId"] = value(bookId);
    json["del"] = value(del);
    json["sort"] = value(sort);
    json["father"] = value(father);
    json["color"] = value(ColorConverter::instance().encode(color));
    json["sBid"] = value(sBid);
    json["sTagId"] = value(sTagId);
    json["spTagId"] = value(spTagId);
    return json;
}

TagBean TagBean::formJson(const Json &json)
{
    TagBean tag;
    tag.tagId = requiredInt(json, "tagId");
    tag.type = requiredInt(json, "type");
    tag.name = requiredText(json, "name");
    tag.bookId = optInt(json, "bookId");
    tag.del = optInt(json, "del");
    tag.sort = optInt(json, "sort");
    tag.father = optInt(json, "father");
    tag.color = ColorConverter::instance().decode(optInt(json, "color"));
    tag.sBid = optText(json, "sBid");
    tag.sTagId = optText(json, "sTagId");
    tag.spTagId = optText(json, "spTagId");
    return tag;
}

TagBean TagBean::fromSeverJson(const Json &json)
{
    TagBean tag(optText(json, "name").value_or(QStringLiteral("??")));
    tag.color = ColorConverter::instance().decode(optInt(json, "color"));
    tag.del = optInt(json, "del");
    tag.sort = optInt(json, "sort");
    tag.sTagId = optText(json, "sTagId");
    tag.spTagId = optText(json, "spTagId");
    return tag;
}

Json TagBean::toServerJson() const
{
    Json json = Json::object();
    putIfSet(json, "name", value(std::optional<QString>(name)));
    putIfSet(json, "del", value(del));
    putIfSet(json, "sort", value(sort));
    putIfSet(json, "color", value(ColorConverter::instance().encode(color)));
    putIfSet(json, "sTagId", value(sTagId));
    putIfSet(json, "spTagId", value(spTagId));
    return json;
}

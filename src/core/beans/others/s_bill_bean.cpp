/*
 * Translates shared bills, bill types and books between the server's JSON messages, local table
 * rows and the bean structs. Incoming bills go through SBill::fromJson, where money and date have
 * tolerant readers of their own, while outgoing ones are built by fromLocalJson, which swaps local
 * ids for server ids through ShareDictionaries, and are then written by toJson. Books unpack their
 * nested lists as they are read, except the bill types, which stay text until billTypes is called.
 * SyncAllAnswer checks only the outer shape of a page and leaves its bills and books as raw JSON.
 */
#include "core/beans/others/s_bill_bean.h"

#include "common/bounded_json.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/gzip_text.h"
#include "common/num_extension.h"
#include "core/beans/stored_value_rules.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <cmath>
#include <limits>

using namespace JsonKinds;

namespace {

// Both ends are included: a tid from 495 to 512 is sent as its own number, with no lookup of a
// server id.
constexpr qint64 kFirstSystemTid = 495;
constexpr qint64 kLastSystemTid = 512;

// Takes a plain number, so callers settle an absent time first, mostly by putting 0 in its place.
QDateTime fromMillis(qint64 millis)
{
    return *DateTimeConverter::instance().decode(millis);
}

// Accepts a JSON number or a text holding one, so 3.5 and " 3.5 " both give 3.5. Any other kind
// gives none instead of an error.
std::optional<double> parsedNumber(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

// A row value that may be stored as an integer or a real.
std::optional<double> rowNumber(const Json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// A real gives none even when it is whole: 5 is read, 5.0 is not. Use rowNumber where both may
// occur.
std::optional<qint64> rowInt(const Json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// Keeps three states apart: absent or null is none, 1 or 1.0 is true, and everything else, such as
// 0, 2 or a text, is false.
std::optional<bool> exactlyOne(const Json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    return it->is_number() && it->get<double>() == 1.0;
}

// A text value of a row or a book message, or none when it holds anything else.
std::optional<QString> textOrNone(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The elements of a JSON list of maps in `text`, read with `reader`.
template<class T, class Reader> QList<T> readList(const QString &text, const char *key, Reader reader)
{
    // Text that cannot be parsed comes back as a discarded value, so bad syntax and a wrong
    // top-level kind end in the same FormatError.
    const Json list = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    if (list.is_discarded() || !list.is_array())
        throw FormatError(QStringLiteral("'%1' of the book message is not a JSON list").arg(QLatin1String(key)));
    QList<T> records;
    for (const Json &element : list) {
        // A single element of another kind fails the whole list; no partial result is returned.
        if (!element.is_object())
            throw TypeError(
                QStringLiteral("'%1' of the book message holds a value that is not a map").arg(QLatin1String(key)));
        records.append(reader(element));
    }
    return records;
}

// The received amount and discount under the stored-value rule. An amount
// that is absent or null is 0; one that is no storable amount is kept as it
// came, as unreadable. A discount text that is no number is none; a discount
// number beyond the rule makes the bill's money unreadable.
void readMoney(const Json &json, SBill &bill)
{
    constexpr qsizetype kKeptChars = 64;
    // Marks the bill's money as unreadable. A text is kept without its JSON quotes and any other
    // value as its JSON form, cut to 64 characters. Amount and discount are cleared together so
    // that neither is used alone.
    const auto unreadable = [&bill](const Json &value) {
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                               : QString::fromStdString(value.dump());
        bill.unreadableAmount = text.left(kKeptChars);
        bill.amount = 0.0;
        bill.discount.reset();
    };
    // parsedNumber takes numbers and numeric texts alike, and the stored-value rule then removes
    // what is out of range.
    bill.discount = parsedNumber(json, "discount");
    if (bill.discount && !StoredValueRules::isAmount(*bill.discount))
        bill.discount.reset();
    const auto discount = json.find("discount");
    // True only for a JSON number that the rule has just removed. With a discount of 1e300 the
    // number spoils the bill's money, while the text "1e300" merely leaves the bill without a
    // discount.
    const bool discountOutside = discount != json.end() && discount->is_number() && !bill.discount;

    const auto amount = json.find("amount");
    if (amount == json.end() || amount->is_null()) {
        bill.amount = 0.0;
    } else if (amount->is_number() && StoredValueRules::isAmount(amount->get<double>())) {
        // Numbers are tested with isAmount, texts with amountOfText. Booleans, lists, maps and
        // numbers outside the rule fall to the last branch.
        bill.amount = amount->get<double>();
    } else if (amount->is_string()) {
        const std::optional<double> value
            = StoredValueRules::amountOfText(QString::fromStdString(amount->get<std::string>()));
        if (value)
            bill.amount = *value;
        else
            unreadable(*amount);
    } else {
        unreadable(*amount);
    }
    // Runs last because it overrides an amount that was read well: amount 20 with an outside
    // discount ends as 0 with the discount's text kept. If the amount was unreadable itself, its
    // own text stays.
    if (discountOutside && !bill.unreadableAmount)
        unreadable(*discount);
}

// "date" in whole seconds within the stored times; anything else leaves the
// bill unreadable by date rather than the whole answer.
void readDate(const Json &json, SBill &bill)
{
    const auto date = json.find("date");
    if (date == json.end() || date->is_null()) {
        // An absent date counts as readable, since dateReadable keeps its default of true, and
        // becomes time 0.
        bill.date = fromMillis(0);
        return;
    }
    std::optional<qint64> millis;
    // An unsigned value above the signed maximum would wrap in get<qint64>() and could pass as a
    // plausible time, so it is ruled out before the conversion.
    const bool fits
        = !date->is_number_unsigned() || date->get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    if (date->is_number_integer() && fits)
        millis = StoredValueRules::timeOfSeconds(date->get<qint64>());
    bill.dateReadable = millis.has_value();
    // An unreadable date also holds time 0, so only dateReadable tells it from a real one.
    bill.date = fromMillis(millis.value_or(0));
}

} // namespace

ShareDictionaries ShareDictionaries::fromManagers()
{
    ShareDictionaries dictionaries;
    // Each function asks for its manager when it is called, so a lookup made later sees the caches
    // as they are then.
    dictionaries.bookOf = [](qint64 bid) -> std::optional<BillBookBean> { return BookManager::instance().bookOf(bid); };
    dictionaries.typeOfTid = [](qint64 tid) { return BillTypeManager::instance().typeOfTid(tid); };
    dictionaries.cashOf = [](qint64 cid) { return CashManager::instance().cashOf(cid); };
    dictionaries.tagOf = [](qint64 tagId) { return TagManager::instance().tagOf(tagId); };
    dictionaries.memberOf = [](qint64 mid) { return MemberManager::instance().memberOf(mid); };
    return dictionaries;
}

QString SBill::amountText(double amount)
{
    return NumExtension::toStringAsFixedWithoutZero(amount, 2);
}

SBill SBill::fromJson(const Json &json)
{
    SBill bill;
    // The id is the one field a message must have. Checking it first also turns away anything that
    // is not a map, before the other fields are read.
    const auto id = json.is_object() ? json.find("id") : json.end();
    if (id == json.end() || !id->is_string())
        throw TypeError(QStringLiteral("A shared bill message needs a text 'id'"));
    bill.id = QString::fromStdString(id->get<std::string>());
    bill.sid = optText(json, "sid");
    bill.bookId = optText(json, "book_id");
    bill.income = optInt(json, "income").value_or(0);
    // Money and date do not throw for a bad value as the opt readers do; they mark the bill, so
    // the rest of its page can still be used.
    readMoney(json, bill);
    bill.type = optText(json, "type");
    bill.cash = optText(json, "cash");
    bill.toCash = optText(json, "to_cash");
    bill.tags = optText(json, "tags");
    bill.remark = optText(json, "remark");
    bill.photos = ServerImages::keepRemoteList(optText(json, "photos"));
    bill.member = optText(json, "member");
    readDate(json, bill);
    bill.payer = optText(json, "payer");
    bill.reckonOut = optBool(json, "reckon_out");
    bill.budgetOut = optBool(json, "budget_out");
    bill.isDel = optBool(json, "is_del").value_or(false);
    bill.createdAt = fromMillis(optMillis(json, "created_at").value_or(0));
    bill.updatedAt = fromMillis(optMillis(json, "updated_at").value_or(0));
    bill.updatedBy = optInt(json, "updated_by");
    bill.creator = optInt(json, "creator");
    return bill;
}

SBill SBill::fromLocalJson(const Json &row, const ShareDictionaries &dictionaries)
{
    SBill bill;
    // Gives none in three cases: no lookup was supplied, the member is unknown, or the member has
    // no server id yet.
    const auto memberSmid = [&](qint64 mid) -> std::optional<QString> {
        if (!dictionaries.memberOf)
            return std::nullopt;
        const std::optional<MemberBean> found = dictionaries.memberOf(mid);
        return found ? found->sMid : std::nullopt;
    };

    const std::optional<BillMembers> split = BillMembersConverter::instance().decode(textOrNone(row, "members"));
    if (split) {
        // The member field has two forms. A single member who does not settle is sent as the bare
        // server id; several members, or a split that settles, are sent as JSON text. An empty
        // split that does not settle leaves the field unset.
        if (split->members.size() <= 1 && !split->settles) {
            if (!split->members.isEmpty())
                bill.member = memberSmid(split->members.first().mid);
        } else {
            const MemberLookup lookup
                = [&](qint64 mid) { return dictionaries.memberOf ? dictionaries.memberOf(mid) : std::nullopt; };
            bill.member = QString::fromStdString(split->toServerJson(lookup).dump());
        }
    }
    if (const std::optional<QString> payer = textOrNone(row, "payer"))
        bill.payer = memberSmid(idOf(*payer));
    bill.budgetOut = exactlyOne(row, "excludeBudget");
    bill.reckonOut = exactlyOne(row, "noStatistics");

    // A row without a whole-number tid uses 0, which lies outside the system range and so goes to
    // the dictionary.
    const qint64 tid = rowInt(row, "tid").value_or(0);
    if (tid >= kFirstSystemTid && tid <= kLastSystemTid)
        bill.type = QString::number(tid);
    else if (dictionaries.typeOfTid)
        bill.type = dictionaries.typeOfTid(tid).sTid;

    // Shared by both account columns. An account that is only a placeholder has no server id, so
    // the field stays none.
    const auto cashSid = [&](const char *key) -> std::optional<QString> {
        const std::optional<qint64> cid = rowInt(row, key);
        if (!cid || !dictionaries.cashOf)
            return std::nullopt;
        return dictionaries.cashOf(*cid).sCid;
    };
    bill.cash = cashSid("cid");
    bill.toCash = cashSid("toCid");

    if (const std::optional<QString> tags = textOrNone(row, "tags")) {
        QStringList serverIds;
        for (const qint64 tagId : idList(tags)) {
            // Tag id 0 is skipped without a lookup.
            if (tagId == 0 || !dictionaries.tagOf)
                continue;
            const std::optional<TagBean> tag = dictionaries.tagOf(tagId);
            // Tags the server does not know yet are left out: if only the first of two tags has a
            // server id, that id alone is sent.
            if (tag && tag->sTagId)
                serverIds.append(*tag->sTagId);
        }
        // With no server id found, tags stays none and is not set to an empty text.
        if (!serverIds.isEmpty())
            bill.tags = serverIds.join(QLatin1Char(','));
    }

    // The names cross over here: the row's sRid becomes the message's id, and its cRid becomes
    // sid.
    bill.id = textOrNone(row, "sRid").value_or(QString());
    bill.sid = textOrNone(row, "cRid");
    const std::optional<qint64> billTime = rowInt(row, "billTime");
    // A row without a time takes the current moment, unlike a received message without a date,
    // which takes time 0.
    bill.date = billTime ? fromMillis(*billTime) : Clock::now();
    bill.amount = rowNumber(row, "amount").value_or(0.0);
    bill.income = rowInt(row, "income").value_or(0);
    if (dictionaries.bookOf) {
        const std::optional<BillBookBean> book = dictionaries.bookOf(rowInt(row, "bid").value_or(0));
        // Only a shared book passes on its server id; for a local or unknown book bookId stays
        // none.
        if (book && book->isShare())
            bill.bookId = book->sBid;
    }
    bill.remark = textOrNone(row, "remark");
    bill.photos = textOrNone(row, "photos");
    bill.discount = rowNumber(row, "discount");
    return bill;
}

Json SBill::toJson() const
{
    // Deletion state, creation and update times, updatedBy and creator are read from messages but
    // not written here.
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["sid"] = value(sid);
    json["book_id"] = value(bookId);
    json["income"] = income;
    // The amount goes out as text with at most two fraction digits, so 3.456 is sent as "3.46",
    // while the discount stays a JSON number.
    json["amount"] = amountText(amount).toStdString();
    json["type"] = value(type);
    json["cash"] = value(cash);
    json["to_cash"] = value(toCash);
    json["tags"] = value(tags);
    json["remark"] = value(remark);
    json["photos"] = value(photos);
    json["member"] = value(member);
    json["discount"] = value(discount);
    // The message carries whole seconds, so milliseconds are cut off: 1700000000999 is sent as
    // 1700000000.
    json["date"] = date.toMSecsSinceEpoch() / 1000;
    json["payer"] = value(payer);
    json["reckon_out"] = value(reckonOut);
    json["budget_out"] = value(budgetOut);
    return json;
}

SBillType SBillType::formJson(const Json &json)
{
    SBillType type;
    type.s = optText(json, "s");
    type.f = optText(json, "f");
    type.n = optText(json, "n");
    type.p = ServerImages::keepRemoteOrCatalogName(optText(json, "p"));
    type.i = optInt(json, "i");
    type.e = optInt(json, "e");
    type.b = optInt(json, "b");
    return type;
}

SBillType SBillType::fromBillType(const BillTypeBean &bean)
{
    // The bean holds these values as text. Only a whole number is taken, with spaces around it
    // allowed: " 12 " gives 12, while "12.5" and "abc" give none.
    const auto number = [](const std::optional<QString> &text) -> std::optional<qint64> {
        if (!text)
            return std::nullopt;
        bool ok = false;
        const qint64 parsed = text->trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    };
    SBillType type;
    type.s = bean.sTid;
    type.f = bean.spTid;
    type.n = bean.name;
    type.p = bean.icon;
    type.i = bean.income;
    type.e = number(bean.extend1);
    type.b = number(bean.extend2);
    return type;
}

Json SBillType::toJson() const
{
    Json json = Json::object();
    putIfSet(json, "s", value(s));
    putIfSet(json, "f", value(f));
    putIfSet(json, "n", value(n));
    putIfSet(json, "p", value(p));
    putIfSet(json, "i", value(i));
    putIfSet(json, "e", value(e));
    putIfSet(json, "b", value(b));
    return json;
}

// Reads a deletion mark in several kinds without ever throwing. A number other than 0 is true, as
// are the texts "true", "1" and "yes" in any letter case and with spaces around them. Other texts,
// null, lists and maps are false, so an unknown form leaves the book undeleted.
bool coerceSBookIsDel(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed().toLower();
        return text == QStringLiteral("true") || text == QStringLiteral("1") || text == QStringLiteral("yes");
    }
    return false;
}

SBook SBook::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("A shared book message must be a map"));
    SBook book;
    book.id = optText(json, "id").value_or(QString());
    book.name = optText(json, "name");
    // A built-in cover travels by its name; a local path never does.
    book.background = ServerImages::keepRemoteOrCatalogName(optText(json, "background"));
    book.foreColor = ColorConverter::instance().decode(optInt(json, "fore_color"));
    book.startDay = optInt(json, "start_day").value_or(1);
    // textOrNone makes a layout or types value that is not a text count as absent, where the opt
    // readers would raise a TypeError.
    if (const std::optional<QString> packed = textOrNone(json, "layout"))
        book.layout = unzipString(*packed);
    // Unpacked but not parsed, so a malformed type list does not fail the book here; the error
    // comes from billTypes.
    if (const std::optional<QString> packed = textOrNone(json, "types"))
        book.types = unzipString(*packed);
    book.isAa = optBool(json, "is_aa").value_or(false);
    book.ownerUser = optInt(json, "owner_user");

    // Members, groups, accounts and tags each get the book's id, which ties them to this book once
    // they are handled on their own.
    const QString sBid = book.id;
    // Unlike the other three lists, members arrive as plain JSON text and are not unzipped. A list
    // that was not sent stays none, which differs from one sent empty.
    if (const std::optional<QString> text = textOrNone(json, "members")) {
        book.members = readList<MemberBean>(*text, "members", [&](const Json &element) {
            MemberBean member = MemberBean::fromSeverJson(element);
            member.sBid = sBid;
            return member;
        });
    }
    if (const std::optional<QString> packed = textOrNone(json, "cash_groups")) {
        book.cashGroups = readList<CashGroupBean>(unzipString(*packed), "cash_groups", [&](const Json &element) {
            CashGroupBean group = CashGroupBean::fromSeverJson(element);
            group.sBid = sBid;
            return group;
        });
    }
    if (const std::optional<QString> packed = textOrNone(json, "cashes")) {
        book.cashes = readList<CashBean>(unzipString(*packed), "cashes", [&](const Json &element) {
            CashBean cash = CashBean::fromSeverJson(element);
            cash.sBid = sBid;
            return cash;
        });
    }
    if (const std::optional<QString> packed = textOrNone(json, "tags")) {
        QList<TagBean> tags = readList<TagBean>(unzipString(*packed), "tags", [&](const Json &element) {
            TagBean tag = TagBean::fromSeverJson(element);
            tag.sBid = sBid;
            return tag;
        });
        // A tag without a server id is dropped; the other lists keep all their records.
        tags.removeIf([](const TagBean &tag) { return !tag.sTagId; });
        book.tags = std::move(tags);
    }
    book.createdAt = fromMillis(optMillis(json, "created_at").value_or(0));
    book.updatedAt = fromMillis(optMillis(json, "updated_at").value_or(0));
    book.updatedBy = optInt(json, "updated_by");
    const auto isDel = json.find("is_del");
    // A missing mark means not deleted, and null gives the same through coerceSBookIsDel.
    book.isDel = isDel != json.end() && coerceSBookIsDel(*isDel);
    return book;
}

QString SBook::sMids() const
{
    if (!members || members->isEmpty())
        return {};
    QStringList ids;
    // A member without a server id adds an empty entry, so positions still match `members`: the
    // ids a, none and c give "a,,c".
    for (const MemberBean &member : *members)
        ids.append(member.sMid.value_or(QString()));
    return ids.join(QLatin1Char(','));
}

QList<SBillType> SBook::billTypes() const
{
    // Returns before parsing, because an empty text is not a JSON list and would raise a
    // FormatError.
    if (!types || types->isEmpty())
        return {};
    return readList<SBillType>(*types, "types", &SBillType::formJson);
}

namespace {

// Absent and null both read as an empty list, so callers can loop over the result without a test.
// The list is returned as a copy and does not depend on `data`.
Json answerList(const Json &data, const char *key)
{
    const auto found = data.find(key);
    if (found == data.end() || found->is_null())
        return Json::array();
    if (!found->is_array())
        throw TypeError(QStringLiteral("'%1' of the sync answer is not a list").arg(QLatin1String(key)));
    return *found;
}

} // namespace

SyncAllAnswer SyncAllAnswer::read(const Json &data)
{
    if (!data.is_null() && !data.is_object())
        throw TypeError(QStringLiteral("The sync answer's data is not a map"));
    SyncAllAnswer answer;
    // Null data becomes an empty map, so all three lists come out empty by the usual path.
    const Json map = data.is_object() ? data : Json::object();
    answer.bills = answerList(map, "bills");
    // Checked before the other lists are read: 2000 bills pass, 2001 are refused as a whole and
    // not cut short.
    if (qsizetype(answer.bills.size()) > kMaxBills)
        throw FormatError(QStringLiteral("A sync page holds more than %1 bills").arg(kMaxBills));
    answer.books = answerList(map, "books");
    for (const Json &id : answerList(map, "invalid_types")) {
        if (!id.is_string())
            throw TypeError(QStringLiteral("'invalid_types' holds a value that is not a text"));
        answer.invalidTypes.append(QString::fromStdString(id.get<std::string>()));
    }
    return answer;
}

QList<SBook> readBookList(const Json &data)
{
    QList<SBook> books;
    if (data.is_null())
        return books;
    if (!data.is_array())
        throw TypeError(QStringLiteral("The book list is not a list"));
    // A book that cannot be read throws out of the loop, so the caller gets the full list or none
    // of it.
    for (const Json &book : data)
        books.append(SBook::fromJson(book));
    return books;
}

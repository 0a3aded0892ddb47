/*
 * Fills a new bill's account, members, payer and tags from its book's stored default set, and
 * turns those sets into JSON for the key-value store and back. setBillDefParam picks the set by
 * the bill's book id, then works on the bill in place: members, payer, account, tags. The order
 * matters because the account lookup may read the members or the payer that were just filled in.
 * The "latest bill" settings all end in latestBill, which reads one row of the same book. Sets
 * that fail to read are dropped while loading, so the filling code meets only typed values.
 */
#include "core/managers/bill_default_params.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Missing, null, text and fractional values all throw: 5 passes, while "5" and 5.0 do not.
qint64 integerField(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer())
        throw TypeError(QStringLiteral("\"%1\" is no integer").arg(QLatin1String(key)));
    return found->get<qint64>();
}

QString textField(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        throw TypeError(QStringLiteral("\"%1\" is no text").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

// A missing key and an explicit null both take the fallback. A value of another type still throws,
// so a damaged set is refused and not quietly turned into a default one.
qint64 optionalInteger(const Json &json, const char *key, qint64 fallback)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return fallback;
    if (!found->is_number_integer())
        throw TypeError(QStringLiteral("\"%1\" is no integer").arg(QLatin1String(key)));
    return found->get<qint64>();
}

// A whole decimal number and nothing else; stored texts never reach a query
// any other way.
std::optional<qint64> strictInteger(const QString &text)
{
    bool ok = false;
    // toLongLong fails on trailing characters, on empty text and on numbers beyond 64 bits. " 12 "
    // gives 12 after trimming; "12a" and "" give none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A bill without a book counts as one of book 1, both for finding the default set and for the
// queries on earlier bills.
qint64 bookIdOf(const BillBean &bill)
{
    return bill.bid.value_or(1);
}

// The newest row of the bill's book that meets `condition` (bound to `args`
// after the book id).
std::optional<SqlRow> latestBill(const BillBean &bill, const QString &condition, SqlArgs args)
{
    // With the database closed, every lookup behaves as if no earlier bill matched.
    if (!DB::instance().isOpen())
        return std::nullopt;
    // The book id has to come first because the query names it ?1; that is why the conditions
    // passed in number their own values from ?2.
    args.prepend(SqlValue(bookIdOf(bill)));
    // `condition` becomes part of the SQL text, so callers may build it only from fixed text and
    // placeholders. Values belong in `args`.
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT * FROM bill_record WHERE bid = ?1 AND %1 ORDER BY billTime DESC LIMIT 1").arg(condition),
        args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Without a positive type id there is nothing to compare with, so no query is run.
std::optional<SqlRow> latestOfType(const BillBean &bill)
{
    if (bill.tid.value_or(0) <= 0)
        return std::nullopt;
    return latestBill(bill, QStringLiteral("tid = ?2"), {SqlValue(*bill.tid)});
}

std::optional<SqlRow> latestOfCash(const BillBean &bill, qint64 cid)
{
    return latestBill(bill, QStringLiteral("cid = ?2"), {SqlValue(cid)});
}

// Takes the member split stored on `row`, spread again over the new bill's
// amount; the members stay as they were when the row has none that reads.
void takeMembersOf(BillBean &bill, const std::optional<SqlRow> &row)
{
    if (!row)
        return;
    std::optional<BillMembers> split = BillMembersConverter::instance().decode(row->optText(QStringLiteral("members")));
    if (!split)
        return;
    // A missing amount is read as 0 and so takes the same branch as a real zero, which has nothing
    // to spread over the members.
    const double amount = bill.amount.value_or(0);
    if (amount == 0)
        split->reset();
    else
        split->resetWithAmount(amount);
    bill.members = split;
}

QList<qint64> memberIdsOf(const BillBean &bill)
{
    QList<qint64> ids;
    if (bill.members) {
        for (const BillMember &member : bill.members->members)
            ids.append(member.mid);
    }
    return ids;
}

// Pieces that are no whole numbers are skipped without an error, while order and repeats stay:
// "3,,x,7" gives 3 and 7.
QList<qint64> idList(const QString &text)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> id = strictInteger(part))
            ids.append(*id);
    }
    return ids;
}

// The account step of "-2" members and payer: unless the account is kept it
// becomes what `cash` names, or none.
std::optional<qint64> accountForLink(BillBean &bill, const BillDefaultParams &params, bool keepCash)
{
    // An account the user chose is the one whose newest bill lends its
    // members or payer, not the book's default account.
    if (keepCash)
        return bill.cid;
    // getCash sees the bill as it stands at this moment. With member "-2" and cash -2, the account
    // is therefore found through the members the bill had before this step replaces them.
    const std::optional<qint64> cid = BillDefaultParams::getCash(bill, params.cash);
    bill.cid = cid;
    return cid;
}

} // namespace

// `member` and `tag` are written as text and the other fields as integers, because fromJson
// refuses other types for them.
Json BillDefaultParams::toJson() const
{
    Json json = Json::object();
    json["cash"] = cash;
    json["member"] = member.toStdString();
    json["payer"] = payer;
    json["tag"] = tag.toStdString();
    json["income"] = income;
    json["billType"] = billType;
    return json;
}

// Throws at the first required field that does not fit, so a caller never gets a half-read set.
// The fallbacks 2 and 0 repeat the struct's own initial values and must change together with them.
BillDefaultParams BillDefaultParams::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("a default set is no object"));
    BillDefaultParams params;
    params.cash = integerField(json, "cash");
    params.member = textField(json, "member");
    params.payer = integerField(json, "payer");
    params.tag = textField(json, "tag");
    params.income = optionalInteger(json, "income", 2);
    params.billType = optionalInteger(json, "billType", 0);
    return params;
}

QMap<QString, BillDefaultParams> BillDefaultParams::loadSettings()
{
    QMap<QString, BillDefaultParams> settings;
    const std::optional<QString> stored = KVManager::instance().read<QString>(QLatin1String(kStorageKey));
    if (!stored)
        return settings;
    // With exceptions switched off by the last argument, broken text comes back as a discarded
    // value, which the next check catches.
    const Json json = Json::parse(stored->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return settings;
    for (const auto &[key, value] : json.items()) {
        const QString bookKey = QString::fromStdString(key);
        if (!strictInteger(bookKey)) {
            logInfo(QStringLiteral("default set under a key that is no book id left out"),
                    QStringLiteral("BillDefaultParams"));
            continue;
        }
        // Each set is read in its own try block, so one bad set costs only its own book the stored
        // defaults and the loop goes on.
        try {
            settings.insert(bookKey, fromJson(value));
        } catch (const std::exception &error) {
            logError(QStringLiteral("BillDefaultParams read"), error);
        }
    }
    return settings;
}

// Reads and parses the whole stored object on each call. The result does not tell a stored set
// from a fresh default one; setBillDefParam needs that difference and uses loadSettings itself.
BillDefaultParams BillDefaultParams::settingsOf(qint64 bookId)
{
    return loadSettings().value(QString::number(bookId), BillDefaultParams());
}

// The map replaces everything stored, so a caller that changes one book must start from
// loadSettings and pass all sets back. A map holding just that book would erase the others.
void BillDefaultParams::saveSetting(const QMap<QString, BillDefaultParams> &settings)
{
    Json object = Json::object();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        object[it.key().toStdString()] = it.value().toJson();
    // The write queue runs the task on by itself; a failure is logged there.
    QCoro::Task<bool> write = KVManager::instance().writeObject(QLatin1String(kStorageKey), std::optional<Json>(object));
    Q_UNUSED(write);
}

std::optional<qint64> BillDefaultParams::getCash(const BillBean &bill, qint64 cash)
{
    // A positive value is the account id itself and is returned without looking whether such an
    // account exists. 0 and unlisted negative values reach the end with no row and give none.
    if (cash > 0)
        return cash;
    std::optional<SqlRow> row;
    if (cash == -1) {
        row = latestOfType(bill);
    } else if (cash == -2) {
        const QList<qint64> mids = memberIdsOf(bill);
        if (mids.isEmpty())
            return std::nullopt;
        SqlArgs args;
        QStringList placeholders;
        for (qint64 mid : mids) {
            args.append(SqlValue(mid));
            // The id was appended just before, so the size is already 1 for the first member and
            // its placeholder is ?2. Members 4 and 9 give "?2,?3", and latestBill then puts the
            // book id in front as ?1.
            placeholders.append(QStringLiteral("?%1").arg(args.size() + 1));
        }
        row = latestBill(bill,
                         QStringLiteral("rid IN (SELECT billId FROM bill_member_rel WHERE memberId IN (%1))")
                             .arg(placeholders.join(QLatin1Char(','))),
                         args);
    } else if (cash == -3) {
        // Without a payer there is nothing to match, so the answer is none and not the newest bill
        // of the book.
        if (!bill.payer || bill.payer->isEmpty())
            return std::nullopt;
        row = latestBill(bill, QStringLiteral("payer = ?2"), {SqlValue(*bill.payer)});
    }
    if (!row)
        return std::nullopt;
    // Only the newest matching bill counts. Older ones are not tried when its account is empty.
    return row->optInteger(QStringLiteral("cid"));
}

void BillDefaultParams::setBillDefParam(BillBean &bill, bool keepCash, bool keepMembers, bool keepPayer,
                                        bool keepTags)
{
    // The map is loaded, not just the book's set, because a book with no stored set needs the
    // extra step for shared books below.
    const QMap<QString, BillDefaultParams> settings = loadSettings();
    const QString bookKey = QString::number(bookIdOf(bill));
    const bool hasStored = settings.contains(bookKey);
    const BillDefaultParams params = settings.value(bookKey, BillDefaultParams());

    if (!hasStored) {
        const BillBookBean book = BookManager::instance().bookOf(bookIdOf(bill));
        if (book.isShare()) {
            const QString sBid = *book.sBid;
            const std::optional<MemberBean> me
                = MemberManager::instance().memberWithUserId(UserController::instance().uid(), sBid);
            // When the user is not found among the book's members, the bill keeps the members it
            // came with.
            if (me && me->mid)
                bill.members = BillMembers::fromMember(*me->mid, bill.amount.value_or(0));
            // For this book type the user becomes the payer, and the split made just above is
            // replaced by one over all members of the book that have an id.
            if (book.bookType == 1) {
                bill.payer = me && me->mid ? std::optional<QString>(QString::number(*me->mid)) : std::nullopt;
                QList<qint64> everyone;
                for (const MemberBean &member : MemberManager::instance().members()) {
                    if (member.sBid == sBid && member.mid)
                        everyone.append(*member.mid);
                }
                bill.members = BillMembers::fromMembers(everyone, bill.amount.value_or(0));
                // Without this the default payer setting, -1, would go on to replace the payer
                // just chosen with that of an earlier bill.
                keepPayer = true;
            }
            // Protects the members set here from the default "-1" in the same way. Shared books of
            // other types still get their payer from the step below.
            keepMembers = true;
        }
    }

    if (!keepMembers && !params.member.isEmpty()) {
        if (params.member == QLatin1String("-1")) {
            takeMembersOf(bill, latestOfType(bill));
        } else if (params.member == QLatin1String("-2")) {
            if (const std::optional<qint64> cid = accountForLink(bill, params, keepCash))
                takeMembersOf(bill, latestOfCash(bill, *cid));
        } else if (params.member == QLatin1String("0")) {
            bill.members = std::nullopt;
        } else {
            bill.members = BillMembers::fromMembers(idList(params.member), 0);
        }
    }

    if (!keepPayer) {
        // When no earlier bill of the type exists, the payer stays as it is. That differs from 0,
        // which clears it.
        if (params.payer == -1) {
            if (const std::optional<SqlRow> row = latestOfType(bill))
                bill.payer = row->optText(QStringLiteral("payer"));
        } else if (params.payer >= 1) {
            bill.payer = QString::number(params.payer);
        } else if (params.payer == -2) {
            if (const std::optional<qint64> cid = accountForLink(bill, params, keepCash)) {
                if (const std::optional<SqlRow> row = latestOfCash(bill, *cid))
                    bill.payer = row->optText(QStringLiteral("payer"));
            }
        } else {
            // Reached by 0 and by any value below -2, so an unknown setting clears the payer.
            bill.payer = std::nullopt;
        }
    }

    // This has to follow the member and payer steps, as getCash reads both from the bill. With
    // payer 7 and cash -3, the payer is first set to "7", and then the newest bill paid by "7"
    // lends its account.
    if (!keepCash && params.member != QLatin1String("-2") && params.payer != -2)
        bill.cid = getCash(bill, params.cash);

    // "-1" copies the tags text of the newest bill of the type and changes nothing when there is
    // none; any other text is taken over unchanged.
    if (!keepTags && !params.tag.isEmpty()) {
        if (params.tag == QLatin1String("-1")) {
            if (const std::optional<SqlRow> row = latestOfType(bill))
                bill.tags = row->optText(QStringLiteral("tags"));
        } else {
            bill.tags = params.tag;
        }
    }
}

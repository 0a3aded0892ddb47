#pragma once

#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct BillBean;

// One book's defaults for new bills, kept for all books as one JSON object
// under "kv_bill_default_params" of app_kv (book id as decimal text to set).
// The table travels with backups, so a stored value is outside input: sets
// that do not read are treated as absent, and every id is read as an integer
// before it reaches a query.
struct BillDefaultParams
{
    static constexpr const char *kStorageKey = "kv_bill_default_params";

    // 0 none; above 0 that account; -1 the account of the book's latest bill
    // of the type; -2 of its latest bill with any of the bill's members; -3
    // of its latest bill with the bill's payer.
    qint64 cash = -1;
    // Empty: leave the members alone; "0" none; "-1" those of the latest bill
    // of the type; "-2" those of the latest bill of the account; else ids
    // joined by ",".
    QString member = QStringLiteral("-1");
    // 0 none; above 0 that member; -1 the latest bill of the type's; -2 the
    // latest bill of the account's.
    qint64 payer = -1;
    // Empty: leave the tags alone; "-1" those of the latest bill of the type;
    // else the tags text itself.
    QString tag;
    qint64 income = 2;
    // 0 preselect the type of the book's latest bill of the kind; -1 none.
    qint64 billType = 0;

    bool operator==(const BillDefaultParams &) const = default;

    nlohmann::ordered_json toJson() const;
    // TypeError when "cash" or "payer" is no integer or "member" or "tag" no
    // text; "income" and "billType" may be missing or null.
    static BillDefaultParams fromJson(const nlohmann::ordered_json &json);

    // Every stored set by book-id text; empty when nothing usable is stored.
    // A stored value that is no JSON object reads as nothing; a set that does
    // not read, or a key that is no book id, is left out.
    static QMap<QString, BillDefaultParams> loadSettings();
    // The book's stored set, else a fresh default set.
    static BillDefaultParams settingsOf(qint64 bookId);
    // Queues the write of the whole map (the previous value is replaced).
    static void saveSetting(const QMap<QString, BillDefaultParams> &settings);

    // Fills the account, members, payer and tags of a new bill from its
    // book's set; a keep flag leaves that field as the user set it.
    static void setBillDefParam(BillBean &bill, bool keepCash, bool keepMembers, bool keepPayer, bool keepTags);
    // The account a `cash` value names for `bill`; none when it names none or
    // no bill matches.
    static std::optional<qint64> getCash(const BillBean &bill, qint64 cash);
};

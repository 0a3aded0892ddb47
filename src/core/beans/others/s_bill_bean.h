#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The dictionaries a bill message is built from: the book, type, account, tag
// and member caches, as the managers offer them.
struct ShareDictionaries
{
    std::function<std::optional<BillBookBean>(qint64 bid)> bookOf;
    // The cached type, or a placeholder without a server id.
    std::function<BillTypeBean(qint64 tid)> typeOfTid;
    // The cached account, or a placeholder without a server id.
    std::function<CashBean(qint64 cid)> cashOf;
    std::function<std::optional<TagBean>(qint64 tagId)> tagOf;
    std::function<std::optional<MemberBean>(qint64 mid)> memberOf;

    // The process-wide caches of the book, bill type, account, tag and member
    // managers, read at each lookup.
    static ShareDictionaries fromManagers();
};

// A bill of a shared book as the server exchanges it. Reading a message is
// all or nothing: a value of the wrong kind raises a TypeError (a FormatError
// for unreadable packed text) before any field is kept, so a malformed
// message never reaches the tables.
struct SBill
{
    QString id;
    std::optional<QString> sid;
    std::optional<QString> bookId;
    qint64 income = 0;
    double amount = 0.0;
    // The received amount as it came when it is no storable amount ("NaN",
    // "12,5", 1e300, an amount or discount beyond the stored range): the bill
    // is kept with an unreadable amount, `amount` and `discount` then mean
    // nothing.
    std::optional<QString> unreadableAmount;
    std::optional<QString> type;
    std::optional<QString> cash;
    std::optional<QString> toCash;
    std::optional<QString> tags;
    std::optional<QString> remark;
    std::optional<QString> photos;
    std::optional<QString> member;
    std::optional<double> discount;
    QDateTime date;
    // False when "date" is not a whole number of seconds within the stored
    // times: that bill cannot be applied (the rest of its page can).
    bool dateReadable = true;
    std::optional<QString> payer;
    std::optional<bool> reckonOut;
    std::optional<bool> budgetOut;
    bool isDel = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<qint64> updatedBy;
    std::optional<qint64> creator;

    // Photo references that are not web or WebDAV addresses are dropped here.
    static SBill fromJson(const nlohmann::ordered_json &json);
    // `row` is a raw `bill_record` row: column name to stored value.
    static SBill fromLocalJson(const nlohmann::ordered_json &row,
                               const ShareDictionaries &dictionaries = ShareDictionaries::fromManagers());
    // The seventeen keys the client sends, nulls kept.
    nlohmann::ordered_json toJson() const;

    // "12.5", "100", "0.5", "3.46": at most two fraction digits, no trailing
    // zeros.
    static QString amountText(double amount);
};

// A bill type in the compact form of book messages and type updates.
struct SBillType
{
    std::optional<QString> s;
    std::optional<QString> f;
    std::optional<QString> n;
    std::optional<QString> p;
    std::optional<qint64> i;
    std::optional<qint64> e;
    std::optional<qint64> b;

    // An icon that is neither remote nor a catalogue name is dropped here.
    static SBillType formJson(const nlohmann::ordered_json &json);
    static SBillType fromBillType(const BillTypeBean &type);
    nlohmann::ordered_json toJson() const;
};

// A shared book with its members, account groups, accounts and tags, as the
// server sends it.
struct SBook
{
    QString id;
    std::optional<QString> name;
    std::optional<QString> background;
    std::optional<QColor> foreColor;
    qint64 startDay = 1;
    std::optional<QString> layout;
    std::optional<QString> types;
    bool isAa = false;
    std::optional<qint64> ownerUser;
    std::optional<QList<MemberBean>> members;
    std::optional<QList<CashGroupBean>> cashGroups;
    std::optional<QList<CashBean>> cashes;
    std::optional<QList<TagBean>> tags;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<qint64> updatedBy;
    bool isDel = false;

    // The background is dropped unless it is a web or WebDAV address or the
    // name of a built-in cover.
    static SBook fromJson(const nlohmann::ordered_json &json);
    QString sMids() const;
    // The decoded compact types of "types"; a FormatError when it is not a
    // JSON list of maps.
    QList<SBillType> billTypes() const;
};

bool coerceSBookIsDel(const nlohmann::ordered_json &value);

// The data of a sync-all answer: its three lists, each empty when absent.
// A TypeError when the data is not a map (null reads as an empty one) or a
// list is not a list; the records themselves are read one by one, books
// before bills.
struct SyncAllAnswer
{
    nlohmann::ordered_json bills;
    nlohmann::ordered_json books;
    QStringList invalidTypes;

    // A page holds at most this many bills; more is refused (FormatError).
    static constexpr qsizetype kMaxBills = 2000;
    static SyncAllAnswer read(const nlohmann::ordered_json &data);
};

// The records of a book-list answer (null: none); a TypeError for anything
// but a list of book records.
QList<SBook> readBookList(const nlohmann::ordered_json &data);

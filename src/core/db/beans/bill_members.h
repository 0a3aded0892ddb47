#pragma once

#include "core/db/beans/member_bean.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// Finds the member row of a member id (the member manager's cache); none when
// there is no such member.
using MemberLookup = std::function<std::optional<MemberBean>(qint64 mid)>;

// One participant of a member split.
struct BillMember
{
    qint64 mid = 0;
    // Filled only when the split is read from server data; never written.
    std::optional<QString> sMid;
    double amount = 0.0;
    // By shares the number of shares, by percentage the fraction of the total.
    double portion = 0.0;
    // Set by hand in the editor; survives a recomputation; not serialised.
    bool fixed = false;

    // Raises a TypeError when "amount" or "portion" is missing or not a number.
    static BillMember fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    nlohmann::ordered_json toServerJson(const MemberLookup &memberOf) const;

    // The member row, or a placeholder named "？" when there is none.
    MemberBean info(const MemberLookup &memberOf) const;
};

// One member's settlement row of a settlement bill.
struct MemberSettle
{
    qint64 mid = 0;
    std::optional<QString> sMid;
    double cost = 0.0;
    double income = 0.0;
    double shoukuan = 0.0;
    double fukuan = 0.0;
    // Working value of the transfer proposal; starts at 0 after reading.
    double balance = 0.0;

    static MemberSettle fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    nlohmann::ordered_json toServerJson(const MemberLookup &memberOf) const;
};

// How a bill is divided among members: calcType 1 by shares, 2 by fixed
// amount, 3 by percentage. Shares are rounded to cents and the remainder goes
// to one participant, so that the participants add up to the total.
struct BillMembers
{
    int calcType = 1;
    double total = 0.0;
    QList<BillMember> members;
    // Present only on settlement bills; never an empty list.
    std::optional<QList<MemberSettle>> settles;

    // Raises a TypeError when "calcType" or "total" is missing or of the wrong
    // kind, or a participant cannot be read.
    static BillMembers fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    nlohmann::ordered_json toServerJson(const MemberLookup &memberOf) const;

    static BillMembers fromMember(qint64 mid, double amount);
    static BillMembers fromMembers(const QList<qint64> &mids, double total);

    double sumAmount() const;
    double remain() const { return total - sumAmount(); }
    bool isMulti() const { return members.size() > 1; }

    BillMembers deepCopy() const;
    // A new split for a new total; this one is unchanged.
    BillMembers copyWith(double newTotal) const;
    // Re-spreads this split over a new total.
    void resetWithAmount(double newTotal);
    // Clears every fixed mark and recomputes.
    void reset();
    // Recomputes the participants that are not fixed.
    void computeMemberAmount();
};

// 2.675 gives 2.68: the hundredfold value rounded half away from zero.
double centRound(double value);
// 2.675 gives 2.67: the two-decimal text nearest to the stored double.
double twoDecimalTextRound(double value);

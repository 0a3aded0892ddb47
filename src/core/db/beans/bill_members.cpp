/*
 * Turns member splits into JSON and back, and works out what each participant pays. A split is
 * read into participant rows and optional settlement rows, and is written either in a local form
 * keyed by mid or in a server form keyed by sMid. computeMemberAmount derives amounts from
 * calcType, total, portions and fixed marks, so those must be set before it runs; copyWith and
 * resetWithAmount instead scale existing rows to another total. Cents left over from rounding are
 * put on a single row.
 */
#include "core/db/beans/bill_members.h"

#include "common/errors.h"
#include "common/num_extension.h"
#include "core/db/beans/json_kinds.h"

#include <nlohmann/json.hpp>

#include <cmath>

using nlohmann::ordered_json;

namespace {

// The test is on the optional, not on the number, so an explicit 0 is accepted and only an absent
// result raises.
double requiredNumber(const ordered_json &json, const char *key)
{
    if (const std::optional<double> number = JsonKinds::optNumber(json, key))
        return *number;
    throw TypeError(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
}

// Settlement figures are lenient: one that optNumber cannot supply counts as 0 and the row is
// still read.
double numberOrZero(const ordered_json &json, const char *key)
{
    return JsonKinds::optNumber(json, key).value_or(0.0);
}

qint64 midOrZero(const ordered_json &json)
{
    return JsonKinds::optInt(json, "mid").value_or(0);
}

} // namespace

double centRound(double value)
{
    return NumExtension::roundHalfAway(value, 2);
}

double twoDecimalTextRound(double value)
{
    return QString::number(value, 'f', 2).toDouble();
}

// The fixed mark is not read, so after loading a participant counts as unfixed and the next
// computeMemberAmount may replace its amount.
BillMember BillMember::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("A split participant must be an object"));
    BillMember member;
    member.mid = midOrZero(json);
    member.sMid = JsonKinds::optText(json, "sMid");
    member.amount = requiredNumber(json, "amount");
    member.portion = requiredNumber(json, "portion");
    return member;
}

ordered_json BillMember::toJson() const
{
    return ordered_json {{"mid", mid}, {"amount", amount}, {"portion", portion}};
}

// The server id comes from the member row found through mid; this row's own sMid is not consulted.
ordered_json BillMember::toServerJson(const MemberLookup &memberOf) const
{
    return ordered_json {{"sMid", JsonKinds::value(info(memberOf).sMid)}, {"amount", amount}, {"portion", portion}};
}

MemberBean BillMember::info(const MemberLookup &memberOf) const
{
    // Calling an empty std::function throws std::bad_function_call, hence the test. No lookup and
    // an unknown mid both end in the placeholder.
    if (memberOf) {
        if (auto member = memberOf(mid))
            return *member;
    }
    MemberBean placeholder;
    placeholder.name = QStringLiteral("？");
    return placeholder;
}

MemberSettle MemberSettle::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("A settlement row must be an object"));
    MemberSettle settle;
    settle.mid = midOrZero(json);
    settle.sMid = JsonKinds::optText(json, "sMid");
    settle.cost = numberOrZero(json, "cost");
    settle.income = numberOrZero(json, "income");
    settle.shoukuan = numberOrZero(json, "shoukuan");
    settle.fukuan = numberOrZero(json, "fukuan");
    return settle;
}

ordered_json MemberSettle::toJson() const
{
    return ordered_json {{"mid", mid}, {"cost", cost}, {"income", income}, {"shoukuan", shoukuan}, {"fukuan", fukuan}};
}

ordered_json MemberSettle::toServerJson(const MemberLookup &memberOf) const
{
    // A server id already on the row wins; the lookup through mid is only the fallback.
    std::optional<QString> serverId = sMid;
    if (!serverId && memberOf) {
        if (auto member = memberOf(mid))
            serverId = member->sMid;
    }
    return ordered_json {{"sMid", JsonKinds::value(serverId)},
                         {"cost", cost},
                         {"income", income},
                         {"shoukuan", shoukuan},
                         {"fukuan", fukuan}};
}

BillMembers BillMembers::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("A member split must be an object"));
    BillMembers split;
    split.calcType = int(JsonKinds::requiredInt(json, "calcType"));
    split.total = requiredNumber(json, "total");
    // A missing or non-array "members" gives a split without participants, but one unreadable
    // element raises and abandons the whole read.
    if (const auto members = json.find("members"); members != json.end() && members->is_array()) {
        for (const ordered_json &member : *members)
            split.members.append(BillMember::fromJson(member));
    }
    if (const auto settles = json.find("settles"); settles != json.end() && settles->is_array()) {
        QList<MemberSettle> rows;
        for (const ordered_json &settle : *settles)
            rows.append(MemberSettle::fromJson(settle));
        // Keeps the rule that settles is absent rather than empty, so an empty array in the input
        // is not written out again.
        if (!rows.isEmpty())
            split.settles = std::move(rows);
    }
    return split;
}

namespace {

// The local and the server form differ only in how each row is written.
template<typename MemberRow, typename SettleRow>
ordered_json splitJson(const BillMembers &split, MemberRow memberRow, SettleRow settleRow)
{
    ordered_json json {{"calcType", split.calcType}, {"total", split.total}, {"members", ordered_json::array()}};
    for (const BillMember &member : split.members)
        json["members"].push_back(memberRow(member));
    if (split.settles) {
        json["settles"] = ordered_json::array();
        for (const MemberSettle &settle : *split.settles)
            json["settles"].push_back(settleRow(settle));
    }
    return json;
}

} // namespace

ordered_json BillMembers::toJson() const
{
    return splitJson(
        *this, [](const BillMember &member) { return member.toJson(); },
        [](const MemberSettle &settle) { return settle.toJson(); });
}

ordered_json BillMembers::toServerJson(const MemberLookup &memberOf) const
{
    return splitJson(
        *this, [&](const BillMember &member) { return member.toServerJson(memberOf); },
        [&](const MemberSettle &settle) { return settle.toServerJson(memberOf); });
}

BillMembers BillMembers::fromMember(qint64 mid, double amount)
{
    BillMembers split;
    split.calcType = 2;
    split.total = amount;
    // One participant carries the whole amount, so the rows already add up to the total and no
    // computation is needed. The portion stays 0 because calcType 2 does not use it.
    split.members.append(BillMember {mid, std::nullopt, amount, 0.0, false});
    return split;
}

// Everyone starts with one share and reset computes the amounts. For 10 among three members the
// share is 3.33, the sum 9.99, and the last member gets 3.34. A repeated mid gives a repeated row.
BillMembers BillMembers::fromMembers(const QList<qint64> &mids, double total)
{
    BillMembers split;
    split.calcType = 1;
    split.total = total;
    for (qint64 mid : mids)
        split.members.append(BillMember {mid, std::nullopt, 0.0, 1.0, false});
    split.reset();
    return split;
}

// Plain double addition can leave a tiny binary error, so compare the result through
// NumExtension::isNegligible rather than with ==.
double BillMembers::sumAmount() const
{
    double sum = 0.0;
    for (const BillMember &member : members)
        sum += member.amount;
    return sum;
}

// The copy passes through the local JSON form and so loses what that form omits: fixed marks, sMid
// on both kinds of row, and the balance of settlement rows.
BillMembers BillMembers::deepCopy() const
{
    return fromJson(toJson());
}

// With no mark left, the computation sets portions back to 1 under calcType 1 and to an equal
// fraction under calcType 3, so portions entered by hand are lost as well.
void BillMembers::reset()
{
    for (BillMember &member : members)
        member.fixed = false;
    computeMemberAmount();
}

void BillMembers::computeMemberAmount()
{
    if (members.isEmpty())
        return;
    QList<int> unfixed;
    double fixedPortions = 0.0;
    double fixedAmounts = 0.0;
    for (int i = 0; i < members.size(); ++i) {
        if (members[i].fixed) {
            fixedPortions += members[i].portion;
            fixedAmounts += members[i].amount;
        } else {
            unfixed.append(i);
        }
    }
    // This pass settles the case where all participants are fixed: three fixed single shares of 10
    // give 3.33 each, and the last is raised to 3.34. If any participant is unfixed, the calcType
    // 1 case below overwrites these amounts.
    if (calcType == 1) {
        const double shares = double(unfixed.size()) + fixedPortions;
        for (BillMember &member : members)
            member.amount
                = NumExtension::isNegligible(shares) ? 0.0 : twoDecimalTextRound(member.portion * total / shares);
        if (unfixed.isEmpty() && !NumExtension::isNegligible(total - sumAmount())) {
            BillMember &last = members.last();
            last.amount = twoDecimalTextRound(last.amount + total - sumAmount());
        }
    }
    // Under calcType 2 and 3 a fully fixed split keeps its amounts even if they miss the total;
    // remain() shows the gap. The return also protects the division by count and unfixed.last()
    // below.
    if (unfixed.isEmpty())
        return;
    const double count = double(unfixed.size());
    double sum = 0.0;
    switch (calcType) {
    case 3: {
        // The unfixed share what the fixed portions leave: with 0.5 fixed and two others, each
        // gets 0.25, which is 50 of a total of 200.
        const double portion = (1.0 - fixedPortions) / count;
        sum = fixedAmounts;
        for (int i : unfixed) {
            members[i].portion = portion;
            members[i].amount = centRound(total * portion);
            sum += members[i].amount;
        }
        break;
    }
    case 2: {
        // With a total of 100, 30 fixed and three others, the share is 23.33, the sum 99.99, and
        // the last unfixed participant ends at 23.34.
        const double share = centRound((total - fixedAmounts) / count);
        sum = fixedAmounts;
        for (int i : unfixed) {
            members[i].amount = share;
            sum += share;
        }
        break;
    }
    case 1: {
        // An unfixed participant counts as one share. For 100 with one participant fixed at 2
        // shares and one unfixed, a share is 33.33, the fixed one pays 66.66 and the other 33.33,
        // raised to 33.34 by the remainder.
        const double share = centRound(total / (fixedPortions + count));
        for (BillMember &member : members) {
            if (member.fixed) {
                member.amount = member.portion * share;
            } else {
                member.portion = 1.0;
                member.amount = share;
            }
            sum += member.amount;
        }
        break;
    }
    default:
        return;
    }
    if (!NumExtension::isNegligible(total - sum)) {
        // The remainder goes to the last unfixed participant, so it does not disturb a row fixed
        // by hand.
        BillMember &last = members[unfixed.last()];
        last.amount = twoDecimalTextRound(last.amount + total - sum);
    }
}

BillMembers BillMembers::copyWith(double newTotal) const
{
    // The total is rounded before the comparison, so a change that vanishes at cent level returns
    // a plain copy. Settlement rows survive only on that path; a split built for a different total
    // has none.
    const double amount = centRound(newTotal);
    if (NumExtension::isNegligible(amount - total))
        return deepCopy();
    // With fewer than two participants there is nothing to divide, and the result becomes calcType
    // 2 whatever this split used.
    if (members.size() < 2) {
        if (members.isEmpty()) {
            BillMembers empty;
            empty.calcType = 2;
            empty.total = amount;
            return empty;
        }
        return fromMember(members.first().mid, amount);
    }
    double portions = 0.0;
    for (const BillMember &member : members)
        portions += member.portion;
    BillMembers result;
    result.calcType = calcType;
    result.total = amount;
    double sum = 0.0;
    for (const BillMember &member : members) {
        double exact = 0.0;
        switch (calcType) {
        case 2:
            // Keeps each row's ratio to the old total: 30 and 70 of 100 become 15 and 35 of 50.
            // With an old total of 0 there is no ratio, so rows get 0 and the remainder step gives
            // the last one the full amount.
            exact = NumExtension::isNegligible(total) ? 0.0 : member.amount * amount / total;
            break;
        case 3:
            exact = member.portion * amount;
            break;
        case 1:
            exact = NumExtension::isNegligible(portions) ? 0.0 : member.portion * amount / portions;
            break;
        default:
            break;
        }
        BillMember &copy = result.members.emplace_back();
        copy.mid = member.mid;
        copy.amount = centRound(exact);
        copy.portion = member.portion;
        sum += copy.amount;
    }
    if (!NumExtension::isNegligible(amount - sum))
        result.members.last().amount += amount - sum;
    return result;
}

void BillMembers::resetWithAmount(double newTotal)
{
    if (members.isEmpty())
        return;
    double remainder = 0.0;
    switch (calcType) {
    case 1: {
        double shares = 0.0;
        for (const BillMember &member : members)
            shares += std::trunc(member.portion);
        // Portions count as whole shares here. Without any share the unit is 0, which also avoids
        // dividing by zero, and the remainder hands the new total to the last row.
        const double unit = NumExtension::isNegligible(shares) ? 0.0 : centRound(newTotal / shares);
        for (BillMember &member : members)
            member.amount = member.portion * unit;
        remainder = newTotal - unit * shares;
        break;
    }
    case 2: {
        if (total < 1e-10) {
            reset();
            total = newTotal;
            return;
        }
        double sum = 0.0;
        for (BillMember &member : members) {
            // Needs the old total as divisor, which is why total is overwritten only after the
            // loop.
            member.amount = centRound(member.amount / total * newTotal);
            sum += member.amount;
        }
        remainder = newTotal - sum;
        break;
    }
    case 3: {
        double sum = 0.0;
        for (BillMember &member : members) {
            member.amount = member.portion * newTotal;
            sum += member.amount;
        }
        // Covers portions that do not add up to exactly 1: three of 0.333 over 100 give 33.3 each,
        // and the last row gets the missing 0.1.
        remainder = newTotal - sum;
        break;
    }
    default:
        total = newTotal;
        return;
    }
    members.last().amount += remainder;
    total = newTotal;
}

/*
 * Gives the records equality and matching hashes, mostly from shared field lists. A list function
 * packs a record's compared fields into a tuple; sameFields walks two such tuples with the same
 * overloads, and hashFields folds the hashOf overloads over one. A field added to a shared list
 * enters both at once, while types compared by hand need their two places kept in step. The rule
 * behind it all is that values found equal must hash alike, so a hashOf may ignore more than its
 * same does, but must never tell apart what same accepts.
 */
#include "core/db/beans/record_equality.h"

#include <QColor>
#include <QDateTime>
#include <QHashFunctions>
#include <QTime>

#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// The whole calendar day of a target day: the time of day does not count.
struct CalendarDay
{
    // Refers to the record's own field, so the wrapper must not outlive the record.
    const std::optional<QDateTime> &value;
};

// An instant to the millisecond, whatever its UTC flag.
struct MillisInstant
{
    const std::optional<QDateTime> &value;
};

// An amount that counts as equal within 1e-10, absent taken as 0.
struct TolerantAmount
{
    const std::optional<double> &value;
};

// Folds one more hash into a running seed. The seed is shifted and mixed in unevenly with the new
// hash, so the order of calls matters and swapped field values usually give another result. A hash
// of 0 still changes the seed, because the constant is added to it.
size_t combine(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

bool same(const QDateTime &a, const QDateTime &b)
{
    // An invalid time never agrees with a valid one, whatever instant the invalid one would
    // report.
    if (a.isValid() != b.isValid())
        return false;
    // The same instant; QDateTime's own comparison skips the conversion to
    // UTC, the dear part, when both sides keep the same offset.
    return a == b && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}

size_t hashOf(const QDateTime &value)
{
    // The UTC flag is mixed in because same tells it apart; an invalid time counts as 0
    // milliseconds.
    return combine(::qHash(value.isValid() ? value.toMSecsSinceEpoch() : 0), value.timeSpec() == Qt::UTC);
}

bool same(double a, double b)
{
    // NaN differs even from itself, so a record holding one in a plain double field is not found
    // again by an equal-looking key, unless its operator== short-cuts on identity.
    return a == b;
}

// -0.0 equals 0.0, so both must hash alike.
size_t hashOf(double value)
{
    return ::qHash(value == 0.0 ? 0.0 : value);
}

bool same(const QColor &a, const QColor &b)
{
    // Compares red, green, blue and alpha at 16 bits each. QColor's own comparison also looks at
    // the colour model, so it would part an HSV colour from the same colour given as RGB.
    return a.rgba64() == b.rgba64();
}

size_t hashOf(const QColor &value)
{
    return ::qHash(quint64(value.rgba64()));
}

bool same(const QTime &a, const QTime &b)
{
    // Seconds are ignored, as reminders hold hour and minute only: 07:05:30 agrees with 07:05.
    return a.hour() == b.hour() && a.minute() == b.minute();
}

size_t hashOf(const QTime &value)
{
    // Hashes the minute of the day, 7 * 60 + 5 = 425 for 07:05, so the seconds skipped by same
    // cannot split equal times.
    return ::qHash(value.hour() * 60 + value.minute());
}

bool same(const CalendarDay &a, const CalendarDay &b)
{
    // Two days without a date agree, so equality stays reflexive.
    if (!a.value || !b.value)
        return !a.value && !b.value;
    // 08:00 and 23:00 on one date agree. Each date is read in its value's own time zone, without
    // conversion.
    return a.value->date() == b.value->date();
}

size_t hashOf(const CalendarDay &day)
{
    // The day number carries no time of day, in step with same.
    return day.value ? ::qHash(day.value->date().toJulianDay()) : 0;
}

bool same(const MillisInstant &a, const MillisInstant &b)
{
    if (!a.value || !b.value)
        return !a.value && !b.value;
    return a.value->toMSecsSinceEpoch() == b.value->toMSecsSinceEpoch();
}

size_t hashOf(const MillisInstant &instant)
{
    return instant.value ? ::qHash(instant.value->toMSecsSinceEpoch()) : 0;
}

bool same(const TolerantAmount &a, const TolerantAmount &b)
{
    // Such closeness does not chain: 0 agrees with 0.8e-10 and that with 1.6e-10, but 0 does not
    // agree with 1.6e-10. No useful hash can follow that, so this wrapper has no hashOf, and a
    // field list containing it cannot be passed to hashFields.
    return std::abs(a.value.value_or(0.0) - b.value.value_or(0.0)) < 1e-10;
}

template<typename T> bool same(const T &a, const T &b) requires(std::is_enum_v<T> || std::is_integral_v<T>)
{
    return a == b;
}

template<typename T> size_t hashOf(const T &value) requires(std::is_enum_v<T> || std::is_integral_v<T>)
{
    // The cast brings enums, bool and integers of different widths to a single hash function.
    return ::qHash(static_cast<qint64>(value));
}

bool same(const QString &a, const QString &b)
{
    return a == b;
}

size_t hashOf(const QString &value)
{
    return ::qHash(value);
}

// Takes types that have a qHash and no closer overload, above all records nested in other records.
// They are compared by their own operator==, so a nested bill follows the same field rules as a
// bill on its own. The constraint keeps out types that could be compared but not hashed.
template<typename T> bool same(const T &a, const T &b) requires requires
{
    qHash(a);
} &&(!std::is_arithmetic_v<T>)&&(!std::is_enum_v<T>)
{
    return a == b;
}

template<typename T> size_t hashOf(const T &value) requires requires
{
    qHash(value);
} &&(!std::is_arithmetic_v<T>)&&(!std::is_enum_v<T>)
{
    // No seed is passed, so a nested record hashes the same wherever it sits; the caller's combine
    // brings in its position.
    return qHash(value);
}

template<typename T> bool same(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    // Position counts: lists with the same elements in another order differ. Elements go through
    // same again, so their own overload applies.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!same(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

template<typename T> size_t hashOf(const QList<T> &list)
{
    // Starts from the length, so an empty list still has a hash of its own to pass on.
    size_t seed = ::qHash(list.size());
    for (const T &element : list)
        seed = combine(seed, hashOf(element));
    return seed;
}

template<typename T> bool same(const std::optional<T> &a, const std::optional<T> &b)
{
    // Absent agrees only with absent; a field holding 0 or an empty text differs from one holding
    // nothing.
    if (!a || !b)
        return !a && !b;
    return same(*a, *b);
}

template<typename T> size_t hashOf(const std::optional<T> &value)
{
    // The extra combine keeps a present value whose hash is 0 apart from an absent one: combine(1,
    // 0) is 0x9e3779f8, not 0.
    return value ? combine(1, hashOf(*value)) : 0;
}

// A tuple keeps references to the record's fields and values for the derived
// ones (a flag, a wrapper), so one field list serves equality and hash.
template<typename... T> std::tuple<T...> fields(T &&...values)
{
    // A field passed by name deduces a const reference, so nothing is copied and the record must
    // outlive the tuple. A temporary such as a flag or wrapper deduces a plain type and is moved
    // in; a reference to it would dangle once the statement ends.
    return std::tuple<T...>(std::forward<T>(values)...);
}

template<typename Tuple> bool sameFields(const Tuple &a, const Tuple &b)
{
    // The outer apply unpacks a, the inner one b, and the fold compares the fields pairwise from
    // the left, stopping at the first difference. Lookup from here finds only helpers declared
    // above, so a new same or hashOf for a Qt or standard type must come before this point, and
    // before the list and optional templates if it can be nested in them.
    return std::apply(
        [&b](const auto &...left) {
            return std::apply([&left...](const auto &...right) { return (same(left, right) && ...); }, b);
        },
        a);
}

template<typename Tuple> size_t hashFields(const Tuple &tuple, size_t seed)
{
    // The comma fold runs from left to right, each step taking the seed left by the one before.
    // Reordering a field list therefore changes hash values but not which records are equal.
    std::apply([&seed](const auto &...values) { ((seed = combine(seed, hashOf(values))), ...); }, tuple);
    return seed;
}

// A field missing from this list is invisible to both equality and hash: two bills that differ
// only there count as one key in a QSet.
auto billFields(const BillBean &b)
{
    return fields(b.rid, b.bid, b.cid, b.toCid, b.income, b.tid, b.billTime, b.amount, b.remark, b.photos, b.createTime,
                  b.modifyTime, b.extend1, b.extend2, b.extend3, b.extra, b.payState, b.bnplPreCid, b.bnplPaidTime,
                  b.merchantId, b.canReimbursement, b.refundAmount, b.excludeBudget, b.noStatistics, b.rbid, b.tags,
                  b.members, b.discount, b.baseCode, b.currencyCode, b.exchangerate, b.currencyAmount, b.payCode,
                  b.payAmount, b.sBid, b.sRid, b.cRid, b.unsync, b.updator, b.creator, b.payer, b.combine, b.insId,
                  b.isAuto, b.reimburseGroup, b.contact, b.splitFrom, b.splitted, b.relationId);
}

auto bookFields(const BillBookBean &b)
{
    // Only the personal book (type 1) stands apart; other types agree.
    return fields(b.bid, b.sBid, b.name, b.assetIcon, b.customIcon, b.foreColor, b.monthBudget, b.budget, b.types,
                  b.sort, b.createTime, b.bookType == 1, b.extend1, b.extend2, b.del, b.ownerUser, b.modifiedBy,
                  b.modifyTime, b.syncTime, b.sMids);
}

auto typeFields(const BillTypeBean &t)
{
    return fields(t.tid, t.name, t.icon, t.income, t.del, t.fatherTid, t.createTime, t.count, t.extend1, t.extend2,
                  t.sTid, t.spTid, t.sBid);
}

auto cashFields(const CashBean &c)
{
    return fields(c.cid, c.name, c.ctid, c.createTime, c.reckon, c.excludeBudget, c.cardNo, c.amount, c.creditLimit,
                  c.isCredit, c.bankInfo, c.billTotal, c.outDay, c.repayDay, c.state, c.customIcon, c.customColor,
                  c.remark, c.currency, c.bid, c.sort, c.sBid, c.sCid, c.sCgid, c.def);
}

auto assetFields(const AssetBean &a)
{
    return fields(a.aid, a.type, a.name, a.quantity, a.unitPrice, a.totalCost, a.date, a.status, a.photos, a.remark,
                  a.rid, a.bid, a.sort, a.del, a.extra, a.consumed, a.createTime, a.updateTime, a.channel, a.location,
                  a.adjustCost, a.subcategory);
}

auto targetDayFields(const TargetDayBean &t)
{
    // The wrapper is moved into the tuple, but its reference still points into t.
    return fields(t.name, CalendarDay {t.date}, t.clazz, t.sort, t.repeat, t.isNongli, t.notification, t.backgroundUri,
                  t.foregroundColor, t.blur, t.opacity, t.del);
}

auto billMemberFields(const BillMember &m)
{
    return fields(m.mid, m.sMid, m.amount, m.portion);
}

auto billMembersFields(const BillMembers &m)
{
    return fields(m.calcType, m.members, m.total);
}

auto installmentFields(const InstallmentBean &i)
{
    return fields(i.insId, i.cid, i.name, i.photo, i.date, i.amount, i.interest, i.currency, i.periods, i.paidInterest,
                  i.paidAmount, i.lastExcuteDate, i.rids, i.templateBill, i.extra, i.method, i.remainMethod, i.reckon,
                  i.repayCid, i.reckonLimit, i.state, i.sort);
}

auto loanFields(const LoanBean &l)
{
    return fields(l.lid, l.name, l.loanType, l.reckon, l.amount, l.remark, l.photos, l.cid, l.state, l.sort, l.del,
                  l.date, l.backDate, l.bid, l.notify);
}

auto memberFields(const MemberBean &m)
{
    return fields(m.mid, m.name, m.del, m.def, m.sort, m.image, m.sBid, m.sMid, m.userId, m.sImage, m.sName);
}

auto savingRecordFields(const SavingRecord &r)
{
    // Both dates are wrapped so that a local and a UTC reading of one moment agree, which a bare
    // QDateTime field would not allow.
    return fields(MillisInstant {r.date}, MillisInstant {r.savedDate}, r.index, r.money, r.fromCid, r.toCid, r.rid,
                  r.remark, r.withdraw);
}

auto shoppingFields(const ShoppingBean &s)
{
    return fields(s.sid, s.name, s.rid, s.cmgid, s.sort, s.tid, s.quantity, s.price, s.unit, s.high, s.state, s.info);
}

auto tagFields(const TagBean &t)
{
    return fields(t.tagId, t.name, t.type, t.bookId, t.del, t.sort, t.father, t.color, t.sBid, t.sTagId, t.spTagId);
}

auto templateFields(const TemplateBillBean &t)
{
    return fields(t.tbid, t.bill, t.name, t.state, t.sort, t.immediately);
}

} // namespace

bool operator==(const BillBean &a, const BillBean &b)
{
    return sameFields(billFields(a), billFields(b));
}
bool operator==(const BillBookBean &a, const BillBookBean &b)
{
    return sameFields(bookFields(a), bookFields(b));
}
bool operator==(const BillTypeBean &a, const BillTypeBean &b)
{
    return sameFields(typeFields(a), typeFields(b));
}
bool operator==(const CashBean &a, const CashBean &b)
{
    return sameFields(cashFields(a), cashFields(b));
}

bool operator==(const AssetBean &a, const AssetBean &b)
{
    // Comparing an asset with itself ends here without walking the fields, and holds even if one
    // of them is a NaN.
    return &a == &b || sameFields(assetFields(a), assetFields(b));
}

bool operator==(const TargetDayBean &a, const TargetDayBean &b)
{
    return sameFields(targetDayFields(a), targetDayFields(b));
}

bool operator==(const BillMember &a, const BillMember &b)
{
    return sameFields(billMemberFields(a), billMemberFields(b));
}

bool operator==(const BillMembers &a, const BillMembers &b)
{
    return sameFields(billMembersFields(a), billMembersFields(b));
}

bool operator==(const InstallmentBean &a, const InstallmentBean &b)
{
    return sameFields(installmentFields(a), installmentFields(b));
}

bool operator==(const InstallmentExtraInfo &a, const InstallmentExtraInfo &b)
{
    return a.precision == b.precision;
}

bool MortgageAdjuestLog::operator==(const MortgageAdjuestLog &other) const
{
    // Written out because the tolerant amounts cannot share a list with the hash. An absent gjj
    // agrees with 0.0, while period, periods and gjjPeriods must match exactly.
    return period == other.period && same(TolerantAmount {gjj}, TolerantAmount {other.gjj})
        && same(TolerantAmount {gjjRate}, TolerantAmount {other.gjjRate})
        && same(TolerantAmount {amount}, TolerantAmount {other.amount})
        && same(TolerantAmount {rate}, TolerantAmount {other.rate}) && periods == other.periods
        && gjjPeriods == other.gjjPeriods;
}

bool operator==(const LoanBean &a, const LoanBean &b)
{
    return sameFields(loanFields(a), loanFields(b));
}
bool operator==(const MemberBean &a, const MemberBean &b)
{
    return sameFields(memberFields(a), memberFields(b));
}

bool operator==(const RecycleBillBean &a, const RecycleBillBean &b)
{
    // Compared by hand because date, the repeat rule, counts here but not in the hash. A new field
    // must be added here first; one that enters only the hash would let equal records hash
    // differently.
    return same(a.rbid, b.rbid) && same(a.bill, b.bill) && same(a.name, b.name) && a.date == b.date
        && same(a.startDate, b.startDate) && same(a.endDate, b.endDate) && a.state == b.state && same(a.sort, b.sort)
        && same(a.extra, b.extra) && same(a.type, b.type);
}

bool operator==(const SavingRecord &a, const SavingRecord &b)
{
    return sameFields(savingRecordFields(a), savingRecordFields(b));
}

bool operator==(const ShoppingBean &a, const ShoppingBean &b)
{
    return sameFields(shoppingFields(a), shoppingFields(b));
}
bool operator==(const TagBean &a, const TagBean &b)
{
    return sameFields(tagFields(a), tagFields(b));
}

bool NotifyBean::operator==(const NotifyBean &other) const
{
    // The time goes through same, so reminders at 08:00:00 and 08:00:20 are equal.
    return same(time, other.time) && type == other.type;
}

bool operator==(const TemplateBillBean &a, const TemplateBillBean &b)
{
    return sameFields(templateFields(a), templateFields(b));
}

size_t qHash(const BillBean &bean, size_t seed)
{
    return hashFields(billFields(bean), seed);
}
size_t qHash(const BillBookBean &bean, size_t seed)
{
    return hashFields(bookFields(bean), seed);
}
size_t qHash(const BillTypeBean &bean, size_t seed)
{
    return hashFields(typeFields(bean), seed);
}
size_t qHash(const CashBean &bean, size_t seed)
{
    return hashFields(cashFields(bean), seed);
}
size_t qHash(const AssetBean &bean, size_t seed)
{
    return hashFields(assetFields(bean), seed);
}
size_t qHash(const TargetDayBean &bean, size_t seed)
{
    return hashFields(targetDayFields(bean), seed);
}
size_t qHash(const AppKVBean &bean, size_t seed)
{
    return hashFields(fields(bean.key, bean.value), seed);
}
size_t qHash(const BillMember &bean, size_t seed)
{
    return hashFields(billMemberFields(bean), seed);
}
size_t qHash(const BillMembers &bean, size_t seed)
{
    return hashFields(billMembersFields(bean), seed);
}
size_t qHash(const InstallmentBean &bean, size_t seed)
{
    return hashFields(installmentFields(bean), seed);
}
size_t qHash(const InstallmentExtraInfo &bean, size_t seed)
{
    return combine(seed, ::qHash(bean.precision));
}

// Amounts equal within a tolerance cannot hash by value, so only the exact
// fields take part.
size_t qHash(const MortgageAdjuestLog &bean, size_t seed)
{
    // Logs that differ only in their amounts collide, and operator== then tells them apart.
    return hashFields(fields(bean.period, bean.periods, bean.gjjPeriods), seed);
}

size_t qHash(const LoanBean &bean, size_t seed)
{
    return hashFields(loanFields(bean), seed);
}
size_t qHash(const MemberBean &bean, size_t seed)
{
    return hashFields(memberFields(bean), seed);
}

// The repeat rule is left out of the hash; equality still compares it.
size_t qHash(const RecycleBillBean &bean, size_t seed)
{
    // Two bills that differ only in the rule share a hash, which costs an extra comparison in a
    // QHash but never a wrong match.
    return hashFields(fields(bean.rbid, bean.bill, bean.name, bean.startDate, bean.endDate, bean.state, bean.sort,
                             bean.extra, bean.type),
                      seed);
}

size_t qHash(const SavingRecord &bean, size_t seed)
{
    return hashFields(savingRecordFields(bean), seed);
}
size_t qHash(const ShoppingBean &bean, size_t seed)
{
    return hashFields(shoppingFields(bean), seed);
}
size_t qHash(const TagBean &bean, size_t seed)
{
    return hashFields(tagFields(bean), seed);
}
size_t qHash(const RepeatBean &bean, size_t seed)
{
    return hashFields(fields(bean.count, bean.unit), seed);
}
size_t qHash(const NotifyBean &bean, size_t seed)
{
    // Leaves notifyId out as equality does. Listing type before time is harmless, since only the
    // set of fields has to agree with operator==.
    return hashFields(fields(bean.type, bean.time), seed);
}
size_t qHash(const TemplateBillBean &bean, size_t seed)
{
    // The hash reaches into the contained bill, so changing that bill while the template is a key
    // in a QHash would make the entry unfindable.
    return hashFields(templateFields(bean), seed);
}

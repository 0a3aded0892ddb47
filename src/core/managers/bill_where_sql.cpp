/*
 * Filters, search words and chart selections become SQL conditions on bills here, each a text with
 * its bound arguments. generateWhereSql turns every filter field that is set into one part and
 * joins the parts with AND or OR. generateSearchWhereSql looks the keyword up in the managers'
 * cached lists, puts the ids it finds into such a filter with OR as the joiner, and sends it
 * through generateWhereSql. Ids and times are mostly written into the text while amounts and user
 * text are bound to "?" marks, so text and arguments have to be appended together and in the same
 * order. The small builders at the end use the alias A and can be joined on with appendCondition.
 */
#include "core/managers/bill_where_sql.h"

#include "core/db/countable_amount.h"

#include "common/pinyin.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// An empty condition gives no clause at all, so the query then covers every row.
QString SqlCondition::whereClause() const
{
    return text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + text + QLatin1Char(' ');
}

// Only the fields named here are overwritten. Others, such as begin, end, income or the joiner,
// keep what the caller set before.
void takeFilterConditions(BillWhereFilter &where, const BillQueryFilter &filter)
{
    where.bids = filter.bids;
    where.cids = filter.cids;
    where.tids = filter.tids;
    where.includeSubType = filter.includeSubType;
    where.tagIds = filter.tagIds;
    where.memberIds = filter.memberIds;
    where.payerMids = filter.payerMids;
    where.contactIds = filter.contactIds;
    where.rbid = filter.rbid;
    where.insId = filter.insId;
    // A range open at both ends is not copied, so a createTimeRange already in `where` stays.
    if (filter.createTimeRange.start || filter.createTimeRange.end)
        where.createTimeRange
            = std::array<std::optional<QDateTime>, 2> {filter.createTimeRange.start, filter.createTimeRange.end};
    where.minAmount = filter.minAmount;
    where.maxAmount = filter.maxAmount;
    where.excludeBudget = filter.excludeBudget;
}

// The "?" marks are matched by position, so the arguments are added in step with the text: "a = ?"
// with 1 and "b = ?" with 2 become "a = ? AND b = ?" with 1, 2. No brackets are added, so a
// condition with an OR at its outer level must bring its own.
void appendCondition(SqlCondition &sql, const SqlCondition &condition, const QString &joiner)
{
    if (condition.isEmpty())
        return;
    if (!sql.text.isEmpty())
        sql.text += joiner;
    sql.text += condition.text;
    sql.args += condition.args;
}

// The stored milliseconds are divided down to the seconds SQLite expects, and a NULL time counts
// as 0, the start of 1970.
QString localDateSql(const QString &column, GroupUnit unit, int shiftDays)
{
    QString pattern;
    switch (unit) {
    case GroupUnit::year:
        pattern = QStringLiteral("%Y");
        break;
    case GroupUnit::month:
        pattern = QStringLiteral("%Y-%m");
        break;
    case GroupUnit::day:
        pattern = QStringLiteral("%Y-%m-%d");
        break;
    }
    // 'localtime' converts each row with the offset in force at its own
    // moment, so bills on either side of a daylight-saving change land in
    // their own local day.
    QString sql
        = QStringLiteral("strftime('%1', datetime(COALESCE(%2, 0)/1000, 'unixepoch', 'localtime'").arg(pattern, column);
    // The sign is turned round, so a positive shift moves a bill back. With a shift of 5 a bill of
    // 3 March 2025 is read as 26 February and grouped under "2025-02"; that month then runs from 6
    // February to 5 March.
    if (shiftDays != 0)
        sql += QStringLiteral(", '%1 days'").arg(-shiftDays);
    return sql + QStringLiteral("))");
}

namespace {

// In the account, member, payer, contact and merchant filters an id of 0 asks for bills without
// one. That is answered by a separate NULL or empty test, so the 0 is kept out of the id list
// here.
QList<qint64> positive(const QList<qint64> &ids)
{
    QList<qint64> result;
    for (const qint64 id : ids) {
        if (id > 0)
            result.append(id);
    }
    return result;
}

// Keeps the first of equal ids and the order: 3, 1, 3 gives 3, 1. Each id is searched for in the
// result, which suits short lists.
QList<qint64> withoutDuplicates(const QList<qint64> &ids)
{
    QList<qint64> result;
    for (const qint64 id : ids) {
        if (!result.contains(id))
            result.append(id);
    }
    return result;
}

// The brackets hold the alternatives together when the group is later joined with AND, which binds
// tighter than OR.
QString orGroup(const QStringList &texts)
{
    return QStringLiteral(" (") + texts.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

// The test billId=rid ties the relation rows to the bill row of the surrounding query.
QString existsIn(const char *table, const char *column, const QList<qint64> &ids)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 IN (%3) AND billId=rid)")
        .arg(QLatin1String(table), QLatin1String(column), JsonKinds::idListText(ids));
}

// A transfer (income 3) has two accounts, cid and toCid, and matches when either fits; the list
// forms test other bills by cid alone. An id of 0 asks for bills lacking an account, which for a
// transfer means that either side is missing.
QString accountCondition(const BillWhereFilter &filter, const QString &p)
{
    const QList<qint64> &cids = filter.cids;
    // Gives a tail that begins with " or ", to be placed directly behind an account test, or an
    // empty text when pay-later accounts are not wanted.
    const auto payLater = [&](const QList<qint64> &ids) -> QString {
        if (!filter.includeBnplPreCidInCids)
            return QString();
        if (ids.size() == 1)
            return QStringLiteral(" or (%1payState = 1 and %1bnplPreCid = %2)").arg(p).arg(ids.first());
        return QStringLiteral(" or (%1payState = 1 and %1bnplPreCid in (%2))").arg(p, JsonKinds::idListText(ids));
    };
    if (cids.size() == 1) {
        const qint64 id = cids.first();
        if (id <= 0)
            return QStringLiteral("((%1income=3 and (cid is NULL or toCid is NULL)) or (%1income!=3 and cid is NULL))")
                .arg(p);
        // For account 7 with the prefix "A." and pay-later on, this reads "(A.cid = 7 or A.toCid =
        // 7 or (A.payState = 1 and A.bnplPreCid = 7))".
        return QStringLiteral("(%1cid = %2 or %1toCid = %2%3)").arg(p).arg(id).arg(payLater({id}));
    }
    const bool withNone = cids.contains(0);
    if (withNone) {
        const QList<qint64> ids = [&] {
            QList<qint64> nonZero;
            for (const qint64 id : cids) {
                if (id != 0)
                    nonZero.append(id);
            }
            return nonZero;
        }();
        // The list 0, 7, 9 finds bills without an account as well as those on 7 or 9. When nothing
        // positive stands beside the 0, the shorter form below tests for missing accounts alone.
        if (!positive(ids).isEmpty()) {
            const QString list = JsonKinds::idListText(positive(ids));
            return QStringLiteral("((%1income=3 and (%1cid is NULL or %1toCid is NULL or %1cid in (%2) or %1toCid in "
                                  "(%2))) or (%1income!=3 and (%1cid is NULL or %1cid in (%2)%3)))")
                .arg(p, list, payLater(positive(ids)));
        }
        return QStringLiteral(
                   "((%1income=3 and (%1cid is NULL or %1toCid is NULL)) or (%1income!=3 and %1cid is NULL))")
            .arg(p);
    }
    const QString list = JsonKinds::idListText(cids);
    return QStringLiteral("((%1income=3 and (%1cid in (%2) or %1toCid in (%2))) or (%1income!=3 and (%1cid in "
                          "(%2)%3)))")
        .arg(p, list, payLater(cids));
}

// Adds the direct sub types found in the cached list, one level deep. An id is entered once,
// however it was reached: 1001 and 1005, with 1005 below 1001, give two ids and not three.
QList<qint64> typesWithSubTypes(const QList<qint64> &tids, bool includeSubType)
{
    QList<qint64> result;
    const QList<BillTypeBean> &types = BillTypeManager::instance().types();
    for (const qint64 tid : tids) {
        if (!result.contains(tid))
            result.append(tid);
        if (!includeSubType)
            continue;
        for (const BillTypeBean &type : types) {
            if (type.fatherTid == tid) {
                const qint64 sub = type.tid.value_or(0);
                if (!result.contains(sub))
                    result.append(sub);
            }
        }
    }
    return result;
}

} // namespace

// A field that is unset or empty adds no part, so a filter with nothing set gives an empty
// condition. The parts are collected first and joined at the end, because the joiner is the same
// for all of them.
SqlCondition BillController::generateWhereSql(const BillWhereFilter &filter)
{
    const QString p = filter.prefix == BillAlias::a ? QStringLiteral("A.") : QString();
    QList<SqlCondition> parts;
    const auto add = [&](QString text, SqlArgs args = {}) {
        parts.append(SqlCondition {std::move(text), std::move(args)});
    };

    // 1. books
    if (!filter.bids.isEmpty()) {
        // A single id of 0 or below stands for all available books, looked up at this moment; a
        // single real book gets the plain equality. A longer list is used as given.
        if (filter.bids.size() == 1 && filter.bids.first() > 0)
            add(QStringLiteral("bid = %1").arg(filter.bids.first()));
        else if (filter.bids.size() == 1)
            add(QStringLiteral("bid in (%1)").arg(JsonKinds::idListText(BookManager::instance().availableBids())));
        else
            add(QStringLiteral("bid in (%1)").arg(JsonKinds::idListText(filter.bids)));
    }
    // 2. income kind
    if (filter.income)
        add(QStringLiteral("income = %1").arg(*filter.income));
    // 3. tags
    if (!filter.tagIds.isEmpty()) {
        // Equal sizes of the two lists mean that no 0 was asked for. The tags 0 and 4 find bills
        // that are untagged or carry tag 4, and 0 alone finds the untagged ones.
        QList<qint64> nonZero;
        for (const qint64 id : filter.tagIds) {
            if (id != 0)
                nonZero.append(id);
        }
        // Over the whole history a few tagged bills are found through the
        // tag's relation rows; a probe per bill would visit every bill. A
        // time range keeps the probe, which then visits only its bills.
        if (nonZero.size() == filter.tagIds.size() && !filter.begin && !filter.end)
            add(QStringLiteral("%1rid IN (SELECT billId FROM bill_tag_rel WHERE tagId IN (%2))")
                    .arg(p, JsonKinds::idListText(nonZero)));
        else if (nonZero.size() == filter.tagIds.size())
            add(existsIn("bill_tag_rel", "tagId", nonZero));
        else if (!nonZero.isEmpty())
            add(QStringLiteral("(IFNULL(tags, '')='' or %1)").arg(existsIn("bill_tag_rel", "tagId", nonZero)));
        else
            add(QStringLiteral("IFNULL(tags, '') = ''"));
    }
    // 4. bill ids
    if (!filter.rids.isEmpty())
        add(QStringLiteral("rid in (%1)").arg(JsonKinds::idListText(filter.rids)));
    // 5, 6. bill time
    const QString timeColumn = filter.timeSql ? filter.timeSql->text() : p + QStringLiteral("billTime");
    // The time expression is written once for each bound, so its arguments have to be passed along
    // each time as well.
    const SqlArgs timeArgs = filter.timeSql ? filter.timeSql->args() : SqlArgs();
    if (filter.begin)
        add(QStringLiteral("%1 <= %2").arg(filter.begin->toMSecsSinceEpoch()).arg(timeColumn), timeArgs);
    // The beginning belongs to the range and the end does not, so a bill at the exact moment
    // between two adjoining periods is found in one of them only.
    if (filter.end)
        add(QStringLiteral("%1 > %2").arg(filter.end->toMSecsSinceEpoch()).arg(timeColumn), timeArgs);
    // 7, 8. amounts
    if (filter.minAmount)
        add(p + QStringLiteral("amount >= ?"), {*filter.minAmount});
    // Both amount bounds are inclusive: from 10 to 20 finds bills of exactly 10 and exactly 20.
    if (filter.maxAmount)
        add(p + QStringLiteral("amount <= ?"), {*filter.maxAmount});
    // 9. creation time
    if (filter.createTimeRange) {
        // Either end may be missing. As with the bill time, the first moment is included and the
        // last is not.
        if (const auto &after = (*filter.createTimeRange)[0])
            add(QStringLiteral("createTime >= %1").arg(after->toMSecsSinceEpoch()));
        if (const auto &before = (*filter.createTimeRange)[1])
            add(QStringLiteral("createTime < %1").arg(before->toMSecsSinceEpoch()));
    }
    // 10, 11. marks
    if (filter.excludeBudget)
        add(*filter.excludeBudget ? QStringLiteral("excludeBudget=1")
                                  : QStringLiteral("(excludeBudget is NULL or excludeBudget = 0)"));
    // Three cases: unset adds nothing, true asks for marked bills, and false accepts both NULL and
    // 0, since a bill may have no mark stored.
    if (filter.noStatistics)
        add(*filter.noStatistics ? QStringLiteral("noStatistics=1")
                                 : QStringLiteral("(noStatistics is NULL or noStatistics = 0)"));
    // 12. accounts
    if (!filter.cids.isEmpty())
        add(accountCondition(filter, p));
    // 13. types
    if (!filter.tids.isEmpty()) {
        // The sub types are added before the size is looked at, so one chosen type with sub types
        // correctly takes the list form.
        const QList<qint64> tids = typesWithSubTypes(filter.tids, filter.includeSubType);
        if (tids.size() == 1)
            add(p + QStringLiteral("tid = %1").arg(tids.first()));
        else
            add(p + QStringLiteral("tid in (%1)").arg(JsonKinds::idListText(tids)));
    }
    // 14. loans
    if (const QList<qint64> lids = positive(filter.lids); !lids.isEmpty())
        add(QStringLiteral("extend3 in (%1)").arg(JsonKinds::idListText(lids)));
    // 15. members and payers, one group
    {
        // Members and payers share one OR group, so a bill fits when a chosen person takes part in
        // it or pays for it. As separate parts under AND, both would be required.
        QStringList group;
        if (!filter.memberIds.isEmpty()) {
            const QList<qint64> ids = positive(filter.memberIds);
            if (!filter.memberIds.contains(0)) {
                group.append(existsIn("bill_member_rel", "memberId", ids));
            } else {
                // With 0 in the list, bills without members fit too: 0 and 5 give an empty member
                // field or a relation row for member 5.
                group.append(QStringLiteral("IFNULL(members, '')=''"));
                if (!ids.isEmpty())
                    group.append(existsIn("bill_member_rel", "memberId", ids));
            }
        }
        if (!filter.payerMids.isEmpty()) {
            const QList<qint64> ids = positive(filter.payerMids);
            const QString payerIn = QStringLiteral("payer in (%1)").arg(JsonKinds::idListText(ids));
            if (!filter.payerMids.contains(0)) {
                group.append(payerIn);
            } else {
                // Payers follow the same pattern, but the id is compared with the bill's own
                // column and needs no relation table.
                group.append(QStringLiteral("IFNULL(payer, '')=''"));
                if (!ids.isEmpty())
                    group.append(payerIn);
            }
        }
        if (!group.isEmpty())
            add(orGroup(group));
    }
    // 16. contacts
    if (!filter.contactIds.isEmpty()) {
        QStringList group;
        if (filter.contactIds.contains(0))
            group.append(QStringLiteral("contact IS NULL"));
        if (const QList<qint64> ids = positive(filter.contactIds); !ids.isEmpty())
            group.append(QStringLiteral("contact in (%1)").arg(JsonKinds::idListText(ids)));
        if (!group.isEmpty())
            add(orGroup(group));
    }
    // 17, 18. periodic bill, installment
    if (filter.rbid)
        add(QStringLiteral("rbid = %1").arg(*filter.rbid));
    if (filter.insId)
        add(QStringLiteral("insId = %1").arg(*filter.insId));
    // 19. pay-later states
    if (!filter.payStates.isEmpty()) {
        // Repeated states are dropped first, so 1, 1 ends up as a plain equality.
        const QList<qint64> states = withoutDuplicates(filter.payStates);
        if (states.size() == 1)
            add(p + QStringLiteral("payState = %1").arg(states.first()));
        else
            add(p + QStringLiteral("payState in (%1)").arg(JsonKinds::idListText(states)));
    }
    // 20. reimbursement
    if (filter.reimursed)
        add(*filter.reimursed ? QStringLiteral("canReimbursement=1 AND IFNULL(extend2, '') != ''")
                              : QStringLiteral("canReimbursement=1 AND IFNULL(extend2, '') = ''"));
    // 21, 22, 23. combined and split bills
    if (filter.excludeSubCombine)
        add(QStringLiteral("(%1combine IS NULL OR %1combine LIKE '%,%')").arg(p));
    if (filter.excludeSubSplit)
        add(p + QStringLiteral("splitFrom IS NULL"));
    if (filter.splitFrom)
        add(p + QStringLiteral("splitFrom = %1").arg(*filter.splitFrom));
    // 24. relation group: the id is text from the bill, so it is bound
    if (filter.relationId && !filter.relationId->isEmpty())
        add(p + QStringLiteral("relationId = ?"), {*filter.relationId});
    // 25. merchants
    {
        // The list wins over the single merchant whenever it is set, even if it is empty; in that
        // case no merchant condition is added.
        QList<qint64> merchants;
        if (filter.merchantIds)
            merchants = *filter.merchantIds;
        else if (filter.merchantId)
            merchants = {*filter.merchantId};
        if (!merchants.isEmpty()) {
            QStringList group;
            if (merchants.contains(0))
                group.append(p + QStringLiteral("merchantId IS NULL"));
            if (const QList<qint64> ids = positive(merchants); !ids.isEmpty())
                group.append(p + QStringLiteral("merchantId in (%1)").arg(JsonKinds::idListText(ids)));
            if (!group.isEmpty())
                add(orGroup(group));
        }
    }
    // 26. the caller's fixed conditions
    for (const SqlFragment &condition : filter.extCondition)
        add(condition.text(), condition.args());

    SqlCondition result;
    // AND binds tighter than OR, so a part made of plain ANDs, like the reimbursement one, reads
    // correctly with either joiner, while the parts built from alternatives above are bracketed.
    const QString joiner = filter.andJoin ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    for (const SqlCondition &part : parts)
        appendCondition(result, part, joiner);
    if (filter.countable) {
        const QString rowSql = CountableAmount::billRowSql(filter.prefix == BillAlias::a ? QStringLiteral("A") : QString());
        const QString wanted = *filter.countable ? rowSql : QStringLiteral("NOT ") + rowSql;
        // The countable rule applies to the whole filter, also when the parts are joined with OR.
        // Without the brackets "a OR b AND c" would hold only b to the rule.
        if (!result.isEmpty())
            result.text = QLatin1Char('(') + result.text + QStringLiteral(") AND ") + wanted;
        else
            result.text = wanted;
    }
    return result;
}

namespace {

// Only the name is folded here; the keyword must arrive in lower case already.
bool containsFolded(const QString &name, const QString &foldedKeyword)
{
    return name.toLower().contains(foldedKeyword);
}

} // namespace

QString searchKeywordOf(const QString &text)
{
    QString keyword = text.trimmed();
    if (keyword.size() > kSearchKeywordLimit) {
        qsizetype keep = kSearchKeywordLimit;
        // A character outside the basic plane takes two units. If the cut falls between them, the
        // first half is dropped too, so the keyword may end one unit below the limit.
        if (keyword.at(keep - 1).isHighSurrogate())
            --keep;
        // Trimmed a second time, as the cut can leave a space at the end.
        keyword = keyword.left(keep).trimmed();
    }
    return keyword;
}

// Measures the trimmed text, as searchKeywordOf does, so the two agree; a text of exactly the
// limit is not cut.
bool isSearchKeywordCut(const QString &text)
{
    return text.trimmed().size() > kSearchKeywordLimit;
}

// The keyword "50%_a" becomes "%50\%\_a%". The pattern works only in a LIKE with ESCAPE '\',
// because SQLite has no escape character by default.
QString likeContainsPattern(const QString &keyword)
{
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    escaped.append(QLatin1Char('%'));
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    escaped.append(QLatin1Char('%'));
    return escaped;
}

// Grouping commas go first, as the amounts are compared in a form without them: "1,234.50" gives
// "1234.50". A text that is no finite number gives nothing.
std::optional<QString> shownAmountKeyword(const QString &keyword)
{
    QString digits = keyword;
    digits.remove(QLatin1Char(','));
    bool isNumber = false;
    const double value = digits.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value) || digits.isEmpty())
        return std::nullopt;
    // Only what a row can show: digits, one point, a leading sign.
    for (const QChar c : digits) {
        // Parsing as a number is not enough: "1e3" is read as 1000 but refused here, because no
        // row shows an amount that way.
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    }
    // The formatted amounts carry no plus sign, so "+12" is searched as "12".
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    return digits;
}

// The amount test of the search for a value already in memory. It looks for a part of the
// two-decimal text, so "2.5" fits both 12.50 and 2.55. A missing or non-finite amount does not
// fit.
bool shownAmountMatches(std::optional<double> amount, const QString &keyword)
{
    const std::optional<QString> wanted = shownAmountKeyword(keyword);
    return wanted && amount && std::isfinite(*amount)
        && QString::asprintf("%.2f", *amount).contains(*wanted);
}

SqlCondition BillController::generateSearchWhereSql(const QString &text)
{
    const QString keyword = searchKeywordOf(text);
    // These two words select a whole income kind and return before the lookups, so remarks or
    // names containing them are not searched.
    if (keyword == QStringLiteral("仅收入"))
        return {QStringLiteral(" A.income=1 "), {}};
    if (keyword == QStringLiteral("仅支出"))
        return {QStringLiteral(" A.income=2 "), {}};

    BillWhereFilter filter;
    // One hit is enough: a bill is found by its type, account, member, remark or another field, so
    // the parts are joined with OR.
    filter.andJoin = false;
    filter.includeSubType = true;
    // Tag hits stay out of the filter and are joined on at the end, as a probe on A.rid.
    std::optional<QString> tagClause;
    if (!keyword.isEmpty()) {
        const QString folded = keyword.toLower();
        const QList<BillTypeBean> &types = BillTypeManager::instance().types();
        QList<qint64> tids;
        for (const BillTypeBean &type : types) {
            if (containsFolded(type.name.value_or(QString()), folded))
                tids.append(type.tid.value_or(0));
        }
        // Every descendant of a matching type matches too.
        for (qsizetype i = 0; i < tids.size(); ++i) {
            // The list grows while it is walked, so an added type has its own sub types looked up
            // in turn: a hit on 1001 adds 1005 below it, and then 1006 below 1005. The test for
            // ids already present also ends the walk when types name each other as parents.
            for (const BillTypeBean &type : types) {
                if (type.fatherTid == tids.at(i) && !tids.contains(type.tid.value_or(0)))
                    tids.append(type.tid.value_or(0));
            }
        }
        // Added whether or not a type name matched; if the name did match as well, the repeated id
        // is dropped below.
        if (keyword == QStringLiteral("还款"))
            tids.append(SystemTid::repaid);
        filter.tids = withoutDuplicates(tids);

        QList<qint64> tagIds;
        for (const TagBean &tag : TagManager::instance().tags()) {
            if (containsFolded(tag.name, folded))
                tagIds.append(tag.tagId.value_or(0));
        }
        if (!tagIds.isEmpty())
            tagClause = QStringLiteral("EXISTS (SELECT 1 FROM bill_tag_rel WHERE bill_tag_rel.billId=A.rid AND "
                                       "bill_tag_rel.tagId IN (%1))")
                            .arg(JsonKinds::idListText(tagIds));

        for (const CashBean &cash : CashManager::instance().cashes()) {
            if (containsFolded(cash.name, folded))
                filter.cids.append(cash.cid.value_or(0));
        }
        for (const MemberBean &member : MemberManager::instance().members()) {
            if (containsFolded(member.name, folded))
                filter.memberIds.append(member.mid.value_or(0));
        }
        // The same people are looked for as payers, so a name finds the bills its member takes
        // part in and those the member paid.
        filter.payerMids = filter.memberIds;
        for (const Contact &contact : CommonGroupManager::instance().activeContacts()) {
            const CommonGroupBean &group = contact.group();
            const qint64 id = group.cmgid.value_or(0);
            // A contact also matches through the letters pinyinLetters gives for its name. Ids of
            // 0 are left out, since a 0 in the filter would bring in all bills without a contact.
            if (id > 0 && (containsFolded(group.name, folded) || pinyinLetters(group.name).contains(folded)))
                filter.contactIds.append(id);
        }
        QList<qint64> merchants;
        for (const CommonGroupBean &merchant : CommonGroupManager::instance().activeMerchants()) {
            if (merchant.cmgid.value_or(0) > 0 && containsFolded(merchant.name, folded))
                merchants.append(*merchant.cmgid);
        }
        if (!merchants.isEmpty())
            filter.merchantIds = merchants;
        // Contained is enough here, unlike the exact words below. Under OR the two marks find
        // bills kept out of the budget, out of the statistics, or out of both.
        if (keyword.contains(QStringLiteral("不计入"))) {
            filter.excludeBudget = true;
            filter.noStatistics = true;
        }
        // Both words ask for reimbursable bills; they differ in whether extend2 is empty, so false
        // means still open, and unset adds no condition.
        if (keyword == QStringLiteral("待报销"))
            filter.reimursed = false;
        else if (keyword == QStringLiteral("已报销"))
            filter.reimursed = true;

        // The keyword is bound, never written into the text, and is plain
        // text: "%" and "_" in it match themselves, as in the bills table.
        filter.extCondition.append(SqlFragment("A.remark LIKE ? ESCAPE '\\'", {likeContainsPattern(keyword)}));
        // An amount as the rows show it ("10.00", "1,234.50") finds its
        // bills: the amounts are compared in that same form.
        if (const std::optional<QString> amount = shownAmountKeyword(keyword)) {
            // The pattern is bound three times, once for each amount column. The typeof tests are
            // needed because printf turns NULL into "0.00", and a search for that amount would
            // otherwise find every bill without a foreign or paid amount.
            const QString pattern = likeContainsPattern(*amount);
            filter.extCondition.append(
                SqlFragment("((typeof(A.amount) IN ('integer','real') AND printf('%.2f', A.amount) LIKE ? ESCAPE '\\') "
                            "OR (typeof(A.currencyAmount) IN ('integer','real') AND printf('%.2f', A.currencyAmount) "
                            "LIKE ? ESCAPE '\\') OR (typeof(A.payAmount) IN ('integer','real') AND "
                            "printf('%.2f', A.payAmount) LIKE ? ESCAPE '\\'))",
                            {pattern, pattern, pattern}));
        }
        // This and the words below add a condition beside the others, so bills with the word in
        // their remark are still found.
        if (keyword == QStringLiteral("转账"))
            filter.extCondition.append(SqlFragment(" A.income=3 "));
        if (keyword == QStringLiteral("优惠"))
            filter.extCondition.append(SqlFragment(" (A.discount is not null and A.discount > 0) "));
        if (keyword == QStringLiteral("报销"))
            filter.extCondition.append(SqlFragment(" A.canReimbursement=1 "));
        // Expenses with refund bills; a bill that never had the reimbursable
        // mark stored (NULL) is not reimbursable.
        if (keyword == QStringLiteral("退款"))
            filter.extCondition.append(
                SqlFragment("(TRIM(A.extend2) != '' AND IFNULL(A.canReimbursement, 0) != 1 AND A.tid != 507)"));
        // TRIM of a NULL is NULL, and the comparison is then not true, so bills without stored
        // photos drop out with no test of their own.
        if (keyword == QStringLiteral("包含图片"))
            filter.extCondition.append(SqlFragment("TRIM(A.photos) != ''"));
    }
    // The result can be a bare chain of ORs without outer brackets, so it needs brackets before it
    // is joined to something else with AND.
    SqlCondition result = generateWhereSql(filter);
    if (tagClause)
        appendCondition(result, SqlCondition {*tagClause, {}}, QStringLiteral(" OR "));
    return result;
}

// Each kind adds its income value, and three kinds also add fixed type ids that count whatever the
// bill's income is. For 5 alone the text is " (A.income = ? OR A.tid IN (495, 496, 499)) " with
// the argument 5.
SqlCondition incomeBucketCondition(const QList<int> &kinds, bool chartIncomeList)
{
    QStringList parts;
    SqlArgs args;
    for (const int kind : kinds) {
        // Under the chart's income list an expense of 100 with refunds of 120 counts as income,
        // and one with refunds of 80 does not. This text has no "?" marks, so it adds no argument
        // and skips the plain test below.
        if (kind == BillKind::income && chartIncomeList) {
            // Counted income other than refunds, or a counted expense its
            // refunds exceed.
            parts.append(QStringLiteral(
                "(COALESCE(A.noStatistics, 0) = 0 AND ((A.income = 1 AND (A.tid IS NULL OR A.tid NOT IN (506, 507))) "
                "OR (A.income = 2 AND A.extend2 IS NOT NULL AND A.extend2 != '' "
                "AND COALESCE(A.refundAmount, 0) > COALESCE(A.amount, 0))))"));
            continue;
        }
        parts.append(QStringLiteral("A.income = ?"));
        args.append(SqlValue(qint64(kind)));
        if (kind == 5)
            parts.append(QStringLiteral("A.tid IN (495, 496, 499)"));
        else if (kind == BillKind::transfer)
            parts.append(QStringLiteral("A.tid IN (497, 498)"));
        else if (kind == BillKind::loan)
            parts.append(QStringLiteral("A.tid IN (500, 501, 502, 503, 504, 508, 509, 512)"));
    }
    // No kinds means no restriction, not an empty result.
    if (parts.isEmpty())
        return {};
    return SqlCondition {orGroup(parts), args};
}

// An empty list gives an empty condition, which appendCondition then skips, so nothing is
// excluded.
SqlCondition ridsNotInCondition(const QList<qint64> &rids)
{
    if (rids.isEmpty())
        return {};
    return SqlCondition {QStringLiteral("A.rid NOT IN (%1)").arg(JsonKinds::idListText(rids)), {}};
}

// Half-open, so the end of one range can serve as the beginning of the next without a bill being
// counted twice. A bill without a time is not matched, as comparisons with NULL are not true.
SqlCondition billTimeRangeCondition(qint64 beginMs, qint64 endMs)
{
    return SqlCondition {QStringLiteral("(A.billTime >= ? AND A.billTime < ?)"), {SqlValue(beginMs), SqlValue(endMs)}};
}

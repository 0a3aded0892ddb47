/*
 * Maps `member` rows to MemberBean and back, and offers lists that differ by whether `del` and
 * `sBid` are NULL. A row with NULL `del` is in either the local list or the list of one `sBid`;
 * once `del` holds a value it moves to the deleted list. Reads use queryAdapter() with fromRow,
 * writes use adapter_ with toRow.
 */
#include "core/db/daos/member_dao.h"

namespace {
const QString kMemberTable = QStringLiteral("member");
}

// `mid` is the one key column given to the adapter.
MemberDao::MemberDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<MemberBean>(kMemberTable, {QStringLiteral("mid")}, &MemberDao::toRow))
{
}

// Only `name` is read as a required column; the others may be NULL. That difference matters, since
// the lists below test `del` and `sBid` for NULL rather than for a value.
MemberBean MemberDao::fromRow(const SqlRow &row)
{
    MemberBean member;
    member.mid = row.optInteger(QStringLiteral("mid"));
    member.name = row.text(QStringLiteral("name"));
    member.image = row.optText(QStringLiteral("image"));
    member.del = row.optInteger(QStringLiteral("del"));
    member.def = row.optInteger(QStringLiteral("def"));
    member.sort = row.optInteger(QStringLiteral("sort"));
    member.sBid = row.optText(QStringLiteral("sBid"));
    member.sMid = row.optText(QStringLiteral("sMid"));
    member.userId = row.optInteger(QStringLiteral("userId"));
    member.sName = row.optText(QStringLiteral("sName"));
    member.sImage = row.optText(QStringLiteral("sImage"));
    return member;
}

// Has to name the same eleven columns as fromRow. An absent `del` or `sBid` must stay absent here,
// or the member would change lists after being saved.
SqlRecord MemberDao::toRow(const MemberBean &member)
{
    return {
        {QStringLiteral("mid"), member.mid},       {QStringLiteral("name"), member.name},
        {QStringLiteral("image"), member.image},   {QStringLiteral("del"), member.del},
        {QStringLiteral("def"), member.def},       {QStringLiteral("sort"), member.sort},
        {QStringLiteral("sBid"), member.sBid},     {QStringLiteral("sMid"), member.sMid},
        {QStringLiteral("userId"), member.userId}, {QStringLiteral("sName"), member.sName},
        {QStringLiteral("sImage"), member.sImage},
    };
}

// Every row, deleted ones included, in no promised order.
QList<MemberBean> MemberDao::members() const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM member"), {}, &MemberDao::fromRow);
}

std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberDao::membersStream() const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM member"), {}, kMemberTable, &MemberDao::fromRow);
}

// Tests for NULL, not for 1, so a row with `del` 0 is listed here too. Rows with a NULL `sort`
// come first, as SQLite sorts NULL lowest.
std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberDao::delMembersStream() const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM member WHERE del is not NULL ORDER BY sort"),
                                          {}, kMemberTable, &MemberDao::fromRow);
}

// The two conditions keep this list apart from both others: a member with `sBid` "12" is left out
// here and found by bookMembersStream("12").
std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberDao::localMembersStream() const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM member WHERE del is NULL and sBid is NULL ORDER BY sort"), {}, kMemberTable,
        &MemberDao::fromRow);
}

// A row with NULL `sBid` cannot match, whatever is bound, because `=` against NULL is not true in
// SQL.
std::unique_ptr<WatchedQuery<QList<MemberBean>>> MemberDao::bookMembersStream(const QString &sBid) const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM member WHERE del is NULL and sBid=?1 ORDER BY sort"), {sBid}, kMemberTable,
        &MemberDao::fromRow);
}

qint64 MemberDao::insertFn(const MemberBean &member) const
{
    return adapter_.insert(member);
}

QList<qint64> MemberDao::insertsFn(const QList<MemberBean> &members) const
{
    return adapter_.insertListAndReturnIds(members);
}

void MemberDao::updateFn(const MemberBean &member) const
{
    adapter_.update(member);
}

// Drops the number that updateList gives back and that LoanDao::updatesFn passes on.
void MemberDao::updatesFn(const QList<MemberBean> &members) const
{
    adapter_.updateList(members);
}

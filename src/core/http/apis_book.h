#pragma once

#include "core/http/response_bean.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The shared-book endpoints under "book/book/" that reach the server from
// here: invitation codes. Every call is authenticated; failures come back as
// failure envelopes.
namespace ApisBook {

// A code to join the book `sBid`, bound to member `sMid` when one is given.
struct InviteCode
{
    QString code;
    qint64 second = 300;
};
QCoro::Task<ResponseBean> inviteCode(QString sBid, std::optional<QString> sMid = std::nullopt);
// The code and its validity read from an answer's data; "" and 300 s where
// the server sent none.
InviteCode inviteCodeOf(const ResponseBean &answer);

QCoro::Task<ResponseBean> joinWithCode(QString code);

// The whole bill-type list and the whole tag list of the book `sBid`, each
// sent as compressed JSON text of the entries' server forms; the answer's
// data is the book as the server now holds it.
QCoro::Task<ResponseBean> updateTypes(QString sBid, nlohmann::ordered_json types);
QCoro::Task<ResponseBean> updateParams(QString sBid, nlohmann::ordered_json tags);

// The book's lists that travel as compressed text, each sent only when
// given; `sRids` ("to_del_bills") only when it holds an id.
struct BookParams
{
    std::optional<nlohmann::ordered_json> cashGroups;
    std::optional<nlohmann::ordered_json> cashes;
    std::optional<QStringList> sRids;
    std::optional<nlohmann::ordered_json> tags;
};
QCoro::Task<ResponseBean> updateParams(QString sBid, BookParams params);
// The home layout as compressed text ("" for none) and the pictures it no
// longer uses.
QCoro::Task<ResponseBean> updateLayout(QString sBid, QString layout, QStringList delImages);

} // namespace ApisBook

// The book itself: created, read, changed, dissolved and left, and its
// bills deleted on the server. Each answer's data is the book record, as
// ShareBookManager applies it. Server ids go into the path percent-encoded,
// one segment each.
namespace ApisBook {

QCoro::Task<ResponseBean> createBook(nlohmann::ordered_json body);
QCoro::Task<ResponseBean> updateBook(QString sBid, nlohmann::ordered_json body);
QCoro::Task<ResponseBean> queryBook(QString sBid);
QCoro::Task<ResponseBean> deleteBook(QString sBid);
QCoro::Task<ResponseBean> unlinkMember(QString sBid, qint64 userId);
// `bills`: a list of {"id", "book_id"}.
QCoro::Task<ResponseBean> deleteBillMany(nlohmann::ordered_json bills);
QCoro::Task<ResponseBean> deleteBillOne(QString sRid);

// The books changed after `lastSync` (0: every book of the user).
QCoro::Task<ResponseBean> queryBooks(qint64 lastSync);
// Bills a page of this many at most.
inline constexpr int kSyncPageSize = 2000;
// Pushes `bills` (their server forms, nulls kept) and asks for the bills
// changed after each book's time and the books changed after `lastSyncBook`.
QCoro::Task<ResponseBean> syncAll(nlohmann::ordered_json bills, QHash<QString, qint64> lastSync, qint64 lastSyncBook);

// Membership: `members` is the JSON text of a list of member objects,
// `member` one member object.
QCoro::Task<ResponseBean> addMembers(QString sBid, QString members);
QCoro::Task<ResponseBean> modifyMember(QString sBid, nlohmann::ordered_json member);
QCoro::Task<ResponseBean> removeMember(QString sBid, QString sMid, QStringList billIds);

} // namespace ApisBook

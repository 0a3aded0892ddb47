#pragma once

#include "core/http/response_bean.h"

#include <QString>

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

} // namespace ApisBook

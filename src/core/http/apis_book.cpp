/*
 * Speaks to the server about shared books: creating, changing, syncing and deleting them, their
 * members and their bills. Requests about one book put its id into the path through bookPath, and
 * most of them pass postToBook, which answers a failure for an empty id before anything is sent.
 * Large lists are turned into JSON text and compressed with zipString, while short id lists travel
 * as plain arrays made by textList. The envelope goes back to the caller unread; inviteCodeOf is
 * the one helper that takes values out of it.
 */
#include "core/http/apis_book.h"

#include "common/gzip_text.h"
#include "core/http/http_controller.h"

#include <QUrl>

namespace ApisBook {

QCoro::Task<ResponseBean> inviteCode(QString sBid, std::optional<QString> sMid)
{
    // An empty id would leave an empty path segment and address something other than a book, so
    // the call is answered here without the network.
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    nlohmann::ordered_json query = nlohmann::ordered_json::object();
    // An unset and an empty member id are treated alike: the key is left out.
    if (sMid && !sMid->isEmpty())
        query["sMid"] = sMid->toStdString();
    // The id is data from the server: it stays one path segment.
    const QString path = QStringLiteral("book/book/") + QString::fromLatin1(QUrl::toPercentEncoding(sBid))
        + QStringLiteral("/invite_code/");
    co_return co_await HttpController::instance().request(path, {.method = QStringLiteral("GET"), .params = query});
}

// Takes what it can and does not look at the envelope's state. A field that is missing or of the
// wrong type keeps the default of InviteCode, so one bad field does not spoil the other.
InviteCode inviteCodeOf(const ResponseBean &answer)
{
    InviteCode result;
    if (!answer.data.is_object())
        return result;
    const auto code = answer.data.find("code");
    if (code != answer.data.end() && code->is_string())
        result.code = QString::fromStdString(code->get<std::string>());
    const auto second = answer.data.find("second");
    // Whole numbers only: 60 is taken, while 60.0 and "60" are passed over.
    if (second != answer.data.end() && second->is_number_integer())
        result.second = second->get<qint64>();
    return result;
}

// The code goes into the body, so unlike an id in a path it needs no percent-encoding.
QCoro::Task<ResponseBean> joinWithCode(QString code)
{
    nlohmann::ordered_json body;
    body["code"] = code.toStdString();
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/join_with_code/"),
                                                          {.params = body});
}

namespace {

// "book/book/" + the id as one percent-encoded segment + `tail`.
QString bookPath(const QString &sBid, const QString &tail)
{
    // An id such as "a/b" becomes "a%2Fb" and cannot open a further segment. `tail` is added as it
    // stands, so callers bring its slashes themselves.
    return QStringLiteral("book/book/") + QString::fromLatin1(QUrl::toPercentEncoding(sBid)) + tail;
}

// POST "book/book/<sBid>/<action>/" with `body`; a failure envelope for a
// book without server id.
QCoro::Task<ResponseBean> postToBook(QString sBid, QString action, nlohmann::ordered_json body)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    // The action is given bare and gets its slashes here: book "b1" with "add_members" posts to
    // "book/book/b1/add_members/".
    co_return co_await HttpController::instance().request(bookPath(sBid, QLatin1Char('/') + action + QLatin1Char('/')),
                                                          {.params = std::move(body)});
}

// The list is written as JSON text, compressed, and placed under `key` as a single string, so the
// server receives text there and not an array. packed encodes in the same way, and the two have to
// stay alike because both feed "update_params".
QCoro::Task<ResponseBean> postPackedList(QString sBid, QString action, const char *key, nlohmann::ordered_json list)
{
    nlohmann::ordered_json body;
    body[key] = zipString(QString::fromStdString(list.dump())).toStdString();
    co_return co_await postToBook(std::move(sBid), std::move(action), std::move(body));
}

} // namespace

// Null and the empty list are different messages: null goes out as an uncompressed empty text,
// whereas an empty list is packed as the text "[]".
QCoro::Task<ResponseBean> updateTypes(QString sBid, nlohmann::ordered_json types)
{
    // No list at all (null) travels as the empty text.
    if (!types.is_array()) {
        nlohmann::ordered_json body;
        body["types"] = std::string();
        co_return co_await postToBook(std::move(sBid), QStringLiteral("update_types"), std::move(body));
    }
    co_return co_await postPackedList(std::move(sBid), QStringLiteral("update_types"), "types", std::move(types));
}

// The short form for a change of tags alone. It uses the same action as the overload that takes
// BookParams.
QCoro::Task<ResponseBean> updateParams(QString sBid, nlohmann::ordered_json tags)
{
    co_return co_await postPackedList(std::move(sBid), QStringLiteral("update_params"), "tags", std::move(tags));
}

namespace {

nlohmann::ordered_json textList(const QStringList &texts)
{
    // Starting from an explicit array makes an empty input come out as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

std::string packed(const nlohmann::ordered_json &list)
{
    return zipString(QString::fromStdString(list.dump())).toStdString();
}

} // namespace

// A key is present only when its part is set, so an update can carry one list without mentioning
// the others. The body starts as an object, which keeps it {} and not null when no part is set.
QCoro::Task<ResponseBean> updateParams(QString sBid, BookParams params)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    if (params.cashGroups)
        body["cash_groups"] = packed(*params.cashGroups);
    if (params.cashes)
        body["cashes"] = packed(*params.cashes);
    if (params.tags)
        body["tags"] = packed(*params.tags);
    // The bills to delete are a plain array, not packed like the lists above, and an empty list is
    // left out as if it were unset.
    if (params.sRids && !params.sRids->isEmpty())
        body["to_del_bills"] = textList(*params.sRids);
    co_return co_await postToBook(std::move(sBid), QStringLiteral("update_params"), std::move(body));
}

QCoro::Task<ResponseBean> updateLayout(QString sBid, QString layout, QStringList delImages)
{
    nlohmann::ordered_json body;
    // An empty layout skips the compression, as compressing it would produce a text that is not
    // empty.
    body["layout"] = layout.isEmpty() ? std::string() : zipString(layout).toStdString();
    // Sent even when there is nothing to delete, then as an empty array.
    body["del_images"] = textList(delImages);
    co_return co_await postToBook(std::move(sBid), QStringLiteral("update_layout"), std::move(body));
}

} // namespace ApisBook

namespace ApisBook {

// Shares its path with queryBooks, which asks with GET, while this call leaves the method to the
// default.
QCoro::Task<ResponseBean> createBook(nlohmann::ordered_json body)
{
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/"), {.params = body});
}

QCoro::Task<ResponseBean> updateBook(QString sBid, nlohmann::ordered_json body)
{
    // bookPath does not check the id, so calls that use it without postToBook need this test of
    // their own.
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    // Nulls go too: they clear a setting on the server.
    co_return co_await HttpController::instance().request(
        bookPath(sBid, QStringLiteral("/")), {.method = QStringLiteral("PUT"), .params = body, .removeNull = false});
}

QCoro::Task<ResponseBean> queryBook(QString sBid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    // The empty tail leaves the path without a closing slash, unlike the ones for updating and
    // deleting.
    co_return co_await HttpController::instance().request(bookPath(sBid, QString()), {.method = QStringLiteral("GET")});
}

QCoro::Task<ResponseBean> deleteBook(QString sBid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    co_return co_await HttpController::instance().request(bookPath(sBid, QStringLiteral("/")),
                                                          {.method = QStringLiteral("DELETE")});
}

QCoro::Task<ResponseBean> unlinkMember(QString sBid, qint64 userId)
{
    // Server user ids start at 1 here: 0 or a negative number gets the same local failure as a
    // missing book id.
    if (sBid.isEmpty() || userId < 1)
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    nlohmann::ordered_json body;
    body["user_id"] = userId;
    co_return co_await HttpController::instance().request(bookPath(sBid, QStringLiteral("/unlink_member/")),
                                                          {.params = body});
}

// The bills are passed on in the shape the caller gave them, and no book id is asked for; an empty
// list is sent as well.
QCoro::Task<ResponseBean> deleteBillMany(nlohmann::ordered_json bills)
{
    nlohmann::ordered_json body;
    body["bills"] = std::move(bills);
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/delete_bill_many/"),
                                                          {.params = body});
}

QCoro::Task<ResponseBean> deleteBillOne(QString sRid)
{
    nlohmann::ordered_json body;
    body["bill_id"] = sRid.toStdString();
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/delete_bill_one/"),
                                                          {.params = body});
}

// `lastSync` is passed on unchanged, with no conversion of its unit.
QCoro::Task<ResponseBean> queryBooks(qint64 lastSync)
{
    nlohmann::ordered_json query;
    query["last_sync"] = lastSync;
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/"),
                                                          {.method = QStringLiteral("GET"), .params = query});
}

// Sends the local bills together with the last sync time of each book and a separate one for the
// books themselves, all in one request. The page size goes along, so one answer need not hold
// everything.
QCoro::Task<ResponseBean> syncAll(nlohmann::ordered_json bills, QHash<QString, qint64> lastSync, qint64 lastSyncBook)
{
    nlohmann::ordered_json times = nlohmann::ordered_json::object();
    QStringList books = lastSync.keys();
    // QHash hands out its keys in no fixed order and ordered_json keeps the order of insertion.
    // Sorting makes equal input give an equal body: "b2" and "b1" are written as "b1", "b2".
    books.sort();
    for (const QString &sBid : std::as_const(books))
        times[sBid.toStdString()] = lastSync.value(sBid);
    nlohmann::ordered_json body;
    // Anything that is not an array, null included, becomes an empty one, so the key always holds
    // a list.
    body["bills"] = bills.is_array() ? std::move(bills) : nlohmann::ordered_json::array();
    body["last_sync"] = std::move(times);
    body["last_sync_book"] = lastSyncBook;
    body["page_size"] = kSyncPageSize;
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/sync_all/"), {.params = body});
}

// `members` is already text when it arrives and is sent as one string, neither parsed nor
// compressed here.
QCoro::Task<ResponseBean> addMembers(QString sBid, QString members)
{
    nlohmann::ordered_json body;
    body["members"] = members.toStdString();
    co_return co_await postToBook(std::move(sBid), QStringLiteral("add_members"), std::move(body));
}

// The member goes out as nested JSON, in contrast to the text that addMembers sends.
QCoro::Task<ResponseBean> modifyMember(QString sBid, nlohmann::ordered_json member)
{
    nlohmann::ordered_json body;
    body["member"] = std::move(member);
    co_return co_await postToBook(std::move(sBid), QStringLiteral("modify_member"), std::move(body));
}

// The member's id stays in the body while the book's id forms the path. With no bills, "bill_ids"
// is still present as an empty array.
QCoro::Task<ResponseBean> removeMember(QString sBid, QString sMid, QStringList billIds)
{
    nlohmann::ordered_json body;
    body["s_mid"] = sMid.toStdString();
    body["bill_ids"] = textList(billIds);
    co_return co_await postToBook(std::move(sBid), QStringLiteral("remove_member"), std::move(body));
}

} // namespace ApisBook

#include "core/http/apis_book.h"

#include "common/gzip_text.h"
#include "core/http/http_controller.h"

#include <QUrl>

namespace ApisBook {

QCoro::Task<ResponseBean> inviteCode(QString sBid, std::optional<QString> sMid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    nlohmann::ordered_json query = nlohmann::ordered_json::object();
    if (sMid && !sMid->isEmpty())
        query["sMid"] = sMid->toStdString();
    // The id is data from the server: it stays one path segment.
    const QString path = QStringLiteral("book/book/") + QString::fromLatin1(QUrl::toPercentEncoding(sBid))
        + QStringLiteral("/invite_code/");
    co_return co_await HttpController::instance().request(path, {.method = QStringLiteral("GET"), .params = query});
}

InviteCode inviteCodeOf(const ResponseBean &answer)
{
    InviteCode result;
    if (!answer.data.is_object())
        return result;
    const auto code = answer.data.find("code");
    if (code != answer.data.end() && code->is_string())
        result.code = QString::fromStdString(code->get<std::string>());
    const auto second = answer.data.find("second");
    if (second != answer.data.end() && second->is_number_integer())
        result.second = second->get<qint64>();
    return result;
}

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
    return QStringLiteral("book/book/") + QString::fromLatin1(QUrl::toPercentEncoding(sBid)) + tail;
}

QCoro::Task<ResponseBean> postPackedList(QString sBid, QString action, const char *key, nlohmann::ordered_json list)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    nlohmann::ordered_json body;
    body[key] = zipString(QString::fromStdString(list.dump())).toStdString();
    co_return co_await HttpController::instance().request(bookPath(sBid, QLatin1Char('/') + action + QLatin1Char('/')),
                                                          {.params = body});
}

} // namespace

QCoro::Task<ResponseBean> updateTypes(QString sBid, nlohmann::ordered_json types)
{
    co_return co_await postPackedList(std::move(sBid), QStringLiteral("update_types"), "types", std::move(types));
}

QCoro::Task<ResponseBean> updateParams(QString sBid, nlohmann::ordered_json tags)
{
    co_return co_await postPackedList(std::move(sBid), QStringLiteral("update_params"), "tags", std::move(tags));
}

} // namespace ApisBook

namespace ApisBook {

QCoro::Task<ResponseBean> createBook(nlohmann::ordered_json body)
{
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/"), {.params = body});
}

QCoro::Task<ResponseBean> updateBook(QString sBid, nlohmann::ordered_json body)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    co_return co_await HttpController::instance().request(bookPath(sBid, QStringLiteral("/")),
                                                          {.method = QStringLiteral("PUT"), .params = body});
}

QCoro::Task<ResponseBean> queryBook(QString sBid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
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
    if (sBid.isEmpty() || userId < 1)
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    nlohmann::ordered_json body;
    body["user_id"] = userId;
    co_return co_await HttpController::instance().request(bookPath(sBid, QStringLiteral("/unlink_member/")),
                                                          {.params = body});
}

QCoro::Task<ResponseBean> deleteBillMany(nlohmann::ordered_json bills)
{
    nlohmann::ordered_json body;
    body["bills"] = std::move(bills);
    co_return co_await HttpController::instance().request(QStringLiteral("book/book/delete_bill_many/"),
                                                          {.params = body});
}

} // namespace ApisBook

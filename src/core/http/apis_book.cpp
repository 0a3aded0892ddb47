#include "core/http/apis_book.h"

#include "common/gzip_text.h"
#include "core/http/http_controller.h"

#include <QUrl>

namespace ApisBook {

QCoro::Task<ResponseBean> inviteCode(QString sBid, std::optional<QString> sMid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    QMap<QString, QString> query;
    if (sMid && !sMid->isEmpty())
        query.insert(QStringLiteral("sMid"), *sMid);
    // The id is data from the server: it stays one path segment.
    const QString path = QStringLiteral("book/book/") + QString::fromLatin1(QUrl::toPercentEncoding(sBid))
        + QStringLiteral("/invite_code/");
    co_return co_await HttpController::instance().get(path, query);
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
    co_return co_await HttpController::instance().post(QStringLiteral("book/book/join_with_code/"), body);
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
    co_return co_await HttpController::instance().post(bookPath(sBid, QLatin1Char('/') + action + QLatin1Char('/')),
                                                       body);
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
    co_return co_await HttpController::instance().post(QStringLiteral("book/book/"), body);
}

QCoro::Task<ResponseBean> updateBook(QString sBid, nlohmann::ordered_json body)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    co_return co_await HttpController::instance().put(bookPath(sBid, QStringLiteral("/")), body);
}

QCoro::Task<ResponseBean> queryBook(QString sBid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    co_return co_await HttpController::instance().get(bookPath(sBid, QString()));
}

QCoro::Task<ResponseBean> deleteBook(QString sBid)
{
    if (sBid.isEmpty())
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    co_return co_await HttpController::instance().remove(bookPath(sBid, QStringLiteral("/")));
}

QCoro::Task<ResponseBean> unlinkMember(QString sBid, qint64 userId)
{
    if (sBid.isEmpty() || userId < 1)
        co_return ResponseBean::failure(QStringLiteral("数据错误"));
    nlohmann::ordered_json body;
    body["user_id"] = userId;
    co_return co_await HttpController::instance().post(bookPath(sBid, QStringLiteral("/unlink_member/")), body);
}

QCoro::Task<ResponseBean> deleteBillMany(nlohmann::ordered_json bills)
{
    nlohmann::ordered_json body;
    body["bills"] = std::move(bills);
    co_return co_await HttpController::instance().post(QStringLiteral("book/book/delete_bill_many/"), body);
}

} // namespace ApisBook

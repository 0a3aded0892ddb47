#include "core/http/apis_book.h"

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

} // namespace ApisBook

/*
 * Prepares the process-wide state for the shared-book benchmarks, blocking until the managers are
 * loaded and setting a made-up user as the current one.
 */
#include "support/share_book_bench.h"

#include "core/beans/user_bean.h"
#include "core/controllers/user_controller.h"
#include "core/managers/share_book_manager.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <nlohmann/json.hpp>

void loadShareBookManagersForBench()
{
    QCoro::waitFor(ShareBookManager::loadMergeManagers());
}

void signInForBench()
{
    // Encodes one token part as unpadded URL-safe base64, the form JWT uses.
    const auto part = [](const nlohmann::json &json) {
        return QByteArray::fromStdString(json.dump()).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // In seconds, as JWT expiry is: 30 * 86400 is 2,592,000.
    const qint64 expiry = QDateTime::currentSecsSinceEpoch() + 30LL * 86400;
    UserBean user;
    user.uid = 7;
    user.accessToken = QString::fromLatin1(part({{"alg", "HS256"}}) + '.' + part({{"sub", "bench"}, {"exp", expiry}}) + '.'
                                           + QByteArray("c2lnbmF0dXJl"));
    user.refreshToken = QStringLiteral("refresh-bench");
    UserController::instance().user().set(user);
}

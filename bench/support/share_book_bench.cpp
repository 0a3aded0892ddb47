#include "support/share_book_bench.h"

#include "core/beans/user_bean.h"
#include "core/controllers/user_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <nlohmann/json.hpp>

void loadShareBookManagersForBench()
{
    QCoro::waitFor(KVManager::instance().init());
    QCoro::waitFor(BookManager::instance().init());
    QCoro::waitFor(BillTypeManager::instance().init());
    QCoro::waitFor(MemberManager::instance().init());
    QCoro::waitFor(TagManager::instance().init());
    QCoro::waitFor(CashManager::instance().init());
}

void signInForBench()
{
    const auto part = [](const nlohmann::json &json) {
        return QByteArray::fromStdString(json.dump()).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const qint64 expiry = QDateTime::currentSecsSinceEpoch() + 30LL * 86400;
    UserBean user;
    user.uid = 7;
    user.accessToken = QString::fromLatin1(part({{"alg", "HS256"}}) + '.' + part({{"sub", "bench"}, {"exp", expiry}}) + '.'
                                           + QByteArray("c2lnbmF0dXJl"));
    user.refreshToken = QStringLiteral("refresh-bench");
    UserController::instance().user().set(user);
}

/*
 * Numbers the asks for a rate so that, after the wait for the server, only the answer to the
 * newest ask is handed back.
 */
#include "widgets/latest_rate_request.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

QCoro::Task<std::optional<Apis::ExchangeRateAnswer>> LatestRateRequest::ask(QPointer<QObject> owner, QString from,
                                                                            QString to, QString source)
{
    const int asked = ++generation_;
    fetching_ = true;
    Apis::ExchangeRateAnswer answer = co_await Apis::exchangerate(from, to);
    // The owner is tested first: once it is gone, reading generation_ would touch a destroyed
    // request.
    if (!owner || asked != generation_)
        co_return std::nullopt;
    fetching_ = false;
    if (!answer.isOk()) {
        logInfo(QStringLiteral("no rate %1 -> %2: %3").arg(from, to, answer.message), source);
        showToast(translate(answer.message));
    }
    co_return answer;
}

void LatestRateRequest::drop()
{
    ++generation_;
    fetching_ = false;
}

#pragma once

#include "core/http/apis.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// One editor's asks for an exchange rate, of which only the latest counts:
// an answer that arrives after a newer ask, after `drop` (a rate typed in
// meanwhile) or after the editor closed is passed over.
class LatestRateRequest
{
public:
    bool fetching() const { return fetching_; }

    // The server's answer for the rate from `from` to `to`; none when it was
    // passed over. A refusal's message is shown and logged under `source`.
    // `owner` holds this request: it is checked before the request is
    // touched again.
    QCoro::Task<std::optional<Apis::ExchangeRateAnswer>> ask(QPointer<QObject> owner, QString from, QString to,
                                                             QString source);
    void drop();

private:
    bool fetching_ = false;
    int generation_ = 0;
};

#pragma once

#include "core/db/beans/bill_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The JSON package the share page reads, with the totals and the period the
// share text names.
struct BillSharePackage
{
    nlohmann::ordered_json json;
    double income = 0.0;
    double expense = 0.0;
    std::optional<QDateTime> earliest;
    std::optional<QDateTime> latest;
};

// The package of `bills` (income and expense bills, newest first, related
// bills loaded): "types" (parents before their first child), "tags" (null
// for a tag that is gone), "members", "currency" with multi-currency only,
// "bills" and "user".
BillSharePackage billSharePackage(const QList<BillBean> &bills, qint64 uid, const std::optional<QString> &nickname,
                                  const std::optional<QString> &avatar);
// "period，总收入…，总支出…" in `languageCode`, a line break and `url`; only
// `url` when there is nothing to say.
QString billShareText(const BillSharePackage &package, const QString &languageCode, const QString &url);

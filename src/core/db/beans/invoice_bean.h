#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One row of table `invoice`.
struct InvoiceBean
{
    std::optional<qint64> invId;
    std::optional<qint64> billId;
    std::optional<qint64> rgId;
    std::optional<qint64> merchantId;
    std::optional<QString> taxNumber;
    std::optional<QString> number;
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QDateTime> invoiceTime;
    // 1 issued, anything else pending.
    qint64 status = 0;
    // 1 archived; any other value, NULL included, live.
    std::optional<qint64> del;
    // Attachment references joined with ",".
    std::optional<QString> files;
    std::optional<QDateTime> createTime;

    // `files` split on ","; empty when the column is empty.
    QStringList fileUrls() const;
    // Joins the entries with ","; an empty list empties the column.
    void setFileUrls(const QStringList &urls);

    nlohmann::ordered_json toJson() const;
};

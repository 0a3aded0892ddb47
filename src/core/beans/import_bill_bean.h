#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One bill row as the spreadsheet-parsing service normalised it.
struct ImportBillBean
{
    QDateTime date;
    QString type;
    std::optional<QString> subtype;
    // 1 income, 2 expense, 3 transfer.
    qint64 income = 0;
    double amount = 0.0;
    std::optional<QString> book;
    std::optional<QString> cash1;
    std::optional<QString> cash2;
    std::optional<QString> remark;
    // Only a web address with a host: the service's answer never names a
    // local file.
    std::optional<QString> photo;
    QStringList members;
    QStringList tags;

    // Raises TypeError for a missing "date", "type" or "income" and for a
    // value of the wrong kind.
    static ImportBillBean fromJson(const nlohmann::ordered_json &json);

    // Whether `address` may stand as a bill's photo: http or https with a
    // host, and no "," (a bill's photos are a list split at ",").
    static bool isWebAddress(const QString &address);
};

// The rows of a parse answer's data. Raises FormatError when it nests too
// deep or holds more than kMaxRows rows, TypeError when it is no list or a
// row does not read.
QList<ImportBillBean> importBillsFromJson(const nlohmann::ordered_json &data);

inline constexpr qsizetype kMaxImportRows = 100000;

#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// One row of `bill_book`.
struct BillBookBean
{
    std::optional<qint64> bid;
    QString name;
    std::optional<QString> assetIcon;
    std::optional<QString> customIcon;
    std::optional<QColor> foreColor;
    std::optional<double> budget;
    std::optional<double> monthBudget;
    std::optional<QString> types;
    std::optional<qint64> sort;
    std::optional<qint64> del;
    std::optional<QDateTime> createTime;
    std::optional<qint64> bookType;
    std::optional<QString> sBid;
    std::optional<qint64> ownerUser;
    std::optional<qint64> modifiedBy;
    std::optional<QString> sMids;
    std::optional<QDateTime> modifyTime;
    std::optional<qint64> syncTime;
    std::optional<QString> extend1;
    std::optional<QString> extend2;

    bool isShare() const { return sBid && !sBid->isEmpty(); }
    // The first day of the accounting month of this book alone (the
    // all-books view is the book manager's).
    int ownStartDay() const;
    void setStartDay(int day);
};

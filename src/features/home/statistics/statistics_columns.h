#pragma once

#include <QString>

// The column ids of the statistics table that the row source and the cell
// views both single out.
namespace StatisticsColumns {

inline const QString kTime = QStringLiteral("time");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kDiscount = QStringLiteral("discount");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kTag = QStringLiteral("tag");
inline const QString kOther = QStringLiteral("other");
inline const QString kAccount = QStringLiteral("account");
inline const QString kToAccount = QStringLiteral("toAccount");
inline const QString kMember = QStringLiteral("member");
inline const QString kPayer = QStringLiteral("payer");

} // namespace StatisticsColumns

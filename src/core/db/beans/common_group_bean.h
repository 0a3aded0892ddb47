#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One row of `common_group`: a merchant, contact, reimbursement project or
// shopping list, told apart by `type`.
struct CommonGroupBean
{
    std::optional<qint64> cmgid;
    qint64 type = 0;
    QString name;
    std::optional<QString> icon;
    std::optional<QDateTime> date;
    std::optional<qint64> sort;
    std::optional<qint64> del;
    std::optional<QString> ext;
};

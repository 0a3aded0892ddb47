#pragma once

#include <QString>

#include <optional>

// One row of table `member`.
struct MemberBean
{
    std::optional<qint64> mid;
    QString name;
    std::optional<QString> image;
    std::optional<qint64> del;
    std::optional<qint64> def;
    std::optional<qint64> sort;
    std::optional<QString> sBid;
    std::optional<QString> sMid;
    std::optional<qint64> userId;
    std::optional<QString> sName;
    std::optional<QString> sImage;
};

#pragma once

#include <QString>

#include <optional>

// One shopping-list entry, a row of table `shopping`. `info` carries the JSON
// text of the bill template the entry makes.
struct ShoppingBean
{
    std::optional<qint64> sid;
    QString name;
    // The list (a common group); none for the default list.
    std::optional<qint64> cmgid;
    std::optional<qint64> tid;
    std::optional<qint64> rid;
    std::optional<double> quantity;
    std::optional<double> price;
    std::optional<QString> unit;
    std::optional<qint64> high;
    std::optional<qint64> sort;
    // 0 open, 1 done.
    std::optional<qint64> state;
    std::optional<QString> info;

    // Every column; the entry holds nothing else.
    ShoppingBean copy() const { return *this; }
};

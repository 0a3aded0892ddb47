#pragma once

#include "core/beans/home/param/base_param.h"

#include <QColor>

#include <optional>

// How the book card aligns its text, in declaration order.
enum class CardAlign { center, centerLeft, centerRight };

QString cardAlignText(CardAlign value);
// Read in the order center, centerLeft, centerRight.
std::optional<CardAlign> cardAlignOf(const QString &text);

class AlignmentParam : public TypedParam<CardAlign>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override;
    QString displayName() const override;
};

// A budget amount. Every amount is a value of its own: two of them are never
// alike, so that choosing the same amount again still counts as a choice.
class AmountParam : public TypedParam<double>
{
public:
    using TypedParam::TypedParam;
    // At most two decimals, trailing zeros dropped: 1000, 1500.5.
    QString toString() const override;
    // The plain number with its decimal point: 1000.0.
    QString displayName() const override;
    bool equals(const BaseParam &other) const override { return this == &other; }
};

// The arrangement of the book card's three figures.
class BookDataParam : public TypedParam<qint64>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return QString::number(value_); }
    QString displayName() const override;
};

// A 32-bit ARGB colour.
class ColorParam : public TypedParam<qint64>
{
public:
    using TypedParam::TypedParam;
    static constexpr qint64 kOpaqueWhite = 0xFFFFFFFFLL;
    static constexpr qint64 kBlack87 = 0xDD000000LL;
    QString toString() const override { return QString::number(value_); }
    // Alpha, red, green and blue from the value's four bytes.
    QColor color() const;
};

// One figure of the book card or of the member card.
class DataSourceParam : public TypedParam<qint64>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return QString::number(value_); }
    QString displayName() const override;
};

class FontSizeParam : public TypedParam<qint64>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return QString::number(value_); }
};

// A saving plan id; below 1 stands for all plans.
class SavingBankParam : public TypedParam<qint64>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return QString::number(value_); }
};

// A target day id; 0 stands for the nearest day.
class TargetDayParam : public TypedParam<qint64>
{
public:
    using TypedParam::TypedParam;
    QString toString() const override { return QString::number(value_); }
};

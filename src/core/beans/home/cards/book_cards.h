#pragma once

#include "core/beans/home/cards/base_card.h"

class AlignmentParam;
class AmountParam;
class BookDataParam;
class DataSourceParam;
class FontSizeParam;

// The book cover with its period figures and budget.
class BookCard : public BaseCard
{
public:
    BookCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::book, bid, std::move(params))
    {
    }

    std::shared_ptr<const TimeParam> time() const;
    std::shared_ptr<const BookDataParam> dataSourceParam() const;
    std::shared_ptr<const AmountParam> budget() const;

    ParamList configedParams() const override;
    // Also writes the book's budget of the period, shared books included.
    QCoro::Task<> setParams(ParamList params) override;
};

// The book cover with three chosen figures.
class Book3Card : public BaseCard
{
public:
    Book3Card(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::book3, bid, std::move(params))
    {
    }

    static constexpr qint64 kDefaultFontSize = 36;

    std::shared_ptr<const TimeParam> time() const;
    // Each may be none: that figure is not shown.
    std::shared_ptr<const DataSourceParam> source1Param() const;
    std::shared_ptr<const DataSourceParam> source2Param() const;
    std::shared_ptr<const DataSourceParam> source3Param() const;
    std::shared_ptr<const FontSizeParam> fontSizeParam() const;
    std::shared_ptr<const AlignmentParam> align() const;
    // The book's text colour when it has one; else white over a picture and
    // black at 87 % over none.
    std::shared_ptr<const ColorParam> color() const;

    ParamList configedParams() const override;
};

#pragma once

// The time ranges a dashboard card can cover, in the order the cards offer
// them.
enum class TimeEnum { today, yesterday, nearly3, nearly7, nearly30, weekly, month, lastMonth, quarter, year, all };

// A card parameter holding one time-range choice.
class TimeParam
{
public:
    explicit TimeParam(TimeEnum value);

    TimeEnum value() const { return value_; }

    bool operator==(const TimeParam &) const = default;

private:
    TimeEnum value_;
};

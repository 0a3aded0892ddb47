/*
 * Builds a TimeParam by storing the given TimeEnum unchanged, without checking it.
 */
#include "features/home/cards/time_param.h"

TimeParam::TimeParam(TimeEnum value)
    : value_(value)
{
}

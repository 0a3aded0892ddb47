/*
 * Builds the card parameter around the one time range given.
 */
#include "core/beans/time_param.h"

TimeParam::TimeParam(TimeEnum value)
    : value_(value)
{
}

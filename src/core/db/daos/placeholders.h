#pragma once

#include "core/db/sql_value.h"

#include <QString>

// "?1,?2,...,?n": one numbered placeholder per bound value of an IN list.
QString numberedPlaceholders(qsizetype count);
// The values of such a list, bound in order.
SqlArgs integerArgs(const QList<qint64> &values);

// "[1,2,3]": a whole id list as one bound value, read in the statement as
// "IN (SELECT value FROM json_each(?))", so that no list is too long to bind.
QString idListJson(const QList<qint64> &ids);

#pragma once

#include <QString>

// "?1,?2,...,?n": one numbered placeholder per bound value of an IN list.
QString numberedPlaceholders(qsizetype count);

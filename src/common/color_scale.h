#pragma once

#include <QList>

// The upper and lower bound of the calendar's colour scale; sorts `values`
// from largest to smallest and drops one outlier at each end.
QList<double> calculateMaxMin(QList<double> &values);

/*
 * Sorts the caller's list in place, trims outliers and returns the largest and smallest values
 * left, in that order.
 */
#include "common/color_scale.h"

#include <algorithm>
#include <functional>

QList<double> calculateMaxMin(QList<double> &values)
{
    std::stable_sort(values.begin(), values.end(), std::greater<double>());
    auto sum = [&values] {
        double total = 0;
        for (const double value : values)
            total += value;
        return total;
    };
    if (values.size() > 2) {
        const double n = double(values.size());
        const double s = sum();
        const double largest = values.first();
        // Compares the mean with three times the mean of the others: 10, 1, 1 gives 4 > 3, so 10
        // goes.
        if (s / n > 3 * ((s - largest) / (n - 1)))
            values.removeFirst();
    }
    if (values.size() > 2) {
        const double n = double(values.size());
        const double s = sum();
        const double smallest = values.last();
        if (smallest < 0.3 * ((s - smallest) / n - 1))
            values.removeLast();
    }
    // An empty list yields a zero range.
    if (values.isEmpty())
        return {0.0, 0.0};
    return {values.first(), values.last()};
}

#include "core/db/beans/bill_book_bean.h"

#include <cmath>

int BillBookBean::ownStartDay() const
{
    bool ok = false;
    const double day = extend2.value_or(QStringLiteral("1")).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(day))
        return 1;
    return int(std::trunc(day));
}

void BillBookBean::setStartDay(int day)
{
    extend2 = QString::number(day);
}

#include "core/beans/theme_share_bean.h"

BillTypeBean ThemeShareBillType::toBillType() const
{
    BillTypeBean type;
    type.name = name;
    type.icon = icon;
    type.income = income;
    if (useWord)
        type.extend1 = QStringLiteral("1");
    return type;
}

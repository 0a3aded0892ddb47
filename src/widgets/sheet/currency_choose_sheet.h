#pragma once

#include "core/beans/others/currency_bean.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Chooses a currency out of the currency list, the current one ticked. For
// now a plain list of names and codes; the flags, the search and the A-Z
// index come later.
class CurrencyChooseSheet
{
public:
    static QCoro::Task<std::optional<CurrencyBean>> show(QWidget *context, std::optional<QString> current);
};

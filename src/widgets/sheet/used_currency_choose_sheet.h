#pragma once

#include "core/beans/others/currency_bean.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The chooser of the user's used currencies. The currency pages are not
// there yet: it says so and chooses nothing, so no form switches to a
// currency the user never picked.
class UsedCurrencyChooseSheet
{
public:
    static QCoro::Task<std::optional<CurrencyBean>> show(QWidget *context, QString code);
};

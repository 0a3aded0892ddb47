#pragma once

#include "core/beans/others/currency_bean.h"

#include <QList>

// The currencies in everyday use, named in Chinese and given their symbol,
// without any server: what a currency chooser offers when the server's list
// cannot be had. Only `base` carries a rate (1); every other currency has none
// known (rate 0, which no conversion takes), so nothing is converted with a rate nobody
// gave.
QList<CurrencyBean> builtInCurrencies(const QString &base);

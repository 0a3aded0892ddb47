#pragma once

#include "core/beans/others/currency_bean.h"

#include <QList>
#include <QString>
#include <QStringList>

// A currency record with the fields the currency tests look at.
inline CurrencyBean makeCurrency(const QString &code, double rate, const QString &name = QString(),
                                 const QString &unit = QString(), const QString &icon = QString())
{
    CurrencyBean made(code);
    made.rate = rate;
    made.name = name;
    made.unit = unit;
    made.icon = icon;
    return made;
}

// The codes of a currency list, in order.
inline QStringList codesOf(const QList<CurrencyBean> &currencies)
{
    QStringList codes;
    for (const CurrencyBean &currency : currencies)
        codes.append(currency.code);
    return codes;
}

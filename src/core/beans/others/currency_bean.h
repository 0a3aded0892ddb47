#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// A currency and its rate: units of this currency per one unit of the base
// currency. The server's answer is the base currency with every other one in
// `rates`.
struct CurrencyBean
{
    bool isShowSuspension = false;
    qint64 id = 0;
    QString name;
    QString icon;
    QString code;
    QString unit;
    QString emoji;
    QString letter;
    QString pinyin;
    qint64 updateTime = 0;
    double rate = 1.0;
    QList<CurrencyBean> rates;
    // Not stored: no usable rate is known (no list knows this currency, and
    // `rate` is a stand-in of 1; or its rate is not above 0), so no amount
    // may be converted or saved with `rate`.
    bool rateMissing = false;

    CurrencyBean() = default;
    explicit CurrencyBean(QString currencyCode)
        : code(std::move(currencyCode))
    {
    }

    nlohmann::ordered_json toJson() const;
    // "rate" must be a real: the integer 7 raises a TypeError, 7.0 is read.
    static CurrencyBean fromJson(const nlohmann::ordered_json &json);
};

// A rate that amounts may be converted with: finite and above 0.
bool isUsableRate(double rate);

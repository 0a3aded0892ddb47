#pragma once

#include "core/beans/others/currency_bean.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class MyListTile;
class QVBoxLayout;
class ZyConfirmButton;
class ZyIconButton;

// Currency codes with their rates, in the order given.
using CurrencyRates = QList<QPair<QString, double>>;

// Shown when the base currency is switched: every currency that bills use
// with its rate to the new base currency, each rate open to be typed. It is
// left only through its confirm button, which answers all the rates.
class MultiExchangerateDialog : public QWidget
{
    Q_OBJECT
public:
    MultiExchangerateDialog(CurrencyRates rates, CurrencyBean target, QWidget *parent = nullptr);

    // The rates as confirmed, in the order given; none only when the dialog
    // could not be shown or its window went away.
    static QCoro::Task<std::optional<CurrencyRates>> show(CurrencyRates rates, CurrencyBean target);

    // One record a rate: code, name ("--" for a currency no list knows),
    // flag, icon and the rate.
    const QList<CurrencyBean> &currencies() const { return currencies_; }
    // The rates as they stand now.
    CurrencyRates result() const;
    // Whether every rate is one that amounts can be converted with.
    bool allRatesUsable() const;

    // Builds the records afresh from the rates given, dropping what was
    // typed.
    void reload();

    const QList<MyListTile *> &rows() const { return rows_; }
    // What a row shows at its end.
    QString rateCaption(int index) const;
    ZyIconButton *refreshButton() const { return refresh_; }
    ZyConfirmButton *confirmButton() const { return confirm_; }

private:
    void rebuildRows();
    QCoro::Task<> typeRate(int index);
    void refreshConfirm();

    CurrencyRates rates_;
    CurrencyBean target_;
    QList<CurrencyBean> currencies_;
    QList<MyListTile *> rows_;
    QWidget *list_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    ZyIconButton *refresh_ = nullptr;
    ZyConfirmButton *confirm_ = nullptr;
    // Each reload takes a new number; a typed rate meant for the rows
    // before it is dropped.
    int generation_ = 0;
};

#pragma once

#include "common/observable.h"
#include "core/beans/others/currency_bean.h"
#include "widgets/latest_rate_request.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class MyListTile;
class QLabel;
class ZyBackButton;
class ZyConfirmButton;
class ZyIconButton;

// Settles the rate of a bill booked in another currency than its account's
// or the base currency: the amount, the rate between the two currencies
// (from the server when the bill has none yet) and the converted amount. The
// rate may be fetched again or typed, or the converted amount typed and the
// rate follow it. A rate that cannot be fetched is reported and left empty;
// nothing is offered in its place.
class ExchangeRateDialog : public QWidget
{
    Q_OBJECT
public:
    // `amountLabel` is the caption of the converted amount, translated by
    // the caller ("本位币金额", "转出金额", ...).
    ExchangeRateDialog(CurrencyBean from, CurrencyBean to, std::optional<double> exchangerate, QString amountLabel,
                       double amount, QWidget *parent = nullptr);

    // The rate when confirmed (units of `to` per unit of `from`, above 0),
    // none when the dialog was closed otherwise; the caller then keeps the
    // rate it had.
    static QCoro::Task<std::optional<double>>
    show(CurrencyBean from, CurrencyBean to, std::optional<double> exchangerate, QString amountLabel, double amount);

    // 0 while no rate is known.
    Observable<double> &rate() { return rate_; }
    Observable<double> &converted() { return converted_; }
    bool hasRate() const { return rate_.get() > 0; }
    bool isFetching() const { return request_.fetching(); }

    // What the two rows show.
    QString rateText() const;
    QString convertedText() const;

    MyListTile *rateRow() const { return rateRow_; }
    MyListTile *convertedRow() const { return convertedRow_; }
    ZyIconButton *refreshButton() const { return refresh_; }
    ZyConfirmButton *confirmButton() const { return confirm_; }
    ZyBackButton *closeButton() const { return close_; }

    // Asks the server for the rate; a failure keeps the rate known so far
    // (none on opening) and says why.
    QCoro::Task<> reqExchangerate();

private:
    QWidget *currencyColumn(const CurrencyBean &currency);
    QWidget *amountColumn();
    QLabel *valueLabel();
    void applyRate(double rate, double converted);
    QCoro::Task<> typeRate();
    QCoro::Task<> typeConverted();
    void refresh();

    CurrencyBean from_;
    CurrencyBean to_;
    QString amountLabel_;
    double amount_;
    Observable<double> rate_ {0};
    Observable<double> converted_ {0};
    bool failed_ = false;
    // A typed value drops the answer still on its way.
    LatestRateRequest request_;
    MyListTile *rateRow_ = nullptr;
    MyListTile *convertedRow_ = nullptr;
    QLabel *rateLabel_ = nullptr;
    QLabel *convertedLabel_ = nullptr;
    ZyIconButton *refresh_ = nullptr;
    ZyConfirmButton *confirm_ = nullptr;
    ZyBackButton *close_ = nullptr;
};

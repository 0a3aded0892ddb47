#pragma once

#include "core/beans/others/currency_bean.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MyListTile;
class QVBoxLayout;

// The chooser of the amount forms: the user's used currencies, in their
// order, each with its rate against the currency the caller's amount is
// counted in. Its title-bar action opens the currency manager and the rows
// follow what was changed there.
class UsedCurrencyChooseSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kStoreKey = "kStorageSelectCurrencys";

    UsedCurrencyChooseSheet(QString rateBase, QWidget *parent = nullptr);

    // Opens the chooser over the window of `context` with the rates against
    // `code`; none when it closes without a choice.
    static QCoro::Task<std::optional<CurrencyBean>> show(QWidget *context, QString code);

    // The used codes in the user's order: "CNY", "HKD", "USD", "EUR" when
    // none were stored; a stored value of another kind counts as none, and
    // entries that are no text are skipped.
    static QStringList usedCodes();
    static void storeUsedCodes(const QStringList &codes);
    // For each used code the first currency of `listed` with exactly that
    // code; codes without one are left out.
    static QList<CurrencyBean> usedIn(const QStringList &codes, const QList<CurrencyBean> &listed);

    // How the currency manager opens ("多币种管理"); the currency screens
    // install it. Completes when the manager closed.
    static std::function<QCoro::Task<>(QWidget *context)> &managerOpener();

    // Reads the used codes and the list of the rate base afresh.
    QCoro::Task<> loadCurrency();
    const QList<CurrencyBean> &currencies() const { return currencies_; }
    const QList<MyListTile *> &rows() const { return rows_; }
    QWidget *managerButton() const { return manager_; }

private:
    void rebuild();

    QString rateBase_;
    QList<CurrencyBean> currencies_;
    QList<MyListTile *> rows_;
    QWidget *card_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *manager_ = nullptr;
};

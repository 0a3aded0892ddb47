#pragma once

#include "core/beans/others/currency_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class MyListTile;
class QVBoxLayout;
class ZyCupertinoSwitch;

// The multi-currency settings: the switch, the base currency, the used
// currencies in their order (the amount forms offer these), the user's own
// currencies and rates, and every other known currency. It draws no title
// bar: its frame carries "多币种管理".
class CurrencyManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit CurrencyManagerPage(QWidget *parent = nullptr);

    // Opens the page in the common dialog titled "多币种管理".
    static QCoro::Task<> show(QWidget *context);

    // The user's currencies, then the currencies with a rate of the user's
    // against `base`, each once and without `base`: from `listed`, else the
    // stored user-defined one; user-defined first, then by code.
    static QList<CurrencyBean> customManagedCurrencies(const QList<CurrencyBean> &listed, const QString &base);
    // Moves the entry at `from` to `drop`, counted in the list before the
    // removal (so moving down lands at drop - 1).
    template<class T> static void moveTo(QList<T> &list, int from, int drop)
    {
        if (from < 0 || from >= list.size() || drop < 0 || drop > list.size())
            return;
        T moved = list.takeAt(from);
        list.insert(drop > from ? drop - 1 : drop, std::move(moved));
    }

    QCoro::Task<> reload();
    const QList<CurrencyBean> &usedList() const { return used_; }
    const QList<CurrencyBean> &customList() const { return custom_; }
    const QList<CurrencyBean> &allList() const { return all_; }

    // The used-list changes; each redraws and stores the used codes.
    void addToUsed(const CurrencyBean &currency, bool fromAll);
    void removeFromUsed(int index);
    void removeCodeFromUsed(const QString &code);
    void reorderUsed(int from, int drop);

    QCoro::Task<> _editCustomRate(CurrencyBean currency);
    QCoro::Task<> _resetCustomRate(CurrencyBean currency);
    QCoro::Task<> _addCustomCurrency();
    QCoro::Task<> _editCustomCurrency(CurrencyBean currency);
    QCoro::Task<> _deleteCustomCurrency(CurrencyBean currency);
    QCoro::Task<> changeBaseCurrency();

    ZyCupertinoSwitch *enableSwitch() const { return switch_; }
    MyListTile *baseRow() const { return baseRow_; }
    const QList<MyListTile *> &usedRows() const { return usedRows_; }
    const QList<MyListTile *> &customRows() const { return customRows_; }
    const QList<MyListTile *> &allRows() const { return allRows_; }
    QWidget *usedEmpty() const { return usedEmpty_; }
    QWidget *addCustomButton() const { return addCustom_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void storeUsed() const;
    QWidget *currencyRow(const CurrencyBean &currency, int section, int index);
    QWidget *sectionCard(QWidget *content);
    void onRowTap(const CurrencyBean &currency);
    void onRowLongPress(const CurrencyBean &currency);

    QList<CurrencyBean> used_;
    QList<CurrencyBean> custom_;
    QList<CurrencyBean> all_;
    ZyCupertinoSwitch *switch_ = nullptr;
    MyListTile *baseRow_ = nullptr;
    QWidget *sections_ = nullptr;
    QVBoxLayout *sectionColumn_ = nullptr;
    QList<MyListTile *> usedRows_;
    QList<MyListTile *> customRows_;
    QList<MyListTile *> allRows_;
    QWidget *usedEmpty_ = nullptr;
    QWidget *addCustom_ = nullptr;
    int dragFrom_ = -1;
};

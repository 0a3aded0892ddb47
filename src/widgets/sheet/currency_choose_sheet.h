#pragma once

#include "core/beans/others/currency_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AzIndexList;
class EmptyView;
class MyListTile;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SearchBarWidget;

// Chooses any currency of the list of the base currency (the server's list
// with the user's own currencies): filed A-Z under an index bar, "#" last,
// with a search on name, code and symbol. Up and Down move through the rows,
// Enter picks, Escape closes without a choice.
class CurrencyChooseSheet : public QWidget
{
    Q_OBJECT
public:
    explicit CurrencyChooseSheet(QWidget *parent = nullptr);

    // Opens the chooser over the window of `context`; "找不到?" in its title
    // bar opens the contact page over it.
    static QCoro::Task<std::optional<CurrencyBean>> show(QWidget *context);

    // The list ordered by index tag (upper-cased `letter`), "#" last; equal
    // tags keep their order.
    static QList<CurrencyBean> sortedByTag(QList<CurrencyBean> currencies);
    // The currencies whose upper-cased name, code or symbol holds the
    // trimmed, upper-cased query; none for a query of blanks.
    static QList<CurrencyBean> searchIn(const QList<CurrencyBean> &currencies, const QString &text);
    // "name (unit)".
    static QString rowTitle(const CurrencyBean &currency);

    // Fetches the list (without the loading overlay) and shows it.
    QCoro::Task<> load();
    void setCurrencies(QList<CurrencyBean> currencies);
    const QList<CurrencyBean> &currencies() const { return currencies_; }
    const QList<CurrencyBean> &results() const { return results_; }

    SearchBarWidget *searchBar() const { return searchBar_; }
    AzIndexList *indexList() const { return index_; }
    QStackedWidget *body() const { return body_; }
    EmptyView *emptyView() const { return empty_; }
    QWidget *noResults() const { return noResults_; }
    const QList<MyListTile *> &resultRows() const { return resultRows_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSearchChanged(const QString &text);
    void rebuild();
    void choose(const CurrencyBean &currency);

    QList<CurrencyBean> currencies_;
    QList<CurrencyBean> results_;
    SearchBarWidget *searchBar_ = nullptr;
    QStackedWidget *body_ = nullptr;
    EmptyView *empty_ = nullptr;
    AzIndexList *index_ = nullptr;
    QScrollArea *resultArea_ = nullptr;
    QVBoxLayout *resultColumn_ = nullptr;
    QList<MyListTile *> resultRows_;
    QWidget *noResults_ = nullptr;
};

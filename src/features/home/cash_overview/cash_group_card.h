#pragma once

#include "features/home/cash_overview/cash_overview_model.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class ZyGestureDetector;

struct CashGroupCardOptions
{
    CashGroupSection section;
    CashGroupTotal total;
    bool expanded = true;
    bool showAmount = true;
    // Builds the row of one account (the card takes it).
    std::function<QWidget *(const CashBean &cash)> buildRow;
    // Gives a row built by buildRow another state of its account; false
    // when the row cannot show it and must be built again.
    std::function<bool(QWidget *row, const CashBean &cash)> updateRow;
    // The header was tapped: the page flips the card's state.
    std::function<void()> onToggle;
};

// One account group: a header with its icon, name, number of accounts,
// total and arrow, and while expanded the rows of its accounts with a line
// between them. A total that had to leave accounts out says so.
class CashGroupCard : public QWidget
{
    Q_OBJECT
public:
    using Options = CashGroupCardOptions;

    explicit CashGroupCard(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    ZyGestureDetector *header() const { return header_; }
    QString totalText() const;
    QString countText() const;
    bool showsUncountedMark() const;
    QList<QWidget *> rows() const { return rows_; }
    // Whether `options` shows the same group with the same accounts in the
    // same state, so that take can bring the card to it in place.
    bool canTake(const Options &options) const;
    // Takes new figures for the accounts it shows: only the total and the
    // rows whose account changed are drawn again. False when a row could
    // not take its account; the card must then be built again.
    bool take(Options options);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
    ZyGestureDetector *header_ = nullptr;
    QLabel *total_ = nullptr;
    QLabel *uncounted_ = nullptr;
    QList<QWidget *> rows_;
};

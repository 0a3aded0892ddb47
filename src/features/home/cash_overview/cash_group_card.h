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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
    ZyGestureDetector *header_ = nullptr;
    QLabel *total_ = nullptr;
    QLabel *uncounted_ = nullptr;
    QList<QWidget *> rows_;
};

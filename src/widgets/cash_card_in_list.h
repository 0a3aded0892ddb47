#pragma once

#include "core/db/beans/cash_bean.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class CashIcon;
class ProgressRing;
class RotatedCornerDecoration;

// The parameters of a CashCardInList.
struct CashCardInListOptions
{
    // With the balance the account manager worked out (its bill total) and,
    // on the account page, the credit its installments hold.
    CashBean cash;
    // Names the book the account is bound to, when it is bound to one.
    bool showBook = false;
    // Masks the amounts.
    bool hideAmount = false;
    // Marks archived and hidden accounts with a corner badge.
    bool showStateMark = false;
};

// One account as a row of an account list: its icon (on a ring of the
// credit in use for a credit card), name, balance, the credit card's next
// statement or repayment and what is still available, the remark, and marks
// for accounts that are not counted, archived or hidden. The list around it
// owns the taps.
class CashCardInList : public QWidget
{
    Q_OBJECT
public:
    using Options = CashCardInListOptions;

    // The account states the row marks (table cash, column state).
    static constexpr qint64 kArchivedState = 1;
    static constexpr qint64 kHiddenState = 2;

    static constexpr int kIconArea = 40;
    static constexpr int kIconSize = 32;
    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 8;
    static constexpr int kGap = 8;
    static constexpr int kMinDetailsHeight = 40;

    explicit CashCardInList(Options options, QWidget *parent = nullptr);
    ~CashCardInList() override;

    const Options &options() const { return options_; }
    // Takes new figures for the same account in place: the row is laid out
    // and drawn again only when what it shows changed. False, taking
    // nothing, when the account's icon or kind differs: that needs a new row.
    bool setOptions(Options options);

    // The texts the row shows.
    QString bookText() const;
    QString amountText() const;
    // The credit card's line: "<book> · [信用卡] <next event>".
    QString creditInfoText() const;
    // "可用 <amount>"; empty unless a credit card shows its amounts.
    QString availableText() const;
    bool showsNotCountedChip() const { return !options_.cash.reckon; }
    // The badge over the row, when it carries one.
    std::optional<RotatedCornerDecoration> stateMark() const;
    QColor ringColor() const;
    ProgressRing *ring() const { return ring_; }

    // Where the parts lie at the row's width.
    QRectF nameRect() const;
    QRectF amountRect() const;
    QRectF remarkRect() const;
    QRectF bookRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Parts;
    Parts partsFor(int width) const;
    QFont nameFont() const;
    QFont amountFont() const;
    QFont smallFont() const;
    QFont chipFont() const;
    QFont infoFont() const;

    Options options_;
    CashIcon *icon_;
    ProgressRing *ring_ = nullptr;
};

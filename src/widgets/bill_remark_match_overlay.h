#pragma once

#include "core/db/beans/bill_type_bean.h"
#include "core/managers/bill_remark_suggestions.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

// What the remark suggestion pop-up shows and where.
struct BillRemarkMatchOptions
{
    QList<RemarkHistoryEntry> history;
    QList<BillTypeBean> types;
    // The typed text, highlighted in every entry.
    QString text;
    // The remark field, in the coordinates of the pop-up's parent.
    QRect anchor;
    // The tallest the history list may grow before it scrolls.
    int historyMaxHeight = 300;
    std::function<void(const RemarkHistoryEntry &entry)> onHistory;
    std::function<void(const BillTypeBean &type)> onType;
    // A tap beside the card (or Escape inside it).
    std::function<void()> onDismiss;
};

// The pop-up under the remark field: earlier remarks, then the types whose
// name holds the typed text. It covers its parent so that a tap anywhere
// else closes it; the card sits under the field's left edge.
class BillRemarkMatchOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr int kMinSide = 70;

    explicit BillRemarkMatchOverlay(BillRemarkMatchOptions options, QWidget *parent);

    // The history limits of a field that ends at `fieldBottom` in a window
    // `windowHeight` high.
    static int historyMaxHeight(int windowHeight, int fieldBottom, int bottomInsets);
    // What the remark typed so far offers: the text and the earlier bills'
    // remarks that match it.
    static BillRemarkMatchOptions optionsFor(const QString &text);
    // Anchors `options` at `field` as `over` sees it, the history taking at
    // most the height below it.
    static void anchorAt(BillRemarkMatchOptions &options, const QWidget *field, const QWidget *over);

    QWidget *card() const { return card_; }
    QList<QWidget *> historyRows() const { return historyRows_; }
    QList<QWidget *> typeChips() const { return typeChips_; }
    const BillRemarkMatchOptions &options() const { return options_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCard();

    BillRemarkMatchOptions options_;
    QWidget *card_ = nullptr;
    QList<QWidget *> historyRows_;
    QList<QWidget *> typeChips_;
};

#pragma once

#include "core/db/beans/invoice_bean.h"
#include "features/functions/invoice/widgets/invoice_card.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

// One month's invoices on the invoice list as one painted list. Each row in
// view is drawn through one hidden invoice row dressed for it, so the list
// looks exactly like a column of row widgets without one per invoice; a
// click reaches the hidden row's part under the pointer (the box ticks, a
// thumbnail opens, anywhere else opens the invoice). Keyboard: Tab walks
// the rows (and a row's thumbnails, Left and Right between them) and leaves
// the list at its ends, Space ticks, Enter opens.
class InvoiceCardList : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<bool(qint64 invId)> isSelected;
        std::function<void(const InvoiceBean &invoice, bool on)> onChecked;
        std::function<void(const InvoiceBean &invoice)> onOpen;
    };

    InvoiceCardList(QList<InvoiceBean> invoices, Hooks hooks, QWidget *parent = nullptr);
    ~InvoiceCardList() override;

    int count() const { return int(invoices_.size()); }
    const InvoiceBean &invoiceAt(int row) const { return invoices_.at(row); }
    // Shows a changed invoice in its row; only that row is measured again.
    void setInvoice(int row, InvoiceBean invoice);
    // Repaints the boxes after a change of the selection.
    void selectionChanged();
    QString accessibleNameAt(int row) const;
    // What a row shows, as its row widget would.
    struct RowTexts
    {
        QString title;
        QString amount;
        QString date;
        QList<InvoiceTag> tags;
        int files = 0;
        // The labels' widths side by side, reckoned from their characters.
        int tagsReckoned = -1;
        bool known = false;
    };
    const RowTexts &textsAt(int row) const;
    bool isChecked(int row) const;
    QRect rowRect(int row) const;
    int rowAt(const QPoint &point) const;
    // Where the row's box lies, in the list's coordinates.
    QRect checkRect(int row) const;

    int currentRow() const { return current_; }
    // The keyboard is on the row's thumbnails rather than the row.
    bool isOnThumbnails() const { return onThumbnails_; }
    void setCurrentRow(int row, bool onThumbnails = false);
    void toggle(int row);
    void open(int row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The hidden row shows `row`, sized as the row is at the list's width.
    InvoiceCard &dress(int row) const;
    // The hidden row's parts show `row`, without laying them out.
    void dressParts(int row) const;
    void invalidateStamp() const;
    // The tops of the rows at `width` and, last, the list's height.
    const std::vector<int> &topsFor(int width) const;
    int rowHeight(int row, int width) const;
    int tagWidthOf(const InvoiceTag &tag) const;
    int tagsWidthAt(int width) const;
    void remeasure();
    void updateRow(int row);
    void ensureRowVisible(int row);
    bool rowHasThumbnails(int row) const;
    // The hidden row's part under `point` of `row`, and where in it.
    QWidget *partAt(int row, const QPoint &point, QPoint *local) const;
    void forwardMouse(QMouseEvent *event, int row, QWidget *part, const QPoint &local);
    void setHovered(int row, bool onBox);

    QList<InvoiceBean> invoices_;
    Hooks hooks_;
    InvoiceCard *stamp_ = nullptr;
    // What a row's height depends on, measured once per distinct value.
    mutable std::vector<RowTexts> texts_;
    mutable std::vector<QString> shapes_;
    mutable QHash<QString, int> shapeHeights_;
    mutable QHash<QString, int> textHeights_;
    mutable QHash<QString, int> tagWidths_;
    mutable QHash<QChar, int> tagAdvances_;
    mutable int shapesWidth_ = -1;
    mutable std::vector<int> tops_;
    mutable int topsWidth_ = -1;
    mutable int minimumWidth_ = -1;
    int current_ = -1;
    bool onThumbnails_ = false;
    int thumbnail_ = 0;
    int hoverRow_ = -1;
    bool hoverBox_ = false;
    int pressRow_ = -1;
    QWidget *pressPart_ = nullptr;
};

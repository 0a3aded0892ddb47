#pragma once

#include "core/db/beans/invoice_bean.h"
#include "features/functions/invoice/widgets/invoice_card.h"
#include "widgets/painted_list_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// What a row of the invoice list shows, as its row widget would.
struct InvoiceRowTexts
{
    QString title;
    QString amount;
    QString date;
    QList<InvoiceTag> tags;
    int files = 0;
    bool known = false;
};

// One month's invoices. A row is named for assistive tools as its row widget
// was (merchant and amount), its labels and date describe it, and its tick
// is its check state.
class InvoiceCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Without `isSelected` the rows have no tick.
    InvoiceCardModel(QList<InvoiceBean> invoices, std::function<bool(qint64 invId)> isSelected,
                     QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const InvoiceBean &invoiceAt(int row) const { return invoices_.at(row); }
    const QList<InvoiceBean> &invoices() const { return invoices_; }
    // Whether two readings of an invoice show the same row.
    static bool showsSameRow(const InvoiceBean &a, const InvoiceBean &b);
    const InvoiceRowTexts &textsAt(int row) const;
    bool isChecked(int row) const;
    // A changed invoice in its row: only that row changes.
    void setInvoice(int row, InvoiceBean invoice);
    // The month's invoices from now on. Rows that came or went, the others
    // in their order, are inserted or removed and changed rows patched, so
    // that the rows kept keep their indices; any other change resets.
    void setInvoices(QList<InvoiceBean> invoices);
    // The ticks may have changed.
    void checksChanged();

private:
    QList<InvoiceBean> invoices_;
    std::function<bool(qint64 invId)> isSelected_;
    // Worked out once per row: a list is measured at more than one width and
    // again once shown.
    mutable std::vector<InvoiceRowTexts> texts_;
};

class InvoiceCardList;

// Draws and measures an invoice row through one hidden row widget dressed
// for it, so that the rows look exactly like a column of row widgets; a
// press and its release reach the hidden row's part under the pointer (the
// box ticks, a thumbnail opens, anywhere else opens the invoice).
class InvoiceCardDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // How the rows look: with a box to tick, with the merchant's line, and
    // with the first and last rows rounded as the ends of one card.
    struct Look
    {
        bool checkbox = true;
        bool merchant = true;
        bool roundedEnds = false;
    };

    InvoiceCardDelegate(InvoiceCardList *list, Look look);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    InvoiceCard &stamp() const { return *stamp_; }
    // The tops of the rows at `width` and, last, the list's height.
    const std::vector<int> &topsFor(int width) const;
    // The list's height at `width` when it is kept, without measuring.
    std::optional<int> keptHeight(int width) const;
    int leastWidth() const;
    // The hidden row shows `row`, sized as the row is at the list's width.
    InvoiceCard &dress(int row) const;
    // The hidden row's part under `point` (of the list) of `row`, and where
    // in it.
    QWidget *partAt(int row, const QPoint &point, QPoint *local) const;
    // A press on `row` goes to the part under it, which also takes the
    // release; both at `point` of the list.
    void press(QMouseEvent *event, int row, QWidget *part, const QPoint &local);
    // True when a press was taken.
    bool release(QMouseEvent *event, const QPoint &point);
    // A row changed: measured again when next asked.
    void forget(int row);
    // Every row measures again (a new font or style).
    void forgetAll();
    // Rows came or went: what is kept by row is worked out again, the
    // heights of the rows' shapes stay.
    void forgetRows();

private:
    const InvoiceCardModel &model() const;
    // The hidden row's parts show `row`, without laying them out.
    void dressParts(int row) const;
    void invalidateStamp() const;
    void forgetTops();
    int rowHeight(int row, int width) const;
    // The row measured by itself through the hidden row.
    int measuredHeight(int row, int width) const;
    struct RowMeasure
    {
        // The row's texts' heights and attachments, as a number shared by
        // the rows alike in them; -1: not yet known.
        int shape = -1;
        std::vector<int> tagWidths;
    };
    // How many lines the row's labels take at the list's `width`.
    int tagLinesAt(const RowMeasure &measure, int width) const;
    int tagWidthOf(const InvoiceTag &tag) const;
    int tagsWidthAt(int width) const;
    void forwardMouse(QMouseEvent *event, QWidget *part, const QPoint &local) const;

    InvoiceCardOptions optionsFor(int row) const;
    // Rows without the merchant's line share their line with the amount:
    // each is measured by itself (such lists are short).
    bool measuresEachRow() const { return !look_.merchant; }

    InvoiceCardList *list_;
    Look look_;
    InvoiceCard *stamp_ = nullptr;
    // What a row's height depends on, by row.
    mutable std::vector<RowMeasure> measures_;
    mutable QHash<QString, int> shapeIds_;
    // By width, the heights by shape and the labels' lines; a node's place
    // stays as others are added.
    mutable std::map<int, QHash<quint64, int>> heights_;
    mutable QHash<quint64, int> *heightsAt_ = nullptr;
    mutable int heightsWidth_ = -1;
    mutable QHash<QString, int> textHeights_;
    // Per label kind, whether its own font draws a character.
    mutable QHash<QChar, QHash<QChar, bool>> ownGlyphs_;
    mutable QHash<QString, int> tagWidths_;
    struct Tops
    {
        int width = -1;
        std::vector<int> tops;
    };
    mutable std::array<Tops, 8> tops_;
    mutable int nextTops_ = 0;
    mutable int minimumWidth_ = -1;
    // The rows with the widest amount, labels and date.
    mutable std::array<int, 3> widestRows_ {-1, -1, -1};
    // Rows changed since the least width was known.
    mutable QSet<int> changedRows_;
    // The part that took the press takes the release, as a row widget's part
    // would hold the pointer.
    int pressRow_ = -1;
    QWidget *pressPart_ = nullptr;
};

// One month's invoices on the invoice list. Keyboard: Up, Down, Home and End
// move between rows; Tab walks the rows (and a row's thumbnails, Left and
// Right between them) and leaves the list at its ends, Space ticks, Enter
// opens.
class InvoiceCardList : public PaintedListView
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<bool(qint64 invId)> isSelected;
        std::function<void(const InvoiceBean &invoice, bool on)> onChecked;
        std::function<void(const InvoiceBean &invoice)> onOpen;
    };

    InvoiceCardList(QList<InvoiceBean> invoices, Hooks hooks, QWidget *parent = nullptr,
                    InvoiceCardDelegate::Look look = {});
    ~InvoiceCardList() override;

    InvoiceCardModel &invoices() const { return *model_; }
    const InvoiceBean &invoiceAt(int row) const { return model_->invoiceAt(row); }
    // Shows a changed invoice in its row; only that row is measured again.
    void setInvoice(int row, InvoiceBean invoice);
    // Shows the month's invoices from now on (see InvoiceCardModel).
    void setInvoices(QList<InvoiceBean> invoices);
    // Repaints the boxes after a change of the selection.
    void checksChanged();
    QString accessibleNameAt(int row) const;
    const InvoiceRowTexts &textsAt(int row) const { return model_->textsAt(row); }
    bool isChecked(int row) const { return model_->isChecked(row); }
    // Where the row's box lies, in the list's coordinates.
    QRect checkRect(int row) const;

    // The keyboard is on the row's thumbnails rather than the row.
    bool isOnThumbnails() const { return onThumbnails_; }
    int currentThumbnail() const { return thumbnail_; }
    void setCurrentRow(int row, bool onThumbnails = false);
    // The pointer is over the box of the hovered row.
    bool isHoveringBox() const { return hoverBox_; }
    void toggle(int row);
    void open(int row);

protected:
    int rowsHeight(int width) const override;
    int leastWidth() const override;
    bool hoverMoved(int row, const QPoint &point) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool rowHasThumbnails(int row) const;
    // The layouts' questions get a rough answer (see rowsHeight()).
    bool answersRoughly() const;
    // A one-line row with the merchant's line.
    static constexpr int kRoughRowHeight = 80;

    Hooks hooks_;
    InvoiceCardModel *model_;
    InvoiceCardDelegate *delegate_;
    InvoiceCardDelegate::Look look_;
    bool onThumbnails_ = false;
    int thumbnail_ = 0;
    bool hoverBox_ = false;
};

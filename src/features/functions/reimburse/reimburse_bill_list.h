#pragma once

#include "core/db/beans/bill_bean.h"
#include "widgets/painted_list_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ReimburseBillStamp;

// What the rows' texts measured, shared by the lists of one page so that a
// month laid out again shapes only texts it has not met; it holds for one
// style and set of fonts (`look`), and is dropped when that changes.
struct ReimburseRowHints
{
    // One part of a row: the box's (or line's) text, the amount, or what was
    // paid back.
    struct Cell
    {
        // The size hint of each text shaped whole.
        QHash<QString, QSize> hints;
        // The height hint of each kind of text (see the list's measuring).
        QHash<QString, int> heights;
        // Per character of the basic plane, in blocks of 256 made when a
        // text first holds one of theirs: its advance in the part's font
        // (NaN until asked) and whether the font draws it itself (-1 until
        // asked, 0 when a fallback font does).
        struct Glyph
        {
            float advance;
            signed char ownFont;
        };
        std::vector<std::unique_ptr<Glyph[]>> glyphs;
        // What the part's hint adds to its text's width (-1 until known).
        int overText = -1;
    };
    QString look;
    Cell text;
    Cell amount;
    Cell back;
};

// What one bill row reads: its box's (or line's) text, the amount and, when
// some was paid back, that.
struct ReimburseBillRow
{
    qint64 rid = 0;
    QString text;
    QString amount;
    QString back;
};

// One month's bills. A row is named for assistive tools as its box (or
// line) reads, described by its amount and what was paid back, and ticked
// (on the tabs that tick) as the selection says; ticking it through the
// model tells the selection.
class ReimburseBillModel : public QAbstractListModel
{
    Q_OBJECT
public:
    ReimburseBillModel(const QList<BillBean> &bills, bool checkable, std::function<bool(qint64 rid)> isSelected,
                       std::function<void(qint64 rid, bool on)> onChecked, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const ReimburseBillRow &rowAt(int row) const { return rows_.at(size_t(row)); }
    bool isChecked(int row) const;

private:
    std::vector<ReimburseBillRow> rows_;
    bool checkable_;
    std::function<bool(qint64 rid)> isSelected_;
    std::function<void(qint64 rid, bool on)> onChecked_;
};

class ReimburseBillList;

// Draws and measures a bill row through one hidden row widget dressed for
// it, so that the rows look exactly like a column of row widgets.
class ReimburseBillDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit ReimburseBillDelegate(ReimburseBillList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ReimburseBillList *list_;
};

// One month's bills on the reimbursement page. A bill row reads as a check
// box with the bill's category, remark and date (a plain line on the
// archived tab), its amount and what was paid back of it; only the rows in
// view are painted.
// Keyboard: Space ticks the current row, Enter opens its bill, Delete brings
// an archived bill back; Tab, Left and Right walk the rows and leave the
// list at its ends, as the boxes did; Up, Down, Home and End move too.
class ReimburseBillList : public PaintedListView
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<bool(qint64 rid)> isSelected;
        std::function<void(qint64 rid, bool on)> onChecked;
        std::function<void(qint64 rid)> onOpen;
        // Set only on the archived tab.
        std::function<void(qint64 rid)> onUnarchive;
    };

    ReimburseBillList(const QList<BillBean> &bills, bool checkable, Hooks hooks, QWidget *parent = nullptr,
                      std::shared_ptr<ReimburseRowHints> hints = {});
    ~ReimburseBillList() override;

    ReimburseBillModel &bills() const { return *model_; }
    bool checkable() const { return checkable_; }
    qint64 ridAt(int row) const { return model_->rowAt(row).rid; }
    // The row of a bill, -1 when it is not listed here.
    int rowOf(qint64 rid) const;
    // What the row reads: its box's (or line's) text, the amount and, when
    // some was paid back, that.
    QStringList textsAt(int row) const;
    QString accessibleNameAt(int row) const { return model_->rowAt(row).text; }
    bool isChecked(int row) const { return model_->isChecked(row); }
    // Where a click ticks the row's box, in the list's coordinates.
    QRect checkRect(int row) const;

    void setCurrentRow(int row);
    void toggle(int row);
    void open(int row);
    void unarchive(int row);

    // The height of `row` and, painted at `place`, the row itself.
    int rowHeight(int row) const;
    void paintRow(QPainter &painter, int row, const QRect &place) const;

    QAccessible::Role accessibleRowRole() const override;
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int rowsHeight(int width) const override;
    int leastWidth() const override;
    bool hoverMoved(int row, const QPoint &point) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    // The stamp shows `row`, sized to the list's width.
    ReimburseBillStamp &dress(int row, bool focused, bool hovered, bool pressed) const;
    // Lays the rows out once the list knows its font and style.
    void measure() const;
    void remeasure();
    // The style and fonts the rows' sizes follow from.
    QString look() const;

    ReimburseBillModel *model_;
    // The top of each row and, last, the list's height.
    mutable std::vector<int> tops_ {0};
    bool checkable_;
    Hooks hooks_;
    mutable int minimumWidth_ = 0;
    mutable bool measured_ = false;
    mutable QString measuredLook_;
    std::shared_ptr<ReimburseRowHints> hints_;
    // The row whose box the pointer is over (any part of a plain row).
    int hoverRow_ = -1;
    int pressRow_ = -1;
    ReimburseBillStamp *stamp_ = nullptr;
};

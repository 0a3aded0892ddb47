#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/tag_bean.h"
#include "features/home/statistics/statistics_bill_source.h"
#include "features/home/statistics/statistics_row_pages.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QFont;
class QFontMetricsF;

// The row source of the statistics table: one row per bill, one column per
// configurable column id. The rows are known by their ordering keys alone;
// the bills behind them (and their cell values) are read a window at a time
// as rows come into view, so a table of a million bills holds only the
// bills on screen. Texts, colours and highlight spans are answered per
// visible cell through the model roles.
class AccountDataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        // The plain cell value (a bill time, a bill id, or text).
        CellValueRole = Qt::UserRole + 1,
        // Where the keyword occurs in the shown text: a list of QPoint(start, length).
        HighlightSpansRole,
        // Whether the shown text holds the keyword, so the cell is framed.
        KeywordMatchedRole,
        ColumnIdRole,
        // The bill's position in `bills`, -1 without one.
        BillIndexRole,
        // The tag chips: a list of maps with "name", "color" and "hasGlyph".
        TagChipsRole,
    };

    static const QString batchSelectColumn;
    static const QStringList &defaultColumnIds();
    // The sortable columns; the others keep the rows as they stand.
    static bool isSortableColumn(const QString &columnId);
    static QString headerFor(const QString &columnId);

    AccountDataSource(const QList<BillBean> &bills, const QStringList &columnIds, QObject *parent = nullptr);

    // Reads the bills of the rids asked, in that order, with their status
    // tags moved into the map.
    using BillLoader = std::function<QList<BillBean>(const QList<qint64> &, QHash<qint64, QList<TagBean>> &)>;

    // Bills held in full.
    void updateData(const QList<BillBean> &bills, const QString &keyword,
                    const QHash<qint64, QList<TagBean>> &otherTagsByRid);
    // Rows whose bills `loader` reads when they come into view; bills read
    // before and not in `stale` are kept.
    void updateRows(const QList<StatisticsRow> &rows, BillLoader loader, const QString &keyword,
                    const QSet<qint64> &stale = {});
    // Rows known by their count and read a page at a time (all months);
    // a sort by a column reads every row then.
    void updatePages(std::shared_ptr<const StatisticsRowPages> pages, BillLoader loader, const QString &keyword,
                     const QSet<qint64> &stale = {});
    // The paged rows, when those are what is shown unsorted.
    const StatisticsRowPages *pages() const { return pages_.get(); }
    // How many bills of the rows are held now.
    int heldBillCount() const { return int(cache_.size()); }
    void setColumnOrder(const QStringList &columnIds);

    // Set by the page before it calls updateData.
    void setBatchMode(bool batchMode) { batchMode_ = batchMode; }
    bool batchMode() const { return batchMode_; }
    void setSelectedRids(const QSet<qint64> &rids);
    const QSet<qint64> &selectedRids() const { return selectedRids_; }
    void setOnToggleRid(std::function<void(qint64)> onToggleRid) { onToggleRid_ = std::move(onToggleRid); }

    int billCount() const { return pages_ ? pages_->size() : int(keys_.size()); }
    // The bill at `billIndex` (read when it is not held yet), or none.
    const BillBean *billAt(int billIndex) const;
    // The key of the row at `billIndex` (its page read when not held).
    std::optional<StatisticsRow> rowKey(int billIndex) const;
    const QStringList &columnIds() const { return columnIds_; }
    const QString &keyword() const { return keyword_; }
    QStringList effectiveColumnIds() const;

    // The bill shown in display row i (after sorting), or none.
    std::optional<BillBean> billAtEffectiveDataRowIndex(int i) const;
    // The bill index shown in display row i, -1 when there is none.
    int billIndexAtRow(int row) const;

    // The tags a "tag" or "other" cell shows: those with a name.
    QList<TagBean> visibleTags(int billIndex, const QString &columnId) const;

    std::optional<int> hoveredRowIndex() const { return hoveredRowIndex_; }
    void setHoveredRowIndex(std::optional<int> billIndex);
    QColor rowFill(int billIndex) const;

    // Negative, zero or positive; a total order over the bills for every
    // sortable column, zero for the rest.
    int compare(int billIndexA, int billIndexB, const QString &sortColumn, Qt::SortOrder order) const;
    // The rows' cell values in bill order, one list per bill in the
    // effective column order (reads every bill).
    QList<QVariantList> dataGridRows() const;

    static QString displayAmount(const BillBean &bill);
    static double sortAmountValue(const BillBean &bill);
    static bool containsKeyword(const QString &text, const QString &keyword);
    static QString kindName(int income);
    // How many of the chips fit in `width`, leaving room for the ellipsis
    // when more follow; 0 means the names show as one joined text.
    static int fittingChipCount(const QList<TagBean> &tags, double width, const QFontMetricsF &chipFont,
                                double ellipsisWidth);
    static double estimateTagChipWidth(const TagBean &tag, const QFontMetricsF &chipFont);
    // A tag's own colour, else the theme tint.
    static QColor tagChipColor(const TagBean &tag);
    // The cells' font: the number font where asked for and there is one,
    // else the interface font the user chose.
    static QFont cellFont(int pixelSize, bool useNumberFont = false);
    // The text colours of the cells for the theme in effect.
    static QColor cellPrimaryText();
    static QColor cellMutedText();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct HeldBill
    {
        BillBean bill;
        QVariantList cells;
    };
    void resetHeldCells();
    void applySort();
    // The bill at `billIndex` with its cells, reading its window of rows
    // when it is not held.
    const HeldBill *held(int billIndex) const;
    QVariant cell(int billIndex, int column) const;
    QVariantList cellsFor(const BillBean &bill) const;
    QVariant cellForBill(const BillBean &bill, const QString &columnId) const;
    QString shownText(int billIndex, const QString &columnId) const;
    QColor textColor(int billIndex, const QString &columnId) const;
    bool isMemberPlaceholder(int billIndex, const QString &columnId) const;
    int rowOfBillIndex(int billIndex) const;
    void setRows(const QList<StatisticsRow> &rows, std::shared_ptr<const StatisticsRowPages> pages, BillLoader loader,
                 const QString &keyword, const QSet<qint64> &stale);

    // One entry per bill, in the order given; the bills themselves are held
    // by id, all of them without a loader, a few windows' worth with one.
    QList<StatisticsRow> keys_;
    // Instead of the keys: the rows read by page, while no column sorts.
    std::shared_ptr<const StatisticsRowPages> pages_;
    BillLoader loader_;
    mutable QHash<qint64, HeldBill> cache_;
    QStringList columnIds_;
    QString keyword_;
    mutable QHash<qint64, QList<TagBean>> otherTagsByRid_;
    bool batchMode_ = false;
    QSet<qint64> selectedRids_;
    std::function<void(qint64)> onToggleRid_;
    std::optional<int> hoveredRowIndex_;
    QStringList effectiveColumns_;
    // Display row → bill index; the grid's effective rows, and back. Both
    // empty while the rows stand in the order given.
    QList<int> order_;
    QList<int> rowOfBill_;
    std::optional<QString> sortColumn_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

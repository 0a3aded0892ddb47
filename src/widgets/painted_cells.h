#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QList>

// The model and the delegates of a painted list whose view lays out its own
// cells (columns of cards, a grid of squares): one row a cell.

// The cells' rows; a new set of rows resets the model, a changed row changes
// that row alone (dataChanged). Rows are opened, never selected.
template<typename Row> class PaintedCellsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    const QList<Row> &rows() const { return rows_; }
    const Row &rowAt(int row) const { return rows_.at(row); }
    void setRows(QList<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    void setRow(int row, Row value)
    {
        if (row < 0 || row >= rows_.size())
            return;
        rows_[row] = std::move(value);
        emit dataChanged(index(row), index(row));
    }
    // New rows that may be the same records in the same places (`sameRecord`
    // holds for each pair in order): then only the rows that `looksTheSame`
    // tells apart from what they were change, each alone, else the model is
    // reset. True when the rows were patched.
    template<typename SameRecord, typename LooksTheSame>
    bool updateRows(QList<Row> rows, SameRecord sameRecord, LooksTheSame looksTheSame)
    {
        bool same = rows.size() == rows_.size();
        for (qsizetype at = 0; same && at < rows.size(); ++at)
            same = sameRecord(rows.at(at), rows_.at(at));
        if (!same) {
            setRows(std::move(rows));
            return false;
        }
        QList<int> changed;
        for (int at = 0; at < int(rows.size()); ++at) {
            if (!looksTheSame(rows.at(at), rows_.at(at)))
                changed.append(at);
        }
        rows_ = std::move(rows);
        for (const int row : std::as_const(changed))
            emit dataChanged(index(row), index(row));
        return true;
    }

protected:
    QList<Row> rows_;
};

// A kind of cell of `View`: Qt's layout asks it the room each cell takes,
// which the view works out (`cellSize(row)`); each kind paints its cells.
template<typename View> class PaintedCellDelegate : public QAbstractItemDelegate
{
public:
    explicit PaintedCellDelegate(View *view)
        : QAbstractItemDelegate(view)
        , view_(view)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return view_->cellSize(index.row());
    }

protected:
    View *view_;
};

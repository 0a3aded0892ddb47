#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class AccountCellDelegate;
class AccountDataSource;

// The bills table: fixed row heights, no selection of its own, sorting by a
// tap on a sortable header (a third tap removes the sort), and the row under
// the pointer handed to the row source, which colours it.
class AccountGridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 35;
    static constexpr int kHeaderHeight = 49;

    explicit AccountGridView(QWidget *parent = nullptr);

    void setSource(AccountDataSource *source);
    AccountDataSource *source() const { return source_; }
    // The column sorted by and its order; none when unsorted.
    std::optional<std::pair<QString, Qt::SortOrder>> sortState() const;
    void tapHeader(int column);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void enterCell(const QModelIndex &index);
    void leaveCell();
    void applyColours();

    AccountDataSource *source_ = nullptr;
    AccountCellDelegate *delegate_;
    QPersistentModelIndex hoveredCell_;
    int hoveredBillIndex_ = -1;
    std::optional<QString> sortColumn_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

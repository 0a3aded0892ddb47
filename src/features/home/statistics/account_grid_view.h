#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

class AccountCellDelegate;
class AccountDataSource;

// The bills table: fixed row heights, no selection of its own, sorting by a
// tap on a sortable header (a third tap removes the sort), and the row under
// the pointer (or the keyboard's row) handed to the row source, which
// colours it. The arrows walk the rows, Home and End go to the first and
// the last, Enter opens one, Space ticks it; Tab leaves the table.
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
    // The row the keyboard is on, -1 before any.
    int keyboardRow() const;

Q_SIGNALS:
    // Enter on a row; Space on a row.
    void rowActivated(int row);
    void rowToggled(int row);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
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

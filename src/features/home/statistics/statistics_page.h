#pragma once

#include <QString>
#include <QWidget>

class AccountGridView;
class StatisticsController;

// One column of the bills table as the page gives it to the grid.
struct StatisticsGridColumn
{
    QString id;
    QString title;
    int width = 130;
    int minimumWidth = 56;
    int maximumWidth = 480;
    bool allowSorting = false;
    // The grid's own value filters are never offered.
    bool allowFiltering = false;
};

// The statistics table page: the bills of the controller in the grid, its
// columns in the controller's order.
class StatisticsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget *parent = nullptr);

    StatisticsController *controller() const { return controller_; }
    AccountGridView *grid() const { return grid_; }

    static StatisticsGridColumn buildGridColumnForId(const QString &columnId);
    // Applies the columns' widths after the source's columns changed.
    void applyGridColumns();

private:
    StatisticsController *controller_;
    AccountGridView *grid_;
};

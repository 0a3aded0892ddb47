#pragma once

#include <QString>
#include <QWidget>

class AccountGridView;
class BillFilterShell;
class StatisticsController;
struct StatisticsNavIntent;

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

// The statistics table page: the filter shell over the grid of the
// controller's bills, the grid's columns in the controller's order. It
// takes the main window's requests (another page's filter, the title bar's
// search) once its filter state stands.
class StatisticsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget *parent = nullptr);

    StatisticsController *controller() const { return controller_; }
    AccountGridView *grid() const { return grid_; }
    BillFilterShell *filterShell() const { return shell_; }
    // The title bar's search: the text goes to the shell's search field and
    // the table follows at once.
    void applyTitleBarSearch(const QString &text);
    // Applies the main window's pending request, when there is one.
    void consumePendingIntent();

    static StatisticsGridColumn buildGridColumnForId(const QString &columnId);
    // Applies the columns' widths after the source's columns changed.
    void applyGridColumns();

protected:
    void showEvent(QShowEvent *event) override;

private:
    StatisticsController *controller_;
    AccountGridView *grid_;
    BillFilterShell *shell_ = nullptr;
    bool intentRunning_ = false;
};

#pragma once

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class LeftOutNote;
class AccountGridView;
class BillFilterShell;
class QLabel;
class QStackedWidget;
class StatisticsController;
class StatisticsGridHeader;
class StatisticsMonthAside;
class ZyArrowPopupTrigger;
class ZyCheckbox;
struct ZyDialogOptions;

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

// The statistics table page: the header line of totals, the filter shell
// over the month side panel and the grid of the controller's bills, and the
// batch bar below the grid in batch mode. It takes the main window's
// requests (another page's filter, the title bar's search) once its filter
// state stands.
class StatisticsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget *parent = nullptr);
    ~StatisticsPage() override;

    // The registered controller, made and registered when there is none.
    static StatisticsController &registerController();

    StatisticsController *controller() const { return controller_; }
    AccountGridView *grid() const { return grid_; }
    StatisticsGridHeader *gridHeader() const { return header_; }
    BillFilterShell *filterShell() const { return shell_; }
    StatisticsMonthAside *monthAside() const { return aside_; }
    QWidget *actionBar() const { return actionBar_; }
    QWidget *batchButton() const { return batchButton_; }
    ZyArrowPopupTrigger *tableSettingsTrigger() const { return settingsTrigger_; }
    // "账目清单", "总支出", "总收入", "结余" in the header line.
    QLabel *headerNote(int index) const { return headerNotes_.value(index); }
    LeftOutNote *leftOutNote() const { return leftOutNote_; }
    // The loading text or the grid, whichever shows.
    QWidget *gridArea() const;

    // The title bar's search: the text goes to the shell's search field and
    // the table follows at once.
    void applyTitleBarSearch(const QString &text);
    // Applies the main window's pending request once the filter state
    // stands, trying on the following frames up to the 13th.
    void consumePendingStatisticsNavigation(int attempt = 0);

    StatisticsGridColumn buildGridColumnForId(const QString &columnId) const;
    static StatisticsGridColumn defaultGridColumnForId(const QString &columnId);
    QList<StatisticsGridColumn> createGridColumns() const;
    // Gives the grid the columns' widths after the source's columns changed.
    void applyGridColumns();
    QCoro::Task<> showColumnVisibilityDialog();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildContentMain();
    QWidget *buildTrailingActions();
    QWidget *buildActionBar();
    QWidget *buildTableSettingsPopup(std::function<void()> dismiss);
    // The column dialog's body; fills in the dialog's title and actions.
    QWidget *buildColumnVisibilityBody(ZyDialogOptions &options);
    void updateHeader();
    void updateActionBar();
    void onBatchModeChanged(bool on);
    bool isCoveredByDialogOrPopup() const;

    StatisticsController *controller_;
    AccountGridView *grid_;
    StatisticsGridHeader *header_;
    BillFilterShell *shell_ = nullptr;
    StatisticsMonthAside *aside_ = nullptr;
    QStackedWidget *gridStack_ = nullptr;
    QWidget *actionBar_ = nullptr;
    ZyCheckbox *actionBarCheck_ = nullptr;
    QLabel *actionBarSelectLabel_ = nullptr;
    QLabel *actionBarCount_ = nullptr;
    QWidget *batchButton_ = nullptr;
    ZyArrowPopupTrigger *settingsTrigger_ = nullptr;
    QList<QLabel *> headerNotes_;
    QLabel *unitNote_ = nullptr;
    LeftOutNote *leftOutNote_ = nullptr;
    bool dark_ = false;
    bool intentRunning_ = false;
};

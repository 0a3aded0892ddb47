#pragma once

#include "features/home/app_page.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HomeNavigationPane;
class HomeShellChecks;
class HomeShellController;
class HomeTitleBar;
class QStackedWidget;
struct HomeTitleBarActions;

// The pages of the main window that other parts of the application supply.
// A page nobody supplied shows an empty placeholder with its title.
namespace HomeShellPages {
using Builder = std::function<QWidget *()>;
void setPageBuilder(Shell::AppPage page, Builder builder);
bool hasPageBuilder(Shell::AppPage page);
// The bill editor, opened by the record button for `day` (none: today).
void setBillEditorOpener(std::function<void(std::optional<QDateTime> day)> opener);
} // namespace HomeShellPages

// The main window ("/home"): the navigation pane on the left, the title bar
// across the top and the page of the selected pane entry. Its selection
// comes from HomeShellController; the checks of start-up, sign-in, focus and
// close run through HomeShellChecks.
class HomeShell : public QWidget
{
    Q_OBJECT
public:
    explicit HomeShell(QWidget *parent = nullptr);
    ~HomeShell() override;

    // The pages of the upper pane, in order (the settings sit in the footer).
    static const QList<Shell::AppPage> &panePages();
    // Which pane entry is selected: the upper entries counted first (the
    // pages without More, the pinned entries, More), then the footer's
    // (sync, settings).
    static int navigationPaneSelectedIndex(Shell::AppPage page, bool highlightMore, MoreEntry currentEntry,
                                           const QList<MoreEntry> &pinned);

    HomeShellController *controller() const { return controller_; }
    HomeNavigationPane *pane() const { return pane_; }
    HomeTitleBar *titleBar() const { return titleBar_; }
    HomeShellChecks *checks() const { return checks_; }
    // The page shown now.
    QWidget *currentPageView() const;

    // Submitting a search: the statistics page with the text searched.
    void initStaticsSearchKey(const QString &text);
    // The light/dark switch.
    QCoro::Task<> toggleThemeMode();

    // What the title bar of `shell` asks of it; the shell may be gone by the
    // time an action runs.
    static HomeTitleBarActions titleBarActions(QPointer<HomeShell> shell);

private:
    void rebuildPane();
    void showSelectedPage();
    QWidget *pageView(const QString &key, const std::function<QWidget *()> &build);
    void installShortcuts();

    HomeShellController *controller_ = nullptr;
    HomeNavigationPane *pane_ = nullptr;
    HomeTitleBar *titleBar_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    HomeShellChecks *checks_ = nullptr;
    QHash<QString, QPointer<QWidget>> views_;
};

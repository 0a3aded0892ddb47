/*
 * Builds the main window's widgets and keeps them in step with the observable values of the shell
 * controller. Each change of a followed value rebuilds the navigation pane and then brings the
 * selected page to the front. Pages are built when first shown and kept under a key afterwards.
 * Page builders and the bill editor opener sit in process-wide registries that are read at the
 * moment of use. Pane items and page shortcuts only change the controller; the followed values
 * lead back here and move the view.
 */
#include "features/home/home_shell.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/home/home_account_services.h"
#include "features/home/home_shell_checks.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "features/home/overview/overview_page.h"
#include "features/home/shell/home_navigation_pane.h"
#include "features/home/shell/home_title_bar.h"
#include "features/home/shell/theme_toggle_button.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_page.h"
#include "features/settings/account/user_profile_page.h"
#include "platform/platform_registry.h"
#include "platform/window_manager.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_node.h"
#include "widgets/search_bar_widget.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Made on first use, so builders can be registered before any shell exists. The keys are the
// integer values of the pages.
QHash<int, HomeShellPages::Builder> &pageBuilders()
{
    static QHash<int, HomeShellPages::Builder> builders;
    return builders;
}

// Handed out by reference: the setter assigns through it and openBillEditor() reads it. It is
// empty until an opener is set.
std::function<void(std::optional<QDateTime>)> &billEditorOpener()
{
    static std::function<void(std::optional<QDateTime>)> opener;
    return opener;
}

// Works on a copy of the opener, so an opener that replaces the registered one while it runs does
// not destroy itself. Without an opener the request ends in a log line.
void openBillEditor()
{
    if (const auto open = billEditorOpener())
        open(DataCenter::instance().selectedDay);
    else
        logInfo(QStringLiteral("no bill editor to open"), QStringLiteral("HomeShell"));
}

// Names both the pane item and the cached view of a page, so every lookup in views_ has to go
// through it. A page with the value 2 gives "page.2".
QString pageKey(Shell::AppPage page)
{
    return QStringLiteral("page.%1").arg(int(page));
}

// Only the hint text; the working shortcuts come from installShortcuts(). Both derive the digit
// from the position in panePages(), so they agree as long as both use that list: statistics, at
// position 2, gets Ctrl+3. A page that is neither in the list nor the settings gets an empty hint.
QString shortcutFor(Shell::AppPage page)
{
    const int position = int(HomeShell::panePages().indexOf(page));
    // Key_1 to Key_9 are consecutive, so the sum stays a digit key for up to nine pages.
    if (position >= 0)
        return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + position)).toString(QKeySequence::NativeText);
    if (page == Shell::AppPage::setting)
        return QKeySequence(Qt::CTRL | Qt::Key_Comma).toString(QKeySequence::NativeText);
    return {};
}

} // namespace

// Replaces an earlier builder of the same page. A view that a shell has already built stays in its
// cache, so the new builder counts only where the page has still to be made.
void HomeShellPages::setPageBuilder(Shell::AppPage page, Builder builder)
{
    pageBuilders()[int(page)] = std::move(builder);
}

// value() gives an empty function for an unknown page, so a page without an entry and one
// registered with an empty builder both count as not supplied.
bool HomeShellPages::hasPageBuilder(Shell::AppPage page)
{
    return bool(pageBuilders().value(int(page)));
}

// An empty function takes the opener away again.
void HomeShellPages::setBillEditorOpener(std::function<void(std::optional<QDateTime> day)> opener)
{
    billEditorOpener() = std::move(opener);
}

// The order fixes the rows of the pane, the arithmetic of navigationPaneSelectedIndex() and the
// digits of the shortcuts. More has to stay last, because the pinned entries are counted in from
// its place and More follows them.
const QList<Shell::AppPage> &HomeShell::panePages()
{
    static const QList<Shell::AppPage> pages {Shell::AppPage::overview, Shell::AppPage::cash,
                                              Shell::AppPage::statistics, Shell::AppPage::chart, Shell::AppPage::more};
    return pages;
}

// Counts over the rows as rebuildPane() lays them out, so the two must change together. With five
// pages and two pinned entries, rows 0 to 3 are pages, 4 and 5 the pinned entries, 6 is More, 7
// sync and 8 the settings.
int HomeShell::navigationPaneSelectedIndex(Shell::AppPage page, bool highlightMore, MoreEntry currentEntry,
                                           const QList<MoreEntry> &pinned)
{
    const int pages = int(panePages().size());
    const int pins = int(pinned.size());
    // The sync row lies between the upper rows and the settings, hence the extra one: 2 + 5 + 1 =
    // 8, or 6 with nothing pinned.
    if (page == Shell::AppPage::setting)
        return pins + pages + 1;
    // Pages before More keep their position whatever is pinned, since the pinned entries come
    // after them.
    if (page != Shell::AppPage::more)
        return int(panePages().indexOf(page));
    // A pinned entry is marked on its own row: the second of two gives 5 - 1 + 1 = 5. An entry
    // that is not pinned falls through to More.
    if (!highlightMore) {
        if (const int at = int(pinned.indexOf(currentEntry)); at >= 0)
            return pages - 1 + at;
    }
    return pins > 0 ? pages + pins - 1 : pages - 1;
}

// Without a global navigator there is no controller: the overview is still shown, but the pane
// gets no items. Pane, title bar and stack are made before anything is connected, because the
// handlers use them without a check.
HomeShell::HomeShell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeShell"));
    if (AppNavigator *navigator = AppNavigator::global()) {
        // A controller registered earlier is taken over with its selection.
        if (!navigator->isRegistered<HomeShellController>())
            navigator->lazyPut<HomeShellController>([] { return std::make_unique<HomeShellController>(); });
        controller_ = navigator->find<HomeShellController>();
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pane_ = new HomeNavigationPane;
    row->addWidget(pane_);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new HomeTitleBar(titleBarActions(this));
    column->addWidget(titleBar_);
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("HomePages"));
    column->addWidget(pages_, 1);
    row->addLayout(column, 1);

    // Has to come before the checks are made: their constructor starts the start-up queue at once,
    // and for a signed-in user a missing profile refresh would end that queue.
    installHomeAccountServices();
    WindowManager *window = PlatformRegistry::instance().find<WindowManager>();
    checks_ = new HomeShellChecks(window, this);
    // rebuildPane() sets the turning of the sync icon, so a change of that state goes through it
    // as well.
    connect(checks_, &HomeShellChecks::syncingChanged, this, [this] { rebuildPane(); });

    if (controller_) {
        // One controller call may set several followed values and so run both steps more than
        // once. That costs little for the page, since pageView() returns the view it already has.
        const auto follow = [this](ObservableBase &value) {
            connect(&value, &ObservableBase::changed, this, [this] {
                rebuildPane();
                showSelectedPage();
            });
        };
        follow(controller_->currentPage);
        follow(controller_->currentMoreEntry);
        follow(controller_->sidebarPinnedMoreEntries);
        follow(controller_->highlightMorePaneItem);
        follow(controller_->hasUpdate);
        follow(controller_->settingUpdateDotRead);
    }
    installShortcuts();
    // The first filling is done by hand, since the signals report only later changes.
    rebuildPane();
    showSelectedPage();
}

// The actions may outlive the shell. Those that need it test the guarded pointer first, and the
// others use only application-wide objects.
HomeTitleBarActions HomeShell::titleBarActions(QPointer<HomeShell> shell)
{
    HomeTitleBarActions actions;
    actions.onSearch = [shell](const QString &text) {
        if (shell)
            shell->initStaticsSearchKey(text);
    };
    actions.onRecord = [] { openBillEditor(); };
    actions.onToggleTheme = [shell] {
        if (shell)
            shell->toggleThemeMode();
    };
    actions.onSignIn = [] { AppPages::openLoginUnlessShown(); };
    actions.onLogout = [](bool clearLocalData) { signOutFromMainWindow(clearLocalData); };
    actions.onShowProfile = [shell] {
        // With the shell gone the dialog opens on the root context; with neither, nothing is
        // shown.
        QWidget *context = shell ? static_cast<QWidget *>(shell.data()) : zyRootContext();
        if (!context)
            return;
        // A QCoro task starts at once, and letting its handle go does not cancel it.
        QCoro::Task<> shown = UserProfilePage::showDialog(context);
        Q_UNUSED(shown);
    };
    actions.onBookChosen = [](const BillBookBean &book) {
        // The selection is set before the event goes out, so its listeners already read the new
        // book. A book without an id selects 0.
        DataCenter::instance().currentBookId().set(book.bid.value_or(0));
        AppEventBus::instance().post(book);
    };
    return actions;
}

HomeShell::~HomeShell() = default;

// Makes all items anew from the controller instead of patching them. The selection is set last, as
// it is an index into the items set just before.
void HomeShell::rebuildPane()
{
    if (!controller_)
        return;
    HomeShellController *controller = controller_;
    QList<NavigationPaneItem> upper;
    const auto pageItem = [controller](Shell::AppPage page) {
        NavigationPaneItem item;
        item.key = pageKey(page);
        item.icon = Shell::pageIcon(page);
        item.title = Shell::pageTitle(page);
        item.shortcut = shortcutFor(page);
        // The taps hold the plain controller pointer, so the controller must live as long as the
        // pane's items.
        item.onTap = [controller, page] {
            if (page == Shell::AppPage::setting)
                controller->markSettingUpdateDotRead();
            controller->changeTab(page);
        };
        return item;
    };
    const QList<MoreEntry> &pinned = controller->sidebarPinnedMoreEntries.get();
    for (const Shell::AppPage page : panePages()) {
        // With something pinned, More is held back here and appended after the pinned entries.
        if (page == Shell::AppPage::more && !pinned.isEmpty())
            continue;
        upper.append(pageItem(page));
    }
    for (const MoreEntry entry : pinned) {
        NavigationPaneItem item;
        item.key = QStringLiteral("pinned.") + MoreEntries::name(entry);
        item.icon = MoreEntries::icon(entry);
        item.picture = MoreEntries::picture(entry);
        item.iconSize = entry == MoreEntry::member ? 18 : 20;
        item.title = MoreEntries::title(entry);
        item.onTap = [controller, entry] { controller->changeMoreEntry(entry); };
        upper.append(item);
    }
    if (!pinned.isEmpty())
        upper.append(pageItem(Shell::AppPage::more));

    NavigationPaneItem sync;
    sync.key = QStringLiteral("sync");
    sync.icon = AppIcon::sync;
    sync.iconSize = 16;
    sync.title = translate(QStringLiteral("同步"));
    sync.spins = true;
    sync.onTap = [this] { checks_->onSyncDataTap(); };
    NavigationPaneItem setting = pageItem(Shell::AppPage::setting);
    setting.dot = controller->showSettingUpdateDot();
    pane_->setItems(upper, {sync, setting});
    // A rebuild in the middle of a synchronisation would otherwise leave the new button standing
    // still.
    if (NavigationPaneButton *syncButton = pane_->button(QStringLiteral("sync")))
        syncButton->setSpinning(checks_->isSyncing());
    pane_->setSelectedIndex(navigationPaneSelectedIndex(controller->currentPage.get(),
                                                        controller->highlightMorePaneItem.get(),
                                                        controller->currentMoreEntry.get(), pinned));
}

// Builds a view once per key; the stack becomes its parent. The cache holds guarded pointers, so a
// view deleted elsewhere reads as null and is built again at the next showing. `build` must return
// a widget, never null.
QWidget *HomeShell::pageView(const QString &key, const std::function<QWidget *()> &build)
{
    if (QWidget *view = views_.value(key))
        return view;
    QWidget *view = build();
    // A name the page gave itself is kept; otherwise the key serves as the name.
    view->setObjectName(view->objectName().isEmpty() ? key : view->objectName());
    pages_->addWidget(view);
    views_.insert(key, view);
    return view;
}

void HomeShell::showSelectedPage()
{
    const Shell::AppPage page = controller_ ? controller_->currentPage.get() : Shell::AppPage::overview;
    titleBar_->setShowsBookAndSearch(page != Shell::AppPage::statistics);
    QWidget *view = nullptr;
    if (page == Shell::AppPage::more) {
        // More has two views under separate keys, one for a pinned entry and one for the More
        // item, so each is built and kept on its own.
        const bool pinnedView = controller_ && !controller_->highlightMorePaneItem.get();
        const QString key = pinnedView ? QStringLiteral("more.pinned") : QStringLiteral("more");
        view = pageView(key, [pinnedView] { return new OverviewMore(pinnedView); });
    } else {
        view = pageView(pageKey(page), [page]() -> QWidget * {
            // A supplied builder goes before the built-in pages, so it can also replace the
            // overview or the statistics. The placeholder comes last.
            if (const HomeShellPages::Builder build = pageBuilders().value(int(page)))
                return build();
            if (page == Shell::AppPage::overview)
                return new OverviewPage;
            if (page == Shell::AppPage::statistics)
                return new StatisticsPage;
            return pagePlaceholder(Shell::pageTitle(page));
        });
    }
    pages_->setCurrentWidget(view);
}

QWidget *HomeShell::currentPageView() const
{
    return pages_->currentWidget();
}

// The shortcuts are children of the shell and go with it. The controller is tested at each
// activation, since they are installed even without one.
void HomeShell::installShortcuts()
{
    const QList<Shell::AppPage> &pages = panePages();
    for (int position = 0; position < pages.size(); ++position) {
        const Shell::AppPage page = pages[position];
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + position)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, page] {
            if (controller_)
                controller_->changeTab(page);
        });
    }
    auto *settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    // Takes the same two steps as a tap on the settings item, so the update dot is marked as read
    // either way.
    connect(settings, &QShortcut::activated, this, [this] {
        if (!controller_)
            return;
        controller_->markSettingUpdateDotRead();
        controller_->changeTab(Shell::AppPage::setting);
    });
    auto *record = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(record, &QShortcut::activated, this, [] { openBillEditor(); });
    auto *search = new QShortcut(QKeySequence::Find, this);
    // showSelectedPage() turns the title bar's search off on the statistics page; the visibility
    // test keeps the focus from going to a hidden field.
    connect(search, &QShortcut::activated, this, [this] {
        if (titleBar_->searchField()->isVisible())
            titleBar_->searchFocus()->requestFocus();
    });
}

void HomeShell::initStaticsSearchKey(const QString &text)
{
    // The registered controller takes the text, made when the page was
    // never shown; the page built from it finds the text there.
    StatisticsController &statistics = StatisticsPage::registerController();
    if (controller_)
        controller_->currentPage.set(Shell::AppPage::statistics);
    auto *page = qobject_cast<StatisticsPage *>(views_.value(pageKey(Shell::AppPage::statistics)).data());
    // Reached when the change of page built no statistics view, for instance without a controller.
    // The page can stay null, also when a supplied builder made another kind of widget; the text
    // then goes to the statistics controller alone.
    if (!page) {
        showSelectedPage();
        page = qobject_cast<StatisticsPage *>(views_.value(pageKey(Shell::AppPage::statistics)).data());
    }
    if (page)
        page->applyTitleBarSearch(text);
    else
        statistics.applyTitleBarSearch(text, nullptr);
}

// Takes the opposite of the appearance in effect, not of the stored mode. The change is applied
// locally first and sent afterwards, so a failed save leaves the new theme in place and only shows
// a toast.
QCoro::Task<> HomeShell::toggleThemeMode()
{
    QPointer<HomeShell> self(this);
    AppTheme &theme = AppTheme::instance();
    const ThemeMode mode = theme.isAppAppearanceDark() ? ThemeMode::light : ThemeMode::dark;
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.app_setting.themeMode = mode;
    center.profile().replace(profile);
    theme.refreshThemeForAppSettingMode();
    BookManager::instance().refreshAppThemeTintForCurrentBook();
    QCoro::Task<bool> syncing = center.profileSync().syncProfile(false);
    const bool synced = co_await syncing;
    if (!synced)
        showToast(translate(QStringLiteral("主题切换已生效，云端保存失败，请稍后重试")));
}

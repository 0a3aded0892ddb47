// The gallery's pages mode: every page of the main window that the wiring
// inventory names (the shell's own pages, the pages other parts supply and
// every More entry), shown in the main window at a fixed size, light and
// dark, each saved as one PNG once it has stopped changing.
#include "gallery.h"

#include "../app/wiring/hook_inventory.h"

#include "app/app_navigator.h"
#include "common/clock.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "host_channel_handler.h"
#include "install_application.h"
#include "main_window.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Large enough for the More pages' second column.
constexpr QSize kPagesWindowSize(1280, 800);

struct InventoryPage
{
    QString name;
    Shell::AppPage page = Shell::AppPage::overview;
    std::optional<MoreEntry> entry;
};

std::optional<Shell::AppPage> shellPageNamed(const QString &name)
{
    static const QHash<QString, Shell::AppPage> pages {{QStringLiteral("overview"), Shell::AppPage::overview},
                                                       {QStringLiteral("cash"), Shell::AppPage::cash},
                                                       {QStringLiteral("statistics"), Shell::AppPage::statistics},
                                                       {QStringLiteral("setting"), Shell::AppPage::setting},
                                                       {QStringLiteral("chart"), Shell::AppPage::chart},
                                                       {QStringLiteral("more"), Shell::AppPage::more}};
    if (const auto found = pages.constFind(name); found != pages.constEnd())
        return *found;
    return std::nullopt;
}

// The pages the shell builds itself come first; then every page builder of
// the inventory, in its order.
QList<InventoryPage> inventoryPages()
{
    QList<InventoryPage> pages {{QStringLiteral("overview"), Shell::AppPage::overview, {}},
                                {QStringLiteral("statistics"), Shell::AppPage::statistics, {}}};
    static const QRegularExpression builder(QStringLiteral("^(HomeShellPages|MorePages)::pageBuilder\\((\\w+)\\)$"));
    for (const HookEntry &hook : hookInventory()) {
        const QRegularExpressionMatch match = builder.match(hook.name);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(2);
        if (match.captured(1) == QLatin1String("HomeShellPages")) {
            if (const std::optional<Shell::AppPage> page = shellPageNamed(name))
                pages.append({name, *page, {}});
            continue;
        }
        if (const std::optional<MoreEntry> entry = MoreEntries::fromName(name))
            pages.append({QStringLiteral("more-") + name, Shell::AppPage::more, entry});
    }
    return pages;
}

void pagesWaitWithEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window's picture once three grabs in a row agree: loads from the
// database and appearing animations have finished by then.
QImage settledPicture(QWidget *window)
{
    QImage last;
    int stable = 0;
    for (int round = 0; round < 100 && stable < 3; ++round) {
        pagesWaitWithEvents(round == 0 ? 200 : 60);
        const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        stable = picture == last ? stable + 1 : 0;
        last = picture;
    }
    if (stable < 3)
        std::fprintf(stderr, "%s: still changing\n", qPrintable(window->objectName()));
    return last;
}

class PageWindow
{
public:
    PageWindow()
        : navigator_({{QStringLiteral("/home"), [] { return new QWidget; },
                       [] {
                           AppNavigator::global()->lazyPut<HomeShellController>(
                               [] { return std::make_unique<HomeShellController>(false); });
                       }}})
    {
        AppNavigator::setGlobal(&navigator_);
        navigator_.offAllNamed(QStringLiteral("/home"));
    }
    ~PageWindow()
    {
        shell_.reset();
        AppNavigator::setGlobal(nullptr);
    }

    void open()
    {
        shell_ = std::make_unique<HomeShell>();
        shell_->setFixedSize(kPagesWindowSize);
        shell_->show();
        pagesWaitWithEvents(0);
    }
    void close() { shell_.reset(); }

    bool save(const InventoryPage &page, const QString &file)
    {
        HomeShellController &controller = *shell_->controller();
        if (page.entry)
            QCoro::waitFor(controller.changeMoreEntry(*page.entry));
        else
            controller.changeTab(page.page);
        shell_->setObjectName(page.name);
        const QImage picture = settledPicture(shell_.get());
        if (!picture.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        return true;
    }

private:
    AppNavigator navigator_;
    std::unique_ptr<HomeShell> shell_;
};

} // namespace

int galleryListPages()
{
    for (const InventoryPage &page : inventoryPages())
        std::printf("%s\n", qPrintable(page.name));
    return 0;
}

int galleryRenderPages(const QString &folder, const QStringList &names)
{
    // One instant for every date the pages show, no blinking caret, and the
    // screens built as the program installs them.
    Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    QApplication::setCursorFlashTime(0);
    static MainWindow hostWindow;
    static LinuxHostPlatformOperations hostOperations;
    installApplication(&hostWindow, hostOperations);
    openGalleryDatabase();

    QList<InventoryPage> pages;
    for (const InventoryPage &page : inventoryPages()) {
        if (names.isEmpty() || names.contains(page.name))
            pages.append(page);
    }
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no such page\n");
        return 2;
    }
    PageWindow window;
    // With PIMO_GALLERY_SWITCHED set, first each page opened in one theme,
    // switched to the other while it stands and chosen again, saved as
    // "-switched": it should match the page's picture in the theme switched
    // to below (docs/screenshots.md). "light" switches from dark to light,
    // anything else from light to dark.
    if (qEnvironmentVariableIsSet("PIMO_GALLERY_SWITCHED")) {
        const bool toDark = qEnvironmentVariable("PIMO_GALLERY_SWITCHED") != QLatin1String("light");
        for (const InventoryPage &page : pages) {
            galleryUseAppearance(!toDark);
            pagesWaitWithEvents(200);
            window.open();
            const QString before = toDark ? QStringLiteral("light") : QStringLiteral("dark");
            if (!window.save(page, QStringLiteral("%1/page-%2-%3.png").arg(folder, page.name, before)))
                return 1;
            galleryUseAppearance(toDark);
            const QString file = QStringLiteral("%1/page-%2-switched.png").arg(folder, page.name);
            if (!window.save(page, file))
                return 1;
            std::printf("%s\n", qPrintable(file.mid(folder.size() + 1)));
            std::fflush(stdout);
            window.close();
        }
    }
    for (const bool dark : {false, true}) {
        galleryUseAppearance(dark);
        // The theme's change reaches its listeners through the event loop:
        // the window is built once it has, as the program starts in a theme.
        pagesWaitWithEvents(200);
        window.open();
        for (const InventoryPage &page : pages) {
            const QString file = QStringLiteral("%1/page-%2-%3.png")
                                     .arg(folder, page.name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            if (!window.save(page, file))
                return 1;
            std::printf("%s\n", qPrintable(file.mid(folder.size() + 1)));
            std::fflush(stdout);
        }
        window.close();
    }
    return 0;
}

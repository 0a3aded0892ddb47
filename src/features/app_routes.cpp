#include "features/app_routes.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "common/file_logger.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/controllers/page_controller_registry.h"
#include "core/managers/bill_controller.h"
#include "features/auth/login_page.h"
#include "features/auth/welcome_page.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/bill_edit/bill_photo_views.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/functions/split/bill_split_views.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "features/home/overview/overview_hooks.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/dialogs/move_cash_bills_dialog.h"
#include "widgets/sheet/chooser_pages.h"

namespace {

void installDashboard()
{
    homeShellServices().registerHomeCards = [] {
        HomeRegistryInit::initialize();
        registerCardViews();
    };
    // The overview shows the current book's dashboard with its sale entry.
    overviewHooks().dashboardPage
        = [](QWidget *context) -> QWidget * { return new AppHomePage(std::nullopt, true, context); };
}

// One bill editor at a time: a second request while one is open (the
// record shortcut pressed again) is dropped.
void openBillEditor(BillEditPageArgs args)
{
    QWidget *context = AppNavigator::global();
    if (!context || PageControllerRegistry::instance().isRegistered<BillEditController>()) {
        logInfo(QStringLiteral("bill editor not opened: no window or one is open"), QStringLiteral("BillEdit"));
        return;
    }
    BillEditPage::show(context, std::move(args));
}

void installBillEditor()
{
    // The record button, for the day last chosen in the calendar.
    HomeShellPages::setBillEditorOpener([](std::optional<QDateTime> day) {
        BillEditPageArgs args;
        args.initialBillTime = std::move(day);
        openBillEditor(std::move(args));
    });
    // The "+" of a day header in the bill lists.
    billCardHooks().openBillEditor = [](const QDateTime &billTime) {
        BillEditPageArgs args;
        args.initialBillTime = billTime;
        openBillEditor(std::move(args));
    };
    // A tap on a bill row opens the bill in the editor, where it is changed
    // or deleted, until the bill detail sheet has its actions and takes this
    // place.
    billCardHooks().openBillDetail = [](qint64 rid) {
        std::optional<BillBean> bill = BillController::instance().billOf(rid);
        if (!bill) {
            logInfo(QStringLiteral("tapped bill %1 is gone").arg(rid), QStringLiteral("BillEdit"));
            return;
        }
        BillEditPageArgs args;
        args.bill = std::move(bill);
        openBillEditor(std::move(args));
    };
}

void installMemberPages()
{
    installMemberEditDialog();
    // The split dialog's search: the bills of the members' book, searched on
    // the statistics page while the dialog stays open.
    ChooserPages::setMemberBillSearchOpener([](const std::optional<QString> &sBid) {
        HomeShellController::StatisticsRequest request;
        request.focusSearchBar = true;
        HomeShellController::openStatisticsWithBillQuery(HomeShellController::statisticsFilterFromBookSBid(sBid),
                                                         request);
    });
}

} // namespace

void registerAppRoutes()
{
    installDashboard();
    installBillEditor();
    installMoveCashBillsDialog();
    installMemberPages();
    installBillPhotoViews();
    installBillSplitViews();
    AppPages::setRoutes({
        {AppPages::kWelcome, [] { return new WelcomePage(); }, {}},
        {AppPages::kLogin, [] { return new LoginPage(); }, {}},
        {AppPages::kHome, [] { return new HomeShell(); },
         [] {
             if (auto *navigator = AppNavigator::global())
                 navigator->lazyPut<HomeShellController>([] { return std::make_unique<HomeShellController>(); });
         }},
    });
}

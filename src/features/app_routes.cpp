#include "features/app_routes.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/controllers/cash_screens.h"
#include "core/controllers/page_controller_registry.h"
#include "core/controllers/recycle_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/share_book_manager.h"
#include "features/functions/gallery/gallery_page.h"
#include "features/functions/gallery/icon_assets_sheet.h"
#include "widgets/picker_image.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/functions/target_day/target_day_manager_page.h"
#include "features/functions/contact/contact_page.h"
#include "features/desktop/bill_import_presenter.h"
#include "features/desktop/external_file_import.h"
#include "features/auth/login/login_page.h"
#include "features/auth/welcome/welcome_page.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/bill/bill_type_category_pages.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/bill_edit/bill_photo_views.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_screens_install.h"
#include "features/functions/book/book_share_hooks.h"
#include "features/functions/contact/contact_screens_install.h"
#include "features/functions/currency/currency_manager_page.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "features/functions/item/asset_column_values_manage_dialog.h"
#include "features/functions/loan/loan_pages.h"
#include "features/functions/loan/loan_routes.h"
#include "features/functions/invoice/invoice_routes.h"
#include "features/functions/reimburse/reimburse_routes.h"
#include "features/functions/item/item_routes.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/subscription/subscription_routes.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/functions/member/member_manager_page.h"
#include "features/home/more/overview_more.h"
#include "features/functions/shopping/shopping_manager_page.h"
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/settings/account/account_pages_install.h"
#include "features/settings/web_pages_install.h"
#include "features/settings/app_update_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "features/settings/desktop_app_update_service.h"
#include "features/functions/tag/tag_manager_page.h"
#include "features/functions/installment/installment_bill_template_sheet.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/recycle_bill/recycle_bill_list_page.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/budget/budget_manager_page.h"
#include "features/functions/saving_plan/saving_bank_manager_page.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "features/functions/share_book/book_invite_code_dialog.h"
#include "features/functions/split/bill_split_views.h"
#include "features/functions/template_bill/template_bill_views.h"
#include "features/functions/share_book/share_book_tags_page.h"
#include "features/functions/share_book/share_book_services.h"
#include "features/functions/share_book/share_book_type_page.h"
#include "features/functions/charts/echarts.h"
#include "features/functions/charts/zy_pie_chart.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "features/home/cards/card_views.h"
#include "features/home/cash/cash_page.h"
#include "features/home/cash/cash_screens_install.h"
#include "features/home/cash_overview/overview_cash_page.h"
#include "features/home/chart/bill_analyse_chart_page.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/home_account_services.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "features/home/overview/overview_hooks.h"
#include "features/home/overview/calendar/app_calendar_page.h"
#include "features/settings/contact_us_page.h"
#include "features/settings/setting_page.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/dialogs/move_cash_bills_dialog.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/sheet/option_choose_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"
#include "features/functions/daily_bill/daily_bill_dialog.h"
#include "features/home/cards/card_hooks.h"
#include "core/managers/webdav_manager.h"
#include "features/home/home_shell_checks.h"
#include "app/data_center.h"
#include "common/backup_prompts.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/settings/setting_entry.h"
#include "widgets/dialogs/backup_dialogs.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "features/pictures/picture_services_install.h"

#include <QApplication>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace {

// The login page pushed above the main window; done once it has gone,
// signed in or closed.
void installLogin()
{
    homeShellServices().openLoginAndWait = []() -> QCoro::Task<> {
        QPointer<AppNavigator> navigator = AppNavigator::global();
        if (!AppPages::openLoginUnlessShown())
            co_return;
        while (navigator && navigator->routeStack().contains(AppPages::kLogin))
            co_await qCoro(navigator.data(), &AppNavigator::routeChanged);
    };
}

void installDashboard()
{
    HomeShellPages::setPageBuilder(Shell::AppPage::chart, [] { return new BillAnalyseChartPage; });
    // The centre of a pie opens its slices in the full-window web chart.
    ZyPieChart::setCenterOpener(
        [](QWidget *context, const QList<PieChartItem> &items) { EchartLandscapePage::open(context, items); });
    homeShellServices().registerHomeCards = [] {
        HomeRegistryInit::initialize();
        registerCardViews();
    };
    homeShellServices().webDavInit = [] { return WebDavManager::instance().init(); };
    homeShellServices().checkForUpdates = []() -> QCoro::Task<DesktopUpdateInfo> {
        DesktopAppUpdateService service;
        QCoro::Task<DesktopUpdateInfo> checking = service.checkForUpdates(false);
        co_return co_await checking;
    };
    homeShellServices().showAppUpdateDialog = [](DesktopUpdateInfo) -> QCoro::Task<> {
        QCoro::Task<> showing = showAppUpdateDialog(zyRootContext());
        co_await showing;
    };
    homeShellCheckServices().webDavCheckAutoBackup = [] { return WebDavManager::instance().checkAutoBackup(); };
    // The overview shows the current book's dashboard with its sale entry.
    overviewHooks().dashboardPage
        = [](QWidget *context) -> QWidget * { return new AppHomePage(std::nullopt, true, context); };
    overviewHooks().calendarPage = [](QWidget *context) -> QWidget * { return new AppCalendarPage(context); };
    HomeShellPages::setPageBuilder(Shell::AppPage::setting, [] { return new SettingPage; });
    ContactUsPage::install();
    HomeShellPages::setPageBuilder(Shell::AppPage::cash, [] { return new OverviewCashPage; });
}

// The dashboard's "编辑" opens the layout editor of the book it shows.
void installHomeEditor()
{
    AppHomePage::editorOpener() = [](QWidget *context, qint64 bid) {
        QCoro::Task<> editing = HomeEditPage::show(context, bid);
        Q_UNUSED(editing);
    };
    // So does a book's "自定义布局" on its settings page.
    bookEditHooks().openHomeEditor = [](QWidget *context, qint64 bid) { return HomeEditPage::show(context, bid); };
}

// One bill editor at a time: a second request while one is open (the
// record shortcut pressed again, "编辑" on another bill) brings the open one
// forward and says so, so that its unsaved entry is neither lost nor hidden.
void bringOpenBillEditorForward()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const QList<BillEditPage *> pages = window->findChildren<BillEditPage *>();
        if (pages.isEmpty())
            continue;
        BillEditPage *page = pages.constFirst();
        // The dialog that holds the page is the child of its window's dialog host.
        for (QWidget *level = page; level && level->parentWidget(); level = level->parentWidget()) {
            if (qobject_cast<ZyDialogHost *>(level->parentWidget())) {
                level->raise();
                break;
            }
        }
        window->activateWindow();
        page->setFocus(Qt::OtherFocusReason);
        break;
    }
    showToast(translate(QStringLiteral("已有一个账单正在编辑，已切换到该编辑器")));
}

bool billEditorIsOpen()
{
    return PageControllerRegistry::instance().isRegistered<BillEditController>();
}

void openBillEditor(BillEditPageArgs args)
{
    QWidget *context = AppNavigator::global();
    if (!context) {
        logInfo(QStringLiteral("bill editor not opened: no window"), QStringLiteral("BillEdit"));
        return;
    }
    if (billEditorIsOpen()) {
        bringOpenBillEditorForward();
        return;
    }
    BillEditPage::show(context, std::move(args));
}

void installBillEditor()
{
    // The editor's and the forms' currency rows choose among the used
    // currencies, with their rates against the currency the amount is paid
    // in (the bill's pay currency, else the base, else "CNY").
    BillEditServices::instance().chooseCurrency = [](QWidget *context, QString payCode) {
        return UsedCurrencyChooseSheet::show(context, payCode.isEmpty() ? QStringLiteral("CNY") : payCode);
    };
    BillFormServices::instance().chooseCurrency = [](QWidget *context, QString code) {
        return UsedCurrencyChooseSheet::show(context, code.isEmpty() ? QStringLiteral("CNY") : code);
    };
    UsedCurrencyChooseSheet::managerOpener() = [](QWidget *context) { return CurrencyManagerPage::show(context); };
    // A saved bill of a shared book goes to the server with the next synchronisation.
    BillEditServices::instance().throttleSyncBill = [] { ShareBookManager::instance().throttleSyncBill(); };
    // A balance correction of a shared book's account asks the synchroniser,
    // which throttles by itself; the account lists go to the server.
    ShareBookCashCalls cashCalls;
    cashCalls.throttleSyncBill = [] { ShareBookManager::instance().throttleSyncBill(); };
    installShareBookCashCalls(cashCalls);
    setShareBookCashCalls(std::move(cashCalls));
    installShareBookReturns();
    installBillShareServices();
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
    // A tap on a bill row opens its detail sheet, from which it is edited,
    // copied or deleted; a part of a combined payment shows its holder.
    billCardHooks().openBillDetail = [](qint64 rid) {
        QWidget *context = AppNavigator::global();
        if (!context) {
            logInfo(QStringLiteral("bill %1 tapped without a window").arg(rid), QStringLiteral("BillDetail"));
            return;
        }
        BillDetailSheet::show(context, BillDetailSheet::shownRid(rid));
    };
    // The opening row of an installment plan opens the plan.
    billCardHooks().openInstallmentDetail = [](qint64 insId) {
        QWidget *context = AppNavigator::global();
        if (!context)
            return;
        if (const std::optional<InstallmentBean> plan = RecycleController::instance().installmentNow(insId)) {
            QCoro::Task<> opening = InstallmentDetailPage::show(context, *plan);
            Q_UNUSED(opening);
            return;
        }
        logInfo(QStringLiteral("installment %1 not found").arg(insId), QStringLiteral("BillDetail"));
    };
}

void installBillDetail()
{
    BillDetailSheetServices &services = BillDetailSheetServices::instance();
    services.editBill = [](QWidget *context, BillBean bill, bool copy) -> QCoro::Task<BillDetailEditOutcome> {
        BillDetailEditOutcome outcome;
        if (billEditorIsOpen()) {
            bringOpenBillEditorForward();
            co_return outcome;
        }
        BillEditPageArgs args;
        args.bill = std::move(bill);
        args.copy = copy;
        args.pinIncome = copy;
        const std::optional<QVariant> result = co_await BillEditPage::showForResult(context, std::move(args));
        if (result && result->userType() == qMetaTypeId<BillBean>())
            outcome.saved = result->value<BillBean>();
        else if (result && result->toMap().value(QStringLiteral("del")).toBool())
            outcome.deleted = true;
        co_return outcome;
    };
    services.contactPage = [](QWidget *context, qint64 contactId) {
        const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(contactId);
        if (!group) {
            logInfo(QStringLiteral("contact %1 not found").arg(contactId), QStringLiteral("BillDetail"));
            return;
        }
        QCoro::Task<> opening = ContactPage::show(context, Contact(*group));
        Q_UNUSED(opening);
    };
    services.installmentDetailPage = [](QWidget *context, qint64 insId) {
        if (const std::optional<InstallmentBean> plan = RecycleController::instance().installmentNow(insId)) {
            QCoro::Task<> opening = InstallmentDetailPage::show(context, *plan);
            Q_UNUSED(opening);
            return;
        }
        logInfo(QStringLiteral("installment %1 not found").arg(insId), QStringLiteral("BillDetail"));
    };
    services.installmentBillTemplate = [](QWidget *context, BillBean bill, QString title) {
        return InstallmentBillTemplateSheet::show(context, std::move(bill), std::move(title));
    };
    services.installmentEditPage = [](QWidget *context, InstallmentBean plan, BillBean srcBill) -> QCoro::Task<bool> {
        co_return (co_await InstallmentEditPage::show(context, std::move(plan), std::move(srcBill))).has_value();
    };
    services.loanAddPage = &LoanAddPage::show;
    services.loanPayPage = &LoanPayPage::show;
    services.openBillList = [](QWidget *context, BillQueryFilter filter, bool showAll) {
        BillListPage::show(context, filter, true, true, showAll);
    };
}

void installMemberPages()
{
    installMemberEditDialog();
    MorePages::setPageBuilder(MoreEntry::member, [](QWidget *, const QVariant &) -> QWidget * {
        return new MemberManagerPage(true);
    });
    installTagManagerPage();
    installShareBookTagsPage();
    MorePages::setPageBuilder(MoreEntry::tag,
                              [](QWidget *, const QVariant &) -> QWidget * { return new TagManagerPage; });
    MorePages::setPageBuilder(MoreEntry::shoppingList,
                              [](QWidget *, const QVariant &) -> QWidget * { return new ShoppingManagerPage; });
    // The split dialog's search: the bills of the members' book, searched on
    // the statistics page while the dialog stays open.
    ChooserPages::setMemberBillSearchOpener([](const std::optional<QString> &sBid) {
        HomeShellController::StatisticsRequest request;
        request.focusSearchBar = true;
        HomeShellController::openStatisticsWithBillQuery(HomeShellController::statisticsFilterFromBookSBid(sBid),
                                                         request);
    });
}

// The bill picker's search shows the bills on the statistics page, its
// search focused, while the picker stays open; the option chooser renames
// item values through the item pages.
void installChooserSheets()
{
    SelectBillSheet::setStatisticsSearch([](const BillQueryFilter &filter) {
        HomeShellController::StatisticsRequest request;
        request.focusSearchBar = true;
        request.showAll = false;
        HomeShellController::openStatisticsWithBillQuery(filter, request);
    });
    OptionChooseSheet::setRenameManager(&AssetColumnValuesManageDialog::show);
}

// The type grid's settings entry: the type manager, or the categories of
// the editor's book; a shared book's types are kept with the book.
void installBillTypePages()
{
    BillEditTypeWidget::setTypePageOpener([](QWidget *context, BillTypePageRequest request) {
        if (!context)
            return;
        if (request.page == BillTypePageRequest::Page::shareBook) {
            if (request.book)
                ShareBookTypePage::open(context, *request.book, request.income);
            return;
        }
        ResponsivePushPageBuilder builder;
        if (request.page == BillTypePageRequest::Page::bookTypes) {
            BillTypeBookManagerPage::Inputs inputs;
            inputs.bookId = request.book ? request.book->bid : std::nullopt;
            inputs.kind = request.income;
            builder = [inputs](int, bool, std::function<void()>) -> QWidget * {
                return new BillTypeBookManagerPage(inputs);
            };
        } else {
            BillTypeManagerPage::Inputs inputs;
            inputs.side = request.income;
            inputs.bookId = request.book ? request.book->bid : std::nullopt;
            builder
                = [inputs](int, bool, std::function<void()>) -> QWidget * { return new BillTypeManagerPage(inputs); };
        }
        QCoro::Task<std::optional<QVariant>> opening
            = ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true, std::nullopt, std::nullopt);
        Q_UNUSED(opening);
    });
    // "查看账单" of a type: every bill of it and its sub types.
    billTypeManagerHooks().viewBills = [](QWidget *context, const BillTypeBean &type, bool asDialog) {
        if (!context || !type.tid)
            return;
        AnalyseBillListArgs args;
        args.id = *type.tid;
        args.sourceType = SourceType::BillType;
        args.filter.tids = {*type.tid};
        args.filter.includeSubType = true;
        args.dialogMode = asDialog;
        args.key = QStringLiteral("type-") + QString::number(*type.tid);
        AnalyseBillListPage::open(context, std::move(args));
    };
}

// Target days: the More entry's list, the dashboard's and calendar's taps
// into a day, and the card settings' add button.
void installTargetDayPages()
{
    MorePages::setPageBuilder(MoreEntry::targetDay,
                              [](QWidget *, const QVariant &) -> QWidget * { return new TargetDayManagerPage; });
    cardHooks().openTargetDay = [](QWidget *context, const TargetDayBean &day) {
        QCoro::Task<> opening = TargetDayDetailPage::show(context, day);
        Q_UNUSED(opening);
    };
    HomeCardOneParamPage::targetDayEditorOpener() = [](QWidget *context) {
        QCoro::Task<std::optional<TargetDayBean>> opening = TargetDayEditPage::show(context, std::nullopt);
        Q_UNUSED(opening);
    };
}

// The picture picker's photo search and icon library.
void installPictureSources()
{
    pickerImageHooks().photoSearch = [](QWidget *context) -> QCoro::Task<std::optional<QString>> {
        const std::optional<PhotoBean> photo = co_await GalleryPage::show(context);
        if (!photo || photo->regular.isEmpty())
            co_return std::nullopt;
        co_return photo->regular;
    };
    pickerImageHooks().iconLibrary = [](QWidget *context) { return IconAssetsSheet::show(context); };
}

// The home page's receipt entrance opens the daily receipt of its book.
void installDailyBill()
{
    cardHooks().openDailyBill = [](QWidget *context, qint64 bid) {
        QCoro::Task<> showing = DailyBillDialog::show(context, bid);
        Q_UNUSED(showing);
    };
}

BackupSyncResult backupSyncResult(SyncState state)
{
    switch (state) {
    case SyncState::none:
        return BackupSyncResult::none;
    case SyncState::backupFail:
    case SyncState::cancel:
        return BackupSyncResult::backupFail;
    case SyncState::recoverFail:
        return BackupSyncResult::recoverFail;
    default:
        return BackupSyncResult::synced;
    }
}

// The cloud backup's switches, questions and checks.
void installCloudBackup()
{
    BackupSyncManager &backups = BackupSyncManager::instance();
    backups.setSwitchesReader([] {
        const ProfileBean &profile = DataCenter::instance().profile().get();
        return BackupSyncManager::Switches {profile.auto_backup, profile.ext_setting.autoSync,
                                            profile.ext_setting.pullSync};
    });
    backups.setLocalUuidReader([] { return DataCenter::instance().localUuid(); });
    backups.setBackupSettingsOpener([] { return HomeShellController::goToSettingEntry(SettingEntry::backup); });
    setBackupConfirmSheetPresenter(
        [](const BackupConfirmRequest &request) { return AutoBackConfirmSheet::show(request); });
    setAlertCheckPresenter([](const QString &title, const QString &message, const QString &checkText,
                              const QString &okText) { return showAlertCheckDialog(title, message, checkText, okText); });
    homeShellCheckServices().checkBackup = [] { return BackupSyncManager::instance().checkBackup(); };
    homeShellCheckServices().confirmRestoreIfNeed
        = [] { return BackupSyncManager::instance().confirmRestoreIfNeed(); };
    homeShellCheckServices().syncBackup = []() -> QCoro::Task<BackupSyncResult> {
        const SyncState state = co_await BackupSyncManager::instance().syncBackup();
        co_return backupSyncResult(state);
    };
    // The dashboard's pull on a personal book: a failure leads to the
    // backup settings, nothing to do says so.
    AppHomeController::syncAction() = []() -> QCoro::Task<> {
        const SyncState state = co_await BackupSyncManager::instance().syncBackup();
        co_await HomeShellChecks::followBackupSync(backupSyncResult(state));
    };
}

} // namespace

void registerAppRoutes()
{
    installCloudBackup();
    // The account, sign-out and shared-book services the main window's checks call.
    installHomeAccountServices();
    // A backup file dropped on the window restores as one picked in the settings does.
    ExternalFileImport::hooks().restoreBackup = [](QString path) {
        return BackupSyncManager::instance().restoreWithConfirm(std::move(path));
    };
    // A bill file dropped on the window is imported as one picked in the settings is.
    ExternalFileImport::hooks().importBills = importBillFile;
    installBillTypePages();
    installDashboard();
    installBillEditor();
    installBillDetail();
    installMoveCashBillsDialog();
    installCashScreens();
    installMemberPages();
    installBillPhotoViews();
    installPictureServices();
    installChooserSheets();
    installBillSplitViews();
    installTemplateBillViews();
    installRecycleBillPages();
    installGoldPages();
    installBudgetPages();
    installSavingPlanPages();
    // Fixed deposits: the More entry, which the accounts tab's block opens too.
    DepositPages::install();
    // The account page's "分期" lists that account's installment plans.
    CashPage::setInstallmentsOpener(
        [](QWidget *, CashBean cash) -> QCoro::Task<> { co_await CashInstallmentPage::show(std::move(cash)); });
    installHomeEditor();
    installDailyBill();
    installTargetDayPages();
    installPictureSources();
    installBookScreens();
    installShareBookHooks();
    // The book manager joins a shared book through the code dialog.
    bookShareHooks().joinWithCode = [](QWidget *context) -> QCoro::Task<bool> {
        const std::optional<bool> joined = co_await BookJoinWithCodeDialog::show(context);
        co_return joined.value_or(false);
    };
    installContactMerchantScreens();
    installLoanPages();
    installSubscriptionPages();
    installItemPages();
    installReimbursePages();
    installInvoicePages();
    installLogin();
    installAccountPages();
    installWebPages();
    installThemeSharePages();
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

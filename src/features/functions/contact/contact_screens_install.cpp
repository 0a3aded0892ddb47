/*
 * Fills slots owned by other classes with lambdas that build or open the contact and merchant
 * screens. Nothing opens during the install call; each lambda runs when its slot is invoked and
 * gets its widget, bill or callback then. The coroutine slots hand their outcome to whoever awaits
 * them, while the bill editor's slots return a widget and report through onResult. None of the
 * installed lambdas captures anything, so they stay valid after the function returns.
 */
#include "features/functions/contact/contact_screens_install.h"

#include "app/app_navigator.h"
#include "core/beans/bill_query_filter.h"
#include "core/managers/contact_chooser.h"
#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/merchant/merchant_edit_dialog.h"
#include "features/functions/merchant/merchant_manager_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"

#include <QPointer>

void installContactMerchantScreens()
{
    // The page is created without a parent, so whoever asked for it has to place it or delete it.
    MorePages::setPageBuilder(MoreEntry::contact, [](QWidget *, const QVariant &) -> QWidget * {
        return new ContactManagerPage(true, std::nullopt, false);
    });
    MorePages::setPageBuilder(MoreEntry::merchant,
                              [](QWidget *, const QVariant &) -> QWidget * { return new MerchantManagerPage(true); });

    ContactChooseSheet::managerOpener() = [](QWidget *context, std::function<void(const Contact &)> onAdded) {
        // The widget may be gone before the fallback runs, so it is held weakly; a null context is
        // replaced by the global navigator.
        QPointer<QWidget> over(context ? context : AppNavigator::global());
        ResponsivePushOptions<bool> options;
        options.fallback = [over, onAdded]() -> QCoro::Task<std::optional<bool>> {
            if (over)
                co_await ContactManagerPage::show(over, onAdded);
            // Additions travel through onAdded, so there is no result to hand back.
            co_return std::nullopt;
        };
        QCoro::Task<std::optional<bool>> opening = ResponsiveLayoutPush::pushOrShow<bool>(
            over,
            [onAdded](int level, bool isDialog, std::function<void()> close) -> QWidget * {
                auto *page = new ContactManagerPage(false, level, isDialog, close);
                page->setOnAdded(onAdded);
                return page;
            },
            options);
        // This opener returns nothing, so nobody awaits the task. A QCoro coroutine starts at once
        // and keeps running after its task object is dropped.
        Q_UNUSED(opening);
    };
    ContactChooseSheet::searchOpener() = [](QWidget *) {
        BillQueryFilter filter;
        filter.includeSubType = true;
        filter.chartIncomeList = false;
        HomeShellController::StatisticsRequest request;
        request.focusSearchBar = true;
        HomeShellController::openStatisticsWithBillQuery(filter, request);
    };
    // The contact deletion asks which contact takes over the loans and bills.
    setContactChooserPresenter([](bool hideMgr,
                                  const QList<qint64> &excludeCmgid) -> QCoro::Task<std::optional<Contact>> {
        ContactChooseSheetArgs args;
        args.hideMgr = hideMgr;
        args.excludeCmgid = excludeCmgid;
        // The presenter is given no widget, so the sheet opens over the global navigator.
        co_return co_await ContactChooseSheet::show(AppNavigator::global(), std::move(args));
    });

    MerchantChooseSheet::editor() = [](QWidget *context, std::optional<CommonGroupBean> merchant,
                                       QString initialName) -> QCoro::Task<std::optional<CommonGroupBean>> {
        // The parameters are taken by value and live in the coroutine frame, so they can be moved
        // on without touching the caller's copies.
        co_return co_await MerchantEditDialog::show(context, std::move(merchant), std::move(initialName));
    };
    MerchantChooseSheet::managerOpener() = [](QWidget *context) -> QCoro::Task<> {
        co_await MerchantManagerPage::show(context);
    };

    // The bill editor's strip: the sheets embedded in its pop-ups.
    BillEditPartsServices &services = BillEditPartsServices::instance();
    services.contactChooser = [](const BillBean &bill,
                                 std::function<void(std::optional<CommonGroupBean>)> onResult) -> QWidget * {
        ContactChooseSheetArgs args;
        args.cmgid = bill.contact;
        args.showSearch = false;
        args.showTitle = false;
        // Only the contact's group is passed on; an empty optional comes solely from the closer
        // below.
        args.onResult = [onResult](const Contact &contact) { onResult(contact.group()); };
        // The manager opens over the editor once the pop-up has gone.
        args.hostPopupCloser = [onResult] { onResult(std::nullopt); };
        return new ContactChooseSheet(std::move(args));
    };
    services.merchantChooser = [](const BillBean &bill,
                                  std::function<void(std::optional<CommonGroupBean>)> onResult) -> QWidget * {
        return new MerchantChooseSheet(bill.merchantId,
                                       [onResult](const CommonGroupBean &merchant) { onResult(merchant); });
    };
}

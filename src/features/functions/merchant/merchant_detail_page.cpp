/*
 * Shows one merchant as a page: a header, four figures, and two tabs with its bills and its
 * invoices. The data lives in a controller owned by the page; its observables call back into the
 * refresh methods, which read the controller afresh and push the values into the widgets.
 * refreshMerchant() redraws the header and goes on to refreshLists(), which redraws figures, tab
 * titles and invoice rows and ends in showCurrentList(), the step that picks the visible stack
 * page. Widgets must exist before the listeners are attached, as these methods use them without
 * null checks. Invoices open through a process-wide hook that may be unset.
 */
#include "features/functions/merchant/merchant_detail_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/contact.h"
#include "core/controllers/merchant_controller.h"
#include "core/managers/bill_repository.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/contact/group_detail_header.h"
#include "features/functions/invoice/widgets/invoice_card.h"
#include "features/functions/merchant/merchant_edit_dialog.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/bill_page_list.h"
#include "widgets/color_palette.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/loadmore_widget.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The merchant's invoices as invoice rows, one card.
class InvoiceRows : public QWidget
{
public:
    // Read at the moment of a tap, not when the rows are built, so it may be set or replaced after
    // setInvoices(). Unset, a tap does nothing.
    std::function<void(const InvoiceBean &)> onTap;

    InvoiceRows()
    {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
    }
    // Throws the old rows away and builds new ones, so no row widget may be kept across calls. An
    // empty list leaves the column empty.
    void setInvoices(QList<InvoiceBean> invoices)
    {
        PageKit::clearLayout(column_);
        for (int i = 0; i < invoices.size(); ++i) {
            InvoiceCardOptions options;
            // The two flags mark the ends of the card: of three invoices, row 0 is first, row 2 is
            // last and row 1 neither. A single invoice is both.
            options.isFirst = i == 0;
            options.isLast = i == invoices.size() - 1;
            options.showMerchant = false;
            // A copy for the tap callback, which runs long after the list passed in is gone.
            const InvoiceBean invoice = invoices.at(i);
            options.onTap = [this, invoice] {
                if (onTap)
                    onTap(invoice);
            };
            column_->addWidget(new InvoiceCard(invoice, options));
        }
    }

private:
    QVBoxLayout *column_ = nullptr;
};

// The colour follows from the id alone, so renaming a merchant keeps it. A merchant without an id
// gets the colour of id 0.
QColor merchantTheme(const CommonGroupBean &merchant)
{
    return ColorPalette::staticColorWithId(merchant.cmgid.value_or(0));
}

} // namespace

// One instance for the whole process, made on first use. Pages look the hook up on each tap, so
// installing it later also serves pages already open.
MerchantPageHooks &MerchantPageHooks::instance()
{
    static MerchantPageHooks hooks;
    return hooks;
}

MerchantDetailPage::MerchantDetailPage(const CommonGroupBean &merchant, std::function<void()> onBack, QWidget *parent)
    : GroupDetailPage(std::move(onBack), parent)
    , controller_(std::make_unique<MerchantController>(merchant))
{
    setObjectName(QStringLiteral("MerchantDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    // The callbacks below check this guarded pointer because some of them can run when the page is
    // already being torn down or gone.
    QPointer<MerchantDetailPage> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    header_ = makeHeader([self] {
        if (self) {
            // The task object is dropped on purpose: a QCoro task starts at once and runs on
            // without its handle. Nobody sees its result here, so the coroutine must report its
            // own problems.
            QCoro::Task<> editing = self->editMerchant();
            Q_UNUSED(editing);
        }
    });
    header_->onPill = [self] {
        if (self)
            self->callPhone();
    };
    column->addWidget(header_);

    column->addWidget(makeFiguresCard(4, QStringLiteral("MerchantFigure"), figures_));

    // Index 0 is bills and 1 is invoices. tabTitles(), showCurrentList() and the add button rely
    // on this order.
    tabs_ = new TabController(2, 0, this);
    column->addWidget(makeTabBar(tabs_, QStringLiteral("MerchantDetailTabs"), &tabBar_));
    connect(tabs_, &TabController::indexChanged, this, [self] {
        if (!self)
            return;
        // The controller keeps its own copy of the index, so it is updated before the lists are
        // redrawn.
        self->controller_->tabIndex.set(self->tabs_->index());
        self->refreshLists();
    });

    stack_ = new QStackedWidget;
    bills_ = new BillListView;
    bills_->setObjectName(QStringLiteral("MerchantDetailBills"));
    bills_->setKeyboardNavigation(true);
    // A busy merchant has tens of thousands of bills: the list reads them a
    // page at a time as it scrolls.
    LoadMore::Options paging;
    paging.loadWhenEmpty = true;
    billPages_ = repositoryLoadMore(bills_, &controller_->billRepository(), paging, nullptr);
    stack_->addWidget(billPages_);
    auto *invoices = new InvoiceRows;
    invoices->setObjectName(QStringLiteral("MerchantDetailInvoices"));
    // A stored invoice is passed on as it is; openNewInvoice() goes through the same hook with a
    // fresh one.
    invoices->onTap = [self](const InvoiceBean &invoice) {
        if (!self)
            return;
        if (const auto &open = MerchantPageHooks::instance().openInvoice) {
            QCoro::Task<> opening = open(self, invoice);
            Q_UNUSED(opening);
        } else {
            showToast(translate(QStringLiteral("发票页面暂不可用")));
        }
    };
    invoices_ = GroupDetailPages::listBox(invoices);
    stack_->addWidget(invoices_);
    // One empty state serves both tabs. The stretch keeps its card at the top of the page.
    auto *emptyBox = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(GroupDetailPages::emptyCard());
    emptyLayout->addStretch(1);
    empty_ = emptyBox;
    empty_->setObjectName(QStringLiteral("MerchantDetailEmpty"));
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);

    fab_ = makeAddButton(merchantTheme(merchant), QStringLiteral("MerchantDetailAdd"), [self] {
        if (!self)
            return;
        // The tab is read when the button is pressed, so one button adds a bill on tab 0 and an
        // invoice on tab 1.
        QCoro::Task<> opening = self->tabs_->index() == 0 ? self->openNewBill() : self->openNewInvoice();
        Q_UNUSED(opening);
    });

    MerchantController &ctl = *controller_;
    ctl.merchant.listen(this, [self](const auto &) {
        if (self)
            self->refreshMerchant();
    });
    // Generic parameter, since the observables carry different value types. The value is ignored:
    // refreshLists() reads the controller itself.
    const auto lists = [self](const auto &) {
        if (self)
            self->refreshLists();
    };
    ctl.billFigures.listen(this, lists);
    // A page of rows read as the list scrolls changes the list alone.
    const auto rows = [self](const auto &) {
        // Kept apart from refreshLists() so that scrolling through pages of bills does not rebuild
        // the figures, the tab bar and every invoice row each time.
        if (self)
            self->showCurrentList();
    };
    ctl.billRepository().bills().listen(this, rows);
    ctl.billRepository().noMore().listen(this, rows);
    ctl.invoices.listen(this, lists);
    // Started after the listeners are attached, so changes made from here on reach the page. The
    // two calls below then draw the first state even if nothing has changed yet.
    ctl.start();
    refreshMerchant();
    refreshLists();
}

// Has to be defined here, where MerchantController is a complete type; the header only declares
// it. The controller is closed while the page's members still exist. It is then freed before the
// child widgets, which the QWidget base deletes last.
MerchantDetailPage::~MerchantDetailPage()
{
    controller_->close();
}

// Takes the merchant from the controller, not from the constructor argument, so later edits show.
// The content is built from scratch: if the phone was removed, the pill fields keep their defaults
// instead of the old number.
void MerchantDetailPage::refreshMerchant()
{
    const CommonGroupBean &merchant = controller_->merchant.get();
    GroupDetailHeader::Content content;
    content.id = merchant.cmgid.value_or(0);
    content.name = merchant.name;
    content.icon = merchant.icon;
    content.theme = merchantTheme(merchant);
    const QString phone = ContactExt::fromText(merchant.ext).phone.value_or(QString());
    if (!phone.isEmpty()) {
        content.pillText = phone;
        content.pillIsPhone = true;
    }
    header_->setContent(content);
    // The tab bar is coloured from the merchant too, so a change of merchant has to redraw more
    // than the header.
    refreshLists();
}

// The order of the four texts must match the labels and colours in refreshLists(), which pairs
// them by index. The bill figure takes expenseCount(), whereas the tab title takes billCount().
QStringList MerchantDetailPage::figureTexts() const
{
    const MerchantController &ctl = *controller_;
    return {NumExtension::numCurrencyWithCode(ctl.totalPayout()),
            QString::number(ctl.expenseCount()) + QLatin1Char(' ') + translate(QStringLiteral("笔")),
            QString::number(ctl.invoices.get().size()) + QLatin1Char(' ') + translate(QStringLiteral("张")),
            NumExtension::numCurrencyWithCode(ctl.avgBillAmount())};
}

QStringList MerchantDetailPage::tabTitles() const
{
    const MerchantController &ctl = *controller_;
    // The title is translated with its placeholder still inside, so one translation key serves all
    // counts. A count of 3 gives "账单 (3)"; a count of 0 uses the plain title without brackets.
    const auto titled = [](const QString &plain, const QString &counted, qsizetype count) {
        return count == 0 ? translate(plain) : translate(counted).replace(QStringLiteral("%s"), QString::number(count));
    };
    return {titled(QStringLiteral("账单"), QStringLiteral("账单 (%s)"), ctl.billCount()),
            titled(QStringLiteral("发票"), QStringLiteral("发票 (%s)"), ctl.invoices.get().size())};
}

void MerchantDetailPage::refreshLists()
{
    MerchantController &ctl = *controller_;
    const QStringList values = figureTexts();
    const QStringList labels {translate(QStringLiteral("消费")), translate(QStringLiteral("账单")),
                              translate(QStringLiteral("发票")), translate(QStringLiteral("均价"))};
    // The user-facing spending colour comes from DataCenter; the literal is used only when none is
    // given there.
    const QColor payout = DataCenter::instance().payoutColor().value_or(QColor(0xFFF44336));
    const QColor body = ZyContextExtensions::color87(this);
    const QColor secondary = ZyContextExtensions::color54(this);
    // One colour per figure, in the order of figureTexts(). The loop below indexes figures_,
    // values, labels and colours together, so a fifth figure needs an entry in all four and a new
    // bound.
    const QList<QColor> colours {payout, body, body, secondary};
    for (int i = 0; i < 4; ++i)
        showFigure(figures_[i], values[i], labels[i], colours[i], secondary);
    const QColor theme = merchantTheme(ctl.merchant.get());
    tabBar_->setTabs(themedTabs(tabTitles(), theme));
    // InvoiceRows has no Q_OBJECT, so findChild cannot look for that type; the widget is found by
    // its object name and cast without a check. The name must stay the same as the one set in the
    // constructor, and no other kind of widget may carry it.
    static_cast<InvoiceRows *>(invoices_->findChild<QWidget *>(QStringLiteral("MerchantDetailInvoices")))
        ->setInvoices(ctl.invoices.get());
    showCurrentList();
}

// Fills the bill list only while its tab is open. Rows that arrive under the invoice tab are
// picked up on the way back, because a tab change runs refreshLists() and so comes through here.
void MerchantDetailPage::showCurrentList()
{
    MerchantController &ctl = *controller_;
    if (tabs_->index() == 0) {
        BillRepository &listed = ctl.billRepository();
        bills_->billModel()->setBills(listed.billList());
        // Passed on with each new set of rows, so the loader's state agrees with the repository
        // that the rows came from.
        billPages_->setFinished(listed.noMore().get());
        stack_->setCurrentWidget(listed.isEmpty() ? empty_ : static_cast<QWidget *>(billPages_));
    } else {
        stack_->setCurrentWidget(ctl.invoices.get().isEmpty() ? empty_ : invoices_);
    }
}

void MerchantDetailPage::callPhone()
{
    const QString phone = ContactExt::fromText(controller_->merchant.get().ext).phone.value_or(QString()).trimmed();
    // An empty number ends quietly and is never launched, thanks to the short circuit. The toast
    // below is left for a number that could not be launched.
    if (phone.isEmpty() || GroupDetailPages::launchTelephone(phone))
        return;
    showToast(translate(QStringLiteral("无法拨打电话")));
}

// Presets this merchant, the expense kind and the current time. Nothing on the page is touched
// after the await, so it may be closed while the editor is open; its lists change when the
// controller's observables do.
QCoro::Task<> MerchantDetailPage::openNewBill()
{
    BillBean bill;
    bill.merchantId = controller_->merchantId();
    bill.income = BillKind::expense;
    bill.billTime = Clock::now();
    BillEditPageArgs args;
    args.bill = bill;
    args.pinIncome = true;
    co_await BillEditPage::show(this, std::move(args));
}

// Leaves `invId` unset, which is how the hook tells a new invoice from a stored one.
QCoro::Task<> MerchantDetailPage::openNewInvoice()
{
    InvoiceBean invoice;
    invoice.merchantId = controller_->merchantId();
    invoice.invoiceTime = Clock::now();
    invoice.status = 0;
    invoice.createTime = Clock::now();
    if (const auto &open = MerchantPageHooks::instance().openInvoice)
        co_await open(this, invoice);
    else
        showToast(translate(QStringLiteral("发票页面暂不可用")));
}

QCoro::Task<> MerchantDetailPage::editMerchant()
{
    QPointer<MerchantDetailPage> self(this);
    // The returned row is ignored: the header is redrawn from the controller, whether the dialog
    // saved or was cancelled. The page may be gone by then, hence the check.
    co_await MerchantEditDialog::show(this, controller_->merchant.get());
    if (self)
        self->refreshMerchant();
}

// The merchant is taken by value because the coroutine and both builders can outlive the caller's
// row.
QCoro::Task<> MerchantDetailPage::pushOrShow(QWidget *context, CommonGroupBean merchant)
{
    ResponsivePushOptions<bool> options;
    // The dialog variant builds its page without a back callback. It reports no result, so the
    // optional stays empty.
    options.fallback = [context, merchant]() -> QCoro::Task<std::optional<bool>> {
        co_await GroupDetailPages::showAsDialog(context, new MerchantDetailPage(merchant));
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        context,
        [merchant](int, bool, std::function<void()> close) -> QWidget * {
            // `close` becomes the page's back action, so going back removes the column it sits in.
            auto *page = new MerchantDetailPage(merchant, close);
            // Replaces the plain name set by the constructor: id 7 gives "MerchantDetailPage_7".
            page->setObjectName(QStringLiteral("MerchantDetailPage_%1").arg(merchant.cmgid.value_or(0)));
            return page;
        },
        options);
}

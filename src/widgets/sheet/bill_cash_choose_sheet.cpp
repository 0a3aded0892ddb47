/*
 * Builds the account chooser for a bill as a header above two stacked views, one for picking a
 * single account and one for assembling a payment from several. Two observables hold the state:
 * `combined_` selects the view and the header's action, and `working_` holds the payment being
 * assembled. Adding, editing and removing entries work on a copy that goes through
 * `commitPaymentChange`; the listener on `working_` then rebuilds the combined view from it. Both
 * views finish in `answer`, which hands the result to the host's callback or, without one, closes
 * the surrounding dialog with it. The static `show` wraps the sheet in a dialog limited to one
 * account.
 */
#include "widgets/sheet/bill_cash_choose_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/cash_bills_migration.h"
#include "core/managers/cash_manager.h"
#include "widgets/app_icons.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/plain_tap_box.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/cash_payment_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Discounts whose absolute value is below this count as zero and are not shown, so floating-point
// residue never appears as a discount of 0.
constexpr double kTolerance = 1e-10;

// The full-width add button of the combined view: a dashed rounded box.
class DashedAddButton : public PlainTapBox
{
public:
    DashedAddButton(QString text, std::function<void()> onPressed)
        : PlainTapBox(std::move(onPressed))
        , text_(std::move(text))
    {
        // Lets the button be reached by Tab as well as by click; `paintEvent` draws the focus
        // itself.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which the `underMouse()`
        // test in `paintEvent` relies on.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(46);
        setAccessibleName(text_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 1.2 wide and centred on the path, so 0.6 lies outside it; the inset of 1
        // keeps the border from being clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        if (underMouse() || hasFocus()) {
            QColor wash = ZyContextExtensions::tintColor(this);
            // Focus takes precedence over hover: a focused button gets the stronger wash whether
            // or not the pointer is over it.
            wash.setAlphaF(hasFocus() ? 0.14 : 0.07);
            painter.fillPath(path, wash);
        }
        QPen pen(ZyContextExtensions::color38(this), 1.2, Qt::DashLine);
        // Qt measures dash lengths in pen widths, so at 1.2 this gives dashes of 4.8 and gaps of
        // 3.6. Changing the pen width scales both.
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawPath(path);
        painter.setPen(ZyContextExtensions::color70(this));
        painter.setFont(styledFont(font(), 14));
        painter.drawText(box, Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// Kind 2 takes the payout colour and every other kind the income colour. When no such colour is
// set, the normal text colour of `place` is used.
QColor amountColor(qint64 kind, const QWidget *place)
{
    const std::optional<QColor> color
        = kind == 2 ? DataCenter::instance().payoutColor() : DataCenter::instance().incomeColor();
    return color.value_or(ZyContextExtensions::color87(place));
}

// A free function that takes the book id by value, so the running coroutine holds nothing of the
// sheet and can outlast it. The controller lives in the coroutine's frame until adding ends; the
// added account is not passed back.
QCoro::Task<> addCashDetached(std::optional<qint64> bookId)
{
    CashController controller(bookId);
    QCoro::Task<std::optional<CashBean>> adding = controller.addCash();
    co_await adding;
}

} // namespace

// The starting payment is copied, so edits here do not reach the caller's group until it is
// answered. The header is built before the stack and the listeners are attached last, which is why
// the end of the constructor brings the view, the rows and the header action to their first state
// by hand.
BillCashChooseSheet::BillCashChooseSheet(std::optional<qint64> bookId, qint64 kind, bool initialCombined,
                                         bool combinedAllowed, std::optional<PaymentCashGroup> startingGroup,
                                         bool showClose, std::function<void()> hostPopupCloser,
                                         std::function<void(const BillCashChoice &)> onResult, QWidget *parent)
    : QWidget(parent)
    , bookId_(bookId)
    , kind_(kind)
    , combinedAllowed_(combinedAllowed)
    , hostPopupCloser_(std::move(hostPopupCloser))
    , onResult_(std::move(onResult))
    , working_(startingGroup ? startingGroup->copy() : PaymentCashGroup {})
{
    setObjectName(QStringLiteral("BillCashChooseSheet"));
    // `combinedAllowed` overrules `initialCombined`. This has to come before `buildHeader`, which
    // reads `combined_` for the switch's starting value.
    combined_.set(combinedAllowed && initialCombined);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(showClose));

    stack_ = new QStackedWidget(this);
    CashChoosePanel::Options options;
    options.bookId = bookId_;
    options.showNoAccount = true;
    options.onPick = [this](const CashBean &cash) { answer({cash, std::nullopt}); };
    options.emptyTitle = translate(QStringLiteral("未发现可用账户，试试添加一个吧～"));
    // Escape first asks the surrounding dialog to dismiss itself; only if that request is refused
    // or there is no dialog does the host's own closer run. The header's back button follows the
    // same order.
    options.onEscape = [this] {
        if (!requestZyDialogDismiss(this) && hostPopupCloser_)
            hostPopupCloser_();
    };
    options.emptyAction = [this]() -> QWidget * {
        return new ZyConfirmButton(translate(QStringLiteral("添加账户")), [this] { openAddCash(); });
    };
    single_ = new CashChoosePanel(options);
    stack_->addWidget(single_);

    multi_ = new QWidget;
    multi_->setObjectName(QStringLiteral("CombinedPayment"));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dialog's own surface shows through, rounded corners included.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    multiColumn_ = new QVBoxLayout(holder);
    multiColumn_->setContentsMargins(12, 12, 12, 12);
    multiColumn_->setSpacing(10);
    // The stretch stays last in the column. `buildMulti` inserts its content at index 0, above it,
    // so a short payment sits at the top instead of spreading over the height.
    multiColumn_->addStretch();
    scroll->setWidget(holder);
    auto *multiLayout = new QVBoxLayout(multi_);
    multiLayout->setContentsMargins(0, 0, 0, 0);
    multiLayout->addWidget(new ZyScrollConfiguration(scroll));
    stack_->addWidget(multi_);
    column->addWidget(stack_, 1);

    // The mode can also be changed from outside through `combined()`, so the switch is set here
    // too and not only by the user's tap. It is null when combined payments are not allowed.
    combined_.listen(this, [this](bool on) {
        stack_->setCurrentWidget(on ? multi_ : static_cast<QWidget *>(single_));
        if (modeSwitch_)
            modeSwitch_->setValue(QVariant::fromValue(on));
        refreshHeaderAction();
    });
    // Any change to the payment rebuilds all rows. Their callbacks capture plain positions, which
    // stay right only because of this.
    working_.listen(this, [this](const PaymentCashGroup &) { buildMulti(); });
    stack_->setCurrentWidget(combined_.get() ? multi_ : static_cast<QWidget *>(single_));
    buildMulti();
    refreshHeaderAction();
}

BillCashChooseSheet::~BillCashChooseSheet() = default;

QString BillCashChooseSheet::combinedTitle(qint64 kind)
{
    return kind == 2 ? QStringLiteral("组合支付") : QStringLiteral("组合收入");
}

QString BillCashChooseSheet::addPaymentText(qint64 kind)
{
    return kind == 2 ? QStringLiteral("+  添加支付账户") : QStringLiteral("+  添加收款账户");
}

// Expects `combined_`, `combinedAllowed_` and `kind_` to be set already. With combined payments
// allowed the title is the mode switch, otherwise a fixed text. Both action buttons are created
// here, and `refreshHeaderAction` decides which one shows.
QWidget *BillCashChooseSheet::buildHeader(bool showClose)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("BillCashChooseHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(6, 6, 6, 4);
    row->setSpacing(4);
    if (showClose) {
        auto *close = new ZyBackButton([this] {
            if (!requestZyDialogDismiss(this) && hostPopupCloser_)
                hostPopupCloser_();
        });
        close->setObjectName(QStringLiteral("BillCashChooseClose"));
        row->addWidget(close);
    } else {
        row->addSpacing(8);
    }
    if (combinedAllowed_) {
        ZySlidingControl::Options look;
        look.fixedWidth = 84;
        modeSwitch_ = ZySlidingControl::create<bool>(
            combined_.get(), [this](const bool &on) { combined_.set(on); },
            {{false, translate(QStringLiteral("单账户"))}, {true, translate(combinedTitle(kind_))}}, look);
        row->addWidget(modeSwitch_);
    } else {
        row->addWidget(PageKit::text(translate(QStringLiteral("选择账户")),
                                     PageKit::TextLook {.size = 17,
                                                        .weight = QFont::DemiBold,
                                                        .color = ZyContextExtensions::color87,
                                                        .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                        .wrap = true}));
    }
    row->addStretch(1);

    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    confirm_ = new ZyAppbarTextButton(confirmLabel, [this] { onSave(); });
    confirm_->setObjectName(QStringLiteral("BillCashChooseConfirm"));
    row->addWidget(confirm_);
    addAccount_ = new ZyIconButton(AppIcon::add, [this] { openAddCash(); });
    addAccount_->setObjectName(QStringLiteral("BillCashChooseAdd"));
    row->addWidget(addAccount_);
    return header;
}

void BillCashChooseSheet::refreshHeaderAction()
{
    if (!confirm_ || !addAccount_)
        return;
    // The two actions are never visible together: a combined payment needs confirming, while a
    // single account is answered by the pick itself, which leaves the place for adding an account.
    confirm_->setVisible(combined_.get());
    addAccount_->setVisible(!combined_.get());
}

// Builds one row for the entry at `index`: a remove button, the account's icon and name, and its
// amount. The row is tied to the position and not to the account, so it must not be kept after the
// payment's order or length changes.
QWidget *BillCashChooseSheet::buildPayment(qsizetype index, const PaymentCash &payment)
{
    const CashBean cash = CashManager::instance().cashOf(payment.cid);
    QPointer<BillCashChooseSheet> self(this);

    ZyIconButton::Options removeLook;
    removeLook.color = QColor(0xFFF44336);
    removeLook.iconSize = 22;
    removeLook.padding = QMargins(2, 2, 2, 2);
    removeLook.constraints = QSize(30, 30);
    auto *remove = new ZyIconButton(
        AppIcon::removeCircle,
        [self, index] {
            if (self)
                self->removePayment(index);
        },
        removeLook);
    remove->setObjectName(QStringLiteral("PaymentRemove"));

    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    CashIconOptions look;
    look.cash = cash;
    look.size = 22;
    look.shape = CashIconOptions::Shape::circle;
    look.fit = ImageFit::cover;
    titleRow->addWidget(new CashIcon(look));
    titleRow->addWidget(PageKit::text(CashDates::nameDesc(cash),
                                      PageKit::TextLook {.size = 15,
                                                         .weight = QFont::Normal,
                                                         .color = ZyContextExtensions::color87,
                                                         .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                         .wrap = true}),
                        1);

    auto *amounts = new QWidget;
    auto *amountColumn = new QVBoxLayout(amounts);
    amountColumn->setContentsMargins(0, 4, 0, 4);
    amountColumn->setSpacing(0);
    // The row's amounts are written in the account's own currency, while the total line uses the
    // group's. A USD account in a CNY group thus shows USD in its row and CNY in the total.
    const QString code = CashBillsMigration::currencyCodeOf(cash);
    auto *value = new QLabel(NumExtension::numCurrencyWithCode(payment.shownAmount(), code));
    value->setFont(styledFont(AppTheme::instance().numberStyle(), 15, QFont::DemiBold));
    ThemeFollow::useNumberFont(value);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amountColumn->addWidget(value);
    if (payment.payDiscount && std::abs(*payment.payDiscount) >= kTolerance) {
        auto *discount = PageKit::text(
            translate(QStringLiteral("优惠%s"))
                .replace(QStringLiteral("%s"), NumExtension::numCurrencyWithCode(*payment.payDiscount, code)),
            PageKit::TextLook {.size = 11,
                               .weight = QFont::Normal,
                               .color = ZyContextExtensions::color54,
                               .alignment = Qt::AlignRight,
                               .wrap = true});
        amountColumn->addWidget(discount);
    }

    MyListTile::Options options;
    options.leading = remove;
    options.titleWidget = title;
    options.trailing = amounts;
    options.margin = QMargins();
    options.onTap = [self, index] {
        if (self)
            self->onPaymentItemTap(index);
    };
    auto *row = new MyListTile(options);
    row->setObjectName(QStringLiteral("PaymentRow"));
    return row;
}

// Throws the old content away and builds total, rows and add button anew from `working_`. An empty
// payment gets only the add button.
void BillCashChooseSheet::buildMulti()
{
    if (multiContent_) {
        multiColumn_->removeWidget(multiContent_);
        // The rebuild may have been started by a click on a button inside this very content, as
        // when an entry is removed. Deleting it at once would destroy the button while its handler
        // still runs, so deletion waits for the event loop.
        multiContent_->deleteLater();
        multiContent_ = nullptr;
    }
    // The old rows and the total line belong to the content just given up, so the pointers to them
    // are dropped before anyone can read them through the accessors.
    rows_.clear();
    total_ = nullptr;
    multiContent_ = new QWidget;
    auto *column = new QVBoxLayout(multiContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const PaymentCashGroup &group = working_.get();
    if (!group.payments.isEmpty()) {
        QString text = translate(QStringLiteral("总金额")) + QStringLiteral("  ")
            + NumExtension::numCurrencyWithCode(group.amount, group.currencyCode);
        if (group.discount && std::abs(*group.discount) >= kTolerance) {
            text += QStringLiteral(" ")
                + translate(QStringLiteral("(优惠 %s)"))
                      .replace(QStringLiteral("%s"),
                               NumExtension::numCurrencyWithCode(*group.discount, group.currencyCode));
        }
        total_ = PageKit::text(text,
                               PageKit::TextLook {.size = 15,
                                                  .weight = QFont::DemiBold,
                                                  .color = amountColor(kind_, this),
                                                  .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                  .wrap = true});
        total_->setObjectName(QStringLiteral("PaymentTotal"));
        column->addWidget(total_);

        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(0);
        for (qsizetype i = 0; i < group.payments.size(); ++i) {
            // Dividers go between rows only: three entries get two.
            if (i > 0)
                listColumn->addWidget(new DialogDivider);
            QWidget *row = buildPayment(i, group.payments[i]);
            rows_.append(row);
            listColumn->addWidget(row);
        }
        column->addWidget(new ZyCard(list, {.margin = QMargins()}));
    }
    QPointer<BillCashChooseSheet> self(this);
    add_ = new DashedAddButton(translate(addPaymentText(kind_)), [self] {
        if (self)
            self->onPaymentItemTap(std::nullopt);
    });
    add_->setObjectName(QStringLiteral("PaymentAdd"));
    column->addWidget(add_);
    multiColumn_->insertWidget(0, multiContent_);
}

// The host's callback takes precedence, and the sheet then closes nothing itself. Without one the
// dialog closes with a `PaymentCashGroup` or a `CashBean` as its value, and the receiver tells
// them apart by type. With neither callback nor dialog the answer is dropped.
void BillCashChooseSheet::answer(const BillCashChoice &choice)
{
    if (onResult_) {
        onResult_(choice);
        return;
    }
    if (!isInZyDialog(this))
        return;
    if (choice.isCombined())
        closeZyDialog(this, QVariant::fromValue(*choice.group));
    else
        closeZyDialog(this, QVariant::fromValue(choice.cash));
}

void BillCashChooseSheet::onSave()
{
    // The account stays blank; the presence of the group is what makes `isCombined` true, even
    // when the group has no entries.
    answer({CashBean {}, working_.get()});
}

void BillCashChooseSheet::openAddCash()
{
    if (hostPopupCloser_)
        hostPopupCloser_();
    addCashDetached(bookId_);
}

void BillCashChooseSheet::removePayment(qsizetype index)
{
    PaymentCashGroup group = working_.get().copy();
    // A position outside the payment is ignored without a commit. With three entries, 0 to 2 are
    // accepted.
    if (index < 0 || index >= group.payments.size())
        return;
    group.payments.removeAt(index);
    commitPaymentChange(group);
}

void BillCashChooseSheet::commitPaymentChange(PaymentCashGroup group)
{
    // The derived figures are brought up to date before the comparison, so the stored group and
    // the new one are compared on equal terms and observers see figures that match the entries.
    group.recompute();
    // Observers hear of every commit, an unchanged payment included.
    if (working_.get() == group)
        working_.refresh();
    else
        working_.set(group.copy());
}

// Runs up to two dialogs in turn: the account picker when adding, then the amount editor. The
// group is copied at the start and committed at the end, so leaving early changes nothing. The
// sheet may be destroyed while a dialog is open, hence the test of `self` after each wait before
// any member is touched.
QCoro::Task<> BillCashChooseSheet::onPaymentItemTap(std::optional<qsizetype> index)
{
    QPointer<BillCashChooseSheet> self(this);
    PaymentCashGroup group = working_.get().copy();
    std::optional<qsizetype> edited = index;
    PaymentCash entry;
    if (!edited) {
        CashChooseSheet::Inputs inputs;
        inputs.bid = bookId_.value_or(0);
        inputs.localOnly = true;
        // Accounts already in the payment are left out of the picker, so that one account does not
        // get two entries.
        for (const PaymentCash &payment : group.payments)
            inputs.excludeCid.append(payment.cid);
        const std::optional<CashBean> chosen = co_await CashChooseSheet::show(this, inputs);
        // Ends the adding when the sheet is gone, the picker was dismissed, or the record has no
        // id, since an entry refers to its account by id.
        if (!self || !chosen || !chosen->cid)
            co_return;
        // If the chosen account does have an entry already, that entry is edited instead of a
        // second one being added.
        const qsizetype existing = group.indexOfCash(*chosen->cid);
        if (existing >= 0) {
            edited = existing;
        } else {
            entry.cid = *chosen->cid;
            entry.amount = 0;
            const QString code = CashBillsMigration::currencyCodeOf(*chosen);
            // The first account sets the currency of the whole payment. Start with a CNY account
            // and add a USD one: the second entry gets `payCode` USD and `currencyCode` CNY.
            if (group.payments.isEmpty())
                group.currencyCode = code;
            entry.payCode = code;
            entry.currencyCode = group.currencyCode;
        }
    }
    if (edited) {
        if (*edited < 0 || *edited >= group.payments.size())
            co_return;
        entry = group.payments[*edited];
    }
    QWidget *context = this;
    const std::optional<PaymentCash> saved = co_await CashPaymentSheet::show(context, entry);
    if (!self)
        co_return;
    // A dismissed editor or an amount of 0 or less leaves the entries as they were: an entry of 50
    // saved with 0 stays at 50. Entries are taken out through `removePayment`.
    if (saved && saved->amount > 0) {
        if (!edited)
            group.payments.append(*saved);
        else if (*edited < group.payments.size() && group.payments[*edited] == entry)
            group.payments[*edited] = *saved;
    }
    self->commitPaymentChange(group);
}

// Passes neither callback nor closer, so `answer` closes the dialog with the picked `CashBean`.
// The blank record for no account comes back as a value without an id, which callers must keep
// apart from the empty result of a dismissal.
QCoro::Task<std::optional<CashBean>> BillCashChooseSheet::show(QWidget *context, std::optional<qint64> bookId,
                                                               qint64 kind)
{
    auto *sheet = new BillCashChooseSheet(bookId, kind, false, false, std::nullopt, true);
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, options);
    // Dismissal gives no value at all; a value of any type other than `CashBean` is treated the
    // same way.
    if (!answer || answer->userType() != qMetaTypeId<CashBean>())
        co_return std::nullopt;
    co_return answer->value<CashBean>();
}

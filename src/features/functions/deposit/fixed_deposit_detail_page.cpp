/*
 * Shows one deposit with its reminder, figures and bills, and starts its withdrawal, undo, edit,
 * copy and deletion. The constructor builds the fixed frame once and registers the controller;
 * changes of the controller's deposit or bills queue a single refresh, which rebuilds the cards
 * and the bottom button from the current row. The withdrawal runs through a sheet that writes into
 * a shared SettleInputs, which the page reads once the sheet is confirmed and passes to the
 * controller. Dialogs are awaited, so code after each wait checks that its widget still exists
 * before using it.
 */
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/deposit_figures.h"
#include "features/functions/deposit/fixed_deposit_detail_controller.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/home/cards/bill_list_card_view.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_animation.h"
#include "widgets/pull_down_menu.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/settled_stamp.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The user's income colour, or the theme's normal text colour for this place when none is set.
QColor income(const QWidget *place)
{
    return DataCenter::instance().incomeColor().value_or(ZyContextExtensions::color87(place));
}

// The counterpart for losses, with the same fallback.
QColor payout(const QWidget *place)
{
    return DataCenter::instance().payoutColor().value_or(ZyContextExtensions::color87(place));
}

// Used for the reminder and for a days badge of 30 days or more.
const QColor kGreen(0x4C, 0xAF, 0x50);

// Used for a days badge of 1 to 29 days.
const QColor kOrange(0xFF, 0x98, 0x00);

// The rows of the withdrawal sheet and what they collect.
struct SettleInputs
{
    double interest = 0.0;
    // Unset means that no fee was entered: the sheet shows the optional hint, and the controller
    // writes no fee bill.
    std::optional<double> fee;
    QDateTime date;
};

// The body of the withdrawal dialog: three tappable rows and a confirm button. It writes nothing
// to the database; edits go straight into the shared inputs, and the dialog's result only says
// whether to go on.
class SettleSheet : public QWidget
{
public:
    SettleSheet(std::shared_ptr<SettleInputs> inputs, RecycleBillBean row)
        : inputs_(std::move(inputs))
        , row_(std::move(row))
    {
        setObjectName(QStringLiteral("depositSettleSheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 16);
        column->setSpacing(16);
        column->addWidget(
            PageKit::text(translate(QStringLiteral("提前取出")), PageKit::TextLook {.size = 17, .weight = 600}), 0,
            Qt::AlignHCenter);
        auto *card = new QWidget;
        // refreshRows fills this layout again after each edit, while the title, the card and the
        // button around it stay.
        rows_ = new QVBoxLayout(card);
        rows_->setContentsMargins(0, 0, 0, 0);
        rows_->setSpacing(0);
        column->addWidget(new ZyCard(card));
        // The sheet's own way to return true. Closing it otherwise leaves the edited inputs
        // behind, but the page ignores them without that answer.
        auto *confirm = new ZyConfirmButton(translate(QStringLiteral("取 出")), [this] { closeZyDialog(this, true); });
        confirm->setObjectName(QStringLiteral("depositSettleConfirm"));
        column->addWidget(confirm);
        refreshRows();
    }

private:
    // Drops the three rows and builds them anew from inputs_, so a changed value needs no update
    // of a single label.
    void refreshRows()
    {
        PageKit::clearLayout(rows_);
        // Builds one tile and adds it at the end, so the order of the calls below is the order on
        // screen. The title is passed untranslated; the value widget is ready made.
        const auto row = [this](const QString &title, QWidget *value, std::function<void()> onTap, const QString &name) {
            MyListTileOptions options;
            options.title = translate(title);
            options.trailing = value;
            options.expandTrailing = true;
            options.showArrow = true;
            options.onTap = std::move(onTap);
            // Lets the surrounding card show through instead of giving each row its own
            // background.
            options.color = QColor(Qt::transparent);
            auto *tile = new MyListTile(options);
            tile->setObjectName(name);
            rows_->addWidget(tile);
            return tile;
        };
        const auto valueLabel = [](const QString &text, const ThemeColor &color = QColor()) {
            auto *label = PageKit::text(text, PageKit::TextLook {.size = 14, .color = color});
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return label;
        };
        // The tap handlers hold this guarded pointer rather than the bare this, so a late tap
        // after the sheet is gone does nothing.
        QPointer<SettleSheet> self(this);
        auto *first = row(QStringLiteral("利息"), valueLabel(DepositFigures::money(row_, inputs_->interest)),
                          [self] {
                              if (self)
                                  self->askInterest();
                          },
                          QStringLiteral("depositSettleInterest"));
        row(
            QStringLiteral("手续费"),
            inputs_->fee ? valueLabel(DepositFigures::money(row_, *inputs_->fee))
                         : valueLabel(translate(QStringLiteral("(选填)")), ZyContextExtensions::color54),
            [self] {
                if (self)
                    self->askFee();
            },
            QStringLiteral("depositSettleFee"));
        row(QStringLiteral("取出日期"), valueLabel(formatDate(inputs_->date, true)),
            [self] {
                if (self)
                    self->askDate();
            },
            QStringLiteral("depositSettleDate"));
        if (refocus_) {
            refocus_ = false;
            QTimer::singleShot(0, first, [first] { first->setFocus(Qt::TabFocusReason); });
        }
    }

    // Opens the number dialog with the present value. A cancelled dialog returns no value, which
    // leaves the input and the rows as they were; askFee and askDate follow the same pattern.
    QCoro::Task<> askInterest()
    {
        QPointer<SettleSheet> self(this);
        const std::optional<double> value = co_await showNumberDialog(
            {translate(QStringLiteral("利息")), translate(QStringLiteral("请输入利息")), inputs_->interest});
        // self comes first: the sheet can be closed while the number dialog is open, and inputs_
        // is a member of it.
        if (self && value) {
            inputs_->interest = *value;
            refreshRows();
        }
    }
    QCoro::Task<> askFee()
    {
        QPointer<SettleSheet> self(this);
        // The initial value is itself optional, so a fee not yet entered opens an empty dialog
        // rather than one with 0.
        const std::optional<double> value = co_await showNumberDialog(
            {translate(QStringLiteral("手续费")), translate(QStringLiteral("请输入手续费")), inputs_->fee});
        if (self && value) {
            inputs_->fee = *value;
            refreshRows();
        }
    }
    QCoro::Task<> askDate()
    {
        QPointer<SettleSheet> self(this);
        // The time of day can be picked only when the user's bill settings use bill times.
        const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
        const std::optional<QDateTime> value = co_await DatePickerSheet::show(this, inputs_->date, false, withTime);
        if (self && value) {
            inputs_->date = *value;
            refreshRows();
        }
    }

    // Shared with showSettleSheet, which reads the values after the dialog has closed and so must
    // not depend on the sheet still living.
    std::shared_ptr<SettleInputs> inputs_;
    // A copy taken when the sheet opened, used here to format amounts in the deposit's currency.
    RecycleBillBean row_;
    QVBoxLayout *rows_ = nullptr;
    bool refocus_ = false;
};

} // namespace

// Builds what stays for the page's whole life; whatever depends on the row's state is left to
// refresh. The order of the column.addWidget calls is the order on screen: cards, pinned bill
// header, bills or empty view.
FixedDepositDetailPage::FixedDepositDetailPage(RecycleBillBean deposit, int level, bool isDialog,
                                               std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , level_(level)
    , isPopupLayout_(isDialog)
{
    // Watches the deposit's own row by table, key column and id; a row without an id is watched as
    // 0.
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("recycle_bill"), QStringLiteral("rbid"), deposit.rbid.value_or(0)});
    // The registry owns the controller and the page keeps a plain reference to it, which the
    // destructor gives back. It must exist before the listeners and the first refresh below.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositDetailController>(deposit));
    QPointer<FixedDepositDetailPage> self(this);
    menuButton_ = LedgerFrame::menuButton(this, QStringLiteral("depositDetailMenu"), translate(QStringLiteral("更多")),
                                          [this] { openMenu(); });
    DetailFrame::TitleBar titleBar;
    titleBar.isDialog = isDialog;
    auto *title = PageKit::text(translate(QStringLiteral("定期详情")), PageKit::TextLook {.size = 17, .weight = 600});
    title->setAlignment(Qt::AlignCenter);
    titleBar.title = title;
    titleBar.actions = {menuButton_};
    titleBar.onBack = std::move(onClose);
    // Only the dialog form gets side insets for its title bar; a pushed page uses the full width.
    const int side = isPopupLayout_ ? 8 : 0;
    titleBar.insets = QMargins(side, 0, side, 20);
    titleBar.foot = true;
    QVBoxLayout *column = DetailFrame::mount(this, titleBar);
    column->setSpacing(0);
    QScrollArea *scroll = DetailFrame::scrollOf(column);
    // A bar that is always there keeps the content width the same whether or not the bills fill
    // the page.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *cardsBox = new QWidget;
    // refresh empties and refills this layout. It has no margins or spacing, so each card brings
    // its own.
    cards_ = new QVBoxLayout(cardsBox);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(0);
    column->addWidget(cardsBox);

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("depositBillSection"));
    section->setFixedHeight(32);
    auto *sectionRow = new QHBoxLayout(section);
    sectionRow->setContentsMargins(8, 0, 8, 0);
    sectionRow->setSpacing(5);
    auto *bar = new QWidget;
    bar->setFixedSize(3, 12);
    // Set through ThemeFollow with a function of the widget, so the colour is worked out from the
    // theme instead of being fixed once here.
    ThemeFollow::setStyleSheet(bar, [=](const QWidget *place) {
        return QStringLiteral("background: %1; border-radius: 1px;")
            .arg(ZyContextExtensions::foregroundColor(place).name());
    });
    sectionRow->addWidget(bar);
    sectionRow->addWidget(
        PageKit::text(translate(QStringLiteral("账单详情")), PageKit::TextLook {.size = 14, .weight = 600}));
    sectionRow->addStretch(1);
    ZyCardOptions top;
    // The header rounds only the top corners and the card under it only the bottom ones; with
    // equal side margins and no spacing the two look like one card.
    top.borderRadius = CornerRadii {8, 8, 0, 0};
    top.margin = QMargins(8, 0, 8, 0);
    // The header stays at the top while the bills scroll under it.
    auto *sectionCard = new ZyCard(section, top);
    sectionCard->setObjectName(QStringLiteral("depositBillHeader"));
    DetailFrame::addPinned(column, sectionCard);

    NormalBillCardOptions options = BillListCardView::rowOptions(deposit.bill.bid.value_or(1));
    // The bill rows take the defaults of the shared bill list, then differ in two points: no
    // totals, and the page's own level for what they open.
    options.totalEnable = false;
    options.level = level;
    rows_ = new BillRowsView(options);
    rows_->setObjectName(QStringLiteral("depositBills"));
    ZyCardOptions bottomCard;
    bottomCard.borderRadius = CornerRadii {0, 0, 8, 8};
    bottomCard.margin = QMargins(8, 0, 8, 0);
    rowsCard_ = new ZyCard(rows_, bottomCard);
    column->addWidget(rowsCard_);
    EmptyViewOptions emptyOptions;
    emptyOptions.height = 280;
    // Takes the place of the bill rows. Both cards stay in the layout, and refresh shows exactly
    // one of them.
    empty_ = new ZyCard(new EmptyView(emptyOptions), bottomCard);
    empty_->setObjectName(QStringLiteral("depositBillsEmpty"));
    column->addWidget(empty_);
    column->addStretch(1);

    bottomBar_ = new QWidget;
    bottomBar_->setObjectName(QStringLiteral("depositBottomBar"));
    // Given a parent, the layout installs itself on the bar. refresh relies on layout() being
    // there, so this comes before the first refresh.
    new QVBoxLayout(bottomBar_);
    bottomBar_->layout()->setContentsMargins(16, 8, 16, 8);
    DetailFrame::footOf(column)->addWidget(bottomBar_);

    // Gathers changes into one rebuild. A withdrawal can change the deposit and then the bills in
    // a row; the first change sets refreshQueued_ and starts the timer, the next finds it set and
    // returns, and refresh runs once with both new values.
    const auto queue = [self] {
        if (!self || self->refreshQueued_)
            return;
        self->refreshQueued_ = true;
        // A zero timer runs after control is back in the event loop, so the bottom button is not
        // rebuilt inside the click or notification that caused it. With self as its context, the
        // timer is dropped when the page is destroyed.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            // Cleared before the refresh, so a change that arrives during it queues another one.
            self->refreshQueued_ = false;
            self->refresh();
        });
    };
    controller_->deposit.listen(this, [queue](const auto &) { queue(); });
    controller_->bills.listen(this, [queue](const auto &) { queue(); });
    // The first build runs directly, so the page has content from the given row before any stream
    // has delivered.
    refresh();
}

FixedDepositDetailPage::~FixedDepositDetailPage()
{
    // The registry finds controllers by type, not by page. The comparison keeps a closing page
    // from removing a controller that another page of the same kind has registered.
    if (PageControllerRegistry::instance().find<FixedDepositDetailController>() == controller_)
        PageControllerRegistry::instance().remove<FixedDepositDetailController>();
}

void FixedDepositDetailPage::closeLayout(QWidget *context, int level)
{
    ResponsiveLayoutPush::popReturnAtNominalLevel(context, level);
}

QString FixedDepositDetailPage::notifyDescription(const NotifyBean &notify)
{
    // Without a time of day the type's text stands alone; with one, both go into the sentence.
    const QString label = notify.typeDesc();
    if (!notify.time)
        return label;
    // Both parts are padded to two digits: 9 and 5 give "09:05".
    const QString time = QStringLiteral("%1:%2")
                             .arg(notify.time->hour(), 2, 10, QLatin1Char('0'))
                             .arg(notify.time->minute(), 2, 10, QLatin1Char('0'));
    return translateArgs(QStringLiteral("定期到期%s，%s提醒"), {label, time});
}

std::optional<std::pair<QString, QColor>> FixedDepositDetailPage::daysBadge(const RecycleBillBean &row,
                                                                            const QDate &today)
{
    // A finished deposit has no days left to show, whatever its dates say.
    if (row.state == 1)
        return std::nullopt;
    const int days = DepositFigures::daysLeft(row, today);
    // The end day itself and days past it give no badge: 1 still shows, 0 does not.
    if (days <= 0)
        return std::nullopt;
    // 45 and 30 days are green, 29 is orange.
    return std::pair {translateArgs(QStringLiteral("剩余%s天"), {QString::number(days)}), days >= 30 ? kGreen : kOrange};
}

// Builds the cells in display order from the row, the revenue and a widget that supplies the theme
// for the colours. It reads no page state, and today's date is used only when the row lacks a
// start date.
QList<InfoGridItem> FixedDepositDetailPage::infoCells(const RecycleBillBean &row, double totalRevenue,
                                                      const QWidget *place)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    const int reinvest = DepositSettings::reinvestType(extra);
    const bool finished = row.state == 1;
    const bool zeroRevenue = NumExtension::isZero(totalRevenue);
    QList<InfoGridItem> cells;
    if (row.state == 0) {
        // Types 1 and 2 take the total expected interest, the others the plain expected one. The
        // same pair decides the title of the end-date cell below.
        const double expected = reinvest == 1 || reinvest == 2 ? FixedDepositCalculator::totalExpectedInterest(row)
                                                               : FixedDepositCalculator::expectedInterest(row);
        cells.append({.title = translate(QStringLiteral("预期收益")), .value = DepositFigures::money(row, expected)});
        // Interest already booked gets a cell only when it is not zero, and never for type 2. The
        // sign picks title and colour: 35 shows as paid out, -35 as a loss.
        if (!zeroRevenue && reinvest != 2) {
            const bool paid = totalRevenue > 0;
            cells.append({.title = translate(paid ? QStringLiteral("已派息") : QStringLiteral("已亏损")),
                          .value = DepositFigures::money(row, totalRevenue),
                          .valueColor = paid ? income(place) : payout(place)});
        }
    }
    if (finished) {
        // A finished deposit shows what was really booked instead of an estimate.
        const bool gain = totalRevenue > 0;
        cells.append({.title = translate(gain ? QStringLiteral("实际收益") : QStringLiteral("实际亏损")),
                      .value = DepositFigures::money(row, totalRevenue),
                      .valueColor = gain ? income(place) : payout(place)});
    }
    cells.append({.title = translate(QStringLiteral("起息日期")),
                  .value = DepositFigures::mediumDate(row.startDate.value_or(Clock::now()))});
    if (finished)
        cells.append({.title = translate(QStringLiteral("结算日期")),
                      .value = DepositFigures::mediumDate(DepositFigures::settledOn(row))});
    // buildOverview finds this cell by its translated title to add the days badge, so a change to
    // either title must be made in both places.
    if (row.state == 0)
        cells.append({.title = translate(reinvest == 1 || reinvest == 2 ? QStringLiteral("续存日期")
                                                                         : QStringLiteral("到期日期")),
                      .value = DepositFigures::mediumDate(DepositFigures::endDateOf(row))});
    if (!finished) {
        cells.append({.title = translate(QStringLiteral("到期处理")), .value = DepositSettings::reinvestTypeDesc(extra)});
        // Type 2 gets no next payout, in line with its missing paid-out cell above; for other
        // types the cell appears only when there is a next date.
        if (reinvest != 2) {
            if (const std::optional<QDateTime> next = DepositFigures::nextPayoutDate(row))
                cells.append({.title = translate(QStringLiteral("下次派息")), .value = DepositFigures::mediumDate(*next)});
        }
    }
    return cells;
}

// Returns a parentless widget, or null when there is nothing to remind of; the caller tests for
// null and adds it to a layout, which takes it over.
QWidget *FixedDepositDetailPage::buildReminder(const RecycleBillBean &row)
{
    std::optional<NotifyBean> notify;
    // Reading the stored reminder can raise. A broken entry is treated as no reminder, so the rest
    // of the page still opens.
    try {
        notify = DepositSettings::notification(row.fixedDeposit());
    } catch (const std::exception &) {
        notify.reset();
    }
    if (!notify || notify->type == NotifyType::None || row.state == 1)
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("depositReminder"));
    // Makes Qt paint the style sheet's background on this bare QWidget.
    box->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the rule off the child labels. HexArgb is needed because the colour
    // is mostly transparent, and the plain name() would drop the alpha and give solid green.
    box->setStyleSheet(QStringLiteral("#depositReminder { background: %1; border-radius: 8px; }")
                           .arg(ColorExt::withSafeOpacity(kGreen, 0.1).name(QColor::HexArgb)));
    auto *row_ = new QHBoxLayout(box);
    row_->setContentsMargins(12, 8, 12, 8);
    row_->setSpacing(6);
    row_->addWidget(new ZyIconView(AppIcon::notifications, 16, kGreen));
    row_->addWidget(PageKit::text(translate(QStringLiteral("提醒已设置")),
                                  PageKit::TextLook {.size = 12, .weight = 600, .color = kGreen}));
    auto *description
        = PageKit::text(notifyDescription(*notify), PageKit::TextLook {.size = 12, .weight = 600, .color = kGreen});
    description->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row_->addWidget(description, 1);
    // The outer widget carries the distance to the page's edges, since the style sheet's
    // background would also cover margins set inside the box.
    auto *wrapper = new QWidget;
    auto *margins = new QVBoxLayout(wrapper);
    margins->setContentsMargins(8, 8, 8, 0);
    margins->addWidget(box);
    return wrapper;
}

// Builds the whole card anew from the row: icon, name, principal and chips on top, then a divider,
// the grid of figures, and a footer when there is a remark or a photo.
QWidget *FixedDepositDetailPage::buildOverview(const RecycleBillBean &row)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    CashIconOptions icon;
    // Looked up at each build, so a changed account shows its new icon at the next refresh.
    icon.cash = controller_->cash();
    icon.size = 44;
    head->addWidget(new CashIcon(icon), 0, Qt::AlignTop);
    auto *headColumn = new QVBoxLayout;
    headColumn->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(PageKit::text(row.name.value_or(QString()), PageKit::TextLook {.size = 16, .weight = 600}), 1);
    TextStyleData amountStyle;
    amountStyle.size = 18;
    amountStyle.weight = 700;
    auto *principal = new NumberAnimation(std::chrono::milliseconds(500), amountStyle, extra.amount());
    ThemeFollow::useNumberFont(principal);
    principal->setObjectName(QStringLiteral("depositDetailPrincipal"));
    nameRow->addWidget(principal);
    headColumn->addLayout(nameRow);
    auto *chips = new QWidget;
    // Wraps the chips onto further lines when the card is too narrow for one.
    auto *wrap = new WrapLayout(chips, 4, 4);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const DepositFigures::Chip &chip : DepositFigures::chipsOf(row, this))
        wrap->addWidget(DepositFigures::chipView(chip));
    headColumn->addWidget(chips);
    head->addLayout(headColumn, 1);
    column->addLayout(head);
    column->addSpacing(14);
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    // HexArgb keeps the transparency of this faint line colour, which name() alone would lose.
    ThemeFollow::setStyleSheet(divider, [=](const QWidget *place) {
        return QStringLiteral("background: %1;").arg(ZyContextExtensions::color12(place).name(QColor::HexArgb));
    });
    column->addWidget(divider);
    column->addSpacing(14);

    QList<InfoGridItem> cells = infoCells(row, controller_->totalRevenue(), this);
    // No badge is the normal case for a finished or due deposit; the cells then stay plain.
    if (const auto badge = daysBadge(row, Clock::now().date())) {
        // The end-date cell carries the badge with its date.
        for (InfoGridItem &cell : cells) {
            // At most one cell matches, because infoCells adds either the one title or the other,
            // and only in state 0.
            if (cell.title != translate(QStringLiteral("续存日期")) && cell.title != translate(QStringLiteral("到期日期")))
                continue;
            auto *value = new QWidget;
            // Under the date: a cell of 120 px has no room beside it.
            auto *valueRow = new QVBoxLayout(value);
            valueRow->setContentsMargins(0, 0, 0, 0);
            valueRow->setSpacing(2);
            // valueView stands in for the cell's plain text, so the date has to be repeated in it
            // above the pill.
            valueRow->addWidget(PageKit::text(cell.value, PageKit::TextLook {.size = 14, .weight = 600}));
            auto *pill
                = PageKit::text(badge->first, PageKit::TextLook {.size = 10, .weight = 600, .color = badge->second});
            pill->setObjectName(QStringLiteral("depositDaysBadge"));
            pill->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 2px 6px; }")
                                    .arg(ColorExt::withSafeOpacity(badge->second, 0.1).name(QColor::HexArgb)));
            valueRow->addWidget(pill, 0, Qt::AlignLeft);
            cell.valueView = value;
        }
    }
    InfoGridCardOptions grid;
    grid.items = cells;
    grid.minItemWidth = 120;
    const nlohmann::ordered_json &json = extra.json();
    // The key is tested before it is read, because operator[] on a const json object must not be
    // given a missing key. The type test makes null or a number count as no remark instead of
    // raising; the photos below are read the same way.
    const QString remark = json.contains("remark") && json["remark"].is_string()
        ? QString::fromStdString(json["remark"].get<std::string>())
        : QString();
    const QString photos = json.contains("photos") && json["photos"].is_string()
        ? QString::fromStdString(json["photos"].get<std::string>())
        : QString();
    // The footer exists when at least one of the two is there, so the quote icon never stands
    // alone.
    if (!remark.isEmpty() || !photos.isEmpty()) {
        auto *footer = new QWidget;
        footer->setObjectName(QStringLiteral("depositDetailFooter"));
        auto *footerRow = new QHBoxLayout(footer);
        footerRow->setContentsMargins(0, 0, 0, 0);
        footerRow->setSpacing(8);
        footerRow->addWidget(new ZyIconView(AppIcon::formatQuote, 16, ZyContextExtensions::color54), 0, Qt::AlignTop);
        auto *footerColumn = new QVBoxLayout;
        footerColumn->setSpacing(8);
        if (!remark.isEmpty()) {
            auto *text = PageKit::text(remark, PageKit::TextLook {.size = 14});
            text->setWordWrap(true);
            footerColumn->addWidget(text);
        }
        if (!photos.isEmpty())
            footerColumn->addWidget(
                new BillPhotoPreview(photos.split(u',', Qt::SkipEmptyParts), 60, QStringLiteral("fixed_deposit_detail")));
        footerRow->addLayout(footerColumn, 1);
        grid.footer = footer;
    }
    column->addWidget(new InfoGridCard(grid));

    ZyCardOptions card;
    card.margin = QMargins(8, 8, 8, 8);
    auto *overview = new ZyCard(content, card);
    overview->setObjectName(QStringLiteral("depositOverview"));
    if (row.state == 1) {
        // Created as a child of the finished card and put in no layout, so it lies over the
        // content without taking room.
        auto *stamp = new SettledStamp(overview, 80, 8);
        stamp->setObjectName(QStringLiteral("depositSettledStamp"));
    }
    return overview;
}

// Brings every changing part in line with the controller. It can run at any time after the
// constructor has built the frame, and rebuilds from scratch instead of comparing old and new.
void FixedDepositDetailPage::refresh()
{
    // The cards use a displayable form of the row; the actions read the controller's own row again
    // when they start.
    const RecycleBillBean row = DepositFigures::displayable(controller_->deposit.get());
    // This discards the old cards, so reminder_ and overview_ are given new values right after it.
    PageKit::clearLayout(cards_);
    reminder_ = buildReminder(row);
    if (reminder_)
        cards_->addWidget(reminder_);
    overview_ = buildOverview(row);
    cards_->addWidget(overview_);

    const QList<BillBean> &bills = controller_->bills.get();
    rows_->setBills(bills);
    // Exactly one of the two cards is visible, on the same test.
    rowsCard_->setVisible(!bills.isEmpty());
    empty_->setVisible(bills.isEmpty());

    QLayout *bar = bottomBar_->layout();
    PageKit::clearLayout(bar);
    // The old button went with the cleared layout. Without the reset, a state that needs no button
    // would leave the test below looking at a stale pointer.
    bottom_ = nullptr;
    QPointer<FixedDepositDetailPage> self(this);
    // A running deposit offers the withdrawal, a withdrawn one its undo.
    if (row.state == 0) {
        bottom_ = new ZyConfirmButton(translate(QStringLiteral("提前取出")), [self] {
            if (self) {
                // A QCoro task starts when called and runs on after the Task object is gone, so
                // leaving this handler does not cancel the sheet.
                QCoro::Task<> settling = self->showSettleSheet();
                Q_UNUSED(settling);
            }
        });
    } else if (FixedDepositDetailController::canCancelSettle(row)) {
        // A deposit that matured by itself has nothing to undo.
        bottom_ = new ZyConfirmButton(translate(QStringLiteral("撤销取出")), [self] {
            // The row may have been deleted elsewhere while the page was open, so its presence is
            // checked before the undo begins.
            if (self && ensureRecordPresent(self)) {
                QCoro::Task<> undoing = self->controller_->cancelSettle();
                Q_UNUSED(undoing);
            }
        });
    }
    if (bottom_) {
        bottom_->setObjectName(QStringLiteral("depositBottomButton"));
        bar->addWidget(bottom_);
    }
    // With no button the bar is hidden too, or its margins would leave an empty strip at the foot.
    bottomBar_->setVisible(bottom_ != nullptr);
}

QCoro::Task<> FixedDepositDetailPage::showSettleSheet()
{
    QPointer<FixedDepositDetailPage> self(this);
    // A copy for the sheet and its first interest figure. The controller withdraws from its own
    // current row, not from this one.
    const RecycleBillBean row = controller_->deposit.get();
    // Held by this coroutine and the sheet together, so the values outlive the dialog.
    auto inputs = std::make_shared<SettleInputs>();
    // The user starts from the expected remaining interest, rounded as settle will round it, and
    // may overwrite it. The fee stays unset.
    inputs->interest = NumExtension::roundHalfAway(FixedDepositCalculator::expectedRemainingInterest(row));
    inputs->date = Clock::now();
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {.maxWidth = 400, .maxHeight = 500};
    const std::optional<QVariant> answer = co_await showZyDialog(this, new SettleSheet(inputs, row), options);
    // The order matters: self is tested before this is used, and a missing or false answer ends
    // here without a message. The record is checked last, as it may have vanished while the sheet
    // was open.
    if (!self || !answer || !answer->toBool() || !ensureRecordPresent(this))
        co_return;
    // The controller asks once more with the final amounts before it writes.
    co_await controller_->onSettle(inputs->date, inputs->fee, inputs->interest);
}

PullDownMenu *FixedDepositDetailPage::openMenu()
{
    DetailFrame::Menu menu;
    menu.page = this;
    menu.anchor = menuButton_;
    menu.width = 160;
    menu.destructiveColor = QColor(0xE5, 0x39, 0x35);
    // The titles are raw keys, not translated text, because run below compares against the same
    // strings.
    menu.entries = [] {
        return QList<DetailFrame::MenuEntry> {
            {.title = QStringLiteral("编辑"), .name = QStringLiteral("depositEdit")},
            {.title = QStringLiteral("复制"), .name = QStringLiteral("depositCopy")},
            {.title = QStringLiteral("删除"), .destructive = true, .name = QStringLiteral("depositDelete")},
        };
    };
    QPointer<FixedDepositDetailPage> self(this);
    menu.run = [self](const QString &title) {
        if (!self)
            return;
        // Whatever is neither edit nor copy ends in remove, so a new menu entry needs its own
        // branch here before it is added above.
        QCoro::Task<> running = title == QStringLiteral("编辑") ? self->edit()
            : title == QStringLiteral("复制")                   ? self->copy()
                                                                : self->remove();
        Q_UNUSED(running);
    };
    return DetailFrame::openMenu(menu);
}

// Opens the edit page on a copy of the row. Nothing is handed back: a saved change reaches this
// page through the controller's row stream.
QCoro::Task<> FixedDepositDetailPage::edit()
{
    const RecycleBillBean row = controller_->deposit.get();
    // The row is captured by value, since the page is built inside pushOrShow and must not refer
    // to a local of this coroutine.
    co_await ResponsiveLayoutPush::pushOrShow(this, [row](int level, bool isDialog, std::function<void()> close) {
        return static_cast<QWidget *>(new FixedDepositEditPage(row, level, isDialog, std::move(close)));
    });
}

// Closes the detail page and opens the edit page on a copied bean. The copy is made first, while
// the controller is still there.
QCoro::Task<> FixedDepositDetailPage::copy()
{
    const RecycleBillBean copied = RecycleBillOps::copy(controller_->deposit.get());
    // The new page needs a widget to open from once this one is closed, hence the parent; the page
    // itself serves only when it has none.
    QWidget *context = parentWidget() ? parentWidget() : this;
    QPointer<QWidget> contextGuard(context);
    closeLayout(this, level_);
    // Closing may have destroyed the chosen widget as well. After closeLayout only locals are
    // used, never a member.
    if (!contextGuard)
        co_return;
    co_await ResponsiveLayoutPush::pushOrShow(context, [copied](int level, bool isDialog, std::function<void()> close) {
        return static_cast<QWidget *>(new FixedDepositEditPage(copied, level, isDialog, std::move(close)));
    });
}

QCoro::Task<> FixedDepositDetailPage::remove()
{
    QPointer<FixedDepositDetailPage> self(this);
    const bool deleted = co_await controller_->deleteDeposit();
    // A declined or failed deletion returns false and the page stays open; the controller has
    // already told the user why.
    if (self && deleted)
        closeLayout(this, level_);
}

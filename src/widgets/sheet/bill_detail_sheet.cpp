#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/system_bill_edit_sheet.h"

#include "widgets/sheet/bill_detail_actions.h"
#include "widgets/sheet/bill_detail_sections.h"
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/bill_split_sheet.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "platform/key_value_store.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/expandable_controller.h"
#include "widgets/member_tile.h"
#include "widgets/my_list_tile.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/bnpl_confirm_paid_dialog.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"
#include "widgets/zy_scroll_configuration.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kZero = 0.000001;

// A time of exactly 00:00 local stands for a date without hours, and the time texts then leave the
// clock part out. The test is made after conversion: 16:00 UTC is midnight at UTC+8, while 00:00
// UTC there is 08:00 and keeps its hours.
bool isLocalMidnight(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return local.time() == QTime(0, 0);
}

void comingSoon(const QString &what)
{
    logInfo(QStringLiteral("%1 asked for; not available yet").arg(what), QStringLiteral("BillDetail"));
    showToast(translate(QStringLiteral("该功能即将推出")));
}

} // namespace

// The table is built once, at the first call, and handed out by mutable reference, so replacing an
// entry affects every sheet from then on. Callers such as the openLoan callback invoke an entry
// without testing it, so a replacement has to be callable.
BillDetailSheetServices &BillDetailSheetServices::instance()
{
    static BillDetailSheetServices services = [] {
        BillDetailSheetServices defaults;
        defaults.chooseBook = [](QWidget *context, BillBookBean current) {
            return BookChooseSheet::show(context, ChooseType::local, std::move(current));
        };
        defaults.chooseCash = [](QWidget *context, CashChooseSheet::Inputs inputs) {
            return CashChooseSheet::show(context, std::move(inputs));
        };
        // The chooser takes a list of selected members; the single current one becomes a list of
        // one.
        defaults.chooseMember
            = [](QWidget *context, std::optional<QString> sBid, qint64 current, QString title, bool mustChoose) {
                  MemberChooseSheet::ShowOptions options;
                  options.sBid = std::move(sBid);
                  options.selectMids = {current};
                  options.title = std::move(title);
                  options.mustChoose = mustChoose;
                  return MemberChooseSheet::show(context, std::move(options));
              };
        defaults.chooseMerchant = [](QWidget *context, std::optional<qint64> current) {
            return MerchantChooseSheet::show(context, current);
        };
        defaults.chooseContact = [](QWidget *context, std::optional<qint64> current) {
            return ContactChooseSheet::show(context, current);
        };
        defaults.confirmPaidTime
            = [](QWidget *context, QDateTime start) { return BnplConfirmPaidDialog::show(context, std::move(start)); };
        defaults.contactPage = [](QWidget *, qint64 contactId) {
            logInfo(QStringLiteral("contact page %1 asked for; no contact page installed").arg(contactId),
                    QStringLiteral("BillDetail"));
        };
        defaults.installmentDetailPage = [](QWidget *, qint64 insId) {
            logInfo(QStringLiteral("installment page %1 asked for; no installment page installed").arg(insId),
                    QStringLiteral("BillDetail"));
        };
        defaults.openBillList = [](QWidget *, BillQueryFilter, bool) {
            logInfo(QStringLiteral("bill list asked for; no bill list installed"), QStringLiteral("BillDetail"));
        };
        defaults.editBill = [](QWidget *, BillBean bill, bool) -> QCoro::Task<BillDetailEditOutcome> {
            logInfo(QStringLiteral("editor asked for bill %1; no editor installed").arg(bill.rid.value_or(0)),
                    QStringLiteral("BillDetail"));
            // A default outcome goes back to the caller, so awaiting the editor still completes
            // when none is installed.
            co_return BillDetailEditOutcome {};
        };
        defaults.editSystemBill = [](QWidget *context, BillBean bill, bool showMembers) {
            return SystemBillEditSheet::show(context, std::move(bill), showMembers, showMembers);
        };
        // The pages below come with their own screens; until then the user
        // is told so instead of a tap that does nothing.
        defaults.refundPage = [](QWidget *, BillBean, std::optional<BillBean>, std::optional<int>) -> QCoro::Task<> {
            comingSoon(QStringLiteral("refund page"));
            co_return;
        };
        defaults.loanAddPage = [](QWidget *, BillBean, std::optional<int>) -> QCoro::Task<> {
            comingSoon(QStringLiteral("loan page"));
            co_return;
        };
        defaults.loanPayPage = [](QWidget *, BillBean, std::optional<int>) -> QCoro::Task<> {
            comingSoon(QStringLiteral("loan repayment page"));
            co_return;
        };
        defaults.loanDetailPage
            = [](QWidget *, qint64, std::optional<int>) { comingSoon(QStringLiteral("loan detail page")); };
        defaults.installmentBillTemplate = [](QWidget *, BillBean, QString) -> QCoro::Task<std::optional<BillBean>> {
            comingSoon(QStringLiteral("installment period sheet"));
            co_return std::nullopt;
        };
        defaults.installmentEditPage = [](QWidget *, InstallmentBean, BillBean) -> QCoro::Task<bool> {
            comingSoon(QStringLiteral("installment editor"));
            co_return false;
        };
        // The bill comes by value: loading its family here fills this copy and leaves the caller's
        // bill as it was.
        defaults.splitSheet = [](QWidget *context, BillBean bill, std::optional<int>) -> QCoro::Task<> {
            // A part comes with its family.
            if (bill.isSubSplitBill() && !bill.splitParent)
                bill.loadSplitRelation();
            co_await BillSplitSheet::show(context, std::move(bill));
        };
        defaults.splitEditDialog
            = [](QWidget *context, BillBean splitBill, BillBean editedBill, std::optional<int>) -> QCoro::Task<> {
            co_await BillSplitEditDialog::show(context, std::move(splitBill), std::move(editedBill));
        };
        defaults.relationSheet = [](QWidget *context, BillBean bill) -> QCoro::Task<> {
            co_await BillRelationSheet::show(context, std::move(bill));
        };
        return defaults;
    }();
    return services;
}

// True when the two sums of amountOf() differ by more than rounding. Refunds lower total but not
// undiscounted, so a refund alone is enough: 100 with 30 refunded gives 70 against 100, even
// without a discount.
bool BillDetailAmount::showsUndiscounted() const
{
    return std::abs(undiscounted - total) > kZero;
}

// A bill combined into another is shown through its holder. The holder's id is stored as text in
// combine; when that text is no number, or no bill has that id, the given rid is returned
// unchanged. An unknown rid also comes back as it is. Just one step is taken: the holder is not
// looked up for a holder of its own.
qint64 BillDetailSheet::shownRid(qint64 rid)
{
    const std::optional<BillBean> bill = BillController::instance().billOf(rid);
    if (!bill || !bill->isSubCombineBill())
        return rid;
    bool isId = false;
    const qint64 holder = bill->combine->toLongLong(&isId);
    return isId && BillController::instance().isBillExistByRid(holder) ? holder : rid;
}

// Example: an expense of 100 with a discount of 10, a refund of 30 and one combined part of 20
// with a discount of 5. total is 100 - 30 + 20 = 90, undiscounted is 110 + 25 = 135, and the sign
// is "-". Fee, refund and reimbursement bills skip the refund step, so nothing is taken off their
// own amount.
BillDetailAmount BillDetailSheet::amountOf(const BillBean &bill)
{
    BillDetailAmount result;
    double refunded = 0;
    if (bill.tid != SystemTid::fee && bill.tid != SystemTid::refund && bill.tid != SystemTid::reimbursement) {
        // Refunds in another currency count at the base-currency rates.
        refunded = BillDetailSections::refundedSum(bill);
    }
    const double own = bill.currencyAmountOrAmount();
    result.total = own - refunded;
    // On a transfer the discount field is left out of the sum, here and for the combined parts
    // below.
    result.undiscounted = own + (bill.income == BillKind::transfer ? 0.0 : bill.discount.value_or(0.0));
    for (const BillBean &part : bill.combineBills.value_or(QList<BillBean> {})) {
        const double value = part.currencyAmountOrAmount();
        result.total += value;
        result.undiscounted += value + (part.income == BillKind::transfer ? 0.0 : part.discount.value_or(0.0));
    }
    // Comes before the income and expense cases, so a bill kept out of statistics shows no sign
    // whatever its kind.
    const bool plain = bill.noStatistics.value_or(false) || bill.income == BillKind::transfer;
    if (plain) {
        result.tone = BillTone::plain;
    } else if (bill.income == BillKind::income) {
        result.sign = QStringLiteral("+");
        result.tone = BillTone::income;
    } else if (bill.income == BillKind::expense && std::abs(result.total) > kZero) {
        // An expense refunded beyond its cost turns into a gain: 50 with 80 refunded gives -30,
        // shown with "+" in the income tone. The total itself stays negative, so whoever prints it
        // beside the sign has to mind its own minus. An expense that comes to zero skips this
        // branch and keeps the default sign and tone.
        result.sign = result.total > 0 ? QStringLiteral("-") : QStringLiteral("+");
        result.tone = result.total > 0 ? BillTone::expense : BillTone::income;
    }
    result.currencyCode = bill.currencyCodeOrBaseCode();
    return result;
}

// Builds date, optional clock time and weekday in that order, joined by spaces. The date and
// weekday follow languageCode; the clock part is a fixed 24-hour HH:mm and is dropped at local
// midnight even when withHours is set.
QString BillDetailSheet::timeText(const QDateTime &time, bool withHours, const QString &languageCode)
{
    const QDateTime local = time.toLocalTime();
    QString text = formatDateSkeleton(local.date(), QStringLiteral("yMMMd"), languageCode);
    if (withHours && !isLocalMidnight(local))
        text += QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm"));
    return text + QLatin1Char(' ') + formatDateSkeleton(local.date(), QStringLiteral("E"), languageCode);
}

QString BillDetailSheet::paidTimeText(const QDateTime &time, bool withHours)
{
    return formatDate(time.toLocalTime(), withHours && !isLocalMidnight(time));
}

BillDetailSheet::BillDetailSheet(qint64 rid, Options options, QWidget *parent)
    : QWidget(parent)
    , rid_(rid)
    , options_(options)
{
    setObjectName(QStringLiteral("BillDetailSheet"));
    setFocusPolicy(Qt::ClickFocus);
    // The fold state of the member tile is stored as 1 or 0 under one key shared by all sheets, so
    // a change made in one sheet is what the next one starts with.
    memberExpansion_
        = new ExpandableController(KeyValueStore::instance().read(QString::fromLatin1(kMemberTileStateKey)) == 1, this);
    connect(memberExpansion_, &ExpandableController::expandedChanged, this, [](bool expanded) {
        KeyValueStore::instance().write(QString::fromLatin1(kMemberTileStateKey), expanded ? 1 : 0);
    });
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Gives the sheet a body before the stream has delivered anything: bill_ is still empty, so
    // this draws the empty view.
    rebuild();
    stream_ = BillController::instance().billOfAsStream(rid);
    stream_->listen(this, [this](const std::optional<BillBean> &bill) { onBill(bill); });
}

BillDetailSheet::~BillDetailSheet() = default;

// Opens the sheet either as a level of the responsive layout or, through the fallback, as a dialog
// of its own. Without a context the global navigator stands in; if that is missing too, nothing
// opens.
QCoro::Task<> BillDetailSheet::show(QWidget *context, qint64 rid, bool installmentTile, bool operatorEnable)
{
    if (!context)
        context = AppNavigator::global();
    if (!context)
        co_return;
    SizeLimits limits;
    limits.minWidth = 400;
    limits.maxWidth = 400;
    const QScreen *screen = context->screen();
    // At most 70 % of the usable screen height: 1000 gives 700. Without a screen a height of 800
    // is assumed, which gives 560.
    limits.maxHeight = (screen ? screen->availableGeometry().height() : 800) * 0.7;

    ResponsivePushOptions<QVariant> push;
    push.barrierDismissible = true;
    push.dialogConstraints = limits;
    // The fallback runs later, when the context may already be destroyed; the guarded pointer
    // turns that case into an empty result.
    const QPointer<QWidget> guard(context);
    push.fallback = [guard, rid, installmentTile, operatorEnable, limits]() -> QCoro::Task<std::optional<QVariant>> {
        if (!guard)
            co_return std::nullopt;
        Options options;
        options.installmentTile = installmentTile;
        options.operatorEnable = operatorEnable;
        auto *sheet = new BillDetailSheet(rid, options);
        const QPointer<BillDetailSheet> shown(sheet);
        // Set after construction because the closer needs the sheet's own pointer. It is held
        // weakly, so a late call on a destroyed sheet does nothing.
        sheet->options_.hostPopupCloser = [shown] {
            if (shown)
                closeZyDialog(shown, std::nullopt);
        };
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        dialog.barrierDismissible = true;
        dialog.constraints = limits;
        co_return co_await showZyDialog(guard, sheet, dialog);
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        context,
        [rid, installmentTile, operatorEnable](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            Options options;
            options.installmentTile = installmentTile;
            options.operatorEnable = operatorEnable;
            options.isDialog = isDialog;
            options.level = level;
            options.hostPopupCloser = std::move(close);
            return new BillDetailSheet(rid, options);
        },
        std::move(push));
}

// Opens on top of this sheet and hands on its installmentTile setting, while operatorEnable is
// chosen by the caller for the new bill.
QCoro::Task<> BillDetailSheet::pushBillDetail(qint64 rid, bool operatorEnable)
{
    co_await show(this, rid, options_.installmentTile, operatorEnable);
}

// A sheet with a level leaves by popping that level, even though the layout gave it a closer as
// well. The closer serves a sheet without a level, which is the case for the plain dialog.
void BillDetailSheet::closeSheet()
{
    if (!options_.level) {
        if (options_.hostPopupCloser)
            options_.hostPopupCloser();
        return;
    }
    ResponsiveLayoutPush::popReturnAtNominalLevel(this, *options_.level);
}

void BillDetailSheet::onBill(const std::optional<BillBean> &bill)
{
    // Stored before the rebuild, since buildBody() reads bill_ and not an argument. An empty value
    // brings the empty view back.
    bill_ = bill;
    rebuild();
}

void BillDetailSheet::rebuild()
{
    // A rebuild after a write must not take the keyboard away: the control
    // that had it (an action, a row) gets it back in the new body.
    QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = body_ && focus && body_->isAncestorOf(focus);
    const QString focusName = hadFocus ? focus->objectName() : QString();
    if (body_) {
        // Deletion is deferred for two reasons: the rebuild may have been started by a widget
        // inside this body, and addSections() still moves reusable sections out of it. Deleting it
        // at once would destroy those sections before they could be taken over.
        body_->deleteLater();
        column_->removeWidget(body_);
    }
    buildBody();
    if (hadFocus) {
        // The old control is found again by object name, so focusable controls need names that are
        // stable and unique within the body. An unnamed one is not searched for, because a search
        // without a name matches any child.
        QWidget *same = focusName.isEmpty() ? nullptr : body_->findChild<QWidget *>(focusName);
        // Visibility is asked relative to the sheet: while the sheet itself is not yet on screen,
        // isVisible() would be false for each child. If the control is gone, hidden or takes no
        // focus, the sheet takes the focus itself.
        if (same && same->focusPolicy() != Qt::NoFocus && same->isVisibleTo(this))
            same->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
}

// Creates the new body_ and adds it to column_; the previous one has to be out of the layout by
// then, which rebuild() sees to.
void BillDetailSheet::buildBody()
{
    if (!bill_) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("暂无数据"));
        empty.height = 200;
        auto *view = new EmptyView(empty, this);
        view->setObjectName(QStringLiteral("BillDetailEmpty"));
        body_ = view;
        column_->addWidget(view);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BillDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    const int side = options_.isDialog ? 8 : 0;
    sections->setContentsMargins(side, 8, side, 8);
    sections->setSpacing(8);
    ZyCardOptions card;
    card.margin = QMargins();
    auto *main = new ZyCard(buildBasicInfo(*bill_), card, content);
    main->setObjectName(QStringLiteral("BillDetailMainCard"));
    sections->addWidget(main);
    addSections(sections, *bill_);
    // Takes up spare height, so that short content stays at the top instead of the cards being
    // stretched.
    sections->addStretch();
    scroll->setWidget(content);
    auto *thin = new ZyScrollConfiguration(scroll, nullptr);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("BillDetailBody"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    thin->setParent(body);
    // The scroll area gets all spare height and the action bar is added outside it, so the bar
    // stays in place while the cards scroll.
    bodyColumn->addWidget(thin, 1);
    // The old bar belongs to the body that is about to be deleted. Clearing the pointer here
    // matters for a sheet without operations, where no new bar replaces it.
    actionBar_ = nullptr;
    if (options_.operatorEnable) {
        if (QWidget *bar = buildBottomMenu(*bill_)) {
            bar->setParent(body);
            bodyColumn->addWidget(bar);
        }
    }
    body_ = body;
    column_->addWidget(body);
}

// Adds the linked-bill sections in a fixed order: fee, refunds, loan, split, relations. Each one
// is taken from sections_ when its key is unchanged and built otherwise.
void BillDetailSheet::addSections(QVBoxLayout *sections, const BillBean &bill)
{
    BillDetailSectionHost host;
    host.operatorEnable = options_.operatorEnable;
    host.level = options_.level;
    host.popupLayout = options_.isDialog;
    host.place = this;
    // The callbacks are copied into sections that can outlive this call and several rebuilds, so
    // they hold the sheet weakly and carry no reference to the bill.
    const QPointer<BillDetailSheet> self(this);
    host.openBill = [self](qint64 rid, bool operatorEnable) {
        if (self)
            self->pushBillDetail(rid, operatorEnable);
    };
    host.openSplit = [self] {
        if (self)
            self->onSplitBtn();
    };
    host.openRelations = [self] {
        if (self)
            self->onRelateBtn();
    };
    host.openLoan = [self](qint64 lid) {
        if (self)
            BillDetailSheetServices::instance().loanDetailPage(self, lid, self->options_.level);
    };
    ZyCardOptions card;
    card.margin = QMargins();
    // Most edits change the main card alone: a section whose linked bills
    // are as they were is moved into the new body instead of being built
    // again.
    const QString dark = ZyContextExtensions::isDarkAt(this) ? QStringLiteral("d") : QStringLiteral("l");
    const QString own = QString::fromStdString(bill.toJson().dump());
    const auto linked
        = [](const BillBean *other) { return other ? QString::fromStdString(other->toJson().dump()) : QString(); };
    QString refunds = linked(bill.relateBill.get());
    for (const BillBean &refund : bill.refundBills)
        refunds += linked(&refund);
    // The loan is keyed by these four values alone. If the loan card comes to show another loan
    // field, it has to join this text, or a change to it will leave the old card standing. The
    // name is filled in last, so a "%1" inside it is not taken for a place marker.
    const QString loan = bill.loan ? QStringLiteral("%1|%2|%3|%4")
                                         .arg(bill.loan->lid.value_or(0))
                                         .arg(bill.loan->loanType)
                                         .arg(bill.loan->amount)
                                         .arg(bill.loan->name)
                                   : QString();
    // Collects the sections in use this time and replaces sections_ at the end. A section that is
    // no longer built drops out of the cache, and its old widget goes down with the old body.
    QHash<QString, CachedSection> kept;
    const auto add
        = [&](const QString &name, const QString &inputs, bool framed, const std::function<QWidget *()> &build) {
              const QString key = dark + QLatin1Char('|') + inputs;
              QWidget *widget = nullptr;
              if (const auto cached = sections_.constFind(name);
                  cached != sections_.cend() && cached->key == key && cached->widget)
                  widget = cached->widget;
              if (!widget) {
                  QWidget *section = build();
                  // No linked records: nothing is added or cached, so the builder is asked again
                  // at the next rebuild.
                  if (!section)
                      return;
                  widget = section;
                  if (framed) {
                      auto *frame = new ZyCard(section, card);
                      frame->setObjectName(section->objectName() + QStringLiteral("Card"));
                      widget = frame;
                  }
              }
              // Adding a reused widget to this layout also gives it the new content as parent,
              // which saves it from the deletion of the old body.
              sections->addWidget(widget);
              kept.insert(name, CachedSection {key, widget});
          };
    // Inputs common to all five sections: whether operations are allowed, and the currency the
    // amounts are shown in.
    const QString mode = QStringLiteral("%1|%2").arg(options_.operatorEnable).arg(bill.currencyCodeOrBaseCode());
    add(QStringLiteral("fee"),
        mode + QString::number(bill.income) + QString::number(bill.tid.value_or(0)) + linked(bill.relateBill.get()),
        true, [&] { return BillDetailSections::buildFee(bill, host); });
    add(QStringLiteral("refunds"),
        mode + QString::number(bill.tid.value_or(0)) + QString::number(bill.canReimbursement.value_or(false)) + refunds,
        true, [&] { return BillDetailSections::buildRefunds(bill, host); });
    add(QStringLiteral("loan"), mode + loan, true, [&] { return BillDetailSections::buildLoan(bill, host); });
    // The split and relation totals follow the bill itself.
    add(QStringLiteral("split"), mode + own, true, [&] { return BillDetailSections::buildSplit(bill, host); });
    // Added without a card frame around it, unlike the four before.
    add(QStringLiteral("relations"), mode + own, false, [&] { return BillDetailSections::buildRelations(bill, host); });
    sections_ = std::move(kept);
}

// Turns the actions that apply to the bill into bar entries. The bar is returned without a parent;
// buildBody() gives it one.
QWidget *BillDetailSheet::buildBottomMenu(const BillBean &bill)
{
    const QList<BillDetailAction> actions
        = BillDetailActions::actionsOf(bill, canShowConfirmBnplPaid(bill), BillDetailActions::quickInstallmentEntry());
    QList<BillDetailMenuEntry> entries;
    const QPointer<BillDetailSheet> self(this);
    for (const BillDetailAction action : actions) {
        BillDetailMenuEntry entry;
        entry.action = action;
        entry.title = BillDetailActions::titleOf(action, bill);
        entry.icon = BillDetailActions::iconOf(action);
        entry.color = BillDetailActions::colorOf(action, this);
        // Captures the action and a weak pointer to the sheet, not the bill, so an entry does not
        // keep an outdated copy of it.
        entry.onTap = [self, action] {
            if (self)
                self->runAction(action);
        };
        // Copy is the one action with a long press; it runs the same action with the extra flag
        // set.
        if (action == BillDetailAction::copy) {
            entry.onLongPress = [self, action] {
                if (self)
                    self->runAction(action, true);
            };
        }
        entries.append(entry);
    }
    actionBar_ = new BillDetailActionBar(entries, options_.isDialog);
    return actionBar_;
}

// Needs operations enabled, payState 1 and a real amount clearly above zero: 5 passes, while
// 0.0000005 and -5 do not.
bool BillDetailSheet::canShowConfirmBnplPaid(const BillBean &bill) const
{
    if (!options_.operatorEnable || bill.payState != 1)
        return false;
    const double real = bill.realAmount();
    return std::abs(real) > kZero && real > 0;
}

// Copies the remark when the mouse is released on it. The watched widget must be named
// BillDetailRemark, have this sheet installed as its event filter and carry the text in its
// remarkText property; without that property an empty text would be copied. Returning true ends
// the event here, and everything else goes on to QWidget.
bool BillDetailSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QStringLiteral("BillDetailRemark")) {
        QApplication::clipboard()->setText(watched->property("remarkText").toString());
        showToast(translate(QStringLiteral("备注内容已复制到剪贴板")));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

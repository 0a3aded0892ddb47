#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/system_bill_edit_sheet.h"

#include "widgets/bill_photo_preview.h"
#include "widgets/sheet/bill_detail_actions.h"
#include "widgets/sheet/bill_detail_sections.h"
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/bill_split_sheet.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_attribute_writes.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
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
#include "widgets/color_palette.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/expandable_controller.h"
#include "widgets/member_tile.h"
#include "widgets/my_list_tile.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/bnpl_confirm_paid_dialog.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_image.h"
#include "widgets/zy_scroll_configuration.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kDetailPhotoSize = 64;

constexpr double kZero = 0.000001;
constexpr const char *kDefaultAvatar = "assets/images/def_user.png";

QColor plainText(const QWidget *place)
{
    return BillRowPainter::toneColor(BillTone::plain, place);
}

QColor secondaryText(const QWidget *place)
{
    return ZyContextExtensions::color54(place);
}

// A row of the main card: it lies on the card instead of a card of its own.
MyListTile *cardRow(MyListTileOptions options)
{
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    return new MyListTile(std::move(options));
}

// A row's value: an optional picture before a text of 15.
QWidget *trailingValue(QWidget *picture, const QString &text, const QWidget *place, double size = 15)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (picture) {
        picture->setParent(box);
        row->addWidget(picture);
    }
    QLabel *label = billDetailLabel(text, size, QFont::Normal, plainText(place), box);
    label->setObjectName(QStringLiteral("RowValue"));
    row->addWidget(label);
    return box;
}

QWidget *withDivider(QWidget *row, int indent)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *divider = new DividerLine(Qt::Horizontal, box);
    auto *line = new QWidget(box);
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(indent, 0, indent, 0);
    lineRow->addWidget(divider);
    column->addWidget(line);
    row->setParent(box);
    column->addWidget(row);
    box->setObjectName(row->objectName() + QStringLiteral("Slot"));
    return box;
}

QWidget *cashPicture(const std::optional<CashBean> &cash, double size)
{
    CashIconOptions options;
    options.cash = cash;
    options.size = size;
    auto *icon = new CashIcon(options);
    icon->setFixedSize(qRound(size), qRound(size));
    return icon;
}

QWidget *avatar(const std::optional<MemberBean> &member, double size)
{
    ZyImageOptions options;
    options.image = member ? member->avator() : std::nullopt;
    options.defaultImage = QString::fromLatin1(kDefaultAvatar);
    options.width = size;
    options.height = size;
    auto *image = new ZyImage(options);
    image->setFixedSize(qRound(size), qRound(size));
    return image;
}

MemberBean memberOrPlaceholder(qint64 mid)
{
    if (std::optional<MemberBean> member = MemberManager::instance().memberOf(mid))
        return *member;
    MemberBean placeholder;
    placeholder.name = QStringLiteral("？");
    return placeholder;
}

CommonGroupBean groupOrPlaceholder(std::optional<qint64> cmgid, qint64 type)
{
    if (std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(cmgid))
        return *group;
    CommonGroupBean placeholder;
    placeholder.type = type;
    placeholder.name = QStringLiteral("?");
    return placeholder;
}

bool isLocalMidnight(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return local.time() == QTime(0, 0);
}

QString cashTitle(const BillBean &bill)
{
    if (bill.income == BillKind::transfer)
        return QStringLiteral("转出账户");
    if (bill.income == BillKind::loan) {
        if (bill.tid == SystemTid::borrowed || bill.tid == SystemTid::collected)
            return QStringLiteral("收款账户");
        if (bill.tid == SystemTid::lent || bill.tid == SystemTid::repaid)
            return QStringLiteral("支出账户");
    }
    return QStringLiteral("账户");
}

// An expandable panel: a header row that opens and closes the lines under it.
QWidget *expandablePanel(const QString &objectName, QWidget *header, QWidget *lines)
{
    auto *panel = new QWidget;
    panel->setObjectName(objectName);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header->setParent(panel);
    column->addWidget(header);
    lines->setParent(panel);
    lines->setVisible(false);
    column->addWidget(lines);
    return panel;
}

// The choices after a plan was made from the bill: delete it, or keep it at 0.
QVariantList installmentQuestionItems()
{
    QVariantMap remove;
    remove.insert(QStringLiteral("title"), translate(QStringLiteral("删除")));
    remove.insert(QStringLiteral("value"), 0);
    remove.insert(QStringLiteral("color"), QColor::fromRgba(0xFFF44336));
    QVariantMap keep;
    keep.insert(QStringLiteral("title"), translate(QStringLiteral("保留(金额设为 0)")));
    keep.insert(QStringLiteral("value"), 1);
    return {remove, keep};
}

void comingSoon(const QString &what)
{
    logInfo(QStringLiteral("%1 asked for; not available yet").arg(what), QStringLiteral("BillDetail"));
    showToast(translate(QStringLiteral("该功能即将推出")));
}

} // namespace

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

bool BillDetailAmount::showsUndiscounted() const
{
    return std::abs(undiscounted - total) > kZero;
}

qint64 BillDetailSheet::shownRid(qint64 rid)
{
    const std::optional<BillBean> bill = BillController::instance().billOf(rid);
    if (!bill || !bill->isSubCombineBill())
        return rid;
    bool isId = false;
    const qint64 holder = bill->combine->toLongLong(&isId);
    return isId && BillController::instance().isBillExistByRid(holder) ? holder : rid;
}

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
    result.undiscounted = own + (bill.income == BillKind::transfer ? 0.0 : bill.discount.value_or(0.0));
    for (const BillBean &part : bill.combineBills.value_or(QList<BillBean> {})) {
        const double value = part.currencyAmountOrAmount();
        result.total += value;
        result.undiscounted += value + (part.income == BillKind::transfer ? 0.0 : part.discount.value_or(0.0));
    }
    const bool plain = bill.noStatistics.value_or(false) || bill.income == BillKind::transfer;
    if (plain) {
        result.tone = BillTone::plain;
    } else if (bill.income == BillKind::income) {
        result.sign = QStringLiteral("+");
        result.tone = BillTone::income;
    } else if (bill.income == BillKind::expense && std::abs(result.total) > kZero) {
        result.sign = result.total > 0 ? QStringLiteral("-") : QStringLiteral("+");
        result.tone = result.total > 0 ? BillTone::expense : BillTone::income;
    }
    result.currencyCode = bill.currencyCodeOrBaseCode();
    return result;
}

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
    memberExpansion_
        = new ExpandableController(KeyValueStore::instance().read(QString::fromLatin1(kMemberTileStateKey)) == 1, this);
    connect(memberExpansion_, &ExpandableController::expandedChanged, this, [](bool expanded) {
        KeyValueStore::instance().write(QString::fromLatin1(kMemberTileStateKey), expanded ? 1 : 0);
    });
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    rebuild();
    stream_ = BillController::instance().billOfAsStream(rid);
    stream_->listen(this, [this](const std::optional<BillBean> &bill) { onBill(bill); });
}

BillDetailSheet::~BillDetailSheet() = default;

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
    limits.maxHeight = (screen ? screen->availableGeometry().height() : 800) * 0.7;

    ResponsivePushOptions<QVariant> push;
    push.barrierDismissible = true;
    push.dialogConstraints = limits;
    const QPointer<QWidget> guard(context);
    push.fallback = [guard, rid, installmentTile, operatorEnable, limits]() -> QCoro::Task<std::optional<QVariant>> {
        if (!guard)
            co_return std::nullopt;
        Options options;
        options.installmentTile = installmentTile;
        options.operatorEnable = operatorEnable;
        auto *sheet = new BillDetailSheet(rid, options);
        const QPointer<BillDetailSheet> shown(sheet);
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

QCoro::Task<> BillDetailSheet::pushBillDetail(qint64 rid, bool operatorEnable)
{
    co_await show(this, rid, options_.installmentTile, operatorEnable);
}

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
        body_->deleteLater();
        column_->removeWidget(body_);
    }
    buildBody();
    if (hadFocus) {
        QWidget *same = focusName.isEmpty() ? nullptr : body_->findChild<QWidget *>(focusName);
        if (same && same->focusPolicy() != Qt::NoFocus && same->isVisibleTo(this))
            same->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
}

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
    sections->addStretch();
    scroll->setWidget(content);
    auto *thin = new ZyScrollConfiguration(scroll, nullptr);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("BillDetailBody"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    thin->setParent(body);
    bodyColumn->addWidget(thin, 1);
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

void BillDetailSheet::addSections(QVBoxLayout *sections, const BillBean &bill)
{
    BillDetailSectionHost host;
    host.operatorEnable = options_.operatorEnable;
    host.level = options_.level;
    host.popupLayout = options_.isDialog;
    host.place = this;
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
    const QString loan = bill.loan ? QStringLiteral("%1|%2|%3|%4")
                                         .arg(bill.loan->lid.value_or(0))
                                         .arg(bill.loan->loanType)
                                         .arg(bill.loan->amount)
                                         .arg(bill.loan->name)
                                   : QString();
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
                  if (!section)
                      return;
                  widget = section;
                  if (framed) {
                      auto *frame = new ZyCard(section, card);
                      frame->setObjectName(section->objectName() + QStringLiteral("Card"));
                      widget = frame;
                  }
              }
              sections->addWidget(widget);
              kept.insert(name, CachedSection {key, widget});
          };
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
    add(QStringLiteral("relations"), mode + own, false, [&] { return BillDetailSections::buildRelations(bill, host); });
    sections_ = std::move(kept);
}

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
        entry.onTap = [self, action] {
            if (self)
                self->runAction(action);
        };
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

QWidget *BillDetailSheet::buildBasicInfo(const BillBean &bill)
{
    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("BillDetailBasicInfo"));
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto add = [column](QWidget *row) {
        if (row)
            column->addWidget(row);
    };
    add(buildBase(bill));
    add(buildBnplStatus(bill));
    add(buildBook(bill));
    if (bill.combineBills && !bill.combineBills->isEmpty()) {
        add(buildCombine(bill));
    } else {
        add(buildFromCash(bill));
        add(buildToCash(bill));
    }
    add(buildToMember(bill));
    add(buildPayer(bill));
    add(buildMerchant(bill));
    add(buildContact(bill));
    if (options_.installmentTile)
        add(buildInstallment(bill));
    add(buildOperateInfo(bill));
    return info;
}

QWidget *BillDetailSheet::buildBase(const BillBean &bill)
{
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("BillDetailHeader"));
    auto *column = new QVBoxLayout(base);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    column->addLayout(top);

    const BillTypeBean type = BillTypeManager::instance().typeOfTid(bill.tid.value_or(0));
    BillTypeIconOptions iconOptions;
    iconOptions.type = type;
    iconOptions.size = 48;
    iconOptions.decoration = 2;
    auto *icon = new BillTypeIcon(iconOptions);
    auto *iconTap = new ZyGestureDetector(
        icon, [this] { onTypeIconTap(); }, HitTestBehavior::opaque, base);
    iconTap->setObjectName(QStringLiteral("BillDetailTypeIcon"));
    iconTap->setFocusRingRadius(24);
    top->addWidget(iconTap, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    QLabel *name = billDetailLabel(type.fullname(), 15, QFont::DemiBold, plainText(this), base);
    name->setObjectName(QStringLiteral("BillDetailTypeName"));
    middle->addWidget(name);
    if (bill.isShare() && (bill.unsync == 1 || type.del == 3)) {
        const bool invalid = type.del == 3;
        middle->addWidget(billDetailLabel(
            invalid ? translate(QStringLiteral("分类无效，请修改分类")) : translate(QStringLiteral("未同步")), 9,
            QFont::DemiBold, invalid ? ThemeColor(AppTheme::googleRed()) : ThemeColor(secondaryText), base));
    }
    auto *labels = new QWidget(base);
    labels->setObjectName(QStringLiteral("BillDetailLabels"));
    auto *wrap = new WrapLayout(labels, 4, 4);
    QList<std::pair<QString, QColor>> chips;
    if (const std::optional<CommonGroupBean> project
        = bill.reimburseGroup ? CommonGroupManager::instance().groupOf(bill.reimburseGroup) : std::nullopt)
        chips.append({translate(QStringLiteral("项目-")) + project->name, QColor::fromRgba(0xFFFF9800)});
    if (bill.canReimbursement.value_or(false) && !bill.hasBaoxiao())
        chips.append({translate(QStringLiteral("待报销")), QColor::fromRgba(0xFF9E9E9E)});
    for (const TagBean &tag : bill.tagList.value_or(QList<TagBean> {}))
        chips.append({tag.name, tag.color.value_or(ZyContextExtensions::tintColor(this))});
    for (const auto &[text, color] : chips)
        wrap->addWidget(new BillDetailChip(text, color, 10, QFont::Normal, labels));
    labels->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    labels->setVisible(!chips.isEmpty());
    middle->addWidget(labels);
    top->addLayout(middle, 1);
    top->addWidget(buildAmount(bill), 0, Qt::AlignTop);

    const QStringList photos = bill.photoUrls();
    const bool hasRemark = bill.remark && !bill.remark->isEmpty();
    if (hasRemark || !photos.isEmpty()) {
        auto *box = new QWidget(base);
        box->setObjectName(QStringLiteral("BillDetailRemarkBox"));
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window,
                         AppTheme::instance().installed().dark ? QColor(255, 255, 255, 20) : QColor::fromRgb(0xF7F7F7));
        box->setPalette(palette);
        auto *boxLayout = photos.size() >= 2 ? static_cast<QBoxLayout *>(new QVBoxLayout(box))
                                             : static_cast<QBoxLayout *>(new QHBoxLayout(box));
        boxLayout->setContentsMargins(8, 8, 8, 8);
        boxLayout->setSpacing(8);
        QLabel *remark = billDetailLabel(bill.remark.value_or(QString()), 13, QFont::Normal, plainText(this), box);
        remark->setObjectName(QStringLiteral("BillDetailRemark"));
        remark->setWordWrap(true);
        remark->setCursor(Qt::PointingHandCursor);
        const QString text = bill.remark.value_or(QString());
        remark->installEventFilter(this);
        remark->setProperty("remarkText", text);
        boxLayout->addWidget(remark, 1);
        if (!photos.isEmpty())
            boxLayout->addWidget(buildPhotoRow(bill, box));
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(52, 8, 0, 0);
        indent->addWidget(box);
        column->addLayout(indent);
    }
    const QDateTime time = bill.billTime.value_or(bill.createTime.value_or(Clock::now()));
    const BillCardSettings settings = billCardSettings();
    QLabel *timeLabel = billDetailLabel(timeText(time, settings.billTime, settings.languageCode), 12, QFont::Normal,
                                        secondaryText, base);
    timeLabel->setObjectName(QStringLiteral("BillDetailTime"));
    timeLabel->setAlignment(Qt::AlignRight);
    timeLabel->setContentsMargins(0, 4, 0, 0);
    column->addWidget(timeLabel);
    return base;
}

QWidget *BillDetailSheet::buildPhotoRow(const BillBean &bill, QWidget *parent)
{
    auto *strip = new BillPhotoPreview(bill.photoUrls(), kDetailPhotoSize, QString(), parent);
    strip->setObjectName(QStringLiteral("BillDetailPhotoRow"));
    return strip;
}

QWidget *BillDetailSheet::buildAmount(const BillBean &bill)
{
    const BillDetailAmount amount = amountOf(bill);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("BillDetailAmount"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *line
        = billDetailLabel(amount.sign + NumExtension::numCurrencyWithCode(std::abs(amount.total), amount.currencyCode),
                          24, QFont::DemiBold, BillRowPainter::toneColor(amount.tone, this), box);
    line->setObjectName(QStringLiteral("BillDetailTotal"));
    line->setAlignment(Qt::AlignRight);
    column->addWidget(line);
    if (amount.showsUndiscounted()) {
        QLabel *struck = billDetailLabel(
            QLatin1Char(' ') + NumExtension::numCurrencyWithCode(amount.undiscounted, amount.currencyCode)
                + QLatin1Char(' '),
            14, QFont::DemiBold, secondaryText, box);
        QFont font = struck->font();
        font.setStrikeOut(true);
        struck->setFont(font);
        struck->setObjectName(QStringLiteral("BillDetailUndiscounted"));
        struck->setAlignment(Qt::AlignRight);
        column->addWidget(struck);
    }
    return box;
}

QWidget *BillDetailSheet::buildBnplStatus(const BillBean &bill)
{
    if (bill.payState != 1 && bill.payState != 2)
        return nullptr;
    std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.bnplPreCid);
    if (!cash)
        cash = CashManager::instance().cashOfOrNull(bill.cid);
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    titleRow->addWidget(
        billDetailLabel(translate(QStringLiteral("先用后付")), 15, QFont::Normal, plainText(this), title));
    if (bill.payState == 2) {
        auto *chip = new BillDetailChip(translate(QStringLiteral("已支付")), AppTheme::googleGreen(), 12,
                                        QFont::DemiBold, title);
        chip->setObjectName(QStringLiteral("BillDetailPaidChip"));
        titleRow->addWidget(chip);
    }
    titleRow->addStretch();
    MyListTileOptions row;
    row.titleWidget = title;
    if (bill.bnplPaidTime) {
        row.subtitle = translate(QStringLiteral("实际支付时间")) + QStringLiteral("：")
            + paidTimeText(*bill.bnplPaidTime, billCardSettings().billTime);
    }
    if (cash)
        row.trailing = trailingValue(cashPicture(cash, 18), CashDates::nameDesc(*cash), this);
    const bool canConfirm = canShowConfirmBnplPaid(bill);
    row.showArrow = canConfirm;
    if (canConfirm)
        row.onTap = [this] { onConfirmBnplPaid(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailBnplRow"));
    return withDivider(tile, 12);
}

bool BillDetailSheet::canShowConfirmBnplPaid(const BillBean &bill) const
{
    if (!options_.operatorEnable || bill.payState != 1)
        return false;
    const double real = bill.realAmount();
    return std::abs(real) > kZero && real > 0;
}

QWidget *BillDetailSheet::buildBook(const BillBean &bill)
{
    if (!bill.bid)
        return nullptr;
    const BillBookBean book = BookManager::instance().bookOf(*bill.bid);
    BookCoverOptions cover;
    cover.book = book;
    cover.width = 21;
    cover.height = 24;
    cover.radius = 3;
    auto *picture = new BookCover(cover);
    picture->setFixedSize(21, 24);
    MyListTileOptions row;
    row.title = translate(QStringLiteral("账本"));
    row.trailing = trailingValue(picture, book.name, this);
    row.borderRadius = CornerRadii {0, 0, 8, 8};
    const bool tappable = !bill.isShare() && options_.operatorEnable && !(bill.extend3 && !bill.extend3->isEmpty());
    row.showArrow = tappable;
    if (tappable)
        row.onTap = [this] { onBookTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailBookRow"));
    return withDivider(tile, 0);
}

QWidget *BillDetailSheet::buildCombine(const BillBean &bill)
{
    auto *lines = new QWidget;
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<BillBean> parts {bill};
    parts.append(*bill.combineBills);
    for (const BillBean &part : parts) {
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(part.cid);
        auto *line = new QWidget(lines);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(6);
        row->addWidget(cashPicture(cash, 24));
        row->addWidget(billDetailLabel(cash ? CashDates::nameDesc(*cash) : QStringLiteral("?"), 14, QFont::Normal,
                                       plainText(this), line));
        row->addStretch();
        if (part.discount.value_or(0) > 0) {
            row->addWidget(
                billDetailLabel(translateArgs(QStringLiteral("(优惠 %s)"),
                                              {NumExtension::numCurrencyWithCode(*part.discount, part.discountCode())}),
                                10, QFont::DemiBold, secondaryText, line));
        }
        const QString code = cash ? BillAttributeWrites::cashCurrencyCode(*cash) : part.payCodeOrBaseCode();
        row->addWidget(billDetailLabel(NumExtension::numCurrencyWithCode(part.payAmountOrAmount(), code), 14,
                                       QFont::Normal, plainText(this), line));
        column->addWidget(new DividerLine(Qt::Horizontal, lines));
        column->addWidget(line);
    }
    const QPointer<QWidget> shownLines = lines;
    MyListTileOptions header;
    header.title = translate(QStringLiteral("账户"));
    header.trailing = trailingValue(nullptr, translate(QStringLiteral("[组合付款]")), this);
    header.showArrow = true;
    header.onTap = [shownLines] {
        if (shownLines)
            shownLines->setVisible(!shownLines->isVisible());
    };
    auto *headerTile = cardRow(header);
    headerTile->setObjectName(QStringLiteral("BillDetailCombineHeader"));
    return expandablePanel(QStringLiteral("BillDetailCombinePanel"), headerTile, lines);
}

QWidget *BillDetailSheet::buildFromCash(const BillBean &bill)
{
    if (bill.payState == 1 || bill.payState == 2)
        return nullptr;
    if (bill.income == BillKind::loan && bill.cid)
        return nullptr;
    if (bill.income != BillKind::transfer && bill.income != BillKind::loan && !bill.cid)
        return nullptr;
    const QString title = translate(cashTitle(bill));
    MyListTileOptions row;
    row.title = title;
    if (!bill.cid) {
        row.trailing = trailingValue(nullptr, QStringLiteral(" / "), this);
    } else {
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.cid);
        row.trailing
            = trailingValue(cashPicture(cash, 20), cash ? CashDates::nameDesc(*cash) : QStringLiteral("?"), this);
    }
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onFromCashTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailFromCashRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildToCash(const BillBean &bill)
{
    if (bill.income != BillKind::transfer && !bill.toCid)
        return nullptr;
    MyListTileOptions row;
    row.title = translate(bill.income == BillKind::transfer ? QStringLiteral("转入账户") : QStringLiteral("账户"));
    if (!bill.toCid) {
        row.trailing = trailingValue(nullptr, QStringLiteral(" / "), this);
    } else {
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.toCid);
        row.trailing = trailingValue(cashPicture(cash, 20),
                                     cash ? CashDates::nameDesc(*cash) : translate(QStringLiteral("无账户")), this);
    }
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onToCashTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailToCashRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildToMember(const BillBean &bill)
{
    if (!bill.members || bill.members->members.isEmpty())
        return nullptr;
    MemberTileOptions options;
    options.members = *bill.members;
    options.income = bill.income;
    options.expandable = true;
    if (bill.isShare())
        options.sBid = bill.sBid;
    options.editable = !bill.isShare() && options_.operatorEnable;
    options.controller = memberExpansion_;
    options.onChanged = [this](std::optional<BillMembers> members) { onMembersChanged(std::move(members)); };
    auto *tile = new MemberTile(options);
    tile->setObjectName(QStringLiteral("BillDetailMembersRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildPayer(const BillBean &bill)
{
    const qint64 mid = bill.payerMid();
    if (mid == 0)
        return nullptr;
    const MemberBean member = memberOrPlaceholder(mid);
    MyListTileOptions row;
    row.title = translate(bill.income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
    row.trailing = trailingValue(avatar(member, 24), member.name, this);
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onPayerTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailPayerRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildMerchant(const BillBean &bill)
{
    if (!bill.merchantId)
        return nullptr;
    const CommonGroupBean merchant = groupOrPlaceholder(bill.merchantId, 4);
    MyListTileOptions row;
    row.title = translate(QStringLiteral("商家"));
    row.trailing = trailingValue(nullptr, merchant.name, this);
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onMerchantTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailMerchantRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildContact(const BillBean &bill)
{
    if (!bill.contact)
        return nullptr;
    const CommonGroupBean contact = groupOrPlaceholder(bill.contact, 2);
    ZyImageOptions image;
    image.width = 24;
    image.height = 24;
    image.text = contact.name;
    image.textBackgroundColor = ColorPalette::staticColorWithId(contact.cmgid.value_or(0));
    auto *picture = new ZyImage(image);
    picture->setFixedSize(24, 24);
    // The contact's own name opens its page, also on a read-only sheet.
    MyListTileOptions name;
    name.leading = picture;
    name.title = contact.name;
    name.padding = QMargins(4, 0, 4, 0);
    name.height = 36;
    name.onTap = [this] { onContactNameTap(); };
    auto *nameTile = cardRow(name);
    nameTile->setObjectName(QStringLiteral("BillDetailContactName"));
    MyListTileOptions row;
    row.title = translate(QStringLiteral("联系人"));
    row.trailing = nameTile;
    row.showArrow = options_.operatorEnable;
    if (options_.operatorEnable)
        row.onTap = [this] { onContactTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailContactRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildInstallment(const BillBean &bill)
{
    if (!bill.insId)
        return nullptr;
    MyListTileOptions row;
    row.title = translate(QStringLiteral("分期"));
    if (bill.insPeriod && bill.insPeriod->size() >= 2)
        row.trailing = trailingValue(
            nullptr, translateArgs(QStringLiteral("共 %s 期"), {QString::number(bill.insPeriod->at(1))}), this);
    row.showArrow = true;
    row.onTap = [this] { onInstallmentTap(); };
    auto *tile = cardRow(row);
    tile->setObjectName(QStringLiteral("BillDetailInstallmentRow"));
    return withDivider(tile, 12);
}

QWidget *BillDetailSheet::buildOperateInfo(const BillBean &bill)
{
    const std::optional<MemberBean> creator = MemberManager::instance().memberOf(bill.creator.value_or(0));
    const std::optional<MemberBean> updater = MemberManager::instance().memberOf(bill.updator.value_or(0));
    if (!creator && !updater)
        return nullptr;
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("BillDetailLogLines"));
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(12, 0, 12, 8);
    column->setSpacing(0);
    const auto addLine = [&](const MemberBean &member, const QString &label, const QDateTime &time) {
        auto *line = new QWidget(lines);
        line->setFixedHeight(32);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(avatar(member, 24));
        row->addWidget(billDetailLabel(member.name, 12, QFont::Normal, plainText(this), line));
        row->addStretch();
        row->addWidget(billDetailLabel(translate(label) + QStringLiteral("  ")
                                           + time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                                       12, QFont::Normal, secondaryText, line));
        column->addWidget(line);
    };
    if (creator && bill.createTime)
        addLine(*creator, QStringLiteral("创建于"), *bill.createTime);
    if (updater && bill.modifyTime)
        addLine(*updater, QStringLiteral("修改于"), *bill.modifyTime);
    const QPointer<QWidget> shownLines = lines;
    MyListTileOptions header;
    header.title = translate(QStringLiteral("操作日志"));
    header.showArrow = true;
    header.onTap = [shownLines] {
        if (shownLines)
            shownLines->setVisible(!shownLines->isVisible());
    };
    auto *headerTile = cardRow(header);
    headerTile->setObjectName(QStringLiteral("BillDetailLogHeader"));
    return withDivider(expandablePanel(QStringLiteral("BillDetailLog"), headerTile, lines), 12);
}

void BillDetailSheet::reportFailure(const std::exception &error)
{
    logError(QStringLiteral("bill detail edit failed"), error);
    const auto *app = dynamic_cast<const AppException *>(&error);
    showToast(app ? translate(app->message()) : translate(QStringLiteral("保存失败")));
}

QCoro::Task<> BillDetailSheet::onBookTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    if (bill_->isShare()) {
        showToast(translate(QStringLiteral("共享账本的账单不支持切换账本")));
        co_return;
    }
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<BillBookBean> book = co_await BillDetailSheetServices::instance().chooseBook(
        this, BookManager::instance().bookOf(bill_->bid.value_or(0)));
    if (!guard || !bill_ || !book || !book->bid || book->bid == bill_->bid)
        co_return;
    try {
        BillAttributeWrites::moveToBook(*bill_, *book->bid);
        showToast(translateArgs(QStringLiteral("账单已转移至%s"), {book->name}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onFromCashTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    if (bill_->insId && bill_->income != BillKind::transfer) {
        showToast(translate(QStringLiteral("分期账单不能修改账户，请在分期中修改")));
        co_return;
    }
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = !bill_->isShare();
    inputs.mustChoose = bill_->income == BillKind::loan;
    inputs.bid = bill_->bid.value_or(0);
    const QString title = translate(cashTitle(*bill_));
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CashBean> cash = co_await BillDetailSheetServices::instance().chooseCash(this, inputs);
    if (!guard || !bill_ || !cash || !cash->cid)
        co_return;
    BillBean bill = *bill_;
    if (bill.income == BillKind::transfer && cash->cid == bill.toCid) {
        showToast(translate(QStringLiteral("转入转出不能为同一个账户")));
        co_return;
    }
    // The amounts were paid in the payment currency; another account's
    // currency would leave them in the wrong one.
    if (bill.cid && BillAttributeWrites::cashCurrencyCode(*cash) != bill.payCodeOrBaseCode()) {
        showToast(translate(QStringLiteral("币种不同，请通过编辑修改账户")));
        co_return;
    }
    bill.cid = cash->cid;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {title}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onToCashTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = !bill_->isShare();
    inputs.mustChoose = bill_->income == BillKind::loan;
    inputs.bid = bill_->isShare() ? bill_->bid.value_or(0) : 0;
    const QString title
        = translate(bill_->income == BillKind::transfer ? QStringLiteral("转入账户") : QStringLiteral("账户"));
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CashBean> cash = co_await BillDetailSheetServices::instance().chooseCash(this, inputs);
    if (!guard || !bill_ || !cash || !cash->cid || cash->cid == bill_->toCid)
        co_return;
    BillBean bill = *bill_;
    if (bill.income == BillKind::transfer && cash->cid == bill.cid) {
        showToast(translate(QStringLiteral("转入转出不能为同一个账户")));
        co_return;
    }
    // The received side is kept in the bill's currency.
    if (bill.toCid && BillAttributeWrites::cashCurrencyCode(*cash) != bill.currencyCodeOrBaseCode()) {
        showToast(translate(QStringLiteral("币种不同，请通过编辑修改账户")));
        co_return;
    }
    bill.toCid = cash->cid;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {title}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

void BillDetailSheet::onMembersChanged(std::optional<BillMembers> members)
{
    if (!bill_ || !options_.operatorEnable)
        return;
    BillBean bill = *bill_;
    bill.members = std::move(members);
    try {
        BillAttributeWrites::saveMembers(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("成员"))}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onPayerTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    const QString title
        = translate(bill_->income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
    const bool mustChoose = bill_->book().bookType == 1;
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<MemberBean> member = co_await BillDetailSheetServices::instance().chooseMember(
        this, bill_->sBid, bill_->payerMid(), title, mustChoose);
    if (!guard || !bill_ || !member || member->mid.value_or(0) == bill_->payerMid())
        co_return;
    try {
        BillAttributeWrites::savePayer(*bill_, member->mid.value_or(0));
        if (bill_->isShare())
            ShareBookManager::instance().throttleSyncBill();
        showToast(translateArgs(QStringLiteral("%s已更改"), {title}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onMerchantTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CommonGroupBean> merchant
        = co_await BillDetailSheetServices::instance().chooseMerchant(this, bill_->merchantId);
    if (!guard || !bill_ || !merchant)
        co_return;
    const std::optional<qint64> chosen
        = merchant->cmgid.value_or(0) < 1 ? std::nullopt : std::optional<qint64>(merchant->cmgid);
    if (chosen == bill_->merchantId)
        co_return;
    BillBean bill = *bill_;
    bill.merchantId = chosen;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("商家"))}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onContactTap()
{
    if (!bill_ || !options_.operatorEnable)
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    const std::optional<CommonGroupBean> contact
        = co_await BillDetailSheetServices::instance().chooseContact(this, bill_->contact);
    if (!guard || !bill_ || !contact)
        co_return;
    const std::optional<qint64> chosen
        = contact->cmgid.value_or(0) < 1 ? std::nullopt : std::optional<qint64>(contact->cmgid);
    if (chosen == bill_->contact)
        co_return;
    BillBean bill = *bill_;
    bill.contact = chosen;
    try {
        BillController::instance().createOrUpdateBill(bill);
        showToast(translateArgs(QStringLiteral("%s已更改"), {translate(QStringLiteral("联系人"))}));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

void BillDetailSheet::onContactNameTap()
{
    if (bill_ && bill_->contact)
        BillDetailSheetServices::instance().contactPage(this, *bill_->contact);
}

void BillDetailSheet::onInstallmentTap()
{
    if (bill_ && bill_->insId)
        BillDetailSheetServices::instance().installmentDetailPage(this, *bill_->insId);
}

QCoro::Task<> BillDetailSheet::onConfirmBnplPaid()
{
    if (!bill_ || !canShowConfirmBnplPaid(*bill_))
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill_->bnplPreCid);
    if (!cash) {
        CashChooseSheet::Inputs inputs;
        inputs.localOnly = !bill_->isShare();
        inputs.mustChoose = true;
        inputs.bid = bill_->bid.value_or(0);
        cash = co_await BillDetailSheetServices::instance().chooseCash(this, inputs);
        if (!guard || !bill_)
            co_return;
    }
    if (!cash || !cash->cid)
        co_return;
    const std::optional<QDateTime> time = co_await BillDetailSheetServices::instance().confirmPaidTime(
        this, bill_->bnplPaidTime.value_or(Clock::now()));
    if (!guard || !bill_ || !time)
        co_return;
    try {
        BillAttributeWrites::confirmBnplPaid(*bill_, *cash, *time, coreSettings().currencyEnable());
        showToast(translate(QStringLiteral("操作成功")));
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

void BillDetailSheet::onTypeIconTap()
{
    if (!bill_)
        return;
    BillQueryFilter filter;
    if (bill_->bid)
        filter.bids = {*bill_->bid};
    if (bill_->tid)
        filter.tids = {*bill_->tid};
    filter.includeSubType = true;
    const bool showAll = bill_->tid == SystemTid::refund || bill_->tid == SystemTid::reimbursement;
    BillDetailSheetServices::instance().openBillList(this, std::move(filter), showAll);
}

void BillDetailSheet::runAction(BillDetailAction action, bool longPress)
{
    if (!bill_)
        return;
    if (BillDetailActions::needsOperatorEnable(action) && !options_.operatorEnable)
        return;
    switch (action) {
    case BillDetailAction::edit:
        onEditBtn();
        return;
    case BillDetailAction::confirmPaid:
        onConfirmBnplPaid();
        return;
    case BillDetailAction::remove:
        onDelBtn();
        return;
    case BillDetailAction::copy:
        onCopyBtn(longPress);
        return;
    case BillDetailAction::refund:
        onRefundBtn();
        return;
    case BillDetailAction::installment:
        onInstallmentBtn();
        return;
    case BillDetailAction::split:
        onSplitBtn();
        return;
    case BillDetailAction::splitDetails:
        onSplitDetails();
        return;
    case BillDetailAction::relate:
        onRelateBtn();
        return;
    }
}

QCoro::Task<> BillDetailSheet::onEditBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    const BillBean bill = *bill_;
    BillDetailSheetServices &services = BillDetailSheetServices::instance();
    const QPointer<BillDetailSheet> guard(this);
    const qint64 tid = bill.tid.value_or(0);
    if (tid == SystemTid::borrowed || tid == SystemTid::lent) {
        co_await services.loanAddPage(this, bill, options_.level);
        co_return;
    }
    if (tid == SystemTid::collected || tid == SystemTid::repaid) {
        co_await services.loanPayPage(this, bill, options_.level);
        co_return;
    }
    if (bill.insId && bill.insPeriod && !bill.insPeriod->isEmpty()) {
        const QString title = translateArgs(QStringLiteral("第 %s 期"), {QString::number(bill.insPeriod->first())});
        const std::optional<BillBean> edited = co_await services.installmentBillTemplate(this, bill, title);
        if (!guard || !edited)
            co_return;
        try {
            BillAttributeWrites::saveWithLinks(*edited);
        } catch (const std::exception &error) {
            reportFailure(error);
        }
        co_return;
    }
    const bool systemType = !BillDetailActions::isOrdinaryType(bill) && bill.tid.has_value();
    const bool followsSplit = tid == 498 || tid == 510 || tid == 511;
    if (systemType && !followsSplit) {
        if (tid == SystemTid::fee || tid == SystemTid::refund || tid == SystemTid::reimbursement) {
            const std::optional<BillBean> origin = bill.originBill();
            if (!origin)
                co_return;
            if (tid == SystemTid::fee)
                co_await services.editBill(this, *origin, false);
            else
                co_await services.refundPage(this, *origin, bill, options_.level);
            co_return;
        }
        co_await editSystemBill(bill);
        co_return;
    }
    if (bill.splitted.value_or(false)) {
        if (!bill.splitFrom) {
            co_await services.splitEditDialog(this, bill, bill, options_.level);
            co_return;
        }
        BillBean part = bill;
        part.loadSplitRelation();
        if (!part.splitParent) {
            showToast(translate(QStringLiteral("父账单不存在")));
            co_return;
        }
        co_await services.splitEditDialog(this, *part.splitParent, part, options_.level);
        co_return;
    }
    const BillDetailEditOutcome outcome = co_await services.editBill(this, bill, false);
    if (guard && outcome.deleted)
        closeSheet();
}

QCoro::Task<> BillDetailSheet::editSystemBill(BillBean bill)
{
    const QPointer<BillDetailSheet> guard(this);
    std::optional<BillBean> edited
        = co_await BillDetailSheetServices::instance().editSystemBill(this, bill, bill.income != BillKind::transfer);
    if (!guard || !edited)
        co_return;
    // Only pictures picked in that sheet are uploaded; references the bill
    // already carried stay as they are.
    BillImageMixin images;
    try {
        const std::optional<QStringList> earlier
            = bill.photoUrls().isEmpty() ? std::nullopt : std::optional<QStringList>(bill.photoUrls());
        edited->photos = co_await images.uploadImages(edited->photoUrls(), earlier, edited->bid);
    } catch (const std::exception &error) {
        if (guard)
            reportFailure(error);
        co_return;
    }
    if (!guard)
        co_return;
    try {
        BillAttributeWrites::saveWithLinks(*edited);
        images.onRecordSaved();
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onCopyBtn(bool now)
{
    if (!bill_)
        co_return;
    const QPointer<BillDetailSheet> guard(this);
    const BillDetailEditOutcome outcome
        = co_await BillDetailSheetServices::instance().editBill(this, BillDetailActions::copyOf(*bill_, now), true);
    if (guard && (outcome.saved || outcome.deleted))
        closeSheet();
}

QCoro::Task<> BillDetailSheet::onDelBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    const BillBean bill = *bill_;
    const QPointer<BillDetailSheet> guard(this);
    // A combined payment goes whole: the question says how many bills.
    QString question = translate(BillDetailActions::deleteQuestion(bill));
    if (bill.combine && !bill.combine->isEmpty())
        question = translateArgs(QStringLiteral("该账单属于组合付款，将一并删除全部（%s）笔账单，确定要删除吗？"),
                                 {QString::number(BillController::instance().ridsToDelete({bill}).size())});
    const std::optional<bool> confirmed = co_await showAlertDialog(translate(QStringLiteral("删除")), question);
    if (!guard || confirmed != true)
        co_return;
    const bool deleted = co_await BillController::instance().deleteShareBillOrLocal(bill);
    if (guard && deleted)
        closeSheet();
}

QCoro::Task<> BillDetailSheet::onRefundBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    co_await BillDetailSheetServices::instance().refundPage(this, *bill_, std::nullopt, options_.level);
}

QCoro::Task<> BillDetailSheet::onInstallmentBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    const BillBean bill = *bill_;
    const QPointer<BillDetailSheet> guard(this);
    const bool created = co_await BillDetailSheetServices::instance().installmentEditPage(
        this, InstallmentCalculator::fromBill(bill), bill);
    if (!guard || !created)
        co_return;
    ActionSheetDialogOptions sheet;
    sheet.cancel = translate(QStringLiteral("不处理"));
    const std::optional<QVariant> answer = co_await showActionSheetDialog(
        this, translate(QStringLiteral("分期已创建，如何处理当前账单？")), installmentQuestionItems(), sheet);
    if (!guard || !answer)
        co_return;
    if (answer->toInt() == 0) {
        if (co_await BillController::instance().deleteShareBillOrLocal(bill); guard)
            closeSheet();
        co_return;
    }
    try {
        BillBean kept = bill;
        kept.setAmount(0);
        BillAttributeWrites::saveMembers(kept);
    } catch (const std::exception &error) {
        reportFailure(error);
    }
}

QCoro::Task<> BillDetailSheet::onSplitBtn()
{
    if (!options_.operatorEnable || !bill_)
        co_return;
    co_await BillDetailSheetServices::instance().splitSheet(this, *bill_, options_.level);
}

QCoro::Task<> BillDetailSheet::onSplitDetails()
{
    if (!bill_)
        co_return;
    co_await BillDetailSheetServices::instance().splitSheet(this, *bill_, options_.level);
}

QCoro::Task<> BillDetailSheet::onRelateBtn()
{
    if (!bill_)
        co_return;
    co_await BillDetailSheetServices::instance().relationSheet(this, *bill_);
}

bool BillDetailSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QStringLiteral("BillDetailRemark")) {
        QApplication::clipboard()->setText(watched->property("remarkText").toString());
        showToast(translate(QStringLiteral("备注内容已复制到剪贴板")));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

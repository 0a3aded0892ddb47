/*
 * Shows one invoice as a column of cards with a row of actions below, as a dialog or as a page of
 * the responsive stack. The cards are drawn from invoice_; a database watcher replaces it and
 * redraws the whole column for each row it delivers, so an action that leaves the sheet open just
 * writes to the database. A redraw also rebuilds the action row, which is fitted to the sheet's
 * width and refitted on resize. handleClose picks the way out that matches how the sheet was
 * opened.
 */
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "core/managers/invoice_recognition.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/invoice/invoice_delete.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"
#include "features/functions/invoice/invoice_sheet_parts.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/home/cards/bill_list_card_view.h"
#include "widgets/app_icons.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/expandable_controller.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The action row's margins and the width computed in rebuildActions both use this value; if they
// differed, the buttons would no longer fit the row.
constexpr int kDetailSideMargin = 8;

// Wraps the content in a transparent holder that carries the side margins, so the card's fill
// starts inside them. The holder takes ownership of the content through its layout.
QWidget *detailCard(QWidget *content, bool dialog)
{
    auto *holder = new QWidget;
    auto *row = new QVBoxLayout(holder);
    row->setContentsMargins(dialog ? kDetailSideMargin : 0, 0, dialog ? kDetailSideMargin : 0, 0);
    // The style sheet below selects by object name, so the content needs one before the sheet is
    // built. Selecting by name also keeps the fill and the rounded corners off the card's
    // children.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("invoiceDetailCard")
                                                           : content->objectName());
    // Lets the widget paint the background of its style sheet even when it is a custom QWidget
    // class, which would not do so by itself.
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 10px; }")
                               .arg(content->objectName(), ZyCard::themeAt(content).cardFill.name(QColor::HexArgb)));
    row->addWidget(content);
    return holder;
}

// Builds a row with the title at the left and the value at the right, which a plain button text
// cannot do. The value label is named after the row plus "Value"; rebuild finds it by that name to
// colour it, so both places must agree.
QPushButton *detailRowButton(const QString &title, const QString &value, const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setMinimumHeight(40);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(PageKit::text(title, PageKit::TextLook {.size = 14}));
    row->addStretch(1);
    QLabel *shown = PageKit::text(value, PageKit::TextLook {.size = 14});
    shown->setObjectName(name + QStringLiteral("Value"));
    row->addWidget(shown);
    // The button has no text of its own, so a screen reader would otherwise have nothing to read
    // for the row.
    button->setAccessibleName(title + QLatin1Char(' ') + value);
    return button;
}

} // namespace

// Shares the width among the actions, with 66 pixels as the least for each. Four actions get 100
// each and are centred at a width of 600, get 96 each at 384, and at 200 shrink to two actions
// plus the "more" button.
InvoiceActionRowFit InvoiceActionRowFit::of(double width, int count)
{
    InvoiceActionRowFit fit;
    if (count <= 0 || width <= 0)
        return fit;
    const int k = int(std::floor(width / 66.0));
    if (k < count) {
        fit.more = true;
        // Below 66 pixels k is 0; one slot is still kept. That slot is then the "more" button
        // itself and all the actions move into the menu.
        fit.inRow = std::max(1, k);
        fit.itemWidth = width / fit.inRow;
        // The "more" button uses up one slot, so inRow - 1 actions stay outside. Four actions at a
        // width of 200 give inRow 3, and 4 - 2 = 2 go into the menu.
        const int rest = count - (fit.inRow - 1);
        fit.menuItemWidth = std::max(70.0, width / std::max(1, k));
        // The menu has at most three columns, as in openMoreMenu, and the 8 covers the grid's
        // margin of 4 on both sides. Two entries of 70 make 148.
        fit.menuWidth = std::min(rest, 3) * fit.menuItemWidth + 8;
        return fit;
    }
    fit.inRow = count;
    // Wide rows stop stretching the buttons at 100 and centre the group instead; at exactly 100
    // each they fill the row, so no centring is needed.
    if (width / count > 100) {
        fit.itemWidth = 100;
        fit.centred = true;
    } else {
        fit.itemWidth = width / count;
    }
    return fit;
}

// Holds the function that opens a reimbursement group. It is returned by reference so that other
// code can assign it; while it is empty, openReimburseGroupDetail shows a notice instead.
std::function<QCoro::Task<>(QWidget *context, qint64 cmgid)> &InvoiceDetailSheet::reimburseGroupOpener()
{
    static std::function<QCoro::Task<>(QWidget *, qint64)> opener;
    return opener;
}

InvoiceDetailSheet::InvoiceDetailSheet(InvoiceBean invoice, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , invoice_(std::move(invoice))
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("InvoiceDetailSheet"));
    RecordPresenceWatch::attach(
        this,
        {QStringLiteral("invoice"), QStringLiteral("invId"), invoice_.invId.value_or(0), {}, {QStringLiteral("del")}});
    // The bill panel opens as it was left on the last sheet.
    billFold_ = DetailFrame::storedFold(this, kBillExpandedKey, false);
    auto *back = new QPushButton;
    back->setObjectName(QStringLiteral("invoiceDetailBack"));
    back->setIcon(AppIcons::pixmap(AppIcon::arrowBackIos, 18, palette().color(QPalette::WindowText)));
    back->setFlat(true);
    back->setFixedSize(36, 36);
    back->setAccessibleName(translate(QStringLiteral("返回")));
    connect(back, &QPushButton::clicked, this, [this] { handleClose(); });
    DetailFrame::OwnBar bar;
    bar.height = 50;
    bar.margins = QMargins(8, 0, 8, 0);
    bar.leading = back;
    bar.title = translate(QStringLiteral("发票详情"));
    bar.titleWeight = QFont::Bold;
    // The title in the page's own text colour.
    bar.ink = [](const QWidget *place) { return place->palette().color(QPalette::WindowText); };
    // As wide as the back button, so that the title stands in the middle.
    bar.trailingSpace = 36;
    // The column has to be mounted before the watcher is bound and the first rebuild runs, since
    // both paths fill body_. The fold state above must exist by then too, because rebuild reads
    // it.
    QVBoxLayout *outer = DetailFrame::mountBare(this, &bar);
    outer->addWidget(InvoiceSheetParts::scrollingColumn(body_, QMargins(0, 4, 0, 12), 10), 1);
    bindWatcher();
    rebuild();
}

InvoiceDetailSheet::~InvoiceDetailSheet() = default;

// Passes no close callback to the sheet, which is how handleClose and the Escape handling know
// that they are not in a page of the stack.
QCoro::Task<> InvoiceDetailSheet::show(QWidget *context, InvoiceBean invoice)
{
    if (!context)
        co_return;
    auto *sheet = new InvoiceDetailSheet(std::move(invoice));
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = ResponsiveLayoutPush::fallbackConstraints(context);
    co_await showZyDialog(context, sheet, options);
}

// Falls back to the dialog when no responsive navigator surrounds the context; otherwise the sheet
// is pushed as a page and receives the navigator's close function.
QCoro::Task<> InvoiceDetailSheet::open(QWidget *context, InvoiceBean invoice)
{
    if (!ResponsiveNavigator::maybeOf(context)) {
        co_await show(context, std::move(invoice));
        co_return;
    }
    // The builder keeps its own copy of the invoice and does not move it out, so each call can
    // make a complete sheet.
    ResponsivePushPageBuilder builder = [invoice](int, bool, std::function<void()> close) -> QWidget * {
        return new InvoiceDetailSheet(invoice, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

// Follows the invoice's row for as long as the sheet lives. An unsaved invoice has no row to
// follow and stays as it was passed in.
void InvoiceDetailSheet::bindWatcher()
{
    // Drops an earlier subscription first, so that binding again never leaves two of them
    // redrawing the sheet.
    watch_.reset();
    if (!invoice_.invId)
        return;
    try {
        watch_ = dbInstance().dao<InvoiceDao>().watchWithId(*invoice_.invId);
    } catch (const std::exception &error) {
        // Without a watcher the sheet still shows the invoice it was given; it just no longer
        // follows changes.
        logError(QStringLiteral("invoice detail"), error);
        return;
    }
    QPointer<InvoiceDetailSheet> self(this);
    watch_->listen(this, [self](const std::optional<InvoiceBean> &row) {
        if (!self)
            return;
        if (!row) {
            // The row went after it had been there: nothing is left to show.
            if (self->everSeenRow_)
                self->handleClose();
            return;
        }
        // Remembered so that an empty result before the first row does not close a sheet that has
        // only just opened.
        self->everSeenRow_ = true;
        self->invoice_ = *row;
        self->rebuild();
    });
}

bool InvoiceDetailSheet::isBillExpanded() const
{
    return billFold_->isExpanded();
}

// The fold state changes first because rebuild reads it to choose the arrow and to decide whether
// the bill's rows are created.
void InvoiceDetailSheet::setBillExpanded(bool expanded)
{
    billFold_->setExpanded(expanded);
    rebuild();
}

// Tries the ways out from the most specific to the most general: the callback of a pushed page,
// then a route of the navigator, and the dialog only when no route was popped.
void InvoiceDetailSheet::handleClose()
{
    if (onClose_) {
        onClose_();
        return;
    }
    if (!ResponsiveNavigator::popRoute(this))
        closeZyDialog(this);
}

// Reads the number from invoice_ at the time of the click, so it copies the latest value the
// watcher delivered. An absent or empty number leaves the clipboard alone and shows no message.
void InvoiceDetailSheet::copyNumber(bool taxNumber)
{
    const QString text = (taxNumber ? invoice_.taxNumber : invoice_.number).value_or(QString());
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    showToast(
        translate(taxNumber ? QStringLiteral("纳税人识别号已复制到剪贴板") : QStringLiteral("发票号码已复制到剪贴板")));
}

// Redraws everything from invoice_ instead of patching single labels, so rows that appear or
// vanish with a field need no special handling.
void InvoiceDetailSheet::rebuild()
{
    QPointer<InvoiceDetailSheet> self(this);
    PageKit::clearLayout(body_);
    // Both pointed into the column just cleared. While the layout is null, rebuildActions returns
    // at once, so a resize in the middle of the redraw does no harm.
    actionRow_ = nullptr;
    actionLayout_ = nullptr;
    const bool dialog = dialogLayout_;

    // Header.
    const DetailFrame::Summary summary = DetailFrame::summary();
    QWidget *header = summary.body;
    header->setObjectName(QStringLiteral("invoiceDetailHeader"));
    QVBoxLayout *headerColumn = summary.column;
    auto *top = new QHBoxLayout;
    // The placeholder name appears both when no merchant is set and when the id no longer leads to
    // a group.
    const std::optional<CommonGroupBean> merchant
        = invoice_.merchantId ? CommonGroupManager::instance().groupOf(invoice_.merchantId) : std::nullopt;
    const QString merchantName = merchant ? merchant->name : translate(QStringLiteral("未知商家"));
    ZyImageOptions image;
    image.image = merchant ? merchant->icon : std::nullopt;
    image.text = merchantName;
    image.width = 44;
    image.height = 44;
    auto *avatar = new ZyImage(image);
    avatar->setFixedSize(44, 44);
    top->addWidget(avatar);
    auto *nameColumn = new QVBoxLayout;
    QLabel *name = PageKit::text(merchantName, PageKit::TextLook {.size = 15, .weight = QFont::Bold});
    name->setObjectName(QStringLiteral("invoiceDetailMerchant"));
    nameColumn->addWidget(name);
    // Only status 1 is shown in green; every other value gets orange. The label's background is
    // the same colour at 14 percent opacity.
    const QColor statusColor = invoice_.status == 1 ? QColor(0x43, 0xA0, 0x47) : QColor(0xFB, 0x8C, 0x00);
    QLabel *status = PageKit::text(translate(InvoiceRecords::statusText(invoice_)), PageKit::TextLook {.size = 11});
    status->setObjectName(QStringLiteral("invoiceDetailStatus"));
    QColor tint = statusColor;
    tint.setAlphaF(0.14);
    status->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 1px 6px; }")
                              .arg(statusColor.name(), tint.name(QColor::HexArgb)));
    nameColumn->addWidget(status, 0, Qt::AlignLeft);
    top->addLayout(nameColumn, 1);
    auto *amountColumn = new QVBoxLayout;
    // A missing amount is shown as 0, in the currency the controller determines for this invoice.
    auto *amount = new QLabel(NumExtension::numCurrencyWithCode(
        invoice_.amount.value_or(0), InvoiceController::effectiveCurrencyCode(invoice_), true));
    amount->setObjectName(QStringLiteral("invoiceDetailAmount"));
    QFont number = AppTheme::instance().numberStyle();
    number.setPixelSize(22);
    number.setBold(true);
    amount->setFont(number);
    ThemeFollow::useNumberFont(amount);
    amount->setAlignment(Qt::AlignRight);
    amountColumn->addWidget(amount);
    QLabel *caption = PageKit::text(translate(QStringLiteral("金额")), PageKit::TextLook {.size = 11});
    caption->setAlignment(Qt::AlignRight);
    amountColumn->addWidget(caption);
    top->addLayout(amountColumn);
    headerColumn->addLayout(top);
    if (invoice_.number && !invoice_.number->isEmpty()) {
        QPushButton *row = detailRowButton(translate(QStringLiteral("发票号码")), *invoice_.number,
                                           QStringLiteral("invoiceDetailNumber"));
        row->findChild<QLabel *>(QStringLiteral("invoiceDetailNumberValue"))
            ->setStyleSheet(QStringLiteral("color: #1E88E5;"));
        connect(row, &QPushButton::clicked, this, [self] {
            if (self)
                self->copyNumber(false);
        });
        headerColumn->addWidget(row);
    }
    if (invoice_.taxNumber && !invoice_.taxNumber->isEmpty()) {
        QPushButton *row = detailRowButton(translate(QStringLiteral("纳税人识别号")), *invoice_.taxNumber,
                                           QStringLiteral("invoiceDetailTaxNumber"));
        connect(row, &QPushButton::clicked, this, [self] {
            if (self)
                self->copyNumber(true);
        });
        headerColumn->addWidget(row);
    }
    // The invoice's own time wins over the creation time; with neither of them the line is left
    // out.
    if (invoice_.invoiceTime || invoice_.createTime) {
        const QDateTime when = invoice_.invoiceTime ? *invoice_.invoiceTime : *invoice_.createTime;
        const QString language = DataCenter::instance().languageCode();
        const QString text = formatDateTimeSkeleton(when, QStringLiteral("yMMMd"), language) + QLatin1Char(' ')
            + formatDateTimeSkeleton(when, QStringLiteral("Hm"), language) + QLatin1Char(' ')
            + formatDateTimeSkeleton(when, QStringLiteral("E"), language);
        QLabel *date = PageKit::text(text, PageKit::TextLook {.size = 12});
        date->setObjectName(QStringLiteral("invoiceDetailDate"));
        date->setAlignment(Qt::AlignRight);
        ThemeFollow::setStyleSheet(date, [=](const QWidget *place) {
            return QStringLiteral("color: %1;").arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
        });
        headerColumn->addWidget(date);
    }
    body_->addWidget(detailCard(header, dialog));

    // Project and bill.
    std::optional<BillBean> bill;
    // A bill id whose bill cannot be found counts as no bill: the panel is left out, and the whole
    // card with it when there is no group either.
    if (invoice_.billId)
        bill = BillController::instance().billOf(*invoice_.billId);
    if (invoice_.rgId || bill) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("invoiceDetailLinks"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(0);
        if (invoice_.rgId) {
            const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(invoice_.rgId);
            QPushButton *row = detailRowButton(translate(QStringLiteral("报销分组")),
                                               group ? group->name : translate(QStringLiteral("未知分组")),
                                               QStringLiteral("invoiceDetailGroup"));
            row->findChild<QLabel *>(QStringLiteral("invoiceDetailGroupValue"))
                ->setStyleSheet(QStringLiteral("color: palette(link);"));
            connect(row, &QPushButton::clicked, this, [self] {
                if (self) {
                    QCoro::Task<> opening = self->openReimburseGroupDetail();
                    Q_UNUSED(opening);
                }
            });
            column->addWidget(row);
        }
        if (bill) {
            // The line separates the group row from the bill panel, so it is drawn only when both
            // are there.
            if (invoice_.rgId) {
                auto *divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
                column->addWidget(divider);
            }
            QPushButton *panel = detailRowButton(translate(QStringLiteral("关联账单")),
                                                 isBillExpanded() ? QStringLiteral("⌄") : QStringLiteral("›"),
                                                 QStringLiteral("invoiceDetailBillHeader"));
            connect(panel, &QPushButton::clicked, this, [self] {
                if (self)
                    self->setBillExpanded(!self->isBillExpanded());
            });
            column->addWidget(panel);
            // The bill's rows are created only while the panel is open, so a folded panel costs
            // just its header.
            if (isBillExpanded()) {
                auto *rows = new BillRowsView(NormalBillCardOptions::fromProfile());
                rows->setObjectName(QStringLiteral("invoiceDetailBill"));
                rows->setBills({*bill});
                column->addWidget(rows);
            }
        }
        body_->addWidget(detailCard(card, dialog));
    }

    // Attachments.
    const QStringList files = invoice_.fileUrls();
    if (!files.isEmpty()) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("invoiceDetailFiles"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 10, 12, 10);
        column->addWidget(PageKit::text(translate(QStringLiteral("发票附件")),
                                        PageKit::TextLook {.size = 14, .weight = QFont::Bold}));
        column->addWidget(new BillPhotoPreview(
            files, 80, QStringLiteral("invoice_detail_") + QString::number(invoice_.invId.value_or(0))));
        body_->addWidget(detailCard(card, dialog));
    }

    actionRow_ = new QWidget;
    actionRow_->setObjectName(QStringLiteral("invoiceDetailActions"));
    actionLayout_ = new QHBoxLayout(actionRow_);
    actionLayout_->setContentsMargins(kDetailSideMargin, 0, kDetailSideMargin, 0);
    actionLayout_->setSpacing(0);
    body_->addWidget(actionRow_);
    body_->addStretch(1);
    // rebuildActions skips a width it has already fitted. The width it computes is never negative,
    // so -1 forces the new, empty row to be filled even though the sheet's size has not changed.
    fittedWidth_ = -1;
    rebuildActions();
}

// Lists the actions that suit the invoice's present state. The order matters: in a narrow sheet
// the first ones stay in the row and the last ones go into the menu, so deleting is the first to
// move there.
QList<InvoiceDetailSheet::Action> InvoiceDetailSheet::actions()
{
    QPointer<InvoiceDetailSheet> self(this);
    // Turns a coroutine method into a plain callback that does nothing once the sheet is gone, as
    // the callbacks are also handed to the menu. Dropping the returned task does not cancel it;
    // the coroutine runs on by itself.
    const auto run = [self](QCoro::Task<> (InvoiceDetailSheet::*step)()) {
        return [self, step] {
            if (self) {
                QCoro::Task<> running = (self.data()->*step)();
                Q_UNUSED(running);
            }
        };
    };
    QList<Action> list;
    list.append({translate(QStringLiteral("编辑")), int(AppIcon::edit), run(&InvoiceDetailSheet::openEdit),
                 palette().color(QPalette::WindowText)});
    // An invoice is archived when del holds a value; the value itself is not looked at.
    if (!invoice_.del)
        list.append({translate(QStringLiteral("归档")), int(AppIcon::folder), run(&InvoiceDetailSheet::onArchiveTap),
                     QColor(0x75, 0x75, 0x75)});
    else
        list.append({translate(QStringLiteral("取消归档")), int(AppIcon::restore),
                     run(&InvoiceDetailSheet::onArchiveTap), QColor(0x21, 0x96, 0xF3)});
    if (invoice_.status == 0)
        list.append({translate(QStringLiteral("已开票")), int(AppIcon::receipt), run(&InvoiceDetailSheet::markAsIssued),
                     QColor(0xFB, 0x8C, 0x00)});
    list.append({translate(QStringLiteral("删除")), int(AppIcon::deleteOutline), run(&InvoiceDetailSheet::onDelete),
                 QColor(0xE5, 0x39, 0x35)});
    return list;
}

void InvoiceDetailSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuildActions();
}

// Fills the action row for the current width. It runs after each redraw and on each resize, and
// returns early when the width is unchanged, so a change in height alone does not recreate the
// buttons.
void InvoiceDetailSheet::rebuildActions()
{
    if (!actionLayout_)
        return;
    // The row has the sheet's width inside its small side margins.
    const int width = std::max(0, this->width() - 2 * kDetailSideMargin);
    if (width == fittedWidth_)
        return;
    fittedWidth_ = width;
    PageKit::clearLayout(actionLayout_);
    QList<Action> all = actions();
    // A sheet without usable width yet is fitted as if it were 384 wide; the next resize to
    // another width corrects that.
    const InvoiceActionRowFit fit = InvoiceActionRowFit::of(width > 0 ? width : 384, int(all.size()));
    // With a "more" button one slot is held back for it. At a width of 200 and four actions, shown
    // takes the entries 0 and 1 and rest starts at entry 2, so none is lost or listed twice.
    QList<Action> shown = all.mid(0, fit.more ? fit.inRow - 1 : fit.inRow);
    QList<Action> rest = fit.more ? all.mid(fit.inRow - 1) : QList<Action>();
    // These lists repeat what is on screen, in the same order, and are what actionLabels and
    // moreMenuLabels return; they must be refilled together with the buttons.
    actionLabels_.clear();
    menuLabels_.clear();
    const auto button = [](const Action &action, double itemWidth) {
        auto *b = new QPushButton(action.label);
        b->setIcon(AppIcons::pixmap(AppIcon(action.icon), 20, action.color));
        b->setIconSize(QSize(20, 20));
        // Cutting off the fraction keeps the buttons within the row: three of 66.67 become 66
        // each, 198 out of 200.
        b->setFixedWidth(int(itemWidth));
        b->setMinimumHeight(56);
        b->setAccessibleName(action.label);
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: palette(base); border: none; border-radius: 10px; "
                           "margin: 0 3px; }")
                .arg(action.color.name()));
        return b;
    };
    if (fit.centred)
        actionLayout_->addStretch(1);
    for (const Action &action : shown) {
        QPushButton *b = button(action, fit.itemWidth);
        // Copied because the action belongs to a list that ends with this method, while the click
        // comes later.
        std::function<void()> run = action.run;
        connect(b, &QPushButton::clicked, this, [run] { run(); });
        actionLayout_->addWidget(b);
        actionLabels_ << action.label;
    }
    if (fit.more) {
        const Action moreAction {
            translate(QStringLiteral("更多")), int(AppIcon::moreHoriz), {}, QColor(0x61, 0x61, 0x61)};
        QPushButton *b = button(moreAction, fit.itemWidth);
        b->setObjectName(QStringLiteral("invoiceDetailMore"));
        QPointer<QPushButton> anchor(b);
        const double itemWidth = fit.menuItemWidth;
        const double menuWidth = fit.menuWidth;
        // The remaining actions and the sizes are captured by value, so the menu matches the row
        // it was opened from.
        connect(b, &QPushButton::clicked, this, [this, anchor, rest, itemWidth, menuWidth] {
            if (anchor)
                openMoreMenu(anchor, rest, itemWidth, menuWidth);
        });
        actionLayout_->addWidget(b);
        actionLabels_ << moreAction.label;
        for (const Action &action : rest)
            menuLabels_ << action.label;
    }
    if (fit.centred)
        actionLayout_->addStretch(1);
}

// Shows the actions that found no place in the row, in a grid of three columns. The width comes
// from InvoiceActionRowFit, which counts on the same three columns and on margins of 4.
void InvoiceDetailSheet::openMoreMenu(QWidget *anchor, QList<Action> rest, double itemWidth, double menuWidth)
{
    PullDownMenuOptions options;
    options.routeTheme.width = menuWidth;
    options.routeTheme.borderRadius = 10;
    PullDownMenu::open(
        anchor,
        [rest, itemWidth](PullDownMenu *menu) -> QList<QWidget *> {
            auto *grid = new QWidget;
            grid->setObjectName(QStringLiteral("invoiceDetailMoreMenu"));
            auto *layout = new QGridLayout(grid);
            layout->setContentsMargins(4, 4, 4, 4);
            layout->setSpacing(0);
            for (int i = 0; i < rest.size(); ++i) {
                const Action &action = rest.at(i);
                auto *b = new QPushButton(action.label);
                b->setIcon(AppIcons::pixmap(AppIcon(action.icon), 20, action.color));
                b->setFixedWidth(int(itemWidth));
                b->setMinimumHeight(52);
                b->setFlat(true);
                b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(action.color.name()));
                std::function<void()> run = action.run;
                QPointer<PullDownMenu> guard(menu);
                // The menu is closed before the action runs, so a dialog or page the action opens
                // does not come up while the menu is still open. The guard covers a menu that has
                // already gone.
                QObject::connect(b, &QPushButton::clicked, b, [guard, run] {
                    if (guard)
                        guard->close();
                    run();
                });
                // Fills row by row: the fourth entry, index 3, starts the second row at column 0.
                layout->addWidget(b, i / 3, i % 3);
            }
            return {grid};
        },
        options);
}

QStringList InvoiceDetailSheet::actionLabels() const
{
    return actionLabels_;
}

QStringList InvoiceDetailSheet::moreMenuLabels() const
{
    return menuLabels_;
}

// Hands the current invoice to the edit page and waits. The sheet may be destroyed during that
// time, hence the check before any member is used again.
QCoro::Task<> InvoiceDetailSheet::openEdit()
{
    QPointer<InvoiceDetailSheet> self(this);
    const std::optional<QVariant> result = co_await InvoiceEditPage::show(this, invoice_);
    if (!self || !result)
        co_return;
    // The edit page reports a deletion as a map with "del" set to true. Any other result keeps the
    // sheet open, and stored edits arrive through the watcher.
    if (result->typeId() == QMetaType::QVariantMap && result->toMap().value(QStringLiteral("del")).toBool())
        handleClose();
}

// Switches between archived and not archived, and leaves the sheet in both cases. The change is
// made on a copy, so invoice_ keeps describing the invoice as it was loaded.
QCoro::Task<> InvoiceDetailSheet::onArchiveTap()
{
    if (!invoice_.invId)
        co_return;
    QPointer<InvoiceDetailSheet> self(this);
    InvoiceBean copy = invoice_;
    const bool archive = !copy.del;
    if (archive)
        copy.del = 1;
    else
        copy.del.reset();
    // Unarchiving has to clear del and not store 0, because the checks here and in actions ask
    // only whether a value is present.
    dbInstance().dao<InvoiceDao>().updateInvoice(copy);
    showToast(translate(archive ? QStringLiteral("已归档") : QStringLiteral("已取消归档")));
    if (self)
        handleClose();
}

// An invoice that already has its identifying data is simply marked with status 1. Otherwise the
// user is asked for the invoice file, whose recognised data is merged in. The sheet stays open
// afterwards.
QCoro::Task<> InvoiceDetailSheet::markAsIssued()
{
    if (!invoice_.invId)
        co_return;
    QPointer<InvoiceDetailSheet> self(this);
    InvoiceBean copy = invoice_;
    if (InvoiceHelper::hasInvoiceIdentity(copy)) {
        copy.status = 1;
    } else {
        // Checked before the recognition dialog opens, because the recognised file becomes one
        // more attachment and the user's work there would be lost if it had no room.
        if (copy.fileUrls().size() >= InvoiceHelper::kMaxAttachments) {
            showToast(translate(QStringLiteral("附件已满，请先删除一张再上传识别")));
            co_return;
        }
        InvoiceFileOcrDialog::Inputs inputs;
        // The date offered is the invoice's own time, then its creation time, and the present
        // moment only when both are missing.
        inputs.defaultDate = copy.invoiceTime ? *copy.invoiceTime : copy.createTime.value_or(Clock::now());
        const std::optional<InvoiceOcrSheetResult> result = co_await InvoiceFileOcrDialog::show(this, inputs);
        if (!self || !result)
            co_return;
        // Taken afresh because the watcher may have replaced invoice_ while the dialog was open;
        // merging into the old copy would write outdated fields back.
        copy = invoice_;
        InvoiceRecognition::mergeParsedIntoInvoice(copy, result->parsed, result->filePath);
        // The upload comes before the row is stored, so a failed one leaves the database as it
        // was. From here on only local values are used, so the step can finish even if the sheet
        // has been closed meanwhile.
        const bool uploaded = co_await InvoiceHelper::uploadPendingLocalAttachments(copy, {result->filePath});
        if (!uploaded) {
            showToast(translate(QStringLiteral("上传发票附件失败")));
            co_return;
        }
    }
    dbInstance().dao<InvoiceDao>().updateInvoice(copy);
    showToast(translate(QStringLiteral("已设为已开票")));
}

// The question and the deletion happen in deleteInvoiceWithConfirm; a refusal gives false and
// leaves the sheet open. The sheet can disappear while that runs, so it is checked before closing.
QCoro::Task<> InvoiceDetailSheet::onDelete()
{
    if (!invoice_.invId)
        co_return;
    QPointer<InvoiceDetailSheet> self(this);
    const bool deleted = co_await deleteInvoiceWithConfirm(invoice_);
    if (self && deleted)
        handleClose();
}

// Checks the group at the time of the click, since it may have been removed after the row was
// drawn, and only then whether an opener has been set.
QCoro::Task<> InvoiceDetailSheet::openReimburseGroupDetail()
{
    if (!invoice_.rgId)
        co_return;
    if (!CommonGroupManager::instance().groupOf(invoice_.rgId)) {
        showToast(translate(QStringLiteral("分组不存在")));
        co_return;
    }
    const auto &opener = reimburseGroupOpener();
    if (!opener) {
        showToast(translate(QStringLiteral("该功能即将推出")));
        co_return;
    }
    co_await opener(this, *invoice_.rgId);
}

void InvoiceDetailSheet::keyPressEvent(QKeyEvent *event)
{
    // In a dialog Escape dismisses the dialog; a page of the stack leaves.
    if (event->key() == Qt::Key_Escape && onClose_) {
        onClose_();
        return;
    }
    // Without a close callback Escape also ends up here; the base class leaves unhandled keys to
    // the parent, which is how the dialog gets to see it.
    QWidget::keyPressEvent(event);
}

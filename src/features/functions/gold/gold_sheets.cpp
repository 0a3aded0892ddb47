/*
 * Covers one holding in detail: a sheet with its figures, bill and transactions, a form for a sale
 * or gift, and the painted row that lists one. The detail sheet follows the stored holding through
 * the controller's stream and lays out its whole content again when the row differs. The form
 * works on its own copy of a transaction; its apply methods check a value and redraw the rows, and
 * nothing is written before save(). Both depend on the controller that the gold list page
 * registers: without it the detail shows the holding as gone and saving fails.
 */
#include "features/functions/gold/gold_sheets.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/record_equality.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/gold_holdings.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/expandable_controller.h"
#include "widgets/form_rows.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_photo_viewer.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kGoldSheetAccent(0xFFB8860B);
const QColor kSaleGreen(0xFF4CAF50);
const QColor kGiftPurple(0xFF9C27B0);
const QColor kLinkBlue(0xFF2196F3);
const QColor kDeleteSheetRed(0xFFF44336);
const QColor kArchiveGrey(0xFF9E9E9E);

// The caller decides whether the value rises, which lets text and colour follow one test. Nothing
// is put in front of a falling value, unlike GoldTexts::signedCny, which takes the absolute value
// and writes its own sign.
QString signedPlain(double value, bool rising)
{
    return (rising ? QStringLiteral("+") : QString()) + NumExtension::numCurrencyWithCode(value, QStringLiteral("CNY"));
}

} // namespace

// Serves for a new transaction as well as a stored one. What tells them apart is the id and not
// the presence of a transaction: one passed with an empty id is a prefilled new entry, without a
// delete button.
GoldTransactionSheet::GoldTransactionSheet(AssetBean gold, int type, std::optional<GoldTransaction> transaction,
                                           int level, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , gold_(std::move(gold))
    , type_(type)
    , level_(level)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("GoldTransactionSheet"));
    // Ties the sheet to its holding's row in the assets table, with 0 standing in for a missing
    // aid. save() asks this watch first, through ensureRecordPresent().
    RecordPresenceWatch::attach(
        this, {QStringLiteral("assets"), QStringLiteral("aid"), gold_.aid.value_or(0), {}, {QStringLiteral("del")}});
    modify_ = transaction && !transaction->id.isEmpty();
    if (transaction) {
        transaction_ = *transaction;
    } else {
        transaction_.type = type;
        transaction_.date = Clock::now();
        transaction_.amount = 0;
        // A new sale or gift starts with all that is left, so parting with the whole holding needs
        // no typing.
        transaction_.quantity = GoldHoldings::remaining(gold_);
    }
    QPointer<GoldTransactionSheet> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(10);
    auto *card = new QWidget;
    rows_ = new QVBoxLayout(card);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
    column->addWidget(new ZyCard(card));
    auto *remarkCard = new QWidget;
    auto *remarkColumn = new QVBoxLayout(remarkCard);
    remarkColumn->setContentsMargins(12, 8, 12, 8);
    remarkColumn->addWidget(PageKit::text(translate(QStringLiteral("备注")), PageKit::TextLook {.size = 14}));
    // The remark lies outside rows_, so the rebuilds after each change leave the typed text alone.
    // It is copied into the transaction only in save().
    remark_ = new QPlainTextEdit(transaction_.remark.value_or(QString()));
    remark_->setObjectName(QStringLiteral("goldTransactionRemark"));
    remark_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    // Otherwise Tab would type a tab into the remark and keyboard users could not move on to the
    // button.
    remark_->setTabChangesFocus(true);
    remark_->setFixedHeight(QFontMetrics(remark_->font()).lineSpacing() * 3 + 16);
    remarkColumn->addWidget(remark_);
    column->addWidget(new ZyCard(remarkCard));
    const QString confirmText = modify_ ? QStringLiteral("保 存")
                                        : (transaction_.type == 2 ? QStringLiteral("赠 送") : QStringLiteral("卖 出"));
    // A refused or failed save returns false and keeps the sheet open with everything entered.
    auto *confirm = new ZyConfirmButton(translate(confirmText), [self] {
        if (self && self->save())
            self->finish();
    });
    confirm->setObjectName(QStringLiteral("goldTransactionConfirm"));
    column->addWidget(confirm, 0, Qt::AlignHCenter);
    column->addStretch(1);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = true;
    scaffold.title = PageKit::text(translate(type_ == 2 ? QStringLiteral("赠送") : QStringLiteral("卖出")),
                                   PageKit::TextRole::BarTitle);
    if (modify_) {
        ZyIconButtonOptions look;
        look.color = kDeleteSheetRed;
        look.key = QStringLiteral("goldTransactionDelete");
        auto *remove = new ZyIconButton(AppIcon::deleteIcon, [self] {
            if (self)
                self->remove();
        }, look);
        remove->setAccessibleName(translate(QStringLiteral("删除")));
        scaffold.actions = {remove};
    }
    scaffold.onBack = [self] {
        if (self)
            self->finish();
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(PageKit::scrollingBody(body), scaffold));
    rebuild();
}

QCoro::Task<> GoldTransactionSheet::show(QWidget *context, AssetBean gold, int type,
                                         std::optional<GoldTransaction> transaction)
{
    // The builder may run after this function's arguments are gone, so it holds copies. The level
    // it receives is passed on later when a bill is picked.
    ResponsivePushPageBuilder builder = [gold, type, transaction](int level, bool, std::function<void()> close) -> QWidget * {
        return new GoldTransactionSheet(gold, type, transaction, level, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

void GoldTransactionSheet::finish()
{
    // Tries the ways of closing in turn, and each one runs only if those before it reported
    // nothing to close: the navigator's route, then the dialog, then the callback given by the
    // opener.
    if (!ResponsiveNavigator::popRoute(this) && !closeZyDialog(this) && close_)
        close_();
}

// Checks a weight and takes it over, or shows a toast and leaves the old one. With 6 g left, 6 and
// 2.5 are taken, while 0, -1 and 7 are refused.
bool GoldTransactionSheet::applyWeight(double grams)
{
    const double left = GoldHoldings::remaining(gold_);
    // Weights of 0 and below would let the weight sold fall and the value grow.
    if (!std::isfinite(grams) || grams <= 0) {
        showToast(translate(QStringLiteral("请输入正确的黄金重量")));
        return false;
    }
    // The difference is tested as well, because sums of decimals in a double can land a hair below
    // the true value. Without it, entering exactly what is left could be refused.
    if (grams > left && NumExtension::isNotZero(left - grams)) {
        showToast(translate(QStringLiteral("重量不能大于剩余重量")));
        return false;
    }
    transaction_.quantity = grams;
    rebuild();
    return true;
}

bool GoldTransactionSheet::applyAmount(double amount)
{
    // Zero is a valid amount, and so is a negative rounding remnant that counts as zero. NaN and
    // infinity are caught first, since NaN would pass a plain comparison with 0.
    if (!std::isfinite(amount) || (amount < 0 && NumExtension::isNotZero(amount))) {
        showToast(translate(QStringLiteral("请输入正确的金额")));
        return false;
    }
    transaction_.amount = amount;
    rebuild();
    return true;
}

void GoldTransactionSheet::applyName(const QString &name)
{
    // An empty answer keeps the name already there, so a giver can be replaced but not cleared in
    // this way.
    if (name.isEmpty())
        return;
    transaction_.name = name;
    rebuild();
}

// Links a chosen bill and brings the date in line with it. The amount stays as entered.
void GoldTransactionSheet::applyBill(const BillBean &bill)
{
    const QDateTime billTime = bill.billTime.value_or(Clock::now());
    // Only the day is compared. A sale at 15:30 linked to a bill of 09:00 on the same day keeps
    // 15:30; a bill of another day replaces date and time together.
    if (billTime.date() != transaction_.date.date())
        transaction_.date = billTime;
    transaction_.rid = bill.rid;
    rebuild();
}

// Recreates every row from transaction_, so the apply methods only have to change that and call
// this. The gift form has a name row, the sale form has rows for total and bill; weight and time
// are common to both.
void GoldTransactionSheet::rebuild()
{
    PageKit::clearLayout(rows_);
    QPointer<GoldTransactionSheet> self(this);
    const bool gift = type_ == 2;
    const QColor dim = ZyContextExtensions::color54(this);
    // Captures by reference, which is fine as long as it is called only within this function. The
    // tap handlers, which live longer, hold the weak pointer instead.
    const auto row = [&](const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name) {
        rows_->addWidget(FormRows::arrowRow(title, trailing, std::move(onTap), name));
    };
    // Turns a coroutine into a plain tap handler. The task is started and dropped, so each step
    // has to check for itself, after waiting, that the sheet is still there.
    const auto later = [self](auto step) {
        return [self, step] {
            if (self) {
                QCoro::Task<> running = step(self.data());
                Q_UNUSED(running);
            }
        };
    };
    if (gift) {
        row(translate(QStringLiteral("赠送人")),
            PageKit::text(transaction_.name.value_or(QString()), PageKit::TextLook {.size = 14}),
            later([](GoldTransactionSheet *sheet) -> QCoro::Task<> {
                // The guard is a local of the coroutine and so survives the wait. The raw sheet
                // pointer may be used only before the first co_await.
                QPointer<GoldTransactionSheet> guard(sheet);
                TextFieldDialogOptions options;
                options.defaultText = sheet->transaction_.name.value_or(QString());
                const std::optional<QString> name
                    = co_await showTextFieldDialog(translate(QStringLiteral("赠送人")), QString(), options);
                if (guard && name)
                    guard->applyName(*name);
            }),
            QStringLiteral("goldTransactionName"));
    }
    const QString weightTitle = translate(gift ? QStringLiteral("赠送重量") : QStringLiteral("卖出重量"));
    row(weightTitle,
        PageKit::text(translateArgs(QStringLiteral("%s 克"), {GoldTexts::grams(transaction_.quantity)}),
                      PageKit::TextLook {.size = 14}),
        later([weightTitle](GoldTransactionSheet *sheet) -> QCoro::Task<> {
            QPointer<GoldTransactionSheet> guard(sheet);
            NumberDialogRequest request;
            // A captured value lives in the lambda, not in the coroutine. A rebuild during the
            // dialog could delete the row together with its handler, so the title is read before
            // the wait.
            request.title = weightTitle;
            request.calcutelate = true;
            request.def = sheet->transaction_.quantity;
            // Four digits match the default of GoldTexts::grams, so the row shows as many decimals
            // as can be entered.
            request.digit = 4;
            const std::optional<double> grams = co_await showNumberDialog(request);
            if (guard && grams)
                guard->applyWeight(*grams);
        }),
        QStringLiteral("goldTransactionWeight"));
    row(translate(gift ? QStringLiteral("赠送时间") : QStringLiteral("卖出时间")),
        PageKit::text(formatDate(transaction_.date, true), PageKit::TextLook {.size = 14}),
        later([](GoldTransactionSheet *sheet) -> QCoro::Task<> {
            QPointer<GoldTransactionSheet> guard(sheet);
            // The user's bill setting decides whether the picker offers a time besides the day.
            const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
            const std::optional<QDateTime> chosen
                = co_await DatePickerSheet::show(sheet, sheet->transaction_.date, false, withTime);
            if (guard && chosen) {
                guard->transaction_.date = *chosen;
                guard->rebuild();
            }
        }),
        QStringLiteral("goldTransactionDate"));
    if (!gift) {
        row(translate(QStringLiteral("卖出总价")),
            PageKit::text(GoldTexts::cny(transaction_.amount), PageKit::TextLook {.size = 14}),
            later([](GoldTransactionSheet *sheet) -> QCoro::Task<> {
                QPointer<GoldTransactionSheet> guard(sheet);
                NumberDialogRequest request;
                request.title = translate(QStringLiteral("卖出总价"));
                request.calcutelate = true;
                // An amount of zero is not offered as a default, so the field does not start with
                // a 0 to remove first.
                if (NumExtension::isNotZero(sheet->transaction_.amount))
                    request.def = sheet->transaction_.amount;
                const std::optional<double> amount = co_await showNumberDialog(request);
                if (guard && amount)
                    guard->applyAmount(*amount);
            }),
            QStringLiteral("goldTransactionAmount"));
        // Asks for the bill itself and not just its id, so a link to a bill that can no longer be
        // found reads as optional and not as linked.
        const bool linked = BillController::instance().billOf(transaction_.rid.value_or(0)).has_value();
        row(translate(QStringLiteral("关联账单")),
            linked ? PageKit::text(translate(QStringLiteral("已关联")), PageKit::TextLook {.size = 14})
                   : PageKit::text(translate(QStringLiteral("(选填)")),
                                   PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = dim}),
            later([](GoldTransactionSheet *sheet) { return sheet->onAttach(); }),
            QStringLiteral("goldTransactionBill"));
    }
}

// Offers the choices for the linked bill and carries out the chosen one. Each choice changes only
// the transaction in memory; the link is stored with everything else in save().
QCoro::Task<> GoldTransactionSheet::onAttach()
{
    QVariantList items;
    const auto item = [](const char *title, int value) {
        return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))},
                            {QStringLiteral("value"), value}};
    };
    // Viewing is offered only with a bill id set. The values 1 to 4 must agree with the cases of
    // the switch below, whatever order the entries are listed in.
    if (transaction_.rid)
        items << item("查看账单", 4);
    items << item("新建账单", 1) << item("选择已有账单", 2) << item("取消关联", 3);
    QPointer<GoldTransactionSheet> self(this);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(this, translate(QStringLiteral("关联账单")), items);
    // The sheet can close while the choices are open. Every step below uses members, so both the
    // sheet and an answer are needed.
    if (!self || !answer)
        co_return;
    switch (answer->toInt()) {
    case 4:
        co_await BillDetailSheet::show(this, transaction_.rid.value_or(0));
        break;
    case 1: {
        BillEditPageArgs args;
        // The new bill starts as income, with the amount and time of the sale and the bid of the
        // holding, or 1 when the holding has none.
        BillBean bill;
        bill.amount = transaction_.amount;
        bill.billTime = transaction_.date;
        bill.income = 1;
        bill.bid = gold_.bid.value_or(1);
        args.bill = bill;
        const std::optional<BillBean> saved = co_await BillEditPage::show(this, args);
        // Only a saved bill with an id can be linked. Leaving the bill editor without one keeps
        // the former link.
        if (self && saved && saved->rid) {
            transaction_.rid = saved->rid;
            showToast(translate(QStringLiteral("关联账单已添加")));
            rebuild();
        }
        break;
    }
    case 2: {
        // Narrows the choice to income bills, and to the holding's own bid when it has one.
        BillQueryFilter filter;
        if (gold_.bid)
            filter.bids = {*gold_.bid};
        filter.income = 1;
        filter.includeSubType = true;
        filter.chartIncomeList = false;
        const std::optional<BillBean> picked = co_await SelectBillSheet::show(filter, level_);
        if (self && picked)
            applyBill(*picked);
        break;
    }
    case 3:
        transaction_.rid.reset();
        showToast(translate(QStringLiteral("已取消关联")));
        rebuild();
        break;
    default:
        break;
    }
}

QStringList GoldTransactionSheet::rowTexts() const
{
    QStringList texts;
    // Searches the whole sheet, so the title and the remark heading are among the texts and not
    // just the rows.
    for (const QLabel *label : findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Writes the transaction and reports whether the sheet may close. Each failure ends in false with
// the entries still in place, so the user can correct them and try again.
bool GoldTransactionSheet::save()
{
    if (!ensureRecordPresent(this))
        return false;
    try {
        // A gift cannot be stored without a name, while a sale may have an amount of zero. The
        // exception is caught below and its text shown to the user.
        if (type_ == 2 && transaction_.name.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral("请填写赠送人"));
        transaction_.remark = remark_->toPlainText().trimmed();
        GoldManagerController *controller = GoldManagerController::find();
        if (!controller)
            throw StateError(QStringLiteral("the gold list is not open"));
        // The id is made once and kept if the write fails, so a second attempt stores the same
        // transaction under the same id. A stored transaction arrives with its id and keeps it.
        if (transaction_.id.isEmpty())
            transaction_.id = GoldHoldings::newTransactionId();
        controller->updateTransaction(gold_, transaction_);
    } catch (const AppException &error) {
        // An AppException carries words meant for the user and is shown as it is. Other exceptions
        // are logged, and the user sees just the general failure text.
        showToast(translate(error.message()));
        return false;
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold transaction save"), error);
        showToast(translate(QStringLiteral("操作失败")));
        return false;
    }
    showToast(translate(QStringLiteral("操作成功")));
    return true;
}

QCoro::Task<> GoldTransactionSheet::remove()
{
    // Two waits follow, for the answer and for the deletion. The sheet may be closed during
    // either, so this pointer is tested after both.
    QPointer<GoldTransactionSheet> self(this);
    const std::optional<bool> confirmed
        = co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该交易记录吗")));
    if (!self)
        co_return;
    // Covers a No as well as a dialog closed without an answer; only an explicit Yes goes on.
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    GoldManagerController *controller = GoldManagerController::find();
    if (!controller) {
        finish();
        co_return;
    }
    try {
        co_await controller->deleteTransaction(this, gold_, transaction_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("gold transaction delete"), error);
        showToast(translate(QStringLiteral("操作失败")));
        // On failure the sheet stays open, so the transaction can be deleted again.
        co_return;
    }
    if (self)
        self->finish();
}

namespace {

constexpr int kTransactionRowPad = 6;
constexpr int kTransactionRowGap = 6;
constexpr int kTransactionRowMinHeight = 48;

} // namespace

// One transaction painted as a single button: tag, name or amount, and weight on the first line,
// remark and date on the second. The parts are prepared here once; a changed transaction gets a
// new row from the detail sheet's rebuild.
GoldTransactionRow::GoldTransactionRow(const GoldTransaction &transaction, const QColor &dim,
                                       std::function<void()> openBill, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("goldTransaction_%1").arg(transaction.id));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const bool gift = transaction.type == 2;
    tag_ = {translate(gift ? QStringLiteral("赠送") : QStringLiteral("卖出")), 11, QFont::Normal,
            gift ? kGiftPurple : kSaleGreen, true};
    // A gift shows who is named in it and a sale its amount. A gift stored without a name shows
    // "--" instead of a gap.
    QString main = gift ? transaction.name.value_or(QString()) : GoldTexts::cny(transaction.amount);
    if (main.isEmpty())
        main = QStringLiteral("--");
    main_ = {main, 14, QFont::Normal, std::nullopt, false};
    // Six decimals here, against four in the form, so a finer weight is not shown shortened.
    weight_ = {QStringLiteral("-") + GoldTexts::grams(transaction.quantity, 6) + translate(QStringLiteral("克")), 14,
               QFont::DemiBold, kGoldSheetAccent, false};
    if (!transaction.remark.value_or(QString()).isEmpty())
        remark_ = PaintedTextPart {*transaction.remark, 12, QFont::Normal, dim, false};
    date_ = {formatDate(transaction.date, true), 10, QFont::Normal, dim, false};
    // The row has no labels that a screen reader could find, so its painted texts are joined and
    // given as its accessible name.
    setText(texts().join(QLatin1Char(' ')));
    setAccessibleName(text());
    if (!gift && transaction.rid) {
        // A linked bill's amount opens that bill, as a button of its own so
        // that keys reach it too.
        billLink_ = new QPushButton(main, this);
        billLink_->setObjectName(QStringLiteral("goldTransactionBillLink"));
        billLink_->setFlat(true);
        billLink_->setCursor(Qt::PointingHandCursor);
        billLink_->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none; }")
                                     .arg(kLinkBlue.name()));
        connect(billLink_, &QPushButton::clicked, this, std::move(openBill));
    }
}

QStringList GoldTransactionRow::texts() const
{
    QStringList texts {tag_.text, main_.text, weight_.text};
    if (remark_)
        texts << remark_->text;
    return texts << date_.text;
}

// The height of the first line is that of its tallest part. The link button counts too, since its
// frame and margins can make it taller than the text it replaces.
int GoldTransactionRow::topHeight() const
{
    const QFont base = font();
    int height = std::max(
        {PaintedText::heightOf(base, tag_), PaintedText::heightOf(base, main_), PaintedText::heightOf(base, weight_)});
    if (billLink_)
        height = std::max(height, billLink_->sizeHint().height());
    return height;
}

int GoldTransactionRow::bottomHeight() const
{
    const QFont base = font();
    return std::max(remark_ ? PaintedText::heightOf(base, *remark_) : 0, PaintedText::heightOf(base, date_));
}

// Height is padding, gap and both lines. Lines of 20 and 14 give 12 + 6 + 20 + 14 = 52; lines of
// 16 and 12 give 46, raised to the minimum of 48. The width counts the first line only, as the
// remark takes whatever room remains.
QSize GoldTransactionRow::sizeHint() const
{
    const QFont base = font();
    const int width = PaintedText::widthOf(base, tag_) + PaintedText::widthOf(base, main_)
        + PaintedText::widthOf(base, weight_) + 2 * kTransactionRowGap;
    const int height = 2 * kTransactionRowPad + kTransactionRowGap + topHeight() + bottomHeight();
    return {width, std::max(kTransactionRowMinHeight, height)};
}

QSize GoldTransactionRow::minimumSizeHint() const
{
    // Far narrower than the size hint, so a long name or amount does not force the sheet wide. The
    // height is not reduced.
    return {PaintedText::widthOf(font(), tag_) + 2 * kTransactionRowGap, sizeHint().height()};
}

// Places the link button where paintEvent() would put the main text. At width 300 with a tag of 30
// and a weight of 70 it starts at 36 and may take up to 188. The two methods work out this
// position separately and must be changed together.
void GoldTransactionRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (!billLink_)
        return;
    const QFont base = font();
    const int x = PaintedText::widthOf(base, tag_) + kTransactionRowGap;
    const int room = std::max(0, width() - x - PaintedText::widthOf(base, weight_) - kTransactionRowGap);
    const QSize hint = billLink_->sizeHint();
    const int top = topHeight();
    // The button is no wider than its own text, so the empty space after it still belongs to the
    // row and opens the transaction.
    billLink_->setGeometry(x, kTransactionRowPad + (top - hint.height()) / 2, std::min(room, hint.width()),
                           hint.height());
}

// Tag and weight are given their widths first and the main text gets what lies between, never less
// than 0. On the second line the date is placed likewise and the remark takes the rest.
void GoldTransactionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont base = font();
    const QColor text = palette().color(QPalette::WindowText);
    const int tagWidth = std::min(width(), PaintedText::widthOf(base, tag_));
    const int weightWidth = PaintedText::widthOf(base, weight_);
    const int mainX = tagWidth + kTransactionRowGap;
    const int mainWidth = std::max(0, width() - mainX - weightWidth - kTransactionRowGap);
    const int top = topHeight();
    int y = kTransactionRowPad;
    PaintedText::paint(painter, base, tag_, text, 0, y, tagWidth, top);
    if (!billLink_)
        PaintedText::paint(painter, base, main_, text, mainX, y, mainWidth, top);
    PaintedText::paint(painter, base, weight_, text, std::max(0, width() - weightWidth), y, weightWidth, top);
    y += top + kTransactionRowGap;
    const int bottom = bottomHeight();
    const int dateWidth = std::min(width(), PaintedText::widthOf(base, date_));
    if (remark_)
        PaintedText::paint(painter, base, *remark_, text, 0, y, std::max(0, width() - dateWidth - kTransactionRowGap),
                           bottom);
    PaintedText::paint(painter, base, date_, text, width() - dateWidth, y, dateWidth, bottom);
    // Without this the one pixel line would be smeared over two rows of pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor::fromRgba(0x1F000000));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    if (hasFocus()) {
        painter.setPen(kGoldSheetAccent);
        painter.setBrush(Qt::NoBrush);
        // Two less in height puts the lower edge of the focus frame on the row of pixels above the
        // separator, so the two do not cover each other.
        painter.drawRect(rect().adjusted(0, 0, -1, -2));
    }
}

// Opens on the holding it was given and follows the stored one from then on. Without a controller
// there is nothing to follow, so the holding is dropped and rebuild() shows that it has gone. This
// happens after the watch above has read the aid.
GoldDetailSheet::GoldDetailSheet(AssetBean gold, int level, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , controller_(GoldManagerController::find())
    , gold_(std::move(gold))
    , level_(level)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("GoldDetailSheet"));
    // Archived here, the sheet takes the new state as its own.
    RecordPresenceWatch::attach(
        this, {QStringLiteral("assets"), QStringLiteral("aid"), gold_->aid.value_or(0), {}, {QStringLiteral("del")}});
    // Lets the sheet take the keyboard, which keyPressEvent() needs in order to see Escape.
    setFocusPolicy(Qt::StrongFocus);
    // Both fold states are made once, outside rebuild(), so a panel the user has opened stays open
    // when the content is laid out again.
    billExpanded_ = DetailFrame::storedFold(this, kBillExpandedKey, false);
    transactionsExpanded_ = DetailFrame::storedFold(this, kTransactionExpandedKey, false);
    QPointer<GoldDetailSheet> self(this);
    DetailFrame::TitleBar bar;
    bar.title = PageKit::text(translate(QStringLiteral("黄金详情")), PageKit::TextRole::BarTitle);
    bar.onBack = [self] {
        if (self && self->close_)
            self->close_();
    };
    content_ = DetailFrame::mount(this, bar);
    if (controller_) {
        row_.follow(controller_->assetStream(gold_->aid.value_or(0)), [self](const std::optional<AssetBean> &row) {
            if (!self)
                return;
            // The first answer repeats the row the sheet was built from.
            if (row && self->gold_ && *row == *self->gold_)
                return;
            // An empty answer means the row no longer exists. It is taken over like any other, and
            // rebuild() then shows the holding as gone.
            self->gold_ = row;
            self->rebuild();
        });
        connect(controller_, &QObject::destroyed, this, [self] {
            if (self && self->close_)
                self->close_();
        });
    } else {
        gold_.reset();
    }
    rebuild();
}

GoldDetailSheet::~GoldDetailSheet() = default;

QCoro::Task<> GoldDetailSheet::show(QWidget *context, AssetBean gold)
{
    ResponsivePushPageBuilder builder = [gold](int level, bool, std::function<void()> close) -> QWidget * {
        return new GoldDetailSheet(gold, level, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

// Throws the content away and builds it again from gold_, collecting the texts that figureTexts()
// and actionNames() return. The handlers capture a copy of the holding as it is now; a later
// change of the row comes with a rebuild and so with new handlers.
void GoldDetailSheet::rebuild()
{
    PageKit::clearLayout(content_);
    figures_.clear();
    actions_.clear();
    if (!gold_ || !controller_) {
        DetailFrame::addGone(content_);
        return;
    }
    QPointer<GoldDetailSheet> self(this);
    const AssetBean gold = *gold_;
    const GoldExtra extra = GoldHoldings::extraOf(gold);
    const double price = controller_->goldPrice.get();
    const double left = GoldHoldings::remaining(gold);
    const double value = GoldHoldings::estimatedAmount(gold, price);
    const double profit = value - gold.totalCost;
    // The profit in percent of the cost: bought for 5000 and worth 5600 gives 600 and 12. A
    // holding that cost nothing gets 0 instead of a division by zero.
    const double rate = gold.totalCost > 0 ? profit / gold.totalCost * 100 : 0;
    // A remnant that counts as zero, and even a negative weight, is treated as all sold or given
    // away.
    const bool nothingLeft = NumExtension::isZero(left) || left < 0;
    const bool rising = profit >= 0; // false for a NaN profit
    const QColor up = DataCenter::instance().upColor();
    const QColor down = DataCenter::instance().downColor();
    const QColor dim = ZyContextExtensions::color54(this);

    const DetailFrame::Summary header = DetailFrame::summary();
    QVBoxLayout *headerColumn = header.column;
    auto *top = new QHBoxLayout;
    const QStringList photos = gold.photoUrls();
    auto *picture = new QPushButton;
    picture->setObjectName(QStringLiteral("goldDetailPicture"));
    picture->setFixedSize(60, 60);
    picture->setFlat(true);
    picture->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; border-radius: 8px; }")
                               .arg(QColor::fromRgba(0x1AB8860B).name(QColor::HexArgb)));
    auto *pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    ZyImageOptions image;
    image.borderRadius = CornerRadii::all(8);
    // A photo fills the square of 60, while the stock picture is drawn at 32 in its middle.
    image.image = photos.isEmpty() ? gold.goldAsset() : photos.first();
    image.defaultImage = gold.goldAsset();
    image.width = photos.isEmpty() ? 32 : 60;
    image.height = image.width;
    auto *imageView = new ZyImage(image);
    imageView->setFixedSize(int(*image.width), int(*image.height));
    pictureLayout->addWidget(imageView, 0, Qt::AlignCenter);
    if (photos.size() >= 2) {
        QLabel *count
            = PageKit::text(QString::number(photos.size()),
                            PageKit::TextLook {.size = 10, .weight = QFont::Bold, .color = QColor(Qt::white)});
        count->setObjectName(QStringLiteral("goldDetailPhotoCount"));
        count->setAlignment(Qt::AlignCenter);
        count->setFixedSize(14, 14);
        count->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,140); border-radius: 7px;"));
        // The counter lies over the picture, outside its layout, and therefore needs its parent
        // and place set by hand. At 44 with a size of 14 it ends at 58, two short of the edge; the
        // radius of 7 makes it round.
        count->setParent(picture);
        count->move(44, 44);
    }
    if (!photos.isEmpty()) {
        connect(picture, &QPushButton::clicked, this, [self, photos] {
            if (self) {
                QCoro::Task<> viewing = BillPhotoViewer::show(self, 0, photos, QStringLiteral("gold"));
                Q_UNUSED(viewing);
            }
        });
    }
    top->addWidget(picture);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->addWidget(PageKit::text(gold.name, PageKit::TextLook {.size = 15, .weight = QFont::DemiBold}));
    auto *status = new QPushButton(extra.statusDescription(gold));
    status->setObjectName(QStringLiteral("goldDetailDuplicate"));
    status->setCursor(Qt::PointingHandCursor);
    // The fill is the status colour at a tenth of its strength, so the label stays readable on it.
    QColor statusFill = extra.statusColor(gold);
    statusFill.setAlphaF(0.1);
    status->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 4px; "
                       "padding: 1px 6px; font-size: 11px; } QPushButton::focus { border: 1px solid %1; }")
            .arg(extra.statusColor(gold).name(QColor::HexArgb), statusFill.name(QColor::HexArgb)));
    connect(status, &QPushButton::clicked, this, [self] {
        if (self)
            self->duplicate();
    });
    nameColumn->addWidget(status, 0, Qt::AlignLeft);
    top->addLayout(nameColumn, 1);
    auto *weightColumn = new QVBoxLayout;
    auto *weightRow = new QHBoxLayout;
    weightRow->addWidget(PageKit::text(
        GoldTexts::grams(left), PageKit::TextLook {.size = 20, .weight = QFont::Bold, .color = kGoldSheetAccent}));
    weightRow->addWidget(
        PageKit::text(translate(QStringLiteral(" 克")),
                      PageKit::TextLook {.size = 14, .weight = QFont::Bold, .color = kGoldSheetAccent}),
        0, Qt::AlignBottom);
    weightColumn->addLayout(weightRow);
    weightColumn->addWidget(
        PageKit::text(translate(QStringLiteral("剩余重量")),
                      PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54}),
        0, Qt::AlignRight);
    top->addLayout(weightColumn);
    headerColumn->addLayout(top);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    headerColumn->addWidget(divider);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int cell = 0;
    // Adds one figure in the next free cell, three to a row: the fifth has cell 4 and lands in row
    // 1, column 1. As figures are left out by calling this less often, the grid never has holes.
    // Each caption and value is also noted in figures_.
    const auto figure = [&](const char *caption, const QString &text, const QColor &color) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(PageKit::text(
            translate(QString::fromUtf8(caption)),
            PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54}));
        box->addWidget(PageKit::text(text, PageKit::TextLook {.size = 14, .weight = QFont::DemiBold, .color = color}));
        grid->addLayout(box, cell / 3, cell % 3);
        ++cell;
        figures_ << translate(QString::fromUtf8(caption)) << text;
    };
    const int mode = extra.mode();
    // Only the plus is added, as the number brings its own minus: 12 reads "+12.00%", -3.5 reads
    // "-3.50%" and 0 reads "+0.00%".
    const QString rateText = (rate >= 0 ? QStringLiteral("+") : QString()) + QString::number(rate, 'f', 2) + QStringLiteral("%");
    if (mode != 2)
        figure("购入总价", GoldTexts::cny(gold.totalCost), kGoldSheetAccent);
    figure("总重量", translateArgs(QStringLiteral("%s 克"), {GoldTexts::grams(gold.quantity)}), kGoldSheetAccent);
    if (mode != 2)
        figure("单价(每克)", GoldTexts::cny(gold.unitPrice), kGoldSheetAccent);
    // The fee can be read without a further test because only a stored fee passes the comparison
    // with 0.
    if (mode == 1 && extra.serviceFee().value_or(0) > 0)
        figure("手工费", GoldTexts::cny(*extra.serviceFee()), kGoldSheetAccent);
    if (mode == 2) {
        const QString giver = extra.giver().value_or(QString());
        figure("赠送人", giver.isEmpty() ? QStringLiteral("--") : giver, kGiftPurple);
    }
    // With nothing left the result is final and neither price nor estimate is shown. Otherwise
    // these figures are estimates at the price read at the top of this rebuild, and mode 2 shows
    // no profit or rate.
    if (nothingLeft) {
        figure("收益", signedPlain(profit, rising), rising ? up : down);
        figure("收益率", rateText, rate >= 0 ? up : down);
    } else {
        figure("当前金价", GoldTexts::cny(price), kGoldSheetAccent);
        figure("预估价值", NumExtension::numCurrencyWithCode(value, QStringLiteral("CNY")), kGoldSheetAccent);
        if (mode != 2) {
            figure("预估收益", signedPlain(profit, rising), rising ? up : down);
            figure("收益率", rateText, rising ? up : down);
        }
    }
    headerColumn->addLayout(grid);
    const QString remark = gold.remark.value_or(QString());
    if (!remark.isEmpty()) {
        auto *remarkButton = new QPushButton(remark);
        remarkButton->setObjectName(QStringLiteral("goldDetailRemark"));
        const bool dark = ZyContextExtensions::backgroundColor().lightness() < 128;
        remarkButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 4px; "
                                                   "padding: 6px; font-size: 13px; background: %1; }")
                                        .arg(dark ? QStringLiteral("rgba(255,255,255,26)") : QStringLiteral("#F7F7F7")));
        connect(remarkButton, &QPushButton::clicked, this, [remark] {
            // Works on its own copy of the remark, so it does not matter whether the holding has
            // changed meanwhile.
            QApplication::clipboard()->setText(remark);
            showToast(translate(QStringLiteral("备注内容已复制到剪贴板")));
        });
        headerColumn->addWidget(remarkButton);
    }
    if (gold.date) {
        const QString language = DataCenter::instance().languageCode();
        const QString when = formatDateSkeleton(gold.date->date(), QStringLiteral("yMMMd"), language) + QLatin1Char(' ')
                             + gold.date->toString(QStringLiteral("HH:mm")) + QLatin1Char(' ')
                             + QLocale(language).dayName(gold.date->date().dayOfWeek(), QLocale::ShortFormat);
        headerColumn->addWidget(
            PageKit::text(
                when, PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54}),
            0, Qt::AlignRight);
    }
    DetailFrame::addCard(content_, header.body);

    const auto panel
        = [this](const QString &heading, ExpandableController *state, QWidget *panelBody, const QString &name) {
              DetailFrame::addPanel(content_, heading, state, panelBody, name);
          };
    if (gold.rid) {
        // The panel appears only if the bill can still be found; an id whose bill is missing shows
        // nothing. A bill without a remark is titled with its time.
        if (const std::optional<BillBean> bill = BillController::instance().billOf(*gold.rid)) {
            MyListTileOptions options;
            options.title = bill->remark.value_or(QString()).isEmpty() ? formatDate(bill->billTime.value_or(Clock::now()), true)
                                                                      : *bill->remark;
            options.trailing = PageKit::text(NumExtension::numCurrencyWithCode(bill->realAmount(), bill->currencyCode),
                                             PageKit::TextLook {.size = 14, .weight = QFont::DemiBold});
            options.showArrow = true;
            options.color = QColor(Qt::transparent);
            const qint64 rid = *gold.rid;
            options.onTap = [self, rid] {
                if (self) {
                    QCoro::Task<> viewing = BillDetailSheet::show(self, rid);
                    Q_UNUSED(viewing);
                }
            };
            panel(translate(QStringLiteral("关联账单")), billExpanded_, new MyListTile(options),
                  QStringLiteral("goldDetailBillPanel"));
        }
    }
    const QList<GoldTransaction> transactions = extra.transactions();
    if (!transactions.isEmpty()) {
        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(12, 0, 12, 0);
        for (const GoldTransaction &transaction : transactions) {
            const std::optional<qint64> rid = transaction.rid;
            // Called only by the link button, which the row makes for a sale with a bill. A press
            // anywhere else on the row goes to the handler below.
            auto *entry = new GoldTransactionRow(transaction, dim, [self, rid] {
                if (self && rid) {
                    QCoro::Task<> viewing = BillDetailSheet::show(self, *rid);
                    Q_UNUSED(viewing);
                }
            });
            connect(entry, &QAbstractButton::clicked, this, [self, transaction] {
                if (self && self->gold_) {
                    // Takes the holding as it is at the time of the press and only the transaction
                    // from the capture, so the form starts from the current remaining weight.
                    QCoro::Task<> opening
                        = GoldTransactionSheet::show(self, *self->gold_, int(transaction.type), transaction);
                    Q_UNUSED(opening);
                }
            });
            listColumn->addWidget(entry);
        }
        panel(translate(QStringLiteral("交易记录")), transactionsExpanded_, list, QStringLiteral("goldDetailTransactions"));
    }

    DetailFrame::ActionBar actionRow({.namePrefix = QStringLiteral("goldDetailAction_")});
    const auto action = [&](const char *title, AppIcon icon, const ThemeColor &color, std::function<void()> run) {
        actionRow.add(title, icon, color, this, std::move(run));
    };
    // Archived is told by del having a value at all, not by which value it is. That is also why
    // duplicate() resets the field instead of setting it.
    if (!gold.del) {
        action("归档", AppIcon::restore, kArchiveGrey, [self, gold] {
            if (!self || !self->controller_)
                return;
            self->controller_->onArchiveTap(gold);
            // The watch includes del, which the line above has just changed. Retaking its state
            // after the write makes the change count as the sheet's own; done before, it would
            // record the old one.
            if (RecordPresenceWatch *watch = RecordPresenceWatch::of(self))
                watch->retake();
            showToast(translate(QStringLiteral("已归档")));
        });
    } else {
        action("恢复", AppIcon::restore, kLinkBlue, [self, gold] {
            if (!self || !self->controller_)
                return;
            self->controller_->onUnarchiveTap(gold);
            if (RecordPresenceWatch *watch = RecordPresenceWatch::of(self))
                watch->retake();
            showToast(translate(QStringLiteral("已取消归档")));
        });
    }
    action("删除", AppIcon::deleteIcon, kDeleteSheetRed, [self, gold] {
        if (!self || !self->controller_)
            return;
        // The sheet and the holding are passed as arguments, not captured: the lambda is a
        // temporary that is gone after this statement, while arguments are copied into the
        // coroutine and last until it ends.
        QCoro::Task<> deleting = [](QPointer<GoldDetailSheet> sheet, AssetBean target) -> QCoro::Task<> {
            const bool deleted = co_await sheet->controller_->onDeleteTap(sheet, target);
            // The sheet may have closed while the user was asked, and there is then nothing left
            // to pop.
            if (!sheet)
                co_return;
            if (!deleted)
                showToast(translate(QStringLiteral("操作已取消")));
            else
                ResponsiveLayoutPush::popReturnAtNominalLevel(sheet, sheet->level_);
        }(self, gold);
        Q_UNUSED(deleting);
    });
    action("编辑", AppIcon::edit, ZyContextExtensions::foregroundColor, [self, gold] {
        if (self) {
            // The result is not used. If the edit is saved, the changed row arrives through the
            // stream and rebuilds the sheet.
            QCoro::Task<bool> editing = GoldEditPage::show(self, gold);
            Q_UNUSED(editing);
        }
    });
    // Offered only while something is left to part with. The last argument is the transaction
    // type, 1 for a sale and 2 for a gift, which the form uses to choose its rows.
    if (left > 0) {
        action("卖出", AppIcon::arrowForward, kSaleGreen, [self, gold] {
            if (self) {
                QCoro::Task<> selling = GoldTransactionSheet::show(self, gold, 1);
                Q_UNUSED(selling);
            }
        });
        action("赠送", AppIcon::star, kGiftPurple, [self, gold] {
            if (self) {
                QCoro::Task<> giving = GoldTransactionSheet::show(self, gold, 2);
                Q_UNUSED(giving);
            }
        });
    }
    actionRow.addTo(content_);
    // Read after the last action has been added, or the later names would be missing from the
    // list.
    actions_ = actionRow.names();
    content_->addStretch(1);
}

// Opens the editor on a copy that will be a new holding. Without aid it is not the stored row,
// without del it is not archived, and it gives up the place in the order and the linked bill,
// which stay with the original. The toast follows at once, without waiting for the editor.
void GoldDetailSheet::duplicate()
{
    if (!gold_)
        return;
    AssetBean copy = gold_->copy();
    copy.aid.reset();
    copy.del.reset();
    copy.sort.reset();
    copy.rid.reset();
    QCoro::Task<bool> editing = GoldEditPage::show(this, copy);
    Q_UNUSED(editing);
    showToast(translate(QStringLiteral("已复制")));
}

QStringList GoldDetailSheet::figureTexts() const
{
    return figures_;
}

QStringList GoldDetailSheet::actionNames() const
{
    return actions_;
}

void GoldDetailSheet::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the sheet only when it was given a way to close. Without one the key goes on
    // to the base class like any other, so a parent can still handle it.
    if (event->key() == Qt::Key_Escape && close_)
        close_();
    else
        QWidget::keyPressEvent(event);
}

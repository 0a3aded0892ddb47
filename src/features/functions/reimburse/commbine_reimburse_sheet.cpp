/*
 * Shows a batch of money-back bills as one sheet and lets the user change its book or account, or
 * delete it. The head bill and its combined parts live in bill_, which is drawn at once and then
 * replaced whenever the bill stream delivers rows. Each delivery redraws everything through
 * rebuild, so the widgets hold no state of their own. The row buttons start coroutines that await
 * a chooser or a confirmation, then write through ReimburseController for the whole batch. Since
 * the sheet can be destroyed during such a wait, each continuation checks a QPointer before
 * touching it.
 */
#include "features/functions/reimburse/commbine_reimburse_sheet.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/reimburse/reimburse_controller.h"
#include "widgets/bill_card/base_bill_card.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Changes only the text role of the label's own palette, so its other colours stay as they were.
void paintLabel(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A row of the sheet that runs `onTap` by click, Enter or Space.
ZyTextButton *combinedRow(const QWidget *place, const QString &key, const QString &title, const QString &value,
                          std::function<void()> onTap)
{
    // The value label is named after the key plus "Value"; rebuild looks it up by that name to
    // recolour the amounts, so both places must use the same suffix. `place` is read only for its
    // theme colours and does not become the parent.
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(12, 6, 12, 6);
    // The button would tint its texts; rows read in the body colours.
    auto *titleLabel = PageKit::text(title, PageKit::TextLook {.size = 14});
    paintLabel(titleLabel, ZyContextExtensions::color87(place));
    row->addWidget(titleLabel, 1);
    auto *shown = PageKit::text(value, PageKit::TextLook {.size = 14});
    paintLabel(shown, ZyContextExtensions::color54(place));
    shown->setObjectName(key + QStringLiteral("Value"));
    row->addWidget(shown);
    auto *button = new ZyTextButton(body, std::move(onTap));
    button->setObjectName(key);
    button->setMinimumHeight(44);
    return button;
}

// Takes the bill time, else the creation time, else now, in local time. A time of exactly 00:00
// counts as no time: a bill at 14:30 reads date, 14:30, weekday, while one at midnight reads date,
// weekday. The bill card setting can also hide the time.
QString combinedDate(const BillBean &bill)
{
    const QDateTime time = bill.billTime.value_or(bill.createTime.value_or(Clock::now())).toLocalTime();
    const QString language = DataCenter::instance().languageCode();
    QString text = formatDateSkeleton(time.date(), QStringLiteral("yMMMd"), language);
    if (time.time() != QTime(0, 0) && billCardSettings().billTime)
        text += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
    return text + QLatin1Char(' ') + formatDateSkeleton(time.date(), QStringLiteral("E"), language);
}

} // namespace

// Draws the sheet from the given head first, so there is something to see before the query
// answers. column_ has to exist before rebuild, and bill_ has to be filled before allRids is asked
// for the query.
CommbineReimburseSheet::CommbineReimburseSheet(BillBean head, QWidget *parent)
    : QWidget(parent)
    , bill_(std::move(head))
{
    setObjectName(QStringLiteral("CommbineReimburseSheet"));
    setMinimumWidth(380);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(8);
    outer->addWidget(body);
    rebuild();
    BillsStreamQuery query;
    // The ids are taken once, here: the subscription keeps to the bills known at opening, and a
    // bill that joins the batch later is not followed.
    query.where.rids = allRids();
    sub_.follow(BillController::instance().queryBillsAsStream(query),
                [this](const QList<BillBean> &rows) { onDelivered(rows); });
}

CommbineReimburseSheet::~CommbineReimburseSheet()
{
    // The subscription's callback holds a bare `this`, so it is ended before the members go away.
    sub_.cancel();
}

// The head's id comes first, then those of the parts, without repeats: a head 7 with parts 7, 8
// and 8 gives 7, 8. Bills without an id are left out, so the list can be empty.
QList<qint64> CommbineReimburseSheet::allRids() const
{
    QList<qint64> ids;
    if (bill_.rid)
        ids.append(*bill_.rid);
    for (const BillBean &part : BaseBillCard::combinesOf(bill_)) {
        if (part.rid && !ids.contains(*part.rid))
            ids.append(*part.rid);
    }
    return ids;
}

// Splits the delivered rows into the head, known by its id, and the parts, whatever their order.
// The rows replace bill_ as a whole, including values set locally by moveToBook or setAccount.
void CommbineReimburseSheet::onDelivered(const QList<BillBean> &rows)
{
    std::optional<BillBean> head;
    QList<BillBean> parts;
    for (const BillBean &row : rows) {
        if (row.rid == bill_.rid)
            head = row;
        else
            parts.append(row);
    }
    // Without the head among the rows the sheet keeps its last state instead of drawing a batch
    // that has no head.
    if (!head)
        return;
    head->combineBills = parts;
    bill_ = *head;
    // From here on total adds up the parts, so this must be set before rebuild draws the amount.
    delivered_ = true;
    rebuild();
}

double CommbineReimburseSheet::total() const
{
    // The project list's head already carries the batch's sums; once the
    // rows arrive, each counts its own amount once.
    if (!delivered_)
        return BaseBillCard::ownAmount(bill_);
    // A head of 30 with parts of 20 and 50 gives 100. Before delivery the head itself stands at
    // 100, and adding the parts would wrongly give 170.
    double sum = BaseBillCard::ownAmount(bill_);
    for (const BillBean &part : BaseBillCard::combinesOf(bill_))
        sum += BaseBillCard::ownAmount(part);
    return sum;
}

QString CommbineReimburseSheet::totalText() const
{
    // Drops the sign and uses the head's currency for the whole sum; the parts' amounts are added
    // without conversion.
    return NumExtension::numCurrencyWithCode(std::abs(total()), bill_.currencyCodeOrBaseCode());
}

QStringList CommbineReimburseSheet::detailLines() const
{
    // Head first, then the parts in their stored order. rebuild forms the same list and pairs it
    // with these lines by index, so the two orders must stay equal.
    QList<BillBean> group {bill_};
    group += BaseBillCard::combinesOf(bill_);
    QStringList lines;
    for (const BillBean &moneyBack : group) {
        const std::optional<BillBean> origin = moneyBack.originBill();
        // A paid-back bill that is gone leaves the money-back type itself.
        const QString name = origin ? BaseBillCard(*origin).typeName() : BaseBillCard(moneyBack).typeName();
        // A tab divides the name from the amount; rebuild splits on it to fill the two labels of a
        // row.
        lines.append(name + QLatin1Char('\t') + QLatin1Char('+') +
                     NumExtension::numCurrencyWithCode(std::abs(BaseBillCard::ownAmount(moneyBack)),
                                                       moneyBack.currencyCodeOrBaseCode()));
    }
    return lines;
}

void CommbineReimburseSheet::rebuild()
{
    // Runs again on every delivery, so the old content goes first; otherwise each delivery would
    // add a second set of cards.
    PageKit::clearLayout(column_);
    // Shared by the click handlers below, which do nothing once the sheet is gone.
    QPointer<CommbineReimburseSheet> self(this);
    const QColor grey = ZyContextExtensions::color54(this);
    const QColor income = DataCenter::instance().incomeColor().value_or(QColor(0xFF4CAF50));

    // Summary.
    auto *summary = new QWidget;
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(12, 12, 12, 12);
    auto *top = new QHBoxLayout;
    const BillTypeBean type = BillTypeManager::instance().typeOfTid(SystemTid::reimbursement);
    BillTypeIcon::Options iconOptions;
    iconOptions.type = type;
    iconOptions.size = 36;
    auto *typeIcon = new ZyTextButton(new BillTypeIcon(iconOptions), [self, type] {
        if (self)
            self->openTypeBills(type);
    });
    typeIcon->setObjectName(QStringLiteral("CommbineReimburseTypeIcon"));
    typeIcon->setAccessibleName(type.fullname());
    top->addWidget(typeIcon);
    auto *typeName = PageKit::text(type.fullname(), PageKit::TextLook {.size = 15, .weight = QFont::Bold});
    typeName->setObjectName(QStringLiteral("CommbineReimburseType"));
    top->addWidget(typeName, 1);
    auto *amount = PageKit::text(totalText(), PageKit::TextLook {.size = 22, .weight = QFont::Bold});
    amount->setObjectName(QStringLiteral("CommbineReimburseAmount"));
    // A bill kept out of the statistics shows its amount in the plain text colour instead of the
    // income colour.
    paintLabel(amount, bill_.noStatistics.value_or(false) ? ZyContextExtensions::color87(this) : income);
    top->addWidget(amount);
    summaryColumn->addLayout(top);
    if (bill_.isShare() && bill_.unsync == 1) {
        auto *sync = PageKit::text(translate(QStringLiteral("未同步")), PageKit::TextLook {.size = 11});
        paintLabel(sync, grey);
        summaryColumn->addWidget(sync);
    }
    // A head still to be reimbursed itself, with no money back of its own.
    if (bill_.canReimbursement.value_or(false) && bill_.refundBills.isEmpty()) {
        auto *pending = PageKit::text(translate(QStringLiteral("待报销")), PageKit::TextLook {.size = 11});
        paintLabel(pending, grey);
        pending->setObjectName(QStringLiteral("CommbineReimbursePending"));
        summaryColumn->addWidget(pending);
    }
    if (bill_.remark && !bill_.remark->isEmpty()) {
        // Copied for the click handler, so that it does not read bill_, which a later delivery may
        // replace.
        const QString remark = *bill_.remark;
        auto *remarkButton = new ZyTextButton(PageKit::text(remark, PageKit::TextLook {.size = 13}), [remark] {
            QApplication::clipboard()->setText(remark);
            showToast(translate(QStringLiteral("备注内容已复制到剪贴板")));
        });
        remarkButton->setObjectName(QStringLiteral("CommbineReimburseRemark"));
        summaryColumn->addWidget(remarkButton);
    }
    if (!bill_.photoUrls().isEmpty())
        summaryColumn->addWidget(new BillPhotoPreview(bill_.photoUrls(), 48));
    auto *date = PageKit::text(combinedDate(bill_), PageKit::TextLook {.size = 11});
    date->setAlignment(Qt::AlignRight);
    paintLabel(date, grey);
    summaryColumn->addWidget(date);
    column_->addWidget(new ZyCard(summary));

    // Book, account, members.
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 4, 0, 4);
    rowsColumn->setSpacing(0);
    if (bill_.bid) {
        rowsColumn->addWidget(combinedRow(this, QStringLiteral("CommbineReimburseBook"), translate(QStringLiteral("账本")),
                                          bill_.book().name, [self] {
                                              if (!self)
                                                  return;
                                              // A QCoro task starts running when called and goes
                                              // on after its handle is dropped, so the click
                                              // handler need not wait for it.
                                              QCoro::Task<> choosing = self->chooseBook();
                                              Q_UNUSED(choosing);
                                          }));
    }
    if (bill_.cid) {
        // The bill may name an account that can no longer be found; the row then shows "?" and
        // still opens the chooser.
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill_.cid);
        rowsColumn->addWidget(combinedRow(this, QStringLiteral("CommbineReimburseCash"), translate(QStringLiteral("账户")),
                                          cash ? CashDates::nameDesc(*cash) : QStringLiteral("?"), [self] {
                                              if (!self)
                                                  return;
                                              QCoro::Task<> choosing = self->chooseAccount();
                                              Q_UNUSED(choosing);
                                          }));
    }
    if (bill_.members && !bill_.members->members.isEmpty()) {
        QStringList names;
        for (const auto &member : bill_.members->members) {
            const std::optional<MemberBean> known = MemberManager::instance().memberOf(member.mid);
            names.append(known ? known->name : QStringLiteral("?"));
        }
        auto *members
            = PageKit::text(translate(QStringLiteral("成员")) + QStringLiteral("  ") + names.join(QStringLiteral(", ")),
                            PageKit::TextLook {.size = 13});
        members->setContentsMargins(12, 6, 12, 6);
        rowsColumn->addWidget(members);
    }
    // With no book, account or members there would be an empty card, so none is added.
    if (rowsColumn->count() > 0)
        column_->addWidget(new ZyCard(rows));

    // One line per money-back bill.
    auto *details = new QWidget;
    auto *detailsColumn = new QVBoxLayout(details);
    detailsColumn->setContentsMargins(0, 4, 0, 4);
    detailsColumn->setSpacing(0);
    auto *detailsTitle
        = PageKit::text(translate(QStringLiteral("报销明细")), PageKit::TextLook {.size = 13, .weight = QFont::Bold});
    detailsTitle->setContentsMargins(12, 6, 12, 2);
    detailsColumn->addWidget(detailsTitle);
    QList<BillBean> group {bill_};
    group += BaseBillCard::combinesOf(bill_);
    const QStringList lines = detailLines();
    for (int i = 0; i < group.size(); ++i) {
        // Piece 0 is the name and piece 1 the signed amount. value() yields an empty text where an
        // index is missing, so a short list cannot run out of range.
        const QStringList pieces = lines.value(i).split(QLatin1Char('\t'));
        const qint64 rid = group.at(i).rid.value_or(0);
        auto *line = combinedRow(this, QStringLiteral("CommbineReimburseLine_%1").arg(rid), pieces.value(0), pieces.value(1),
                                 [self, rid] {
                                     if (!self)
                                         return;
                                     QCoro::Task<> opening = BillDetailSheet::show(self, rid);
                                     Q_UNUSED(opening);
                                 });
        // combinedRow paints its value in the muted body colour; here the amount is found by name
        // and repainted as income.
        if (auto *value = line->findChild<QLabel *>(line->objectName() + QStringLiteral("Value")))
            paintLabel(value, income);
        detailsColumn->addWidget(line);
    }
    column_->addWidget(new ZyCard(details));

    auto *deleteLabel = PageKit::text(translate(QStringLiteral("删除报销")), PageKit::TextLook {.size = 14});
    deleteLabel->setAlignment(Qt::AlignCenter);
    paintLabel(deleteLabel, QColor(0xFFF44336));
    auto *deleteButton = new ZyTextButton(deleteLabel, [self] {
        if (!self)
            return;
        QCoro::Task<bool> deleting = self->onDelBtn();
        Q_UNUSED(deleting);
    });
    deleteButton->setObjectName(QStringLiteral("CommbineReimburseDelete"));
    column_->addWidget(deleteButton);
}

// The type supplies only the title, while the filter always asks for the reimbursement type and
// its subtypes. The list is limited to the head's book when it has one, else it is not limited by
// book.
void CommbineReimburseSheet::openTypeBills(const BillTypeBean &type)
{
    BillQueryFilter filter;
    if (bill_.bid)
        filter.bids = {*bill_.bid};
    filter.tids = {SystemTid::reimbursement};
    filter.includeSubType = true;
    BillListPageOptions options;
    options.title = type.fullname();
    options.showAll = true;
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        this,
        [filter, options](int, bool, std::function<void()>) -> QWidget * { return new BillListPage(filter, options); },
        true, std::nullopt, std::nullopt);
    Q_UNUSED(opening);
}

// Does nothing for a book without an id or for the book the bill is already in. Otherwise the
// whole batch moves, not just the head. bill_ is updated for later calls, but the row on screen
// changes only with the next rebuild.
void CommbineReimburseSheet::moveToBook(const BillBookBean &book)
{
    if (!book.bid || book.bid == bill_.bid)
        return;
    ReimburseController::updateCombinedReimburse(allRids(), ReimburseController::CombinedColumn::bid, book.bid);
    bill_.bid = book.bid;
    showToast(translateArgs(QStringLiteral("账单已转移至%s"), {book.name}));
}

// Writes the account to every bill of the batch; an empty `cid` is passed on as it is. Unlike
// moveToBook, it also writes and shows the toast when the account is unchanged.
void CommbineReimburseSheet::setAccount(std::optional<qint64> cid)
{
    ReimburseController::updateCombinedReimburse(allRids(), ReimburseController::CombinedColumn::cid, cid);
    bill_.cid = cid;
    showToast(translate(QStringLiteral("账户已更改")));
}

QCoro::Task<> CommbineReimburseSheet::chooseBook()
{
    if (bill_.isShare()) {
        showToast(translate(QStringLiteral("共享账本的账单不支持切换账本")));
        co_return;
    }
    // Taken before the wait: the sheet may be closed while the chooser is open, and `this` would
    // then be dangling. A dismissed chooser gives no value and changes nothing.
    QPointer<CommbineReimburseSheet> self(this);
    const std::optional<BillBookBean> chosen = co_await BookChooseSheet::show(this, ChooseType::local, bill_.book());
    if (self && chosen)
        self->moveToBook(*chosen);
}

QCoro::Task<> CommbineReimburseSheet::chooseAccount()
{
    QPointer<CommbineReimburseSheet> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.bid = bill_.bid.value_or(0);
    // Only a bill of a shared book is offered accounts beyond the local ones.
    inputs.localOnly = !bill_.isShare();
    // A loan bill has to keep an account, so the chooser must return one.
    inputs.mustChoose = bill_.income == BillKind::loan;
    const std::optional<CashBean> chosen = co_await CashChooseSheet::show(this, inputs);
    if (self && chosen)
        self->setAccount(chosen->cid);
}

// Hands over the head together with its parts, so that the batch goes as one. An exception is
// logged and turned into false, which lets onDelBtn report the failure.
bool CommbineReimburseSheet::deleteReimbursement()
{
    QList<BillBean> group {bill_};
    group += BaseBillCard::combinesOf(bill_);
    try {
        ReimburseController::deleteCombinedReimburse(group);
    } catch (const std::exception &error) {
        logError(QStringLiteral("combined reimbursement not deleted"), error);
        return false;
    }
    return true;
}

QCoro::Task<bool> CommbineReimburseSheet::onDelBtn()
{
    QPointer<CommbineReimburseSheet> self(this);
    const std::optional<bool> sure
        = co_await showAlertDialog(translate(QStringLiteral("删除报销")), translate(QStringLiteral("确定要删除本次报销吗？")));
    // Both an explicit no and a dismissed dialog, which gives no value, stop here with nothing
    // deleted.
    if (!self || sure != true)
        co_return false;
    LoadingGuard loading;
    const bool done = self->deleteReimbursement();
    // Hidden explicitly, so the loading display is gone before either toast appears rather than at
    // the end of the scope.
    loading.hide();
    if (!done) {
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    showToast(translate(QStringLiteral("删除完成")));
    // Reached only after a successful deletion; on failure the sheet stays open and the user can
    // try again.
    closeZyDialog(self);
    co_return true;
}

// The head is taken by value, since a coroutine's reference parameter could dangle after a
// suspension. The barrier is a translucent white on a dark theme and a translucent black on a
// light one, about a quarter opaque in both.
QCoro::Task<> CommbineReimburseSheet::showIn(QWidget *context, BillBean head)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = ZyContextExtensions::isDarkAt(context) ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new CommbineReimburseSheet(std::move(head)), options);
}

// For callers that have no widget at hand: the sheet opens over the navigator's global one. If
// there is none, the call is logged and dropped. It returns without waiting for the sheet to
// close.
void CommbineReimburseSheet::show(BillBean head)
{
    QWidget *context = AppNavigator::global();
    if (!context) {
        logInfo(QStringLiteral("combined reimbursement opened without a window"), QStringLiteral("Reimburse"));
        return;
    }
    QCoro::Task<> opening = showIn(context, std::move(head));
    Q_UNUSED(opening);
}

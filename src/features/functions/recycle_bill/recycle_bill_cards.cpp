/*
 * Builds the list cards of periodic bills and installment plans and carries out their swipe
 * actions and taps. A card wraps a content widget in a swipe cell; the reorder dialog uses the
 * same content on its own, with side margins and no actions. Deletions and new orders go to
 * RecycleController, and a failure there is logged and shown as a toast. The figures of generated
 * bills come from a RecycleGeneratedCounts passed in by pointer, whose changed signal updates the
 * contents. Handlers that wait for a dialog are coroutines, and the card may be gone by the time
 * they resume.
 */
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/recycle_bill/recycle_bill_edit_page.h"
#include "features/functions/recycle_bill/recycle_bill_figures.h"
#include "widgets/bill_type_icon.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/divider_line.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kRecycleActiveGreen(0x4C, 0xAF, 0x50);
const QColor kRecycleEndedGrey(0x9E, 0x9E, 0x9E);
const QColor kRecycleDeleteRed(0xF4, 0x43, 0x36);
const QColor kRecycleEditBlue(0x21, 0x96, 0xF3);
const QColor kRecycleSortBlueGrey(0x60, 0x7D, 0x8B);

// Gives 1.0 when the profile has no pcSetting. The contents multiply their font sizes by it while
// they are being built, so a later change of the setting does not reach the sizes already worked
// out.
double recycleCardFontScale()
{
    const std::optional<PcSetting> &setting = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return setting ? setting->fontScale : 1.0;
}

// A label on a rounded 4-point tag, filled or outlined in `color`. Painted
// rather than styled: a style sheet per card costs more than the card.
class RecycleCardTag : public QLabel
{
public:
    RecycleCardTag(const QColor &color, bool filled, const QString &text, const PageKit::TextLook &look)
        : color_(color)
        , filled_(filled)
    {
        // The margins are the tag's padding. They count in the label's size hint, so the box
        // painted over the whole widget leaves room around the text: 6 by 2 when filled, 4 by 0
        // when outlined.
        setContentsMargins(filled ? 6 : 4, filled ? 2 : 0, filled ? 6 : 4, filled ? 2 : 0);
        setText(text);
        PageKit::style(this, look);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before QLabel opens its own, because a widget can
            // have one active painter at a time. The order also puts the text over the box.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            if (filled_) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(color_);
            } else {
                painter.setPen(QPen(color_, 1));
                painter.setBrush(Qt::NoBrush);
            }
            // Moving each edge in by half a point keeps the 1-point outline within the widget. A
            // label of 40 by 16 gets a box of 39 by 15 starting at (0.5, 0.5); on the bare rect
            // the outer half of the line would be cut off.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor color_;
    bool filled_;
};

QList<SwipeCellAction> recycleCardActions(std::function<void()> onDelete, std::function<void()> onEdit,
                                          std::function<void()> onSort)
{
    return {
        {AppIcon::deleteOutline, kRecycleDeleteRed, translate(QStringLiteral("删除")), std::move(onDelete)},
        {AppIcon::edit, kRecycleEditBlue, translate(QStringLiteral("编辑")), std::move(onEdit)},
        {AppIcon::sort, kRecycleSortBlueGrey, translate(QStringLiteral("排序")), std::move(onSort)},
    };
}

// A card whose surface (the shadow's rings and the fill) is painted once per
// size and look and then copied: a list shows many cards of one size, and
// the rings cost far more than the copy.
class RecycleCardBox : public DecoratedBox
{
public:
    using DecoratedBox::DecoratedBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BoxDecoration look = decoration();
        const QRect card = cardRect();
        const qreal ratio = devicePixelRatioF();
        const CornerRadii radii = look.cornerRadii();
        // The key has to name whatever changes the pixels. A decoration value missing from it
        // would let a card show a picture made for another look. A theme change needs no clearing
        // of the cache, since new colours give a new key.
        QString key = QStringLiteral("recycleCard");
        // Twelve digits keep the colours exact: an rgba value goes up to 4294967295, which has
        // ten. With the usual six, neighbouring colours would share a key.
        for (const double part :
             {double(width()), double(height()), double(card.x()), double(card.y()), double(card.width()),
              double(card.height()), ratio, double(look.fill.rgba()), double(look.border.rgba()),
              double(look.shadowColor.rgba()), look.borderWidth, look.shadowSpread, look.shadowBlur,
              look.shadowOffset.x(), look.shadowOffset.y(), radii.topLeft, radii.topRight, radii.bottomRight,
              radii.bottomLeft})
            key += QLatin1Char(':') + QString::number(part, 'g', 12);
        QPixmap surface;
        if (!QPixmapCache::find(key, &surface)) {
            // The pixmap is sized in device pixels and then told its ratio, so the painting below
            // can use widget coordinates. At a ratio of 2, a card of 300 by 90 gets a pixmap of
            // 600 by 180.
            surface = QPixmap(size() * ratio);
            surface.setDevicePixelRatio(ratio);
            // A new pixmap has undefined contents. Starting from transparent lets the background
            // show through the shadow and around the rounded corners.
            surface.fill(Qt::transparent);
            QPainter painter(&surface);
            paintDecoration(painter, QRectF(card), look);
            // Painting has to be finished before the pixmap is shared with the cache.
            painter.end();
            // The result of the insert does not matter here: the local pixmap is drawn below
            // either way, and an entry that was refused or dropped is painted again next time.
            QPixmapCache::insert(key, surface);
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, surface);
    }
};

// The application's card around `content`, painted as ZyCard paints
// itself. The content keeps inside its padding, so the card does without
// ZyCard's clip, whose off-screen pass per paint cost more than all the rest
// of a card.
QWidget *recycleCardFrame(QWidget *content, bool inDialog, QWidget *owner)
{
    // This becomes the layout of `owner`, so the owner must not have one yet. The card is created
    // without naming its parent and passes to the owner when it is added to the layout.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(inDialog ? 8 : 0, 0, inDialog ? 8 : 0, 0);
    const auto margin = [](const QWidget *place) { return ZyCard::resolvedMargin(std::nullopt, place); };
    auto *card = new RecycleCardBox(
        content, [](const QWidget *place) { return ZyCard::resolvedDecoration({}, place); }, margin(owner));
    card->setMarginProvider(margin);
    // The dark theme's card stands a point further in.
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, card,
                     [card, margin] { card->setMarginProvider(margin); });
    outer->addWidget(card);
    return card;
}

// The parts every card's content starts with: the padded column, and its
// top row with the type icon before the column of text lines.
struct RecycleCardParts
{
    // Created without a parent: the caller has to hand it to recycleCardFrame, which puts it in a
    // card, or nothing would delete it.
    QWidget *content;
    QVBoxLayout *column;
    // Stays open for more after the text lines; the installment content appends its figure here.
    QHBoxLayout *top;
    QVBoxLayout *lines;
};

RecycleCardParts recycleCardParts(std::optional<qint64> tid)
{
    RecycleCardParts parts;
    parts.content = new QWidget;
    parts.column = new QVBoxLayout(parts.content);
    parts.column->setContentsMargins(12, 10, 12, 10);
    parts.column->setSpacing(8);
    parts.top = new QHBoxLayout;
    parts.top->setSpacing(10);
    BillTypeIconOptions icon;
    // A missing tid is looked up as 0, just as the displayName methods do, so that icon and
    // fallback name come from the same type.
    icon.type = BillTypeManager::instance().typeOfTid(tid.value_or(0));
    icon.size = 40;
    // Keeps the icon level with the first text line when the lines together are taller than its 40
    // points.
    parts.top->addWidget(new BillTypeIcon(icon), 0, Qt::AlignTop);
    parts.lines = new QVBoxLayout;
    parts.lines->setSpacing(4);
    parts.top->addLayout(parts.lines, 1);
    parts.column->addLayout(parts.top);
    return parts;
}

// The divider and the bottom line: `text` before the state badge.
void recycleCardBottom(QVBoxLayout *column, QLabel *text, bool active)
{
    column->addWidget(new DividerLine);
    auto *bottom = new QHBoxLayout;
    // The text takes the stretch even when it is empty, so the badge stays at the right edge for a
    // plan with no next period.
    bottom->addWidget(text, 1);
    // The state: white text on green or grey.
    bottom->addWidget(new RecycleCardTag(
        active ? kRecycleActiveGreen : kRecycleEndedGrey, true,
        translate(active ? QStringLiteral("生效中") : QStringLiteral("已结束")),
        PageKit::TextLook {
            .size = 10, .weight = QFont::DemiBold, .color = Qt::white, .name = QStringLiteral("recycleStateBadge")}));
    column->addLayout(bottom);
}

// Fills `card` with the cell over `content`: its delete, edit and reorder
// actions, and `tap` for a tap. They hold the card weakly, so that one run
// after the card has gone does nothing.
template<class Card, class Tap> SwipeActionCell *recycleCardCell(Card *card, QWidget *content, Tap tap)
{
    // Installs the card's only layout, so it can run once per card; both card classes call it from
    // their constructor.
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<Card> self(card);
    // The tasks that the handlers return are dropped. A QCoro task starts at once and runs on
    // without its handle, so nobody waits here for the outcome, and the handlers must report their
    // own failures.
    auto *cell = new SwipeActionCell(
        content,
        recycleCardActions([self] { if (self) self->onDelete(); }, [self] { if (self) self->onEdit(); },
                           [self] { if (self) self->onReorder(); }),
        [self, tap] {
            if (self)
                tap(*self);
        },
        {});
    column->addWidget(cell);
    return cell;
}

// Writes `sort` 0, 1, 2 ... in the order given through `write`.
template<class T, class Write> bool recycleCardStoreOrder(QList<T> items, Write write, const QString &what)
{
    // The list is the function's own copy, so the caller's items keep their values. Whatever sort
    // held before is overwritten, which removes gaps and duplicates: 7, 3, 3 becomes 0, 1, 2.
    for (int index = 0; index < items.size(); ++index)
        items[index].sort = index;
    try {
        write(items);
        return true;
    } catch (const std::exception &error) {
        logError(what, error);
        showToast(translate(QStringLiteral("保存失败")));
        return false;
    }
}

// Runs `remove`, and says why when it failed; true when it went.
template<class Remove> bool recycleCardDelete(Remove remove, const QString &what)
{
    try {
        remove();
        return true;
    } catch (const std::exception &error) {
        logError(what, error);
        // An AppException carries a message that can be translated and shown to the user. For
        // another exception the toast is the general text and the detail goes to the log alone.
        const auto *known = dynamic_cast<const AppException *>(&error);
        showToast(known ? translate(known->message()) : translate(QStringLiteral("删除失败")));
        return false;
    }
}

// The reorder dialog over `list`, each entry drawn by `content`.
template<class T, class Content>
QCoro::Task<std::optional<QList<T>>> recycleCardReorder(QWidget *context, QList<T> list, Content content)
{
    // This is a plain function that returns the dialog's task, so its own frame is gone while the
    // dialog is open. That is why `content` is copied into the callback and not captured by
    // reference.
    return ReorderDialog<T>::show(context, std::move(list),
                                  [content](QWidget *, const T &item, int) -> QWidget * { return content(item); });
}

} // namespace

// ---- RecycleGeneratedCounts ----

RecycleGeneratedCounts::RecycleGeneratedCounts(QObject *parent)
    : QObject(parent)
{
    // A query that fails to open is logged and not passed on. The object can still be used: its
    // hash stays empty, so countOf answers 0.
    try {
        query_ = RecycleController::instance().generatedCountsAsStream();
        // Each delivery replaces the whole hash, so a record missing from the new one falls back
        // to 0. The hash must be stored before changed() goes out, because the slots read it
        // through countOf.
        query_->listen(this, [this](const QHash<qint64, qint64> &counts) {
            counts_ = counts;
            loaded_ = true;
            Q_EMIT changed();
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("periodic bill counts"), error);
    }
}

RecycleGeneratedCounts::~RecycleGeneratedCounts() = default;

qint64 RecycleGeneratedCounts::countOf(std::optional<qint64> rbid) const
{
    // No id, an unknown id and a hash not yet delivered give the same 0.
    return rbid ? counts_.value(*rbid, 0) : 0;
}

// ---- PeriodicContent ----

QString PeriodicContent::displayName(const RecycleBillBean &record)
{
    // An empty name is treated like a missing one, and the full name of the bill's type is used in
    // its place.
    if (record.name && !record.name->isEmpty())
        return *record.name;
    return BillTypeManager::instance().typeOfTid(record.bill.tid.value_or(0)).fullname();
}

QString PeriodicContent::generatedText(qint64 count)
{
    // English has no leading word, so the text is trimmed.
    return (translate(QStringLiteral("已生成1")) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ')
            + translate(QStringLiteral("笔1")))
        .trimmed();
}

PeriodicContent::PeriodicContent(RecycleBillBean record, const RecycleGeneratedCounts *counts, bool inDialog,
                                 QWidget *parent)
    : QWidget(parent)
    , record_(std::move(record))
{
    setObjectName(QStringLiteral("periodicContent"));
    const QColor text87 = ZyContextExtensions::color87(this);
    const QColor text54 = ZyContextExtensions::color54(this);
    const double scale = recycleCardFontScale();
    // Refers into the member, because the parameter was moved from in the initializer list.
    const BillBean &bill = record_.bill;

    const RecycleCardParts parts = recycleCardParts(bill.tid);
    auto *nameLine = new QHBoxLayout;
    QLabel *name = PageKit::text(
        displayName(record_),
        PageKit::TextLook {
            .size = 15, .weight = QFont::DemiBold, .color = text87, .name = QStringLiteral("periodicName")});
    nameLine->addWidget(name, 1);
    // Starts at 0 and is corrected at the end of the constructor. Without counts or an rbid it
    // stays at 0.
    countLabel_ = PageKit::text(
        generatedText(0),
        PageKit::TextLook {.size = 12 * scale, .color = text54, .name = QStringLiteral("periodicCount")});
    nameLine->addWidget(countLabel_);
    parts.lines->addLayout(nameLine);
    // Whatever is not an expense gets the income colour, and text87 fills in when the colour in
    // question is not set.
    const QColor amountColor = bill.income == BillKind::expense
        ? DataCenter::instance().payoutColor().value_or(text87)
        : DataCenter::instance().incomeColor().value_or(text87);
    auto *amountLine = new QHBoxLayout;
    // No spacing is needed, since the amount's text brings a space on either side.
    amountLine->setSpacing(0);
    amountLine->addWidget(
        PageKit::text(translate(QStringLiteral("金额:")), PageKit::TextLook {.size = 12 * scale, .color = text54}));
    amountLine->addWidget(PageKit::text(
        QLatin1Char(' ') + NumExtension::numCurrencyWithCode(bill.amount.value_or(0), bill.currencyCodeOrBaseCode())
            + QLatin1Char(' '),
        PageKit::TextLook {.size = 12 * scale,
                           .weight = QFont::Bold,
                           .color = amountColor,
                           .name = QStringLiteral("periodicAmount")}));
    amountLine->addStretch(1);
    parts.lines->addLayout(amountLine);
    parts.lines->addWidget(
        PageKit::text(translate(QStringLiteral("周期:")) + QLatin1Char(' ') + RecycleBillOps::title(record_.date),
                      PageKit::TextLook {.size = 12, .color = text54, .name = QStringLiteral("periodicRule")}));
    // State 0 is shown as running and other states as ended.
    recycleCardBottom(parts.column,
                      PageKit::text(RecycleBillOps::nextDateDesc(record_),
                                    PageKit::TextLook {.size = 11,
                                                       .weight = QFont::DemiBold,
                                                       .color = text54,
                                                       .name = QStringLiteral("periodicNext")}),
                      record_.state == 0);
    recycleCardFrame(parts.content, inDialog, this);

    // The direct call shows what has been delivered so far; without it, a card built after a
    // delivery would read 0 until the next one. The connection ends when either side is destroyed,
    // so the captured pointer is not used after `counts` has gone.
    if (counts && record_.rbid) {
        showCount(counts->countOf(record_.rbid));
        connect(counts, &RecycleGeneratedCounts::changed, this,
                [this, counts] { showCount(counts->countOf(record_.rbid)); });
    }
}

PeriodicContent::~PeriodicContent() = default;

void PeriodicContent::showCount(qint64 count)
{
    // Every read reaches every card; only a changed figure is laid out again.
    if (count == generated_)
        return;
    // Remembers the figure on the label. The two must change together, or the test above would
    // skip an update that is needed.
    generated_ = count;
    countLabel_->setText(generatedText(count));
}

// ---- PeriodicCard ----

PeriodicCard::PeriodicCard(RecycleBillBean record, QList<RecycleBillBean> list, const RecycleGeneratedCounts *counts,
                           QWidget *parent)
    : QWidget(parent)
    , record_(std::move(record))
    , list_(std::move(list))
    , counts_(counts)
{
    setObjectName(QStringLiteral("periodicCard"));
    // The tap receives the card as its argument and captures nothing, so the check on the weak
    // pointer in the cell covers it too.
    cell_ = recycleCardCell(this, new PeriodicContent(record_, counts), [](PeriodicCard &card) { card.openBills(); });
}

bool PeriodicCard::deleteRecord(const RecycleBillBean &record, bool withBills)
{
    return recycleCardDelete([&] { RecycleController::instance().deleteRecycle(record, withBills); },
                             QStringLiteral("periodic bill delete"));
}

QCoro::Task<bool> PeriodicCard::onDelete()
{
    // Copied into the coroutine frame before the wait. The list may replace the card while the
    // question is open, so what is deleted must not be read from the member afterwards.
    const RecycleBillBean doomed = record_;
    const QList<bool> answer
        = co_await showAlertCheckDialog(translate(QStringLiteral("删除")),
                                        translate(QStringLiteral("你确定要删除该周期记账吗？")),
                                        translate(QStringLiteral("同时删除由该周期记账自动生成的所有账单")));
    // Entry 0 is the confirmation and entry 1 the tick for the generated bills. value() gives
    // false past the end, so an answer holding just true deletes the record with withBills false.
    if (answer.isEmpty() || !answer.value(0))
        co_return false;
    co_return deleteRecord(doomed, answer.value(1));
}

QCoro::Task<> PeriodicCard::onEdit()
{
    co_await RecycleBillEditPage::show(this, record_);
}

bool PeriodicCard::storeOrder(QList<RecycleBillBean> records)
{
    return recycleCardStoreOrder(
        std::move(records),
        [](const QList<RecycleBillBean> &ordered) { RecycleController::instance().updateRecycles(ordered); },
        QStringLiteral("periodic bill reorder"));
}

QCoro::Task<> PeriodicCard::onReorder()
{
    // Held weakly because the dialog calls the builder while this coroutine is suspended. If the
    // counts have gone by then the pointer is null, which PeriodicContent accepts by leaving its
    // figure at 0.
    QPointer<const RecycleGeneratedCounts> counts = counts_;
    // list_ is the list given at construction, so a reorder started from one card covers the
    // others as well. No result means that nothing is written.
    const std::optional<QList<RecycleBillBean>> ordered = co_await recycleCardReorder(
        this, list_, [counts](const RecycleBillBean &record) { return new PeriodicContent(record, counts, true); });
    if (ordered)
        storeOrder(*ordered);
}

void PeriodicCard::openBills()
{
    // The rbid is what ties the bill list to this record, so without one there is no list to open.
    if (!record_.rbid)
        return;
    BillQueryFilter filter;
    filter.rbid = record_.rbid;
    filter.range = BillDateRange {};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    // With a responsive navigator around the card the list is pushed through it, with its own key
    // and title; otherwise BillListPage opens itself.
    if (ResponsiveNavigator::maybeOf(this)) {
        BillListPageOptions options;
        // The id makes the key differ per record: 7 and 8 give periodic_bill_list_7 and
        // periodic_bill_list_8.
        options.key = QStringLiteral("periodic_bill_list_") + QString::number(*record_.rbid);
        options.title = translate(QStringLiteral("周期账单"));
        options.showFilterTab = false;
        options.dismissHostWhenOpeningStatistics = true;
        // Filter and options are captured by value, so the builder does not depend on this
        // function's locals or on the card.
        ResponsiveLayoutPush::pushOrShow(this, [filter, options](int, bool, std::function<void()>) -> QWidget * {
            return new BillListPage(filter, options);
        });
        return;
    }
    BillListPage::show(this, filter, true);
}

// ---- InstallmentContent ----

QString InstallmentContent::displayName(const InstallmentBean &plan)
{
    if (plan.name && !plan.name->isEmpty())
        return *plan.name;
    return BillTypeManager::instance().typeOfTid(plan.templateBill.tid.value_or(0)).fullname();
}

QString InstallmentContent::nextPeriodText(const InstallmentBean &plan)
{
    // With 12 of 12 periods paid, or more, the text is empty and no next date is worked out; with
    // 11 of 12 it names the date of the last one.
    if (plan.paidPeriod() >= plan.realPeriods())
        return {};
    return translateArgs(QStringLiteral("下一笔将在（%s）自动入账"),
                         {RecycleBillFigures::periodDateText(InstallmentCalculator::nextPeriodDate(plan),
                                                             DataCenter::instance().languageCode())});
}

InstallmentContent::InstallmentContent(InstallmentBean plan, bool inDialog, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
{
    setObjectName(QStringLiteral("installmentContent"));
    const QColor text87 = ZyContextExtensions::color87(this);
    const QColor text54 = ZyContextExtensions::color54(this);
    const double scale = recycleCardFontScale();
    // Decides the figure, its label and whether there is a bottom line. The three have to follow
    // the same flag, or an amount could stand under the wrong label.
    const bool completed = plan_.state == 1;

    const RecycleCardParts parts = recycleCardParts(plan_.templateBill.tid);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    // The tag is outlined, which sets it apart from the filled state badge in the same green.
    if (InstallmentCalculator::isPrepayment(plan_)) {
        titleLine->addWidget(
            new RecycleCardTag(kRecycleActiveGreen, false, translate(QStringLiteral("提前还款")),
                               PageKit::TextLook {.size = 10 * scale,
                                                  .weight = QFont::Bold,
                                                  .color = kRecycleActiveGreen,
                                                  .name = QStringLiteral("installmentPrepaymentTag")}));
    }
    titleLine->addWidget(PageKit::text(displayName(plan_),
                                       PageKit::TextLook {.size = 15 * scale,
                                                          .weight = QFont::DemiBold,
                                                          .color = text87,
                                                          .name = QStringLiteral("installmentName")}),
                         1);
    parts.lines->addLayout(titleLine);
    QLabel *amounts = PageKit::text(
        RecycleBillFigures::installmentAmountText(plan_),
        PageKit::TextLook {
            .size = 12, .weight = QFont::DemiBold, .color = text54, .name = QStringLiteral("installmentAmountText")});
    // Narrow cards wrap the amounts rather than grow past their column.
    amounts->setWordWrap(true);
    parts.lines->addWidget(amounts);
    parts.lines->addWidget(PageKit::text(
        translateArgs(QStringLiteral("分期数: %s / %s 期"),
                      {QString::number(plan_.paidPeriod()), QString::number(plan_.realPeriods())}),
        PageKit::TextLook {
            .size = 12, .weight = QFont::DemiBold, .color = text54, .name = QStringLiteral("installmentPeriods")}));
    auto *figure = new QVBoxLayout;
    figure->setSpacing(2);
    // A completed plan shows its amount plus interest, a missing interest counting as 0: 1200 and
    // 60 give 1260. A running one shows what remains to be paid.
    const double shown = completed ? plan_.amount + plan_.interest.value_or(0) : plan_.remainTotal();
    const QColor expense = DataCenter::instance().payoutColor().value_or(text87);
    QLabel *value = PageKit::text(
        NumExtension::numCurrencyWithCode(shown, plan_.currency),
        PageKit::TextLook {
            .size = 16, .weight = QFont::DemiBold, .color = expense, .name = QStringLiteral("installmentFigure")});
    value->setAlignment(Qt::AlignRight);
    figure->addWidget(value);
    QLabel *label = PageKit::text(
        translate(completed ? QStringLiteral("还款总额") : QStringLiteral("剩余待还")),
        PageKit::TextLook {
            .size = 10, .weight = QFont::DemiBold, .color = text54, .name = QStringLiteral("installmentFigureLabel")});
    label->setAlignment(Qt::AlignRight);
    figure->addWidget(label);
    figure->addStretch(1);
    // The text column before it holds the stretch, so the figure takes its own width at the right
    // edge.
    parts.top->addLayout(figure);
    // A running plan only: the "生效中" badge shows beside its next period.
    if (!completed)
        recycleCardBottom(parts.column,
                          PageKit::text(nextPeriodText(plan_),
                                        PageKit::TextLook {.size = 10,
                                                           .weight = QFont::DemiBold,
                                                           .color = text54,
                                                           .name = QStringLiteral("installmentNext")}),
                          true);
    recycleCardFrame(parts.content, inDialog, this);
}

// ---- InstallmentCard ----

InstallmentCard::InstallmentCard(InstallmentBean plan, QList<InstallmentBean> list, bool inDialog, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
    , list_(std::move(list))
    , inDialog_(inDialog)
{
    setObjectName(QStringLiteral("installmentCard"));
    // inDialog_ goes to the content for its side margins; the cell gets its swipe actions either
    // way.
    cell_ = recycleCardCell(this, new InstallmentContent(plan_, inDialog_),
                            [](InstallmentCard &card) { card.openDetail(); });
}

bool InstallmentCard::deletePlan(const InstallmentBean &plan)
{
    return recycleCardDelete([&] { RecycleController::instance().deleteInstallment(plan); },
                             QStringLiteral("installment delete"));
}

QCoro::Task<bool> InstallmentCard::onDelete()
{
    // As with a periodic record, the plan is copied before the wait so that the deletion does not
    // read the card's member afterwards.
    const InstallmentBean doomed = plan_;
    AlertDialogOptions options;
    // The tip announces that the bills go too, since there is no tick here to choose otherwise.
    options.tipText = translate(QStringLiteral("同时会删除该分期生成的账单"));
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("删除")), translate(QStringLiteral("你确定要删除该分期吗？")), options);
    // A dialog closed without an answer counts as a refusal.
    if (!confirmed.value_or(false))
        co_return false;
    co_return deletePlan(doomed);
}

QCoro::Task<> InstallmentCard::onEdit()
{
    co_await InstallmentEditPage::show(this, plan_);
}

bool InstallmentCard::storeOrder(QList<InstallmentBean> plans)
{
    return recycleCardStoreOrder(
        std::move(plans),
        [](const QList<InstallmentBean> &ordered) { RecycleController::instance().updateInstallments(ordered); },
        QStringLiteral("installment reorder"));
}

QCoro::Task<> InstallmentCard::onReorder()
{
    // The entries are built with the dialog margins. They need no counts, so the builder captures
    // nothing.
    const std::optional<QList<InstallmentBean>> ordered = co_await recycleCardReorder(
        this, list_, [](const InstallmentBean &plan) { return new InstallmentContent(plan, true); });
    if (ordered)
        storeOrder(*ordered);
}

QCoro::Task<> InstallmentCard::openDetail()
{
    // Both ways of opening the page take this copy, so they show the same plan whatever happens to
    // the card.
    const InstallmentBean plan = plan_;
    ResponsivePushOptions<QVariant> options;
    QWidget *context = this;
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure has to outlive the wait inside. It sits in `options`, which this frame keeps
    // until the push below is done.
    options.fallback = [plan, context]() -> QCoro::Task<std::optional<QVariant>> {
        co_await InstallmentDetailPage::show(context, plan);
        co_return std::nullopt;
    };
    // Nothing follows this wait, so no member is touched if the card went away while the page was
    // open.
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        this, [plan](int, bool, std::function<void()>) -> QWidget * { return new InstallmentDetailPage(plan, true); },
        options);
}

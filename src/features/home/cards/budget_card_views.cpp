/*
 * Builds and paints the home cards that show how far a budget is used: the book's budget, one bill
 * type's budget and one member's allowance. Each constructor turns the card's stored parameters
 * into a record or a query, and live queries then deliver newer figures. The book card hands its
 * record to an embedded panel, while the other two reduce statistics to a CardBudgetStanding and
 * paint it through the shared square and row layouts. Painting a row also stores the amount block,
 * which mouse releases and the summary bubble rely on afterwards. For shared books no budget row
 * is queried, so the card's own amount is used.
 */
#include "features/home/cards/budget_card_views.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/budget_cards.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "features/home/app_page.h"
#include "features/home/cards/card_frame.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/cards/statistics_card_views.h"
#include "features/home/home_shell_controller.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/budget_statistics_tip.h"
#include "widgets/budget_widget.h"
#include "widgets/image_loader.h"
#include "widgets/masked_amount.h"
#include "widgets/material_colors.h"
#include "widgets/text_styles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include <cmath>

namespace {

// Margin between the card's edge and its content. Widget geometry needs integers, so it is cast
// there, which loses nothing as long as the value is whole.
constexpr double kBudgetInset = 8;
constexpr const char *kBudgetAvatarAsset = "assets/images/def_user.png";

// Puts a period date into the key lists given to follow. The date may be empty, as it is for the
// total kind.
QVariant dateKey(const std::optional<QDateTime> &date)
{
    return CardLiveQueries::instantKey(date);
}

ImageSource budgetAvatarSource(const MemberBean &member)
{
    return getImageProvider(member.avator().value_or(QString()), QString::fromLatin1(kBudgetAvatarAsset));
}

// The page is reached through a hook that may be unset; a tap is then reported instead of calling
// an empty function. Only the member card passes a memberId.
void openBudgetDetail(QWidget *context, const BudgetBean &budget, bool isShare, std::optional<qint64> memberId)
{
    if (const auto &open = cardHooks().openBudgetDetail)
        open(context, budget, isShare, memberId);
    else
        reportMissingCardPage("the budget detail page");
}

} // namespace

std::optional<QDateTime> cardBudgetDate(qint64 type, qint64 bid)
{
    // Kinds outside 1 to 3 have no period, and callers must cope with the empty date.
    if (type < 1 || type > 3)
        return std::nullopt;
    // Only kind 2 depends on the book's start day, so the book is looked up for that kind alone.
    const int startDay = type == 2 ? BookManager::instance().bookOf(bid).startDay() : 1;
    return convertToBudgetDBDate(type, Clock::now(), startDay);
}

CardBudgetStanding CardBudgetStanding::of(const BudgetStatistics &statistics, bool countsIncome)
{
    const Budget::Standing standing = Budget::standingOf(statistics, countsIncome);
    CardBudgetStanding result;
    // NaN has to be caught first: every comparison with it is false, so std::clamp would hand it
    // straight through to the ring and the bar. Other values are cut to the range, so 1.3 becomes
    // 1.
    result.used = std::isnan(standing.used) ? 1.0 : std::clamp(standing.used, 0.0, 1.0);
    // A remainder of -30 gives overspent and shown 30. A remainder of exactly 0 is not overspent,
    // even though used may already be 1.
    result.overspent = standing.remain < 0;
    result.shown = std::abs(standing.remain);
    return result;
}

// ---- the book's budget ----

BudgetCardView::BudgetCardView(const BudgetCard &card, const CardBuildArgs &args, QWidget *parent)
    : FigureCardView(card, args, parent)
    , row_(this)
{
    setObjectName(QStringLiteral("budgetCardView"));
    const qint64 type = card.time()->budgetType();
    isShare_ = BookManager::instance().bookOf(card.bid()).isShare();
    record_.bid = card.bid();
    record_.type = type;
    record_.date = cardBudgetDate(type, card.bid());
    // A private book starts at 0 until its row arrives. A shared book gets no row query below, so
    // its amount must be right from the start.
    record_.amount = isShare_ ? card.amount()->value() : 0;

    BudgetOptions options;
    options.budget = record_;
    options.homeCard = true;
    options.color = storedColor(card);
    // While the card is being configured the panel gets no tap handler, and below it also lets
    // mouse events through to the card.
    if (!args.config)
        options.onTap = [] { HomeShellController::goToMore(MoreEntry::budgetManager); };
    panel_ = new Budget(options, this);
    if (args.config)
        panel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (!isShare_) {
        // Shared books keep no budget rows: the card's own amount stands.
        const BudgetManager manager(false, card.bid(), type, record_.date);
        // The handler may run after the view is gone, so it holds a weak pointer and returns when
        // that is null.
        QPointer<BudgetCardView> self(this);
        const BudgetBean cardRecord = record_;
        // Registered before follow is called, so that not even a value delivered at once can be
        // missed.
        row_.onChanged([self, cardRecord] {
            if (!self)
                return;
            // No row yet, or none at all: the period's budget reads 0.
            const auto &row = self->row_.value();
            BudgetBean shown = row && *row ? **row : cardRecord;
            // The card's own period kind wins over whatever the row carries, or the panel could
            // label another period than the one queried.
            shown.type = cardRecord.type;
            self->showRecord(shown);
        });
        // The lambda keeps its own copy of manager, because the local one ends with this block
        // while the query lives on.
        row_.follow({card.bid(), type, dateKey(record_.date)}, [manager] { return manager.bookBudget(); });
    }
    // The action reads record_ at the moment of the tap, so the detail page gets the latest row
    // and not the record the constructor started with.
    QPointer<BudgetCardView> self(this);
    setTapAction([self] {
        if (self)
            openBudgetDetail(self, self->record_, self->isShare_, std::nullopt);
    });
}

// The panel must have the new record before updateGeometry, because fixedHeight takes the card's
// height from the panel and a new record may change it.
void BudgetCardView::showRecord(const BudgetBean &record)
{
    record_ = record;
    panel_->setBudget(record);
    updateGeometry();
}

// Asks the panel for its height at the width left inside the margins. A 200 wide card leaves 184;
// if the panel wants 90 there, the card is 106 high. Widths below 16 are treated as 0 inside.
std::optional<int> BudgetCardView::fixedHeight(int width) const
{
    const int inner = std::max(0, width - int(2 * kBudgetInset));
    const int panel = panel_->hasHeightForWidth() ? panel_->heightForWidth(inner) : panel_->sizeHint().height();
    return panel + int(2 * kBudgetInset);
}

FigureCardBackground BudgetCardView::background() const
{
    // The card's own picture or the plain card colour, as every budget card.
    FigureCardBackground result = FigureCardView::background();
    result.defaultPicture = false;
    return result;
}

// No layout manages the panel, so it is placed by hand. The margins must match those in
// fixedHeight, or the panel would get a different height from the one it asked for.
void BudgetCardView::resizeEvent(QResizeEvent *event)
{
    FigureCardView::resizeEvent(event);
    panel_->setGeometry(rect().adjusted(int(kBudgetInset), int(kBudgetInset), -int(kBudgetInset), -int(kBudgetInset)));
}

// ---- the square layout ----

QString BudgetSquareCardView::statusText(const CardBudgetStanding &standing, int budgetType)
{
    // A budget spent to the last cent still reads as remaining, with amount 0, because overspent
    // needs a negative remainder.
    const QString word = standing.overspent ? translate(QStringLiteral("已超支")) : translate(QStringLiteral("剩余"));
    return word + QStringLiteral(" (") + cardPeriodLabel(budgetType) + QLatin1Char(')');
}

QColor BudgetSquareCardView::captionColor() const
{
    const std::optional<QColor> color = storedColor(card_);
    // A stored colour is faded here so that captions stay quieter than the title and amount, which
    // use the same colour at full strength.
    return color ? ColorExt::withSafeOpacity(*color, 0.7) : ZyContextExtensions::color54(this);
}

std::optional<int> BudgetSquareCardView::budgetFixedHeight(int) const
{
    if (shape() == CardShape::rectangle)
        return 64;
    // The two square shapes that are painted have no fixed height of their own.
    if (shape() == CardShape::square3 || shape() == CardShape::square4)
        return std::nullopt;
    // Other shapes take no height; paintContent returns early when its box is empty.
    return 0;
}

// Lays out the square from its corners: the mark at the top right, the name to the left of it, the
// amount at the bottom right and the status just above the amount. The faint picture goes first so
// that everything else lies over it.
void BudgetSquareCardView::paintBudgetSquare(QPainter &painter, const QRectF &box, const QString &name,
                                             const std::function<void(QPainter &, const QRectF &)> &faint,
                                             const CardBudgetStanding &standing, int budgetType)
{
    const std::optional<QColor> color = storedColor(card_);
    const QRectF inner = box.adjusted(kBudgetInset, kBudgetInset, -kBudgetInset, -kBudgetInset);
    // A card with its own background picture skips the faint one. In a box 100 high the picture is
    // 80 square and spans -20 to 60 across and 40 to 120 down, so it hangs 20 past the left and
    // bottom edges.
    if (!ownPicture(card_) && faint) {
        const double side = 0.8 * box.height();
        const double outside = 0.2 * box.height();
        // The low opacity must not leak into the texts painted later, hence save and restore.
        painter.save();
        painter.setOpacity(0.2);
        faint(painter, QRectF(box.left() - outside, box.bottom() + outside - side, side, side));
        painter.restore();
    }
    const bool large = shape() == CardShape::square3;
    double markWidth = 0;
    // A fully used budget shows the warning on both sizes, even when nothing is overspent. Below
    // that, only square3 has room for the ring; square4 shows no mark and markWidth stays 0.
    if (standing.used >= 1) {
        const double size = large ? 22 : 18;
        markWidth = size + 4;
        AppIcons::paint(painter, QRectF(inner.right() - size, inner.top(), size, size), AppIcon::warning,
                        MaterialColors::budgetAmber(), size);
    } else if (large) {
        const double radius = 22;
        markWidth = 2 * radius + 4;
        const QColor ring = color.value_or(AppTheme::googleGreen());
        const QPointF centre(inner.right() - radius, inner.top() + radius);
        paintRing(painter, centre, radius, 6, standing.used, ring, ColorExt::withSafeOpacity(ring, 0.1));
        // The cast drops the fraction, so 0.999 reads 99%. This branch runs only below 1, so 100%
        // does not appear next to an unfinished ring.
        const FigureText percent {QString::number(int(standing.used * 100)) + QLatin1Char('%'),
                                  numberFont(10, QFont::Bold), ring};
        paintText(painter, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                  percent);
    }
    const FigureText title {name, fontOfStyle(baseTitleStyle(), font()),
                            color.value_or(ZyContextExtensions::color87(this)), 8};
    // The name gives up the mark's width so that it cannot run underneath: the ring takes 2 * 22 +
    // 4 = 48, the large warning 22 + 4 = 26.
    paintText(painter, QRectF(inner.left(), inner.top(), inner.width() - markWidth, textSize(title).height()),
              Qt::AlignLeft | Qt::AlignVCenter, title);
    const QColor amountColor
        = color.value_or(standing.overspent ? DataCenter::instance().downColor() : DataCenter::instance().upColor());
    const FigureText amount {amountTextAt(this, NumExtension::numCurrencyWithCode(standing.shown)),
                             numberFont(16, QFont::DemiBold), amountColor, 8};
    const FigureText status {statusText(standing, budgetType), textFont(10, QFont::DemiBold), captionColor()};
    // The amount is measured against the width it has, then both lines are stacked up from the
    // bottom. With the inner bottom at 92, an amount 20 high starts at 72 and a status 12 high at
    // 60.
    const double amountHeight = textSize(amount, inner.width()).height();
    const double statusHeight = textSize(status).height();
    paintText(painter, QRectF(inner.left(), inner.bottom() - amountHeight, inner.width(), amountHeight),
              Qt::AlignRight | Qt::AlignVCenter, amount);
    paintText(painter, QRectF(inner.left(), inner.bottom() - amountHeight - statusHeight, inner.width(), statusHeight),
              Qt::AlignRight | Qt::AlignVCenter, status);
}

TipBubble *BudgetSquareCardView::openTip()
{
    // The block stays empty until a row has been painted, so this returns null for square layouts
    // and before the first paint.
    if (tipBlock_.isEmpty() || !isTappable())
        return nullptr;
    // One anchor is made on first use and then reused; as a child of the card it is deleted with
    // it.
    if (!tipAnchor_) {
        tipAnchor_ = new QWidget(this);
        tipAnchor_->setObjectName(QStringLiteral("budgetTipAnchor"));
        // The anchor stays over the block once shown, so it has to let clicks through or the card
        // would stop receiving them.
        tipAnchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Rounds outwards, so the anchor covers the whole block: edges at 10.4 and 90.6 become 10 and
    // 91.
    tipAnchor_->setGeometry(tipBlock_.toAlignedRect());
    tipAnchor_->show();
    const TipFigures figures = tipFigures();
    return BudgetStatisticsTip::open(tipAnchor_, figures.statistics, figures.setting, figures.periodStart);
}

void BudgetSquareCardView::mouseReleaseEvent(QMouseEvent *event)
{
    // An empty block contains no point, so square layouts fall through to the base class. A hit
    // returns before the base handler, which keeps the same click from also being handled as a tap
    // on the card.
    if (event->button() == Qt::LeftButton && tipBlock_.contains(event->position()) && isTappable()) {
        event->accept();
        openTip();
        return;
    }
    FigureCardView::mouseReleaseEvent(event);
}

void BudgetSquareCardView::paintBudgetRow(QPainter &painter, const QRectF &middle, const QRectF &block,
                                          const BudgetRowTexts &texts, double helpSize)
{
    // Stored on every paint, so the click area follows the card when its size changes.
    tipBlock_ = block;
    const double nameHeight = textSize(texts.name).height();
    const double spentHeight = textSize(texts.spent).height();
    // Centres the two lines as one group. With 45 of height and lines of 20 and 15, they start 5
    // below the top.
    const double top = middle.top() + (middle.height() - nameHeight - spentHeight) / 2;
    paintText(painter, QRectF(middle.left(), top, middle.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
              texts.name);
    paintText(painter, QRectF(middle.left(), top + nameHeight, middle.width(), spentHeight),
              Qt::AlignLeft | Qt::AlignVCenter, texts.spent);
    const double amountHeight = textSize(texts.amount, block.width()).height();
    const double statusHeight = textSize(texts.status).height();
    // The block is centred on its own, since its larger amount makes it taller than the name
    // column; the lines of the two columns need not align.
    const double blockTop = block.top() + (block.height() - amountHeight - statusHeight) / 2;
    paintText(painter, QRectF(block.left(), blockTop, block.width(), amountHeight), Qt::AlignRight | Qt::AlignVCenter,
              texts.amount);
    AppIcons::paint(painter, QRectF(block.right() - helpSize, blockTop + amountHeight, helpSize, statusHeight),
                    AppIcon::helpOutline, captionColor(), helpSize);
    // The status ends 2 short of the help mark: a block 80 wide with a mark of 12 leaves 66 for
    // the text.
    paintText(painter, QRectF(block.left(), blockTop + amountHeight, block.width() - helpSize - 2, statusHeight),
              Qt::AlignRight | Qt::AlignVCenter, texts.status);
}

// ---- one type's budget ----

TypeBudgetCardView::TypeBudgetCardView(const TypeBudgetCard &card, const CardBuildArgs &args, QWidget *parent)
    : BudgetSquareCardView(card, args, parent)
    , type_(card.typeParam()->type())
    , row_(this)
    , statistics_(this)
{
    setObjectName(QStringLiteral("typeBudgetCardView"));
    const qint64 type = card.time()->budgetType();
    const qint64 tid = type_.tid.value_or(0);
    isShare_ = BookManager::instance().bookOf(card.bid()).isShare();
    cardRecord_.bid = card.bid();
    cardRecord_.type = type;
    cardRecord_.tid = tid;
    cardRecord_.amount = card.amount()->value();
    cardRecord_.date = cardBudgetDate(type, card.bid());
    // Taps and statistics need a usable record before any row arrives, so record_ starts as a
    // copy. cardRecord_ stays unchanged as the fallback.
    record_ = cardRecord_;
    // A shared book keeps the default setting, as no stored one is read for it.
    if (!isShare_)
        setting_ = BudgetSetting::stored(type);
    if (!isShare_) {
        const BudgetManager manager(false, card.bid(), type, cardRecord_.date);
        QPointer<TypeBudgetCardView> self(this);
        row_.onChanged([self] {
            if (!self)
                return;
            // A missing row: the card's own amount stands in for it.
            const auto &row = self->row_.value();
            // The fallback covers both a query without an answer and an answer without a row.
            self->record_ = row && *row ? **row : self->cardRecord_;
            self->record_.type = self->cardRecord_.type;
            // The record's amount and date feed the statistics, so a new row has to restart them
            // too.
            self->followStatistics();
        });
        row_.follow({card.bid(), type, dateKey(cardRecord_.date), tid},
                    [manager, tid] { return manager.bookTypeBudget(tid); });
    }
    // Starts from the card's own record. For a shared book this is the only call; a private book
    // calls again whenever its row changes.
    followStatistics();
    QPointer<TypeBudgetCardView> self(this);
    setTapAction([self] {
        if (self)
            openBudgetDetail(self, self->record_, self->isShare_, std::nullopt);
    });
}

// Works on copies of the record and setting, so the stream is built from the same values as the
// key even if the members change in between. The key includes the amount and the income flag, so
// an edited amount counts as a different query although book, type and period are the same.
void TypeBudgetCardView::followStatistics()
{
    const BudgetBean record = record_;
    const BudgetSetting setting = setting_;
    statistics_.follow(
        {record.bid, record.tid.value_or(0), record.type, dateKey(record.date), record.amount, setting.income},
        [record, setting] { return BudgetStatistics::statisticsStream(record, setting, false); });
}

const BudgetStatistics &TypeBudgetCardView::statistics() const
{
    // The function returns a reference, so the empty statistics used before the first answer must
    // outlive the call.
    static const BudgetStatistics none;
    return statistics_.value() ? *statistics_.value() : none;
}

BudgetSquareCardView::TipFigures TypeBudgetCardView::tipFigures() const
{
    TipFigures figures;
    figures.statistics = statistics();
    figures.setting = setting_;
    // A budget without a date has no period start, and the summary then gets none.
    if (record_.date)
        figures.periodStart = BudgetStatistics::dateRange(record_.type, *record_.date,
                                                          BookManager::instance().bookOf(card_.bid()).startDay())
                                  .start;
    return figures;
}

CardBudgetStanding TypeBudgetCardView::standing() const
{
    return CardBudgetStanding::of(statistics(), setting_.income);
}

std::optional<int> TypeBudgetCardView::fixedHeight(int width) const
{
    return budgetFixedHeight(width);
}

FigureCardBackground TypeBudgetCardView::background() const
{
    FigureCardBackground result = FigureCardView::background();
    result.defaultPicture = false;
    return result;
}

void TypeBudgetCardView::paintContent(QPainter &painter, const QRectF &box)
{
    if (box.isEmpty())
        return;
    const CardBudgetStanding now = standing();
    const int budgetType = int(record_.type);
    BillTypeIconOptions icon;
    icon.type = type_;
    icon.decoration = 0;
    if (shape() != CardShape::rectangle) {
        paintBudgetSquare(
            painter, box, type_.shortname(),
            [this, icon](QPainter &into, const QRectF &place) mutable {
                // The layout decides the picture's size, so the icon is resized to fit. The lambda
                // is mutable because it changes its own copy; the rectangle below sets its own
                // size.
                icon.size = place.width();
                BillTypeIcon::paint(into, place, icon, this);
            },
            now, budgetType);
        return;
    }
    const std::optional<QColor> color = storedColor(card_);
    // The bottom gives up 3 more for the progress bar, so a card 64 high leaves 64 - 8 - 11 = 45
    // for icon and texts.
    const QRectF inner = box.adjusted(kBudgetInset, kBudgetInset, -kBudgetInset, -kBudgetInset - 3);
    icon.size = 32;
    BillTypeIcon::paint(painter, QRectF(inner.left(), inner.top() + (inner.height() - 32) / 2, 32, 32), icon, this);
    // Red starts as soon as the budget is used up, not only when it is overspent.
    const QColor state = now.used >= 1 ? AppTheme::googleRed() : AppTheme::googleGreen();
    const double blockWidth = 80;
    // Starts 40 in, past the 32 icon and a gap of 8. A card 300 wide leaves 284 inside and 284 -
    // 40 - 80 - 4 = 160 here, so the column ends 4 before the block.
    const QRectF middle(inner.left() + 40, inner.top(), inner.width() - 40 - blockWidth - 4, inner.height());
    const FigureText name {type_.name.value_or(type_.shortname()), fontOfStyle(baseTitleStyle(), font()),
                           color.value_or(ZyContextExtensions::color87(this))};
    const FigureText spent {
        translateCount(QStringLiteral("已支出:%s  共%s笔"), statistics().count,
                       {amountTextAt(this, NumExtension::toStringAsFixedWithoutZero(statistics().payout)),
                        QString::number(statistics().count)}),
        textFont(10, QFont::DemiBold), captionColor()};
    const QRectF block(inner.right() - blockWidth, inner.top(), blockWidth, inner.height());
    const FigureText amount {amountTextAt(this, NumExtension::numCurrencyWithCode(now.shown)),
                             numberFont(18, QFont::Bold), color.value_or(state), 10};
    const FigureText status {statusText(now, budgetType), textFont(10, QFont::Normal), captionColor()};
    paintBudgetRow(painter, middle, block, {name, spent, amount, status}, 12);
    const QColor bar = color.value_or(state);
    // The bar runs along the card's full width, outside the margins. Because used stays within 0
    // to 1, the filled part cannot leave the track: 300 wide at 0.25 fills 75.
    const QRectF track(box.left(), box.bottom() - 3, box.width(), 3);
    painter.fillRect(track, ColorExt::withSafeOpacity(bar, 0.2));
    painter.fillRect(QRectF(track.left(), track.top(), track.width() * now.used, track.height()), bar);
}

// ---- one member's allowance ----

MemberBudgetCardView::MemberBudgetCardView(const MemberBudgetCard &card, const CardBuildArgs &args, QWidget *parent)
    : BudgetSquareCardView(card, args, parent)
    , member_(card.memberParam()->member())
    , amount_(card.amount()->value())
    , budgetType_(card.time()->budgetType())
    , totals_(this)
{
    setObjectName(QStringLiteral("memberBudgetCardView"));
    const int startDay = BookManager::instance().bookOf(card.bid()).startDay();
    std::optional<QDateTime> reference;
    if (budgetType_ >= 1 && budgetType_ <= 3) {
        QDateTime now = Clock::now();
        // Before the start day the current period began last month. With start day 15, on 10 March
        // the reference becomes 1 February. Going to day 1 before stepping back avoids month
        // lengths: the first exists in every month.
        if (budgetType_ == 2 && now.date().day() < startDay)
            now = QDateTime(QDate(now.date().year(), now.date().month(), 1).addMonths(-1), QTime(0, 0));
        reference = now;
    }
    const BillDateRange range = card.time()->dateRange(reference, startDay);
    rangeStart_ = range.start;
    MemberIncomeQuery query;
    query.where.bids = {card.bid()};
    query.where.begin = range.start;
    query.where.end = range.end;
    query.where.excludeBudget = false;
    query.memberId = member_.mid.value_or(0);
    query.groupEnable = false;
    // Only the shapes that get painted start the query; for the others the totals stay empty and
    // read 0.
    if (shape() == CardShape::rectangle || shape() == CardShape::square3 || shape() == CardShape::square4) {
        totals_.follow({card.bid(), query.memberId, dateKey(range.start), dateKey(range.end)},
                       [query] { return BillController::instance().queryMemberIncomeStream(query); });
    }
    QPointer<MemberBudgetCardView> self(this);
    setTapAction([self] {
        if (!self)
            return;
        // No stored row stands behind an allowance, so a record is put together from the card at
        // the time of the tap. It is always opened as not shared, with the member's id to narrow
        // it.
        BudgetBean fixed;
        fixed.bid = self->card_.bid();
        fixed.type = self->budgetType_;
        fixed.amount = self->amount_;
        fixed.date = self->rangeStart_;
        openBudgetDetail(self, fixed, false, self->member_.mid.value_or(0));
    });
}

BudgetSquareCardView::TipFigures MemberBudgetCardView::tipFigures() const
{
    TipFigures figures;
    figures.statistics.amount = amount_;
    figures.statistics.payout = spent();
    const auto &rows = totals_.value();
    // Income is filled in for the summary only; standing leaves it out.
    figures.statistics.income = rows && !rows->isEmpty() ? rows->first().income : 0;
    figures.statistics.count = count();
    figures.periodStart = rangeStart_;
    return figures;
}

double MemberBudgetCardView::spent() const
{
    const auto &rows = totals_.value();
    // Reads 0 both before the first answer and for an empty list; otherwise only the first row
    // counts.
    return rows && !rows->isEmpty() ? rows->first().payout : 0;
}

qint64 MemberBudgetCardView::count() const
{
    const auto &rows = totals_.value();
    return rows && !rows->isEmpty() ? rows->first().count : 0;
}

CardBudgetStanding MemberBudgetCardView::standing() const
{
    BudgetStatistics statistics;
    statistics.amount = amount_;
    statistics.payout = spent();
    // Income is neither set nor counted, so money a member receives does not enlarge the
    // allowance.
    return CardBudgetStanding::of(statistics, false);
}

std::optional<int> MemberBudgetCardView::fixedHeight(int width) const
{
    return budgetFixedHeight(width);
}

FigureCardBackground MemberBudgetCardView::background() const
{
    FigureCardBackground result = FigureCardView::background();
    result.defaultPicture = false;
    return result;
}

void MemberBudgetCardView::paintContent(QPainter &painter, const QRectF &box)
{
    if (box.isEmpty())
        return;
    const CardBudgetStanding now = standing();
    const ImageSource avatar = budgetAvatarSource(member_);
    if (shape() != CardShape::rectangle) {
        paintBudgetSquare(
            painter, box, member_.name,
            [avatar](QPainter &into, const QRectF &place) {
                ImageLoader::instance().paint(into, place, avatar, ImageFit::cover);
            },
            now, budgetType_);
        return;
    }
    const std::optional<QColor> color = storedColor(card_);
    const QRectF inner = box.adjusted(kBudgetInset, kBudgetInset, -kBudgetInset, -kBudgetInset);
    const QColor ring = color.value_or(now.used >= 1 ? MaterialColors::budgetAmber() : AppTheme::googleGreen());
    // The centre lies one radius in, so the ring's circle touches the left margin. The face has
    // radius 16 within the ring's 22.
    const QPointF centre(inner.left() + 22, inner.center().y());
    paintRing(painter, centre, 22, 4, now.used, ring, ColorExt::withSafeOpacity(ring, 0.1));
    {
        painter.save();
        QPainterPath round;
        const QRectF face(centre.x() - 16, centre.y() - 16, 32, 32);
        round.addEllipse(face);
        // Intersecting keeps any clip already on the painter. Without the restore below, the texts
        // would be cut to this circle as well.
        painter.setClipPath(round, Qt::IntersectClip);
        ImageLoader::instance().paint(painter, face, avatar, ImageFit::cover);
        painter.restore();
    }
    // Takes 30 percent of the width within limits: 284 gives 85.2 and is raised to 88, 350 gives
    // 105, and 450 gives 135 and is cut to 120.
    const double blockWidth = std::clamp(inner.width() * 0.3, 88.0, 120.0);
    const QRectF middle(inner.left() + 52, inner.top(), inner.width() - 52 - blockWidth - 4, inner.height());
    const FigureText name {translateArgs(QStringLiteral("%s·%s预算"), {member_.name, cardPeriodLabel(budgetType_)}),
                           fontOfStyle(baseTitleStyle(), font()), color.value_or(ZyContextExtensions::color87(this))};
    // The explicit this is needed: inside its own initialiser the name spent already means the
    // local text and hides the method.
    const FigureText spent {translateCount(QStringLiteral("已支出:%s  共%s笔"), count(),
                                           {amountTextAt(this, NumExtension::toStringAsFixedWithoutZero(this->spent())),
                                            QString::number(count())}),
                            textFont(12, QFont::Normal), captionColor()};
    const QRectF block(inner.right() - blockWidth, inner.top(), blockWidth, inner.height());
    const FigureText amount {amountTextAt(this, NumExtension::numCurrencyWithCode(now.shown)),
                             numberFont(18, QFont::Bold), color.value_or(ring), 10};
    const FigureText status {statusText(now, budgetType_), textFont(12, QFont::Normal), captionColor()};
    paintBudgetRow(painter, middle, block, {name, spent, amount, status}, 14);
}

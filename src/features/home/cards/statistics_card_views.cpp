#include "features/home/cards/statistics_card_views.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/statistics_cards.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/home/cards/card_frame.h"
#include "widgets/bill_type_icon.h"
#include "widgets/image_loader.h"
#include "widgets/masked_amount.h"
#include "widgets/text_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

constexpr double kStatisticsInset = 8;
constexpr const char *kDefaultAvatarAsset = "assets/images/def_user.png";

int stripHeightOf(CardShape shape, int width)
{
    return int(std::ceil(homeRectangleStripHeight(shape, width)));
}

bool isRectangleShape(CardShape shape)
{
    return shape == CardShape::rectangle || shape == CardShape::rectangle2;
}

BillDateRange cardRange(const TimeParam &time, qint64 bid)
{
    return time.dateRange(std::nullopt, BookManager::instance().bookOf(bid).startDay());
}

BillWhereFilter cardWhere(qint64 bid, const BillDateRange &range)
{
    BillWhereFilter where;
    where.noStatistics = false;
    where.bids = {bid};
    where.begin = range.start;
    where.end = range.end;
    return where;
}

QList<QVariant> rangeKeys(qint64 bid, const BillDateRange &range)
{
    return {bid, CardLiveQueries::instantKey(range.start), CardLiveQueries::instantKey(range.end)};
}

ImageSource avatarSource(const MemberBean &member)
{
    return getImageProvider(member.avator().value_or(QString()), QString::fromLatin1(kDefaultAvatarAsset));
}

QColor captionColor(const std::optional<QColor> &color, const QWidget *place)
{
    return color ? ColorExt::withSafeOpacity(*color, 0.7) : ZyContextExtensions::color54(place);
}

} // namespace

namespace CardLiveQueries {

namespace {
int &openedCounter()
{
    static int count = 0;
    return count;
}

int &deliveredCounter()
{
    static int count = 0;
    return count;
}
} // namespace

int openedCount()
{
    return openedCounter();
}

void countOpened()
{
    ++openedCounter();
}

int deliveredCount()
{
    return deliveredCounter();
}

void countDelivered()
{
    ++deliveredCounter();
}

} // namespace CardLiveQueries

BillQueryFilter cardBillFilter(qint64 bid, const BillDateRange &range)
{
    BillQueryFilter filter;
    filter.bids = {bid};
    filter.range = range;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    return filter;
}

QString cardPeriodLabel(int budgetType)
{
    switch (budgetType) {
    case 3:
        return translate(QStringLiteral("周"));
    case 2:
        return translate(QStringLiteral("月"));
    case 1:
        return translate(QStringLiteral("年"));
    default:
        return translate(QStringLiteral("总"));
    }
}

// ---- one subject: a type or a member ----

std::optional<int> SubjectCardView::fixedHeight(int width) const
{
    if (isRectangleShape(shape()))
        return stripHeightOf(shape(), width);
    if (shape() == CardShape::square3 || shape() == CardShape::square4)
        return std::nullopt;
    return 0;
}

FigureCardBackground SubjectCardView::background() const
{
    FigureCardBackground result = FigureCardView::background();
    result.defaultPicture = false;
    return result;
}

void SubjectCardView::paintSubject(QPainter &painter, const QRectF &box, const PicturePainter &picture,
                                   const QString &name, const QString &caption, const FigureText &value)
{
    if (box.isEmpty())
        return;
    const std::optional<QColor> color = storedColor(card_);
    const QRectF inner = box.adjusted(kStatisticsInset, kStatisticsInset, -kStatisticsInset, -kStatisticsInset);
    const bool rectangle = isRectangleShape(shape());
    if (!rectangle && !ownPicture(card_)) {
        const double side = 0.8 * box.height();
        const double outside = 0.2 * box.height();
        painter.save();
        painter.setOpacity(0.2);
        picture(painter, QRectF(box.left() - outside, box.bottom() + outside - side, side, side));
        painter.restore();
    }
    const FigureText title {name, fontOfStyle(baseTitleStyle(), font()),
                            color.value_or(ZyContextExtensions::color87(this)), 8};
    if (rectangle) {
        picture(painter, QRectF(inner.left(), inner.top(), 28, 28));
        paintText(painter, QRectF(inner.left() + 34, inner.top(), inner.width() - 34, 28),
                  Qt::AlignLeft | Qt::AlignVCenter, title);
    } else {
        paintText(painter, QRectF(inner.left(), inner.top(), inner.width(), textSize(title).height()),
                  Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    const FigureText label {caption, textFont(10, QFont::DemiBold), captionColor(color, this)};
    const double valueHeight = textSize(value, inner.width()).height();
    const double labelHeight = textSize(label).height();
    paintText(painter, QRectF(inner.left(), inner.bottom() - valueHeight, inner.width(), valueHeight),
              Qt::AlignRight | Qt::AlignVCenter, value);
    paintText(painter, QRectF(inner.left(), inner.bottom() - valueHeight - labelHeight, inner.width(), labelHeight),
              Qt::AlignRight | Qt::AlignVCenter, label);
}

// ---- income and expense ----

IncomeCardView::IncomeCardView(const IncomeCard &card, const CardBuildArgs &args, QWidget *parent)
    : FigureCardView(card, args, parent)
    , range_(cardRange(*card.time(), card.bid()))
    , totals_(this)
{
    setObjectName(QStringLiteral("incomeCardView"));
    IncomeQuery query;
    query.where = cardWhere(card.bid(), range_);
    query.groupEnable = false;
    totals_.follow(rangeKeys(card.bid(), range_),
                   [query] { return BillController::instance().queryIncomeStream(query); });
    QPointer<IncomeCardView> self(this);
    setTapAction([self] {
        if (self)
            BillListPage::show(self, self->tapFilter());
    });
}

double IncomeCardView::income() const
{
    const auto &rows = totals_.value();
    return rows && !rows->isEmpty() ? rows->first().income : 0;
}

double IncomeCardView::payout() const
{
    const auto &rows = totals_.value();
    return rows && !rows->isEmpty() ? rows->first().payout : 0;
}

BillQueryFilter IncomeCardView::tapFilter() const
{
    return cardBillFilter(card_.bid(), range_);
}

bool IncomeCardView::isRectangle() const
{
    return isRectangleShape(shape());
}

std::optional<int> IncomeCardView::fixedHeight(int width) const
{
    if (shape() == CardShape::rectangle)
        return 70;
    if (shape() == CardShape::rectangle2)
        return stripHeightOf(shape(), width);
    return std::nullopt;
}

FigureCardBackground IncomeCardView::background() const
{
    FigureCardBackground result = FigureCardView::background();
    result.defaultPicture = false;
    return result;
}

void IncomeCardView::paintContent(QPainter &painter, const QRectF &box)
{
    const std::optional<QColor> color = storedColor(card_);
    const QRectF inner = box.adjusted(kStatisticsInset, kStatisticsInset, -kStatisticsInset, -kStatisticsInset);
    const QColor titleColor = color.value_or(ZyContextExtensions::color87(this));
    const QString title = static_cast<const IncomeCard &>(card_).time()->displayName();
    paintText(painter, inner, Qt::AlignLeft | Qt::AlignTop, {title, fontOfStyle(baseTitleStyle(), font()), titleColor});
    const QColor incomeColor = color.value_or(DataCenter::instance().upColor());
    const QColor payoutColor = color.value_or(DataCenter::instance().downColor());
    const QString incomeText = amountTextAt(this, NumExtension::numCurrencyWithCode(income()));
    const QString payoutText = amountTextAt(this, NumExtension::numCurrencyWithCode(payout()));
    if (!isRectangle()) {
        const FigureText payoutLine {QStringLiteral("-") + payoutText, numberFont(16, QFont::DemiBold), payoutColor, 8};
        const FigureText incomeLine {QStringLiteral("+") + incomeText, numberFont(16, QFont::DemiBold), incomeColor, 8};
        const double lineHeight = textSize(payoutLine, inner.width()).height();
        paintText(painter, QRectF(inner.left(), inner.bottom() - 2 * lineHeight, inner.width(), lineHeight),
                  Qt::AlignRight | Qt::AlignVCenter, incomeLine);
        paintText(painter, QRectF(inner.left(), inner.bottom() - lineHeight, inner.width(), lineHeight),
                  Qt::AlignRight | Qt::AlignVCenter, payoutLine);
        return;
    }
    const double scale = desktopFontScale();
    const QColor balanceColor = color.value_or(ZyContextExtensions::color87(this));
    const FigureText incomeLine {translate(QStringLiteral("收")) + QLatin1Char(' ') + incomeText,
                                 textFont(12, QFont::Normal), incomeColor, 8};
    const FigureText payoutLine {translate(QStringLiteral("支")) + QLatin1Char(' ') + payoutText,
                                 textFont(12, QFont::Normal), payoutColor};
    const double smallHeight = textSize(payoutLine).height();
    const QRectF small(inner.left(), inner.bottom() - smallHeight, inner.width(), smallHeight);
    const QRectF row = paintRuns(painter, small, Qt::AlignRight | Qt::AlignBottom, {payoutLine});
    paintText(painter, QRectF(inner.left(), small.top(), row.left() - inner.left() - 6, smallHeight),
              Qt::AlignRight | Qt::AlignVCenter, incomeLine);
    const FigureText word {translate(QStringLiteral("结余")) + QLatin1Char(' '),
                           textFont(int(std::round(12 * scale)), QFont::DemiBold), balanceColor};
    const FigureText balance {amountTextAt(this, NumExtension::numCurrencyWithCode(income() - payout())),
                              numberFont(int(std::round(18 * scale)), QFont::DemiBold), balanceColor};
    paintRuns(painter, QRectF(inner.left(), inner.top(), inner.width(), small.top() - 4 - inner.top()),
              Qt::AlignRight | Qt::AlignBottom, {word, balance});
}

// ---- one bill type ----

TypeCardView::TypeCardView(const TypeCard &card, const CardBuildArgs &args, QWidget *parent)
    : SubjectCardView(card, args, parent)
    , type_(card.typeParam()->type())
    , budgetType_(card.time()->budgetType())
    , range_(cardRange(*card.time(), card.bid()))
    , total_(this)
{
    setObjectName(QStringLiteral("typeCardView"));
    const qint64 tid = type_.tid.value_or(0);
    BillWhereFilter where = cardWhere(card.bid(), range_);
    where.tids = {tid};
    total_.follow({card.bid(), tid, CardLiveQueries::instantKey(range_.start), CardLiveQueries::instantKey(range_.end)},
                  [where] { return BillController::instance().queryAmount(where, BillSql::netAmountTotal); });
    QPointer<TypeCardView> self(this);
    setTapAction([self] {
        if (self)
            BillListPage::show(self, self->tapFilter());
    });
}

double TypeCardView::total() const
{
    const auto &value = total_.value();
    return value && *value ? **value : 0;
}

QList<qint64> TypeCardView::billListTidsForType(const BillTypeBean &type)
{
    const qint64 tid = type.tid.value_or(0);
    QList<qint64> tids {tid};
    if (type.fatherTid && *type.fatherTid >= 1)
        return tids;
    for (const BillTypeBean &sub : BillTypeManager::instance().subTypesOf(tid)) {
        const qint64 subTid = sub.tid.value_or(0);
        if (subTid > 0 && !tids.contains(subTid))
            tids.append(subTid);
    }
    return tids;
}

BillQueryFilter TypeCardView::tapFilter() const
{
    BillQueryFilter filter = cardBillFilter(card_.bid(), range_);
    filter.tids = billListTidsForType(type_);
    return filter;
}

void TypeCardView::paintContent(QPainter &painter, const QRectF &box)
{
    const std::optional<QColor> color = storedColor(card_);
    BillTypeIconOptions icon;
    icon.type = type_;
    icon.decoration = 0;
    const QColor totalColor = color.value_or(type_.income.value_or(2) == 2 ? DataCenter::instance().downColor()
                                                                           : DataCenter::instance().upColor());
    paintSubject(painter, box,
                 [this, icon](QPainter &into, const QRectF &place) mutable {
                     icon.size = place.width();
                     BillTypeIcon::paint(into, place, icon, this);
                 },
                 type_.shortname(), QStringLiteral("(") + cardPeriodLabel(budgetType_) + QStringLiteral(")"),
                 {amountTextAt(this, NumExtension::numCurrencyWithCode(total())), numberFont(16, QFont::DemiBold),
                  totalColor, 8});
}

// ---- one member ----

MemberCardView::MemberCardView(const MemberCard &card, const CardBuildArgs &args, QWidget *parent)
    : SubjectCardView(card, args, parent)
    , member_(card.member()->member())
    , source_(card.sourceParam()->value())
    , budgetType_(card.time()->budgetType())
    , range_(cardRange(*card.time(), card.bid()))
    , totals_(this)
{
    setObjectName(QStringLiteral("memberCardView"));
    MemberIncomeQuery query;
    query.where = cardWhere(card.bid(), range_);
    query.memberId = member_.mid.value_or(0);
    query.groupEnable = false;
    totals_.follow({card.bid(), query.memberId, CardLiveQueries::instantKey(range_.start),
                    CardLiveQueries::instantKey(range_.end)},
                   [query] { return BillController::instance().queryMemberIncomeStream(query); });
    QPointer<MemberCardView> self(this);
    setTapAction([self] {
        if (self)
            BillListPage::show(self, self->tapFilter());
    });
}

QString MemberCardView::valueText() const
{
    const auto &rows = totals_.value();
    if (!rows || rows->isEmpty())
        return QStringLiteral("?");
    const SQLIncomeBean &row = rows->first();
    switch (source_) {
    case 1:
        return amountTextAt(this, NumExtension::numCurrencyWithCode(row.payout));
    case 2:
        return amountTextAt(this, NumExtension::numCurrencyWithCode(row.income));
    case 3:
        return amountTextAt(this, NumExtension::numCurrencyWithCode(row.income - row.payout));
    case 4:
        return QString::number(row.count);
    default:
        return QStringLiteral("?");
    }
}

QColor MemberCardView::valueColor() const
{
    if (const std::optional<QColor> color = storedColor(card_))
        return *color;
    const auto &rows = totals_.value();
    const QColor plain = ZyContextExtensions::color87(this);
    if (!rows || rows->isEmpty())
        return plain;
    const SQLIncomeBean &row = rows->first();
    switch (source_) {
    case 1:
        return DataCenter::instance().downColor();
    case 2:
        return DataCenter::instance().upColor();
    case 3: {
        const double balance = row.income - row.payout;
        if (std::abs(balance) < 1e-6)
            return plain;
        return balance > 0 ? DataCenter::instance().upColor() : DataCenter::instance().downColor();
    }
    default:
        return plain;
    }
}

BillQueryFilter MemberCardView::tapFilter() const
{
    BillQueryFilter filter = cardBillFilter(card_.bid(), range_);
    if (member_.mid)
        filter.memberIds = {*member_.mid};
    return filter;
}

void MemberCardView::paintContent(QPainter &painter, const QRectF &box)
{
    const QString periodWords[]
        = {QStringLiteral("总"), QStringLiteral("本年"), QStringLiteral("本月"), QStringLiteral("本周")};
    const QString periodWord = translate(periodWords[std::clamp(budgetType_, 0, 3)]);
    const ImageSource avatar = avatarSource(member_);
    paintSubject(painter, box,
                 [avatar](QPainter &into, const QRectF &place) {
                     ImageLoader::instance().paint(into, place, avatar, ImageFit::cover);
                 },
                 member_.name, periodWord + DataSourceParam(source_).displayName(),
                 {valueText(), numberFont(16, QFont::DemiBold), valueColor(), 8});
}

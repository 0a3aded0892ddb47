/*
 * Paints two home cards: an account's balance (or the net assets) and the progress of saving
 * plans. Both views read their figures while painting, so a data change needs no more than a
 * repaint, apart from the account copy that reload() renews first. CashCardView listens to the
 * cash manager's observables, while SavingBankCardView follows one live query, either for the
 * whole list or for a single plan. background() settles which picture lies under the card, and
 * paintContent() then draws on top and fills in where background() gave none, so the two must keep
 * choosing by the same conditions. Taps go to a page hook or a tab, decided when the tap happens.
 */
#include "features/home/cards/account_card_views.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/base64_image.h"
#include "common/color_ext.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/account_cards.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/cash_manager.h"
#include "core/managers/saving_bank_manager.h"
#include "features/home/app_page.h"
#include "features/home/cards/card_frame.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/home_shell_controller.h"
#include "widgets/cash_icon.h"
#include "widgets/cash_statistics_tip.h"
#include "widgets/image_loader.h"
#include "widgets/masked_amount.h"
#include "widgets/text_styles.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <variant>

namespace {

constexpr double kAccountInset = 10;
// Base of the gradient for an account whose own colour is fully transparent, which includes a
// colour value of 0.
constexpr QRgb kDefaultAccountColour = 0xFFE9765B;

// Turns a stored picture choice into something the image code can load. The location is passed on
// as it is; the source alone decides how it is read.
ImageSource sourceOfPicture(const BackgroundPicture &picture)
{
    switch (picture.source) {
    case BackgroundPicture::Source::web:
        return ImageSource {ImageSource::Kind::network, picture.location};
    case BackgroundPicture::Source::file:
        return ImageSource {ImageSource::Kind::file, picture.location};
    // Leaves the switch instead of returning, so the return below serves both the asset case and a
    // value outside the enumeration.
    case BackgroundPicture::Source::asset:
        break;
    }
    return ImageSource {ImageSource::Kind::asset, picture.location};
}

// A plan without the mark counts as not archived. saved() and target() share this test so that
// both sums cover the same plans.
bool isArchived(const SavingBankBean &plan)
{
    return plan.del.value_or(0) != 0;
}

} // namespace

// ---- the account ----

CashCardView::CashCardView(const CashCard &card, const CardBuildArgs &args, QWidget *parent)
    : FigureCardView(card, args, parent)
{
    setObjectName(QStringLiteral("cashCardView"));
    // cash_ has to be filled before anything asks isNetAssets(), which reads the id in it.
    reload();
    CashManager &manager = CashManager::instance();
    // Generic, because the observables below may carry different value types. The new value itself
    // is ignored: reload() fetches the account again and painting asks the manager for the totals.
    const auto follow = [this](auto &observable) {
        observable.listen(this, [this](const auto &) {
            reload();
            update();
        });
    };
    follow(manager.observableCashes());
    follow(manager.statistics());
    follow(manager.bookStatistics());
    follow(manager.goldStat());
    follow(manager.fixedDepositReckon());
    follow(manager.loanReckon());
    follow(manager.unbaoxiaoReckonToCash());
    // The guarded pointer turns a tap into nothing once the view has been destroyed.
    QPointer<CashCardView> self(this);
    setTapAction([self] {
        if (!self)
            return;
        // Asked at tap time, not when the action is set: a reload may have turned an account card
        // into the net assets card in the meantime.
        if (self->isNetAssets()) {
            HomeShellController::goToTab(Shell::AppPage::cash);
            return;
        }
        if (const auto &open = cardHooks().openCashPage)
            open(self, self->cash_);
        else
            reportMissingCardPage("the account page");
    });
}

// Replaces the view's own copy of the account. Every listener runs this before update(), otherwise
// the next paint would show the old balance.
void CashCardView::reload()
{
    // A deleted account falls back to the net assets.
    cash_ = static_cast<const CashCard &>(card_).cashParam()->cash();
}

CashStatistics CashCardView::statistics() const
{
    CashManager &manager = CashManager::instance();
    // A card with book 0 uses the overall totals even where assets are kept per book.
    if (manager.isMultiAssets() && card_.bid() != 0) {
        const QMap<qint64, CashStatistics> &books = manager.bookStatistics().get();
        // A book without an entry falls back to entry 0, and to empty statistics if that is
        // missing too. For example, book 7 with entries for 0 and 3 gets those of 0.
        return books.value(card_.bid(), books.value(0, CashStatistics()));
    }
    return manager.statistics().get();
}

// Computed at each call and not cached, so a change in the manager's totals shows at the next
// repaint.
double CashCardView::amount() const
{
    if (!isNetAssets())
        return cash_.balance();
    return CashManager::instance().netAssetsWithSwitches(statistics());
}

QString CashCardView::uncountedNote() const
{
    // The note concerns the sum over accounts, so a single account's card never carries it.
    if (!isNetAssets() || CashStatisticsTip::currenciesWithoutRate(statistics()).isEmpty())
        return {};
    return translate(QStringLiteral("部分账户无汇率，未计入"));
}

// A colour stored on the card wins. Without one the net assets take the configured cash colour,
// and an account takes white to stand out from its gradient.
QColor CashCardView::textColor() const
{
    if (const std::optional<QColor> color = storedColor(card_))
        return *color;
    return isNetAssets() ? DataCenter::instance().cashColor() : QColor(Qt::white);
}

// Both rectangle shapes share the home strip's height, rounded up so that no fraction of a pixel
// is cut off. Other shapes give none.
std::optional<int> CashCardView::fixedHeight(int width) const
{
    if (shape() == CardShape::rectangle || shape() == CardShape::rectangle2)
        return int(std::ceil(homeRectangleStripHeight(shape(), width)));
    return std::nullopt;
}

FigureCardBackground CashCardView::background() const
{
    FigureCardBackground result;
    // Turned off so that an account without a picture reaches paintContent() with none and gets
    // its gradient there.
    result.defaultPicture = false;
    result.picture = ownPicture(card_);
    // The card's own picture comes first; the decoration stands in for the net assets alone.
    if (!result.picture && isNetAssets())
        result.picture = sourceOfPicture(DataCenter::instance().cashDecorationImage());
    return result;
}

void CashCardView::paintContent(QPainter &painter, const QRectF &box)
{
    // The net assets end up with a picture in every case, so this branch draws single accounts.
    if (!background().picture) {
        const QColor base = QColor::fromRgba(QRgb(CashDates::backgroundColor(cash_)));
        const QColor from = base.isValid() && base.alpha() > 0 ? base : QColor::fromRgba(kDefaultAccountColour);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        // Both ends keep the hue of the account's colour. The start fixes the saturation at 0.7
        // and keeps the lightness; the end keeps the saturation and fixes the lightness at 0.3.
        gradient.setColorAt(0, QColor::fromHslF(from.hslHueF(), 0.7f, from.lightnessF(), from.alphaF()));
        gradient.setColorAt(1, QColor::fromHslF(from.hslHueF(), from.hslSaturationF(), 0.3f, from.alphaF()));
        painter.fillRect(box, gradient);
        CashIconOptions icon;
        icon.cash = cash_;
        icon.size = 60;
        icon.color = QColor(255, 255, 255, 61);
        // The icon is 60 wide but starts 52 before the corner, so it runs 8 past the right and
        // bottom edges. In a box 160 wide it spans 108 to 168.
        CashIcon::paint(painter, QRectF(box.right() - 52, box.bottom() - 52, 60, 60), icon);
    }
    const QColor ink = textColor();
    const QRectF inner = box.adjusted(kAccountInset, kAccountInset, -kAccountInset, -kAccountInset);
    const FigureText name {CashDates::nameDesc(cash_), fontOfStyle(baseTitleStyle(), font()), ink};
    const double nameHeight = textSize(name).height();
    paintText(painter, QRectF(inner.left(), inner.top(), inner.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
              name);
    // One line under the name serves both kinds of card: the missing-rate note for the net assets,
    // the account's own tip otherwise. An empty text takes no room.
    const QString tip = isNetAssets() ? uncountedNote() : CashDates::tipText(cash_);
    if (!tip.isEmpty()) {
        const FigureText tipText {tip, textFont(12, QFont::DemiBold), ColorExt::withSafeOpacity(ink, 0.6), 8};
        paintText(painter, QRectF(inner.left(), inner.top() + nameHeight, inner.width(), textSize(tipText).height()),
                  Qt::AlignLeft | Qt::AlignVCenter, tipText);
    }
    const bool rectangle = shape() == CardShape::rectangle || shape() == CardShape::rectangle2;
    const FigureText money {amountTextAt(this, NumExtension::numCurrencyWithCode(amount(), cash_.currency)),
                            numberFont(rectangle ? 16 : 18, QFont::DemiBold), ink, 12};
    // Measured against the same width it is painted in, so that the text's bottom edge meets the
    // inset.
    const double moneyHeight = textSize(money, inner.width()).height();
    paintText(painter, QRectF(inner.left(), inner.bottom() - moneyHeight, inner.width(), moneyHeight),
              Qt::AlignRight | Qt::AlignVCenter, money);
}

// ---- the saving plan ----

SavingBankCardView::SavingBankCardView(const SavingBankCard &card, const CardBuildArgs &args, QWidget *parent)
    : FigureCardView(card, args, parent)
    , savingId_(card.savingBankParam()->value())
    , all_(this)
    , one_(this)
{
    setObjectName(QStringLiteral("savingBankCardView"));
    // savingId_ is set in the initialiser list, so isTotal() can be used here. One query is
    // followed and the other stays without a value, which is why plan() gives none on the total
    // card.
    if (isTotal()) {
        all_.follow({QStringLiteral("saving_bank_all")}, [] { return SavingBankManager::instance().all(); });
    } else {
        // The query function captures a copy of the id and so does not depend on the view.
        const qint64 id = savingId_;
        one_.follow({id}, [id] { return SavingBankManager::instance().savingBankOfAsStream(id); });
    }
    QPointer<SavingBankCardView> self(this);
    setTapAction([self] {
        if (!self)
            return;
        if (self->isTotal()) {
            if (const auto &open = cardHooks().openSavingPlans)
                open(self);
            else
                reportMissingCardPage("the saving plans page");
            return;
        }
        // Read again at each tap. While the plan is loading, or once it is gone, the tap does
        // nothing.
        const std::optional<SavingBankBean> plan = self->plan();
        if (!plan)
            return;
        if (const auto &open = cardHooks().openSavingPlan)
            open(self, *plan);
        else
            reportMissingCardPage("the saving plan page");
    });
}

double SavingBankCardView::targetOf(const SavingBankBean &plan)
{
    const double step = plan.intervalMoney.value_or(0);
    // For this type the interval amount is the whole target; the start money and the number of
    // deposits are left out.
    if (plan.type == 2)
        return step;
    // A missing count means one deposit, and a missing step above means 0, which leaves just the
    // start money.
    const double times = double(plan.times.value_or(1));
    // Rising deposits are step, 2 x step and so on, summed as step x n(n+1)/2. With start 100,
    // step 10 and 4 deposits the target is 100 + 10 + 20 + 30 + 40 = 200; without the rise it is
    // 140.
    if (plan.increase.value_or(false))
        return plan.startMoney + step * times * (times + 1) / 2;
    return plan.startMoney + step * times;
}

std::optional<SavingBankBean> SavingBankCardView::plan() const
{
    // The outer optional tells whether the query has answered, the inner one whether the plan
    // exists. Callers get none for both.
    const auto &value = one_.value();
    return value ? *value : std::nullopt;
}

double SavingBankCardView::saved() const
{
    if (!isTotal()) {
        const std::optional<SavingBankBean> one = plan();
        return one ? one->savedMoney() : 0;
    }
    double sum = 0;
    // Before the list arrives this walks an empty list and the sum is 0.
    for (const SavingBankBean &each : all_.value().value_or(QList<SavingBankBean>())) {
        if (!isArchived(each))
            sum += each.savedMoney();
    }
    return sum;
}

double SavingBankCardView::target() const
{
    if (!isTotal()) {
        const std::optional<SavingBankBean> one = plan();
        return one ? targetOf(*one) : 0;
    }
    double sum = 0;
    for (const SavingBankBean &each : all_.value().value_or(QList<SavingBankBean>())) {
        // Has to skip the same plans as saved(), or the ring would compare sums over different
        // sets.
        if (!isArchived(each))
            sum += targetOf(each);
    }
    return sum;
}

FigureCardBackground SavingBankCardView::background() const
{
    FigureCardBackground result;
    result.defaultPicture = false;
    result.picture = ownPicture(card_);
    if (result.picture)
        return result;
    if (isTotal()) {
        result.picture = sourceOfPicture(DataCenter::instance().savingBankBg());
        return result;
    }
    const std::optional<SavingBankBean> one = plan();
    // Without a plan the default picture is asked for, and paintContent() draws the empty state
    // over it.
    if (!one) {
        result.defaultPicture = true;
        return result;
    }
    // A packaged picture is drawn faint over the card; any other picture of
    // the plan covers it, and only the store's files and web pictures count.
    if (one->image && one->image->startsWith(QLatin1String("assets")))
        return result;
    const PlanImage image = SavingPlans::imageProvider(*one);
    // An image held as inline Base64 data is no ImageSource and leaves the picture unset;
    // paintContent() decodes and draws it.
    if (const auto *source = std::get_if<ImageSource>(&image))
        result.picture = *source;
    return result;
}

void SavingBankCardView::paintContent(QPainter &painter, const QRectF &box)
{
    const std::optional<SavingBankBean> one = plan();
    // Must come before the figures: saved() and target() would both give 0 for a missing plan,
    // which would look like a real plan without deposits.
    if (!isTotal() && !one) {
        paintNull(painter, box);
        return;
    }
    // Draws the two kinds of plan image that background() leaves out. The card's own picture
    // suppresses both.
    if (one && !ownPicture(card_)) {
        const PlanImage image = SavingPlans::imageProvider(*one);
        if (one->image && one->image->startsWith(QLatin1String("assets"))) {
            paintFaintPicture(painter, box, std::get<ImageSource>(image));
        } else if (const auto *inline64 = std::get_if<Base64Image>(&image)) {
            const QImage picture = QImage::fromData(QByteArray::fromBase64(inline64->base64().toLatin1()));
            ImageLoader::paintImage(painter, box, picture, ImageFit::cover);
        }
    }
    const std::optional<QColor> color = storedColor(card_);
    QColor ring = color.value_or(ZyContextExtensions::tintColor(this));
    QColor ink = color.value_or(ZyContextExtensions::color87(this));
    // The total card uses one colour for ring and text. A colour stored on the card overrides the
    // defaults in either case.
    if (isTotal()) {
        ring = color.value_or(DataCenter::instance().savingBankColor());
        ink = ring;
    }
    const double savedMoney = saved();
    const double targetMoney = target();
    // A target of 0 gives an empty ring instead of a division by zero, and savings beyond the
    // target stop at a full ring: 150 of 100 gives 1.0.
    const double share = targetMoney > 0 ? std::clamp(savedMoney / targetMoney, 0.0, 1.0) : 0;
    // Leaves 10 on either side. A box 160 wide gives radius 70, and a line of 10, since 8% would
    // be 12.8 and is capped.
    const double radius = (box.width() - 20) / 2;
    const double lineWidth = std::min(0.08 * box.width(), 10.0);
    paintRing(painter, box.center(), radius, lineWidth, share, ring, ColorExt::withSafeOpacity(ring, 0.1));
    const bool large = shape() == CardShape::square3;
    // The comparison is strict, so a plan that has exactly reached its target still reads as
    // saved, not as exceeded.
    const FigureText word {savedMoney > targetMoney ? translate(QStringLiteral("已超额"))
                                                    : translate(QStringLiteral("已存入")),
                           textFont(large ? 12 : 10, QFont::Normal), ink};
    const FigureText money {amountTextAt(this, NumExtension::toDoubleStringAsFixed(savedMoney)),
                            numberFont(large ? 18 : 14, QFont::DemiBold), ink, 12};
    const double inside = 2 * (radius - lineWidth) * 0.85;
    const double wordHeight = textSize(word).height();
    const double moneyHeight = textSize(money, inside).height();
    // Word and amount are centred as one block, so the amount starts right where the word ends.
    const double top = box.center().y() - (wordHeight + moneyHeight) / 2;
    const double left = box.center().x() - inside / 2;
    paintText(painter, QRectF(left, top, inside, wordHeight), Qt::AlignCenter, word);
    paintText(painter, QRectF(left, top + wordHeight, inside, moneyHeight), Qt::AlignCenter, money);
}

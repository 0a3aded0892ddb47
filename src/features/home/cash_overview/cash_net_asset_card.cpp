/*
 * Builds a card that shows net assets, total assets and total debts over a rounded background
 * picture. The constructor creates the labels once; after that setFigures and setTextStyle store
 * new state and both end in applyTextStyle, which writes the texts and restyles the labels only
 * when their look changed. Whether amounts show is held in showAmount_, which the text getters
 * read too. Painting goes through a pixmap that is drawn again when backgroundKey changes or a
 * picture has loaded. The height follows the width through resizeEvent and heightFor.
 */
#include "features/home/cash_overview/cash_net_asset_card.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/cash_statistics_tip.h"
#include "widgets/dialogs/background_config_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The radius only shapes the clip of the cached background. Child widgets are not clipped; the
// inset keeps them off the corners.
constexpr double kNetCardRadius = 10;
constexpr int kNetCardInset = 15;

// Falls back to 1.0 when there is no pcSetting or the stored scale is zero or negative, so a
// computed pixel size cannot collapse to nothing.
double netCardFontScale()
{
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = pc ? pc->fontScale : 1.0;
    return scale > 0 ? scale : 1.0;
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at alpha 0.5 with
// opacity 0.7 ends at 0.35. An opacity outside 0 to 1 is clamped first.
QColor netCardAlpha(QColor color, double opacity)
{
    color.setAlphaF(std::clamp(opacity, 0.0, 1.0) * color.alphaF());
    return color;
}

void setNetCardShadow(QWidget *widget, bool shadow)
{
    // The widget owns its effect: passing null deletes the one installed, and installing a new one
    // below replaces the old, so neither path leaks.
    if (!shadow) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setOffset(0, 1);
    effect->setBlurRadius(1);
    effect->setColor(QColor(0, 0, 0, 110));
    widget->setGraphicsEffect(effect);
}

// "总资产 1,234": the label small and dim, the value in the amount font.
QString netCardTotalLine(const QString &label, const QString &value, const QColor &color, bool masked)
{
    // Sizes are rounded to whole pixels after scaling. At a scale of 1.25 the label is 15 px, a
    // visible value 17.5 and so 18 px, and the masked placeholder 15 px.
    const double scale = netCardFontScale();
    const QString family = AppTheme::instance().numberStyleFamily().toHtmlEscaped();
    const int valueSize = int(std::round((masked ? 12 : 14) * scale));
    // The labels render this as rich text, so label, value and font family are HTML-escaped.
    // HexArgb keeps the alpha of the dimmed colour, which the default colour name would drop.
    return QStringLiteral("<span style=\"font-size:%1px; color:%2\">%3</span> "
                          "<span style=\"font-size:%4px; font-weight:600; font-family:'%5'; color:%6\">%7</span>")
        .arg(int(std::round(12 * scale)))
        .arg(netCardAlpha(color, 0.7).name(QColor::HexArgb), label.toHtmlEscaped())
        .arg(valueSize)
        .arg(family, color.name(QColor::HexArgb), value.toHtmlEscaped());
}

} // namespace

namespace CashOverviewPaint {

// The overview model holds the same placeholder in kOverviewMasked; change both together or the
// card and the quick blocks will mask differently.
QString masked()
{
    return QStringLiteral("＊＊＊＊");
}

// The result tells the caller whether it may keep what was painted. It is false only when the
// profile names a usable picture that could not be painted yet; with no configuration or no usable
// source the fallback is final and the result is true.
bool paintPageBackground(QPainter &painter, const QRectF &box, const QWidget *place)
{
    const auto &config = DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig;
    bool waiting = false;
    if (config) {
        if (const std::optional<ImageSource> source = backgroundPictureSource(config->bg)) {
            if (ImageLoader::instance().paint(painter, box, *source, ImageFit::cover))
                return true;
            waiting = true;
        }
    }
    const ImageSource fallback {ImageSource::Kind::asset, QStringLiteral("assets/images/daily.jpg")};
    // The plain fill comes first so that the box has a background even where the fallback picture
    // leaves pixels uncovered.
    painter.fillRect(box, ZyContextExtensions::buttonBackground(place));
    ImageLoader::instance().paint(painter, box, fallback, ImageFit::cover);
    // The packaged picture takes the theme's colour, as the tint of the
    // colour blend would give it.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter.fillRect(box, netCardAlpha(AppTheme::instance().tintColor(), 0.55));
    painter.restore();
    return !waiting;
}

} // namespace CashOverviewPaint

// The options are moved into options_ here, so the body must read options_ and not the parameter.
// The text colour starts as the profile-wide one and stays until setTextStyle replaces it.
CashNetAssetCard::CashNetAssetCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , textColor_(DataCenter::instance().cashColor())
{
    setObjectName(QStringLiteral("CashNetAssetCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Clearing the key makes the next paint redraw the background, whichever picture has just
    // loaded. With the card as context object, the connection ends when the card is destroyed.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] {
        cachedBackgroundKey_.clear();
        update();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kNetCardInset, kNetCardInset - 3, kNetCardInset, kNetCardInset - 3);
    column->setSpacing(2);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    auto *titleRow = new QWidget;
    auto *titleLine = new QHBoxLayout(titleRow);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(4);
    titleLabel_ = CashOverviewPaint::tapThrough(
        PageKit::text(QString(), PageKit::TextLook {.size = 14, .weight = QFont::DemiBold}));
    titleLabel_->setText(translate(options_.title.isEmpty() ? QStringLiteral("净资产") : options_.title));
    eye_ = CashOverviewPaint::tapThrough(PageKit::text(QString(), PageKit::TextLook {.size = 16}));
    eye_->setFont(AppIcons::font(16));
    titleLine->addWidget(titleLabel_);
    titleLine->addWidget(eye_);
    // Set only after the label has been added to the row: a label without a parent would open as a
    // window of its own when made visible.
    eye_->setVisible(options_.withEye);
    title_ = new ZyGestureDetector(titleRow, options_.onToggleAmount);
    title_->setObjectName(QStringLiteral("CashNetAssetTitle"));
    title_->setAccessibleName(translate(QStringLiteral("净资产")));
    if (options_.onLongPress)
        title_->setOnLongPress(options_.onLongPress);
    top->addWidget(title_);
    top->addStretch(1);
    if (options_.withHelp) {
        helpIcon_ = CashOverviewPaint::tapThrough(PageKit::text(QString(), PageKit::TextLook {.size = 20}));
        helpIcon_->setFont(AppIcons::font(20));
        helpIcon_->setText(AppIcons::glyph(AppIcon::helpOutline));
        help_ = new ZyGestureDetector(helpIcon_, options_.onHelp);
        help_->setObjectName(QStringLiteral("CashNetAssetHelp"));
        help_->setAccessibleName(translate(QStringLiteral("资产常见问题")));
        top->addWidget(help_, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    // applyTextStyle builds the same size and weight again, so a change here must be made there
    // too.
    TextStyleData numberStyle;
    numberStyle.size = 24;
    numberStyle.weight = QFont::Bold;
    numberStyle.family = AppTheme::instance().numberStyleFamily();
    numberStyle.color = textColor_;
    number_ = new NumberAnimation(std::chrono::milliseconds(500), numberStyle, 0);
    number_->setObjectName(QStringLiteral("CashNetAssetNumber"));
    // With a tip, the number lives inside it and the tip is what sits in the column. setFigures
    // therefore shows or hides the tip in that case, and the number itself otherwise.
    if (options_.withTip) {
        tip_ = new CashStatisticsTip(number_, {});
        tip_->setObjectName(QStringLiteral("CashNetAssetTip"));
        // The full width: the counting figure grows as it counts.
        column->addWidget(tip_);
    } else {
        column->addWidget(number_);
    }
    masked_ = CashOverviewPaint::tapThrough(PageKit::text(QString(), PageKit::TextLook {.size = 14}));
    masked_->setText(CashOverviewPaint::masked());
    column->addWidget(masked_, 0, Qt::AlignLeft);
    uncounted_ = CashOverviewPaint::tapThrough(PageKit::text(QString(), PageKit::TextLook {.size = 11}));
    uncounted_->setText(translate(QStringLiteral("部分账户无汇率，未计入")));
    uncounted_->setObjectName(QStringLiteral("CashNetAssetUncounted"));
    uncounted_->hide();
    column->addWidget(uncounted_, 0, Qt::AlignLeft);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(20);
    assets_ = CashOverviewPaint::tapThrough(PageKit::text(QString(), PageKit::TextLook {.size = 12}));
    assets_->setTextFormat(Qt::RichText);
    assets_->setObjectName(QStringLiteral("CashNetAssetTotal"));
    debts_ = CashOverviewPaint::tapThrough(PageKit::text(QString(), PageKit::TextLook {.size = 12}));
    debts_->setTextFormat(Qt::RichText);
    debts_->setObjectName(QStringLiteral("CashNetAssetDebts"));
    bottom->addWidget(assets_);
    bottom->addWidget(debts_);
    bottom->addStretch(1);
    column->addLayout(bottom);

    // Gives the labels their first texts and styles before the height is taken, because heightFor
    // measures the layout. The zero figures stand until the owner calls setFigures.
    setFigures(CashOverviewFigures {}, CashStatistics {}, CashCountingSwitches {}, true);
    setFixedHeight(heightFor(360));
}

// Derives the figures from the statistics and hands over to the other overload, so the card's
// figures change in one place only.
void CashNetAssetCard::setFigures(const CashStatistics &statistics, const CashCountingSwitches &counting,
                                  bool showAmount)
{
    setFigures(CashOverviewFigures::of(statistics, counting), statistics, counting, showAmount);
}

void CashNetAssetCard::setFigures(const CashOverviewFigures &figures, const CashStatistics &statistics,
                                  const CashCountingSwitches &counting, bool showAmount)
{
    // Both fields must be stored before applyTextStyle runs, since it reads them through
    // totalAssetsText and totalDebtsText.
    figures_ = figures;
    showAmount_ = showAmount;
    if (tip_)
        tip_->setOptions({statistics, counting.loan, counting.reimburse, counting.gold, counting.fixedDeposit});
    number_->setValue(figures.netAssets);
    (tip_ ? static_cast<QWidget *>(tip_) : number_)->setVisible(showAmount);
    masked_->setVisible(!showAmount);
    // The note is about the visible sum, so it disappears together with the amounts even when some
    // accounts have no rate.
    uncounted_->setVisible(showAmount && !statistics.unratedCids.isEmpty());
    applyTextStyle();
}

void CashNetAssetCard::setTextStyle(const QColor &color, bool shadow)
{
    textColor_ = color;
    shadow_ = shadow;
    applyTextStyle();
}

// Formats the stored figure, not what number_ is displaying, so the final value is returned even
// while the animation is still counting.
QString CashNetAssetCard::netText() const
{
    return showAmount_ ? NumExtension::numCurrencyWithCode(figures_.netAssets) : CashOverviewPaint::masked();
}

QString CashNetAssetCard::totalAssetsText() const
{
    return showAmount_ ? NumExtension::numCurrencyWithCode(figures_.totalAssets) : CashOverviewPaint::masked();
}

QString CashNetAssetCard::totalDebtsText() const
{
    return showAmount_ ? NumExtension::numCurrencyWithCode(figures_.totalDebts) : CashOverviewPaint::masked();
}

bool CashNetAssetCard::showsUncountedNote() const
{
    // isHidden reads the label's own flag. isVisible would also be false whenever the card or its
    // window is not on screen.
    return !uncounted_->isHidden();
}

// Works in two stages: the two total lines are computed every time, while the style sheets,
// shadows and eye glyph are touched only when the list in styled_ differs from the last one.
void CashNetAssetCard::applyTextStyle()
{
    const QString assets
        = netCardTotalLine(translate(QStringLiteral("总资产")), totalAssetsText(), textColor_, !showAmount_);
    const QString debts
        = netCardTotalLine(translate(QStringLiteral("总负债")), totalDebtsText(), textColor_, !showAmount_);
    // Everything the restyling below depends on belongs in this list. showAmount_ is in it because
    // the eye glyph changes with it; the font scale is not, as it reaches the total lines through
    // their own compared text.
    QStringList styled {textColor_.name(QColor::HexArgb), QString::number(int(shadow_)),
                        QString::number(int(showAmount_)), AppTheme::instance().numberStyleFamily()};
    if (styled == styled_) {
        // A new figure changes only the two lines' texts.
        if (assets_->text() != assets)
            assets_->setText(assets);
        if (debts_->text() != debts)
            debts_->setText(debts);
        return;
    }
    styled_ = std::move(styled);
    const QColor dim = netCardAlpha(textColor_, 0.7);
    const QString dimSheet = QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb));
    titleLabel_->setStyleSheet(dimSheet);
    eye_->setStyleSheet(dimSheet);
    eye_->setText(AppIcons::glyph(showAmount_ ? AppIcon::visibility : AppIcon::visibilityOff));
    if (helpIcon_)
        helpIcon_->setStyleSheet(dimSheet);
    masked_->setStyleSheet(QStringLiteral("color: %1;").arg(textColor_.name(QColor::HexArgb)));
    uncounted_->setStyleSheet(dimSheet);
    TextStyleData numberStyle;
    numberStyle.size = 24;
    numberStyle.weight = QFont::Bold;
    numberStyle.family = AppTheme::instance().numberStyleFamily();
    numberStyle.color = textColor_;
    number_->setStyle(numberStyle);
    assets_->setText(assets);
    debts_->setText(debts);
    // Each label gets its own effect because a graphics effect can serve only one widget. The note
    // about missing rates and the help icon take no shadow.
    for (QWidget *widget :
         {static_cast<QWidget *>(titleLabel_), static_cast<QWidget *>(eye_), static_cast<QWidget *>(number_),
          static_cast<QWidget *>(masked_), static_cast<QWidget *>(assets_), static_cast<QWidget *>(debts_)})
        setNetCardShadow(widget, shadow_);
    update();
}

// With a maxHeight of 180, a width of 360 gives 120 and a width of 600 gives 180 instead of 200.
// If the layout needs more than that, its minimum wins, even over maxHeight.
int CashNetAssetCard::heightFor(int width) const
{
    const int wanted = int(std::min(width / 3.0, options_.maxHeight));
    return std::max(wanted, layout()->minimumSize().height());
}

// Reports the current height, which is already fixed, so only the width is a real suggestion.
QSize CashNetAssetCard::sizeHint() const
{
    return QSize(360, height());
}

QSize CashNetAssetCard::minimumSizeHint() const
{
    return QSize(200, height());
}

void CashNetAssetCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The height follows the width; a fixed height keeps scroll areas and
    // columns from squeezing the card.
    const int wanted = heightFor(width());
    // setFixedHeight causes another resize event. The width is unchanged then, so the wanted
    // height matches and the recursion stops here.
    if (wanted != height())
        setFixedHeight(wanted);
}

void CashNetAssetCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    // An empty cachedBackgroundKey_ never equals this key, which contains separators in any case.
    // That is how both imageReady and a picture still loading force a redraw.
    const QString key = backgroundKey();
    if (key != cachedBackgroundKey_) {
        // The pixmap is sized in device pixels, so a 360 by 120 card at ratio 1.5 gets 540 by 180.
        // The ratio must be set before the painter opens, so that drawing below can use the card's
        // logical coordinates.
        const qreal ratio = devicePixelRatioF();
        backgroundCache_ = QPixmap((QSizeF(size()) * ratio).toSize());
        backgroundCache_.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content; the corners outside the rounded clip are never
        // painted and must be transparent.
        backgroundCache_.fill(Qt::transparent);
        QPainter cache(&backgroundCache_);
        cache.setRenderHint(QPainter::Antialiasing);
        cache.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(box, kNetCardRadius, kNetCardRadius);
        cache.setClipPath(clip);
        // A picture still on its way is drawn again once it arrives.
        cachedBackgroundKey_ = CashOverviewPaint::paintPageBackground(cache, box, this) ? key : QString();
    }
    painter.drawPixmap(QPointF(0, 0), backgroundCache_);
}

QString CashNetAssetCard::backgroundKey() const
{
    const auto &config = DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig;
    // Anything paintPageBackground starts to depend on must be added here, or the card will keep
    // showing a stale picture. A missing configuration and one without a picture give the same
    // key, as both paint the fallback.
    return QStringLiteral("%1x%2@%3|%4|%5|%6")
        .arg(width())
        .arg(height())
        .arg(devicePixelRatioF())
        .arg(AppTheme::instance().tintColor().name(QColor::HexArgb))
        .arg(config && config->bg ? *config->bg : QString())
        .arg(ZyContextExtensions::isDarkAt(this));
}

// Returns the same label so that a creation call can be wrapped in it. Mouse events then go to the
// widget beneath, such as the gesture detector around the title.
QLabel *CashOverviewPaint::tapThrough(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

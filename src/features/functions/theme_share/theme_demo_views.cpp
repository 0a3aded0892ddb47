/*
 * Draws small previews of the accounts head, the user-centre head and a saving-plan card, as a
 * theme would dress them. Each view is a DemoBase holding a hidden child; on every paint the base
 * lets the subclass refresh the child, lays it out at the unscaled size and renders it through a
 * scaled painter. The two painted faces reach their demo through a back pointer and read the
 * shared managers while painting, so a change of state needs no more than update(). A cover named
 * by a theme passes demoWebCover() before it is drawn.
 */
#include "features/functions/theme_share/theme_demo_views.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/controllers/user_controller.h"
#include "core/managers/cash_manager.h"
#include "features/functions/theme_share/user_head_view.h"
#include "widgets/app_icons.h"
#include "widgets/image_loader.h"

#include <nlohmann/json.hpp>

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString kDemoMasked = QStringLiteral("＊＊＊＊");
const QString kDemoBrokenPicture = QStringLiteral("assets/images/picture_break.png");
constexpr int kDemoCoverRetries = 3;

// A theme's cover is used only when the theme may name it as a web picture;
// anything else counts as no cover.
std::optional<QString> demoWebCover(const std::optional<QString> &cover)
{
    // The prefix test is case-sensitive and comes before the checker, so a packaged asset path or
    // a file path ends here. An https address that the checker refuses for a server theme is
    // dropped too, and callers then fall back to the settings' background.
    if (!cover || !cover->startsWith(QLatin1String("https://"))
        || !ThemeBundleChecker::isAllowedPicture(*cover, ThemeOrigin::server))
        return std::nullopt;
    return cover;
}

ImageSource demoCoverSource(const QString &url)
{
    return AppNetworkImageProvider::source(url, kDemoCoverRetries);
}

ImageSource demoSourceOfBackground(const BackgroundPicture &picture)
{
    // Only a web picture carries a retry count. The asset case leaves the switch and shares the
    // return below it, which gives the function a result on every path.
    switch (picture.source) {
    case BackgroundPicture::Source::web:
        return AppNetworkImageProvider::source(picture.location, picture.retries);
    case BackgroundPicture::Source::file:
        return {ImageSource::Kind::file, picture.location};
    case BackgroundPicture::Source::asset:
        break;
    }
    return {ImageSource::Kind::asset, picture.location};
}

// Paints a web cover with cover fit; one that cannot be had shows the
// broken-picture mark, one on its way shows nothing yet.
void demoPaintCover(QPainter &painter, const QRectF &box, const QString &url)
{
    ImageLoader &loader = ImageLoader::instance();
    const ImageSource source = demoCoverSource(url);
    // Painting is tried first and a true result ends the work. The state is asked only afterwards,
    // so a picture still loading is not mistaken for a broken one; imageReady then triggers
    // another paint through DemoBase.
    if (loader.paint(painter, box, source, ImageFit::cover))
        return;
    if (loader.state(source) == ImageLoadState::failed)
        loader.paint(painter, box, {ImageSource::Kind::asset, kDemoBrokenPicture}, ImageFit::cover);
}

// The background the settings give a page, its packaged picture tinted with
// the theme colour as the page tints it.
void demoPaintSettingsBackground(QPainter &painter, const QRectF &box, const BackgroundPicture &picture)
{
    ImageLoader::instance().paint(painter, box, demoSourceOfBackground(picture), ImageFit::cover);
    // Soft light blends with the pixels already there, so the tint has to follow the picture.
    // save() and restore() confine the mode to this one fill; otherwise the text drawn later with
    // the same painter would be blended as well.
    if (picture.tintFilter) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
        painter.fillRect(box, ColorExt::withSafeOpacity(*picture.tintFilter, 0.55));
        painter.restore();
    }
}

// The face's background: the theme's cover when it names one, else the
// page's own from the settings; the painter is set up for the rest.
void demoPaintBackground(QPainter &painter, const QWidget *face, const std::optional<QString> &cover,
                         const BackgroundPicture &settings)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(face->rect());
    // This fill lies under every background, so a cover that is still loading or partly
    // transparent shows the button colour beneath it.
    painter.fillRect(box, ZyContextExtensions::buttonBackground(face));
    if (cover)
        demoPaintCover(painter, box, *cover);
    else
        demoPaintSettingsBackground(painter, box, settings);
}

QFont demoFont(const QWidget *place, double pixels, QFont::Weight weight, const QString &family = QString())
{
    QFont font = place->font();
    if (!family.isEmpty())
        font.setFamily(family);
    // A pixel size must be above zero, hence the lower bound of 1. Fractions are rounded: 12 px at
    // a font scale of 1.3 is 15.6 and becomes 16.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

double demoDesktopFontScale()
{
    // Missing desktop settings, or a scale of zero or less, count as 1.0, because the result is
    // multiplied into pixel sizes.
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return pc && pc->fontScale > 0 ? pc->fontScale : 1.0;
}

// The accounts head at full size.
class CashDemoFace : public QWidget
{
public:
    // Not owned. It is null until the CashDemo constructor body sets it, and paintEvent() uses it
    // without a test, so it has to be set before the first paint.
    CashDemo *demo_ = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // All coordinates below are those of the unscaled face. The title and the net amount are
        // placed from the top edge, the totals from the bottom edge.
        const QRectF box(rect());
        demoPaintBackground(painter, this, demo_->cover(), DataCenter::instance().cashDecorationImage());

        const QColor color = demo_->textColor();
        const QColor dim = ColorExt::withSafeOpacity(color, 0.7);
        const QFont title = demoFont(this, 14, QFont::DemiBold);
        const QString titleText = translate(QStringLiteral("净资产"));
        const QFontMetricsF titleMetrics(title);
        painter.setFont(title);
        painter.setPen(dim);
        const QRectF titleBox(12, 8, titleMetrics.horizontalAdvance(titleText), titleMetrics.height());
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, titleText);
        // The eye is placed from the measured title width, so a longer translation pushes it to
        // the right instead of running under it.
        AppIcons::paint(painter, QRectF(titleBox.right() + 8, titleBox.top(), 16, titleBox.height()),
                        AppIcon::visibility, dim, 16);
        const QFont net = demoFont(this, 14, QFont::Medium);
        painter.setFont(net);
        painter.setPen(color);
        painter.drawText(QRectF(12, titleBox.bottom(), box.width() - 24, QFontMetricsF(net).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, demo_->netText());

        // The totals along the bottom, at the desktop's font scale.
        const double scale = demoDesktopFontScale();
        const QFont label = demoFont(this, 12 * scale, QFont::DemiBold);
        const QFont figure = demoFont(this, 12 * scale, QFont::Normal, AppTheme::instance().numberStyleFamily());
        // The taller of the two fonts sets the line, so caption and figure share one bottom edge.
        // On a face 120 high with a 15 px line, the top is 120 - 8 - 15 = 97.
        const double lineHeight = std::max(QFontMetricsF(label).height(), QFontMetricsF(figure).height());
        const double baseTop = box.height() - 8 - lineHeight;
        double x = 12;
        // Draws one caption with its value and moves x on, which it captures by reference. The
        // order of the calls is therefore the order from left to right.
        auto pair = [&](const QString &caption, const QString &value) {
            const QString captionText = translate(caption) + QLatin1Char(' ');
            painter.setFont(label);
            painter.setPen(dim);
            const double captionWidth = QFontMetricsF(label).horizontalAdvance(captionText);
            painter.drawText(QRectF(x, baseTop, captionWidth, lineHeight), Qt::AlignLeft | Qt::AlignBottom,
                             captionText);
            x += captionWidth;
            painter.setFont(figure);
            painter.setPen(color);
            const double valueWidth = QFontMetricsF(figure).horizontalAdvance(value);
            // The value's box ends 15 px before the right edge: on a face 360 wide with x at 300
            // it gets at most 45 px. Past that edge the width is held at 0 instead of turning
            // negative.
            painter.drawText(QRectF(x, baseTop, std::max(0.0, std::min(valueWidth, box.width() - 15 - x)), lineHeight),
                             Qt::AlignLeft | Qt::AlignBottom, value);
            x += valueWidth + 20;
        };
        pair(QStringLiteral("总资产"), demo_->totalAssetsText());
        pair(QStringLiteral("总负债"), demo_->totalDebtsText());
    }
};

// A saving-plan card at full size, its amounts always masked.
class SavingDemoFace : public QWidget
{
public:
    // Set by the SavingDemo constructor after the base has taken the face, and used only to ask
    // for the cover.
    SavingDemo *demo_ = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF box(rect());
        demoPaintBackground(painter, this, demo_->cover(), DataCenter::instance().savingBankBg());

        // The colour comes from the settings alone; unlike the accounts preview, this one is given
        // no text colour by the theme.
        const QColor color = DataCenter::instance().savingBankColor();
        painter.setPen(color);
        const QFont caption = demoFont(this, 12, QFont::Normal);
        const double captionHeight = QFontMetricsF(caption).height();
        painter.setFont(caption);
        painter.drawText(QRectF(15, 10, box.width() - 30, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         translate(QStringLiteral("累计存入")));
        const QFont amount = demoFont(this, 22, QFont::Bold, AppTheme::instance().numberStyleFamily());
        painter.setFont(amount);
        painter.drawText(QRectF(15, 10 + captionHeight, box.width() - 30, QFontMetricsF(amount).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, kDemoMasked);

        const QFont line = demoFont(this, 12, QFont::DemiBold);
        const QFontMetricsF lineMetrics(line);
        painter.setFont(line);
        const double top = box.height() - 10 - lineMetrics.height();
        // The mask takes the place of the number inside the translated sentence, so the wording
        // keeps its own order. The second text starts 12 px after the measured end of this one.
        const QString target = translateArgs(QStringLiteral("总目标 %s"), {kDemoMasked});
        const double targetWidth = lineMetrics.horizontalAdvance(target);
        painter.drawText(QRectF(15, top, targetWidth, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, target);
        const QString left = translateArgs(QStringLiteral("剩余 %s"), {kDemoMasked});
        painter.drawText(QRectF(15 + targetWidth + 12, top, lineMetrics.horizontalAdvance(left), lineMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, left);
    }
};

// Gives a face 360 wide a height of 120. The unused parameter is there to fit
// DemoBase::AspectRatio.
double demoFixedRatio(const QWidget *)
{
    return 3.0;
}

} // namespace

// ---------------------------------------------------------------- base

DemoBase::DemoBase(QWidget *child, double scale, AspectRatio aspectRatio, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , scale_(scale > 0 ? scale : 1.0)
    , aspectRatio_(std::move(aspectRatio))
{
    // Mouse events go to whatever lies beneath the preview, and without a focus policy it is
    // skipped by Tab.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The child is only ever drawn through this view.
    child_->setParent(this);
    // Hidden, the child paints nothing by itself; otherwise it would appear unscaled on top of the
    // scaled drawing.
    child_->hide();
    const auto repaint = [this] { update(); };
    // These listeners only ask for a repaint. The values are read again while painting, so nothing
    // has to be copied here.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, repaint);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, repaint);
    DataCenter::instance().profile().listen(this, [this](const auto &) { update(); });
    DataCenter::instance().versionCheck().appConfig().listen(this, [this](const auto &) { update(); });
    CashManager::instance().statistics().listen(this, [this](const auto &) { update(); });
    CashManager::instance().unbaoxiaoReckonToCash().listen(this, [this](const auto &) { update(); });
}

double DemoBase::aspectRatio() const
{
    // A missing function, or a ratio that is zero, negative or not a number, becomes 1.0, so
    // heightForWidth() can divide by it.
    const double ratio = aspectRatio_ ? aspectRatio_(this) : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

int DemoBase::heightForWidth(int width) const
{
    return int(std::lround(width / aspectRatio()));
}

QSize DemoBase::sizeHint() const
{
    // While the view has no width, 360 is assumed; with a ratio of 3 the hint is then 360 by 120.
    const int width = this->width() > 0 ? this->width() : 360;
    return QSize(width, heightForWidth(width));
}

QSize DemoBase::contentSize() const
{
    // The inverse of the painter's scale: a view of 180 by 60 at scale 0.5 lays its child out at
    // 360 by 120.
    return QSize(int(std::lround(width() / scale_)), int(std::lround(height() / scale_)));
}

void DemoBase::paintEvent(QPaintEvent *)
{
    const QSize content = contentSize();
    if (content.isEmpty())
        return;
    // The order matters: new values may change what the child needs, then it gets its size, and
    // then its layout is run. Rendering comes last so that it sees the final geometry.
    refreshChild();
    if (child_->size() != content)
        child_->resize(content);
    // Runs a pending layout at once. Left to the event loop, it would come after this drawing and
    // the old geometry would be painted.
    if (QLayout *layout = child_->layout())
        layout->activate();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale_, scale_);
    // DrawChildren alone leaves out the child's window background, so what the child does not
    // paint lets this view's own background through.
    child_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

bool DemoBase::event(QEvent *event)
{
    // A demo shows what the page would, whatever keys or wheel reach it.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // Ignoring the event and returning false lets Qt offer it to the parent, so a wheel turn
        // over a preview can still scroll the page around it.
        event->ignore();
        return false;
    default:
        return QWidget::event(event);
    }
}

// ---------------------------------------------------------------- accounts

CashDemo::CashDemo(std::optional<QString> cashCover, std::optional<QColor> cashColor, bool hideAmount, double scale,
                   QWidget *parent)
    : DemoBase(new CashDemoFace, scale, demoFixedRatio, parent)
    , cashCover_(demoWebCover(cashCover))
    , cashColor_(cashColor)
    , hideAmount_(hideAmount)
{
    setObjectName(QStringLiteral("CashDemo"));
    // The face is built in the base initializer, before this object is complete, so the back
    // pointer can only be set here. The cast holds because this constructor passed in a
    // CashDemoFace.
    static_cast<CashDemoFace *>(child())->demo_ = this;
}

CashDemo::Figures CashDemo::figures()
{
    CashManager &manager = CashManager::instance();
    const CashStatistics &statistics = manager.statistics().get();
    // The accounts page counts the unreimbursed amount while its switch is
    // on, which it is until the user turns it off; the preview follows it.
    const double unreimbursed = manager.unbaoxiaoReckonToCash().get() ? statistics.unreimbursed : 0.0;
    Figures figures;
    // Net always equals assets minus debts, so a term added to one has to be added to its
    // counterpart. With posAmount 1000, negAmount 200, installments 100, bnpl 50, loanOut 300,
    // loanIn 80 and unreimbursed 40, assets are 1340, debts 430 and net 910.
    figures.net = statistics.posAmount - (statistics.negAmount + statistics.installmentAmount + statistics.bnplAmount)
        + statistics.loanOut - statistics.loanIn + unreimbursed;
    figures.assets = statistics.posAmount + statistics.loanOut + unreimbursed;
    figures.debts = statistics.negAmount + statistics.installmentAmount + statistics.bnplAmount + statistics.loanIn;
    return figures;
}

QString CashDemo::amountText(double amount) const
{
    // Masking is decided here for all three texts; figures() itself returns the real numbers.
    return hideAmount_ ? kDemoMasked : NumExtension::numCurrencyWithCode(amount);
}

QString CashDemo::netText() const
{
    return amountText(figures().net);
}

QString CashDemo::totalAssetsText() const
{
    return amountText(figures().assets);
}

QString CashDemo::totalDebtsText() const
{
    return amountText(figures().debts);
}

QColor CashDemo::textColor() const
{
    // Asked at each paint, so without a theme colour the text follows a change of the settings'
    // colour.
    return cashColor_.value_or(DataCenter::instance().cashColor());
}

// ---------------------------------------------------------------- user centre

namespace {

// Gathers what the head shows. The cover is the theme's, else the user's own background, else
// none, and the text colour depends on that outcome, so it is chosen last of the two.
UserHeadView::Values demoUserCenterValues(const std::optional<QString> &userCover)
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    UserHeadView::Values values;
    const QString avatar = profile.avatar.value_or(QString());
    // An absent or empty avatar, or one that is not an https address, shows the packaged icon.
    values.avatarImage = avatar.startsWith(QLatin1String("https://"))
        ? AppNetworkImageProvider::source(avatar, kDemoCoverRetries)
        : ImageSource {ImageSource::Kind::asset, QStringLiteral("assets/images/icon.png")};
    std::optional<QString> cover = demoWebCover(userCover);
    if (!cover) {
        const QString own = profile.ext_setting.userBg.value_or(QString());
        if (own.startsWith(QLatin1String("https://")))
            cover = own;
    }
    if (cover)
        values.coverImage = demoCoverSource(*cover);
    // White is used over any cover and in dark mode. Only a head without a cover in light mode
    // takes black or white by contrast with the tint colour.
    if (cover || ZyContextExtensions::isAppDark())
        values.textColor = Qt::white;
    else
        values.textColor = ColorExt::blackOrWhiteOnColor(AppTheme::instance().tintColor());
    values.name = UserCenterDemo::nameText();
    values.bookkeepingDays = UserController::instance().bookingkeepDays();
    return values;
}

// As high as 180 on a page as wide as the window.
double demoUserCenterRatio(const QWidget *demo)
{
    const QWidget *window = demo->window();
    // A demo that is its own window is excluded, as its own width would then decide its height. In
    // a window 720 wide the ratio is 720 / 180 = 4; without a usable window it is 360 / 180 = 2.
    const int width = window && window != demo && window->width() > 0 ? window->width() : 360;
    return double(width) / UserHeadView::kHeight;
}

} // namespace

// The base is initialised before the members, so userCover is read for the first values before it
// is moved into userCover_.
UserCenterDemo::UserCenterDemo(std::optional<QString> userCover, double scale, QWidget *parent)
    : DemoBase(new UserHeadView(demoUserCenterValues(userCover)), scale, demoUserCenterRatio, parent)
    , userCover_(std::move(userCover))
{
    setObjectName(QStringLiteral("UserCenterDemo"));
}

void UserCenterDemo::refreshChild()
{
    // userCover_ is kept as it was given, because demoUserCenterValues() filters it on each call.
    head()->setValues(demoUserCenterValues(userCover_));
}

UserHeadView *UserCenterDemo::head() const
{
    return static_cast<UserHeadView *>(child());
}

QString UserCenterDemo::nameText()
{
    // The sign-in test comes first, so a nickname still held in the profile is not shown to a
    // signed-out user. After it, an empty nickname counts the same as an absent one.
    if (!UserController::instance().logined())
        return translate(QStringLiteral("栗朵记账"));
    const QString nickname = DataCenter::instance().profile().get().nickname.value_or(QString());
    return nickname.isEmpty() ? translate(QStringLiteral("昵称未设置")) : nickname;
}

// ---------------------------------------------------------------- saving plan

SavingDemo::SavingDemo(std::optional<QString> savingCover, double scale, QWidget *parent)
    : DemoBase(new SavingDemoFace, scale, demoFixedRatio, parent)
    , savingCover_(demoWebCover(savingCover))
{
    setObjectName(QStringLiteral("SavingDemo"));
    static_cast<SavingDemoFace *>(child())->demo_ = this;
}

std::optional<QColor> cashDemoColorOf(const nlohmann::ordered_json &settings)
{
    // find() also returns end() when the settings are not a JSON object. A string or a fractional
    // number is refused by the type test.
    const auto found = settings.find("cashColor");
    if (found == settings.end() || !found->is_number_integer())
        return std::nullopt;
    // The mask keeps the low 32 bits, so a colour stored as a negative number works too: -1
    // becomes 0xFFFFFFFF, opaque white. fromRgba() keeps the top byte as alpha, so 0x80FF0000 is a
    // half-transparent red.
    return QColor::fromRgba(QRgb(found->get<qint64>() & 0xFFFFFFFF));
}

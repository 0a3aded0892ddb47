/*
 * Builds the last step of making a theme: live preview pages in a carousel, with a form and an
 * action button below. Each preview is a real widget tree laid out at window width in a hidden
 * window, which its slide paints shrunk. The constructor adds the slides in the order home,
 * covers, calendar, and onShareTap relies on that order when it pairs slides with capture
 * controllers. onShareTap brings the slides into view one after another, turns each into a
 * compressed picture, and passes the pictures with the optional description to the edit
 * controller. It suspends between steps, so it checks after its waits that the page still exists.
 */
#include "features/functions/theme_share/theme_share_create_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/json_fields.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/overview/calendar/app_calendar_page.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/book_cover.h"
#include "widgets/capture_widget.h"
#include "widgets/carousel_view.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/masked_amount.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/text_controller.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_tap_surface.h"
#include "widgets/zy_text_field.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

#include <QCoro/QCoroTimer>

namespace {

using Json = nlohmann::ordered_json;

// Width over height, so the slides are portrait. The carousel options and contentSize() both use
// it; if they differed, the shrunk content would no longer match the shape of its slide.
constexpr double kSlideAspect = 9.0 / 16.0;
constexpr double kJpegQuality = 85;
const QString kLogTag = QStringLiteral("ThemeShare");

// Black at alpha 221 of 255, about 87% opaque, so a little of the background shows through.
QColor nearBlack()
{
    return QColor(0, 0, 0, 221);
}

// The add button the navigation would show over the previewed page. It is
// only a picture of the button: pressing it does nothing.
class FrameAddButton : public QWidget
{
public:
    FrameAddButton(const ThemeShareFrameStyle &style, QWidget *parent)
        : QWidget(parent)
        , style_(style)
    {
        // The docked button is 40 pixels and the floating one 56. ThemeFrame::resizeEvent places
        // the button by this size, so it has to be fixed here first.
        const int size = style_.docksAddButton ? 40 : 56;
        setFixedSize(size, size);
        // Each preview's button is a transition of its own.
        setProperty("heroTag", randomId());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The shadow goes down before the disc and ends two pixels lower. At size 56 it spans 3 to
        // 56 vertically and the disc 1 to 54, which leaves a thin rim visible underneath.
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 3, -1, 0));
        painter.setBrush(style_.tint);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -2));
        // Centred across, but one pixel above the middle to suit the raised disc: at size 56 the
        // icon starts at x = 11 and y = 10.
        const QRectF icon(QPointF((width() - 34) / 2.0, (height() - 36) / 2.0), QSizeF(34, 34));
        if (style_.addButtonPicture)
            AssetPicture::paintTinted(painter, icon, QStringLiteral("assets/images/add.png"), style_.addIconColor);
        else
            AppIcons::paint(painter, icon, AppIcon::add, style_.addIconColor, 34);
    }

private:
    ThemeShareFrameStyle style_;
};

// The page dressed in the theme's look, with the add button over it.
class ThemeFrame : public QWidget
{
public:
    ThemeFrame(QWidget *page, const ThemeShareFrameStyle &style, QWidget *parent = nullptr)
        : QWidget(parent)
        , page_(page)
        , style_(style)
    {
        ZyContextExtensions::setPlaceTint(this, style_.tint);
        // The frame is the page's scaffold: the capture holds its background too.
        setAutoFillBackground(true);
        ThemeFollow::setColor(this, QPalette::Window,
                              [](const QWidget *) { return ZyContextExtensions::pageBackgroundColor(); });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page_);
        // The button stays out of the layout so that it can lie over the page. When the style
        // shows no button, add_ stays null, which resizeEvent checks.
        if (style_.showsAddButton) {
            add_ = new FrameAddButton(style_, this);
            add_->raise();
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (!add_)
            return;
        // In a frame of 400 by 800 the docked button lands at (180, 752), centred and 8 above the
        // bottom edge. The floating one lands at (328, 728), 16 from the right and bottom edges.
        if (style_.docksAddButton)
            add_->move((width() - add_->width()) / 2, height() - add_->height() - 8);
        else
            add_->move(width() - add_->width() - 16, height() - add_->height() - 16);
        add_->raise();
    }

private:
    QWidget *page_;
    ThemeShareFrameStyle style_;
    FrameAddButton *add_ = nullptr;
};

// A labelled tile of the covers preview: the view filling a white tile and
// a dark strip with the label along its bottom edge.
class CoverTile : public QWidget
{
public:
    CoverTile(const QString &label, QWidget *view, QWidget *parent = nullptr)
        : QWidget(parent)
        , label_(label)
        , view_(view)
    {
        // The tile becomes the parent of the view and so deletes it. There is no layout;
        // resizeEvent gives the view the whole tile.
        view_->setParent(this);
        view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent *) override { view_->setGeometry(rect()); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(tile, Qt::white);
    }

public:
    // Works in the tile's own coordinates, although CoverStrip calls it with a painter on itself.
    // That fits because the strip widget covers exactly the tile's rectangle.
    void paintStrip(QPainter &painter) const
    {
        const QRectF strip(0, height() - 36, width(), 36);
        QPainterPath clip;
        // The same rounding as the white tile, so the square strip does not stick out at the two
        // lower corners.
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(strip, QColor(0, 0, 0, 89));
        QFont font = this->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(strip, Qt::AlignCenter, label_);
        painter.restore();
    }

private:
    QString label_;
    QWidget *view_;
};

// Draws the strips of the tiles over their views.
class CoverStrip : public QWidget
{
public:
    // A widget paints beneath its children, so the tile cannot draw the label over its view
    // itself. This sibling of the view, kept on top, does it instead.
    explicit CoverStrip(CoverTile *tile)
        : QWidget(tile)
        , tile_(tile)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        tile->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter sees the event before the tile's own handler does, but the tile already has
        // its new size by then, so rect() is current.
        if (event->type() == QEvent::Resize) {
            setGeometry(tile_->rect());
            raise();
        }
        // The event is not consumed: the tile still needs it to resize its view.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        tile_->paintStrip(painter);
    }

private:
    CoverTile *tile_;
};

CoverTile *coverTile(const QString &label, QWidget *view)
{
    auto *tile = new CoverTile(label, view);
    // The tile owns the strip as its parent, so the pointer need not be kept. It is created after
    // the view was attached and therefore starts above it.
    new CoverStrip(tile);
    return tile;
}

// A demo that is not installed leaves a blank tile under its label.
QWidget *demoOrBlank(const ThemeShareCreatePage::DemoViews::Builder &builder, const Json &settings, double scale)
{
    // An installed builder may also return null; that gives the same blank widget, so the caller
    // gets a view to place in either case.
    QWidget *view = builder ? builder(settings, scale) : nullptr;
    return view ? view : new QWidget;
}

// Callers divide by this width, so a missing place or a window without width yields a positive
// fallback instead of zero.
int windowWidthOf(const QWidget *place)
{
    const QWidget *window = place ? place->window() : nullptr;
    return window && window->width() > 0 ? window->width() : 1237;
}

} // namespace

// Works out the whole look once, as plain values. Only the tint is taken from the theme's
// settings; the navigation, bar and brightness choices come from the profile. The result does not
// follow later changes of either.
ThemeShareFrameStyle ThemeShareFrameStyle::of(const AppSetting &appSetting, const Json &settings,
                                              const QColor &currentPrimary)
{
    // A copy through the JSON form: the profile itself stays untouched.
    AppSetting copy = AppSetting::fromJson(appSetting.toJson());
    // Settings that are no object, or a tint that is missing or not a number, leave the profile's
    // own tint in place.
    if (settings.is_object()) {
        const auto tint = settings.find("app.tintColor");
        if (tint != settings.end() && tint->is_number())
            copy.tintColor = json_fields::colorFromArgb(tint->get<qint64>());
    }
    ThemeShareFrameStyle style;
    style.tint = copy.tintColor;
    // With floatAdd off, the parity of the page count decides: four pages show no button, five
    // pages do. With floatAdd on, the button shows for either count.
    const bool evenPages = copy.pages.size() % 2 == 0;
    style.showsAddButton = copy.floatAdd || !evenPages;
    style.docksAddButton = copy.floatBottomBar();
    style.addButtonPicture = copy.floatAdd;
    if (copy.bottomBarColor)
        style.addIconColor = copy.appBarBrightness == Brightness::dark ? nearBlack() : QColor(Qt::white);
    else
        style.addIconColor = ColorExt::blackOrWhiteOnColor(currentPrimary);
    // Dark icons and title go with dark brightness or an uncoloured bar, and the bar is white when
    // uncoloured. The other case, a coloured bar without dark brightness, gets white on the tint
    // and keeps the default elevation of 0.
    if (copy.appBarBrightness == Brightness::dark || !copy.appBarColor) {
        style.titleBarForeground = nearBlack();
        style.titleBarColor = copy.appBarColor ? copy.tintColor : QColor(Qt::white);
        style.titleBarElevation = 1;
    } else {
        style.titleBarForeground = Qt::white;
        style.titleBarColor = copy.tintColor;
    }
    style.secondary = ColorExt::withSafeOpacity(copy.tintColor, 0.7);
    return style;
}

ThemeSharePreviewSlide::ThemeSharePreviewSlide(QWidget *content, bool card, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , card_(card)
{
    // The previews cannot be operated: presses go to the carousel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Laid out at full width in a window of its own that is never put on
    // the screen, and drawn from there.
    content_->setParent(this, Qt::Window | Qt::FramelessWindowHint);
    // Has to be set before layoutContent() calls show(), or a real window would appear. The
    // content counts as visible all the same, so Qt lays it out.
    content_->setAttribute(Qt::WA_DontShowOnScreen);
    content_->installEventFilter(this);
    layoutContent();
}

ThemeSharePreviewSlide::~ThemeSharePreviewSlide() = default;

QSize ThemeSharePreviewSlide::contentSize(int windowWidth)
{
    // Dividing by 9/16 gives the height: a window 360 wide makes a box of 360 by 640.
    return {windowWidth, int(std::lround(windowWidth / kSlideAspect))};
}

int ThemeSharePreviewSlide::windowWidth() const
{
    // Asks the parent's window because a slide without a parent is its own window, and its own
    // width would be the wrong measure. Until it is placed, the fallback width is used.
    const QWidget *top = parentWidget() ? parentWidget()->window() : nullptr;
    return top && top->width() > 0 ? top->width() : windowWidthOf(nullptr);
}

double ThemeSharePreviewSlide::scale() const
{
    return double(width()) / std::max(1, windowWidth());
}

// Can be called repeatedly: it resizes and shows only when needed. The constructor may run before
// the slide has a window, so the resize and show handlers call it again to pick up the real width.
void ThemeSharePreviewSlide::layoutContent()
{
    if (!content_)
        return;
    const QSize size = contentSize(windowWidth());
    if (content_->size() != size)
        content_->resize(size);
    if (!content_->isVisible())
        content_->show();
}

void ThemeSharePreviewSlide::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

void ThemeSharePreviewSlide::showEvent(QShowEvent *)
{
    layoutContent();
}

// Qt sends UpdateRequest to the top-level window when its children need repainting. The content is
// such a window, so one filter on it covers the widgets inside it too.
bool ThemeSharePreviewSlide::eventFilter(QObject *watched, QEvent *event)
{
    // What changes in the content shows in the slide at its next frame.
    if (watched == content_ && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::LayoutRequest))
        update();
    return QWidget::eventFilter(watched, event);
}

void ThemeSharePreviewSlide::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The space left free at the bottom gives the card's shadow, drawn 3 pixels lower, room inside
    // the slide.
    const QRectF box(0, 0, width(), height() - kBottomSpace);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    if (card_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawPath(clip.translated(0, 3));
        painter.fillPath(clip, ZyContextExtensions::secondaryBackgroundColor(this));
        // Set before the painter is scaled, so the corner radius is in slide pixels. Without a
        // card there is no clip, and the content draws its own background to its edges.
        painter.setClipPath(clip);
    }
    if (!content_)
        return;
    // The width alone sets the scale: a slide 300 wide over content 1200 wide draws at 0.25. On a
    // slide of 360 by 640 the content is 640 high but the box only 632, so a card cuts off the
    // lowest 8 pixels.
    const double factor = box.width() / std::max(1, content_->width());
    painter.scale(factor, factor);
    content_->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

ThemeShareCreatePage::DemoViews &ThemeShareCreatePage::demoViews()
{
    // One set for the whole program, handed out for writing. buildCovers() reads it while a page
    // is being constructed, so builders installed later do not reach pages that already exist.
    static DemoViews views;
    return views;
}

// The controller must not be null here, since its book, share flag and calendar state are read
// directly. Later code tests the guarded pointer, because the controller is not owned by the page
// and may go first.
ThemeShareCreatePage::ThemeShareCreatePage(ThemeShareEditController *controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , homeCapture_(new CaptureController(this))
    , coversCapture_(new CaptureController(this))
    , calendarCapture_(new CaptureController(this))
    , descriptionText_(new TextController(QString(), this))
{
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QWidget(this);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 8, 0, 0);
    CarouselView::Options options;
    options.aspectRatio = kSlideAspect;
    options.viewportFraction = 0.75;
    options.enlarge = 0.25;
    carousel_ = new CarouselView(options, top);
    topLayout->addWidget(carousel_, 1);

    QList<QWidget *> pages;
    auto *home = new AppHomePage(controller_->bookId.get(), false);
    // Set before any capture is taken, because the pictures are rendered from these same widgets.
    // Saving locally passes false.
    ZyContextExtensions::setPlaceAmountsMasked(home, controller_->share);
    homePage_ = home;
    // The capture wraps the framed page but lies inside the slide, so the picture has the theme's
    // background and add button but not the slide's rounded card or shadow.
    auto *homeSlide = new ThemeSharePreviewSlide(new CaptureWidget(packageWithScaffold(home), homeCapture_), true);
    pages.append(homeSlide);
    pages.append(new ThemeSharePreviewSlide(buildCovers(), false));
    if (controller_->hasCalendarSetting()) {
        auto *calendar = new AppCalendarPage;
        ZyContextExtensions::setPlaceAmountsMasked(calendar, controller_->share);
        calendarPage_ = calendar;
        const QList<AppPage> &navigation = DataCenter::instance().profile().get().app_setting.pages;
        // The calendar wears the frame only if it is one of the profile's navigation pages;
        // otherwise it is previewed bare.
        calendarFramed_ = navigation.contains(AppPage::calendar);
        QWidget *shown = calendarFramed_ ? packageWithScaffold(calendar) : calendar;
        pages.append(new ThemeSharePreviewSlide(new CaptureWidget(shown, calendarCapture_), true));
    }
    // The cast holds because each entry above was created as a ThemeSharePreviewSlide. slides_
    // keeps the same order as the carousel.
    for (QWidget *page : std::as_const(pages))
        slides_.append(static_cast<ThemeSharePreviewSlide *>(page));
    carousel_->setPages(pages, 0);

    // A white disc over the previews, whatever the appearance.
    auto *disc = new PageKit::PaintedPane(
        [](QPainter &painter, const QWidget *pane) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(pane->rect()));
        },
        top);
    disc->setFixedSize(40, 40);
    // A 22 pixel icon with margins of 9 on each side fills the 40 pixel disc exactly. The disc is
    // outside the layout and raised, so it floats over the carousel.
    auto *back = new ZyIconButton(
        AppIcon::arrowBack, [this] { closeZyDialog(this); },
        ZyIconButtonOptions {
            QColor(0, 0, 0, 221), 22, QMargins(9, 9, 9, 9), QSize(40, 40), {}, 20, QStringLiteral("back")},
        disc);
    back->setAccessibleName(translate(QStringLiteral("返回")));
    back->setFixedSize(40, 40);
    disc->move(8, 8);
    disc->raise();
    back_ = back;

    column->addWidget(top, 1);
    column->addWidget(buildBottom());
}

ThemeShareCreatePage::~ThemeShareCreatePage() = default;

void ThemeShareCreatePage::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

ThemeShareEditController *ThemeShareCreatePage::controller() const
{
    return controller_;
}

QCoro::Task<std::optional<bool>> ThemeShareCreatePage::show(QWidget *context, ThemeShareEditController *controller)
{
    co_return co_await showThemeShareStep(context, new ThemeShareCreatePage(controller));
}

// Reads the profile and the settings at the time of the call. Without a controller the settings
// are an empty object, which gives the profile's own tint.
QWidget *ThemeShareCreatePage::packageWithScaffold(QWidget *page)
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    const ThemeShareFrameStyle style = ThemeShareFrameStyle::of(
        profile.app_setting, controller_ ? controller_->settings() : Json::object(), AppTheme::instance().tintColor());
    return new ThemeFrame(page, style);
}

QWidget *ThemeShareCreatePage::buildCovers()
{
    const int window = windowWidthOf(this);
    auto *card = new QWidget;
    card->setAutoFillBackground(true);
    ThemeFollow::setColor(card, QPalette::Window, ZyContextExtensions::secondaryBackgroundColor);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The 32 are the card's two side margins of 16. For a window of 400 the tiles are 368 wide,
    // the first is 184 high and the second 165, and the first demo is drawn at a scale of 368 /
    // 400 = 0.92.
    const double tileWidth = window - 32;
    const DemoViews &demos = demoViews();
    const Json settings = controller_ ? controller_->settings() : Json::object();
    auto *user
        = coverTile(translate(QStringLiteral("用户中心")), demoOrBlank(demos.userCenter, settings, tileWidth / window));
    user->setFixedHeight(int(tileWidth * 0.5));
    column->addWidget(user);
    auto *cash = coverTile(translate(QStringLiteral("资产账户")),
                           demoOrBlank(demos.cash, settings, tileWidth / (window - 16)));
    cash->setFixedHeight(int(tileWidth * 0.45));
    column->addWidget(cash);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    BookCoverOptions cover;
    cover.book = controller_ ? controller_->book() : BillBookBean();
    auto *book = coverTile(translate(QStringLiteral("账本")), new BookCover(cover));
    // The last row shares its width, less the gap of 8, in the ratio 4 to 15. From 368 that leaves
    // 360: about 75.8 for the book and 284.2 for the plan. The stretch factors below must keep the
    // same ratio, or the demo's scale would not fit its tile.
    const double sharedWidth = tileWidth - 8;
    auto *saving = coverTile(translate(QStringLiteral("存钱计划")),
                             demoOrBlank(demos.saving, settings, sharedWidth * 15 / 19 / (window - 16)));
    row->addWidget(book, 4);
    row->addWidget(saving, 15);
    // Gives the book a width of 0.8 of its height: 75.8 / 0.8 is cut to 94. The tile beside it
    // takes the same height so that the row lines up.
    book->setFixedHeight(int(sharedWidth * 4 / 19 / 0.8));
    saving->setFixedHeight(book->height());
    column->addLayout(row);
    column->addStretch(1);
    // The capture sits inside the card, so the card's margins are not part of the picture.
    cardLayout->addWidget(new CaptureWidget(PageKit::scrollingStrip(inner), coversCapture_));
    return card;
}

QWidget *ThemeShareCreatePage::buildBottom()
{
    auto *card = new QWidget(this);
    card->setAutoFillBackground(true);
    ThemeFollow::setColor(card, QPalette::Window, ZyContextExtensions::secondaryBackgroundColor);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    const bool share = controller_ && controller_->share;
    // Only sharing has a description. When saving, description_ and shareTip_ stay null, while
    // descriptionText_ exists in both cases and onShareTap can read it.
    if (share) {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(12, 0, 8, 0);
        auto *label = new QLabel(translate(QStringLiteral("主题描述（选填）")), card);
        PageKit::style(label, PageKit::TextLook {.size = 14, .weight = QFont::DemiBold});
        ThemeFollow::setColor(label, QPalette::WindowText, ZyContextExtensions::color54);
        header->addWidget(label, 1);
        auto *tipBody = new QWidget;
        auto *tipRow = new QHBoxLayout(tipBody);
        tipRow->setContentsMargins(6, 0, 6, 0);
        tipRow->setSpacing(3);
        auto *icon = new QLabel(tipBody);
        icon->setPixmap(
            AppIcons::pixmap(AppIcon::infoOutline, 16, ZyContextExtensions::tintColor(this), devicePixelRatioF()));
        tipRow->addWidget(icon);
        auto *tipText = new QLabel(translate(QStringLiteral("分享提示")), tipBody);
        ThemeFollow::setColor(tipText, QPalette::WindowText, ZyContextExtensions::foregroundColor);
        tipRow->addWidget(tipText);
        auto *tip = new ZyCupertinoButton(
            tipBody, [this] { showShareTip(); }, {}, card);
        shareTip_ = tip;
        header->addWidget(tip);
        column->addLayout(header);

        description_ = new ZyTextField(descriptionText_, card);
        description_->setHint(translate(QStringLiteral("请简短描述一下您的主题")));
        description_->setMaxLines(3);
        description_->setMinLines(1);
        description_->setBackgroundColor(ZyContextExtensions::pageBackgroundColor());
        description_->setBorderRadius(CornerRadii::all(4));
        description_->setContentPadding(QMargins(8, 6, 8, 6));
        description_->setMargin(QMargins(12, 0, 12, 0));
        // The server keeps a short text; a longer paste is cut here.
        connect(descriptionText_, &ObservableBase::changed, this, [this] {
            // Setting the text from inside its own change handler does not loop: the cut text is
            // exactly at the limit, so a second call finds nothing to do.
            if (descriptionText_->text().size() > kDescriptionMaxLength)
                descriptionText_->setText(descriptionText_->text().left(kDescriptionMaxLength));
        });
        column->addWidget(description_);
    }
    // The returned task is dropped. QCoro starts it at once and it runs on alone, so no caller
    // would receive an exception; onShareTap reports failures itself.
    actions_ = new ZyBottomActions(
        translate(share ? QStringLiteral("分享我的主题") : QStringLiteral("保存我的主题")), [this] { onShareTap(); },
        {}, card);
    column->addWidget(actions_);
    return card;
}

QCoro::Task<> ThemeShareCreatePage::showShareTip()
{
    TipDialogOptions options;
    options.isMdText = true;
    options.maxDialogWidth = 500;
    options.maxDialogHeight = 400;
    co_await showTipDialog(translate(QStringLiteral("分享提示")), translate(QStringLiteral("share_tip")), options);
}

QCoro::Task<QByteArray> ThemeShareCreatePage::capture(CaptureController *controller)
{
    QByteArray png;
    try {
        // A StateError and an empty picture are treated alike: both end in the AppException below,
        // which onShareTap turns into a toast.
        png = controller->capture(1.0);
    } catch (const StateError &) {
        png.clear();
    }
    if (png.isEmpty())
        throw AppException(translate(QStringLiteral("截图失败")));
    co_return FileUtil::compressMemoryImage(png);
}

QCoro::Task<> ThemeShareCreatePage::onShareTap()
{
    // busy_ stops a second tap while one run is suspended. It is cleared on failure, so the user
    // can try again, and on success just before the page closes.
    if (busy_ || !controller_)
        co_return;
    busy_ = true;
    // The page can be closed during a wait. The coroutine's own locals survive that, but members
    // may be touched only after this pointer has been checked.
    QPointer<ThemeShareCreatePage> self(this);
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The rest runs once the current frame has been drawn.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await frame;
    if (!self)
        co_return;
    const bool share = controller_->share;
    std::optional<bool> result;
    try {
        LoadingGuard loading;
        QList<QByteArray> pictures;
        QList<CaptureController *> captures = {homeCapture_, coversCapture_};
        // Calendar settings might have appeared since the page was built, so the third slide must
        // really exist too before its controller is added.
        if (controller_->hasCalendarSetting() && slides_.size() > 2)
            captures.append(calendarCapture_);
        // The index serves both lists: captures follows the slide order home, covers, calendar.
        for (int index = 0; index < captures.size(); ++index) {
            // Only a drawn slide can be captured: it is brought into view first.
            carousel_->setCurrentIndex(index, false);
            // A zero timer returns to the event loop, which lets the newly shown slide be laid out
            // and painted before it is captured.
            QTimer settle;
            settle.setSingleShot(true);
            settle.start(0);
            co_await settle;
            if (!self)
                co_return;
            // capture() has no suspension point of its own, so the page cannot be closed during
            // this await and no further check of self follows it.
            pictures.append(co_await capture(captures.at(index)));
        }
        loading.hide();
        const QString text = descriptionText_->text().trimmed();
        // Stays empty when saving, and also when the text is blank after trimming, so the
        // controller can tell no description from a given one.
        std::optional<QString> description;
        if (share && !text.isEmpty())
            description = text;
        result = co_await controller_->shareAll(pictures, description);
    } catch (const std::exception &error) {
        // The page stays open after a failure, with its text and previews kept. If it has been
        // closed meanwhile, the error is neither shown nor logged.
        if (self) {
            showToast(translate(share ? QStringLiteral("分享主题失败") : QStringLiteral("保存主题失败")));
            logError(kLogTag, error);
            busy_ = false;
        }
        co_return;
    }
    if (!self)
        co_return;
    busy_ = false;
    // Reached only when shareAll returned without throwing. A false result closes the page as well
    // and is passed on to whoever opened it.
    closeZyDialog(this, *result);
}

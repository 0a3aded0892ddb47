/*
 * Shows a book's cards as a grid and swaps that body, and the bar below it, whenever the shared
 * AppHomeEditController changes. Its cards, deleteMode and sortMode are observed; a tap goes to
 * the controller, and the change comes back through rebuild() or rebuildGrid(). Outside sort mode
 * the body holds live HomeCardSlot views in tiles. Entering sort mode takes those views out of the
 * tiles before the grid goes, and pictureOf() photographs them for the draggable list. Tile sizes
 * must therefore be read before sortMode turns on, as onSortTap() does.
 */
#include "features/functions/home_edit/home_edit_page.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/home_card_params/home_card_page_parts.h"
#include "features/home/cards/card_frame.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/dashboard/home_grid_section.h"
#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/drag_anim.h"
#include "widgets/layout_card_overlay.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

using namespace HomeCardPageParts;

namespace {

constexpr int kEditBarHeight = 60;
constexpr int kEditorWidth = 720;
constexpr int kEditBadgeBox = 50;
constexpr int kEditBadgeOverhang = 6;

// One card of the editor's grid: the card in its configuration form, with
// the veil or the delete badge on top. As tall as the card at its width.
// The badge stands out past the card's top right corner, so it lives in the
// grid's scrolled content (whose margins leave it room) rather than in the
// tile, which would clip it, and follows the tile there.
class HomeEditCardTile : public QWidget
{
public:
    // `top` is either the slot itself or the overlay built with it, so only `top` is parented
    // here. The badge may be null and stays without a parent until placeBadge() first runs.
    HomeEditCardTile(HomeCardSlot *slot, QWidget *top, QWidget *badge)
        : slot_(slot)
        , top_(top)
        , badge_(badge)
    {
        setObjectName(QStringLiteral("homeEditCardTile"));
        top_->setParent(this);
    }
    // The badge hangs on the scrolled content, so Qt would not delete it along with the tile. If
    // the content went first, the QPointer is already null and the delete does nothing.
    ~HomeEditCardTile() override { delete badge_.data(); }

    bool hasHeightForWidth() const override { return true; }
    // The slot alone decides the height; the veil is stretched over whatever comes out and has no
    // say in it.
    int heightForWidth(int width) const override { return slot_->heightForWidth(width); }
    QSize sizeHint() const override { return slot_->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        top_->setGeometry(rect());
        placeBadge();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        placeBadge();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        placeBadge();
    }
    // Hiding the tile does not reach the badge, which is no child of it, so it has to be hidden by
    // hand. showEvent() brings it back through placeBadge().
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        if (badge_)
            badge_->hide();
    }

private:
    // The tap area's top right corner 6 right of and 6 above the card's.
    void placeBadge()
    {
        // Relies on the nesting buildGrid() makes: tile in HomeGridSection, section in content.
        // Another layer between them would put the badge in the wrong parent.
        QWidget *grid = parentWidget();
        QWidget *content = grid ? grid->parentWidget() : nullptr;
        if (!badge_ || !content || !isVisible())
            return;
        // Qt hides a widget when its parent changes, which is why show() has to follow further
        // down.
        if (badge_->parentWidget() != content)
            badge_->setParent(content);
        // A tile 200 wide at (8, 8) in the content has its corner at (208, 8). The badge box then
        // starts at (208 + 6 - 50, 8 - 6) = (164, 2) and ends at x = 214.
        const QPoint corner = mapTo(content, QPoint(width(), 0));
        badge_->setGeometry(corner.x() + kEditBadgeOverhang - kEditBadgeBox, corner.y() - kEditBadgeOverhang,
                            kEditBadgeBox, kEditBadgeBox);
        badge_->show();
        // Keeps the badge above the grid section, its sibling in the content, which would
        // otherwise be able to cover it.
        badge_->raise();
    }

    HomeCardSlot *slot_;
    QWidget *top_;
    QPointer<QWidget> badge_;
};

// Whether a picture serves for a place of `size`: the grid's columns fall on
// fractions of points, so a card's place grows or shrinks by a point as it
// moves between them, which no one sees.
bool homeEditPictureFits(const QPixmap &picture, const QSize &size)
{
    // Compared in points, not pixels: a 400x200 pixmap of ratio 2 counts as 200x100. That picture
    // serves for 201x99 but not for 202x100, and a null one never fits, so the first paint always
    // asks for a picture.
    const QSize own = picture.deviceIndependentSize().toSize();
    return !picture.isNull() && std::abs(own.width() - size.width()) <= 1
           && std::abs(own.height() - size.height()) <= 1;
}

// A card of the sorting list: a picture of the card's view, taken when it is
// first painted and again only when its place changes size. The cards do not
// change while they are sorted, so the glides move pictures instead of
// laying out and painting every card's view in every frame.
class HomeEditCardPicture : public QWidget
{
public:
    using Source = std::function<QPixmap(const QSize &size)>;

    // `size` is only the hint given to the layout; the picture is asked for at the size the widget
    // really has when painted.
    HomeEditCardPicture(Source source, const QSize &size)
        : source_(std::move(source))
        , hint_(size)
    {
        setObjectName(QStringLiteral("homeEditCardPicture"));
    }

    QSize sizeHint() const override { return hint_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Taken here rather than on resize: a list being rebuilt passes its
        // cards through sizes that are never shown.
        if (!homeEditPictureFits(picture_, size()))
            picture_ = source_(size());
        // Drawn unscaled from the top left, so a picture kept for a place one point larger leaves
        // that point empty instead of blurring.
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    Source source_;
    QSize hint_;
    QPixmap picture_;
};

// A white circle holding the red minus, in the top right of its box.
class HomeEditDeleteBadge : public QWidget
{
public:
    // Lets the mouse through to the ZyGestureDetector made round the badge, so the whole 50x50 box
    // takes the tap and not just the drawn circle.
    HomeEditDeleteBadge() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 50 wide box the circle covers x from 26 to 50 and y from 0 to 24; the rest of the
        // box is unpainted tap area.
        const QRectF circle(width() - 24, 0, 24, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        AppIcons::paint(painter, circle, AppIcon::removeCircle, QColor(0xF4, 0x43, 0x36), 24);
    }
};

// The bottom bar: the card colour, lower corners of 8 and a soft shadow at
// its upper edge. Its look is drawn once per size and colour: blurring the
// shadow in every paint made each frame of a sort's glides pay for it.
class HomeEditBottomBar : public QWidget
{
public:
    HomeEditBottomBar()
    {
        setObjectName(QStringLiteral("homeEditBottomBar"));
        setFixedHeight(kEditBarHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor fill = AppTheme::instance().installed().card;
        const double ratio = devicePixelRatioF();
        // The pixmap is kept in device pixels, 1080x90 for a 720x60 bar at ratio 1.5. Moving to a
        // screen of another ratio thus changes the compared size and redraws the look, as a new
        // theme colour does.
        if (look_.size() != size() * ratio || fill != lookFill_) {
            look_ = QPixmap(size() * ratio);
            // Has to be set before the painter opens, so that the path, which is in points, lands
            // at the right scale.
            look_.setDevicePixelRatio(ratio);
            look_.fill(Qt::transparent);
            lookFill_ = fill;
            QPainter painter(&look_);
            painter.setRenderHint(QPainter::Antialiasing);
            const QPainterPath path = shape();
            BoxShadows::paint(painter, path, BoxShadow {QColor(0, 0, 0, 20), QPointF(1, 0), 2});
            painter.fillPath(path, fill);
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, look_);
    }

private:
    // Below the room the shadow fades out in.
    QPainterPath shape() const
    {
        QPainterPath path;
        // The filled shape starts 2 below the widget's top: a 60 high bar is filled from y = 2 to
        // 60, with only the two lower corners rounded.
        const QRectF box = QRectF(rect()).adjusted(0, kShadowRoom, 0, 0);
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - 8);
        path.quadTo(box.bottomRight(), QPointF(box.right() - 8, box.bottom()));
        path.lineTo(box.left() + 8, box.bottom());
        path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - 8));
        path.closeSubpath();
        return path;
    }

    static constexpr int kShadowRoom = 2;
    QPixmap look_;
    QColor lookFill_;
};

// `place` is only read, for the text colour and the pixel ratio; the button comes back without a
// parent and gets one from the layout it is added to. Colours and glyph are fixed at creation, so
// a change of look shows after the next rebuild of the bar.
QWidget *homeEditButton(const QWidget *place, AppIcon icon, const QString &text, std::function<void()> onTap,
                        const char *name)
{
    auto *content = new QWidget;
    QVBoxLayout *column = HomeCardPageParts::column(content);
    column->setSpacing(4);
    const QColor colour = ZyContextExtensions::color87(place);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, 20, colour, place->devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    QLabel *caption = PageKit::text(text, PageKit::TextLook {.size = 10, .weight = 600, .color = colour});
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    ZyButtonStyle style;
    style.restFill = QColor(0, 0, 0, 5);
    style.text = colour;
    style.radius = 5;
    style.padding = QMargins(8, 4, 8, 4);
    ZyTextButtonOptions options;
    options.style = style;
    options.height = 30;
    options.width = 30;
    auto *button = new ZyTextButton(content, std::move(onTap), options);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The tip and the bar are created before the listeners are attached, since rebuild() uses both.
// The closing rebuild() call puts the body between them.
HomeEditPage::HomeEditPage(qint64 bid, bool inDialog, QWidget *parent)
    : QWidget(parent)
    , bid_(bid)
    , inDialog_(inDialog)
{
    setObjectName(QStringLiteral("homeEditPage"));
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // The registry shares the controller, so each share() here needs the unshare() in the
    // destructor.
    controller_ = &registry.share<AppHomeEditController>();
    controller_->onBidChanged(bid);

    layout_ = column(this);
    TipView::Options tip;
    tip.dismissKey = QStringLiteral("home_edit_page");
    tip_ = new TipView(translate(QStringLiteral("点击组件可以快速配置组件参数")), tip);
    layout_->addWidget(tip_);
    bottom_ = new HomeEditBottomBar;
    auto *barRow = new QHBoxLayout(bottom_);
    barRow->setContentsMargins(12, 0, 12, 0);
    layout_->addWidget(bottom_);

    // While sorting, DragAnim works on the same `cards` itself; a rebuild for each new order would
    // take the list away under the drag.
    controller_->cards.listen(this, [this](const auto &) {
        if (!controller_->sortMode.get())
            rebuildGrid();
    });
    controller_->deleteMode.listen(this, [this](bool) { rebuild(); });
    controller_->sortMode.listen(this, [this](bool) { rebuild(); });
    rebuild();
}

// Defined here because sortViews_ deletes HomeCardSlot objects, a type the header only declares.
HomeEditPage::~HomeEditPage()
{
    PageControllerRegistry::instance().unshare(controller_.data());
}

QCoro::Task<> HomeEditPage::show(QWidget *parent, qint64 bid)
{
    auto *page = new HomeEditPage(bid, true);
    page->resize(kEditorWidth, 640);
    QPointer<HomeEditPage> guard = page;
    // Asked before the dialog is dismissed. With the page or its controller gone there is no
    // layout left to save, so the answer is true; otherwise saveLayout(true) decides, where
    // onSaveTap() passes false.
    setZyDialogDismissGuard(page, [guard]() -> QCoro::Task<bool> {
        if (!guard || !guard->controller_)
            co_return true;
        co_return co_await guard->controller_->saveLayout(true);
    });
    ZyDialogOptions options;
    options.title = BookManager::instance().bookOf(bid).name;
    options.barrierDismissible = false;
    options.barrierColor = ZyContextExtensions::barrierColor(parent);
    // As wide as the editor's cards want, narrowed to the window where it is
    // smaller: the cards are laid out at the width the dialog gives them.
    const QWidget *window = parent ? parent->window() : nullptr;
    // Without a window a height of 740 is assumed, giving a dialog between 480 and 640 high. A
    // window 500 high gives 400 for both limits, so the lower one does not pass the upper.
    const double windowHeight = window ? window->height() : 740;
    options.constraints = SizeLimits {double(kEditorWidth), double(kEditorWidth), std::min(480.0, windowHeight - 100),
                                      std::max(0.0, windowHeight - 100)};
    co_await showZyDialog(parent, page, options);
}

QWidget *HomeEditPage::tileOf(const AppHomeEditController::Card &card) const
{
    // Looked up by the bean's address, so another bean with equal contents finds nothing. An
    // unknown card and a tile already deleted both give null.
    return tiles_.value(card.get()).data();
}

double HomeEditPage::contentWidth() const
{
    // 16 is the content's left and right margin of 8 each, and a further 12 is held back. A page
    // 720 wide leaves 692 for the cards; a very narrow one still lays them out at 200.
    return std::max(200.0, double(width()) - 16 - 12);
}

// A width that differs by one point or less from the last build is ignored. In sort mode nothing
// is rebuilt, and the new width is picked up when leaving the mode rebuilds the grid.
void HomeEditPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards are built at the width they are shown at.
    if (std::abs(width() - builtWidth_) > 1 && !controller_->sortMode.get())
        rebuildGrid();
}

// Runs on each change of mode, and once from the constructor. The body is replaced before the bar.
void HomeEditPage::rebuild()
{
    tip_->setVisible(!controller_->inEditMode());
    rebuildGrid();
    // The bar's form follows the mode.
    QLayout *barRow = bottom_->layout();
    PageKit::clearLayout(barRow);
    auto *row = static_cast<QHBoxLayout *>(barRow);
    QWidget *form = buildBottom();
    row->addWidget(form);
    form->show();
    // The build in the constructor ends here: the page is not on screen yet, so the bar appears
    // without a fade.
    if (!isVisible())
        return;
    auto *fade = new QGraphicsOpacityEffect(form);
    form->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", form);
    animation->setDuration(300);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Faded in, the form paints directly again: an effect left in place
    // inside the dialog's own kept its picture of the bar stale on screen.
    connect(animation, &QAbstractAnimation::finished, form, [form] { form->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Replaces the body by the grid or the sorting list, whichever the mode asks for. The order
// matters: card views are rescued from the tiles first, then the old body is dropped and tiles_
// emptied, and only then is the new body built, which fills tiles_ again in grid form.
void HomeEditPage::rebuildGrid()
{
    const bool sorting = controller_->sortMode.get();
    // A sorting list that already stands is kept, since rebuilding it would lose a drag in
    // progress.
    if (body_ && sorting && wasSorting_)
        return;
    wasSorting_ = sorting;
    pictures_.clear();
    // Ends the views kept by the last sort; the grid built after it makes new slots from the
    // beans.
    sortViews_.clear();
    if (sorting) {
        // The grid's card views, with their data at hand, stay while sorting,
        // each on its own off screen: the sorting list takes its pictures of
        // them.
        for (auto tile = tiles_.cbegin(); tile != tiles_.cend(); ++tile) {
            // The search goes through all levels, so it finds the slot both directly in the tile
            // and inside the veil.
            if (auto *view = tile.value() ? tile.value()->findChild<HomeCardSlot *>() : nullptr) {
                // Taken from its parent first, which leaves the unique_ptr as the only owner;
                // otherwise the old body would delete the view as well.
                view->setParent(nullptr);
                sortViews_[tile.key()].reset(view);
            }
        }
    }
    if (body_) {
        layout_->removeWidget(body_);
        body_->hide();
        // Deleted later, not at once, because a tap on a widget inside this body, such as a delete
        // badge, may be what led here and its handler is still running.
        body_->deleteLater();
    }
    tiles_.clear();
    builtWidth_ = width();
    body_ = sorting ? buildSortingList() : buildGrid();
    // Index 1 is the place between the tip and the bar, and the stretch gives the body all height
    // left over.
    layout_->insertWidget(1, body_, 1);
    body_->show();
}

QWidget *HomeEditPage::buildGrid()
{
    auto *content = new QWidget;
    QVBoxLayout *column = HomeCardPageParts::column(content);
    column->setContentsMargins(8, 8, 8, 80);
    auto *grid = new HomeGridSection;
    const double width = contentWidth();
    for (const AppHomeEditController::Card &card : controller_->cards.get()) {
        // Rounded down to whole points so that the cards of a row cannot add up to more than the
        // width.
        const double cardWidth = std::floor(cardWidthOf(card->shape, width));
        QWidget *tile = buildCardTile(card, cardWidth);
        // Needed by tileOf(), and by rebuildGrid() to find the views to keep for sorting.
        tiles_.insert(card.get(), tile);
        grid->addTile(tile, HomeGrid::columnsOf(card->shape));
    }
    column->addWidget(grid);
    column->addStretch(1);
    auto *scroll = PageKit::plainScroll(content);
    scroll->setObjectName(QStringLiteral("homeEditGrid"));
    return scroll;
}

// In delete mode the card gets a badge and no veil, so a tap on it neither replaces nor configures
// it. Outside both modes the veil offers exactly those two. The callbacks hold the page through a
// QPointer and carry their own copy of the card pointer.
QWidget *HomeEditPage::buildCardTile(const AppHomeEditController::Card &card, double width)
{
    auto *slot = new HomeCardSlot(*card, bid_, width, nullptr, true);
    QPointer<HomeEditPage> self = this;
    QWidget *top = slot;
    QWidget *badge = nullptr;
    if (controller_->deleteMode.get()) {
        auto *mark = new HomeEditDeleteBadge;
        mark->setFixedSize(kEditBadgeBox, kEditBadgeBox);
        auto *tap = new ZyGestureDetector(mark, [self, card] {
            if (self && self->controller_)
                self->controller_->removeCard(card);
        });
        tap->setObjectName(QStringLiteral("homeEditDeleteBadge"));
        badge = tap;
    } else if (!controller_->inEditMode()) {
        top = new LayoutCardOverlay(
            card, slot,
            [self, card] {
                if (self && self->controller_) {
                    // QCoro starts a task at once and lets it run on after its Task object is
                    // gone, so dropping it here does not cancel the exchange.
                    QCoro::Task<> exchange = self->controller_->onCardExchange(self, card);
                    Q_UNUSED(exchange);
                }
            },
            [self, card] {
                if (self && self->controller_) {
                    QCoro::Task<> config = self->controller_->onCardConfig(self, card);
                    Q_UNUSED(config);
                }
            });
    }
    return new HomeEditCardTile(slot, top, badge);
}

// Gives the card's picture from the cache, else from the view kept for sorting, else from a slot
// made for this one picture. The cache holds one picture per card, so a new size replaces the old
// entry; HomeEditCardPicture keeps its own copy and does not notice.
QPixmap HomeEditPage::pictureOf(const AppHomeEditController::Card &card, const QSize &size)
{
    // An empty size would grab a null pixmap, which never fits and would be taken again on each
    // call; 0x0 becomes 1x1.
    const QSize wanted = size.expandedTo(QSize(1, 1));
    if (const auto found = pictures_.constFind(card.get());
        found != pictures_.constEnd() && homeEditPictureFits(*found, wanted))
        return *found;
    QPixmap picture;
    if (const auto kept = sortViews_.find(card.get()); kept != sortViews_.end()) {
        // The kept view is resized for the grab and stays at that size, which does no harm as it
        // is on its own off screen.
        kept->second->resize(wanted);
        picture = kept->second->grab();
    } else {
        // A card the grid never laid out: drawn once off screen.
        HomeCardSlot drawn(*card, bid_, wanted.width(), nullptr, true);
        drawn.resize(wanted);
        picture = drawn.grab();
    }
    pictures_.insert(card.get(), picture);
    return picture;
}

// Gives DragAnim the observed card list and three builders: one arranges the items in a grid, one
// makes the item of a card, one makes the image that stands for a dragged card.
QWidget *HomeEditPage::buildSortingList()
{
    auto *content = new QWidget;
    QVBoxLayout *column = HomeCardPageParts::column(content);
    column->setContentsMargins(8, 8, 8, 80);
    auto *drag = new DragAnim<AppHomeEditController::Card>(
        controller_->cards,
        [](const QList<QWidget *> &views) -> QWidget * {
            auto *grid = new HomeGridSection;
            for (QWidget *view : views)
                grid->addTile(view, view->property("homeEditSpan").toInt());
            return grid;
        },
        [this](const AppHomeEditController::Card &card, const auto &wrap) -> QWidget * {
            QPointer<HomeEditPage> self = this;
            auto *picture = new HomeEditCardPicture(
                [self, card](const QSize &size) { return self ? self->pictureOf(card, size) : QPixmap(); },
                card->size.toSize());
            // The height is fixed and the width is left to the grid's columns. int() cuts where
            // toSize() rounds, so a height of 120.6 gives 120 here and 121 in the hint, within the
            // one point homeEditPictureFits() allows.
            picture->setFixedHeight(int(card->size.height()));
            QWidget *item = wrap(picture);
            // Set on the wrapped item, not on the picture, because the grid builder above receives
            // only the views and reads the span back from them.
            item->setProperty("homeEditSpan", HomeGrid::columnsOf(card->shape));
            return item;
        },
        [this](const AppHomeEditController::Card &card, QWidget *) -> QWidget * {
            auto *image = new QLabel;
            image->setPixmap(pictureOf(card, card->size.toSize()));
            image->setFixedSize(card->size.toSize());
            return image;
        });
    drag->setObjectName(QStringLiteral("homeEditDragAnim"));
    column->addWidget(drag);
    column->addStretch(1);
    auto *scroll = PageKit::plainScroll(content);
    scroll->setObjectName(QStringLiteral("homeEditSorting"));
    return new DragAnimNotification(scroll);
}

// Builds one of two forms: the add, delete, sort and save buttons, or a single leave button whose
// texts depend on the mode. rebuild() puts the result into the bar.
QWidget *HomeEditPage::buildBottom()
{
    auto *form = new QWidget;
    auto *row = new QHBoxLayout(form);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    QPointer<HomeEditPage> self = this;
    if (!controller_->inEditMode()) {
        row->addWidget(homeEditButton(this, AppIcon::add, translate(QStringLiteral("添加")), [self] {
            if (self && self->controller_) {
                QCoro::Task<> adding = self->controller_->addCard(self);
                Q_UNUSED(adding);
            }
        }, "homeEditAdd"));
        row->addWidget(homeEditButton(this, AppIcon::deleteOutline, translate(QStringLiteral("删除")), [self] {
            // Only sets the flag; the listener from the constructor then rebuilds the grid with
            // badges and swaps this form for the leave button.
            if (self && self->controller_)
                self->controller_->deleteMode.set(true);
        }, "homeEditDelete"));
        row->addWidget(homeEditButton(this, AppIcon::sort, translate(QStringLiteral("排序")), [self] {
            if (self)
                self->onSortTap();
        }, "homeEditSort"));
        row->addStretch(1);
        row->addWidget(homeEditButton(this, AppIcon::check, translate(QStringLiteral("保存")), [self] {
            if (self) {
                QCoro::Task<> saving = self->onSaveTap();
                Q_UNUSED(saving);
            }
        }, "homeEditSave"));
        return form;
    }
    // Within edit mode, not sorting is taken to mean deleting, so a further mode would need its
    // own texts here.
    const bool sorting = controller_->sortMode.get();
    auto *content = new QWidget;
    auto *contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(8);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(AppIcon::close, 20, ZyContextExtensions::color87(this), devicePixelRatioF()));
    contentRow->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(
        PageKit::text(sorting ? translate(QStringLiteral("退出排序")) : translate(QStringLiteral("退出删除")),
                      PageKit::look(PageKit::TextRole::Body, 14)));
    texts->addWidget(PageKit::text(
        sorting ? translate(QStringLiteral("长按组件拖动进行排序")) : translate(QStringLiteral("点击红色按钮删除组件")),
        PageKit::TextLook {.size = 10, .weight = 600, .color = ZyContextExtensions::color54}));
    contentRow->addLayout(texts);
    ZyButtonStyle style;
    style.text = ZyContextExtensions::color87(this);
    style.padding = QMargins(8, 4, 8, 4);
    ZyTextButtonOptions options;
    options.style = style;
    auto *leave = new ZyTextButton(content, [self] {
        if (self && self->controller_)
            self->controller_->leaveEditMode();
    }, options);
    leave->setObjectName(QStringLiteral("homeEditLeave"));
    row->addWidget(leave);
    row->addStretch(1);
    return form;
}

// Hands the controller a way to measure the cards, as the tiles are gone once sortMode turns on. A
// tile that is missing, hidden or empty gives no size.
void HomeEditPage::onSortTap()
{
    controller_->enterSortMode([this](const AppHomeEditController::Card &card) -> std::optional<QSizeF> {
        QWidget *tile = tileOf(card);
        if (!tile || !tile->isVisible() || tile->size().isEmpty())
            return std::nullopt;
        return QSizeF(tile->size());
    });
}

QCoro::Task<> HomeEditPage::onSaveTap()
{
    // The page can be destroyed while the save is awaited, so it is reached only through this
    // pointer afterwards.
    QPointer<HomeEditPage> self = this;
    const bool done = co_await controller_->saveLayout(false);
    // A save that was not completed leaves the editor open, with its changes still in the
    // controller.
    if (!self || !done)
        co_return;
    Q_EMIT self->saved();
    if (self->inDialog_)
        closeZyDialog(self);
}

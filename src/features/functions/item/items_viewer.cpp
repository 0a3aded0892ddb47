/*
 * Shows a list of items as one scrolled column: header card, filter bar, cards with their count or
 * an empty card, and a link to the archived items. New data enters through setOptions(), which
 * updates the cards and figures in place or calls rebuild() to refill the column. The filter bar
 * sits on the viewport, and placeFilterBar() ties it to an empty slot in the column. Taps go to
 * the option callbacks, the global hooks or, during a selection, to ItemSelectionOverlay, whose
 * showing state triggers a rebuild without header and filters.
 */
#include "features/functions/item/items_viewer.h"
#include "widgets/page_kit/clear_layout.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "core/managers/sound_manager.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_extra_reading.h"
#include "features/functions/item/item_hide_page.h"
#include "features/functions/item/item_selection_overlay.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

QString groupLabel(const std::optional<QString> &name)
{
    return name ? translate(*name) : translate(QStringLiteral("物品"));
}

// The header card: the picture or the default fill with its four circles.
class ItemsHeaderCard : public QWidget
{
public:
    ItemsHeaderCard(bool archived, QWidget *parent = nullptr)
        : QWidget(parent)
        , archived_(archived)
    {
        setObjectName(QStringLiteral("ItemsViewerHeader"));
        picture_ = ItemManagerController::itemBgPicture();
        // The name of the loaded image is not compared, so any finished load repaints the card;
        // that is how a picture still loading at the first paint gets in.
        if (picture_)
            connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &) { update(); });
    }

    bool hasPicture() const { return picture_.has_value(); }

protected:
    // With a picture the circles are skipped altogether. Clipping comes first, so the picture, the
    // fill and the circles are all cut to the rounded corners.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PageKit::clipToRounded(painter, QRectF(rect()), 8);
        if (picture_) {
            const bool web = picture_->startsWith(QStringLiteral("http"));
            const ImageSource source
                = web ? AppNetworkImageProvider::source(*picture_, 3) : getImageProvider(*picture_);
            // When paint() reports false, a translucent grey stands in, and the imageReady
            // connection brings the next attempt.
            if (!ImageLoader::instance().paint(painter, QRectF(rect()), source, ImageFit::cover))
                painter.fillRect(rect(), QColor(158, 158, 158, 77));
            return;
        }
        const QColor base = archived_ ? QColor(0xFF9E9E9E) : ZyContextExtensions::foregroundColor(this);
        painter.fillRect(rect(), base);
        struct Circle
        {
            // dx and dy shift the circle from the edge that right and bottom select. from and to
            // are the white's opacity at centre and rim, and border is that of the outline.
            double size;
            double dx, dy;
            bool right, bottom;
            double from, to, border;
        };
        const Circle circles[] = {{120, 30, -30, true, false, 0.30, 0.10, 0.20},
                                  {180, -40, -80, false, false, 0.25, 0.08, 0.15},
                                  {160, 40, 60, true, true, 0.20, 0.06, 0.12},
                                  {80, -20, 20, false, true, 0.15, 0.05, 0.10}};
        for (const Circle &c : circles) {
            // On a card 360 wide the first circle starts at 360 - 120 + 30 = 270 and ends at 390,
            // so 30 pixels hang over the right edge and are clipped. The others overhang their
            // edges in the same way.
            const double x = c.right ? width() - c.size + c.dx : c.dx;
            const double y = c.bottom ? height() - c.size + c.dy : c.dy;
            const QRectF disc(x, y, c.size, c.size);
            QRadialGradient gradient(disc.center(), c.size / 2);
            gradient.setColorAt(0, QColor(255, 255, 255, int(255 * c.from)));
            gradient.setColorAt(1, QColor(255, 255, 255, int(255 * c.to)));
            painter.setBrush(gradient);
            painter.setPen(QPen(QColor(255, 255, 255, int(255 * c.border)), 1));
            painter.drawEllipse(disc);
        }
    }

private:
    bool archived_;
    std::optional<QString> picture_;
};

QString filterButtonStyle(const QWidget *place, bool set)
{
    const QColor text = set ? ZyContextExtensions::foregroundColor(place) : ZyContextExtensions::color54(place);
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                          " padding: 6px 10px; font-size: 13px; }"
                          "QPushButton:focus { border: 2px solid %3; }")
        .arg(AppTheme::instance().installed().card.name(), text.name(), ZyContextExtensions::tintColor(place).name());
}

} // namespace

// The font scale from the desktop settings in the profile. Missing settings, or a scale of zero or
// less, give 1.0, so callers can multiply by it without a check.
double itemFontScale()
{
    const auto &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return desktop && desktop->fontScale > 0 ? desktop->fontScale : 1.0;
}

ItemViewerHooks &ItemViewerHooks::instance()
{
    static ItemViewerHooks hooks;
    return hooks;
}

namespace ItemsViewerLayout {

// Grows with the font inside fixed bounds: scale 1.0 gives 36 and is raised to 44, 1.5 gives 54,
// and 2.5 gives 90 and is cut to 72.
int stripHeight(double fontScale)
{
    return int(std::clamp(36 * fontScale, 44.0, 72.0));
}

Grid grid(double width, bool isDialog, double fontScale)
{
    Grid grid;
    grid.columns = std::clamp(int(std::floor((width - 16) / 100)), 1, 99);
    grid.width = std::max(0.0, (isDialog ? width - 8 : width) / grid.columns - 8);
    grid.height = grid.width + std::max(88.0, 90 * fontScale) - 2;
    return grid;
}

// Fits as many columns of the target width as possible. While selecting, the target is 36 wider,
// so the same width can hold fewer columns.
List list(double width, bool selecting, bool isDialog, double fontScale)
{
    const double available = std::max(0.0, isDialog ? width - 16 : width);
    const double target = selecting ? 328 : 292;
    List list;
    // One gap is added to the width because n columns have n - 1 gaps of 8. A width of 600 gives
    // 608 / 300, so 2 columns; while selecting it gives 608 / 336, so 1.
    list.columns = std::max(1, int(std::floor((available + 8) / (target + 8))));
    // Rows are 18 higher once there are two or more columns: at scale 1 that is 94 for one column
    // and 112 for several.
    list.rowHeight = std::max(90.0, 94 * fontScale) + (list.columns >= 2 ? 18 : 0);
    return list;
}

// Raises the plain row height for items that need more room: at least 96 for type 5 and at least
// 122 for a target mode other than 0. With a bare height of 94 such a target row becomes 122,
// while a bare height of 130 stays as it is.
double rowHeightFor(const AssetBean &item, double bare)
{
    if (item.type == 5)
        return std::max(bare, 96.0);
    int targetMode = 0;
    // Reading the extra info can throw; the item then counts as having no target and keeps the
    // bare height, rather than breaking the layout of the whole list.
    try {
        targetMode = item.extraInfo()->targetMode();
    } catch (const std::exception &) {
        targetMode = 0;
    }
    return targetMode != 0 ? std::max(bare, 90.0 + 32) : bare;
}

} // namespace ItemsViewerLayout

namespace ItemsViewerFigures {

// Adds each item's adjustment to its cost, a missing one as 0: 100 adjusted by -20 plus 50 with no
// adjustment makes 130.
double totalCost(const QList<AssetBean> &items)
{
    double sum = 0;
    for (const AssetBean &item : items)
        sum += item.totalCost + item.adjustCost.value_or(0.0);
    return sum;
}

// Counts the items whose day difference is 1 to 7, both included; 0 and 8 fall outside. Whole
// calendar days are compared, and an item without an updateTime is not counted.
int validCount(const QList<AssetBean> &items, const QDateTime &now)
{
    return int(std::count_if(items.begin(), items.end(), [&](const AssetBean &item) {
        if (!item.updateTime)
            return false;
        const qint64 days = ItemCardTexts::calendarDaysTo(*item.updateTime, now);
        return days >= 1 && days <= 7;
    }));
}

namespace {
// An item whose extra info cannot be read falls back to mode 1 and so takes part in the daily sum.
int avgModeOf(const AssetBean &item)
{
    try {
        return item.extraInfo()->avgMode();
    } catch (const std::exception &) {
        return 1;
    }
}
} // namespace

// Sums just the items in mode 1, while totalCountAvg() takes those in mode 2. No item lands in
// both figures, and one in any other mode lands in neither.
double totalDailyAvg(const QList<AssetBean> &items, const QDateTime &now)
{
    double sum = 0;
    for (const AssetBean &item : items)
        if (avgModeOf(item) == 1)
            sum += ItemExtraReading::dailyAvgAt(item, now);
    return sum;
}

double totalCountAvg(const QList<AssetBean> &items)
{
    double sum = 0;
    for (const AssetBean &item : items)
        if (avgModeOf(item) == 2)
            sum += ItemExtraReading::countAvg(item);
    return sum;
}

} // namespace ItemsViewerFigures

// ---------------------------------------------------------------- viewer

ItemsViewer::ItemsViewer(ItemsViewerOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("ItemsViewer"));
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("ItemsViewerContent"));
    column_ = new QVBoxLayout(content_);
    // placeFilterBar() repeats these side margins so that the floating bar lines up with the
    // column; change both together.
    const int margin = options_.isDialog ? 16 : 8;
    column_->setContentsMargins(margin, 8, margin, 80);
    column_->setSpacing(8);
    // The content keeps its fill: it covers the page behind the viewer.
    scroll_ = PageKit::plainScroll(content_, PageKit::Sideways::clipped);
    scroll_->setObjectName(QStringLiteral("ItemsViewerScroll"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // The bar does not scroll with the content, so each scroll step has to move it.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFilterBar(); });
    // Restores the scroll position that setOptions() saved; -1 means nothing is pending. The range
    // may grow in steps, so the value goes as far as it can and stays pending until it fits. With
    // 500 pending, a maximum of 300 scrolls to 300 and waits; a later 800 scrolls to 500 and ends
    // it.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (pendingScroll_ < 0)
            return;
        scroll_->verticalScrollBar()->setValue(std::min(pendingScroll_, maximum));
        if (maximum >= pendingScroll_)
            pendingScroll_ = -1;
    });
    scroll_->viewport()->installEventFilter(this);

    ItemSelectionOverlay &overlay = ItemSelectionOverlay::instance();
    // Read before the first rebuild(), so a viewer created in the middle of a selection starts
    // without header and filters.
    selecting_ = overlay.isShowing.get();
    overlay.isShowing.listen(this, [this](bool showing) {
        if (showing == selecting_)
            return;
        selecting_ = showing;
        QPointer<ItemsViewer> self(this);
        // Put off to the event loop because the change can arrive from inside a card's own long
        // tap: overlay.show() notifies this listener while the cards view is still handling the
        // event, and rebuild() removes that view.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->rebuild();
        });
    });
    DataCenter::instance().profile().listen(this, [this](const auto &) {
        if (header_)
            header_->update();
    });
    rebuild();
}

ItemsViewer::~ItemsViewer() = default;

// Gives the shown header the totals of the current options_ without building it anew. Both the
// in-place update and a rebuild that keeps the header come through here, after options_ has been
// replaced.
void ItemsViewer::showHeaderFigures()
{
    if (total_)
        total_->setValue(ItemsViewerFigures::totalCost(options_.assets));
    if (figures_)
        figures_->setText(figuresText());
}

// Takes over a complete new set of options. A selection in progress, an empty new list, or an
// empty card on show each rule out the in-place update and lead to a full rebuild.
void ItemsViewer::setOptions(ItemsViewerOptions options)
{
    // New rows under the same view, order and filter (a use, an edit): the
    // cards, the header's figures and the count take them where they are,
    // and the filter bar and the rest of the column stay as built.
    const bool sameView = cards_ && countLine_ && header_ && !selecting_ && !options.assets.isEmpty()
        && options.viewType == options_.viewType && options.sortType == options_.sortType
        && options.fliter == options_.fliter && options.hasArchived == options_.hasArchived
        && options.isArchived == options_.isArchived && options.isDialog == options_.isDialog
        && options.assetTypeName == options_.assetTypeName;
    // The comparison above has to come first, since from here options_ holds the new values. The
    // callbacks of the cards and filter buttons read options_ when they run, so new handlers take
    // effect even when nothing is rebuilt.
    options_ = std::move(options);
    if (sameView) {
        showHeaderFigures();
        cards_->setItems(options_.assets, options_.viewType, options_.isArchived, options_.isDialog);
        countLine_->setText(translateArgs(QStringLiteral("共 %s 件"), {QString::number(options_.assets.size())}));
        return;
    }
    // The new content is laid out later: its place is restored once the
    // scroll range has grown to it again.
    pendingScroll_ = scroll_->verticalScrollBar()->value();
    rebuild();
}

// Empties the column and fills it again from options_ and selecting_. Header and filter bar are
// left out while selecting, and the cards give way to the empty card when there are no items.
void ItemsViewer::rebuild()
{
    // The header stays while it is shown, so its total counts on from the
    // figure shown to the new one.
    const bool any = !options_.assets.isEmpty();
    QWidget *keptHeader = any && !selecting_ ? header_ : nullptr;
    // Takes everything but the kept header out of the column. When the list is empty or a
    // selection runs, nothing is kept and the header goes too.
    PageKit::clearLayout(column_, {keptHeader});
    // The filter bar is a child of the viewport and not in the column, so clearLayout() does not
    // reach it. It is hidden at once because deleteLater() acts later, and the old bar would show
    // together with the new one until then.
    if (filterBar_) {
        filterBar_->hide();
        filterBar_->deleteLater();
    }
    // Reset so that the next setOptions() judges by what this run builds: it updates in place when
    // the header, the cards and the count line all exist.
    header_ = nullptr;
    emptyView_ = nullptr;
    countLine_ = nullptr;
    archivedLink_ = nullptr;
    cards_ = nullptr;
    filterBar_ = nullptr;
    filterButtons_.clear();

    if (keptHeader) {
        header_ = keptHeader;
        showHeaderFigures();
        column_->addWidget(header_);
    } else if (any && !selecting_) {
        header_ = buildHeader();
        column_->addWidget(header_);
    }
    // The filter bar floats over the viewport, pinned at its top once the
    // header has scrolled away; this slot keeps its room in the column.
    filterSlot_ = new QWidget;
    // 52 is also the bar's fixed height in buildFilterBar() and placeFilterBar(); the three have
    // to agree, or the bar covers the first cards or leaves a gap. While selecting there is no
    // bar, and 8 pixels remain as spacing.
    filterSlot_->setFixedHeight(selecting_ ? 8 : 52);
    column_->addWidget(filterSlot_);
    if (!selecting_) {
        filterBar_ = buildFilterBar();
        // Changing the parent of a widget hides it in Qt, so it is shown explicitly afterwards.
        filterBar_->setParent(scroll_->viewport());
        filterBar_->show();
    }
    if (any) {
        cards_ = new ItemCardsView;
        // The callbacks hold a guarded pointer rather than this, so one that runs after the viewer
        // is destroyed does nothing.
        QPointer<ItemsViewer> self(this);
        ItemCardsView::Callbacks callbacks;
        callbacks.onTap = [self](const AssetBean &item) {
            if (self)
                self->onItemTap(item);
        };
        callbacks.onLongTap = [self](const AssetBean &item) {
            if (self)
                self->onItemLongTap(item);
        };
        // Goes straight to the controller and needs nothing from the viewer, hence no guard.
        callbacks.onQuickUse = [](const AssetBean &item) { ItemDetailController::quickUseAddOne(item); };
        callbacks.onUseTap = [self](const AssetBean &item) {
            if (self && self->options_.onUseTap)
                self->options_.onUseTap(self, item);
        };
        callbacks.onUnarchive = [self](const AssetBean &item) {
            if (self && self->options_.onUnarchiveTap)
                self->options_.onUnarchiveTap(item);
        };
        cards_->setCallbacks(std::move(callbacks));
        cards_->setItems(options_.assets, options_.viewType, options_.isArchived, options_.isDialog);
        column_->addWidget(cards_);
        countLine_ = new QLabel(translateArgs(QStringLiteral("共 %s 件"), {QString::number(options_.assets.size())}));
        countLine_->setObjectName(QStringLiteral("ItemsViewerCount"));
        countLine_->setAlignment(Qt::AlignCenter);
        ThemeFollow::setStyleSheet(countLine_, [=](const QWidget *place) {
            return QStringLiteral("color: %1; font-size: 12px;").arg(ZyContextExtensions::color54(place).name());
        });
        column_->addWidget(countLine_);
    } else {
        emptyView_ = buildEmpty();
        column_->addWidget(emptyView_);
    }
    // Offered when there are archived items, also below an empty list, but not on the archived
    // list itself.
    if (options_.hasArchived && !options_.isArchived) {
        archivedLink_
            = new QPushButton(translateArgs(QStringLiteral("查看已归档的%s >"), {groupLabel(options_.assetTypeName)}));
        archivedLink_->setObjectName(QStringLiteral("ItemsViewerArchivedLink"));
        archivedLink_->setFlat(true);
        archivedLink_->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(archivedLink_, [=](const QWidget *place) {
            return QStringLiteral(
                       "QPushButton { color: %1; text-decoration: underline; border: none; font-size: 12px; }"
                       "QPushButton:focus { background: rgba(127,127,127,40); border-radius: 6px; }")
                .arg(ZyContextExtensions::color54(place).name());
        });
        QPointer<ItemsViewer> self(this);
        connect(archivedLink_, &QPushButton::clicked, this, [self] {
            if (self)
                self->openArchived();
        });
        column_->addWidget(archivedLink_, 0, Qt::AlignHCenter);
    }
    column_->addStretch(1);
    // Keyboard order: the filters, the cards, the link.
    QWidget *previous = nullptr;
    // Chains the buttons in the order in which buildFilterBar() made them. While selecting the
    // list is empty, previous stays null, and the link to the cards is skipped.
    for (QPushButton *button : filterButtons_) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    if (previous && cards_)
        setTabOrder(previous, cards_);
    if (cards_ && archivedLink_)
        setTabOrder(cards_, archivedLink_);
    // The bar is placed twice: at once below, and again from the event loop, when the layout has
    // had a chance to give the new slot its position.
    QTimer::singleShot(0, this, [self = QPointer<ItemsViewer>(this)] {
        if (self)
            self->placeFilterBar();
    });
    placeFilterBar();
}

// Builds the header card with the animated total, the menu button and the line of figures, and
// stores total_ and figures_ for showHeaderFigures(). The height follows the font scale but does
// not drop below 120: scale 1.5 gives 180, 0.8 still 120.
QWidget *ItemsViewer::buildHeader()
{
    auto *card = new ItemsHeaderCard(options_.isArchived);
    const double scale = itemFontScale();
    card->setFixedHeight(int(std::max(120.0, 120 * scale)));
    const std::optional<QColor> stored = ItemManagerController::itemColor();
    const QColor text = stored.value_or(QColor(Qt::white));
    QColor label = text;
    // Captions use the text colour at 60% of its own opacity, so a stored translucent colour is
    // dimmed further. They are written out as HexArgb because the plain colour name would lose the
    // alpha.
    label.setAlphaF(text.alphaF() * 0.6);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *caption = new QLabel(translate(QStringLiteral("总花费")));
    caption->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(label.name(QColor::HexArgb)).arg(int(13 * scale)));
    titles->addWidget(caption);
    TextStyleData style;
    style.size = int(26 * scale);
    style.weight = 700;
    style.color = text;
    const double total = ItemsViewerFigures::totalCost(options_.assets);
    total_ = new NumberAnimation(std::chrono::milliseconds(500), style, total);
    total_->setObjectName(QStringLiteral("ItemsViewerTotal"));
    titles->addWidget(total_);
    top->addLayout(titles, 1);
    ZyIconButtonOptions menuOptions;
    menuOptions.key = QStringLiteral("ItemsViewerHeaderMenu");
    menuOptions.color = text;
    menuOptions.iconSize = 18;
    menuOptions.padding = QMargins(4, 4, 4, 4);
    menuOptions.radius = 14;
    QPointer<ItemsViewer> self(this);
    // The button's callback is built before the button exists, so it captures this shared holder,
    // which is filled right after construction. The QPointer inside also turns null once the
    // button is deleted, for instance when the header is rebuilt.
    auto menuGuard = std::make_shared<QPointer<ZyIconButton>>();
    auto *menu = new ZyIconButton(
        AppIcon::moreVert,
        [self, menuGuard] {
            if (!self || !*menuGuard)
                return;
            // The entries are created afresh on each opening, so their titles are translated at
            // that moment.
            PullDownMenu::open(*menuGuard, [self](PullDownMenu *pulled) -> QList<QWidget *> {
                QList<QWidget *> entries;
                const auto entry = [&](const QString &title, const QString &name, std::function<void()> tap) {
                    PullDownMenuCustomItemOptions item;
                    item.title = title;
                    // The menu is closed before the action starts, so whatever the action opens
                    // does not compete with it. tap is moved in because the entry outlives this
                    // call.
                    item.onTap = [pulled, tap = std::move(tap)] {
                        pulled->close();
                        tap();
                    };
                    auto *shown = new PullDownMenuCustomItem(item);
                    shown->setObjectName(name);
                    entries.append(shown);
                };
                entry(translate(QStringLiteral("背景图")), QStringLiteral("ItemsViewerBackground"), [self] {
                    // Without a registered controller, or once the viewer is gone, the entry does
                    // nothing. The same holds for the colour entry below.
                    if (auto *controller = ItemManagerController::find(); controller && self) {
                        QCoro::Task<> picking = controller->onItemBgTap(self);
                        Q_UNUSED(picking);
                    }
                });
                entry(translate(QStringLiteral("文字颜色")), QStringLiteral("ItemsViewerTextColor"), [self] {
                    if (auto *controller = ItemManagerController::find(); controller && self) {
                        QCoro::Task<> picking = controller->onItemColorTap(self);
                        Q_UNUSED(picking);
                    }
                });
                return entries;
            });
        },
        menuOptions);
    *menuGuard = menu;
    menu->setAccessibleName(translate(QStringLiteral("背景图")));
    menu->setStyleSheet(QStringLiteral("background: rgba(255,255,255,50); border-radius: 14px;"));
    top->addWidget(menu, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addStretch(1);

    auto *bottom = new QLabel(figuresText());
    bottom->setObjectName(QStringLiteral("ItemsViewerFigures"));
    // figuresText() returns HTML with spans and non-breaking spaces, which has to be drawn as rich
    // text.
    bottom->setTextFormat(Qt::RichText);
    bottom->setStyleSheet(QStringLiteral("font-size: %1px;").arg(int(13 * scale)));
    figures_ = bottom;
    layout->addWidget(bottom);
    return card;
}

// Builds the header's bottom line from up to three figures: items soon to expire, cost per day and
// cost per use. A figure that is not above zero is left out, so the line may be empty.
QString ItemsViewer::figuresText() const
{
    const QColor text = ItemManagerController::itemColor().value_or(QColor(Qt::white));
    QColor label = text;
    label.setAlphaF(text.alphaF() * 0.6);
    QStringList parts;
    const auto part = [&](const QString &name, const QString &value) {
        // Names and values go into markup, so both are escaped; a < in a translated name would
        // otherwise be read as a tag.
        parts.append(QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;<b style=\"color:%3\">%4</b>")
                         .arg(label.name(QColor::HexArgb), name.toHtmlEscaped(), text.name(QColor::HexArgb),
                              value.toHtmlEscaped()));
    };
    // One moment serves both time-based figures, so they cannot fall on different days when
    // midnight passes in between.
    const QDateTime now = Clock::now();
    const int valid = ItemsViewerFigures::validCount(options_.assets, now);
    if (valid > 0)
        part(translate(QStringLiteral("即将过期")), QString::number(valid));
    const double daily = ItemsViewerFigures::totalDailyAvg(options_.assets, now);
    // The second test drops rounding residue: a sum such as 3e-17 is above zero but would show as
    // a meaningless zero cost.
    if (daily > 0 && std::abs(daily) >= 1e-10)
        part(translate(QStringLiteral("日均成本")), NumExtension::numCurrencyWithoutZero(daily));
    const double perUse = ItemsViewerFigures::totalCountAvg(options_.assets);
    if (perUse > 0 && std::abs(perUse) >= 1e-10)
        part(translate(QStringLiteral("次均成本")), NumExtension::numCurrencyWithoutZero(perUse));
    return parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
}

// Builds the row of filter buttons inside a strip that scrolls sideways, so long filter texts do
// not force the viewer wider. The buttons reflect options_.fliter as it is now; a changed filter
// needs a new bar, which is why setOptions() rebuilds when the filter differs.
QWidget *ItemsViewer::buildFilterBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("ItemsViewerFilterBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ThemeFollow::setStyleSheet(bar, [=](const QWidget *) {
        return QStringLiteral("#ItemsViewerFilterBar { background: %1; }")
            .arg(AppTheme::instance().installed().pageBackground.name());
    });
    bar->setFixedHeight(52);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    QScrollArea *scroller = PageKit::scrollingStrip(row);
    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);

    const ItemFliter &f = options_.fliter;
    QPointer<ItemsViewer> self(this);
    // Makes one button, adds it to the row and to filterButtons_, so the order of the calls below
    // is both the display and the keyboard order. A filter in use shows its value in the stronger
    // colour.
    const auto button
        = [&](const QString &name, AppIcon icon, const QString &text, bool set, bool arrow, std::function<void()> tap) {
              auto *shown = new QPushButton(text + (arrow ? QStringLiteral(" ▾") : QString()));
              shown->setObjectName(name);
              // The icon is a pixmap with its colour painted in, which a style sheet cannot
              // change, so it has its own function beside the one for the style. The values are
              // captured by copy because that function outlives this call.
              ThemeFollow::apply(shown, [shown, icon, set] {
                  const QColor color
                      = set ? ZyContextExtensions::foregroundColor(shown) : ZyContextExtensions::color54(shown);
                  shown->setIcon(AppIcons::pixmap(icon, 16, color, shown->devicePixelRatioF()));
              });
              shown->setCursor(Qt::PointingHandCursor);
              ThemeFollow::setStyleSheet(shown, [set](const QWidget *place) { return filterButtonStyle(place, set); });
              connect(shown, &QPushButton::clicked, this, std::move(tap));
              layout->addWidget(shown);
              filterButtons_.append(shown);
              return shown;
          };
    // A keyword that is present but empty counts as no search, and empty channel and category
    // lists are treated alike further down.
    const bool searching = f.keyword && !f.keyword->isEmpty();
    button(QStringLiteral("ItemsFilterSearch"), AppIcon::search,
           searching ? *f.keyword : translate(QStringLiteral("搜索")), searching, false, [self] {
               if (self)
                   self->askKeyword();
           });
    if (searching) {
        ZyIconButtonOptions clearOptions;
        clearOptions.key = QStringLiteral("ItemsFilterSearchClear");
        clearOptions.iconSize = 16;
        clearOptions.padding = QMargins(2, 2, 2, 2);
        clearOptions.constraints = QSize(24, 24);
        clearOptions.color = ZyContextExtensions::color54;
        auto *clear = new ZyIconButton(
            AppIcon::clear,
            [self] {
                // Clearing uses the same handler as the search dialog. The viewer does not change
                // its own filter here; the shown state changes when setOptions() brings a new one.
                if (self && self->options_.onFliterKeywordTap)
                    self->options_.onFliterKeywordTap(QString());
            },
            clearOptions);
        clear->setAccessibleName(translate(QStringLiteral("清除")));
        layout->addWidget(clear);
    } else {
        layout->addSpacing(0);
    }
    const bool located = f.location && !f.location->isEmpty();
    button(QStringLiteral("ItemsFilterLocation"), AppIcon::place,
           located ? *f.location : translate(QStringLiteral("存储位置")), located, true, [self] {
               if (self && self->options_.onFliterLocationTap)
                   self->options_.onFliterLocationTap(self);
           });
    const bool channelled = f.channel && !f.channel->isEmpty();
    // Several channels share one button, joined by commas: A and B show as A,B. Categories do the
    // same.
    button(QStringLiteral("ItemsFilterChannel"), AppIcon::shoppingCart,
           channelled ? f.channel->join(QLatin1Char(',')) : translate(QStringLiteral("购入渠道")), channelled, true,
           [self] {
               if (self && self->options_.onFliterChannelTap)
                   self->options_.onFliterChannelTap(self);
           });
    const bool categorised = f.subcategory && !f.subcategory->isEmpty();
    button(QStringLiteral("ItemsFilterSubcategory"), AppIcon::label,
           categorised ? f.subcategory->join(QLatin1Char(',')) : translate(QStringLiteral("物品分类")), categorised,
           true, [self] {
               if (self && self->options_.onFliterSubcategoryTap)
                   self->options_.onFliterSubcategoryTap(self);
           });
    layout->addStretch(1);
    return bar;
}

// Asks for a search word, starting from the present one, and hands the answer to the keyword
// handler.
void ItemsViewer::askKeyword()
{
    QPointer<ItemsViewer> self(this);
    // The lambda captures nothing on purpose: its closure object is gone at the end of this
    // statement, while the coroutine may still wait for the dialog. A parameter is copied into the
    // coroutine's frame and lives as long as it does.
    [](QPointer<ItemsViewer> self) -> QCoro::Task<> {
        TextFieldDialogOptions options;
        // Read without a check because a QCoro task starts running at once, while the viewer is
        // still on the stack.
        options.defaultText = self->options_.fliter.keyword.value_or(QString());
        const std::optional<QString> text = co_await showTextFieldDialog(
            translate(QStringLiteral("搜索")), translate(QStringLiteral("请输入关键词...")), options);
        // The viewer may have been destroyed while the dialog was open, so the pointer is tested
        // again. Without an answer the filter stays as it was.
        if (self && text && self->options_.onFliterKeywordTap)
            self->options_.onFliterKeywordTap(*text);
    }(self);
}

// The card shown in place of the items, also when a filter leaves nothing to show. An archived
// list gets just the message, any other an add button as well.
QWidget *ItemsViewer::buildEmpty()
{
    EmptyViewOptions empty;
    const QString group = groupLabel(options_.assetTypeName);
    if (options_.isArchived) {
        empty.title = translateArgs(QStringLiteral("还没有已归档的%s记录"), {group});
    } else {
        empty.title = translateArgs(QStringLiteral("还没有%s记录，试试添加一个吧~"), {group});
        auto *add = new QPushButton(translateArgs(QStringLiteral("添加%s"), {group}));
        add->setObjectName(QStringLiteral("ItemsViewerEmptyAdd"));
        add->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(add, [=](const QWidget *place) {
            return QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 50px; color: %1;"
                                  " background: %2; } QPushButton:focus { border: 2px solid %1; }")
                .arg(ZyContextExtensions::blackOrWhiteOnTintColor(place).name(),
                     ZyContextExtensions::tintColor(place).name());
        });
        QPointer<ItemsViewer> self(this);
        connect(add, &QPushButton::clicked, this, [self] {
            if (self && self->options_.onAddTap)
                self->options_.onAddTap(self);
        });
        empty.bottom = add;
    }
    auto *view = new EmptyView(empty);
    auto *card = new ZyCard(view, ZyCardOptions {});
    card->setObjectName(QStringLiteral("ItemsViewerEmpty"));
    return card;
}

// Puts the filter bar over its slot, or at the viewport's top edge once the slot has scrolled past
// it. With a header of 120 the slot lies at 8 + 120 + 8 = 136: scrolled by 100 the bar is at 36,
// scrolled by 200 it would be at -64 and is held at 0. Does nothing while selecting, when there is
// no bar.
void ItemsViewer::placeFilterBar()
{
    if (!filterBar_ || !filterSlot_)
        return;
    const int slotTop = filterSlot_->mapTo(content_, QPoint(0, 0)).y() - scroll_->verticalScrollBar()->value();
    const int margin = options_.isDialog ? 16 : 8;
    filterBar_->setGeometry(margin, std::max(0, slotTop), scroll_->viewport()->width() - 2 * margin, 52);
    // The scrolled content is a sibling of the bar in the viewport, so the bar has to stay on top
    // to cover the cards passing under it.
    filterBar_->raise();
}

void ItemsViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFilterBar();
}

bool ItemsViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport can change without the viewer being resized, for instance when a scroll bar
    // appears, so resizeEvent() alone would miss it.
    if (watched == scroll_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeFilterBar();
    return QWidget::eventFilter(watched, event);
}

// During a selection a tap toggles the item and goes no further; otherwise it opens the detail
// page through the hook, or shows a notice when no hook is set.
void ItemsViewer::onItemTap(const AssetBean &item)
{
    ItemSelectionOverlay &overlay = ItemSelectionOverlay::instance();
    if (overlay.isShowing.get()) {
        // Selection works by id. A tap on an item without one is still swallowed, so no page opens
        // in the middle of a selection.
        if (item.aid)
            overlay.toggle(*item.aid);
        return;
    }
    if (const auto &open = ItemViewerHooks::instance().openItemDetail) {
        open(this, item);
        return;
    }
    logInfo(QStringLiteral("ItemsViewer: the item detail page is not there yet"));
    showToast(translate(QStringLiteral("该功能即将推出")));
}

// Starts a selection with this item, or adds it to a running one. An item without an id cannot
// start a selection.
void ItemsViewer::onItemLongTap(const AssetBean &item)
{
    if (!item.aid)
        return;
    ItemSelectionOverlay &overlay = ItemSelectionOverlay::instance();
    // Items without an id are left out, so the size of this list matches what can be selected and
    // select-all can be reached.
    QList<qint64> all;
    for (const AssetBean &shown : options_.assets)
        if (shown.aid)
            all.append(*shown.aid);
    if (!overlay.isShowing.get()) {
        // The bars lie over the page this list belongs to, the one in front.
        QWidget *page = this;
        // Climbs to the nearest ancestor that is one of the two item pages, told by object name;
        // renaming those pages breaks the match. If none is found, as in a dialog, the bars lie
        // over the viewer itself.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget())
            if (up->objectName() == QLatin1String("ItemManagerPage")
                || up->objectName() == QLatin1String("ItemArchivedPage")) {
                page = up;
                break;
            }
        // The page and both id lists are set before show(), which refuses without a page and fills
        // the title and the select-all box from those lists.
        overlay.setContext(page);
        overlay.selectedIds.set({*item.aid});
        overlay.allIds = all;
        overlay.show(options_.isArchived);
        return;
    }
    // Unlike a tap, a long tap does not deselect: an item already chosen stays chosen. allIds
    // keeps the list the selection started from.
    if (!overlay.selectedIds.get().contains(*item.aid))
        overlay.toggle(*item.aid);
}

// Opens the archived items with the same filter, order and view as this list. The inputs are
// copies, so later changes here do not alter them, and the dropped task runs on by itself.
void ItemsViewer::openArchived()
{
    ItemArchivedPageInputs inputs;
    inputs.assetTypeName = options_.assetTypeName;
    inputs.fliter = options_.fliter;
    inputs.sortType = options_.sortType;
    inputs.viewType = options_.viewType;
    QCoro::Task<> opening = ItemArchivedPage::open(this, inputs);
    Q_UNUSED(opening);
}

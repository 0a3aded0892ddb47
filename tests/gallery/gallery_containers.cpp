// Cards, list rows, the page bar, placeholders and the small frames.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/empty_view.h"
#include "widgets/ink_ripple.h"
#include "widgets/lock_container.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_card.h"
#include "widgets/zy_dynamic_size_grid_view.h"
#include "widgets/zy_end.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_scroll_configuration.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Stand-ins for controls that other sheets show: a painted text, a switch,
// an icon, a capsule button and a coloured block.
class Text : public QWidget
{
public:
    // The widget's font is copied once, here, and then given its size and weight. A later change
    // of the widget's own font doesn't reach the copy. The colour may stay empty and is then
    // settled on painting.
    Text(const QString &text, int size, std::optional<QColor> color = {}, int weight = 400)
        : text_(text)
        , color_(color)
    {
        font_ = font();
        font_.setPixelSize(size);
        font_.setWeight(QFont::Weight(weight));
    }
    // Text widths are fractional, so they are rounded up: 41.2 becomes 42. Rounding down would
    // make the widget slightly narrower than its text, and paintEvent would then shorten the text
    // even at its preferred size.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        return QSize(int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height())));
    }
    // With the minimum equal to the preferred size, a layout doesn't shrink the widget below its
    // full text by itself. A width forced from outside still can, and then the text is elided.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        // Without a colour of its own the text asks for the default on each repaint, so the answer
        // isn't frozen at construction.
        painter.setPen(color_.value_or(ZyContextExtensions::color54(this)));
        // Right alignment puts the text at the far end of whatever width the row grants it.
        // Elision uses the painter's metrics, which match font_ because that font was set on the
        // painter before.
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    std::optional<QColor> color_;
    QFont font_;
};

// Paints one of two fixed states and handles no input, so a click doesn't flip it.
class SwitchStandIn : public QWidget
{
public:
    explicit SwitchStandIn(bool on)
        : on_(on)
    {
    }
    QSize sizeHint() const override { return QSize(40, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The half pixel taken off each side keeps the smooth edge inside the widget. At 40 by 24
        // the track measures 39 by 23 and reaches from 0.5 to 39.5.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Only the off state can lack a theme colour, as switchTrackColor returns an optional; a
        // light grey then fills in.
        painter.setBrush(on_ ? ZyContextExtensions::tintColor(this)
                             : ZyContextExtensions::switchTrackColor(this).value_or(QColor(0xE9, 0xE9, 0xEA)));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob leaves 2 free above and below, so a track 23 high gives a knob of 19. Its left
        // edge is at 39.5 - 2 - 19 = 18.5 when on and at 2.5 when off.
        const double knob = track.height() - 4;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(on_ ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob));
    }

private:
    bool on_;
};

// Gives an icon a size of its own as a widget, for slots that take a widget and not an AppIcon
// value.
class IconStandIn : public QWidget
{
public:
    IconStandIn(AppIcon icon, double size, std::optional<QColor> color = {})
        : icon_(icon)
        , size_(size)
        , color_(color)
    {
    }
    // The hint leaves 4 pixels around the icon on each side, so an icon of 20 asks for 28 by 28. A
    // fractional size is cut to whole pixels before the margin is added.
    QSize sizeHint() const override { return QSize(int(size_) + 8, int(size_) + 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The whole widget is passed as the area and the icon's size separately, so a stretched
        // widget doesn't enlarge the icon. An empty colour falls back to color87 at this point.
        AppIcons::paint(painter, QRectF(rect()), icon_, color_.value_or(ZyContextExtensions::color87(this)), size_);
    }

private:
    AppIcon icon_;
    double size_;
    std::optional<QColor> color_;
};

// Only the looks of a button are provided: the hand cursor and the painted capsule. There is no
// signal and no click handling.
class CapsuleButton : public QWidget
{
public:
    explicit CapsuleButton(const QString &text)
        : text_(text)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // The 32 added to the text's width is the side space, about 16 on each side of the centred
    // label. The label size of 13 has to agree with the one in paintEvent, or the capsule no
    // longer fits its text.
    QSize sizeHint() const override
    {
        QFont label = font();
        label.setPixelSize(13);
        return QSize(QFontMetrics(label).horizontalAdvance(text_) + 32, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::tintColor(this));
        // A radius of half the height makes both ends semicircles at any height, 15 at the
        // preferred 30.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        QFont label = font();
        label.setPixelSize(13);
        label.setWeight(QFont::Medium);
        painter.setFont(label);
        painter.setPen(ZyContextExtensions::blackOrWhiteOnTintColor(this));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// Fills its whole rectangle edge to edge with square corners, which makes clipping, radii and cell
// sizes of the surrounding widget visible.
class Block : public QWidget
{
public:
    Block(QColor color, const QString &label, QSize size)
        : color_(color)
        , label_(label)
        , size_(size)
    {
    }
    // The size is just a preference; a card or grid may stretch the block, and the fill and the
    // centred label follow the actual rectangle.
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color_);
        QFont label = font();
        label.setPixelSize(12);
        label.setWeight(QFont::DemiBold);
        painter.setFont(label);
        // The label's colour is derived from the fill, so a new block colour needs no matching
        // text colour from the caller.
        painter.setPen(ColorExt::blackOrWhiteOnColor(color_, 0.7));
        painter.drawText(rect(), Qt::AlignCenter, label_);
    }

private:
    QColor color_;
    QString label_;
    QSize size_;
};

// A column of rows on one card, as settings pages group them.
QWidget *rowGroup(const QList<MyListTile *> &rows, int width)
{
    // The rows become children of the column when they are added, and zero margins and spacing let
    // them touch like one list. The width is fixed on the card, not on the rows. The card comes
    // back without a parent, so the caller has to place it.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (MyListTile *row : rows)
        layout->addWidget(row);
    auto *card = new ZyCard(column);
    card->setFixedWidth(width);
    return card;
}

// Taking the options by value lets callers write them as a braced list of named fields. Those
// names must follow the order in which Options declares them, a rule of the language, so a field
// can't be moved freely within a call.
MyListTile *listTile(MyListTile::Options options)
{
    return new MyListTile(std::move(options));
}

const GalleryRegistration listTiles(QStringLiteral("containers"), QStringLiteral("List rows on a card"), [] {
    // An empty handler is enough to make a row tappable. The rows with a switch get none, so the
    // sample holds rows of both kinds.
    const auto tap = [] {};
    QList<MyListTile *> settings;
    settings << listTile(
        {.title = QStringLiteral("备份与恢复"), .icon = AppIcon::backup, .showArrow = true, .onTap = tap});
    // The trailing slot takes any widget, here a painted switch; the row below it uses a text in
    // the same slot together with an arrow.
    settings << listTile({.title = QStringLiteral("自动备份"),
                          .subtitle = QStringLiteral("每天 02:00 备份到 WebDAV"),
                          .icon = AppIcon::cloudUpload,
                          .trailing = new SwitchStandIn(true)});
    settings << listTile({.title = QStringLiteral("本位币"),
                          .trailing = new Text(QStringLiteral("人民币 CNY"), 13),
                          .showArrow = true,
                          .onTap = tap});
    settings << listTile({.title = QStringLiteral("震动反馈"), .trailing = new SwitchStandIn(false)});
    settings << listTile({.title = QStringLiteral("导出账单"), .showArrow = true, .onTap = tap});
    QList<MyListTile *> states;
    MyListTile *hovered = listTile({.title = QStringLiteral("悬停"), .showArrow = true, .onTap = tap});
    // No real pointer is over the sample, so the hover is set on the row's ink directly. The next
    // two rows get their press and their keyboard focus in the same forced way.
    hovered->ink()->setHovered(true);
    MyListTile *pressed = listTile({.title = QStringLiteral("按下"), .showArrow = true, .onTap = tap});
    // The press has a position, because a ripple spreads from the point that was touched; this one
    // starts near the left of the row.
    pressed->ink()->showPressedForPreview(QPointF(90, 25));
    MyListTile *focused = listTile({.title = QStringLiteral("键盘焦点"), .showArrow = true, .onTap = tap});
    focused->showFocusForPreview();
    states << hovered << pressed << focused;
    states << listTile({.title = QStringLiteral("已选中"), .onTap = tap, .selected = true});
    states << listTile({.title = QStringLiteral("删除全部账单"), .onTap = tap, .titleColor = AppTheme::googleRed()});
    // On a card 340 wide the title competes with a value and an arrow for room, which forces the
    // ellipsis.
    states << listTile({.title = QStringLiteral("一个很长很长的标题，放不下时以省略号结尾的一行设置"),
                        .trailing = new Text(QStringLiteral("值"), 13),
                        .showArrow = true});
    return galleryRow(
        {{QStringLiteral("settings rows: icon, subtitle, value, switch, chevron"), rowGroup(settings, 340)},
         {QStringLiteral("hover, pressed, focus, selected, destructive, elided"), rowGroup(states, 340)}});
});

const GalleryRegistration listTileVariants(QStringLiteral("containers"), QStringLiteral("Rows on their own cards"), [] {
    const auto tap = [] {};
    // The leading widget is free to carry its own colour, as opposed to the icon option, which
    // names just an AppIcon.
    auto *leading = new IconStandIn(AppIcon::accountBalanceWallet, 20, AppTheme::googleBlue());
    MyListTile *withLeading = listTile({.title = QStringLiteral("现金账户"),
                                        .subtitle = QStringLiteral("余额 ¥1,280.00"),
                                        .leading = leading,
                                        .showArrow = true,
                                        .onTap = tap,
                                        .margin = QMargins(0, 0, 0, 0)});
    // Colour and selection are set together on purpose: the caption says that the colour wins, and
    // a row with just one of them couldn't show that. The colour is kept faint at an opacity of
    // 0.15.
    MyListTile *coloured = listTile({.title = QStringLiteral("自定义底色"),
                                     .onTap = tap,
                                     .color = ColorExt::withSafeOpacity(AppTheme::googleGreen(), 0.15),
                                     .selected = true});
    // The text is right aligned within its own width, so once the trailing slot is widened it
    // still ends at the right edge.
    MyListTile *expanded = listTile({.title = QStringLiteral("备注"),
                                     .trailing = new Text(QStringLiteral("右侧占满剩余宽度的内容"), 13),
                                     .expandTrailing = true});
    // The radius of 20 is half the height of 40, which gives round ends; a change of one needs a
    // change of the other to keep the capsule.
    MyListTile *rounded = listTile({.title = QStringLiteral("胶囊形"),
                                    .showArrow = true,
                                    .onTap = tap,
                                    .height = 40,
                                    .selected = true,
                                    .borderRadius = CornerRadii::all(20)});
    MyListTile *blue
        = listTile({.title = QStringLiteral("查看更新"), .onTap = tap, .titleColor = AppTheme::googleBlue()});
    return galleryRow({{QStringLiteral("leading + subtitle (56)"), galleryFixedWidth(withLeading, 220)},
                       {QStringLiteral("colour wins over selected"), galleryFixedWidth(coloured, 160)},
                       {QStringLiteral("expandTrailing"), galleryFixedWidth(expanded, 240)},
                       {QStringLiteral("radius 20, height 40"), galleryFixedWidth(rounded, 140)},
                       {QStringLiteral("highlighted action"), galleryFixedWidth(blue, 120)}});
});

const GalleryRegistration containerCards(QStringLiteral("containers"), QStringLiteral("Cards"), [] {
    auto *plain = new ZyCard(new Text(QStringLiteral("默认卡片"), 13, {}, 500), {.padding = QMargins(16, 16, 16, 16)});
    // The block paints square corners, so any rounding seen here comes from the card cutting its
    // child. There is no padding, as a gap would hide the effect.
    auto *clipped = new ZyCard(new Block(AppTheme::googleBlue(), QStringLiteral("子视图裁切到圆角"), QSize(150, 70)));
    auto *coloured = new ZyCard(new Text(QStringLiteral("自定义底色"), 13, QColor(Qt::white), 500),
                                {.padding = QMargins(16, 16, 16, 16), .color = AppTheme::googleGreen()});
    // The four radii begin with the two upper corners, so 16, 16, 0, 0 rounds the top and leaves
    // the bottom square.
    auto *corners = new ZyCard(new Block(QColor(0xFF, 0xA0, 0x00), QStringLiteral("上方圆角 16"), QSize(120, 70)),
                               {.borderRadius = CornerRadii {16, 16, 0, 0}});
    auto *flat
        = new ZyCard(new Text(QStringLiteral("无阴影"), 13), {.padding = QMargins(16, 16, 16, 16), .shadow = false});
    // The icon asks for 28 by 28, while the card is then fixed at 90 by 70. Only that spare room
    // makes the alignment to the bottom right visible.
    auto *aligned = new ZyCard(new IconStandIn(AppIcon::star, 20, AppTheme::googleRed()),
                               {.alignment = Qt::AlignRight | Qt::AlignBottom});
    aligned->setFixedSize(90, 70);
    // Margin and padding have different values, 8 and 12, so the space outside the card can be
    // told from the space inside it.
    auto *margined = new ZyCard(new Text(QStringLiteral("外边距 8"), 13),
                                {.margin = QMargins(8, 8, 8, 8), .padding = QMargins(12, 12, 12, 12)});
    return galleryRow({{QStringLiteral("padding 16"), plain},
                       {QStringLiteral("child clipped"), clipped},
                       {QStringLiteral("colour"), coloured},
                       {QStringLiteral("top corners 16"), corners},
                       {QStringLiteral("no shadow"), flat},
                       {QStringLiteral("aligned bottom right"), aligned},
                       {QStringLiteral("margin 8"), margined}});
});

const GalleryRegistration pageBars(QStringLiteral("containers"), QStringLiteral("Page bars"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *bar = new CustomCupertinoPageBar(
        {.title = QStringLiteral("账本设置"),
         .leading = new IconStandIn(AppIcon::arrowBackIos, 18),
         .trailing = new Text(QStringLiteral("保存"), 14, ZyContextExtensions::foregroundColor(nullptr), 500)});
    bar->setFixedWidth(420);
    layout->addWidget(bar);
    // Height, background and upper radii are all overridden here, while the first bar keeps the
    // defaults, 50 high by the caption.
    auto *filled = new CustomCupertinoPageBar({.title = QStringLiteral("选择分类"),
                                               .trailing = new IconStandIn(AppIcon::close, 18),
                                               .backgroundColor = ZyContextExtensions::buttonBackground(nullptr),
                                               .height = 44,
                                               .borderRadius = CornerRadii {12, 12, 0, 0}});
    filled->setFixedWidth(420);
    layout->addWidget(filled);
    // The title is left empty because the middle widget takes its place.
    auto *middle = new CustomCupertinoPageBar(
        {.title = QString(),
         .middle = new Text(QStringLiteral("支出 · 收入 · 转账"), 14, ZyContextExtensions::tintColor(nullptr), 600),
         .leading = new IconStandIn(AppIcon::close, 18),
         .trailing = new IconStandIn(AppIcon::moreHoriz, 18)});
    middle->setFixedWidth(420);
    layout->addWidget(middle);
    return galleryRow(
        {{QStringLiteral("title, back and action (50); filled, radius 12 top, 44 high; middle view"), column}});
});

const GalleryRegistration emptyViews(QStringLiteral("containers"), QStringLiteral("Empty views"), [] {
    // The card around each view makes its bounds visible, which matters most for the view that is
    // scaled down.
    auto framed = [](QWidget *view) { return new ZyCard(view); };
    // No title is given, so the standard message appears; the third view needs showTitle set to
    // false to have none at all.
    auto *standard = new EmptyView({.iconWidth = 120, .width = 260, .height = 240});
    auto *titled = new EmptyView({.iconWidth = 120,
                                  .title = QStringLiteral("还没有账单，记一笔吧"),
                                  .bottom = new CapsuleButton(QStringLiteral("记一笔")),
                                  .width = 260,
                                  .height = 240});
    auto *pictureOnly = new EmptyView({.iconWidth = 120, .showTitle = false, .width = 200, .height = 240});
    // The sentence is wider than the 160 available, so it is not just the text but the whole
    // column, picture included, that shrinks.
    auto *squeezed = new EmptyView(
        {.iconWidth = 120, .title = QStringLiteral("这段说明比格子还要宽，整列会缩小"), .width = 160, .height = 240});
    return galleryRow({{QStringLiteral("standard message"), framed(standard)},
                       {QStringLiteral("title + action"), framed(titled)},
                       {QStringLiteral("picture only"), framed(pictureOnly)},
                       {QStringLiteral("scaled down to fit"), framed(squeezed)}});
});

QWidget *lockedSample(bool locked, const QString &text)
{
    // The rows are made anew on each call, since a widget can have only one parent and three
    // samples are shown side by side.
    QList<MyListTile *> rows;
    rows << listTile({.title = QStringLiteral("预算提醒"), .showArrow = true, .onTap = [] {}});
    rows << listTile({.title = QStringLiteral("月度报告"), .trailing = new SwitchStandIn(true)});
    rows << listTile({.title = QStringLiteral("周期账单"), .showArrow = true, .onTap = [] {}});
    QWidget *card = rowGroup(rows, 240);
    // The lock is wrapped around the finished card and has a radius of its own, 8, for its
    // corners. With an empty text the locked state appears without a caption.
    return new LockContainer(card, {.locked = locked, .text = text, .borderRadius = CornerRadii::all(8)});
}

const GalleryRegistration locks(QStringLiteral("containers"), QStringLiteral("Lock container"), [] {
    return galleryRow({{QStringLiteral("unlocked"), lockedSample(false, {})},
                       {QStringLiteral("locked with caption"), lockedSample(true, QStringLiteral("开通会员后使用"))},
                       {QStringLiteral("locked"), lockedSample(true, {})}});
});

// A plain function, so that its address can be handed to the grids as the builder of their cells.
// The index counts from 0 and the printed number from 1: index 5 shows 6 and takes the second
// colour, because the colours repeat after four.
QWidget *gridCell(int index)
{
    static const QList<QColor> colours {AppTheme::googleBlue(), AppTheme::googleGreen(), AppTheme::googleRed(),
                                        QColor(0xFF, 0xA0, 0x00)};
    // The hint of 10 by 10 is kept tiny so that the grid and not the block decides how large a
    // cell becomes.
    return new ZyCard(new Block(ColorExt::withSafeOpacity(colours[index % colours.size()], 0.8),
                                QString::number(index + 1), QSize(10, 10)));
}

const GalleryRegistration grids(QStringLiteral("containers"), QStringLiteral("Grids"), [] {
    // Padding leaves 352 of the 360. Four cells of 80 with three gaps of 8 need 344, while a fifth
    // would need 432, so there are four columns, and ten cells make rows of 4, 4 and 2. With
    // shrinkWrap the height follows from the rows, so only the width is fixed.
    auto *grid = new ZyDynamicSizeGridView(&gridCell, 10, 80,
                                           {.crossAxisSpacing = 8,
                                            .mainAxisSpacing = 8,
                                            .padding = QMargins(4, 4, 4, 4),
                                            .physics = ZyScrollPhysics::neverScroll,
                                            .shrinkWrap = true});
    grid->setFixedWidth(360);
    // Three cells of 100 with two gaps of 8 take 316 of the 330, and a fourth would need 424. The
    // height of 40 is the nominal 100 divided by the ratio 2.5, not the width of the stretched
    // cell divided by it. Seven cells give rows of 3, 3 and 1.
    auto *fixed = new ZyDynamicSizeGridView(&gridCell, 7, 100,
                                            {.childAspectRatio = 2.5,
                                             .crossAxisSpacing = 8,
                                             .mainAxisSpacing = 8,
                                             .fixedHeight = true,
                                             .physics = ZyScrollPhysics::neverScroll,
                                             .shrinkWrap = true});
    fixed->setFixedWidth(330);
    // Forty cells don't fit into the 260 by 180 set below, which gives the bar something to
    // scroll. This grid therefore keeps its scrolling and doesn't shrink-wrap. It is also the
    // context of the timer, so the delayed scroll is dropped if the grid is destroyed first.
    auto *scrolling = new ZyDynamicSizeGridView(&gridCell, 40, 60, {.crossAxisSpacing = 6, .mainAxisSpacing = 6});
    auto *configured = new ZyScrollConfiguration(scrolling);
    configured->setFixedSize(260, 180);
    // Scrolled once it is laid out and has something to scroll.
    QTimer::singleShot(0, scrolling, [scrolling] { scrolling->verticalScrollBar()->setValue(60); });
    // The bar is forced to show, so the picture doesn't depend on a scroll or a pointer nearby.
    configured->showBarForPreview();
    return galleryRow({{QStringLiteral("360 wide, item 80: 4 columns, shrink-wrapped"), grid},
                       {QStringLiteral("fixed height 40: 3 columns"), fixed},
                       {QStringLiteral("scrolled, with the thin bar"), configured}});
});

const GalleryRegistration marks(QStringLiteral("containers"), QStringLiteral("End mark and loading"), [] {
    auto *end = new ZyEnd;
    end->setFixedWidth(200);
    auto *loading = new ZyProgressIndicator;
    // A spinner looks different at every moment, so each one is put on a chosen frame. The picture
    // is then the same on every run, and the different values show separate moments of the spin.
    loading->showFrameForPreview(520);
    auto *captioned = new ZyProgressIndicator(QStringLiteral("别急，正在努力加载中..."));
    captioned->showFrameForPreview(1900);
    auto *fetching = new ZyProgressIndicator(QStringLiteral("正在获取数据"));
    fetching->showFrameForPreview(3100);
    return galleryRow({{QStringLiteral("end of list"), end},
                       {QStringLiteral("loading"), loading},
                       {QStringLiteral("loading with caption"), captioned},
                       {QStringLiteral("another moment of the spin"), fetching}});
});

} // namespace

// The search field and highlighted text, the information bubble, corner
// badges, clipped shapes, side-list rows, menu entries and the capture
// boundary, each in its states.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/capture_widget.h"
#include "widgets/common_tip.h"
#include "widgets/focus_ring.h"
#include "widgets/menu_item.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/pull_down_button.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/search_bar_widget.h"
#include "widgets/search_highlight_text.h"
#include "widgets/search_text_inherited_widget.h"
#include "widgets/text_controller.h"
#include "widgets/triangle_clipper.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kBillSearchHint = QStringLiteral("搜索分类、备注、金额、标签、成员、付款人、联系人、项目或商家");

// The fallback colour is looked up when the label is made, not when the program starts, so it
// comes from the theme in use at that moment. The size is in pixels and thus does not vary with
// the screen's point scale. Weights follow Qt's scale, where 400 is normal and 600 is semi-bold.
QLabel *styledLabel(const QString &value, int size = 13, std::optional<QColor> color = std::nullopt, int weight = 400)
{
    auto *label = new QLabel(value);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.value_or(ZyContextExtensions::color87(nullptr)));
    label->setPalette(palette);
    return label;
}

// Views one after another, down or across.
QWidget *lineUp(const QList<QWidget *> &views, Qt::Orientation orientation = Qt::Vertical, const QMargins &margins = {},
                int spacing = 10)
{
    // The layout makes every view a child of the box, so the box owns them from here on. The order
    // in the list is the order on screen, from the top or from the left.
    auto *box = new QWidget;
    auto *layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, box);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    for (QWidget *view : views)
        layout->addWidget(view);
    return box;
}

// A strip in a given colour around `content`, as the widget sits on its
// page or bar.
QWidget *onGround(QWidget *content, const QColor &ground, const QMargins &margins = QMargins(12, 10, 12, 10))
{
    auto *strip = new QWidget;
    // Without this a plain child widget does not paint its own background, and the colour put into
    // the palette below would not be seen.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, ground);
    strip->setPalette(palette);
    auto *layout = new QVBoxLayout(strip);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return strip;
}

// Asked for at each use and not kept in a constant, so a picture built after another theme has
// been installed gets that theme's page colour.
QColor pageGround()
{
    return AppTheme::instance().installed().pageBackground;
}

// The controllers of the pictured fields outlive the pictures.
TextController *keptController(const QString &text)
{
    // The vector holds pointers and not the controllers themselves: when it grows, it moves the
    // pointers, while the controllers stay where they are. Addresses returned earlier therefore
    // remain valid. Nothing is removed, so each built field adds one controller that lives until
    // the program ends. The list is not locked and is meant for use from the GUI thread, where the
    // widgets are made.
    static std::vector<std::unique_ptr<TextController>> kept;
    kept.push_back(std::make_unique<TextController>(text));
    return kept.back().get();
}

SearchBarWidget *searchBar(const QString &placeholder, QSize size, const QString &startText = {})
{
    SearchBarWidget::Options options;
    options.placeholder = placeholder;
    options.size = size;
    // Every field gets a controller of its own, also when it starts empty, so no two fields of a
    // picture share their text.
    options.controller = keptController(startText);
    options.onChanged = [](const QString &) {};
    return new SearchBarWidget(options);
}

const GalleryRegistration searchBars(QStringLiteral("widgets2a"), QStringLiteral("Search field"), [] {
    auto *typed = searchBar(kBillSearchHint, QSize(250, 32), QStringLiteral("午餐"));
    // Starts with text because the clear button, whose hover state is forced next, belongs to a
    // field that has some.
    auto *hovered = searchBar(kBillSearchHint, QSize(250, 32), QStringLiteral("午餐"));
    hovered->showClearHoveredForPreview();
    auto *focused = searchBar(kBillSearchHint, QSize(250, 32));
    focused->showFocusedForPreview();
    auto *typedFocused = searchBar(kBillSearchHint, QSize(250, 32), QStringLiteral("打车"));
    typedFocused->showFocusedForPreview();
    QWidget *first = galleryRow({
        {QStringLiteral("title bar, 250 × 32, placeholder"),
         onGround(searchBar(kBillSearchHint, QSize(250, 32)), pageGround())},
        {QStringLiteral("with text: clear button"), onGround(typed, pageGround())},
    });
    QWidget *second = galleryRow({
        {QStringLiteral("clear button hovered"), onGround(hovered, pageGround())},
        {QStringLiteral("focused, empty (caret)"), onGround(focused, pageGround())},
        {QStringLiteral("focused with text"), onGround(typedFocused, pageGround())},
    });
    auto *choice = searchBar(QStringLiteral("查询"), QSize(200, 30));
    auto *disabled = searchBar(QStringLiteral("查询"), QSize(200, 30), QStringLiteral("餐饮"));
    // An explicit disable stays in force when the field is later put into its strip, whatever the
    // state of the new parent.
    disabled->setEnabled(false);
    QWidget *third = galleryRow({
        {QStringLiteral("filter bar, 380 × 30"), onGround(searchBar(kBillSearchHint, QSize(380, 30)), pageGround())},
        {QStringLiteral("choice panel, 200 × 30, \"查询\""), onGround(choice, pageGround())},
        {QStringLiteral("disabled"), onGround(disabled, pageGround())},
    });
    return lineUp({first, second, third});
});

// Just the font size is set; the rest of the style keeps its defaults. The limit is one line
// unless a caller asks for more.
SearchHighlightText *highlighted(const QString &value, int size = 14, std::optional<int> maxLines = 1)
{
    TextStyleData style;
    style.size = size;
    return new SearchHighlightText(value, style, maxLines);
}

QWidget *scoped(const QString &search, const QList<SearchHighlightText *> &texts, int width)
{
    // The iterator pair copies the pointers into a list of QWidget pointers, since a QList of a
    // derived pointer type does not convert to one of the base type by itself.
    QWidget *list = lineUp({texts.begin(), texts.end()}, Qt::Vertical, QMargins(10, 8, 10, 8), 6);
    // The search text is handed to the surrounding scope and not to the texts, which only sit
    // below it. The padding is in the inner list, hence the empty margins of the strip around the
    // scope.
    auto *scope = new SearchTextInheritedWidget(list, search);
    scope->setFixedWidth(width);
    return onGround(scope, AppTheme::instance().installed().card, {});
}

// The long text shows a match that falls away with the cut. At 13 pixels and a width of 220 - 2 ×
// 10 = 200, about 15 characters fit on a line and 30 on two, while the second 火锅 stands at
// characters 32 and 33 of 35. A wider box or a smaller font would let it appear.
const GalleryRegistration highlightedTexts(QStringLiteral("widgets2a"), QStringLiteral("Highlighted text"), [] {
    return galleryRow({
        {QStringLiteral("search \"ab\""),
         scoped(QStringLiteral("ab"), {highlighted(QStringLiteral("Abcab")), highlighted(QStringLiteral("Tab bar"))},
                200)},
        {QStringLiteral("search \"(\" matched literally"),
         scoped(QStringLiteral("("),
                {highlighted(QStringLiteral("午餐 (外卖)")), highlighted(QStringLiteral("f(x) = (a + b)"))}, 200)},
        {QStringLiteral("two lines, cut with an ellipsis"),
         scoped(QStringLiteral("火锅"),
                {highlighted(QStringLiteral("周末和朋友一起去吃了火锅，然后去看电影，回来的路上又买了奶茶和火锅底料"),
                             13, 2)},
                220)},
        {QStringLiteral("no search text"),
         scoped(QString(), {highlighted(QStringLiteral("Abcab")), highlighted(QStringLiteral("午餐 (外卖)"))}, 160)},
    });
});

// A window-like ground for a widget with a pop-up over it; the pop-up is
// opened once the content is laid out.
QWidget *popupGround(QSize size, QWidget *content, QPoint at, const std::function<void()> &open)
{
    auto *ground = new QWidget;
    ground->setFixedSize(size);
    ground->setAutoFillBackground(true);
    QPalette palette = ground->palette();
    palette.setColor(QPalette::Window, pageGround());
    ground->setPalette(palette);
    // The parent comes first: a change of parent moves a widget back to (0, 0), so a position set
    // earlier would be lost. As no layout manages the content here, adjustSize() has to give it
    // its size, and that must happen before the layout below is run on its rectangle.
    content->setParent(ground);
    content->adjustSize();
    content->move(at);
    // Laid out now, as on a shown page, so that the pop-up finds its anchor
    // where it will be drawn: a hidden view lays its children out only
    // once shown.
    if (content->layout())
        content->layout()->setGeometry(content->rect());
    // Called before this function returns, so the callers' lambdas may rely on the widgets they
    // have just made.
    open();
    // Looks for pop-up layers only after the opening and only below the ground, as that is where
    // the pictured ones are expected. With none there the loop has no effect.
    for (ZyPopupLayer *layer : ground->findChildren<ZyPopupLayer *>())
        layer->settleForPreview();
    return ground;
}

// The anchor of the bubble pictures: an amount with a help icon 2 behind it. Each call makes a new
// one, because each tip takes its own child.
QWidget *figure(const QString &amount)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *label = styledLabel(amount, 16, std::nullopt, 600);
    row->addWidget(label);
    row->addWidget(new ZyIconView(AppIcon::helpOutline, 14, ZyContextExtensions::color54(nullptr)));
    return box;
}

// The room around the anchor has to suit the direction. In the ground of 200 × 150, the downward
// tip sits at y = 14 and has most of the height below it, while the upward one sits at y = 110 and
// has 110 above.
QWidget *openTip(const QList<TipRowData> &rows, CommonTipDirection direction, QSize ground, QPoint at)
{
    CommonTipOptions options;
    options.rows = rows;
    options.direction = direction;
    auto *tip = new CommonTip(figure(QStringLiteral("¥1,200.00")), options);
    // The lambda copies the pointer, not a reference to the local variable. showTip() runs once
    // popupGround() has given the tip its parent, size and place.
    return popupGround(ground, tip, at, [tip] { tip->showTip(); });
}

const GalleryRegistration infoBubbles(QStringLiteral("widgets2a"), QStringLiteral("Information bubble"), [] {
    const QList<TipRowData> rows = {
        {QStringLiteral("初始"), QStringLiteral("1,000.00"), std::nullopt},
        {QStringLiteral("存入"), QStringLiteral("+300.00"), AppTheme::googleGreen()},
        {QStringLiteral("取出"), QStringLiteral("-100.00"), AppTheme::googleRed()},
    };
    // Both anchors get default options, and showTip() is not called on them, so they are seen
    // closed, once at rest and once with the forced focus.
    auto *anchorOnly = new CommonTip(figure(QStringLiteral("¥1,200.00")), {});
    auto *focused = new CommonTip(figure(QStringLiteral("¥1,200.00")), {});
    focused->showFocusedForPreview();
    return galleryRow({
        {QStringLiteral("anchor"), onGround(anchorOnly, pageGround())},
        {QStringLiteral("anchor, keyboard focus"), onGround(focused, pageGround())},
        {QStringLiteral("open downwards, three rows"),
         openTip(rows, CommonTipDirection::down, QSize(200, 150), QPoint(40, 14))},
        {QStringLiteral("open upwards"), openTip(rows, CommonTipDirection::up, QSize(200, 150), QPoint(40, 110))},
        {QStringLiteral("no rows"), openTip({}, CommonTipDirection::down, QSize(180, 80), QPoint(30, 14))},
        {QStringLiteral("long value wraps, right-aligned"),
         openTip({{QStringLiteral("利息"), QStringLiteral("1,234.00 + 5,678.00 + 90.12"), std::nullopt},
                  {QStringLiteral("合计"), QStringLiteral("7,002.12"), std::nullopt}},
                 CommonTipDirection::down, QSize(180, 170), QPoint(30, 14))},
    });
});

// A card the badge decorates, with a title on it.
class BadgedCard : public QWidget
{
public:
    // The size is fixed at once, so the card keeps it in whatever row it is put; the badge is
    // measured against this size when painting.
    BadgedCard(QSize size, const QString &title, RotatedCornerDecoration badge)
        : title_(title)
        , badge_(std::move(badge))
    {
        setFixedSize(size);
    }

protected:
    // Painted from the back to the front: the card, the title, then the badge, which therefore
    // covers the title where the two meet.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keeps the rounded rectangle free of an outline. The pen has to be set again before the
        // title, as text is drawn with the pen and would not appear without one.
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::instance().installed().card);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(this));
        // 12 is left free on both sides. Cards with an empty title simply show their badge.
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
        // The painter is created anew for each paint and gets the whole card as its box, from the
        // card's own origin; the badge finds its corner from that.
        badge_.createBoxPainter().paint(painter, QPointF(0, 0), QSizeF(size()));
    }

private:
    QString title_;
    RotatedCornerDecoration badge_;
};

// Without further arguments a badge has a gap of 1 and no shadow. An empty BadgeShadow {} is a
// shadow with its default values, whereas leaving the argument out means none. White text in
// weight 600 is common to all badges.
RotatedCornerDecoration cornerBadge(BadgeGeometry geometry, const QString &label, const QColor &color,
                                    LabelInsets insets = {1}, std::optional<BadgeShadow> shadow = std::nullopt,
                                    int size = 10)
{
    TextStyleData style;
    style.size = size;
    style.weight = 600;
    style.color = Qt::white;
    return RotatedCornerDecoration(geometry, color, BadgeTextSpan {label, style}, insets, shadow);
}

const GalleryRegistration badges(QStringLiteral("widgets2a"), QStringLiteral("Corner badges"), [] {
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    const QColor foreground = ZyContextExtensions::foregroundColor(nullptr);
    // The geometry starts with width, height and the two cuts, as the captions tell: {44, 44, 22,
    // 22, ...} is the badge of 44 × 44 with cuts of 22. {0} as insets overrides the default gap of
    // 1.
    QWidget *ribbons = galleryRow({
        {QStringLiteral("account row, 44 × 44, cuts 22, gap 0"),
         new BadgedCard(
             QSize(220, 56), QStringLiteral("招商银行"),
             cornerBadge({44, 44, 22, 22, 4, BadgeAlignment::topRight}, QStringLiteral("已归档"), grey, {0}))},
        {QStringLiteral("60 × 60, cuts 30, shadow"),
         new BadgedCard(QSize(220, 80), QStringLiteral("车贷"),
                        cornerBadge({60, 60, 30, 30, 4, BadgeAlignment::topRight}, QStringLiteral("已还清"),
                                    AppTheme::googleGreen(), {1}, BadgeShadow {}))},
        {QStringLiteral("in effect, shadow"),
         new BadgedCard(QSize(220, 80), QStringLiteral("房贷"),
                        cornerBadge({60, 60, 30, 30, 4, BadgeAlignment::topRight}, QStringLiteral("生效中"),
                                    QColor(0xFF, 0x98, 0x00), {1}, BadgeShadow {}))},
    });
    // With both cuts at 0 the ribbon becomes a full triangle in the corner. The insets {0, 2} are
    // a gap of 0 and a start of 2. The last card, 40 × 30, is smaller than its badge of 60 × 60
    // and shows what happens to a badge that does not fit.
    QWidget *corners = galleryRow({
        {QStringLiteral("top left, 60 × 60 triangle"),
         new BadgedCard(QSize(160, 80), QString(),
                        cornerBadge({60, 60, 0, 0, 4, BadgeAlignment::topLeft}, QStringLiteral("动态"), foreground))},
        {QStringLiteral("bottom left, 50 × 50, cuts 26"),
         new BadgedCard(QSize(160, 80), QString(),
                        cornerBadge({50, 50, 26, 26, 4, BadgeAlignment::bottomLeft}, QStringLiteral("已隐藏"), grey))},
        {QStringLiteral("bottom right, statement: gap 0, start 2"),
         new BadgedCard(QSize(160, 80), QString(),
                        cornerBadge({50, 50, 26, 26, 4, BadgeAlignment::bottomRight}, QStringLiteral("未出账"),
                                    foreground, {0, 2}))},
        {QStringLiteral("30 × 25 triangle"),
         new BadgedCard(QSize(100, 60), QString(),
                        cornerBadge({30, 25, 0, 0, 4, BadgeAlignment::bottomRight}, QString(), foreground))},
        {QStringLiteral("box smaller than the badge"),
         new BadgedCard(QSize(40, 30), QString(),
                        cornerBadge({60, 60, 30, 30, 4, BadgeAlignment::topRight}, QStringLiteral("已归档"), grey))},
    });
    return lineUp({ribbons, corners});
});

// A clipped box holding a label, as a pop-up panel.
ClipPathBox *clippedPanel(std::unique_ptr<CustomClipper> clipper, QSize size, const QString &content)
{
    // The box takes the clipper over, so each panel needs one of its own and the caller keeps
    // nothing.
    auto *box = new ClipPathBox(std::move(clipper));
    box->setFixedSize(size);
    box->setFill(AppTheme::instance().installed().card);
    auto *layout = new QVBoxLayout(box);
    // The top margin is 16, six more than the bottom one. In a panel 70 high that leaves 70 - 16 -
    // 10 = 44 for the label and the stretch, which holds the label at the top.
    layout->setContentsMargins(12, 6 + 10, 12, 10);
    layout->addWidget(styledLabel(content, 13));
    layout->addStretch();
    return box;
}

// A book card marked as the chosen one: the corner triangle in the
// foreground colour with a white check in it.
QWidget *chosenBook(const QString &name, bool chosen)
{
    auto *card = new QWidget;
    // Fixing the size also resizes the card at once, so width() and height() below are already
    // right although the card has not been shown.
    card->setFixedSize(120, 64);
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, AppTheme::instance().installed().card);
    card->setPalette(palette);
    auto *title = styledLabel(name, 13);
    // The card has no layout, so its children are placed by hand. The title gets no size here; Qt
    // gives such a child its preferred size when it is first shown.
    title->setParent(card);
    title->move(12, 12);
    if (chosen) {
        auto *mark = new ClipPathBox(std::make_unique<TriangleClipper>(Qt::BottomRightCorner), card);
        mark->setFill(ZyContextExtensions::foregroundColor(nullptr));
        // Puts the mark into the bottom right corner: on the card of 120 × 64 it starts at (90,
        // 38) and ends exactly at the card's edges. The clipper's corner has to be the same one.
        mark->setGeometry(card->width() - 30, card->height() - 26, 30, 26);
        auto *check = new ZyIconView(AppIcon::checkCircle, 12, Qt::white, mark);
        // Counted from the mark, not from the card: 30 - 5 - 12 = 13 and 26 - 4 - 12 = 10. This
        // leaves 5 to the right and 4 below, in the part that the triangle fills.
        check->setGeometry(mark->width() - 5 - 12, mark->height() - 4 - 12, 12, 12);
    }
    return onGround(card, pageGround(), QMargins(6, 6, 6, 6));
}

// The two small panels test the ends of the arrow's range: they are 90 wide, and their arrows are
// at 0 and at 90, right where the rounded corners are.
const GalleryRegistration clips(QStringLiteral("widgets2a"), QStringLiteral("Clipping shapes"), [] {
    return galleryRow({
        {QStringLiteral("sheet panel, radius 5, arrow at 90"),
         onGround(clippedPanel(std::make_unique<BillArrowClipper>(5, 90), QSize(180, 70), QStringLiteral("按分类筛选")),
                  pageGround())},
        {QStringLiteral("sub-type bubble, radius 12, arrow at 40"),
         onGround(
             clippedPanel(std::make_unique<BillArrowClipper>(12, 40), QSize(180, 70), QStringLiteral("早餐 午餐 晚餐")),
             pageGround())},
        {QStringLiteral("arrow at 0 and at the width"),
         onGround(galleryRow(
                      {{QString(), clippedPanel(std::make_unique<BillArrowClipper>(5, 0), QSize(90, 50), QString())},
                       {QString(), clippedPanel(std::make_unique<BillArrowClipper>(5, 90), QSize(90, 50), QString())}}),
                  pageGround())},
        {QStringLiteral("corner triangle: chosen book and another"),
         galleryRow({{QString(), chosenBook(QStringLiteral("日常账本"), true)},
                     {QString(), chosenBook(QStringLiteral("旅行"), false)}})},
    });
});

AsideScrollAreaItem *asideRow(const QString &month, AsideScrollAreaItem::Options options)
{
    QLabel *title = styledLabel(month, 14, std::nullopt, 600);
    QLabel *amount = styledLabel(QStringLiteral("-1,286.40"), 11, ZyContextExtensions::color54(nullptr));
    title->setAlignment(Qt::AlignHCenter);
    amount->setAlignment(Qt::AlignHCenter);
    // The month and the amount become one content widget, 2 apart, which the item receives whole.
    QWidget *content = lineUp({title, amount}, Qt::Vertical, {}, 2);
    auto *item = new AsideScrollAreaItem(
        content, [] {}, options);
    // One width for all rows, so that the four of the list line up and the pane beside them starts
    // at a straight edge.
    item->setFixedWidth(110);
    return item;
}

const GalleryRegistration asides(QStringLiteral("widgets2a"), QStringLiteral("Side-list rows, 70 high"), [] {
    AsideScrollAreaItem::Options plain;
    plain.height = 70;
    // Selected and dimmed are copies of plain with one flag changed, so all rows share the height
    // of 70.
    AsideScrollAreaItem::Options selected = plain;
    selected.selected = true;
    AsideScrollAreaItem::Options dimmed = plain;
    dimmed.dimmed = true;
    // No spacing between the rows or toward the pane: the pictures are about how neighbouring rows
    // meet.
    QWidget *list = lineUp({asideRow(QStringLiteral("1月"), plain), asideRow(QStringLiteral("2月"), selected),
                            asideRow(QStringLiteral("3月"), plain), asideRow(QStringLiteral("4月"), dimmed)},
                           Qt::Vertical, {}, 0);

    // The state is a pointer to a member function. The callers pass functions of ZyTapSurface,
    // which convert by themselves, since a pointer to a base member fits where one to a derived
    // member is wanted. A null pointer leaves the row at rest.
    const auto single
        = [](const QString &month, AsideScrollAreaItem::Options options, void (AsideScrollAreaItem::*state)()) {
              AsideScrollAreaItem *item = asideRow(month, options);
              if (state)
                  (item->*state)();
              return item;
          };
    // The pane the list opens toward.
    auto *pane = new QWidget;
    // As high as the list beside it: four rows of 70 make 280.
    pane->setFixedSize(80, 280);
    pane->setAutoFillBackground(true);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, ZyContextExtensions::backgroundColor());
    pane->setPalette(palette);
    QWidget *withPane = lineUp({list, pane}, Qt::Horizontal, {}, 0);
    return galleryRow({
        {QStringLiteral("list beside its pane: plain, selected, plain, dimmed"), withPane},
        {QStringLiteral("hovered"), single(QStringLiteral("5月"), plain, &ZyTapSurface::showHoveredForPreview)},
        {QStringLiteral("selected, hovered"),
         single(QStringLiteral("6月"), selected, &ZyTapSurface::showHoveredForPreview)},
        {QStringLiteral("dimmed, hovered"),
         single(QStringLiteral("7月"), dimmed, &ZyTapSurface::showHoveredForPreview)},
        {QStringLiteral("keyboard focus"), single(QStringLiteral("8月"), plain, &ZyTapSurface::showFocusedForPreview)},
    });
});

QWidget *actionBar(const QList<MenuItem *> &items, int width)
{
    // The margins of 8 count toward the fixed width, so a bar of 110 leaves its single item 110 -
    // 8 - 8 = 94. This is what makes the long title run out of room.
    QWidget *bar = lineUp({items.begin(), items.end()}, Qt::Horizontal, QMargins(8, 8, 8, 8), 8);
    bar->setFixedWidth(width);
    return onGround(bar, pageGround(), {});
}

// A plain row of the pictured menus: an icon and a title, washed while the
// pointer is on it, ringed while it has the keyboard.
class MenuRow : public ZyTapSurface
{
public:
    // The base is told to be disabled without an action, so the action set in the body is what
    // makes the row usable.
    MenuRow(const QString &title, AppIcon icon, std::function<void()> onTap)
        : ZyTapSurface(WithoutAction::disabled, nullptr)
        , title_(title)
        , icon_(icon)
    {
        setFixedHeight(44);
        setOnTap(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed is asked for as well as hovered, so a press shows the same wash even when the
        // pointer does not count as being on the row.
        if (isHovered() || isPressed())
            painter.fillRect(rect(), ZyContextExtensions::color12(this));
        const QColor ink = ZyContextExtensions::color87(this);
        // The icon is centred in the height of 44, as 12 + 20 + 12 = 44. It ends at 14 + 20 = 34,
        // and the title begins 10 further on, at 44.
        AppIcons::paint(painter, QRectF(14, 12, 20, 20), icon_, ink, 20);
        QFont font = this->font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(rect().adjusted(44, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
        // Drawn last, so that neither the wash nor the title covers the ring.
        if (showsFocus()) {
            QPainterPath outline;
            outline.addRect(QRectF(rect()));
            FocusRing::paint(painter, outline, this);
        }
    }

private:
    QString title_;
    AppIcon icon_;
};

// Tapping a row does nothing but close the menu it was made for. The row keeps a plain pointer, so
// the menu has to exist as long as the row can be tapped; a null menu is accepted and gives a row
// without effect.
QWidget *menuRow(const QString &title, PullDownMenu *menu, AppIcon icon)
{
    return new MenuRow(title, icon, [menu] {
        if (menu)
            menu->close();
    });
}

// Sort chips as pages put them in a custom entry: 8 apart in a margin of 8;
// the second one as the keyboard shows it.
QWidget *chips(bool focusSecond = false)
{
    auto *wrap = new QWidget;
    auto *row = new QHBoxLayout(wrap);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    int index = 0;
    for (const QString &name : {QStringLiteral("支出"), QStringLiteral("收入"), QStringLiteral("转账")}) {
        ZyButtonStyle style;
        style.restFill = ZyContextExtensions::buttonBackground(nullptr);
        style.text = ZyContextExtensions::foregroundColor(nullptr);
        style.padding = QMargins(10, 4, 10, 4);
        style.radius = 4;
        auto *chip = new ZyTextButton(
            styledLabel(name, 12, ZyContextExtensions::foregroundColor(nullptr)), [] {},
            ZyTextButton::Options {{}, style, 26, 0});
        // Counting starts at 0, so 1 is the second chip. The state is forced on this chip alone.
        if (focusSecond && index == 1)
            chip->showFocusedForPreview();
        row->addWidget(chip);
        ++index;
    }
    // Takes the rest of the width, so the chips keep their own widths and stay at the left.
    row->addStretch();
    return wrap;
}

QWidget *openMenu(PullDownMenuItemsOrder order, QPoint at, QSize ground, bool hoverFirst, bool focusChip = false)
{
    PullDownButton::Options options;
    options.itemsOrder = order;
    options.routeTheme.width = 200;
    // The first function builds the entries for the menu it receives, which is how the rows come
    // to know what to close. It keeps focusChip by value, so it can still be called after
    // openMenu() has returned.
    auto *button = new PullDownButton(
        [focusChip](PullDownMenu *menu) {
            return QList<QWidget *> {menuRow(QStringLiteral("按时间排序"), menu, AppIcon::schedule),
                                     menuRow(QStringLiteral("按金额排序"), menu, AppIcon::sort),
                                     new PullDownMenuDIYItem(chips(focusChip))};
        },
        [](QWidget *, std::function<void()> showMenu) {
            // The icon button gets the function that opens the menu as its own tap action, so a
            // tap takes the same way as any other opening.
            return new ZyIconButton(AppIcon::filterList, std::move(showMenu));
        },
        options);
    return popupGround(ground, button, at, [button, hoverFirst] {
        // Has to come first, as the entries are asked for through button->menu() below.
        button->showMenu();
        if (hoverFirst) {
            // A dynamic_cast, because MenuRow has no Q_OBJECT macro and qobject_cast needs one. If
            // the first entry is of another type, the hover is left out without a failure. Of the
            // pictures, only one listed downwards asks for it.
            if (auto *row = dynamic_cast<MenuRow *>(button->menu()->entries().first()))
                row->showHoveredForPreview();
        }
    });
}

const GalleryRegistration menus(QStringLiteral("widgets2a"), QStringLiteral("Menu entries"), [] {
    const QColor blueGrey(0x54, 0x6E, 0x7A);
    const QColor orange(0xFB, 0x8C, 0x00);
    const QColor grey(0x75, 0x75, 0x75);
    // These three tiles are separate from the resting ones in the first bar, since a tile can be
    // in one bar only and its forced state stays with it.
    auto *hovered = new MenuItem(
        QStringLiteral("报销"), AppIcon::receipt, [] {}, orange);
    hovered->showHoveredForPreview();
    auto *pressed = new MenuItem(
        QStringLiteral("复制"), AppIcon::contentCopy, [] {}, blueGrey);
    pressed->showPressedForPreview();
    auto *focused = new MenuItem(
        QStringLiteral("更多"), AppIcon::moreHoriz, [] {}, grey);
    focused->showFocusedForPreview();
    QWidget *tiles = galleryRow({
        {QStringLiteral("bill detail bar: copy, reimburse, more"),
         actionBar({new MenuItem(
                        QStringLiteral("复制"), AppIcon::contentCopy, [] {}, blueGrey),
                    new MenuItem(
                        QStringLiteral("报销"), AppIcon::receipt, [] {}, orange),
                    new MenuItem(
                        QStringLiteral("更多"), AppIcon::moreHoriz, [] {}, grey)},
                   300)},
        {QStringLiteral("hovered, pressed, focused"), actionBar({hovered, pressed, focused}, 300)},
        {QStringLiteral("long title, one line"),
         actionBar({new MenuItem(
                       QStringLiteral("转为分期账单并设置提醒"), AppIcon::schedule, [] {}, blueGrey)},
                   110)},
    });
    // The last menu has too little room below: its button starts at y = 172 in a ground 220 high,
    // so at most 48 remain, while the two rows alone need 2 × 44 = 88. Its order is left to
    // automatic, so the place decides the direction. A taller ground would change what this
    // picture shows.
    QWidget *pullDowns = galleryRow({
        {QStringLiteral("pull-down menu: rows and a custom entry"),
         openMenu(PullDownMenuItemsOrder::downwards, QPoint(16, 8), QSize(260, 220), false)},
        {QStringLiteral("first row hovered, a chip focused"),
         openMenu(PullDownMenuItemsOrder::downwards, QPoint(16, 8), QSize(260, 220), true, true)},
        {QStringLiteral("near the bottom: above, listed upwards"),
         openMenu(PullDownMenuItemsOrder::automatic, QPoint(200, 172), QSize(260, 220), false)},
    });
    return lineUp({tiles, pullDowns});
});

const GalleryRegistration captures(QStringLiteral("widgets2a"), QStringLiteral("Capture boundary"), [] {
    // Static, because the boundary keeps the address after this function has returned. There is
    // one controller for all runs of the builder.
    static CaptureController controller;
    QWidget *preview = lineUp({styledLabel(QStringLiteral("本月支出"), 12, ZyContextExtensions::color54(nullptr)),
                               styledLabel(QStringLiteral("¥3,286.40"), 20, std::nullopt, 600)},
                              Qt::Vertical, QMargins(12, 12, 12, 12), 4);
    auto *boundary = new CaptureWidget(onGround(preview, AppTheme::instance().installed().card, {}), &controller);
    boundary->setFixedSize(160, 80);
    // Captured while shown in a holder of its own; the row then takes it.
    auto *holder = new QWidget;
    // Lets the holder count as shown, with its children laid out, without a window appearing on
    // the screen. It must be set before show().
    holder->setAttribute(Qt::WA_DontShowOnScreen);
    // Done before show(), so that the boundary becomes visible together with the holder; a child
    // added to a parent already shown stays hidden until it is shown itself.
    boundary->setParent(holder);
    holder->show();
    auto *picture = new QLabel;
    QPixmap pixmap;
    // If the bytes cannot be read as a PNG, the pixmap stays null and the label beside the
    // boundary is empty.
    pixmap.loadFromData(controller.capture(), "PNG");
    picture->setPixmap(pixmap);
    // Deleted later and not at once: the boundary is still a child here and would be destroyed
    // with the holder. By the time the event loop deletes the holder, the row has taken the
    // boundary out of it.
    holder->deleteLater();
    return galleryRow(
        {{QStringLiteral("the boundary"), boundary}, {QStringLiteral("what capture() saved, at ratio 1"), picture}});
});

} // namespace

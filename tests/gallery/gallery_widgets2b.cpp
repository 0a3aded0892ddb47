// The endless list's footer in its states, the collapsing and pinned list
// headers, the small animations at rest and part-way, the counting number
// and the compact selector.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "core/beans/profile/bill_setting.h"
#include "widgets/animation/animated_quick_use_button.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/animation/bouncing_dots_indicator.h"
#include "widgets/animation/floating_action_bubble.h"
#include "widgets/animation/scanning_effect.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/app_icons.h"
#include "widgets/loadmore_widget.h"
#include "widgets/number_animation.h"
#include "widgets/sliver_header/flexible_header_delegate.h"
#include "widgets/sliver_header/my_sliver_header_delegate.h"
#include "widgets/sliver_header/pinned_header_scroll_view.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_selection_widget.h"

#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Stacks the widgets from top to bottom in a new box without outer margins. The layout makes the
// box the parent of each widget, so deleting the box deletes them too. Left alignment keeps a
// widget at its own width instead of stretching it across the box, and an empty list gives an
// empty box.
QWidget *column(const QList<QWidget *> &widgets, int spacing = 10)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignLeft);
    return box;
}

// A bill row as the lists paint theirs: a round icon, title and remark, the
// amount at the right, on the card colour.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // pagedList() repeats this height of 52 when it sizes the list, and paint() centres its circle
    // by it (10 + 32 + 10), so the three have to change together. The width of 0 asks for nothing,
    // as paint() works from the rectangle the view hands over.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, 52}; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view paints its rows with one shared painter, so the pen, brush, font and render
        // hint set below are put back at the end. Without that they would carry over into whatever
        // is painted next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        painter->fillRect(row, AppTheme::instance().installed().card);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(nullptr), 0.15));
        // Circle and icon get the same 32 px square, which keeps the 18 px symbol in the middle of
        // the tinted disc.
        painter->drawEllipse(QRectF(row.left() + 16, row.top() + 10, 32, 32));
        AppIcons::paint(*painter, QRectF(row.left() + 16, row.top() + 10, 32, 32), AppIcon::shoppingCart,
                        ZyContextExtensions::tintColor(nullptr), 18);
        painter->setFont(styledFont(option.font, 14));
        painter->setPen(ZyContextExtensions::color87(nullptr));
        painter->drawText(QRect(row.left() + 60, row.top() + 8, 160, 20), Qt::AlignVCenter, index.data().toString());
        painter->setFont(styledFont(option.font, 12));
        painter->setPen(ZyContextExtensions::color54(nullptr));
        painter->drawText(QRect(row.left() + 60, row.top() + 26, 160, 18), Qt::AlignVCenter, QStringLiteral("12:30"));
        painter->setFont(AppTheme::instance().numberStyle());
        painter->setPen(ZyContextExtensions::color87(nullptr));
        // The amount's box starts 116 px before the right edge and is 100 px wide, which leaves a
        // margin of about 16 px. The row number makes the amounts differ: row 0 shows -12.00 and
        // row 1 shows -19.00.
        painter->drawText(QRect(row.right() - 116, row.top(), 100, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("-%1.00").arg(12 + index.row() * 7));
        painter->restore();
    }
};

// Builds a two-row list inside a LoadMore and holds its footer in the given status. The load
// callback finishes at once with false and adds no rows, so the picture has the same two rows in
// each state.
QWidget *pagedList(LoadMoreStatus status)
{
    auto *model = new QStringListModel({QStringLiteral("午餐"), QStringLiteral("咖啡")});
    auto *list = new QListView;
    // A Qt view does not take ownership of its model or its delegate. Both therefore get the list
    // as parent, the model here and the delegate through its constructor, and are deleted with it.
    model->setParent(list);
    list->setModel(model);
    list->setItemDelegate(new RowDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = list->palette();
    // A list view fills the area behind its rows with the Base colour. Setting it to the page
    // background makes the rows stand out as cards and leaves no differently coloured patch where
    // they end.
    palette.setColor(QPalette::Base, AppTheme::instance().installed().pageBackground);
    list->setPalette(palette);
    LoadMore::Options options;
    // The finished option has to agree with the status shown: it is true for nomore alone, and the
    // other three states are those of a list that may still have more to load.
    options.finished = status == LoadMoreStatus::nomore;
    auto *loadMore = new LoadMore(
        list, []() -> QCoro::Task<bool> { co_return false; }, options);
    // Two rows of 52 and a footer of 40 give 144 px, so rows and footer fit without scrolling. A
    // third row in the model would need another 52 here.
    loadMore->setFixedSize(240, 2 * 52 + 40);
    loadMore->show();
    loadMore->showStatusForPreview(status);
    // The footer is looked up after the status has been set. Both the footer and the dots inside
    // it may be absent, in which case the step is skipped. Where there are dots, a fixed phase of
    // 0.35 gives the same picture on each run.
    if (DefaultLoadMoreView *footer = loadMore->footer()) {
        if (auto *dots = footer->findChild<BouncingDotsIndicator *>())
            dots->showPhaseForPreview(0.35);
    }
    return loadMore;
}

// This object is constructed during static initialisation, before main() has made an application
// object, and Qt allows no QWidget before that. The widgets are therefore created inside the
// lambda, when it is called, and not in the arguments here. The other registrations below follow
// the same rule.
const GalleryRegistration loadMores(QStringLiteral("widgets2b"), QStringLiteral("LoadMore, 240 wide, footer 40 high"),
                                    [] {
                                        return galleryRow({
                                            {QStringLiteral("idle"), pagedList(LoadMoreStatus::idle)},
                                            {QStringLiteral("loading"), pagedList(LoadMoreStatus::loading)},
                                            {QStringLiteral("failed, tap retries"), pagedList(LoadMoreStatus::fail)},
                                            {QStringLiteral("no more"), pagedList(LoadMoreStatus::nomore)},
                                        });
                                    });

// The expanded picture of the target-day header: a darkened photo-like
// gradient with the day's card over it.
class DayPicture : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from corner to corner of the current size, so it is stretched anew
        // whenever the header gives the picture another height.
        QLinearGradient sky(0, 0, width(), height());
        sky.setColorAt(0, QColor(0x3A, 0x6E, 0x8F));
        sky.setColorAt(1, QColor(0xC0, 0x7A, 0x4F));
        painter.fillRect(rect(), sky);
        // A black layer of about 27 per cent (70 of 255) darkens the gradient before the card is
        // drawn, so the card itself stays bright.
        painter.fillRect(rect(), QColor(0, 0, 0, 70));
        // The card is centred from the widget's size: at 300 × 180 it starts at (60, 56). On a
        // widget lower than 68 px its top edge is negative and the card is cut off above and
        // below.
        const QRectF card(width() / 2.0 - 90, height() / 2.0 - 34, 180, 68);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(card, 8, 8);
        painter.setPen(QColor(0, 0, 0, 222));
        painter.setFont(styledFont(font(), 13));
        // The two texts share the 68 px card by insets: the caption is centred in the strip from 8
        // to 32 px, the number in the one from 26 to 62 px. The strips overlap by 6 px, so larger
        // fonts need new insets.
        painter.drawText(card.adjusted(0, 8, 0, -36), Qt::AlignCenter, QStringLiteral("距离 生日 还有"));
        painter.setFont(styledFont(font(), 24, QFont::Bold));
        painter.drawText(card.adjusted(0, 26, 0, -6), Qt::AlignCenter, QStringLiteral("12 天"));
    }
};

// Makes a header frozen at one scroll position. The range is 180 - 56 = 124 px, so a shrink offset
// of 62 stands for a progress of 0.5 and 124 for 1.
FlexibleHeaderDelegate *collapsingHeader(double shrinkOffset)
{
    MutableBackground background;
    // A widget can have only one parent, so each header gets a picture of its own instead of
    // sharing one.
    background.expandedBackground = new DayPicture;
    background.collapsedColor = ZyContextExtensions::tintColor(nullptr);
    ZyIconButton::Options look;
    look.color = ZyContextExtensions::blackOrWhiteOnTintColor(nullptr);
    auto *more = new ZyIconButton(
        AppIcon::moreVert, [] {}, look);
    // The title builder receives the progress and returns a text item for it. The text stays empty
    // until progress reaches 1, so of the three samples only the collapsed one carries a title.
    auto *header = new FlexibleHeaderDelegate(
        {more}, background,
        [](QWidget *context, double progress) -> QWidget * {
            FlexibleTextItem item;
            item.text = progress >= 1 ? QStringLiteral("纪念日") : QString();
            item.textStyle.size = 18;
            item.textStyle.weight = 600;
            item.textStyle.color = ZyContextExtensions::blackOrWhiteOnTintColor(context);
            return XWidget::transform(item, progress);
        },
        180, 0);
    header->setShrinkOffset(shrinkOffset);
    // The offset is set before the extent is read, so that the fixed height belongs to the
    // shrunken header. At an offset of 62 that is 180 - 62 = 118 px.
    header->setFixedSize(300, int(header->extent()));
    return header;
}

const GalleryRegistration headers(QStringLiteral("widgets2b"),
                                  QStringLiteral("FlexibleHeaderDelegate, 180 expanded, 56 collapsed"), [] {
                                      return galleryRow({
                                          {QStringLiteral("expanded (0)"), collapsingHeader(0)},
                                          {QStringLiteral("mid (0.5)"), collapsingHeader(62)},
                                          {QStringLiteral("collapsed (1)"), collapsingHeader(124)},
                                      });
                                  });

// A filter strip of known height, as list pages pin above their rows.
class FilterStrip : public QWidget
{
public:
    // The height of 44 is the one named in the registration of the pinned list; the width matches
    // the 300 px that pinnedList() gives its view.
    QSize sizeHint() const override { return {300, 44}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), AppTheme::instance().installed().card);
        painter.setPen(ZyContextExtensions::color87(this));
        painter.setFont(styledFont(font(), 14, QFont::DemiBold));
        painter.drawText(rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("2024年5月"));
        // The icon is centred in a 44 px wide box at the right edge, starting at x = 256 when the
        // strip is 300 wide. It follows the edge if the width changes.
        AppIcons::paint(painter, QRectF(width() - 44, 0, 44, height()), AppIcon::filterList,
                        ZyContextExtensions::color54(this), 20);
    }
};

// One row of the list under the strip: a day and its total.
class DayRow : public QWidget
{
public:
    // The index is the only state of a row, and date and total are derived from it while painting.
    // The height is fixed, so the layout cannot squeeze or stretch rows when the view is small.
    explicit DayRow(int index)
        : index_(index)
    {
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::instance().installed().card);
        painter.setFont(styledFont(font(), 13));
        painter.setPen(ZyContextExtensions::color87(this));
        // Days count down from the end of the month: index 0 is the 31st and index 11, the last
        // one used, the 20th. An index above 30 would leave the month.
        painter.drawText(rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("5月%1日").arg(31 - index_));
        painter.setFont(AppTheme::instance().numberStyle());
        // Totals rise by 13 a row, from -20.50 at index 0 to -163.50 at index 11, which makes it
        // easy to see which rows a scrolled picture shows.
        painter.drawText(rect().adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("-%1.50").arg(20 + index_ * 13));
    }

private:
    int index_;
};

// Puts twelve rows under a pinned strip and scrolls them by the given number of pixels. The rows
// come to 12 × 40 px and 11 gaps of 1 px, 491 px in all, far more than the 200 px view holds, so
// an offset of 100 can be reached.
QWidget *pinnedList(int offset)
{
    auto *rows = new QWidget;
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int index = 0; index < 12; ++index)
        layout->addWidget(new DayRow(index));
    auto *view = new PinnedHeaderScrollView(new MySliverHeaderDelegate(new FilterStrip), rows);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFixedSize(300, 200);
    view->show();
    // Scrolling comes last, after the rows, the size and show(). A Qt scroll bar cuts a value down
    // to the range it has at that moment, and before the view is laid out there may be no range
    // yet.
    view->setScrollOffset(offset);
    return view;
}

const GalleryRegistration pinned(QStringLiteral("widgets2b"), QStringLiteral("MySliverHeaderDelegate, 44 high"), [] {
    return galleryRow({
        {QStringLiteral("at the top"), pinnedList(0)},
        {QStringLiteral("scrolled 100"), pinnedList(100)},
    });
});

// Makes a button frozen at one frame. Pulse sets the halo and press the pressed look, each running
// from 0 (at rest) to 1 (full). The click callback is empty, so clicking a sample has no effect of
// its own.
AnimatedQuickUseButton *quickUse(bool iconOnly, double pulse, double press)
{
    auto *button = new AnimatedQuickUseButton([] {}, QStringLiteral("用一次"), 80, iconOnly);
    button->showFrameForPreview(pulse, press);
    return button;
}

const GalleryRegistration quickUses(QStringLiteral("widgets2b"),
                                    QStringLiteral("AnimatedQuickUseButton, 80 × 32 and 32 × 32"), [] {
                                        // Hover and focus are separate calls on a finished button,
                                        // so these two are built ahead of the rows. Both use the
                                        // resting frame, which leaves the hover or focus look as
                                        // their only difference from the first sample.
                                        auto *hovered = quickUse(false, 0, 0);
                                        hovered->showHoveredForPreview();
                                        auto *focused = quickUse(false, 0, 0);
                                        focused->showFocusedForPreview();
                                        return column({
                                            galleryRow({
                                                {QStringLiteral("at rest"), quickUse(false, 0, 0)},
                                                {QStringLiteral("halo mid"), quickUse(false, 0.5, 0)},
                                                {QStringLiteral("halo full"), quickUse(false, 1, 0)},
                                                {QStringLiteral("pressed"), quickUse(false, 0, 1)},
                                                {QStringLiteral("hover"), hovered},
                                                {QStringLiteral("focus"), focused},
                                            }),
                                            galleryRow({
                                                {QStringLiteral("icon only"), quickUse(true, 0, 0)},
                                                {QStringLiteral("halo full"), quickUse(true, 1, 0)},
                                            }),
                                        });
                                    });

// A code field as the lock page shakes it.
class CodeField : public QWidget
{
public:
    QSize sizeHint() const override { return {180, 44}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::buttonBackground(this));
        // The background stops 4 px short of the left and right edges, which makes it 172 px wide
        // in the 180 px field.
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 8, 8);
        painter.setBrush(AppTheme::googleRed());
        // Subtracting 1.5 centres the four dots around the middle: their offsets are -36, -12, 12
        // and 36 px, so at a width of 180 they sit at x = 54, 78, 102 and 126. Another number of
        // dots needs another middle value.
        for (int index = 0; index < 4; ++index)
            painter.drawEllipse(QPointF(width() / 2.0 + (index - 1.5) * 24, height() / 2.0), 6, 6);
    }
};

// Sets the controller's value directly instead of running the shake, so the box stands still at
// one point of it. The box has the field's own size of 180 × 44.
ShakerBox *shaker(double value)
{
    auto *box = new ShakerBox(nullptr, new CodeField, 4);
    box->setFixedSize(180, 44);
    box->controller()->setValue(value);
    return box;
}

// The values are picked for their displacement, given in brackets in the captions: one sample is
// moved slightly to one side, the other by the full offset of 4 to the opposite side.
const GalleryRegistration shakers(QStringLiteral("widgets2b"), QStringLiteral("ShakerBox, offset 4"), [] {
    return galleryRow({
        {QStringLiteral("at rest"), shaker(0)},
        {QStringLiteral("v 0.25 (−1)"), shaker(0.25)},
        {QStringLiteral("v 0.75 (+4)"), shaker(0.75)},
    });
});

// The invoice picture being read.
class Receipt : public QWidget
{
public:
    QSize sizeHint() const override { return {160, 110}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0xF4, 0xF1, 0xEA));
        painter.setPen(QColor(0, 0, 0, 120));
        painter.setFont(styledFont(font(), 10));
        // Six lines, 15 px apart from y = 18 to y = 93, stand in for text. Their right ends step
        // in by 0, 20 and 40 px in turn, so at a width of 160 the lengths are 132, 112 and 92 px,
        // then the same again.
        for (int line = 0; line < 6; ++line)
            painter.drawLine(QPointF(14, 18 + line * 15), QPointF(width() - 14 - (line % 3) * 20, 18 + line * 15));
    }
};

// The frame value is set whether or not scanning is on. The first two samples both use 0.5, so the
// flag alone accounts for any difference between them.
ScanningEffect *scanning(bool on, double value)
{
    auto *effect = new ScanningEffect(new Receipt, on);
    effect->setFixedSize(160, 110);
    effect->showFrameForPreview(value);
    return effect;
}

const GalleryRegistration scans(QStringLiteral("widgets2b"), QStringLiteral("ScanningEffect, band 0.4 wide"), [] {
    return galleryRow({
        {QStringLiteral("not scanning"), scanning(false, 0.5)},
        {QStringLiteral("v 0.5"), scanning(true, 0.5)},
        {QStringLiteral("v 0.75"), scanning(true, 0.75)},
    });
});

QWidget *bubbles(double value)
{
    // The menu needs the controller in its constructor, so the controller is made first and
    // without a parent. Once the menu exists it becomes the parent, and deleting the menu then
    // frees the controller as well.
    auto *animation = new AnimationController(std::chrono::milliseconds(260));
    const QList<QString> titles = {QStringLiteral("消费分期"), QStringLiteral("还款分期"), QStringLiteral("房贷分期")};
    QList<Bubble> items;
    for (const QString &title : titles) {
        Bubble bubble;
        bubble.icon = AppIcon::creditCard;
        bubble.iconColor = Qt::white;
        bubble.bubbleColor = ZyContextExtensions::foregroundColor(nullptr);
        bubble.onPress = [] {};
        bubble.title = title;
        bubble.titleStyle.size = 16;
        bubble.titleStyle.color = Qt::white;
        items.append(bubble);
    }
    auto *menu = new FloatingActionBubble(
        items, [] {}, animation, Qt::white, ZyContextExtensions::foregroundColor(nullptr));
    animation->setParent(menu);
    // The width is fixed at 220, while the height comes from the menu's own size hint, so it need
    // not be worked out here when the number of titles changes.
    menu->setFixedSize(220, menu->sizeHint().height());
    // The menu is already built around this controller, and setting its value puts the menu at one
    // point of its opening: 0 is closed, 1 is open.
    animation->setValue(value);
    return menu;
}

const GalleryRegistration bubbleMenus(QStringLiteral("widgets2b"),
                                      QStringLiteral("FloatingActionBubble, bubbles 50 high"), [] {
                                          return galleryRow({
                                              {QStringLiteral("closed"), bubbles(0)},
                                              {QStringLiteral("opening (0.9)"), bubbles(0.9)},
                                              {QStringLiteral("open"), bubbles(1)},
                                          });
                                      });

// Makes a number stopped at one point of its count. A frame of 0 is the start, 0.5 the middle and
// 1 the final value at rest. Callers that pass no options get the defaults of NumberAnimation.
NumberAnimation *number(double value, double frame, NumberAnimation::Options options = {})
{
    TextStyleData style;
    style.size = 28;
    style.weight = 600;
    style.family = AppTheme::instance().numberStyleFamily();
    auto *text = new NumberAnimation(std::chrono::milliseconds(500), style, value, options);
    text->showFrameForPreview(frame);
    return text;
}

const GalleryRegistration rollingNumbers(QStringLiteral("widgets2b"), QStringLiteral("NumberAnimation, 28 points"), [] {
    // These options serve the last sample only. Its value 0.1234567 has seven decimals, one more
    // than the six asked for, so the sample also shows how a surplus digit is handled.
    NumberAnimation::Options plain;
    plain.isCurrency = false;
    plain.decimalPoint = 6;
    return galleryRow({
        {QStringLiteral("at rest"), number(12345.67, 1)},
        {QStringLiteral("mid count"), number(12345.67, 0.5)},
        {QStringLiteral("start"), number(12345.67, 0)},
        {QStringLiteral("plain, 6 decimals"), number(0.1234567, 1, plain)},
    });
});

// Shows three kinds of selector, each with its own value type: a weekday, a calendar format and a
// plain int. The type in the template argument has to fit the selection kind passed last. The
// callbacks are left empty, and hover and focus are put on the inner combo box.
QWidget *selectors()
{
    auto *week = new ZySelectionWidget<Qt::DayOfWeek>(Qt::Sunday, {}, ZySelectionBase::Type::week);
    auto *hovered
        = new ZySelectionWidget<CalendarFormat>(CalendarFormat::twoWeeks, {}, ZySelectionBase::Type::calendarView);
    hovered->comboBox()->showHoveredForPreview();
    auto *focused = new ZySelectionWidget<int>(3, {}, ZySelectionBase::Type::hotMap);
    focused->comboBox()->showFocusedForPreview();
    return galleryRow({
        {QStringLiteral("week, Sunday"), week},
        {QStringLiteral("calendar view, hover"), hovered},
        {QStringLiteral("data mode, focus"), focused},
    });
}

const GalleryRegistration selections(QStringLiteral("widgets2b"), QStringLiteral("ZySelectionWidget, 14 bold"),
                                     [] { return selectors(); });

} // namespace

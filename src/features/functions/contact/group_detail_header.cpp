/*
 * Paints the collapsing head of a contact or merchant page and supplies the frame and helpers the
 * page is built from. setContent stores what to show and passes the picture part to the avatar
 * child; paintEvent draws the rest over the backdrop. The current widget height is the one
 * collapse state: setExpandedHeight and collapseBy change it, and collapseFraction turns it into
 * the tests that painting, avatar visibility and pill clicks share. The page reaches the header
 * through the onBack, onEdit and onPill callbacks, which are read at the moment of the click.
 */
#include "features/functions/contact/group_detail_header.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "widgets/app_icons.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// Read afresh on each call, so a figure picks up a changed setting only when its text is built
// again.
double desktopFontScale()
{
    const std::optional<PcSetting> &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return pc ? pc->fontScale : 1.0;
}

bool GroupDetailPages::launchTelephone(const QString &phone)
{
    const QString number = phone.trimmed();
    if (number.isEmpty())
        return false;
    // Scheme and path are set apart instead of parsing one string, so a '#' or '?' in the number
    // is encoded as part of the path and does not start a fragment or a query.
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(number);
    auto *launcher = PlatformRegistry::instance().find<UrlLauncher>();
    // The chain stops at the first failure: no launcher registered, an unsupported URL, or a
    // launch that was refused all give false.
    return launcher && UrlLauncher::isSupportedUrl(url) && launcher->launchUrl(url);
}

void GroupDetailPages::paintListCard(QPainter &painter, const QWidget *list)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor card = ZyContextExtensions::isDarkAt(list) ? QColor(0xFF2C2C2E) : QColor(Qt::white);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(list->rect()), 8, 8);
    // The path is only filled, not set as the painter's clip, so what the caller draws afterwards
    // is not cut at the rounded corners.
    painter.fillPath(clip, card);
}

QWidget *GroupDetailPages::listBox(QWidget *list)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(list);
    layout->addStretch(1);
    return box;
}

QWidget *GroupDetailPages::emptyCard()
{
    EmptyView::Options emptyOptions;
    emptyOptions.height = 300;
    ZyCardOptions card;
    // The same side margins as listBox, so the card and a list that takes its place share their
    // edges.
    card.margin = QMargins(8, 0, 8, 0);
    return new ZyCard(new EmptyView(emptyOptions), card);
}

GroupDetailPage::GroupDetailPage(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , onBack_(std::move(onBack))
{
}

GroupDetailHeader *GroupDetailPage::makeHeader(std::function<void()> onEdit)
{
    auto *header = new GroupDetailHeader;
    // The header is created without a parent and the page is held weakly, so a click after the
    // page is gone does nothing. onEdit gets no such guard here; its captures have to look after
    // themselves.
    header->onBack = [self = QPointer<GroupDetailPage>(this)] {
        if (self)
            self->goBack();
    };
    header->onEdit = std::move(onEdit);
    return header;
}

// Labels are appended to the list without clearing it, so the caller passes an empty list if it
// wants to index from 0. A count of 3 gives figures key0, key1 and key2 with lines keyLine1 and
// keyLine2 between them.
QWidget *GroupDetailPage::makeFiguresCard(int count, const QString &key, QList<QLabel *> &figures)
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(8, 8, 8, 8);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setObjectName(key + QStringLiteral("Line%1").arg(i));
            row->addWidget(line);
        }
        auto *figure = new QLabel;
        figure->setAlignment(Qt::AlignCenter);
        // showFigure writes HTML into these labels.
        figure->setTextFormat(Qt::RichText);
        figure->setObjectName(key + QString::number(i));
        figures.append(figure);
        row->addWidget(figure, 1);
    }
    ZyCardOptions card;
    card.margin = QMargins(8, 0, 8, 0);
    return new ZyCard(body, card);
}

// Value and label are escaped because the text is rendered as HTML. The scaled size is truncated
// to whole pixels: a scale of 1.0 gives 16, 1.1 gives 17 (from 17.6) and 1.25 gives 20, while the
// label stays at 10. QColor::name() writes no alpha, so a translucent colour comes out opaque.
void GroupDetailPage::showFigure(QLabel *figure, const QString &value, const QString &label, const QColor &colour,
                                 const QColor &secondary)
{
    figure->setText(QStringLiteral("<div style='color:%1;font-size:%2px;font-weight:700'>%3</div>"
                                   "<div style='color:%4;font-size:10px'>%5</div>")
                        .arg(colour.name())
                        .arg(int(16 * desktopFontScale()))
                        .arg(value.toHtmlEscaped())
                        .arg(secondary.name())
                        .arg(label.toHtmlEscaped()));
}

// The bar pointer must not be null, since it is written without a check. The layout makes the
// holder the bar's parent, so the returned pointer is good only as long as the holder lives.
QWidget *GroupDetailPage::makeTabBar(TabController *tabs, const QString &key, ColorfulTabBar **bar)
{
    *bar = new ColorfulTabBar(tabs, {});
    (*bar)->setObjectName(key);
    (*bar)->setFixedHeight(50);
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(*bar);
    return holder;
}

QWidget *GroupDetailPage::makeAddButton(const QColor &theme, const QString &objectName, std::function<void()> onTap)
{
    ZyFloatingActionButtonOptions options;
    options.backgroundColor = theme;
    // The page itself is the parent and no layout holds the button, so it floats over the content;
    // resizeEvent gives it its place.
    auto *button = new ZyFloatingActionButton(AppIcon::add, std::move(onTap), options, this);
    button->setObjectName(objectName);
    setFloatingButton(button);
    return button;
}

void GroupDetailPage::goBack()
{
    // A callback replaces leaving the route entirely. Nothing touches the page after it returns,
    // as the callback may have disposed of it.
    if (onBack_) {
        onBack_();
        return;
    }
    zyPopRoute(this);
}

QList<TabItem> GroupDetailPage::themedTabs(const QStringList &titles, const QColor &theme)
{
    QList<TabItem> tabs;
    for (const QString &title : titles)
        tabs.append({title, theme, QColor(), GroupDetailHeader::readableOn(theme), QColor()});
    return tabs;
}

void GroupDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!floating_)
        return;
    // The button takes its natural size first because the position is counted from it: a 56 by 56
    // button on a 400 by 700 page lands at 320, 620. Raising it keeps it above siblings added
    // later.
    floating_->adjustSize();
    floating_->move(width() - floating_->width() - 24, height() - floating_->height() - 24);
    floating_->raise();
}

void GroupDetailPage::keyPressEvent(QKeyEvent *event)
{
    // Escape stops here, so a surrounding dialog does not handle the same key press a second time.
    if (event->key() == Qt::Key_Escape) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> GroupDetailPages::showAsDialog(QWidget *context, QWidget *page)
{
    ZyDialogOptions options;
    // The page brings its own header with a back button.
    options.showHeader = false;
    options.constraints = SizeLimits {0, 440, 0, 860};
    page->setMinimumSize(380, 640);
    co_await showZyDialog(context, page, options);
}

GroupDetailHeader::GroupDetailHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GroupDetailHeader"));
    setFixedHeight(kHeight);
    ZyImageOptions options;
    options.width = 88;
    options.height = 88;
    avatar_ = new ZyImage(options, this);
    // Clicks on the avatar fall through to the header.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ZyIconButton::Options buttonOptions;
    buttonOptions.key = QStringLiteral("GroupDetailBack");
    buttonOptions.color = Qt::white;
    // The button is a child of the header, so capturing this is enough; the callback is looked up
    // on each click and may be set after construction, as makeHeader does.
    back_ = new ZyIconButton(AppIcon::arrowBack, [this] {
        if (onBack)
            onBack();
    }, buttonOptions, this);
    back_->setAccessibleName(translate(QStringLiteral("返回")));
    buttonOptions.key = QStringLiteral("GroupDetailEdit");
    edit_ = new ZyIconButton(AppIcon::edit, [this] {
        if (onEdit)
            onEdit();
    }, buttonOptions, this);
    edit_->setAccessibleName(translate(QStringLiteral("编辑")));
}

// Weighs the channels by how bright they look and switches to black above 0.55. The default blue
// 2196F3 gives about 0.52 and so white; a yellow FFEB3B gives about 0.89 and so black. Alpha is
// ignored.
QColor GroupDetailHeader::readableOn(const QColor &background)
{
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor GroupDetailHeader::foreground() const
{
    if (content_.icon && !content_.icon->isEmpty())
        return Qt::white;
    return readableOn(content_.theme);
}

void GroupDetailHeader::setContent(const Content &content)
{
    content_ = content;
    // Starting from the avatar's present options keeps the size set in the constructor. An empty
    // icon string counts as no picture here, as it does in foreground and paintEvent, so avatar,
    // backdrop and text colour agree.
    ZyImageOptions options = avatar_->options();
    options.image = content.icon && !content.icon->isEmpty() ? content.icon : std::nullopt;
    options.text = content.name;
    options.textBackgroundColor = content.theme;
    avatar_->setOptions(options);
    update();
}

void GroupDetailHeader::setExpandedHeight(int expanded)
{
    // At least one point more than the collapsed height, because collapseFraction divides by the
    // difference; a request for 40 becomes 57. The header then returns to rest, so a scrolled page
    // has to apply its offset again.
    expandedHeight_ = std::max(expanded, kCollapsedHeight + 1);
    collapseBy(0);
}

// The offset counts from the expanded height, not from the last call. With 260 expanded, an offset
// of 100 gives 160, 300 gives 56, and a negative one stays at 260.
void GroupDetailHeader::collapseBy(int offset)
{
    const int shown = std::clamp(expandedHeight_ - offset, kCollapsedHeight, expandedHeight_);
    // Scrolling beyond either end repeats the same height; leaving early saves a layout pass and a
    // repaint.
    if (shown == height() && minimumHeight() == shown)
        return;
    setFixedHeight(shown);
    // Has to follow setFixedHeight, since the test reads the new height.
    avatar_->setVisible(showsExpandedContent());
    update();
}

// With 260 expanded the span is 204. Avatar, name and pill show from a height of 199 up, the bar
// title from 117 down, and in between neither is drawn, so the name never appears twice.
double GroupDetailHeader::collapseFraction() const
{
    return std::clamp(double(height() - kCollapsedHeight) / double(expandedHeight_ - kCollapsedHeight), 0.0, 1.0);
}

// Painting and hit testing both use this rectangle, so the font size must stay equal to the one
// the pill text is drawn with. A text 80 wide makes a pill of 120, which starts at 140 in a header
// 400 wide. Without a pill the rectangle is empty and contains no click.
QRectF GroupDetailHeader::pillRect() const
{
    if (!content_.pillText)
        return {};
    QFont f = font();
    f.setPixelSize(12);
    const double textWidth = QFontMetricsF(f).horizontalAdvance(*content_.pillText);
    const double w = textWidth + 40;
    return QRectF((width() - w) / 2, 186, w, 26);
}

void GroupDetailHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    avatar_->setGeometry((width() - 88) / 2, 50, 88, 88);
    back_->move(8, 8);
    edit_->move(width() - edit_->sizeHint().width() - 8, 8);
}

void GroupDetailHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // An invalid theme falls back to blue. foreground still sees the invalid colour, yet gives
    // white for both.
    const QColor theme = content_.theme.isValid() ? content_.theme : QColor(0xFF2196F3);
    if (content_.icon && !content_.icon->isEmpty()) {
        // The picture's own colours come through the theme layer.
        ZyImageOptions cover;
        cover.image = content_.icon;
        cover.borderRadius = CornerRadii::all(0);
        ZyImage::paint(painter, box, cover);
        QColor layer = theme;
        layer.setAlphaF(0.35f);
        painter.fillRect(box, layer);
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, ColorExt::withLightness(theme, 0.15));
        // The middle stop scales the theme's own lightness, so 0.5 becomes 0.35.
        gradient.setColorAt(0.5, ColorExt::withLightness(theme, theme.toHsl().lightnessF() * 0.7));
        gradient.setColorAt(1, theme);
        painter.fillRect(box, gradient);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    painter.drawEllipse(QPointF(box.width() * 0.85, 40), 90, 90);
    painter.drawEllipse(QPointF(box.width() * 0.1, box.height() * 0.75), 60, 60);
    // The wavy lower edge in the page colour.
    QPainterPath wave;
    // The edge hangs from the bottom, so it moves up with a shrinking header. It is painted after
    // the circles to cover their lower parts, and before any text.
    const double base = box.height() - 18;
    wave.moveTo(0, base);
    wave.cubicTo(box.width() * 0.25, base - 16, box.width() * 0.5, base + 16, box.width() * 0.75, base);
    wave.cubicTo(box.width() * 0.85, base - 6, box.width() * 0.95, base - 8, box.width(), base - 4);
    wave.lineTo(box.width(), box.height());
    wave.lineTo(0, box.height());
    wave.closeSubpath();
    painter.fillPath(wave, ZyContextExtensions::pageBackgroundColor());
    const QColor fore = foreground();
    if (showsCollapsedTitle()) {
        QFont titleFont = font();
        titleFont.setPixelSize(16);
        titleFont.setWeight(QFont::DemiBold);
        painter.setFont(titleFont);
        painter.setPen(fore);
        // The 56 points kept free on each side leave room for the two buttons.
        const QRectF bar(56, 0, width() - 112, kCollapsedHeight);
        painter.drawText(bar, Qt::AlignCenter,
                         QFontMetricsF(titleFont).elidedText(content_.name, Qt::ElideRight, bar.width()));
    }
    if (!showsExpandedContent())
        return;
    // The avatar's ring.
    painter.setPen(QPen(QColor(255, 255, 255, 140), 3));
    painter.setBrush(Qt::NoBrush);
    // Three points larger than the avatar on every side, matching the geometry in resizeEvent.
    painter.drawEllipse(QRectF((width() - 94) / 2.0, 47, 94, 94));
    QFont nameFont = font();
    nameFont.setPixelSize(18);
    nameFont.setWeight(QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(fore);
    const QRectF nameBox(24, 144, width() - 48, 40);
    const QFontMetricsF metrics(nameFont);
    // The name is shortened as one line to almost two box widths and then wrapped, so it fills two
    // lines at most. For a width of 400 the box is 352 and the limit 696; the 8 held back allow
    // for space lost at the line break.
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     metrics.elidedText(content_.name, Qt::ElideRight, nameBox.width() * 2 - 8));
    if (content_.pillText) {
        const QRectF pill = pillRect();
        QColor fill = fore;
        fill.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, 13, 13);
        painter.setFont(AppIcons::font(14));
        // Text is drawn with the pen, which was switched off for the pill's shape.
        painter.setPen(fore);
        painter.drawText(QRectF(pill.left() + 8, pill.top(), 16, pill.height()), Qt::AlignCenter,
                         AppIcons::glyph(content_.pillIsPhone ? AppIcon::info : AppIcon::person));
        QFont pillFont = font();
        pillFont.setPixelSize(12);
        painter.setFont(pillFont);
        painter.drawText(pill.adjusted(28, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, *content_.pillText);
    }
    QFont smallFont = font();
    smallFont.setPixelSize(11);
    // The badge uses the pill's place, so a pill wins when both are set.
    if (content_.badge && !content_.pillText) {
        painter.setFont(smallFont);
        painter.setPen(fore);
        painter.drawText(QRectF(24, 186, width() - 48, 20), Qt::AlignCenter, *content_.badge);
    }
    if (content_.footnote) {
        painter.setFont(smallFont);
        QColor soft = fore;
        soft.setAlphaF(0.8f);
        painter.setPen(soft);
        painter.drawText(QRectF(24, 216, width() - 48, 20), Qt::AlignCenter, *content_.footnote);
    }
}

void GroupDetailHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // pillRect still gives a rectangle while the header is collapsed and the pill unpainted, hence
    // the extra test.
    if (event->button() == Qt::LeftButton && showsExpandedContent() && pillRect().contains(event->position()) && onPill)
        onPill();
}

/*
 * Builds a menu row from nested widgets: a text widget that wraps and paints title and subtitle,
 * the trailing view and chevron beside it, and, for a tappable row, a tap surface around them all.
 * The theme is resolved once in the constructor, so fonts and painting can rely on every style
 * being set. Measuring, painting and the `shown…` methods go through the same line-breaking calls,
 * which cache nothing, so for one width they agree on the lines.
 */
#include "widgets/pull_down_menu_custom_item.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/ink_ripple.h"
#include "widgets/text_lines.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_tap_surface.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTitleSize = 14;
constexpr int kSubtitleSize = 12;
// The widest a row's text asks to be before it wraps.
constexpr int kNaturalTextWidth = 240;

// The row's title and subtitle, each of up to two lines, centred together.
class MenuItemText : public QWidget
{
public:
    // `theme` must come from `resolve`: the font methods and the painting dereference its optional
    // styles and colours without a check.
    MenuItemText(QString title, std::optional<QString> subtitle, const PullDownMenuItemTheme &theme, QWidget *parent)
        : QWidget(parent)
        , title_(std::move(title))
        , subtitle_(std::move(subtitle))
        , theme_(theme)
    {
        setObjectName(QStringLiteral("PullDownMenuItemText"));
        // A press on the text goes to the row behind it and from there up to the tap area, if the
        // row has one.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QFont titleFont() const { return theme_.textStyle->applied(font()); }
    QFont subtitleFont() const { return theme_.subtitleTextStyle->applied(font()); }

    QStringList titleLines(double width) const
    {
        return brokenLines(title_, titleFont(), width, PullDownMenuCustomItem::kMaxLines);
    }
    QStringList subtitleLines(double width) const
    {
        if (!subtitle_)
            return {};
        return brokenLines(*subtitle_, subtitleFont(), width, PullDownMenuCustomItem::kMaxLines);
    }

    bool hasHeightForWidth() const override { return true; }
    // With line heights of 17 and 15, two title lines and one subtitle line give 2 * 17 + 2 + 15 =
    // 51. The sum is rounded up, since rounding down could cut the last line by a fraction of a
    // pixel.
    int heightForWidth(int width) const override
    {
        const double titleHeight = titleLines(width).size() * QFontMetricsF(titleFont()).height();
        if (!subtitle_)
            return int(std::ceil(titleHeight));
        const double subtitleHeight = subtitleLines(width).size() * QFontMetricsF(subtitleFont()).height();
        return int(std::ceil(titleHeight + PullDownMenuCustomItem::kSubtitleGap + subtitleHeight));
    }
    QSize sizeHint() const override
    {
        // Measured unwrapped: a text 90.3 wide asks for 91, one 300 wide asks for 240 and the
        // height it has once wrapped there.
        double natural = QFontMetricsF(titleFont()).horizontalAdvance(title_);
        if (subtitle_)
            natural = std::max(natural, QFontMetricsF(subtitleFont()).horizontalAdvance(*subtitle_));
        const int width = std::min(kNaturalTextWidth, int(std::ceil(natural)));
        return QSize(width, heightForWidth(width));
    }
    // Zero width lets a narrow menu squeeze the text and wrap it earlier. The real width is not
    // known here, so the height is the one at the natural width.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(kNaturalTextWidth)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Spare height is split evenly: a widget 40 high with 34 of text starts at 3. With too
        // little height `top` is negative and both ends lose the same amount.
        const double top = (height() - heightForWidth(width())) / 2.0;
        // Both `drawLines` calls advance this one variable, so the subtitle begins where the
        // title's last line ended.
        double y = top;
        const auto drawLines = [&](const QStringList &lines, const QFont &font, const QColor &color) {
            painter.setFont(font);
            painter.setPen(color);
            const QFontMetricsF metrics(font);
            for (const QString &line : lines) {
                const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
                painter.drawText(QRectF(0, y, width(), metrics.height()), start | Qt::AlignVCenter, line);
                y += metrics.height();
            }
        };
        drawLines(titleLines(width()), titleFont(), *theme_.textStyle->color);
        if (subtitle_) {
            y += PullDownMenuCustomItem::kSubtitleGap;
            drawLines(subtitleLines(width()), subtitleFont(), *theme_.subtitleTextStyle->color);
        }
    }

private:
    QString title_;
    std::optional<QString> subtitle_;
    PullDownMenuItemTheme theme_;
};

// The click area of a whole row, empty parts included. It washes the row
// while the pointer is over it, the keyboard is on it or it is held, as
// menu rows do, rather than ringing it.
class MenuRowTapArea : public ZyTapSurface
{
public:
    MenuRowTapArea(QWidget *child, std::function<void()> onTap)
        : ZyTapSurface(WithoutAction::inert, nullptr)
    {
        setObjectName(QStringLiteral("PullDownMenuItemTapArea"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(child);
        setOnTap(std::move(onTap));
    }

protected:
    bool blocksPressesWhenInert() const override { return true; }

    void paintEvent(QPaintEvent *) override
    {
        if (!reacts())
            return;
        const InkRipple::Colors ink = InkRipple::standardColors(this);
        // A held row is usually hovered as well, so the press is tested first; the other way round
        // the splash colour would hardly show. With no state set the wash stays transparent and
        // nothing is painted.
        QColor wash = Qt::transparent;
        if (isPressed())
            wash = ink.splash;
        else if (isHovered() || showsFocus())
            wash = ink.highlight;
        if (wash.alpha() == 0)
            return;
        QPainter painter(this);
        // A parent paints before its children, so the wash lies behind the text and the trailing
        // view.
        painter.fillRect(rect(), wash);
    }
};

} // namespace

// A missing style becomes the default outright and a given one is laid over it, so both optionals
// hold a value on return. `place` supplies the default colours.
PullDownMenuItemTheme PullDownMenuItemTheme::resolve(const QWidget *place) const
{
    const DialogTextStyle title {kTitleSize, QFont::Normal, ZyContextExtensions::color87(place)};
    const DialogTextStyle subtitle {kSubtitleSize, QFont::Normal, ZyContextExtensions::color54(place)};
    PullDownMenuItemTheme resolved;
    resolved.textStyle = textStyle ? textStyle->over(title) : title;
    resolved.subtitleTextStyle = subtitleTextStyle ? subtitleTextStyle->over(subtitle) : subtitle;
    return resolved;
}

PullDownMenuCustomItem::PullDownMenuCustomItem(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("PullDownMenuCustomItem"));
    const PullDownMenuItemTheme theme = options_.itemTheme.value_or(PullDownMenuItemTheme {}).resolve(parent);

    // Has no parent yet: the layout that receives it below, the tap area's or this widget's own,
    // adopts it.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("PullDownMenuItemRow"));
    // One title line of 17 with the padding of 11 above and below makes 39 and is raised to 48;
    // two lines make 56 and outgrow the minimum.
    row->setMinimumHeight(kMinHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    line->setSpacing(0);
    text_ = new MenuItemText(options_.title, options_.subtitle, theme, row);
    // The only stretch in the line: the text takes all width left over, which pushes the trailing
    // view and the chevron to the end.
    line->addWidget(text_, 1, Qt::AlignVCenter);
    if (options_.trailing)
        line->addWidget(options_.trailing, 0, Qt::AlignVCenter);
    if (options_.showChevron) {
        line->addSpacing(kChevronGap);
        chevron_ = new ZyIconView(AppIcon::arrowForwardIos, kChevronSize, ZyContextExtensions::color54, row);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(chevron_, 0, Qt::AlignVCenter);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a tap area `options_.onTap` is not wired to anything and `tapArea()` stays null.
    if (options_.tappable) {
        tapArea_ = new MenuRowTapArea(row, options_.onTap);
        layout->addWidget(tapArea_);
    } else {
        layout->addWidget(row);
    }
    // Spare height in the menu must not stretch the rows apart.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// `text_` is declared as a plain QWidget because the header cannot name the local class; the cast
// holds as long as the constructor alone assigns it. The answer follows the present width, so it
// is settled only after the row has been laid out.
QStringList PullDownMenuCustomItem::shownTitleLines() const
{
    return static_cast<const MenuItemText *>(text_)->titleLines(text_->width());
}

QStringList PullDownMenuCustomItem::shownSubtitleLines() const
{
    return static_cast<const MenuItemText *>(text_)->subtitleLines(text_->width());
}

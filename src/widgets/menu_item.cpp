#include "widgets/menu_item.h"

#include "app/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kIconSize = 20;
constexpr double kGap = 4;
constexpr int kTitleSize = 12;
constexpr int kVerticalPadding = 12;
constexpr int kRadius = 8;

// The icon over the title, the title cut with an ellipsis where the tile
// is too narrow.
class IconOverTitle : public QWidget
{
public:
    IconOverTitle(AppIcon icon, QString title)
        : icon_(icon)
        , title_(std::move(title))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(titleFont());
        return QSize(int(std::ceil(std::max(kIconSize, metrics.horizontalAdvance(title_)))),
                     int(std::ceil(kIconSize + kGap + metrics.height())));
    }

    QSize minimumSizeHint() const override { return QSize(int(kIconSize), sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette().color(QPalette::WindowText);
        AppIcons::paint(painter, QRectF((width() - kIconSize) / 2, 0, kIconSize, kIconSize), icon_, color, kIconSize);
        const QFont font = titleFont();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(0, kIconSize + kGap, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(title_, Qt::ElideRight, width()));
    }

private:
    QFont titleFont() const
    {
        QFont font = this->font();
        font.setPixelSize(kTitleSize);
        return font;
    }

    AppIcon icon_;
    QString title_;
};

ZyButtonStyle tileStyle(const QColor &color)
{
    ZyButtonStyle style;
    style.restFill = AppTheme::instance().installed().card;
    style.text = color;
    style.padding = QMargins(0, kVerticalPadding, 0, kVerticalPadding);
    style.shape = ZyButtonStyle::Shape::rounded;
    style.radius = kRadius;
    return style;
}

} // namespace

MenuItem::MenuItem(const QString &title, AppIcon icon, std::function<void()> onPressed, const QColor &color,
                   std::function<void()> onLongPress, QWidget *parent)
    : ZyTextButton(new IconOverTitle(icon, title), std::move(onPressed),
                   ZyTextButton::Options {std::move(onLongPress), tileStyle(color), 0, 0}, parent)
    , title_(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

#include "features/functions/theme_share/theme_type_section_header.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "features/functions/contact/group_detail_header.h"
#include "widgets/app_icons.h"
#include "widgets/styled_font.h"
#include "widgets/zy_tap_surface.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

// The select-all mark: a click, Space or Enter toggles the whole section.
class ThemeTypeSectionMark : public ZyTapSurface
{
public:
    ThemeTypeSectionMark(std::function<void()> onTap, std::function<bool()> whollyChosen, QWidget *parent)
        : ZyTapSurface(WithoutAction::inert, parent)
        , whollyChosen_(std::move(whollyChosen))
    {
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(28, 28);
        setAccessibleName(translate(QStringLiteral("全选")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool whole = whollyChosen_();
        AppIcons::paint(painter, QRectF(4, 4, 20, 20), whole ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                        whole ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this), 20);
        if (showsFocus()) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        }
    }

private:
    std::function<bool()> whollyChosen_;
};

ThemeTypeSectionHeader::ThemeTypeSectionHeader(Source source, qint64 kind, int height, QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
    , kind_(kind)
{
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch(1);
    mark_ = new ThemeTypeSectionMark([this] { source_.toggle(kind_); }, [this] { return source_.whollyChosen(kind_); },
                                     this);
    row->addWidget(mark_);
}

void ThemeTypeSectionHeader::setKind(qint64 kind)
{
    kind_ = kind;
    update();
    mark_->update();
}

QWidget *ThemeTypeSectionHeader::mark() const
{
    return mark_;
}

void ThemeTypeSectionHeader::pin(ThemeTypeSectionHeader *pinned, const QScrollArea *scroll,
                                 const QList<QWidget *> &headers)
{
    if (!pinned || !scroll)
        return;
    const int top = scroll->verticalScrollBar()->value();
    const ThemeTypeSectionHeader *current = nullptr;
    for (QWidget *header : headers) {
        if (header->y() < top)
            current = static_cast<const ThemeTypeSectionHeader *>(header);
    }
    if (!current) {
        pinned->hide();
        return;
    }
    pinned->setKind(current->kind());
    pinned->setGeometry(0, 0, scroll->viewport()->width(), pinned->height());
    pinned->show();
    pinned->raise();
}

void ThemeTypeSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
    const double scale = desktopFontScale();
    const QFont title = styledFont(this, 16 * scale, QFont::Bold);
    painter.setFont(title);
    painter.setPen(ZyContextExtensions::color87(this));
    const QString text = source_.title(kind_);
    const double titleWidth = QFontMetricsF(title).horizontalAdvance(text);
    painter.drawText(QRectF(12, 0, titleWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (const int chosen = source_.chosenCount(kind_); chosen > 0) {
        painter.setFont(styledFont(this, 12 * scale));
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRectF(14 + titleWidth, 0, width() - titleWidth - 60, height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         translateArgs(QStringLiteral("（已选 %s 项）"), {QString::number(chosen)}));
    }
}

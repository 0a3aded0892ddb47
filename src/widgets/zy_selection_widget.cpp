#include "widgets/zy_selection_widget.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "core/beans/profile/bill_setting.h"
#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/styled_font.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace {

// The open list: a card of the entries laid over the selector, the current
// entry over the selector's own text. A choice, Escape or a press outside
// closes it.
class SelectionPopup : public QWidget
{
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kPaddingX = 16;
    static constexpr int kRadius = 8;
    static constexpr int kListPadding = 8;

    SelectionPopup(ZySelectionBase *owner, const QList<ZySelectionBase::Entry> &entries, int current, QWidget *parent,
                   Qt::WindowFlags flags)
        : QWidget(parent, flags)
        , owner_(owner)
        , entries_(entries)
        , current_(current)
        , highlighted_(std::max(0, current))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    QMargins room() const { return BoxShadows::room(shadow()); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(rowFont(true));
        int width = 0;
        for (const auto &entry : entries_)
            width = std::max(width, metrics.horizontalAdvance(entry.title));
        const QMargins margins = room();
        return QSize(width + 2 * kPaddingX + margins.left() + margins.right(),
                     int(entries_.size()) * kRowHeight + 2 * kListPadding + margins.top() + margins.bottom());
    }

    // The row of entry `index` in this widget's coordinates.
    QRect rowRect(int index) const
    {
        const QMargins margins = room();
        return QRect(margins.left(), margins.top() + kListPadding + index * kRowHeight,
                     width() - margins.left() - margins.right(), kRowHeight);
    }

    int highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF card = QRectF(rect()).marginsRemoved(room());
        QPainterPath outline;
        outline.addRoundedRect(card, kRadius, kRadius);
        BoxShadows::paint(painter, outline, shadow());
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::popupBackgroundColor(owner_));
        painter.drawPath(outline);
        painter.setClipPath(outline);
        for (int index = 0; index < entries_.size(); ++index) {
            const QRect row = rowRect(index);
            if (index == highlighted_)
                painter.fillRect(row, ZyContextExtensions::color12(owner_));
            painter.setFont(rowFont(index == current_));
            painter.setPen(index == current_ ? ZyContextExtensions::foregroundColor(owner_)
                                             : ZyContextExtensions::color87(owner_));
            painter.drawText(row.adjusted(kPaddingX, 0, -kPaddingX, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             entries_[index].title);
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int index = indexAt(event->position().toPoint());
        if (index >= 0 && index != highlighted_) {
            highlighted_ = index;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const int index = indexAt(event->position().toPoint());
        if (index >= 0)
            choose(index);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
            highlighted_ = std::max(0, highlighted_ - 1);
            update();
            return;
        case Qt::Key_Down:
            highlighted_ = std::min(int(entries_.size()) - 1, highlighted_ + 1);
            update();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            choose(highlighted_);
            return;
        case Qt::Key_Escape:
            close();
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

private:
    // The card stands one step above the page.
    BoxShadow shadow() const
    {
        const bool dark = ZyContextExtensions::isDarkAt(owner_);
        return BoxShadow {dark ? QColor(0, 0, 0, 140) : QColor(0, 0, 0, 60),
                          QPointF(0, ZySelectionBase::kPopupElevation), 4 * ZySelectionBase::kPopupElevation + 2};
    }

    QFont rowFont(bool current) const
    {
        return styledFont(owner_->font(), ZySelectionBase::kTextSize, current ? QFont::Bold : QFont::Normal);
    }

    int indexAt(const QPoint &position) const
    {
        for (int index = 0; index < entries_.size(); ++index) {
            if (rowRect(index).contains(position))
                return index;
        }
        return -1;
    }

    void choose(int index)
    {
        const QPointer<ZySelectionBase> owner(owner_);
        close();
        if (owner)
            owner->choose(index);
    }

    ZySelectionBase *owner_;
    QList<ZySelectionBase::Entry> entries_;
    int current_;
    int highlighted_;
};

} // namespace

QList<ZySelectionBase::Entry> ZySelectionBase::weekItems()
{
    return {{translate(QStringLiteral("周一")), Qt::Monday},    {translate(QStringLiteral("周二")), Qt::Tuesday},
            {translate(QStringLiteral("周三")), Qt::Wednesday}, {translate(QStringLiteral("周四")), Qt::Thursday},
            {translate(QStringLiteral("周五")), Qt::Friday},    {translate(QStringLiteral("周六")), Qt::Saturday},
            {translate(QStringLiteral("周日")), Qt::Sunday}};
}

QList<ZySelectionBase::Entry> ZySelectionBase::calendarViewItems()
{
    return {{translate(QStringLiteral("整月")), int(CalendarFormat::month)},
            {translate(QStringLiteral("两周")), int(CalendarFormat::twoWeeks)},
            {translate(QStringLiteral("一周")), int(CalendarFormat::week)}};
}

QList<ZySelectionBase::Entry> ZySelectionBase::hotMapItems()
{
    return {{translate(QStringLiteral("收支")), 0},
            {translate(QStringLiteral("收入")), 1},
            {translate(QStringLiteral("支出")), 2},
            {translate(QStringLiteral("结余")), 3}};
}

QList<ZySelectionBase::Entry> ZySelectionBase::tableFor(Type type)
{
    switch (type) {
    case Type::week:
        return weekItems();
    case Type::calendarView:
        return calendarViewItems();
    case Type::hotMap:
        break;
    }
    return hotMapItems();
}

ZySelectionBase::ZySelectionBase(Type type, std::optional<int> value, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , type_(type)
    , entries_(tableFor(type))
{
    if (value) {
        for (int index = 0; index < entries_.size(); ++index) {
            if (entries_[index].value == *value)
                currentIndex_ = index;
        }
    }
    // A chooser, not a button: no click sound.
    setPlaysClickSound(false);
    ink();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] { openPopup(); });
}

QString ZySelectionBase::currentTitle() const
{
    return currentIndex_ >= 0 ? entries_[currentIndex_].title : QString();
}

QFont ZySelectionBase::textFont() const
{
    return styledFont(font(), kTextSize, QFont::Bold);
}

QSize ZySelectionBase::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    int width = 0;
    for (const Entry &entry : entries_)
        width = std::max(width, metrics.horizontalAdvance(entry.title));
    // As wide as the longest title, so the entry beside it does not move
    // when the value changes.
    return QSize(width + kIconGap + kIconSize + 4, std::max(metrics.height(), kIconSize) + 8);
}

void ZySelectionBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 4, 4);
    if (InkRipple *ink = inkIfAny())
        ink->paint(painter, outline, InkRipple::standardColors(this));
    const QRectF icon(width() - 2 - kIconSize, 0, kIconSize, height());
    painter.setFont(textFont());
    painter.setPen(ZyContextExtensions::color87(this));
    painter.drawText(QRectF(2, 0, icon.left() - kIconGap - 2, height()), Qt::AlignRight | Qt::AlignVCenter,
                     currentTitle());
    AppIcons::paint(painter, icon, AppIcon::chevronRight, ZyContextExtensions::color54(this), kIconSize);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

void ZySelectionBase::openPopup()
{
    if (popup_)
        return;
    auto *list = new SelectionPopup(this, entries_, currentIndex_, this,
                                    Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    const QSize size = list->sizeHint();
    // The current entry lies over the selector, the list's text in line with
    // the selector's right edge.
    const int anchorRow = std::max(0, currentIndex_);
    const QRect row = list->rowRect(anchorRow);
    QPoint origin = mapToGlobal(QPoint(width(), height() / 2))
        - QPoint(row.right() - SelectionPopup::kPaddingX + kIconGap + kIconSize, row.center().y());
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        origin.setX(
            std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - size.width())));
        origin.setY(
            std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    }
    list->setGeometry(QRect(origin, size));
    popup_ = list;
    list->show();
    list->setFocus(Qt::PopupFocusReason);
}

QWidget *ZySelectionBase::createListForPreview(QWidget *parent)
{
    auto *list = new SelectionPopup(this, entries_, currentIndex_, parent, {});
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->setFixedSize(list->sizeHint());
    return list;
}

void ZySelectionBase::choose(int index)
{
    if (popup_)
        popup_->close();
    // A selector that went meanwhile reports nothing.
    if (index < 0 || index >= entries_.size() || !isVisible())
        return;
    report(entries_[index].value);
}

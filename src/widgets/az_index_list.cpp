#include "widgets/az_index_list.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"
#include "widgets/styled_font.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace {

QString upperLetterOf(const AzIndexItem &item)
{
    return item.letter.toUpper();
}

// Plain text order, optionally with "#" after every other letter.
bool letterBefore(const QString &left, const QString &right, bool hashLast)
{
    const bool leftHash = hashLast && left == QLatin1String("#");
    const bool rightHash = hashLast && right == QLatin1String("#");
    if (leftHash != rightHash)
        return rightHash;
    return left < right;
}

} // namespace

AzIndexList::AzIndexList(std::function<void(int index)> onTap, QWidget *parent)
    : QAbstractScrollArea(parent)
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("AzIndexList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, viewport(), [this] { viewport()->update(); });
}

void AzIndexList::setItems(QList<AzIndexItem> items)
{
    std::stable_sort(items.begin(), items.end(), [this](const AzIndexItem &left, const AzIndexItem &right) {
        return letterBefore(upperLetterOf(left), upperLetterOf(right), hashLast_);
    });
    items_ = std::move(items);
    focused_ = items_.isEmpty() ? -1 : 0;
    hoveredRow_ = -1;
    pressedRow_ = -1;
    relayout();
}

QStringList AzIndexList::letters() const
{
    QStringList result;
    for (const AzIndexItem &item : items_) {
        const QString letter = upperLetterOf(item);
        if (!result.contains(letter))
            result.append(letter);
    }
    std::sort(result.begin(), result.end(),
              [this](const QString &left, const QString &right) { return letterBefore(left, right, hashLast_); });
    return result;
}

bool AzIndexList::showsHeader(int index) const
{
    if (index < 0 || index >= items_.size())
        return false;
    return index == 0 || upperLetterOf(items_.at(index)) != upperLetterOf(items_.at(index - 1));
}

void AzIndexList::relayout()
{
    tops_.clear();
    double y = 0;
    for (int index = 0; index < items_.size(); ++index) {
        if (showsHeader(index))
            y += kHeaderHeight;
        tops_.append(y);
        y += kRowHeight;
    }
    contentHeight_ = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(contentHeight_) - viewport()->height()));
    viewport()->update();
}

QRectF AzIndexList::rowRect(int index) const
{
    if (index < 0 || index >= tops_.size())
        return {};
    return QRectF(0, tops_.at(index), viewport()->width() - kBarWidth, kRowHeight);
}

QRectF AzIndexList::indexBarRect() const
{
    const QStringList shown = letters();
    const double height = shown.size() * 18.0;
    const double top = std::max(0.0, (viewport()->height() - height) / 2);
    return QRectF(viewport()->width() - kBarWidth, top, kBarWidth, height);
}

QString AzIndexList::letterAtBar(double y) const
{
    const QStringList shown = letters();
    const QRectF bar = indexBarRect();
    if (shown.isEmpty() || y < bar.top() || y >= bar.bottom())
        return {};
    return shown.value(int((y - bar.top()) / 18.0));
}

void AzIndexList::jumpTo(const QString &letter)
{
    for (int index = 0; index < items_.size(); ++index) {
        if (upperLetterOf(items_.at(index)) == letter) {
            verticalScrollBar()->setValue(int(tops_.at(index) - kHeaderHeight));
            focused_ = index;
            viewport()->update();
            return;
        }
    }
}

void AzIndexList::showPressedForPreview(const QString &letter)
{
    pressedLetter_ = letter;
    viewport()->update();
}

QString AzIndexList::stickyLetter() const
{
    const int scroll = verticalScrollBar()->value();
    QString letter;
    for (int index = 0; index < items_.size(); ++index) {
        if (showsHeader(index) && tops_.at(index) - kHeaderHeight > scroll)
            break;
        letter = upperLetterOf(items_.at(index));
    }
    return letter;
}

QList<QRectF> AzIndexList::actionRects(int index) const
{
    QList<QRectF> rects;
    if (index < 0 || index >= items_.size())
        return rects;
    const QRectF row = rowRect(index).translated(0, -verticalScrollBar()->value());
    const double size = SwipeActionCell::kButtonSize;
    double x = row.right() - SwipeActionCell::kButtonGap;
    for (qsizetype at = items_.at(index).actions.size() - 1; at >= 0; --at) {
        x -= size;
        rects.prepend(QRectF(x, row.center().y() - size / 2, size, size));
        x -= SwipeActionCell::kButtonGap;
    }
    return rects;
}

void AzIndexList::showActionsOf(int index)
{
    hoveredRow_ = index;
    viewport()->update();
}

void AzIndexList::runAction(int index, int action)
{
    if (index < 0 || index >= items_.size() || action < 0 || action >= items_.at(index).actions.size())
        return;
    hoveredRow_ = -1;
    viewport()->update();
    // The action may replace the items, and with them this one.
    const std::function<void()> press = items_.at(index).actions.at(action).onPress;
    if (press)
        press();
}

void AzIndexList::openActionMenu(int index)
{
    if (index < 0 || index >= items_.size() || items_.at(index).actions.isEmpty())
        return;
    SwipeActionCell::openActionMenu(this, items_.at(index).actions);
}

int AzIndexList::rowAt(const QPointF &contentPoint) const
{
    for (int index = 0; index < items_.size(); ++index) {
        if (rowRect(index).contains(contentPoint))
            return index;
    }
    return -1;
}

void AzIndexList::ensureVisible(int index)
{
    const QRectF row = rowRect(index);
    const int top = verticalScrollBar()->value();
    const double headerRoom = showsHeader(index) ? kHeaderHeight : 0;
    if (row.top() - headerRoom < top)
        verticalScrollBar()->setValue(int(row.top() - headerRoom));
    else if (row.bottom() > top + viewport()->height())
        verticalScrollBar()->setValue(int(row.bottom() - viewport()->height()));
}

void AzIndexList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int scroll = verticalScrollBar()->value();
    const QColor text = ZyContextExtensions::color87(this);
    const QColor muted = ZyContextExtensions::color54(this);
    QFont headerFont = styledFont(font(), 14, QFont::Bold);
    QFont titleFont = styledFont(font(), 15, QFont::Normal);
    for (int index = 0; index < items_.size(); ++index) {
        QRectF row = rowRect(index).translated(0, -scroll);
        if (row.bottom() + kHeaderHeight < 0 || row.top() > viewport()->height() + kHeaderHeight)
            continue;
        if (showsHeader(index)) {
            const QRectF header(16, row.top() - kHeaderHeight, row.width() - 16, kHeaderHeight);
            painter.setFont(headerFont);
            painter.setPen(text);
            painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, upperLetterOf(items_.at(index)));
        }
        if (index == focused_ && hasFocus())
            painter.fillRect(row, ZyContextExtensions::color12(this));
        else if (index == pressedRow_)
            painter.fillRect(row, ZyContextExtensions::color12(this));
        const QRectF icon(16, row.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(icon, 8, 8);
        painter.setClipPath(clip);
        if (items_.at(index).paintIcon)
            items_.at(index).paintIcon(painter, icon);
        else
            ImageLoader::instance().paint(painter, icon, items_.at(index).icon, ImageFit::cover);
        painter.restore();
        double titleEnd = row.width() - 12;
        if (const QString &trailing = items_.at(index).trailing; !trailing.isEmpty()) {
            painter.setFont(titleFont);
            painter.setPen(muted);
            const double width = painter.fontMetrics().horizontalAdvance(trailing);
            const QRectF end(row.right() - 12 - width, row.top(), width, row.height());
            painter.drawText(end, Qt::AlignRight | Qt::AlignVCenter, trailing);
            titleEnd = end.left() - 12;
        }
        painter.setFont(titleFont);
        painter.setPen(text);
        const QRectF title(icon.right() + 12, row.top(), std::max(0.0, titleEnd - icon.right() - 12), row.height());
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(items_.at(index).title, Qt::ElideRight, int(title.width())));
        if (index == hoveredRow_ || (index == focused_ && hasFocus())) {
            const QList<QRectF> buttons = actionRects(index);
            for (int at = 0; at < buttons.size(); ++at)
                SwipeActionCell::paintActionButton(painter, buttons.at(at), items_.at(index).actions.at(at), false,
                                                   index == pressedRow_ && at == pressedAction_);
        }
    }

    // The pinned header: the letter of the rows at the top, pushed up by the
    // header that follows it.
    const QString pinned = stickyLetter();
    if (!pinned.isEmpty() && scroll > 0) {
        double top = 0;
        for (int index = 0; index < items_.size(); ++index) {
            if (!showsHeader(index))
                continue;
            const double headerTop = tops_.at(index) - kHeaderHeight - scroll;
            if (headerTop > 0 && headerTop < kHeaderHeight)
                top = headerTop - kHeaderHeight;
        }
        const QRectF band(0, top, viewport()->width() - kBarWidth, kHeaderHeight);
        painter.fillRect(band, ZyContextExtensions::pageBackgroundColor());
        painter.setFont(headerFont);
        painter.setPen(text);
        painter.drawText(band.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, pinned);
    }

    const QStringList shown = letters();
    const QRectF bar = indexBarRect();
    painter.setFont(styledFont(font(), 12, QFont::Normal));
    for (int index = 0; index < shown.size(); ++index) {
        const QRectF cell(bar.left(), bar.top() + index * 18.0, bar.width(), 18);
        if (shown.at(index) == pressedLetter_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::googleGreen());
            painter.drawEllipse(cell.center(), 8, 8);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(muted);
        }
        painter.drawText(cell, Qt::AlignCenter, shown.at(index));
    }
    if (!pressedLetter_.isEmpty()) {
        const int at = int(shown.indexOf(pressedLetter_));
        const QPointF centre(bar.left() - 44, bar.top() + at * 18.0 + 9);
        // A drop pointing at the bar.
        const QRectF drop(centre.x() - 24, centre.y() - 24, 60, 48);
        if (bubbleAsset_.isEmpty() || !AssetPicture::paint(painter, drop, bubbleAsset_, ImageFit::fill)) {
            QPainterPath bubble;
            bubble.addEllipse(centre, 24, 24);
            QPainterPath tip;
            tip.moveTo(centre + QPointF(16, -17));
            tip.lineTo(centre + QPointF(36, 0));
            tip.lineTo(centre + QPointF(16, 17));
            tip.closeSubpath();
            painter.setPen(Qt::NoPen);
            // Mid grey: it stands out on light and on dark pages.
            painter.setBrush(QColor(0x75, 0x75, 0x75, 235));
            painter.drawPath(bubble.united(tip));
        }
        painter.setPen(Qt::white);
        painter.setFont(styledFont(font(), 24, QFont::Medium));
        painter.drawText(QRectF(centre.x() - 24, centre.y() - 24, 48, 48), Qt::AlignCenter, pressedLetter_);
    }
}

void AzIndexList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

bool AzIndexList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        pressedRow_ = -1;
        hoveredRow_ = -1;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void AzIndexList::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (at.x() >= viewport()->width() - kBarWidth) {
        pressedLetter_ = letterAtBar(at.y());
        if (!pressedLetter_.isEmpty())
            jumpTo(pressedLetter_);
        viewport()->update();
        return;
    }
    pressedRow_ = rowAt(at + QPointF(0, verticalScrollBar()->value()));
    pressedAction_ = -1;
    if (pressedRow_ >= 0 && pressedRow_ == hoveredRow_) {
        const QList<QRectF> buttons = actionRects(pressedRow_);
        for (int index = 0; index < buttons.size(); ++index) {
            if (buttons.at(index).contains(at))
                pressedAction_ = index;
        }
    }
    viewport()->update();
}

void AzIndexList::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        const int row = event->position().x() < viewport()->width() - kBarWidth
            ? rowAt(event->position() + QPointF(0, verticalScrollBar()->value()))
            : -1;
        if (row != hoveredRow_) {
            hoveredRow_ = row;
            viewport()->update();
        }
        return;
    }
    if (pressedLetter_.isEmpty()) {
        // A drag to the left opens the row's actions, as a swipe does.
        if (pressedRow_ >= 0 && hoveredRow_ != pressedRow_)
            hoveredRow_ = pressedRow_;
        return;
    }
    const QString letter = letterAtBar(event->position().y());
    if (!letter.isEmpty() && letter != pressedLetter_) {
        pressedLetter_ = letter;
        jumpTo(letter);
    }
}

void AzIndexList::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressedLetter_.isEmpty()) {
        pressedLetter_.clear();
        viewport()->update();
        return;
    }
    const int row = rowAt(event->position() + QPointF(0, verticalScrollBar()->value()));
    const bool tapped = row >= 0 && row == pressedRow_;
    const int action = pressedAction_;
    pressedRow_ = -1;
    pressedAction_ = -1;
    viewport()->update();
    if (tapped && action >= 0 && actionRects(row).value(action).contains(event->position())) {
        focused_ = row;
        runAction(row, action);
        return;
    }
    if (tapped && onTap_) {
        focused_ = row;
        onTap_(row);
    }
}

void AzIndexList::keyPressEvent(QKeyEvent *event)
{
    if (items_.isEmpty())
        return QAbstractScrollArea::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Down:
        focused_ = std::min(int(items_.size()) - 1, focused_ + 1);
        ensureVisible(focused_);
        viewport()->update();
        return;
    case Qt::Key_Up:
        focused_ = std::max(0, focused_ - 1);
        ensureVisible(focused_);
        viewport()->update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused_ >= 0 && onTap_)
            onTap_(focused_);
        return;
    case Qt::Key_Menu:
        openActionMenu(focused_);
        return;
    default:
        break;
    }
    const QString typed = event->text().toUpper();
    if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && letters().contains(typed)) {
        jumpTo(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void AzIndexList::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    const int row = event->reason() == QContextMenuEvent::Mouse
        ? rowAt(QPointF(event->pos()) + QPointF(0, verticalScrollBar()->value()))
        : focused_;
    if (row >= 0)
        focused_ = row;
    openActionMenu(row);
}

QSize AzIndexList::sizeHint() const
{
    return QSize(320, 400);
}

/*
 * Shows rows grouped under letter headers, with a pinned header at the top and a bar of letters on
 * the right that jumps to a group. setItems sorts the rows, hands them to the model and calls
 * relayout, which rebuilds tops_; hit testing, jumps and the pinned header all read tops_, so it
 * must match the model's rows. tops_ and rowRect use content coordinates, while the mouse and the
 * painter use viewport coordinates, so the scroll value is added or subtracted between them. The
 * mouse handlers keep the hovered and pressed row, action and letter in members that the painting
 * reads.
 */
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
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// Plain text order, optionally with "#" after every other letter.
bool letterBefore(const QString &left, const QString &right, bool hashLast)
{
    // When exactly one side is "#", the other side goes first. When both or neither are, plain
    // comparison decides, so equal letters never come before each other, as the standard sorts
    // require. Without hashLast, "#" sorts ahead of "A" by its character code.
    const bool leftHash = hashLast && left == QLatin1String("#");
    const bool rightHash = hashLast && right == QLatin1String("#");
    if (leftHash != rightHash)
        return rightHash;
    return left < right;
}

} // namespace

QVariant AzIndexModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AzIndexItem &item = rows_.at(index.row());
    // Only the accessibility roles are answered here; paintRow takes what it draws straight from
    // the item.
    switch (role) {
    case Qt::AccessibleTextRole:
        return item.title;
    case Qt::AccessibleDescriptionRole:
        return item.trailing.isEmpty() ? letterOf(item) : letterOf(item) + QStringLiteral(", ") + item.trailing;
    default:
        return {};
    }
}

bool AzIndexModel::showsHeader(int index) const
{
    if (index < 0 || index >= rows_.size())
        return false;
    // Comparing with the row above is enough because the rows are sorted by letter: A, A, B gives
    // headers at rows 0 and 2.
    return index == 0 || letterOf(rows_.at(index)) != letterOf(rows_.at(index - 1));
}

void AzIndexModel::setItems(QList<AzIndexItem> items)
{
    // Pictures and actions cannot be told apart: they are taken as they
    // come, and the rows shown paint them afresh.
    updateRows(
        std::move(items), [](const AzIndexItem &now, const AzIndexItem &was) { return letterOf(now) == letterOf(was); },
        [](const AzIndexItem &now, const AzIndexItem &was) {
            return now.title == was.title && now.trailing == was.trailing;
        });
}

AzIndexList::AzIndexList(std::function<void(int index)> onTap, QWidget *parent)
    : LetterListView(parent)
    , onTap_(std::move(onTap))
    , model_(new AzIndexModel(this))
{
    setObjectName(QStringLiteral("AzIndexList"));
    setModel(model_);
    // The signal is not matched to a row, so any finished picture repaints the whole viewport.
    // Passing the viewport as context ends the connection when it is destroyed.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, viewport(), [this] { viewport()->update(); });
}

// A header has no row of its own; it is the upper part of the first row of its group. relayout
// adds up the same two heights, and the two must agree or clicks would miss the painted rows.
int AzIndexList::rowHeight(int row) const
{
    return kRowHeight + (showsHeader(row) ? kHeaderHeight : 0);
}

void AzIndexList::paintRow(QPainter *painter, const QStyleOptionViewItem &option, int row) const
{
    const AzIndexItem &item = items().at(row);
    const bool header = showsHeader(row);
    // The row's body without its header and without the strip of the letter bar. The pressed and
    // focused highlight fills just this part.
    const QRectF place(0, option.rect.top() + (header ? kHeaderHeight : 0), viewport()->width() - kBarWidth,
                       kRowHeight);
    const bool focused = (option.state & QStyle::State_HasFocus) && hasFocus();
    const QColor text = ZyContextExtensions::color87(this);
    const QColor muted = ZyContextExtensions::color54(this);
    const QFont titleFont = styledFont(font(), 15, QFont::Normal);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (header) {
        const QRectF band(16, place.top() - kHeaderHeight, place.width() - 16, kHeaderHeight);
        painter->setFont(styledFont(font(), 14, QFont::Bold));
        painter->setPen(text);
        painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, AzIndexModel::letterOf(item));
    }
    if (focused || row == pressedRow())
        painter->fillRect(place, ZyContextExtensions::color12(this));
    const QRectF icon(16, place.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    // An inner save, so that the rounded clip ends with the icon and does not cut the texts and
    // buttons drawn after it.
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(icon, 8, 8);
    painter->setClipPath(clip, Qt::IntersectClip);
    if (item.paintIcon)
        item.paintIcon(*painter, icon);
    else
        ImageLoader::instance().paint(*painter, icon, item.icon, ImageFit::cover);
    painter->restore();
    // The trailing text takes its full width first and the title gets the rest. With a body 300
    // wide and a trailing text of 40, that text spans 248 to 288 and the title must end at 236.
    double titleEnd = place.width() - 12;
    if (!item.trailing.isEmpty()) {
        painter->setFont(titleFont);
        painter->setPen(muted);
        const double width = painter->fontMetrics().horizontalAdvance(item.trailing);
        const QRectF end(place.right() - 12 - width, place.top(), width, place.height());
        painter->drawText(end, Qt::AlignRight | Qt::AlignVCenter, item.trailing);
        titleEnd = end.left() - 12;
    }
    painter->setFont(titleFont);
    painter->setPen(text);
    const QRectF title(icon.right() + 12, place.top(), std::max(0.0, titleEnd - icon.right() - 12), place.height());
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(item.title, Qt::ElideRight, int(title.width())));
    // Drawn last, so the buttons lie over the texts. The rectangles come in the order of
    // item.actions, which lets one index serve both lists.
    if (row == hoveredRow() || focused) {
        const QList<QRectF> buttons = actionRects(row);
        for (int at = 0; at < buttons.size(); ++at)
            SwipeActionCell::paintActionButton(*painter, buttons.at(at), item.actions.at(at), false,
                                               row == pressedRow() && at == pressedAction());
    }
    painter->restore();
}

void AzIndexList::setItems(QList<AzIndexItem> items)
{
    // Stable, so rows with the same letter keep the order the caller gave them. From here on row
    // numbers, including the one passed to onTap_, count in the sorted order and not in the
    // caller's.
    std::stable_sort(items.begin(), items.end(), [this](const AzIndexItem &left, const AzIndexItem &right) {
        return letterBefore(AzIndexModel::letterOf(left), AzIndexModel::letterOf(right), hashLast_);
    });
    // Taken before the model receives the new list, since afterwards both counts would be equal.
    // With an unchanged count an existing current row is kept; otherwise the first row becomes
    // current, or none in an empty list.
    const bool reset = items.size() != model_->items().size();
    model_->setItems(std::move(items));
    // The old row numbers may now stand for other items, so hover and press are dropped.
    hoveredRow_ = -1;
    pressedRow_ = -1;
    if (reset || focusedRow() < 0)
        setCurrentRow(model_->items().isEmpty() ? -1 : 0);
    relayout();
}

QStringList AzIndexList::letters() const
{
    QStringList result;
    for (const AzIndexItem &item : items()) {
        const QString letter = AzIndexModel::letterOf(item);
        if (!result.contains(letter))
            result.append(letter);
    }
    // The same order as the rows, so going down the bar also goes down the list.
    std::sort(result.begin(), result.end(),
              [this](const QString &left, const QString &right) { return letterBefore(left, right, hashLast_); });
    return result;
}

// Each entry of tops_ is the top of a row's body, below its header if it has one. With header
// height H and row height R, the rows A, A, B get H, H + R and 2H + 2R.
void AzIndexList::relayout()
{
    tops_.clear();
    double y = 0;
    for (int index = 0; index < items().size(); ++index) {
        if (showsHeader(index))
            y += kHeaderHeight;
        tops_.append(y);
        y += kRowHeight;
    }
    // The rows are placed and the scroll range set now, so that a scroll
    // right after new items lands where asked.
    doItemsLayout();
    viewport()->update();
}

int AzIndexList::focusedRow() const
{
    return currentRow();
}

void AzIndexList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    LetterListView::currentChanged(current, previous);
    // paintRow highlights the focused row, so the row being left has to be repainted to lose its
    // highlight.
    if (previous.isValid())
        updateRow(previous.row());
}

void AzIndexList::updateRow(int row)
{
    if (row >= 0 && row < items().size())
        viewport()->update(visualRect(model_->index(row)));
}

// In content coordinates and without the header. An index out of range gives an empty rectangle,
// which contains no point.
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
    // The bar is centred, or starts at 0 when it is taller than the viewport. 26 letters take 468,
    // so in a viewport of 600 the bar starts at 66.
    const double top = std::max(0.0, (viewport()->height() - height) / 2);
    return QRectF(viewport()->width() - kBarWidth, top, kBarWidth, height);
}

QString AzIndexList::letterAtBar(double y) const
{
    const QStringList shown = letters();
    const QRectF bar = indexBarRect();
    if (shown.isEmpty() || y < bar.top() || y >= bar.bottom())
        return {};
    // The step of 18 per letter is the same in indexBarRect and paintEvent, and all three must
    // change together. With the bar at 66, a y of 100 gives 34 / 18, cut to 1: the second letter.
    return shown.value(int((y - bar.top()) / 18.0));
}

void AzIndexList::jumpTo(const QString &letter)
{
    for (int index = 0; index < items().size(); ++index) {
        if (AzIndexModel::letterOf(items().at(index)) == letter) {
            // Scrolls to the header and not to the body, so the letter stands at the top. Only the
            // first row of the group is matched; a letter that no row has changes nothing.
            verticalScrollBar()->setValue(int(tops_.at(index) - kHeaderHeight));
            setCurrentRow(index);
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

// Goes down the rows until a header lies below the scroll position and returns the letter reached
// by then. A header exactly at the top already counts as reached, and an empty list gives an empty
// string.
QString AzIndexList::stickyLetter() const
{
    const int scroll = verticalScrollBar()->value();
    QString letter;
    for (int index = 0; index < items().size(); ++index) {
        if (showsHeader(index) && tops_.at(index) - kHeaderHeight > scroll)
            break;
        letter = AzIndexModel::letterOf(items().at(index));
    }
    return letter;
}

QList<QRectF> AzIndexList::actionRects(int index) const
{
    QList<QRectF> rects;
    if (index < 0 || index >= items().size())
        return rects;
    // Moved to viewport coordinates, so the result can be painted and compared with mouse
    // positions directly.
    const QRectF row = rowRect(index).translated(0, -verticalScrollBar()->value());
    const double size = SwipeActionCell::kButtonSize;
    double x = row.right() - SwipeActionCell::kButtonGap;
    // Laid out from the right edge leftwards, last action first; prepending restores the order of
    // the actions, so rects.at(i) belongs to actions.at(i).
    for (qsizetype at = items().at(index).actions.size() - 1; at >= 0; --at) {
        x -= size;
        rects.prepend(QRectF(x, row.center().y() - size / 2, size, size));
        x -= SwipeActionCell::kButtonGap;
    }
    return rects;
}

void AzIndexList::showActionsOf(int index)
{
    // Being hovered is what makes a row show its buttons, so setting the hovered row is enough to
    // open them.
    hoveredRow_ = index;
    viewport()->update();
}

void AzIndexList::runAction(int index, int action)
{
    if (index < 0 || index >= items().size() || action < 0 || action >= items().at(index).actions.size())
        return;
    // The list settles its own state before the callback and touches no member after it.
    hoveredRow_ = -1;
    viewport()->update();
    // The action may replace the items, and with them this one.
    const std::function<void()> press = items().at(index).actions.at(action).onPress;
    if (press)
        press();
}

void AzIndexList::openActionMenu(int index)
{
    // Also takes the -1 that rowAt gives for a point on no row, and then opens nothing.
    if (index < 0 || index >= items().size() || items().at(index).actions.isEmpty())
        return;
    SwipeActionCell::openActionMenu(this, items().at(index).actions);
}

// Takes a point in content coordinates. Headers and the letter bar lie outside every rowRect, so a
// click there gives -1.
int AzIndexList::rowAt(const QPointF &contentPoint) const
{
    for (int index = 0; index < items().size(); ++index) {
        if (rowRect(index).contains(contentPoint))
            return index;
    }
    return -1;
}

void AzIndexList::paintEvent(QPaintEvent *event)
{
    // The rows Qt's view asks the delegate for, then what lies over them.
    LetterListView::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int scroll = verticalScrollBar()->value();
    const QColor text = ZyContextExtensions::color87(this);
    const QColor muted = ZyContextExtensions::color54(this);
    const QFont headerFont = styledFont(font(), 14, QFont::Bold);

    // The pinned header: the letter of the rows at the top, pushed up by the
    // header that follows it.
    const QString pinned = stickyLetter();
    // At scroll 0 the first row shows its own header in the same place, so nothing is pinned.
    if (!pinned.isEmpty() && scroll > 0) {
        double top = 0;
        for (int index = 0; index < items().size(); ++index) {
            if (!showsHeader(index))
                continue;
            const double headerTop = tops_.at(index) - kHeaderHeight - scroll;
            // The next header is partly under the pinned one, so the band moves up by the overlap.
            // If the header height were 30 and the next header 10 below the top, the band would
            // start at -20 and end exactly where that header begins.
            if (headerTop > 0 && headerTop < kHeaderHeight)
                top = headerTop - kHeaderHeight;
        }
        const QRectF band(0, top, viewport()->width() - kBarWidth, kHeaderHeight);
        // The band is filled first, because the rows scroll beneath it and would show through the
        // letter.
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
        // Level with the middle of the letter's cell, 9 being half of 18, and far enough to the
        // left to stay clear of the bar.
        const QPointF centre(bar.left() - 44, bar.top() + at * 18.0 + 9);
        // A drop pointing at the bar.
        const QRectF drop(centre.x() - 24, centre.y() - 24, 60, 48);
        // The drawn shape is the fallback for no asset name or a picture that cannot be painted.
        // Both fill the same area, from 24 left of the centre to the tip 36 right of it.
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
        // Centred on the round part alone; the drop's full rectangle would shift the letter
        // towards the tip.
        painter.drawText(QRectF(centre.x() - 24, centre.y() - 24, 48, 48), Qt::AlignCenter, pressedLetter_);
    }
}

void AzIndexList::resizeEvent(QResizeEvent *event)
{
    LetterListView::resizeEvent(event);
    relayout();
}

void AzIndexList::pointerLeft()
{
    // mouseReleaseEvent wants a valid row equal to the pressed one, so with -1 here a later
    // release cannot count as a tap.
    pressedRow_ = -1;
    hoveredRow_ = -1;
}

void AzIndexList::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // The strip takes the press over its full height. Above or below the letters letterAtBar gives
    // an empty string, and the press does nothing.
    if (at.x() >= viewport()->width() - kBarWidth) {
        pressedLetter_ = letterAtBar(at.y());
        if (!pressedLetter_.isEmpty())
            jumpTo(pressedLetter_);
        viewport()->update();
        return;
    }
    pressedRow_ = rowAt(at + QPointF(0, verticalScrollBar()->value()));
    pressedAction_ = -1;
    // Buttons are tested only on the row that was already showing them, so a press cannot hit a
    // button that was not visible.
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
        // Over the letter bar no row counts as hovered, so the buttons close when the pointer
        // moves there.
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
    // Only the height counts while dragging along the bar, so the pointer may stray sideways. Past
    // either end the last letter stays pressed.
    const QString letter = letterAtBar(event->position().y());
    if (!letter.isEmpty() && letter != pressedLetter_) {
        pressedLetter_ = letter;
        jumpTo(letter);
    }
}

void AzIndexList::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that began on the bar ends here and never taps a row, wherever the button is
    // released.
    if (!pressedLetter_.isEmpty()) {
        pressedLetter_.clear();
        viewport()->update();
        return;
    }
    const int row = rowAt(event->position() + QPointF(0, verticalScrollBar()->value()));
    const bool tapped = row >= 0 && row == pressedRow_;
    // Copied before the reset, since the members are cleared ahead of the callbacks, which may
    // replace the items.
    const int action = pressedAction_;
    pressedRow_ = -1;
    pressedAction_ = -1;
    viewport()->update();
    // The release must still be on the button that was pressed. value() gives an empty rectangle
    // if the row no longer has that action, and so no hit.
    if (tapped && action >= 0 && actionRects(row).value(action).contains(event->position())) {
        setCurrentRow(row);
        runAction(row, action);
        return;
    }
    if (tapped && onTap_) {
        setCurrentRow(row);
        onTap_(row);
    }
}

void AzIndexList::keyPressEvent(QKeyEvent *event)
{
    if (items().isEmpty())
        return LetterListView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The key is consumed even when there is nothing to tap, so it does not reach the base
        // view.
        if (focusedRow() >= 0 && onTap_)
            onTap_(focusedRow());
        return;
    case Qt::Key_Menu:
        openActionMenu(focusedRow());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The base view moves the current row; scrolling to it afterwards keeps it in sight.
        LetterListView::keyPressEvent(event);
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        viewport()->update();
        return;
    default:
        break;
    }
    const QString typed = event->text().toUpper();
    // Typing a letter jumps to its group, in lower case too. Ctrl and Alt combinations are left to
    // the base view, as are characters that head no group.
    if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && letters().contains(typed)) {
        jumpTo(typed);
        return;
    }
    LetterListView::keyPressEvent(event);
}

void AzIndexList::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A menu opened from the keyboard has no meaningful pointer position, so it belongs to the
    // focused row. A mouse position is in viewport coordinates and needs the scroll value added.
    const int row = event->reason() == QContextMenuEvent::Mouse
        ? rowAt(QPointF(event->pos()) + QPointF(0, verticalScrollBar()->value()))
        : focusedRow();
    if (row >= 0)
        setCurrentRow(row);
    openActionMenu(row);
}

QSize AzIndexList::sizeHint() const
{
    return QSize(320, 400);
}

/*
 * Shows rows grouped under letters, with avatars, ticks, second lines, round action buttons and a
 * letter bar at the side, and turns mouse and key input into callbacks. setRows fills the model
 * and then calls relayout, which stores each row's top in tops_; painting, hit tests and scrolling
 * take their geometry from there. Those positions are content coordinates, so the scroll value is
 * added to a mouse position and taken off when drawing. Row height depends on whether a subtitle
 * callback is set, so it belongs in place before setRows. paintEvent asks for the texts.
 */
#include "widgets/sheet/group_az_list.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/zy_image.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

constexpr int kActionSize = 32;
constexpr int kActionGap = 8;
constexpr qint64 kRowLongPressMs = 500;
constexpr int kDragDistance = 8;

QColor disc(const GroupAzRow &row)
{
    return row.discColor.isValid() ? row.discColor : QColor(0xFF2196F3);
}

} // namespace

QVariant GroupAzModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::AccessibleTextRole)
        return rows_.at(index.row()).title;
    return {};
}

// Compares a row with the one before it, not with all letters seen so far: letters A, A, B give
// headers at rows 0 and 2, while A, B, A would give three.
bool GroupAzModel::showsHeader(int row) const
{
    if (!headers_ || row < 0 || row >= rows_.size())
        return false;
    return row == 0 || rows_.at(row - 1).letter != rows_.at(row).letter;
}

void GroupAzModel::setRows(QList<GroupAzRow> rows, bool headers)
{
    if (headers != headers_) {
        // Every row gains or loses its header's room.
        headers_ = headers;
        PaintedCellsModel<GroupAzRow>::setRows(std::move(rows));
        return;
    }
    // The first test says whether two rows are the same record, the second whether they look the
    // same. The letter sits in the first because it decides the headers and with them the row
    // heights, which a repaint alone would not move.
    updateRows(
        std::move(rows),
        [](const GroupAzRow &now, const GroupAzRow &was) { return now.id == was.id && now.letter == was.letter; },
        [](const GroupAzRow &now, const GroupAzRow &was) {
            return now.title == was.title && now.icon == was.icon && now.defaultImage == was.defaultImage
                && now.discColor == was.discColor && now.ticked == was.ticked;
        });
}

GroupAzList::GroupAzList(QWidget *parent)
    : LetterListView(parent)
    , model_(new GroupAzModel(this))
{
    setModel(model_);
}

// The height the view gives a row, with its header above and the end room below; rowRect covers
// the middle part alone. A single one-line row with a header takes 56 + 30 + 8 = 94.
int GroupAzList::rowHeight(int row) const
{
    const int height = hasSecondLines() ? kTwoLineHeight : kRowHeight;
    const bool last = row + 1 >= rows().size();
    return height + (showsHeader(row) ? kHeaderHeight : 0) + (last ? kEndRoom : 0);
}

void GroupAzList::paintRow(QPainter *painter, const QStyleOptionViewItem &option, int i) const
{
    const GroupAzRow &row = rows().at(i);
    const bool header = showsHeader(i);
    // The view hands over the whole item, header included. Moving the rectangle down by
    // kHeaderHeight keeps the avatar, texts and buttons centred on the row proper.
    const QRectF r = rowRect(i).translated(0, option.rect.top() + (header ? kHeaderHeight : 0) - rowRect(i).top());
    const bool focused = (option.state & QStyle::State_HasFocus) && hasFocus();
    const QColor text = ZyContextExtensions::color87(this);
    const QColor secondary = ZyContextExtensions::color54(this);
    const QColor tint = ZyContextExtensions::tintColor(this);
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    QFont smallFont = font();
    smallFont.setPixelSize(12);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (header) {
        QFont headerFont = font();
        headerFont.setPixelSize(14);
        headerFont.setWeight(QFont::DemiBold);
        painter->setFont(headerFont);
        painter->setPen(secondary);
        painter->drawText(QRectF(16, r.top() - kHeaderHeight, r.width() - 16, kHeaderHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, row.letter);
    }
    if (i == hoveredRow() || i == pressedRow() || focused)
        painter->fillRect(r, ZyContextExtensions::color12(this));
    if (i == dragTarget())
        painter->fillRect(QRectF(r.left(), r.top() - 1, r.width(), 2), tint);
    if (focused) {
        painter->setPen(QPen(tint, 1.5));
        painter->drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
    }
    const QRectF avatar(16, r.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
    ZyImageOptions image;
    image.image = row.icon;
    image.defaultImage = row.defaultImage;
    image.text = row.title;
    image.textBackgroundColor = disc(row);
    image.width = kAvatar;
    image.height = kAvatar;
    ZyImage::paint(*painter, avatar, image);

    const QList<GroupAzAction> &actions = actions_;
    double right = r.right() - 12;
    const bool showActions = !actions.isEmpty() && (i == hoveredRow() || focused);
    // actionRect answers in viewport coordinates from the scroll value, while r follows
    // option.rect. The difference moves the buttons along with the row if the two do not agree.
    const double shift = r.top() - (rowRect(i).top() - verticalScrollBar()->value());
    if (showActions)
        right = actionRect(i, 0).translated(0, shift).left() - 8;
    if (row.ticked) {
        painter->setFont(AppIcons::font(20));
        painter->setPen(tint);
        const QRectF tick(right - 24, r.center().y() - 12, 24, 24);
        painter->drawText(tick, Qt::AlignCenter, AppIcons::glyph(AppIcon::check));
        right = tick.left() - 4;
    }
    const QString sub = subtitle(i);
    const double left = avatar.right() + 12;
    const QFontMetricsF titleMetrics(titleFont);
    painter->setFont(titleFont);
    painter->setPen(text);
    // The text, not the callback, decides between one and two lines here: a row whose second line
    // came back empty keeps its height and centres the title in it.
    if (sub.isEmpty()) {
        painter->drawText(QRectF(left, r.top(), right - left, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(row.title, Qt::ElideRight, right - left));
    } else {
        painter->drawText(QRectF(left, r.top() + 10, right - left, 24), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(row.title, Qt::ElideRight, right - left));
        painter->setFont(smallFont);
        painter->setPen(secondary);
        painter->drawText(QRectF(left, r.top() + 34, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(smallFont).elidedText(sub, Qt::ElideRight, right - left));
    }
    if (showActions) {
        for (int a = 0; a < actions.size(); ++a) {
            const QRectF button = actionRect(i, a).translated(0, shift);
            painter->setPen(Qt::NoPen);
            painter->setBrush(actions.at(a).color);
            painter->drawEllipse(button);
            painter->setFont(AppIcons::font(18));
            painter->setPen(Qt::white);
            painter->drawText(button, Qt::AlignCenter, AppIcons::glyph(actions.at(a).icon));
        }
    }
    painter->restore();
}

void GroupAzList::setRows(QList<GroupAzRow> rows, bool headers)
{
    // Read before the model changes, because a reset drops the view's current row.
    const int was = keyboardRow();
    model_->setRows(std::move(rows), headers);
    // One empty slot per row: the old texts belong to the old rows, and a slot without a value is
    // what makes askSubtitles ask.
    subtitles_ = QList<std::optional<QString>>(this->rows().size());
    // Puts the keyboard back at the same position, not on the same record. From row 7 in a list
    // now 5 long it goes to 4, and -1 stays -1, so no row gets the keyboard by itself.
    if (keyboardRow() != was)
        setCurrentRow(this->rows().isEmpty() ? -1 : std::clamp(was, -1, int(this->rows().size()) - 1));
    hovered_ = -1;
    pressed_ = -1;
    relayout();
}

int GroupAzList::keyboardRow() const
{
    return currentRow();
}

void GroupAzList::refreshSubtitles()
{
    subtitles_ = QList<std::optional<QString>>(rows().size());
    viewport()->update();
}

QStringList GroupAzList::letters() const
{
    QStringList found;
    for (const GroupAzRow &row : rows()) {
        if (!found.contains(row.letter))
            found.append(row.letter);
    }
    // Sorted by character code, not by row order, so '#' comes before 'A' in the bar even if its
    // rows stand last.
    std::sort(found.begin(), found.end());
    return found;
}

// Walks the rows once, adding up heights; it must use the same sizes as rowHeight, or painting and
// hit tests drift apart. For one-line rows A, A, B with headers the tops are 30, 86 and 172 and
// the content is 236 high, with 8 of end room.
void GroupAzList::relayout()
{
    tops_.clear();
    const double rowHeight = hasSecondLines() ? kTwoLineHeight : kRowHeight;
    double y = 0;
    for (int i = 0; i < rows().size(); ++i) {
        if (showsHeader(i))
            y += kHeaderHeight;
        tops_.append(y);
        y += rowHeight;
    }
    contentHeight_ = y + kEndRoom;
    // The rows are placed and the scroll range set now, so that a scroll
    // right after new rows lands where asked.
    doItemsLayout();
    updateGeometry();
    viewport()->update();
}

void GroupAzList::updateGeometries()
{
    LetterListView::updateGeometries();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(kRowHeight / 2);
}

// The row without its header, in content coordinates, narrowed by the index bar when there is one.
// A row outside tops_ gives a null rectangle, which ensureVisible tests for.
QRectF GroupAzList::rowRect(int row) const
{
    if (row < 0 || row >= tops_.size())
        return {};
    const double right = model_->headers() ? kBarWidth : 0;
    return QRectF(0, tops_.at(row), viewport()->width() - right, hasSecondLines() ? kTwoLineHeight : kRowHeight);
}

// Const because it runs while painting, and subtitles_ is mutable for that. A slot holding an
// empty string counts as asked, so rows without a second line are not asked about again on each
// paint.
void GroupAzList::askSubtitles(const QList<int> &rows) const
{
    QList<int> missing;
    for (const int row : rows) {
        if (row >= 0 && row < subtitles_.size() && !subtitles_.at(row).has_value())
            missing.append(row);
    }
    if (missing.isEmpty())
        return;
    if (subtitlesOf) {
        const QStringList texts = subtitlesOf(missing);
        for (int i = 0; i < missing.size(); ++i)
            subtitles_[missing.at(i)] = texts.value(i);
    } else if (subtitleOf) {
        for (const int row : std::as_const(missing))
            subtitles_[row] = subtitleOf(row);
    }
}

QList<int> GroupAzList::visibleRows() const
{
    QList<int> shown;
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    for (int i = 0; i < tops_.size(); ++i) {
        const QRectF r = rowRect(i);
        if (r.bottom() > top && r.top() < bottom)
            shown.append(i);
    }
    return shown;
}

// Gives -1 over a header and below the last row. The bottom edge is excluded, so the shared y of
// two adjoining rows belongs to the lower one.
int GroupAzList::rowAt(double contentY) const
{
    for (int i = 0; i < tops_.size(); ++i) {
        const QRectF r = rowRect(i);
        if (contentY >= r.top() && contentY < r.bottom())
            return i;
    }
    return -1;
}

QRectF GroupAzList::actionRect(int row, int action) const
{
    const QRectF r = rowRect(row).translated(0, -verticalScrollBar()->value());
    const int count = int(actions_.size());
    // Buttons are counted from the right edge, so the last action sits outermost. With r.right()
    // at 338 and two actions, action 1 spans 294 to 326 and action 0 spans 254 to 286.
    const double right = r.right() - 12 - (count - 1 - action) * (kActionSize + kActionGap);
    return QRectF(right - kActionSize, r.center().y() - kActionSize / 2.0, kActionSize, kActionSize);
}

QString GroupAzList::letterAtBar(double y) const
{
    const QStringList shown = letters();
    if (shown.isEmpty())
        return {};
    // Must match the cell and top that paintEvent uses, or a press lands on another letter than
    // the one drawn. Ten letters in a height of 400 get cells of 18 starting at 110, so y = 150
    // gives index 2.
    const double cell = std::min(18.0, double(viewport()->height()) / shown.size());
    const double top = (viewport()->height() - cell * shown.size()) / 2;
    const int index = int((y - top) / cell);
    if (index < 0 || index >= shown.size())
        return {};
    return shown.at(index);
}

void GroupAzList::jumpTo(const QString &letter)
{
    for (int i = 0; i < rows().size(); ++i) {
        if (rows().at(i).letter == letter) {
            // Scrolls before the keyboard row moves: the row is then in view and ensureVisible has
            // nothing left to do, so the header stays at the top as far as the scroll range
            // allows. A top of 172 with a header scrolls to 142.
            verticalScrollBar()->setValue(int(tops_.at(i) - (showsHeader(i) ? kHeaderHeight : 0)));
            setKeyboardRow(i);
            return;
        }
    }
}

void GroupAzList::setKeyboardRow(int row)
{
    setCurrentRow(rows().isEmpty() ? -1 : std::clamp(row, 0, int(rows().size()) - 1));
    ensureVisible(keyboardRow());
    viewport()->update();
}

void GroupAzList::ensureVisible(int row)
{
    const QRectF r = rowRect(row);
    if (r.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    if (r.top() < bar->value())
        bar->setValue(int(r.top() - (showsHeader(row) ? kHeaderHeight : 0)));
    else if (r.bottom() > bar->value() + viewport()->height())
        bar->setValue(int(r.bottom() - viewport()->height()));
}

void GroupAzList::runAction(int row, int action)
{
    if (row >= 0 && row < rows().size() && action >= 0 && action < actions_.size() && onAction)
        onAction(row, action);
}

QSize GroupAzList::sizeHint() const
{
    return QSize(360, int(std::min(contentHeight_, 600.0)));
}

void GroupAzList::paintEvent(QPaintEvent *event)
{
    // The second lines of the rows about to show, asked together; then the
    // rows Qt's view asks the delegate for, and the index bar over them.
    askSubtitles(visibleRows());
    LetterListView::paintEvent(event);
    if (!model_->headers())
        return;
    const QStringList shown = letters();
    if (shown.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const double cell = std::min(18.0, double(viewport()->height()) / shown.size());
    const double top = (viewport()->height() - cell * shown.size()) / 2;
    QFont barFont = font();
    barFont.setPixelSize(12);
    painter.setFont(barFont);
    for (int i = 0; i < shown.size(); ++i) {
        const QRectF letterCell(viewport()->width() - kBarWidth, top + i * cell, kBarWidth, cell);
        if (shown.at(i) == pressedLetter_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFF4CAF50));
            const double d = std::min(cell, 18.0);
            painter.drawEllipse(QRectF(letterCell.center().x() - d / 2, letterCell.center().y() - d / 2, d, d));
            painter.setPen(Qt::white);
        } else {
            painter.setPen(QColor(0xFF666666));
        }
        painter.drawText(letterCell, Qt::AlignCenter, shown.at(i));
    }
    if (!pressedLetter_.isEmpty()) {
        const int index = int(shown.indexOf(pressedLetter_));
        const QRectF bubble(viewport()->width() - kBarWidth - 20 - 60, top + index * cell + cell / 2 - 25, 60, 50);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawRoundedRect(bubble, 25, 25);
        QFont bubbleFont = font();
        bubbleFont.setPixelSize(24);
        painter.setFont(bubbleFont);
        painter.setPen(Qt::white);
        painter.drawText(bubble, Qt::AlignCenter, pressedLetter_);
    }
}

void GroupAzList::resizeEvent(QResizeEvent *event)
{
    LetterListView::resizeEvent(event);
    relayout();
}

void GroupAzList::focusInEvent(QFocusEvent *event)
{
    // The keyboard's row stays where it was (none until an arrow is
    // pressed) instead of Qt's view making the first row current.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void GroupAzList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Left presses are not passed on to the view, so its own selection and dragging do not start;
    // the row becomes current in mouseReleaseEvent, for a tap or a long press.
    const QPointF point = event->position();
    if (model_->headers() && point.x() >= viewport()->width() - kBarWidth) {
        pressedLetter_ = letterAtBar(point.y());
        if (!pressedLetter_.isEmpty())
            jumpTo(pressedLetter_);
        viewport()->update();
        return;
    }
    pressed_ = rowAt(point.y() + verticalScrollBar()->value());
    pressPoint_ = point;
    pressTime_ = QDateTime::currentMSecsSinceEpoch();
    dragging_ = false;
    viewport()->update();
}

void GroupAzList::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // While a letter is held only the height of the pointer matters, so it may drift off the bar
    // sideways. Beyond the ends of the bar the last letter stays.
    if (!pressedLetter_.isEmpty()) {
        const QString letter = letterAtBar(point.y());
        if (!letter.isEmpty() && letter != pressedLetter_) {
            pressedLetter_ = letter;
            jumpTo(letter);
        }
        viewport()->update();
        return;
    }
    const int row = rowAt(point.y() + verticalScrollBar()->value());
    if (pressed_ >= 0 && reorderable_ && (event->buttons() & Qt::LeftButton)
        && std::abs(point.y() - pressPoint_.y()) > kDragDistance) {
        dragging_ = true;
        // The target is the row to insert before, so a point over no row gives rows().size(), the
        // place after the last one.
        dragTarget_ = row < 0 ? int(rows().size()) : row;
    }
    if (row != hovered_) {
        hovered_ = row;
    }
    viewport()->update();
}

void GroupAzList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    if (!pressedLetter_.isEmpty()) {
        pressedLetter_.clear();
        viewport()->update();
        return;
    }
    // pressed_ and dragging_ are cleared before a callback runs, so that one which refills the
    // list or opens a dialog does not leave a press behind.
    const int pressed = std::exchange(pressed_, -1);
    const QPointF point = event->position();
    const int row = rowAt(point.y() + verticalScrollBar()->value());
    if (std::exchange(dragging_, false)) {
        if (pressed >= 0 && dragTarget_ >= 0 && dragTarget_ != pressed && onReorder)
            onReorder(pressed, dragTarget_);
        dragTarget_ = -1;
        viewport()->update();
        return;
    }
    viewport()->update();
    if (row < 0 || row != pressed)
        return;
    // Buttons come before the tap: hitting one runs its action and leaves the current row as it
    // was.
    if (!actions_.isEmpty() && row == hovered_) {
        for (int a = 0; a < actions_.size(); ++a) {
            if (actionRect(row, a).contains(point)) {
                runAction(row, a);
                return;
            }
        }
    }
    setCurrentRow(row);
    // The time is checked on release, so nothing is reported while the button is held. Without
    // onLongPress a long hold falls through to onTap.
    if (QDateTime::currentMSecsSinceEpoch() - pressTime_ >= kRowLongPressMs && onLongPress) {
        onLongPress(row);
        return;
    }
    if (onTap)
        onTap(row);
}

void GroupAzList::keyPressEvent(QKeyEvent *event)
{
    const int count = int(rows().size());
    if (count == 0)
        return QAbstractScrollArea::keyPressEvent(event);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int focused = keyboardRow();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const int next = std::clamp(focused < 0 ? 0 : focused + step, 0, count - 1);
        // Moving row 2 down reports (2, 4), to go before row 4; moving it up reports (2, 1). At
        // either end next equals focused and nothing is reported.
        if (ctrl && reorderable_ && focused >= 0 && next != focused && onReorder) {
            // The new place counted with the row still in its old one.
            setCurrentRow(next);
            onReorder(focused, step > 0 ? next + 1 : next);
            return;
        }
        setKeyboardRow(next);
        return;
    }
    case Qt::Key_Home:
        setKeyboardRow(0);
        return;
    case Qt::Key_End:
        setKeyboardRow(count - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused >= 0 && onTap)
            onTap(focused);
        return;
    case Qt::Key_Delete:
        // Delete stands for the last action, the outermost button.
        if (focused >= 0 && !actions_.isEmpty())
            runAction(focused, int(actions_.size()) - 1);
        return;
    case Qt::Key_Menu:
        if (focused >= 0)
            openMenu(focused, viewport()->mapToGlobal(rowRect(focused).center().toPoint()));
        return;
    default:
        break;
    }
    // Reached by keys the switch did not take. Upper case lets a typed 'b' find the group 'B'; a
    // letter with no group goes on to the base class.
    const QString typed = event->text().toUpper();
    if (model_->headers() && typed.size() == 1 && letters().contains(typed)) {
        jumpTo(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void GroupAzList::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos().y() + verticalScrollBar()->value());
    if (row >= 0)
        openMenu(row, event->globalPos());
}

void GroupAzList::openMenu(int row, const QPoint &globalPos)
{
    if (actions_.isEmpty())
        return;
    QMenu menu(this);
    for (int a = 0; a < actions_.size(); ++a) {
        QAction *entry = menu.addAction(actions_.at(a).label);
        entry->setData(a);
    }
    // exec waits in its own event loop and gives null when the menu is dismissed. The list may
    // change meanwhile, and runAction checks that the row is still in range.
    if (QAction *chosen = menu.exec(globalPos))
        runAction(row, chosen->data().toInt());
}

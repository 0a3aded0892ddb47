/*
 * Shows the reimbursement projects as one list of painted rows. setGroups() is the way in: the
 * model turns the new projects into a reset, into removed rows or into changes in place, and the
 * list then lays out again and puts the keyboard back on its project. The delegate keeps no state
 * and asks the list for sizes, faces and buttons. Row heights are measured on demand and cached in
 * the model, so whatever alters the font or the texts has to drop them before the next layout.
 */
#include "features/functions/reimburse/reimburse_group_list.h"

#include "app/app_theme.h"
#include "widgets/image_loader.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

ReimburseGroupModel::ReimburseGroupModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ReimburseGroupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

// Only texts are served here; the delegate takes the face straight from faceAt(), so painting
// needs no role.
QVariant ReimburseGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return faceAt(index.row()).name();
    case Qt::AccessibleDescriptionRole:
        return faceAt(index.row()).description();
    default:
        return {};
    }
}

// Also returns true after a reset, where no height has been measured yet, so the caller lays out
// the rows in that case too.
bool ReimburseGroupModel::setGroups(const QList<ReimburseGroup> &groups, int style, const QFont &base)
{
    const auto idOf = [](const ReimburseGroup &group) { return group.bean.cmgid.value_or(0); };
    // The projects that stay, in their old order: those gone leave as removed
    // rows, unless the order changed or others came.
    QHash<qint64, int> staying;
    for (int index = 0; index < groups.size(); ++index)
        staying.insert(idOf(groups.at(index)), index);
    // Two projects with the same id, or two without one (both count as 0), share one entry in the
    // map. The sizes then differ and the rows are reset, as ids could not tell them apart.
    bool keepsOrder = staying.size() == groups.size();
    int next = 0;
    for (const Row &row : std::as_const(rows_)) {
        const auto found = staying.constFind(idOf(row.group));
        if (found == staying.cend())
            continue;
        // `next` counts the kept rows and must equal each one's new place. Old 1, 2, 3 and new 1,
        // 3: project 1 is at 0, 2 is skipped, 3 is at 1, so the order holds. With new 3, 1,
        // project 1 is found at 1 instead of 0 and the rows are reset.
        keepsOrder = keepsOrder && *found == next;
        ++next;
    }
    // Catches projects that were added: old 1, 2 and new 1, 2, 4 leave `next` at 2 against a size
    // of 3.
    keepsOrder = keepsOrder && next == groups.size();
    if (!keepsOrder) {
        beginResetModel();
        rows_.clear();
        rows_.reserve(groups.size());
        for (const ReimburseGroup &group : groups)
            rows_.append(Row {group, ReimburseGroupFace::of(group, style), std::nullopt});
        endResetModel();
        return true;
    }
    // Runs from the end so that a removal does not shift the rows still to be looked at. Each one
    // is announced singly, as the rows that leave need not be neighbours.
    for (int index = int(rows_.size()) - 1; index >= 0; --index) {
        if (staying.contains(idOf(rows_.at(index).group)))
            continue;
        beginRemoveRows({}, index, index);
        rows_.removeAt(index);
        endRemoveRows();
    }
    bool heightsChanged = false;
    // The removals have to be done by now: only then does rows_ match `groups` place by place, so
    // that one index means the same project in both.
    for (int index = 0; index < rows_.size(); ++index) {
        Row &row = rows_[index];
        ReimburseGroupFace face = ReimburseGroupFace::of(groups.at(index), style);
        // Taken over even when the face is equal, because the action and open callbacks receive
        // the whole group and not just what is painted.
        row.group = groups.at(index);
        if (face == row.face)
            continue;
        row.face = std::move(face);
        // Only a height that was measured before can have changed for the layout. Once one change
        // is found, the || skips measuring further rows; theirs stay empty until heightAt() is
        // asked.
        if (row.height) {
            const int before = *row.height;
            row.height.reset();
            heightsChanged = heightsChanged || heightAt(index, base) != before;
        }
        emit dataChanged(this->index(index), this->index(index));
    }
    return heightsChanged;
}

// Rows without an id compare as 0, so 0 is no usable key for a lookup.
int ReimburseGroupModel::rowOf(qint64 cmgid) const
{
    for (int index = 0; index < rows_.size(); ++index)
        if (rows_.at(index).group.bean.cmgid.value_or(0) == cmgid)
            return index;
    return -1;
}

// The first `base` decides the cached value; a later call with another font gets the old height
// until forgetHeights() or a changed face clears it.
int ReimburseGroupModel::heightAt(int row, const QFont &base) const
{
    const Row &shown = rows_.at(row);
    if (!shown.height)
        shown.height = shown.face.sizeHint(base).height();
    return *shown.height;
}

void ReimburseGroupModel::forgetHeights()
{
    for (const Row &row : std::as_const(rows_))
        row.height.reset();
}

ReimburseGroupDelegate::ReimburseGroupDelegate(ReimburseGroupList *list)
    : QAbstractItemDelegate(list)
    , list_(list)
{
}

// Includes the gap below the row, as rowsHeight() does; the two sums have to agree or the list's
// height would not fit its rows.
QSize ReimburseGroupDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), list_->rowHeight(index.row()) + list_->rowGapAfter(index.row()));
}

void ReimburseGroupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    Q_UNUSED(option);
    const int row = index.row();
    // The keyboard's ring lies under the row's parts, as a swipe cell draws it.
    list_->paintRowRing(*painter, row);
    // An open row's face gives way for its buttons: its figures at the end
    // stay in view beside them.
    const QRect shown = list_->rowRect(row);
    // With a row 400 wide and slid open by 120, the face is painted 280 wide from the same left
    // edge.
    list_->groups().faceAt(row).paint(*painter, shown.adjusted(0, 0, -list_->slideOf(row), 0), list_);
    list_->paintActions(*painter, row);
}

ReimburseGroupList::ReimburseGroupList(QWidget *parent)
    : SwipeListView(parent)
    , model_(new ReimburseGroupModel(this))
{
    setObjectName(QStringLiteral("reimburseGroupList"));
    // A row whose height changed has the rows laid out again by setGroups().
    setChangesKeepRowHeights(true);
    // A list without rows takes no focus; setGroups() turns focus on once there are projects.
    setFocusPolicy(Qt::NoFocus);
    setRows(model_, new ReimburseGroupDelegate(this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { relayoutRows(); });
    // A web logo shows once it arrives; only rows in view ask for theirs.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { viewport()->update(); });
    // The colours are read as the rows paint.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { viewport()->update(); });
}

ReimburseGroupList::~ReimburseGroupList() = default;

void ReimburseGroupList::setGroups(const QList<ReimburseGroup> &groups, int style)
{
    const int rowsBefore = count();
    // Remembered by id before the model changes, since the row number may mean another project
    // afterwards. 0 stands for no current row or a project without an id, and then nothing is
    // restored.
    const qint64 current = currentRow() >= 0 ? groupAt(currentRow()).bean.cmgid.value_or(0) : 0;
    const int part = focusedAction();
    // A row whose height changed (its figures came or went) moves the rows
    // under it; any other change repaints its row alone.
    if (model_->setGroups(groups, style, font()))
        relayoutRows();
    // The keyboard stays on its project (and part) wherever it went.
    if (current != 0 && (currentRow() < 0 || groupAt(currentRow()).bean.cmgid.value_or(0) != current)) {
        // If the project is gone, the keyboard stays at its current row number, limited to the
        // last row, and no button is focused. With no rows left, count() - 1 gives -1, which is no
        // row.
        const int again = rowOf(current);
        setCurrentRow(again >= 0 ? again : std::min(count() - 1, currentRow()), again >= 0 ? part : -1);
    }
    setFocusPolicy(groups.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    // The vertical size policy is fixed, so the surrounding layout has to be told to ask for the
    // size again.
    if (count() != rowsBefore)
        updateGeometry();
}

int ReimburseGroupList::rowHeight(int row) const
{
    return model_->heightAt(row, font());
}

int ReimburseGroupList::rowsHeight(int width) const
{
    Q_UNUSED(width);
    int height = 0;
    for (int row = 0; row < count(); ++row)
        height += rowHeight(row) + rowGapAfter(row);
    return height;
}

// Without an installed callback, or for a row outside the list, there are no buttons.
QList<SwipeCellAction> ReimburseGroupList::actionsAt(int row) const
{
    if (row < 0 || row >= count() || !actionsOf_)
        return {};
    return actionsOf_(groupAt(row));
}

void ReimburseGroupList::open(int row)
{
    if (row < 0 || row >= count())
        return;
    if (onOpen_)
        onOpen_(groupAt(row));
    else
        openReimburseGroup(this, groupAt(row));
}

void ReimburseGroupList::keyPressEvent(QKeyEvent *event)
{
    const int current = currentRow();
    if (current >= 0 && onMove_ && (event->modifiers() & Qt::ControlModifier)
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->accept();
        // `to` names the place before which the row goes, counted with the row still in the list.
        // Down from row 3 therefore gives 5, behind row 4; 4 would leave it where it is. The ends
        // are not clipped: Up on row 0 passes -1, which the callback has to expect.
        onMove_(current, event->key() == Qt::Key_Up ? current - 1 : current + 2);
        return;
    }
    SwipeListView::keyPressEvent(event);
}

bool ReimburseGroupList::event(QEvent *event)
{
    // Both changes can alter the measured heights, so the cache is emptied before the new layout;
    // the other way round, the layout would use the old values.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        model_->forgetHeights();
        relayoutRows();
    }
    return SwipeListView::event(event);
}

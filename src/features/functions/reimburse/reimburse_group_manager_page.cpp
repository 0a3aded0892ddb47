/*
 * Shows the reimbursement projects, either the active ones or the archived ones, and lets the user
 * reorder, edit, archive or disband them. The row operations change stored data and leave the
 * widgets alone; CommonGroupManager's changed signal then runs rebuild, which reads the projects
 * again. Outside edit mode a ReimburseGroupList draws the rows, while in edit mode the page makes
 * one widget per project with its own controls. Row numbers count positions in shownGroups, and
 * drags, keys and moveRow all rely on that order.
 */
#include "features/functions/reimburse/reimburse_group_manager_page.h"

#include "widgets/swipe_action_cell.h"

#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/reimburse/reimburse_group_card.h"
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "features/functions/reimburse/reimburse_group_list.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/press_feedback.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// Builds the widgets that last as long as the page; rebuild later shows, hides or fills them. On
// the archived page editToggle_, editGlyph_, create_, archivedLink_ and addButton_ stay null,
// which is why the other methods test them before use.
ReimburseGroupManagerPage::ReimburseGroupManagerPage(bool archivedOnly, QWidget *parent)
    : QWidget(parent)
    , archivedOnly_(archivedOnly)
{
    setObjectName(archivedOnly ? QStringLiteral("archivedReimburseGroups") : QStringLiteral("reimburseGroupManager"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(translate(archivedOnly ? QStringLiteral("已归档报销项目") : QStringLiteral("报销项目管理")));
    QFont font = title->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    if (!archivedOnly) {
        editGlyph_ = new QLabel(AppIcons::glyph(AppIcon::edit));
        editGlyph_->setFont(AppIcons::font(20));
        editToggle_ = new ZyTextButton(editGlyph_, [this] { setEditing(!editing_); });
        editToggle_->setObjectName(QStringLiteral("reimburseGroupsEdit"));
        editToggle_->setAccessibleName(translate(QStringLiteral("编辑")));
        titleRow->addWidget(editToggle_);
    }
    layout->addLayout(titleRow);
    if (archivedOnly) {
        TipView::Options tip;
        tip.dismissKey = QStringLiteral("reimburse_manager_tip");
        auto *band = new TipView(translate(QStringLiteral("侧滑可取消归档")), tip);
        band->setObjectName(QStringLiteral("reimburseArchivedTip"));
        layout->addWidget(band);
    }
    auto *content = new QWidget;
    // The column runs from the empty text through the create button, the list and the archived
    // link to a stretch. rebuild looks up list_ in it and puts the edit rows right after, so the
    // list has to stay in this column.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    empty_ = new QLabel(archivedOnly_ ? translate(QStringLiteral("暂无数据"))
                                      : translate(QStringLiteral("你还没有报销项目，点击下方按钮添加吧~")));
    empty_->setObjectName(QStringLiteral("reimburseGroupsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    column_->addWidget(empty_);
    if (!archivedOnly_) {
        auto *create = new QPushButton(translate(QStringLiteral("创建报销项目")));
        create->setObjectName(QStringLiteral("reimburseGroupsCreate"));
        connect(create, &QPushButton::clicked, this, [this] { onAddTap(); });
        column_->addWidget(create, 0, Qt::AlignHCenter);
        create_ = create;
    }
    // A layout's spacing() is negative when the style gives no single value for it, so in that
    // case the style is asked for the vertical spacing between two default controls.
    list_ = new ReimburseGroupList;
    // The rows stand apart as the column's widgets do.
    list_->setRowGap(column_->spacing() >= 0
                         ? column_->spacing()
                         : content->style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType,
                                                           Qt::Vertical, nullptr, content));
    // Index 0 is the disband action, which rowActions puts first for active projects. The archived
    // page's one action brings a project back, so it gets -1 here.
    list_->setDeleteAction(archivedOnly_ ? -1 : 0);
    list_->setActionsOf([this](const ReimburseGroup &group) { return rowActions(group); });
    if (!archivedOnly_)
        list_->setOnMove([this](int row, int to) { moveRow(row, to); });
    column_->addWidget(list_);
    if (!archivedOnly_) {
        auto *link = new QPushButton(translate(QStringLiteral("查看已归档的报销项目 >")));
        link->setObjectName(QStringLiteral("reimburseArchivedGroupsLink"));
        link->setFlat(true);
        // Opens this same class in its archived mode, as a dialog over the active page.
        connect(link, &QPushButton::clicked, this, [this] { show(this, true); });
        column_->addWidget(link);
        archivedLink_ = link;
    }
    // The stretch takes the height left over, so a few rows stay at the top instead of spreading
    // over the page.
    column_->addStretch(1);
    layout->addWidget(PageKit::plainScroll(content), 1);
    connect(&CommonGroupManager::instance().observableGroups(), &ObservableBase::changed, this, [this] { rebuild(); });
    if (!archivedOnly) {
        // The button is a child of the page and lies in no layout; resizeEvent gives it its place.
        addButton_ = new ZyFloatingActionButton(AppIcon::add, [this] { onAddTap(); }, {}, this);
        addButton_->setObjectName(QStringLiteral("reimburseGroupsAdd"));
        addButton_->setAccessibleName(translate(QStringLiteral("创建报销项目")));
    }
    setMinimumSize(420, 420);
    // Comes last because rebuild touches the list, the empty text and the optional buttons made
    // above.
    rebuild();
}

// Keeps the floating button 20 pixels from the right and bottom edges. With a page of 420 by 420
// and a size hint of 56 by 56 it lands at 344, 344. It is raised because the scroll area fills the
// same corner.
void ReimburseGroupManagerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (addButton_) {
        const QSize size = addButton_->sizeHint();
        addButton_->setGeometry(width() - size.width() - 20, height() - size.height() - 20, size.width(),
                                size.height());
        addButton_->raise();
    }
}

// Switches between the drawn list and the edit rows by way of rebuild. Setting the value it
// already has returns early and so spares the rows a rebuild.
void ReimburseGroupManagerPage::setEditing(bool editing)
{
    if (editing_ == editing)
        return;
    editing_ = editing;
    if (editGlyph_)
        editGlyph_->setText(AppIcons::glyph(editing ? AppIcon::close : AppIcon::edit));
    rebuild();
}

// The sheet runs on as a coroutine after this returns, so dropping the task does not cancel it.
// Nothing is done with a result here, as a new project reaches the page through the manager's
// changed signal.
void ReimburseGroupManagerPage::onAddTap()
{
    QCoro::Task<> opening = ReimburseGroupEditSheet::show(this);
    Q_UNUSED(opening);
}

// A project counts as archived when del is 1, and the page keeps those that match its mode. The
// order of the manager is preserved, and positions in this result are what moveRow takes as
// indices.
QList<CommonGroupBean> ReimburseGroupManagerPage::shownGroups() const
{
    QList<CommonGroupBean> shown;
    for (const CommonGroupBean &group : CommonGroupManager::instance().reimburseGroups()) {
        if ((group.del == 1) == archivedOnly_)
            shown.append(group);
    }
    return shown;
}

// Reads the projects again and sets the visibility of all that depends on them. The list is filled
// anew and the edit rows are made from scratch, so no row keeps an index from before a reorder.
void ReimburseGroupManagerPage::rebuild()
{
    const QString focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    // The rows leave the layout now but are deleted later, since rebuild can run from within a
    // click on one of their own buttons, for example when archiving from the row's menu sets off
    // the changed signal.
    for (QWidget *row : std::as_const(editRows_)) {
        column_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    editRows_.clear();
    // The position in this list becomes the row's index, which moveRow applies to shownGroups(),
    // so both must have the same order.
    const QList<ReimburseGroup> groups = ReimburseController::getGroupStatsList(shownGroups());
    empty_->setVisible(groups.isEmpty());
    if (create_)
        create_->setVisible(groups.isEmpty());
    // The rows while editing carry their own controls; otherwise the list
    // draws them.
    const bool editRows = editing_ && !archivedOnly_;
    // In edit mode the list is emptied as well as hidden, so a project is not held by both the
    // list and an edit row.
    list_->setGroups(editRows ? QList<ReimburseGroup>() : groups);
    list_->setVisible(!editRows && !groups.isEmpty());
    if (editRows) {
        // The edit rows follow the list: with the empty text at 0, the create button at 1 and the
        // list at 2, they go in at 3, 4, 5 and so on, before the archived link.
        int at = column_->indexOf(list_) + 1;
        for (int i = 0; i < groups.size(); ++i) {
            QWidget *shown = row(groups.at(i), i);
            editRows_.append(shown);
            column_->insertWidget(at++, shown);
        }
    }
    // Archived projects are looked for in the manager's full list, because shownGroups has already
    // dropped them on the active page.
    bool hasArchived = false;
    const QList<CommonGroupBean> all = CommonGroupManager::instance().reimburseGroups();
    for (const CommonGroupBean &group : all)
        hasArchived = hasArchived || group.del == 1;
    if (editToggle_)
        editToggle_->setVisible(!all.isEmpty());
    if (archivedLink_)
        archivedLink_->setVisible(hasArchived);
    if (!focused.isEmpty() && editRows) {
        if (auto *again = findChild<QWidget *>(focused))
            again->setFocus();
    }
}

QList<SwipeCellAction> ReimburseGroupManagerPage::rowActions(const ReimburseGroup &group)
{
    // The row's actions lie behind it: shown by the keyboard on the row, by a
    // drag to the left and in its context menu. They run after the press, as
    // they set the rows again.
    if (archivedOnly_)
        return {reimburseArchiveAction(group, false, true)};
    QPointer<ReimburseGroupManagerPage> self(this);
    SwipeCellAction disband;
    disband.icon = AppIcon::deleteIcon;
    disband.color = QColor(0xFFF44336);
    disband.label = translate(QStringLiteral("解散"));
    disband.onPress = [self, group] {
        QTimer::singleShot(0, self, [self, group] {
            if (!self)
                return;
            QCoro::Task<bool> asking = onDelete(self, group);
            Q_UNUSED(asking);
        });
    };
    return {disband, reimburseArchiveAction(group, true, false)};
}

// Serves the remove button of edit mode, where the list and its swipe actions are hidden. An entry
// that the page's mode does not offer keeps a null pointer.
void ReimburseGroupManagerPage::openRowActions(QWidget *anchor, const ReimburseGroup &group, const QPoint &global)
{
    // The row's swipe actions, as a menu.
    QPointer<ReimburseGroupManagerPage> self(this);
    QMenu menu(anchor);
    QAction *disband = nullptr;
    QAction *archive = nullptr;
    QAction *unarchive = nullptr;
    if (archivedOnly_) {
        unarchive = menu.addAction(translate(QStringLiteral("取消归档")));
    } else {
        disband = menu.addAction(translate(QStringLiteral("解散")));
        archive = menu.addAction(translate(QStringLiteral("归档")));
    }
    QAction *chosen = menu.exec(global);
    ReimburseGroup changed = group;
    // exec returns null when the menu is dismissed, and the entries not offered are null too.
    // Without the test of chosen, a dismissal on the active page would equal the null unarchive
    // and run that branch.
    if (chosen && chosen == archive) {
        ReimburseController::archiveGroup(changed);
    } else if (chosen && chosen == unarchive) {
        PressFeedback::playClickSound();
        ReimburseController::unarchiveGroup(changed);
    } else if (chosen && chosen == disband && self) {
        QCoro::Task<bool> asking = onDelete(self, group);
        Q_UNUSED(asking);
    }
}

// Builds one edit row and returns it without a parent; the caller's insertWidget gives it one. The
// index is stored as a property on the card for keys and drop targets, and on the handle for drag
// starts, and it holds until the next rebuild.
QWidget *ReimburseGroupManagerPage::row(const ReimburseGroup &group, int index)
{
    const qint64 id = group.bean.cmgid.value_or(-1);
    auto *card = new ReimburseGroupCard(group, 0);
    card->setObjectName(QStringLiteral("reimburseGroupRow_%1").arg(id));
    card->setProperty("reimburseRowIndex", index);
    // Sends the card's key presses to eventFilter, which handles moving and disbanding.
    card->installEventFilter(this);
    QPointer<ReimburseGroupManagerPage> self(this);
    card->setTapEnabled(false);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("reimburseGroupEditRow_%1").arg(id));
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    // Makes a text button around an icon glyph. An invalid colour, as the edit button passes,
    // leaves the palette's own text colour in place.
    const auto glyphButton
        = [](AppIcon icon, const QString &key, const QString &name, QColor colour, std::function<void()> onTap) {
              auto *glyph = new QLabel(AppIcons::glyph(icon));
              glyph->setFont(AppIcons::font(20));
              QPalette palette = glyph->palette();
              if (colour.isValid())
                  palette.setColor(QPalette::WindowText, colour);
              glyph->setPalette(palette);
              auto *button = new ZyTextButton(glyph, std::move(onTap));
              button->setObjectName(key);
              button->setAccessibleName(name);
              return button;
          };
    QWidget *remove = nullptr;
    // Opens the menu at the lower left corner of the whole row, not at the button, so it reads as
    // belonging to the project.
    remove = glyphButton(AppIcon::removeCircle, QStringLiteral("reimburseGroupRemove_%1").arg(id),
                         translate(QStringLiteral("解散")), QColor(0xFFF44336), [self, group, holder] {
                             if (self)
                                 self->openRowActions(holder, group, holder->mapToGlobal(QPoint(0, holder->height())));
                         });
    line->addWidget(remove);
    line->addWidget(card, 1);
    line->addWidget(glyphButton(AppIcon::edit, QStringLiteral("reimburseGroupEditOne_%1").arg(id),
                                translate(QStringLiteral("编辑")), QColor(), [self, group] {
                                    if (self) {
                                        QCoro::Task<> editing = ReimburseGroupEditSheet::show(self, group.bean);
                                        Q_UNUSED(editing);
                                    }
                                }));
    auto *handle = new QLabel(AppIcons::glyph(AppIcon::dragHandle));
    handle->setObjectName(QStringLiteral("reimburseGroupDrag_%1").arg(id));
    handle->setFont(AppIcons::font(20));
    handle->setCursor(Qt::SizeVerCursor);
    handle->setProperty("reimburseDragIndex", index);
    // The label has no drag handling of its own; the press and release are picked up in
    // eventFilter.
    handle->installEventFilter(this);
    line->addWidget(handle);
    return holder;
}

// Finds the row under a screen position by height alone, so a drop anywhere across the row counts.
// A row with its top at 300 and a height of 60 covers 300 to 359. Returns -1 over widgets that are
// no edit row and outside the rows.
int ReimburseGroupManagerPage::rowIndexAt(const QPoint &global) const
{
    for (int i = 0; i < column_->count(); ++i) {
        QWidget *widget = column_->itemAt(i)->widget();
        if (!widget)
            continue;
        const int top = widget->mapToGlobal(QPoint(0, 0)).y();
        if (global.y() < top || global.y() >= top + widget->height())
            continue;
        if (widget->property("reimburseRowIndex").isValid())
            return widget->property("reimburseRowIndex").toInt();
        // An edit row's holder does not carry the index itself, its card does, so the holder's
        // children are searched.
        for (const QWidget *child : widget->findChildren<QWidget *>()) {
            if (child->property("reimburseRowIndex").isValid())
                return child->property("reimburseRowIndex").toInt();
        }
    }
    return -1;
}

// newIndex is a gap between rows, counted before the row is taken out, so the size of the list is
// a valid value and means the end. With four projects, putting row 1 behind row 3 is moveRow(1,
// 4). Indices out of range and calls on the archived page are ignored.
void ReimburseGroupManagerPage::moveRow(int oldIndex, int newIndex)
{
    const QList<CommonGroupBean> groups = shownGroups();
    if (archivedOnly_ || oldIndex < 0 || oldIndex >= groups.size() || newIndex < 0 || newIndex > groups.size())
        return;
    CommonGroupManager::instance().onReorder(groups, oldIndex, newIndex);
}

bool ReimburseGroupManagerPage::eventFilter(QObject *watched, QEvent *keyEvent)
{
    // The drag handle: pressed on one row, released over another.
    const QVariant dragIndex = watched->property("reimburseDragIndex");
    // Qt sends the release to the widget that got the press, even with the pointer over another
    // row. So remembering the start here is enough, and the target is worked out from the screen
    // position on release.
    if (dragIndex.isValid() && keyEvent->type() == QEvent::MouseButtonPress) {
        dragFrom_ = dragIndex.toInt();
        return true;
    }
    if (dragIndex.isValid() && keyEvent->type() == QEvent::MouseButtonRelease && dragFrom_ >= 0) {
        const int to = rowIndexAt(static_cast<QMouseEvent *>(keyEvent)->globalPosition().toPoint());
        // The start is cleared before the target is checked, so a drop outside the rows ends the
        // drag as well.
        const int from = std::exchange(dragFrom_, -1);
        if (to >= 0 && to != from) {
            PressFeedback::playClickSound();
            // Dropping downwards has to name the gap behind the target: from 1 onto 3 becomes
            // moveRow(1, 4), while from 3 onto 1 becomes moveRow(3, 1).
            moveRow(from, to > from ? to + 1 : to);
        }
        return true;
    }
    // Ctrl+Up / Ctrl+Down move a row; Delete asks to disband it.
    if (keyEvent->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, keyEvent);
    auto *event = static_cast<QKeyEvent *>(keyEvent);
    const QVariant index = watched->property("reimburseRowIndex");
    if (index.isValid() && (event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int at = index.toInt();
        // Moving down passes at + 2, the gap behind the next row. At the ends the result is out of
        // range, -1 for the first row or 5 for the last of four, and moveRow ignores it; the key
        // is still consumed.
        moveRow(at, event->key() == Qt::Key_Up ? at - 1 : at + 2);
        return true;
    }
    if (index.isValid() && event->key() == Qt::Key_Delete && !archivedOnly_) {
        // The stored index is looked up in a fresh reading, and the size test covers a list that
        // has become shorter since the row was made.
        const QList<ReimburseGroup> groups = ReimburseController::getGroupStatsList(shownGroups());
        if (index.toInt() < groups.size())
            onDelete(this, groups.at(index.toInt()));
        return true;
    }
    return QWidget::eventFilter(watched, keyEvent);
}

// Takes the project by value because the coroutine is suspended while the dialogs are open and a
// reference could outlive its source. Choosing to delete the bills needs a second confirmation;
// disbanding alone goes ahead after the first choice.
QCoro::Task<bool> ReimburseGroupManagerPage::onDelete(QWidget *context, ReimburseGroup group)
{
    QVariantMap onlyGroup {{QStringLiteral("title"), translate(QStringLiteral("仅解散项目"))},
                           {QStringLiteral("value"), 1},
                           {QStringLiteral("tip"), translate(QStringLiteral("关联的账单不会被删除"))}};
    QVariantMap withBills {{QStringLiteral("title"), translate(QStringLiteral("解散且删除账单"))},
                           {QStringLiteral("value"), 2},
                           {QStringLiteral("color"), QColor(Qt::red)}};
    const std::optional<QVariant> choice = co_await showActionSheetDialog(
        context, translate(QStringLiteral("解散项目")), QVariantList {onlyGroup, withBills});
    if (!choice)
        co_return false;
    const bool deleteBills = choice->toInt() == 2;
    if (deleteBills) {
        const std::optional<bool> sure = co_await showAlertDialog(
            translate(QStringLiteral("提示")), translate(QStringLiteral("确定要解散项目且删除关联的原始账单和报销账单吗？")));
        // An empty answer, when the alert is dismissed, counts as a refusal just like false.
        if (sure != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
    }
    const bool done = ReimburseController::disbandReimburseGroup(group, deleteBills);
    showToast(translate(done ? QStringLiteral("已解散") : QStringLiteral("操作失败")));
    co_return done;
}

// Completes when the dialog closes. The active page can be dismissed by a click beside it, the
// archived one cannot.
QCoro::Task<> ReimburseGroupManagerPage::show(QWidget *context, bool archivedOnly)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = !archivedOnly;
    co_await showZyDialog(context, new ReimburseGroupManagerPage(archivedOnly), options);
}

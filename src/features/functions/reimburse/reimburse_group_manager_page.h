#pragma once

#include "features/functions/reimburse/reimburse_controller.h"
#include "widgets/swipe_action_cell.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class ReimburseGroupList;

// The active reimbursement projects with their figures (or, archived, the
// archived ones): reorder, disband and archive from each row; the archived
// page brings a project back.
class ReimburseGroupManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ReimburseGroupManagerPage(bool archivedOnly = false, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, bool archivedOnly = false);

    // The disband question ("仅解散项目" / "解散且删除账单"), then the disband;
    // true when the project went.
    static QCoro::Task<bool> onDelete(QWidget *context, ReimburseGroup group);
    // Moves the active project at `oldIndex` to `newIndex` and renumbers them.
    void moveRow(int oldIndex, int newIndex);

    QList<CommonGroupBean> shownGroups() const;
    // The rows outside edit mode.
    ReimburseGroupList *list() const { return list_; }

    // Edit mode: each row gets its remove, edit and drag controls, and the
    // cards stop opening the project.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing);
    // Opens the editor for a new project.
    void onAddTap();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // A row of edit mode: the card between its remove, edit and drag controls.
    QWidget *row(const ReimburseGroup &group, int index);
    QList<SwipeCellAction> rowActions(const ReimburseGroup &group);
    void openRowActions(QWidget *anchor, const ReimburseGroup &group, const QPoint &global);
    int rowIndexAt(const QPoint &global) const;

    bool archivedOnly_;
    bool editing_ = false;
    int dragFrom_ = -1;
    QVBoxLayout *column_ = nullptr;
    ReimburseGroupList *list_ = nullptr;
    QLabel *empty_ = nullptr;
    QWidget *create_ = nullptr;
    QWidget *archivedLink_ = nullptr;
    QList<QWidget *> editRows_;
    QWidget *editToggle_ = nullptr;
    QLabel *editGlyph_ = nullptr;
    QWidget *addButton_ = nullptr;
};

#pragma once

#include "features/functions/reimburse/reimburse_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QVBoxLayout;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *row(const ReimburseGroup &group, int index);

    bool archivedOnly_;
    QVBoxLayout *column_ = nullptr;
};

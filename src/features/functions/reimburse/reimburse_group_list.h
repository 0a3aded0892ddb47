#pragma once

#include "features/functions/reimburse/reimburse_group_card.h"
#include "widgets/swipe_list_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QList>

#include <functional>
#include <optional>

// The projects of a list in their order, each with the face its row shows.
// A row is named for assistive tools after its project and described by its
// figures and balance.
class ReimburseGroupModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ReimburseGroupModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The same projects in the same order change only the rows whose face
    // changed; projects gone from an order otherwise kept leave as removed
    // rows; anything else sets the rows anew. The figures are those of
    // `style` (see ReimburseGroupFace). True when a kept row's height in
    // `base` changed.
    bool setGroups(const QList<ReimburseGroup> &groups, int style, const QFont &base);

    const ReimburseGroup &groupAt(int row) const { return rows_.at(row).group; }
    const ReimburseGroupFace &faceAt(int row) const { return rows_.at(row).face; }
    // The row of a project by id, -1 when it is not listed.
    int rowOf(qint64 cmgid) const;
    // The row's height in `base`, measured once until forgetHeights().
    int heightAt(int row, const QFont &base) const;
    void forgetHeights();

private:
    struct Row
    {
        ReimburseGroup group;
        ReimburseGroupFace face;
        mutable std::optional<int> height;
    };

    QList<Row> rows_;
};

class ReimburseGroupList;

// Draws a project's row: the keyboard's ring, the face (giving way at its
// end for the buttons of an open row, as a swipe cell's content does) and
// the buttons.
class ReimburseGroupDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit ReimburseGroupDelegate(ReimburseGroupList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ReimburseGroupList *list_;
};

// The projects as one list of rows with their actions behind them (see
// SwipeListView for the pointer and the keys): a click, Enter or Space opens
// the project, Ctrl+Up and Ctrl+Down ask to move it. Only the rows in view
// are painted; a change to one project repaints its row alone.
class ReimburseGroupList : public SwipeListView
{
    Q_OBJECT
public:
    using ActionsOf = std::function<QList<SwipeCellAction>(const ReimburseGroup &group)>;

    explicit ReimburseGroupList(QWidget *parent = nullptr);
    ~ReimburseGroupList() override;

    void setActionsOf(ActionsOf actionsOf) { actionsOf_ = std::move(actionsOf); }
    // Replaces what opening a row does; unset, the project page opens.
    void setOnOpen(std::function<void(const ReimburseGroup &)> onOpen) { onOpen_ = std::move(onOpen); }
    // Ctrl+Up or Ctrl+Down on `row`: the project should move to `to` (the
    // place before which it goes, as the reorder of the groups counts).
    void setOnMove(std::function<void(int row, int to)> onMove) { onMove_ = std::move(onMove); }

    // The rows in this order, with the figures of `style`.
    void setGroups(const QList<ReimburseGroup> &groups, int style = 0);

    ReimburseGroupModel &groups() const { return *model_; }
    const ReimburseGroup &groupAt(int row) const { return model_->groupAt(row); }
    int rowOf(qint64 cmgid) const { return model_->rowOf(cmgid); }
    int rowHeight(int row) const;

    QList<SwipeCellAction> actionsAt(int row) const override;
    void open(int row) override;

protected:
    int rowsHeight(int width) const override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    ReimburseGroupModel *model_;
    ActionsOf actionsOf_;
    std::function<void(const ReimburseGroup &)> onOpen_;
    std::function<void(int row, int to)> onMove_;
};

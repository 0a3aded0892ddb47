#pragma once

#include "common/observable.h"
#include "core/beans/shopping_group.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QWidget;

// The list-management pages' controller: the lists in use and archived,
// one list followed live, and creating, renaming, deleting and archiving.
// The view and sort choices start from the stored ones and stay in memory.
class ShoppingGroupController : public QObject
{
    Q_OBJECT
public:
    explicit ShoppingGroupController(QWidget *context = nullptr, QObject *parent = nullptr);

    Observable<int> viewType {1};
    Observable<int> sortType {1};

    void init();
    static QList<ShoppingGroup> usefulGroups();
    static QList<ShoppingGroup> archivedGroups();
    static std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> groupStream(qint64 cmgid);

    QCoro::Task<> onAdd();
    QCoro::Task<> onEdit(ShoppingGroup group);
    QCoro::Task<> onDelete(ShoppingGroup group);
    QCoro::Task<> switchArchive(ShoppingGroup group);

private:
    QWidget *context_;
};

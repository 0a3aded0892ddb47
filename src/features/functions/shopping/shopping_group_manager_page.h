#pragma once

#include "common/observable.h"
#include "core/beans/shopping_group.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ShoppingSelectionBars;
class GroupAzList;
class QLabel;
class QStackedWidget;
class ShoppingGroupController;
class ShoppingViewer;
class QVBoxLayout;

// "清单管理": the lists in use with delete, archive and rename on their
// rows, an add control and the link to the archived lists.
class ShoppingGroupManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingGroupManagerPage(std::function<void()> close = {}, QWidget *parent = nullptr);
    ~ShoppingGroupManagerPage() override;

    static QCoro::Task<> open(QWidget *context);

    ShoppingGroupController &controller() const { return *controller_; }
    const QList<ShoppingGroup> &shown() const { return shown_; }
    GroupAzList *list() const { return list_; }
    bool isEmptyShown() const;
    QWidget *archiveLink() const { return archiveLink_; }

    QCoro::Task<> runAction(int row, int action);
    QCoro::Task<> openGroup(ShoppingGroup group, bool fromArchive = false);
    QCoro::Task<> openArchived();

private:
    void rebuild();

    std::unique_ptr<ShoppingGroupController> controller_;
    QList<ShoppingGroup> shown_;
    QStackedWidget *stack_ = nullptr;
    GroupAzList *list_ = nullptr;
    QWidget *archiveLink_ = nullptr;
};

// "已归档清单": the archived lists, deleted or restored from their rows.
class ShoppingArchivedGroupPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingArchivedGroupPage(bool isDialog = false, std::function<void()> close = {},
                                       QWidget *parent = nullptr);
    ~ShoppingArchivedGroupPage() override;

    const QList<ShoppingGroup> &shown() const { return shown_; }
    GroupAzList *list() const { return list_; }
    QCoro::Task<> runAction(int row, int action);

private:
    void rebuild();

    std::unique_ptr<ShoppingGroupController> controller_;
    QList<ShoppingGroup> shown_;
    QStackedWidget *stack_ = nullptr;
    GroupAzList *list_ = nullptr;
};

// The entries of one list, with their own view and order (kept in memory
// only), the list's live name and the menu to rename, order or delete it.
class ShoppingGroupDetailPage : public QWidget
{
    Q_OBJECT
public:
    ShoppingGroupDetailPage(ShoppingGroup group, bool isDialog = false, std::function<void()> close = {},
                            QWidget *parent = nullptr);
    ~ShoppingGroupDetailPage() override;

    ShoppingGroupController &controller() const { return *controller_; }
    qint64 cmgid() const { return group_.group().cmgid.value_or(0); }
    QString titleText() const;
    bool showsArchivedBadge() const;
    ShoppingViewer *viewer() const { return viewer_; }
    QWidget *menuButton() const { return menuButton_; }
    QWidget *addButton() const { return fab_; }
    void openMenu();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildViewer();
    void followSelection();

    ShoppingGroup group_;
    std::unique_ptr<ShoppingGroupController> controller_;
    std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> groupQuery_;
    QLabel *title_ = nullptr;
    QLabel *badge_ = nullptr;
    QVBoxLayout *viewerBox_ = nullptr;
    QPointer<ShoppingViewer> viewer_;
    QPointer<QWidget> menuButton_;
    QWidget *fab_ = nullptr;
    ShoppingSelectionBars *selectionBars_ = nullptr;
    // The frame's toolbar the menu was put into, if any.
    QPointer<ObservableBase> toolbar_;
};

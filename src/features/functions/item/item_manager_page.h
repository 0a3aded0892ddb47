#pragma once

#include "features/functions/item/item_manager_controller.h"
#include "features/functions/item/items_viewer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class PagedView;
class ItemsViewer;
class ZyIconButton;
class ReorderListView;
namespace LedgerFrame {
class ManagerFrame;
}

// The type management dialog: the groups in their order, dragged by their
// handles (or Ctrl+Up/Down), custom types renamed in place. It edits copies.
class ItemGroupManageDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ItemGroupManageDialog(QList<ManagedItemGroup> groups, double windowHeight = 800, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QList<ManagedItemGroup>>> show(QWidget *context, QList<ManagedItemGroup> groups);

    const QList<ManagedItemGroup> &data() const { return data_; }
    ReorderListView *list() const { return list_; }
    QCoro::Task<> renameGroup(int index);

    // A move from `from` to `to`: taken out, then put at `to`, or `to` − 1
    // when it moved down.
    static void moveGroup(QList<ManagedItemGroup> &groups, int from, int to);
    // The name given to row `index`, trimmed; false with the toast
    // "分类名称不能为空" or "分类名称不能重复" (every other row counts).
    static bool applyRename(QList<ManagedItemGroup> &groups, int index, const QString &answer);
    // n × 56 + 8, within 120 and 0.75 × the window's height − 120.
    static double listHeight(int rows, double windowHeight);

private:
    QWidget *buildRow(int position);

    QList<ManagedItemGroup> data_;
    ReorderListView *list_ = nullptr;
};

// The screen of owned items from More: the group tabs, one page of items per
// group, the view and sort menu and the add button.
class ItemManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ItemManagerPage(QWidget *parent = nullptr);
    ~ItemManagerPage() override;

    ItemManagerController &controller() const { return *controller_; }
    PagedView *pages() const { return pages_; }
    QList<QPushButton *> tabs() const { return tabs_; }
    ZyIconButton *menuButton() const { return menuButton_; }
    QWidget *addButton() const { return addButton_; }
    ZyIconButton *settingsButton() const { return settingsButton_; }
    QScrollArea *strip() const { return strip_; }
    // The viewer of page `index`, built when it first shows.
    ItemsViewer *viewerAt(int index);
    void openMenu();
    QCoro::Task<> openGroupManager();
    void rebuild();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTabs();
    void rebuildPages();
    void fillPage(int index);
    ItemsViewerOptions optionsFor(int index) const;
    void queueRefresh(bool groupsChanged);

    QPointer<ItemManagerController> controller_;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    ZyIconButton *settingsButton_ = nullptr;
    QWidget *addButton_ = nullptr;
    QScrollArea *strip_ = nullptr;
    QWidget *stripContent_ = nullptr;
    QHBoxLayout *stripRow_ = nullptr;
    PagedView *pages_ = nullptr;
    QList<QPushButton *> tabs_;
    QList<ItemGroup> shownGroups_;
    QList<QPointer<ItemsViewer>> viewers_;
    bool queued_ = false;
    bool groupsDirty_ = false;
    int dragTab_ = -1;
    QPoint dragFrom_;
    bool tabDragging_ = false;
};

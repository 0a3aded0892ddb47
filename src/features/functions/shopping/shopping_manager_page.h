#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class ShoppingSelectionBars;
class QHBoxLayout;
class PagedView;
class QScrollArea;
class ShoppingController;
class ShoppingViewer;

// One tab of the list strip: the list's name, as a pill while current or
// dragged. Dragging it sideways reorders the tabs.
class ShoppingTab : public QWidget
{
    Q_OBJECT
public:
    ShoppingTab(const QString &name, int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(int index);
    void dropped(int from, int to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int dropIndexAt(int stripX) const;

    int index_;
    bool current_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
};

// "购物清单": the list tabs, a tip, a page of entries per tab, the add
// button and the menu of views and orders; a selection shows its bars here.
class ShoppingManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingManagerPage(QWidget *parent = nullptr);
    ~ShoppingManagerPage() override;

    ShoppingController &controller() const { return *controller_; }
    QList<ShoppingTab *> tabs() const;
    QWidget *addTabButton() const { return addTab_; }
    QWidget *menuButton() const { return menuButton_; }
    QWidget *addButton() const { return fab_; }
    PagedView *pager() const { return pager_; }
    ShoppingViewer *currentViewer() const;
    QWidget *selectionTopBar() const;
    QWidget *selectionBottomBar() const;

    void openMenu();
    void addEntry();
    void tapTab(int index);
    void dropTab(int from, int to);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildTabs();
    void rebuildPages();
    void followSelection();

    std::unique_ptr<ShoppingController> controller_;
    QScrollArea *strip_ = nullptr;
    QHBoxLayout *tabRow_ = nullptr;
    QWidget *addTab_ = nullptr;
    QWidget *menuButton_ = nullptr;
    QWidget *fab_ = nullptr;
    PagedView *pager_ = nullptr;
    ShoppingSelectionBars *selectionBars_ = nullptr;
    bool pagesQueued_ = false;
};

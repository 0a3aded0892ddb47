#pragma once

#include "features/functions/home_edit/app_home_edit_controller.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

class HomeCardSlot;
class QStackedWidget;
class QVBoxLayout;

// The layout editor of one book's dashboard (book id 0: all books): the
// cards in the dashboard grid in their configuration form, each with the
// replace and settings veil, or with a delete badge in delete mode, or
// reordered by dragging (Ctrl with an arrow key moves the focused card) in
// sort mode; the bottom bar adds, deletes, sorts and saves.
class HomeEditPage : public QWidget
{
    Q_OBJECT
public:
    // `inDialog`: the editor's own dialog holds the page (closed by its close
    // button after the save question); otherwise the host closes it after a
    // save.
    explicit HomeEditPage(qint64 bid, bool inDialog = true, QWidget *parent = nullptr);
    ~HomeEditPage() override;

    // Opens the editor of `bid` (0: all books; a shared book's layout goes to
    // the server) as a modal dialog over `parent`'s window and completes
    // when it closes.
    static QCoro::Task<> show(QWidget *parent, qint64 bid);

    AppHomeEditController &controller() const { return *controller_; }
    // The laid-out tile of a card in the grid; none in sort mode.
    QWidget *tileOf(const AppHomeEditController::Card &card) const;
    QWidget *bottomBar() const { return bottom_; }

    void onSortTap();
    QCoro::Task<> onSaveTap();

protected:
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    // A save went through outside the editor's own dialog.
    void saved();

private:
    void rebuild();
    void rebuildGrid();
    QWidget *buildGrid();
    QWidget *buildSortingList();
    // What the sorting list shows of a card at `size`: its view in the grid
    // drawn at that size.
    QPixmap pictureOf(const AppHomeEditController::Card &card, const QSize &size);
    QWidget *buildCardTile(const AppHomeEditController::Card &card, double width);
    QWidget *buildBottom();
    double contentWidth() const;

    qint64 bid_;
    bool inDialog_;
    QPointer<AppHomeEditController> controller_;
    QVBoxLayout *layout_ = nullptr;
    QWidget *tip_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *bottom_ = nullptr;
    QHash<const HomeCardBean *, QPointer<QWidget>> tiles_;
    // While sorting: the grid's card views, taken out of it.
    std::map<const HomeCardBean *, std::unique_ptr<HomeCardSlot>> sortViews_;
    // The last picture of each card the sorting list showed.
    QHash<const HomeCardBean *, QPixmap> pictures_;
    bool wasSorting_ = false;
    int builtWidth_ = 0;
};

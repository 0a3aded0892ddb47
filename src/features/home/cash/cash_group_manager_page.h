#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class CashController;
class QLabel;
class QVBoxLayout;
class ReorderListView;
class ZyBottomActions;
class ZyTextButton;

// Whether each group card is expanded, by group id; "默认分组" goes under the
// absent id. Owned by whoever opens the page, so that a card keeps its state
// as long as the map lives.
using CashGroupExpandStates = std::map<std::optional<qint64>, bool>;

// The account groups of one book with their accounts: groups and the
// accounts inside a group are put in order by dragging their handles (or
// Ctrl with Up and Down from the keyboard), a group's name opens its
// actions, an account its actions, and the bar at the foot adds a group or
// creates an account. Everything shown comes from the controller and the
// account manager, and is built again whenever their lists change.
class CashGroupManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kTipKey = "cash_group_manager_tip";

    CashGroupManagerPage(std::shared_ptr<CashGroupExpandStates> expandStates,
                         std::shared_ptr<CashController> controller, bool isDialog = true,
                         std::function<void()> close = {}, QWidget *parent = nullptr);
    ~CashGroupManagerPage() override;

    // As a further column of a responsive layout, else as a dialog.
    static QCoro::Task<> pushOrShow(QWidget *context, std::shared_ptr<CashController> controller,
                                    std::shared_ptr<CashGroupExpandStates> expandStates = {});

    CashController &controller() const { return *controller_; }
    const CashGroupExpandStates &expandStates() const { return *expandStates_; }
    // The groups as the list shows them, in its order.
    const QList<CashGroupBean> &groups() const { return groups_; }
    // The listed accounts of the group at `index`.
    QList<CashBean> cashesAt(qsizetype index) const;

    QLabel *title() const { return title_; }
    // None while the book has no group.
    ReorderListView *groupList() const { return groupList_; }
    // The account list of the group at `index`; none while the card is
    // collapsed or the group lists fewer than two accounts.
    ReorderListView *cashList(qsizetype index) const;
    // The tap targets of the group at `index`: the header that expands the
    // card, the name that opens the group's actions (none for "默认分组").
    QWidget *groupHeader(qsizetype index) const;
    QWidget *groupNameButton(qsizetype index) const;
    // The rows of the accounts of the group at `index`, while it is expanded.
    QList<QWidget *> cashRows(qsizetype index) const;
    QWidget *emptyCard() const { return emptyCard_; }
    ZyTextButton *hiddenLink() const { return hiddenLink_; }
    ZyBottomActions *bottomActions() const { return bottom_; }

    void toggleGroup(qsizetype index);
    // The drops of the two kinds of list: the item at `from` goes before the
    // one standing at `to`.
    void moveGroup(int from, int to);
    void moveCash(qsizetype groupIndex, int from, int to);

    QCoro::Task<> addGroup();
    QCoro::Task<> addCash();
    QCoro::Task<> openGroupAction(qsizetype index);
    QCoro::Task<> openCashAction(qsizetype groupIndex, CashBean cash);
    void openHidden();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct GroupViews
    {
        QWidget *header = nullptr;
        QWidget *name = nullptr;
        ReorderListView *cashes = nullptr;
        QList<QWidget *> rows;
    };

    void scheduleRebuild();
    void rebuild();
    void readLists();
    QWidget *buildGroup(int index);
    QWidget *buildCashRow(int groupIndex, const CashBean &cash);
    void orderKeyboard();
    // Gives the keyboard back to the widget named `name`, after a rebuild.
    void restoreFocus(const QString &name);
    // Ctrl with Up or Down moves the group or account that has the keyboard.
    bool moveFocusedItem(const QKeyEvent *event);

    std::shared_ptr<CashGroupExpandStates> expandStates_;
    std::shared_ptr<CashController> controller_;
    bool isDialog_;
    std::function<void()> close_;
    QList<CashGroupBean> groups_;
    QList<QList<CashBean>> cashes_;
    QHash<int, GroupViews> views_;
    bool rebuildPending_ = false;

    QLabel *title_ = nullptr;
    QWidget *back_ = nullptr;
    QWidget *tip_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    ReorderListView *groupList_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    ZyTextButton *hiddenLink_ = nullptr;
    ZyBottomActions *bottom_ = nullptr;
};

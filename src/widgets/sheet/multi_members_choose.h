#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_members.h"
#include "core/db/watched_query.h"
#include "widgets/painted_grid_view.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>

class AnimationController;
class EmptyView;
class FocusNode;
class KeypadOverlay;
class MemberCandidatesView;
class NumberCustomInput;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ZySlidingControl;

// What one member's number field shows and whether it has the keyboard; it
// lives from the member's first row (or its adding) until it leaves the split.
struct MemberNodeData
{
    std::unique_ptr<Observable<QString>> text;
    std::unique_ptr<FocusNode> focusNode;
};

// The member split dialog: the candidates of the member list over the split
// by fixed amounts, shares or percentages. It edits the split it is given in
// place; the arithmetic is the split's own, the dialog decides when it runs.
// Confirm closes with the split, "取消成员分摊" with the no-members marker.
class MultiMembersChoose : public QWidget
{
    Q_OBJECT
public:
    MultiMembersChoose(BillMembers members, std::optional<QString> sBid, QWidget *parent = nullptr);
    ~MultiMembersChoose() override;

    // The tabs in order: fixed amounts (2), shares (1), percentages (3).
    static QList<int> tabOrder() { return {2, 1, 3}; }
    // One member of id 0, by shares, total 0: the bill has no members.
    static BillMembers noMembersMarker();
    // The live list of the active members by `sort`: the local ones for none
    // or an empty id, else those of that shared book. Raises while the
    // database is closed.
    static std::unique_ptr<WatchedQuery<QList<MemberBean>>> memberStream(const std::optional<QString> &sBid);

    const BillMembers &members() const { return members_; }
    bool totalWasZero() const { return totalWasZero_; }
    // The active members of the list, once the list answered.
    const QList<MemberBean> &streamMembers() const { return streamMembers_; }
    bool hasStreamAnswered() const { return streamAnswered_; }
    // The list's members not yet in the split, in list order.
    QList<MemberBean> candidates() const;

    bool isExpanded() const { return expanded_; }
    void toggleExpanded();
    // Where the arrow of the members card turns: 0 right, 1 down.
    double arrowTurn() const;

    // Parts, for the keyboard and for tests; none while not shown.
    EmptyView *emptyView() const { return empty_; }
    EmptyView *noMembersHint() const { return noMembersHint_; }
    MemberCandidatesView *candidatesView() const { return candidates_; }
    ZySlidingControl *tabs() const { return tabs_; }
    QWidget *confirmButton() const { return confirm_; }
    bool isConfirmEnabled() const;
    QWidget *cancelSharingButton() const { return cancelSharing_; }
    QWidget *searchButton() const { return search_; }
    QLabel *totalLabel() const { return total_; }
    // Empty while no hint is due.
    QLabel *balanceLabel() const { return balance_; }
    KeypadOverlay *keypadOverlay() const { return keypad_; }
    // The member's row and number field; none for a member without a row.
    QWidget *rowOf(qint64 mid) const;
    NumberCustomInput *inputOf(qint64 mid) const;
    // The text of the member's field; empty without one.
    QString textOf(qint64 mid) const;
    // The line of the keypad over its keys; none when the keypad shows none.
    QLabel *keypadTitle() const;
    QLabel *keypadRemain() const;

    // A tap on a candidate.
    void addMember(qint64 mid);
    // A tap on the add tile: the member editor for local members, a refusal
    // for a shared book's.
    void tapAddTile();
    // The remove button of a member's row.
    void removeMember(qint64 mid);
    // Every change of a member's text: typed, from the keypad or the stepper.
    void onMemberInputChanged(qint64 mid, const QString &text);
    // The tab of a calculation type was chosen.
    void setCalcType(int calcType);
    // Rewrites the texts of the members not set by hand from their values.
    void setMembersNotify();
    // Shows the keypad of the member's field (as the field's focus does).
    void openKeypad(qint64 mid);
    void openSearch();
    void confirm();
    void cancelSharing();

    // The dialog, 400 wide, titled "多成员分摊", with a member-manager button
    // for local members. Completes with the split on confirm, the marker on
    // "取消成员分摊", none when dismissed.
    static QCoro::Task<std::optional<BillMembers>> show(QWidget *context, BillMembers members,
                                                        std::optional<QString> sBid);

private:
    bool isLocal() const;
    void onStreamMembers(const QList<MemberBean> &members);
    MemberNodeData &nodeOf(qint64 mid, const QString &initialText);
    QString initialText(const BillMember &member) const;
    QString notifyText(const BillMember &member) const;
    void dropNode(qint64 mid);
    void buildBody();
    QWidget *buildHorziMembers();
    QWidget *buildCalcContainer();
    void rebuildCandidates();
    void rebuildRows();
    QWidget *buildMemberItem(const BillMember &member, const MemberBean &bean);
    void refresh();
    void refreshKeypadHeader();
    QList<qint64> rowMids() const;
    void focusNeighbour(qint64 mid, int step);
    void keepFieldVisible();

    BillMembers members_;
    std::optional<QString> sBid_;
    bool totalWasZero_;
    bool expanded_ = false;
    bool streamAnswered_ = false;
    QList<MemberBean> streamMembers_;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> stream_;
    std::map<qint64, MemberNodeData> nodes_;

    QStackedWidget *pages_ = nullptr;
    EmptyView *empty_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *arrow_ = nullptr;
    AnimationController *arrowTurn_ = nullptr;
    MemberCandidatesView *candidates_ = nullptr;
    QWidget *search_ = nullptr;
    ZySlidingControl *tabs_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    EmptyView *noMembersHint_ = nullptr;
    QLabel *total_ = nullptr;
    QLabel *balance_ = nullptr;
    QWidget *confirm_ = nullptr;
    QWidget *cancelSharing_ = nullptr;
    KeypadOverlay *keypad_ = nullptr;
    qint64 keypadMid_ = -1;
    QPointer<QLabel> keypadTitle_;
    QPointer<QLabel> keypadRemain_;
};

// The page of the member choosers while they have no member to offer: the
// empty view, 300 high, with "添加成员" that opens the member manager.
QWidget *noMembersPage(QWidget *owner, EmptyView **view);

// The candidates of the split dialog and its add tile, as rows of one view:
// one strip 80 high that scrolls sideways, or, expanded, a grid of 64-wide
// cells 8 apart. The arrows walk the cells, Enter or Space taps the current
// one; each is named to assistive tools by its member's name.
class MemberCandidatesView : public PaintedGridView
{
    Q_OBJECT
public:
    explicit MemberCandidatesView(QWidget *parent = nullptr);

    static constexpr int kCellWidth = 64;
    static constexpr int kSpacing = 8;
    static constexpr int kStripHeight = 80;
    static constexpr int kCellHeight = 76;

    // New candidates; when they are the same members in the same order, the
    // cells of those that changed are patched in place.
    void setMembers(QList<MemberBean> members);
    const QList<MemberBean> &members() const;
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    // Cells: the members, then the add tile.
    int cellCount() const { return int(members().size()) + 1; }
    int addTileIndex() const { return int(members().size()); }
    int columns() const;
    // Where a cell is drawn now (cellRect()), the cell under a point.
    int cellAt(const QPointF &point) const { return rowAt(point); }
    // The cell pressed and not yet released, -1 for none.
    int pressedCell() const { return pressed_; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QAbstractItemDelegate *itemDelegateForIndex(const QModelIndex &index) const override;

Q_SIGNALS:
    void memberTapped(qint64 mid);
    void addTapped();

protected:
    Placement place(double width) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Model;
    int columnsFor(int width) const;
    double maxOffset() const;
    void setOffset(double offset);
    void tap(int index);

    Model *model_;
    QAbstractItemDelegate *memberDelegate_;
    QAbstractItemDelegate *addDelegate_;
    bool expanded_ = false;
    double offset_ = 0;
    int pressed_ = -1;
};

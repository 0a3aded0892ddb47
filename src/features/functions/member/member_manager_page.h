#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/db/beans/member_bean.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AzIndexList;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SwipeActionCell;
struct SwipeCellAction;
template<class T> class WatchedQuery;
struct ZyImageOptions;

// The members of the personal books: in their own order or filed under
// their index letters ("kv_member_view_mode" 1 picks the own order), with
// archiving, deleting, a search of their bills and each member's analysis.
class MemberManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kViewModeKey = "kv_member_view_mode";

    explicit MemberManagerPage(bool embedded = false, QWidget *parent = nullptr);
    ~MemberManagerPage() override;

    // In a dialog over the window of `context`; completes when it closes.
    static QCoro::Task<> show(QWidget *context);
    using QWidget::show;

    // The members after dropping the one at `oldIndex` at `newIndex` (a place
    // between rows, counted before the move; the archive link after the last
    // row is one more place), each given `sort` = its new position. None
    // when the archive link was dragged or a row dropped below it.
    static std::optional<QList<MemberBean>> reorderedMembers(QList<MemberBean> members, int oldIndex, int newIndex);
    // The bills of every active local member; every bill when there is none.
    static BillQueryFilter memberSearchFilter();
    // The expense bills of one member.
    static BillQueryFilter memberAnalyseFilter(const MemberBean &member);
    // The avatar of a member: its picture, else the shared one, else the
    // name on the member's colour.
    static ZyImageOptions avatarOptions(const MemberBean &member, double size);
    // A member row's avatar (40) and plain-text name, which comes back.
    static QLabel *addAvatarAndName(QHBoxLayout *row, const MemberBean &member);
    // The member's analysis as it opens beside the list: a bar with the way
    // back (`close`), the avatar and the name over the analysis page.
    static QWidget *analyseShell(const MemberBean &member, std::function<void()> close);

    bool isListMode() const { return listMode_; }
    QCoro::Task<> setListMode(bool listMode);
    const QList<MemberBean> &shownMembers() const { return locals_; }
    bool hasArchived() const { return !archived_.isEmpty(); }

    // Asks for the typed code when bills carry the member; true once deleted.
    QCoro::Task<bool> onDeleteMember(MemberBean member);
    QCoro::Task<bool> onArchiveMember(MemberBean member);
    // Deletes a member of no shared book: the typed code when bills carry
    // it, else (with `askWhenUnused`) a yes/no question; true once deleted.
    static QCoro::Task<bool> deleteLocalMember(MemberBean member, bool askWhenUnused);
    // A drop in the own order (see reorderedMembers).
    void onReorder(int oldIndex, int newIndex);
    void openMemberSearch();
    void pushMemberBillAnalyse(const MemberBean &member);
    QCoro::Task<> onAddTap();

    AzIndexList *azList() const { return azList_; }
    QList<SwipeActionCell *> rows() const;
    QWidget *archiveLink() const { return archiveLink_; }
    QWidget *emptyCard() const { return emptyCard_; }
    QWidget *menuOptionsCard() const { return menuCard_; }

private:
    void rebuild();
    void showMenu();
    QWidget *buildRow(const MemberBean &member, int index);
    QList<SwipeCellAction> rowActions(const MemberBean &member);
    QWidget *buildArchiveLink();

    bool embedded_;
    bool listMode_ = false;
    QList<MemberBean> locals_;
    QList<MemberBean> archived_;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> localQuery_;
    std::unique_ptr<WatchedQuery<QList<MemberBean>>> archiveQuery_;
    QWidget *menuButton_ = nullptr;
    QWidget *menuCard_ = nullptr;
    class TipView *listTip_ = nullptr;
    class TipView *azTip_ = nullptr;
    // The members of the index rows, in the rows' order.
    QList<qint64> azMids_;
    QWidget *area_ = nullptr;
    QVBoxLayout *areaColumn_ = nullptr;
    QPointer<QWidget> emptyCard_;
    QPointer<QWidget> archiveLink_;
    AzIndexList *azList_ = nullptr;
    QPointer<QWidget> listBox_;
};

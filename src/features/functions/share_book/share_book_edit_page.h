#pragma once

#include "core/db/beans/member_bean.h"
#include "features/functions/book/book_edit_page_base.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

template<class T> class WatchedQuery;

// Where the shared book page leads to pages of other features. The bill
// type page of a shared book installs itself here; until then its row says
// the function is not available.
struct ShareBookEditHooks
{
    // Opens the bill types of the shared book, with the market button when
    // `showMarket`; completes once that page closed.
    std::function<QCoro::Task<>(QWidget *context, BillBookBean book, bool showMarket)> openTypePage;
};
ShareBookEditHooks &shareBookEditHooks();

// Creates a shared book, or shows and edits the settings of one: name,
// cover, theme colour, AA mode and month start day are edited on a copy and
// sent to the server in one call by the save; members, bill types, accounts,
// tags and the home layout each have their own page or server call and are
// only reached from here.
class ShareBookEditPage : public BookEditPageBase
{
    Q_OBJECT
public:
    explicit ShareBookEditPage(std::optional<BillBookBean> book, std::function<void()> close = {},
                               QWidget *parent = nullptr);
    ~ShareBookEditPage() override;

    // As a further column of a responsive layout, else as a dialog without
    // header; completes once the page closed.
    static QCoro::Task<> open(QWidget *context, std::optional<BillBookBean> book);

    bool changed() const override;
    // Whether the signed-in user created the edited book.
    bool isCreator() const;
    QString title() const override;
    const QList<MemberBean> &members() const { return members_; }

    QWidget *membersRow() const { return membersRow_; }
    // The avatar buttons in list order, and the add button of create mode.
    const QList<QWidget *> &avatars() const { return avatars_; }
    QWidget *addMemberButton() const { return addMember_; }

    // Another book from the opener: the page follows it when its bid differs.
    void setBook(std::optional<BillBookBean> book);
    void setAA(bool on);

    void loadData();
    QCoro::Task<> maybeConfirmDismissBeforePop() override;
    QCoro::Task<> onLayoutTap();
    QCoro::Task<> onTypesTap();
    QCoro::Task<> onAccountsTap();
    QCoro::Task<> onTagsTap();
    QCoro::Task<> onMembersTap();
    QCoro::Task<> onAddMember();
    QCoro::Task<> onBindMember(MemberBean member);
    QCoro::Task<> onSettle();
    void onViewBills();
    QCoro::Task<> onMoveBills();
    QCoro::Task<> onDeleteBills();
    QCoro::Task<> onDelete();

private:
    void follow(std::optional<qint64> bid);
    void rebuild() override;
    QCoro::Task<bool> store(BillBookBean book) override;
    QWidget *buildMembersStrip();

    QList<MemberBean> members_;
    std::unique_ptr<WatchedQuery<std::optional<BillBookBean>>> bookQuery_;
    QWidget *membersRow_ = nullptr;
    QWidget *addMember_ = nullptr;
    QList<QWidget *> avatars_;
};

// Dissolving and leaving a shared book, each after its typed confirmation;
// true once the server agreed and the book went here.
namespace ShareBookActions {

QCoro::Task<bool> dissolve(BillBookBean book);
QCoro::Task<bool> leave(BillBookBean book);

} // namespace ShareBookActions

#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MyListTile;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ZyCupertinoSwitch;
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
class ShareBookEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShareBookEditPage(std::optional<BillBookBean> book, std::function<void()> close = {},
                               QWidget *parent = nullptr);
    ~ShareBookEditPage() override;

    // As a further column of a responsive layout, else as a dialog without
    // header; completes once the page closed.
    static QCoro::Task<> open(QWidget *context, std::optional<BillBookBean> book);

    bool isModify() const;
    bool changed() const;
    // Whether the signed-in user created the edited book.
    bool isCreator() const;
    QString title() const;
    Observable<BillBookBean> &edited() { return edited_; }
    const std::optional<BillBookBean> &opening() const { return opening_; }
    const QList<MemberBean> &members() const { return members_; }

    QLineEdit *nameField() const { return name_; }
    ZyCupertinoSwitch *aaSwitch() const { return aa_; }
    QWidget *saveAction() const { return saveAction_; }
    QWidget *bottomBar() const { return bottom_; }
    QWidget *coverButton() const { return cover_; }
    QWidget *membersRow() const { return membersRow_; }
    // The avatar buttons in list order, and the add button of create mode.
    const QList<QWidget *> &avatars() const { return avatars_; }
    QWidget *addMemberButton() const { return addMember_; }
    // A row by its untranslated title; none when not shown.
    MyListTile *row(const QString &title) const;

    // Another book from the opener: the page follows it when its bid differs.
    void setBook(std::optional<BillBookBean> book);
    // A picture the user picked on this page; the only local file the save
    // reads, uploads and deletes.
    void setPickedCover(const QString &path);
    void setAA(bool on);

    void loadData();
    QCoro::Task<bool> onSave();
    QCoro::Task<> saveAndClose();
    QCoro::Task<> maybeConfirmDismissBeforePop();
    QCoro::Task<> onImageTap();
    QCoro::Task<> onColorTap();
    QCoro::Task<> onStartDayTap();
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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow(std::optional<qint64> bid);
    void rebuild();
    void scheduleRebuild();
    void updateSaveControls();
    void closeAfterDone();
    void editBook(const std::function<void(BillBookBean &)> &change);
    QWidget *buildMembersStrip();

    std::optional<BillBookBean> opening_;
    Observable<BillBookBean> edited_;
    QList<MemberBean> members_;
    std::function<void()> close_;
    std::optional<QString> pickedCover_;
    std::unique_ptr<WatchedQuery<std::optional<BillBookBean>>> bookQuery_;
    bool busy_ = false;
    bool rebuildQueued_ = false;

    QVBoxLayout *content_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLineEdit *name_ = nullptr;
    MyListTile *nameTile_ = nullptr;
    ZyCupertinoSwitch *aa_ = nullptr;
    QWidget *saveAction_ = nullptr;
    QWidget *bottom_ = nullptr;
    QWidget *cover_ = nullptr;
    QWidget *membersRow_ = nullptr;
    QWidget *addMember_ = nullptr;
    QList<QWidget *> avatars_;
    QList<MyListTile *> rows_;
};

// Dissolving and leaving a shared book, each after its typed confirmation;
// true once the server agreed and the book went here.
namespace ShareBookActions {

QCoro::Task<bool> dissolve(BillBookBean book);
QCoro::Task<bool> leave(BillBookBean book);

} // namespace ShareBookActions

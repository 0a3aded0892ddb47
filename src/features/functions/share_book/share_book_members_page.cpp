/*
 * Shows the members of one shared book as cards and turns taps on them into local edits, dialogs
 * or server calls. The book's row and the member cache come in through two listeners that both end
 * in reload(), which filters the cached members and rebuilds the cards from scratch. Binding,
 * unbinding, editing, inviting and adding do not touch the cards themselves; the redraw is left to
 * those listeners. The static helpers hold the rules for texts and permissions and read no page
 * state. Coroutines that go on using the page after a wait check a QPointer first, since the page
 * can be closed meanwhile.
 */
#include "features/functions/share_book/share_book_members_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/document_links.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/functions/member/member_manager_page.h"
#include "features/functions/share_book/book_invite_code_dialog.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/pull_to_refresh_area.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// These texts are keys as well as captions: menuEntries() returns them untranslated, openMenu()
// compares against them and builds object names from them, and translation happens when an item's
// title is set. Translating them earlier would break the comparisons.
const char *const kRemarkEntry = "设置备注";
const char *const kBindEntry = "绑定成员";
const char *const kUnbindEntry = "解绑成员";
const char *const kRemoveEntry = "移除成员";

qint64 signedInUid()
{
    return UserController::instance().uid();
}

} // namespace

ShareBookMembersPage::ShareBookMembersPage(BillBookBean book, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("ShareBookMembersPage"));
    auto *column = bareColumn(this);
    QPointer<ShareBookMembersPage> self(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("%s · 成员")).replace(QStringLiteral("%s"), book_.name);
    bar.leading = new ZyBackButton([self] {
        if (!self)
            return;
        // The opener's callback has priority. Without one the page tries to close the dialog
        // around it, and hides itself when that reports false.
        if (self->close_)
            self->close_();
        else if (!closeZyDialog(self))
            self->hide();
    });
    auto *help = new ZyIconButton(AppIcon::helpOutline, [self] {
        if (self)
            jumpDocument(self, translate(QStringLiteral("共享账本教程")),
                         DataCenter::instance().links().shareBookDocUrl());
    });
    help->setAccessibleName(translate(QStringLiteral("共享账本教程")));
    bar.trailing = help;
    column->addWidget(new CustomCupertinoPageBar(bar));

    listBox_ = new QWidget;
    listColumn_ = new QVBoxLayout(listBox_);
    listColumn_->setContentsMargins(8, 8, 8, 8);
    listColumn_->setSpacing(8);
    auto *scroll = new FittedScrollArea(listBox_);
    // The pull runs refresh(), which asks the server and leaves the cards alone; they change once
    // the listeners below report new rows.
    pull_ = new PullToRefreshArea(scroll, scroll, [self]() -> QCoro::Task<> {
        if (self)
            co_await self->refresh();
    });
    column->addWidget(pull_, 1);

    // The bar's cancel slot carries the invitation here, while its main button adds a member.
    ZyBottomActions::Options bottom;
    bottom.cancelText = translate(QStringLiteral("邀请成员"));
    bottom.onCancel = [self] {
        if (self)
            self->invite();
    };
    bottom.expandCancel = true;
    auto *actions = new ZyBottomActions(
        translate(QStringLiteral("添加成员")),
        [self] {
            if (self)
                self->addMember();
        },
        bottom);
    column->addWidget(actions);

    // A book without a local id is not watched, so the page keeps the copy it was opened with. A
    // failure while starting the query is logged and ends the same way; member changes are still
    // followed.
    if (book_.bid) {
        try {
            bookQuery_ = dbInstance().dao<BillBookDao>().bookStream(*book_.bid);
            // An empty row is ignored: if the book's row disappears, the page stays on the last
            // book it knew.
            bookQuery_->listen(this, [self](const std::optional<BillBookBean> &row) {
                if (self && row) {
                    self->book_ = *row;
                    self->reload();
                }
            });
        } catch (const std::exception &error) {
            logError(QStringLiteral("shared book members"), error);
        }
    }
    MemberManager::instance().observableMembers().listen(this, [self](const auto &) {
        if (self)
            self->reload();
    });
    // Fills the list once by hand, so the first cards do not depend on whether a listener reports
    // right after it is attached.
    reload();
}

// Defaulted here and not in the header, which just forward-declares WatchedQuery: destroying the
// unique_ptr to it needs the complete type.
ShareBookMembersPage::~ShareBookMembersPage() = default;

// The isShare() test comes before the id comparison, so a book that is not shared gets an empty
// list whatever ids the cached members carry.
QList<MemberBean> ShareBookMembersPage::membersOf(const BillBookBean &book, const QList<MemberBean> &cached)
{
    QList<MemberBean> members;
    if (!book.isShare())
        return members;
    for (const MemberBean &member : cached) {
        if (!member.del && member.sBid == book.sBid)
            members.append(member);
    }
    return members;
}

// The local name wins, the shared name is the fallback, and a member with neither gives an empty
// line.
QString ShareBookMembersPage::firstLine(const MemberBean &member)
{
    return member.name.isEmpty() ? member.sName.value_or(QString()) : member.name;
}

// For name "Tom", shared name "Thomas" and user 12, seen by uid 7, the result is "Thomas (ID:
// QZ12) ". The shared name is left out when it equals the local one, or when there is no local
// name, because firstLine() shows it already. The text for the user's own entry starts with a
// space, so just the other branch adds a separator. An unbound member without a rename gives an
// empty string, and rebuild() then adds no second label.
QString ShareBookMembersPage::secondLine(const MemberBean &member, qint64 uid)
{
    QString line;
    if (member.sName && !member.sName->isEmpty() && *member.sName != member.name && !member.name.isEmpty())
        line = *member.sName;
    const qint64 user = member.userId.value_or(0);
    if (user > 0 && user == uid) {
        line += translate(QStringLiteral(" (自己) "));
    } else if (user > 0) {
        if (!line.isEmpty())
            line += u' ';
        // Built from the number itself: nothing of the member's text.
        line += QStringLiteral("(ID: QZ") + QString::number(user) + QStringLiteral(") ");
    }
    return line;
}

// With uid 7 owning the book, the member bound to user 7 gets the remark alone, one bound to user
// 9 gets remark, unbind and remove, and an unbound one gets remark, bind and remove. Anyone who
// does not own the book gets the remark alone.
QStringList ShareBookMembersPage::menuEntries(const BillBookBean &book, const MemberBean &member, qint64 uid)
{
    const qint64 owner = book.ownerUser.value_or(0);
    // A missing owner reads as 0, so without the test on uid a uid of 0 would count as the owner
    // of such a book.
    const bool owns = uid > 0 && owner == uid;
    const bool isOwnersMember = member.userId.value_or(0) == owner && owner > 0;
    if (!owns || isOwnersMember)
        return {QString::fromUtf8(kRemarkEntry)};
    return {QString::fromUtf8(kRemarkEntry),
            QString::fromUtf8(member.userId.value_or(0) < 1 ? kBindEntry : kUnbindEntry),
            QString::fromUtf8(kRemoveEntry)};
}

// The owner may edit every member, other users the one bound to them. The early return matters
// because unset ids read as 0 and would match a uid of 0.
bool ShareBookMembersPage::canEdit(const BillBookBean &book, const MemberBean &member, qint64 uid)
{
    if (uid <= 0)
        return false;
    return book.ownerUser.value_or(0) == uid || member.userId.value_or(0) == uid;
}

// Asked again when an action starts, since the book or the signed-in user may have changed after
// the menu was built.
bool ShareBookMembersPage::ownsBook() const
{
    const qint64 uid = signedInUid();
    return uid > 0 && book_.ownerUser.value_or(0) == uid;
}

// Finds the card by the object name rebuild() gave it; null when no card has this id. Members
// without a local id share the name ending in 0.
QWidget *ShareBookMembersPage::row(qint64 mid) const
{
    return listBox_->findChild<QWidget *>(QStringLiteral("shareMember_%1").arg(mid));
}

// The one place that replaces members_, always followed by a rebuild, so the list and the cards
// stay in step.
void ShareBookMembersPage::reload()
{
    members_ = membersOf(book_, MemberManager::instance().members());
    rebuild();
}

void ShareBookMembersPage::rebuild()
{
    PageKit::clearLayout(listColumn_);
    const qint64 uid = signedInUid();
    QPointer<ShareBookMembersPage> self(this);
    for (const MemberBean &member : std::as_const(members_)) {
        auto *content = new QWidget;
        auto *rowLayout = new QHBoxLayout(content);
        rowLayout->setContentsMargins(12, 10, 8, 10);
        rowLayout->setSpacing(12);
        auto *avatarBox = new QWidget;
        avatarBox->setFixedSize(50, 50);
        ZyImageOptions avatarOptions = MemberManagerPage::avatarOptions(member, 50);
        avatarOptions.defaultImage = QStringLiteral("assets/images/def_user.png");
        auto *avatar = new ZyImage(avatarOptions, avatarBox);
        avatar->setGeometry(0, 0, 50, 50);
        // The creator badge and the unlinked mark exclude each other: one needs a bound user, the
        // other the lack of one. A member bound to somebody else gets neither.
        if (member.userId.value_or(0) > 0 && member.userId == book_.ownerUser) {
            auto *badge = new QLabel(translate(QStringLiteral("创建者")), avatarBox);
            badge->setObjectName(QStringLiteral("creatorBadge"));
            badge->setAlignment(Qt::AlignCenter);
            badge->setStyleSheet(QStringLiteral("QLabel { background: #FF9800; color: white; border-radius: 6px; "
                                                "font-size: 9px; }"));
            // Centred at the avatar's lower edge: 5 + 40 + 5 fills the width of 50, and 38 + 12
            // reaches its bottom.
            badge->setGeometry(5, 38, 40, 12);
        } else if (member.userId.value_or(0) <= 0) {
            auto *unlinked = new QLabel(QStringLiteral("⛓"), avatarBox);
            unlinked->setObjectName(QStringLiteral("unlinkedMark"));
            unlinked->setGeometry(34, 34, 16, 16);
        }
        rowLayout->addWidget(avatarBox);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *first = new QLabel(firstLine(member));
        first->setObjectName(QStringLiteral("memberFirstLine"));
        // Names are typed by people. Plain text keeps one that looks like markup from being
        // rendered as rich text, which a label's automatic detection could do.
        first->setTextFormat(Qt::PlainText);
        lines->addWidget(first);
        const QString second = secondLine(member, uid);
        if (!second.isEmpty()) {
            auto *secondLabel = new QLabel(second);
            secondLabel->setObjectName(QStringLiteral("memberSecondLine"));
            secondLabel->setTextFormat(Qt::PlainText);
            PageKit::style(secondLabel, PageKit::TextLook {.size = 11, .weight = -1});
            ThemeFollow::setStyleSheet(secondLabel, [=](const QWidget *place) {
                return QStringLiteral("color: %1;").arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
            });
            lines->addWidget(secondLabel);
        }
        rowLayout->addLayout(lines, 1);
        ZyIconButtonOptions look;
        look.iconSize = 20;
        look.key = QStringLiteral("memberMore");
        // The handlers keep their own copy, because reload() replaces members_ while a menu or
        // dialog may still be open.
        const MemberBean shown = member;
        // The handler needs the button it belongs to, which does not exist until the constructor
        // returns. The shared holder is filled right after that, and its QPointer turns null when
        // a rebuild destroys the button.
        auto anchor = std::make_shared<QPointer<QWidget>>();
        auto *moreButton = new ZyIconButton(
            AppIcon::moreHoriz,
            [self, shown, anchor] {
                if (self && *anchor)
                    self->openMenu(shown, *anchor);
            },
            look);
        *anchor = moreButton;
        moreButton->setObjectName(QStringLiteral("memberMore"));
        moreButton->setAccessibleName(translate(QStringLiteral("更多")));
        rowLayout->addWidget(moreButton);
        if (canEdit(book_, member, uid)) {
            look.key = QStringLiteral("memberEdit");
            auto *edit = new ZyIconButton(
                AppIcon::edit,
                [self, shown] {
                    if (self)
                        self->editShared(shown);
                },
                look);
            edit->setObjectName(QStringLiteral("memberEdit"));
            edit->setAccessibleName(translate(QStringLiteral("编辑")));
            rowLayout->addWidget(edit);
        }
        auto *card = new ZyCard(content);
        card->setObjectName(QStringLiteral("shareMember_%1").arg(member.mid.value_or(0)));
        listColumn_->addWidget(card);
    }
    listColumn_->addStretch(1);
}

void ShareBookMembersPage::openMenu(const MemberBean &member, QWidget *anchor)
{
    QPointer<ShareBookMembersPage> self(this);
    const QStringList entries = menuEntries(book_, member, signedInUid());
    PullDownMenuOptions options;
    options.routeTheme.width = 120;
    PullDownMenu::open(
        anchor,
        [self, entries, member](PullDownMenu *menu) -> QList<QWidget *> {
            QList<QWidget *> items;
            for (const QString &entry : entries) {
                PullDownMenuCustomItem::Options item;
                item.title = translate(entry);
                if (entry == QString::fromUtf8(kRemoveEntry)) {
                    PullDownMenuItemTheme theme;
                    DialogTextStyle red;
                    red.color = QColor(0xFFF44336);
                    theme.textStyle = red;
                    item.itemTheme = theme;
                }
                // The menu closes before the action starts, as the actions open dialogs of their
                // own. The last branch serves both binding and unbinding; bindOrUnbind() tells
                // them apart by the member's user id. The returned tasks are dropped, which does
                // not stop them: QCoro tasks start at once and run on.
                item.onTap = [self, menu, entry, member] {
                    menu->close();
                    if (!self)
                        return;
                    if (entry == QString::fromUtf8(kRemarkEntry))
                        self->setRemark(member);
                    else if (entry == QString::fromUtf8(kRemoveEntry))
                        self->removeMember(member);
                    else
                        self->bindOrUnbind(member);
                };
                auto *widget = new PullDownMenuCustomItem(item);
                widget->setObjectName(QStringLiteral("memberMenu_") + entry);
                items.append(widget);
            }
            return items;
        },
        options);
}

// A dismissed dialog changes nothing, but an empty text is accepted: it clears the local name, and
// firstLine() falls back to the shared one.
QCoro::Task<> ShareBookMembersPage::setRemark(MemberBean member)
{
    QPointer<ShareBookMembersPage> self(this);
    const std::optional<QString> text = co_await showTextFieldDialog(translate(QStringLiteral("设置备注")), QString());
    if (!self || !text)
        co_return;
    // A name for this device only: nothing goes to the server.
    member.name = *text;
    try {
        MemberManager::instance().updateMember(member);
    } catch (const std::exception &error) {
        logError(QStringLiteral("member remark"), error);
    }
    // Reloads after a failed update too, so the cards show what the cache really holds.
    if (self)
        self->reload();
}

// An unbound member is bound by way of the invite code dialog made for that member, followed by a
// refresh to fetch the outcome. A bound one is unlinked by a direct call, with a toast on success.
QCoro::Task<> ShareBookMembersPage::bindOrUnbind(MemberBean member)
{
    if (!ownsBook())
        co_return;
    QPointer<ShareBookMembersPage> self(this);
    if (member.userId.value_or(0) < 1) {
        co_await BookInviteCodeDialog::show(this, book_, member);
        if (self)
            self->pull_->refresh();
        co_return;
    }
    if (co_await ShareBookManager::instance().unlinkMember(member, book_.sBid.value_or(QString())))
        showToast(translate(QStringLiteral("解绑成员成功")));
}

QCoro::Task<> ShareBookMembersPage::removeMember(MemberBean member)
{
    if (!ownsBook())
        co_return;
    QPointer<ShareBookMembersPage> self(this);
    co_await ShareBookManager::instance().removeMember(book_, member);
    // Runs before the page check, so the loading indicator goes away even if the page was closed
    // during the call.
    hideLoading();
    if (self)
        self->reload();
}

// The dialog edits a member's name and image, so the copy carries the shared values in those two
// fields. With local name "Tom" and shared name "Thomas" it is given "Thomas"; the result is then
// written back to the shared fields.
QCoro::Task<> ShareBookMembersPage::editShared(MemberBean member)
{
    QPointer<ShareBookMembersPage> self(this);
    MemberBean copy = member.deepCopy();
    copy.image = member.sImage;
    copy.name = member.sName ? *member.sName : member.name;
    const std::optional<MemberBean> edited = co_await MemberEditDialog::show(this, copy, true);
    if (!self || !edited)
        co_return;
    copy.sName = edited->name;
    copy.sImage = edited->image;
    if (co_await ShareBookManager::instance().modifyMember(copy, book_.sBid.value_or(QString())))
        showToast(translate(QStringLiteral("修改成员成功")));
}

QCoro::Task<> ShareBookMembersPage::invite()
{
    QPointer<ShareBookMembersPage> self(this);
    const std::optional<bool> shown = co_await BookInviteCodeDialog::show(this, book_);
    // Comparing the optional with false skips the refresh just for an explicit false; an empty
    // result still refreshes.
    if (self && shown != false)
        self->pull_->refresh();
}

QCoro::Task<> ShareBookMembersPage::addMember()
{
    QPointer<ShareBookMembersPage> self(this);
    const std::optional<MemberBean> made = co_await MemberEditDialog::show(this, std::nullopt, true);
    if (!self || !made)
        co_return;
    // Compared exactly with the shared names of the listed members; a local remark does not block
    // a name. On a match nothing is sent, and the user has to start again.
    for (const MemberBean &member : std::as_const(members_)) {
        if (member.sName && *member.sName == made->name) {
            showToast(translate(QStringLiteral("成员名已存在")));
            co_return;
        }
    }
    co_await ShareBookManager::instance().addMembers(book_, {*made});
}

QCoro::Task<> ShareBookMembersPage::refresh()
{
    co_await ShareBookManager::instance().queryBook(book_.sBid.value_or(QString()));
}

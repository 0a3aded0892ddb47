// The member and tag managers, the archived members, the member editor, the
// invitation code dialogs and a shared book's members, on the gallery's
// database with a few members and tags of their own.
#include "gallery.h"

#include "core/http/http_controller.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/member/member_archive_page.h"
#include "features/functions/member/member_edit_dialog.h"
#include "features/functions/member/member_manager_page.h"
#include "features/functions/share_book/book_invite_code_dialog.h"
#include "features/functions/share_book/share_book_members_page.h"
#include "features/functions/tag/tag_manager_page.h"
#include "widgets/az_index_list.h"
#include "widgets/swipe_action_cell.h"

#include <QApplication>
#include <QScrollBar>

namespace {

// Registers the member, tag and shared book samples; each builder makes one page or dialog, fixes
// its size and returns it. Builders whose screens read stored data call seedMembersAndTags first,
// which fills the gallery database at most once per process. The shared book is tied together by
// two values: "sb-g" links the seeded members to galleryShareBook, and user 7 is its owner, the
// member Me and the user signed in for that sample. The two member manager samples share a stored
// order setting, so each sets its own mode explicitly.
void seedMembersAndTags()
{
    openGalleryDatabase();
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    MemberManager &members = MemberManager::instance();
    // Members are matched by exact name, so a database that already holds some of the rows is only
    // topped up and gets no duplicates.
    const auto has = [&members](const QString &name) {
        for (const MemberBean &member : members.members()) {
            if (member.name == name)
                return true;
        }
        return false;
    };
    // Seven plain members with digit, Latin and Chinese initials for the letter index, one with
    // del set for the archive page, and three of the shared book: the owner, another user, and one
    // with no user at all.
    const struct
    {
        const char *name;
        std::optional<qint64> del;
        std::optional<QString> sBid;
        std::optional<qint64> userId;
    } rows[] = {
        {"张三", {}, {}, {}},  {"alice", {}, {}, {}},    {"Bob", {}, {}, {}},        {"1号", {}, {}, {}},
        {"李四", {}, {}, {}},  {"安娜", {}, {}, {}},     {"Zed", {}, {}, {}},        {"王五", 1, {}, {}},
        {"Me", {}, "sb-g", 7}, {"Pal", {}, "sb-g", 123}, {"Nobody", {}, "sb-g", {}},
    };
    qint64 sort = 0;
    for (const auto &row : rows) {
        const QString name = QString::fromUtf8(row.name);
        if (has(name))
            continue;
        MemberBean member;
        member.name = name;
        // The counter moves only for rows that are really added, because the skip above comes
        // before it; the new members are numbered from 0 without gaps.
        member.sort = sort++;
        member.del = row.del;
        member.sBid = row.sBid;
        member.userId = row.userId;
        // Only shared members get a shared id and name, for example "m-Pal". Pal's shared name
        // differs from the local one, so a page that shows the wrong one of the two can be told
        // apart.
        if (row.sBid) {
            member.sMid = QStringLiteral("m-") + name;
            member.sName = name == QStringLiteral("Pal") ? QStringLiteral("Palina") : name;
        }
        if (!row.sBid && member.name != QStringLiteral("Bob"))
            member.image = QStringLiteral("random://") + name.toUtf8().toHex().left(8);
        members.updateMember(member);
    }
    TagManager &tags = TagManager::instance();
    if (tags.tags().isEmpty()) {
        TagBean group(QStringLiteral("旅行"));
        group.sort = 1;
        // The group has to be stored before its tags, as they take their father from the tagId of
        // the value returned here. Both dereferences rely on the update having succeeded.
        const TagBean stored = *tags.updateTag(group);
        for (const char *name : {"机票", "酒店", "门票"}) {
            TagBean tag(QString::fromUtf8(name));
            tag.father = *stored.tagId;
            tags.updateTag(tag);
        }
        TagBean off(QStringLiteral("签证"));
        off.father = *stored.tagId;
        off.del = 1;
        tags.updateTag(off);
        for (const char *name : {"报销", "孩子"}) {
            TagBean tag(QString::fromUtf8(name));
            // Father 0 keeps these two outside the group made above, so the manager has grouped
            // and ungrouped tags to show.
            tag.father = 0;
            tag.color = QColor(0xFFE91E63);
            tags.updateTag(tag);
        }
    }
    QApplication::processEvents();
}

BillBookBean galleryShareBook()
{
    BillBookBean book;
    book.bid = 99;
    book.name = QStringLiteral("家庭共享");
    book.sBid = QStringLiteral("sb-g");
    book.ownerUser = 7;
    return book;
}

// Sets the size before running events, so that layout and loading already happen at the final
// size. Several passes are made because handling one event can queue others. It returns the plain
// QWidget pointer that the builders hand on.
QWidget *sized(QWidget *widget, QSize size)
{
    widget->setFixedSize(size);
    for (int pass = 0; pass < 5; ++pass)
        QApplication::processEvents();
    return widget;
}

const GalleryRegistration memberAz(QStringLiteral("member_tag_pages"), QStringLiteral("成员管理 · 字母索引"), [] {
    seedMembersAndTags();
    auto *page = new MemberManagerPage(true);
    // The other sample leaves the own order stored.
    QCoro::Task<> switching = page->setListMode(false);
    // The task is dropped, not awaited; what remains of the switch goes on in the event passes
    // that sized runs next.
    Q_UNUSED(switching);
    sized(page, QSize(400, 640));
    if (AzIndexList *list = page->azList()) {
        list->showPressedForPreview(QStringLiteral("B"));
        list->showActionsOf(1);
    }
    return page;
});

const GalleryRegistration memberList(QStringLiteral("member_tag_pages"), QStringLiteral("成员管理 · 自定排序"), [] {
    seedMembersAndTags();
    auto *page = new MemberManagerPage(false);
    QCoro::Task<> switching = page->setListMode(true);
    Q_UNUSED(switching);
    sized(page, QSize(400, 640));
    // The rows are looked at only after sized has run events, and first() needs a list that isn't
    // empty.
    if (!page->rows().isEmpty())
        page->rows().first()->setActionsShown(true);
    return page;
});

const GalleryRegistration archived(QStringLiteral("member_tag_pages"), QStringLiteral("已归档成员"), [] {
    seedMembersAndTags();
    return sized(new ArchiveMembersPage(true, {}), QSize(400, 320));
});

const GalleryRegistration memberEditor(QStringLiteral("member_tag_pages"), QStringLiteral("添加成员"), [] {
    seedMembersAndTags();
    return sized(new MemberEditDialog(std::nullopt, false), QSize(400, 440));
});

const GalleryRegistration tagManager(QStringLiteral("member_tag_pages"), QStringLiteral("标签管理"), [] {
    seedMembersAndTags();
    return sized(new TagManagerPage, QSize(400, 640));
});

const GalleryRegistration inviteCode(QStringLiteral("member_tag_pages"), QStringLiteral("邀请码"), [] {
    return sized(new BookInviteCodeDialog(QStringLiteral("482193"), 90, QStringLiteral("Pal")), QSize(400, 300));
});

const GalleryRegistration joinCode(QStringLiteral("member_tag_pages"), QStringLiteral("加入共享账本"),
                                   [] { return sized(new BookJoinWithCodeDialog, QSize(400, 300)); });

const GalleryRegistration shareMembers(QStringLiteral("member_tag_pages"), QStringLiteral("共享账本成员"), [] {
    seedMembersAndTags();
    // The sign-in has to cover both the construction and the event passes in sized, as the page
    // may ask who the user is in either. Signing in as 0 afterwards keeps user 7 out of the other
    // samples.
    gallerySignIn(7);
    auto *page = sized(new ShareBookMembersPage(galleryShareBook()), QSize(400, 480));
    gallerySignIn(0);
    return page;
});

} // namespace

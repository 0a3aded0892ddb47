// The member split dialog (collapsed and expanded, with its keypad open and
// with its balance hint) and the bill members sheet, over the gallery's own
// database, whose member lists they follow.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/db/db.h"
#include "core/managers/member_manager.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/multi_members_choose.h"

#include <QApplication>

namespace {

// Pictures the split dialog and the bill members sheet by opening the real widgets over popup
// windows and driving them through their own methods. The first builder to run stores the sample
// members, and later ones share the same ids. Opening a dialog is followed by settle, so that the
// member lists have answered before a member is added, an amount typed or the picture taken. The
// calculation type runs through the samples as a number: 1 for shares, 2 for fixed amounts and 3
// for percentages.
const QString kMemberSplitSheet = QStringLiteral("member_split");

// The ids of the active members stand in the order they were stored, so at(0) is the first name in
// the list below and at(2) the third. The archived member is kept apart, so that samples which add
// active members by position do not pick it up.
struct SampleMembers
{
    QList<qint64> mids;
    qint64 archived = 0;
};

// The members of the pictures, stored once in the gallery's database.
const SampleMembers &sampleMembers()
{
    // Runs on the first call only, so the second theme reuses the members instead of storing them
    // again. The result lives until the program ends, which is why the window callbacks may hold
    // it by reference.
    static const SampleMembers members = [] {
        SampleMembers made;
        // The directories are registered before the path is worked out, and the path is set before
        // the database opens; the steps depend on each other in this order.
        PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
        DB::configureDesktopDatabasePath();
        DB::instance().ensureInitialized();
        qint64 sort = 1;
        for (const QString &name : {QStringLiteral("爸爸"), QStringLiteral("妈妈"), QStringLiteral("小明"),
                                    QStringLiteral("奶奶"), QStringLiteral("Alice"), QStringLiteral("Bob")}) {
            MemberBean member;
            member.name = name;
            member.sort = sort++;
            // The id comes from the member that updateMember returns; the bean made here never
            // sets one.
            made.mids.append(*MemberManager::instance().updateMember(member).mid);
        }
        MemberBean away;
        away.name = QStringLiteral("爷爷");
        // The six active members used up 1 to 6, so this one gets 7 and sorts last.
        away.sort = sort;
        // Marks the member as archived, which the percentage and transfer samples need.
        away.del = 1;
        made.archived = *MemberManager::instance().updateMember(away).mid;
        // One reload after all seven members are stored, instead of one for each.
        MemberManager::instance().reload();
        return made;
    }();
    return members;
}

// Lets the member lists answer before the picture is taken.
void settle()
{
    // Work handled in one turn can queue more for the next, so a single pass might leave a list
    // half filled.
    for (int turn = 0; turn < 6; ++turn)
        QApplication::processEvents();
}

// Returns null when no split dialog is found in the window, so callers check before they use it.
// The event turns come before the lookup, and the caller gets an editor whose lists have had time
// to fill.
MultiMembersChoose *splitOver(QWidget *window, BillMembers split, std::optional<QString> sBid = std::nullopt)
{
    leaveOpen(MultiMembersChoose::show(window, std::move(split), std::move(sBid)));
    settle();
    return galleryTopDialogView<MultiMembersChoose>(window);
}

// A split with a type and a total but no members; the samples add those through the dialog, as a
// user would.
BillMembers emptySplit(int calcType, double total)
{
    BillMembers split;
    split.calcType = calcType;
    split.total = total;
    return split;
}

const GalleryRegistration splitDialog(kMemberSplitSheet, QStringLiteral("Member split dialog"), [] {
    const SampleMembers &members = sampleMembers();
    return galleryRow(
        {{QStringLiteral("by shares, candidates in one strip"),
          galleryPopupWindowWith(
              [&members](QWidget *window) {
                  if (MultiMembersChoose *editor = splitOver(window, emptySplit(1, 100))) {
                      // Adds three of the six active members one by one, which leaves the other
                      // three to be offered as candidates.
                      for (int i = 0; i < 3; ++i)
                          editor->addMember(members.mids.at(i));
                  }
              },
              QSize(460, 720))},
         {QStringLiteral("by percentage, expanded, archived member"),
          galleryPopupWindowWith(
              [&members](QWidget *window) {
                  BillMembers split = BillMembers::fromMembers({members.mids.at(0), members.archived}, 100);
                  // The type is set before reset, so that the reset works on a percentage split
                  // and not on the type that fromMembers chose.
                  split.calcType = 3;
                  split.reset();
                  if (MultiMembersChoose *editor = splitOver(window, split))
                      editor->toggleExpanded();
              },
              QSize(460, 720))}});
});

// 100 by fixed amounts over the first two members, the first set to 60.
MultiMembersChoose *sixtyOfAHundred(QWidget *window, const SampleMembers &members)
{
    MultiMembersChoose *editor = splitOver(window, emptySplit(2, 100));
    if (editor) {
        editor->addMember(members.mids.at(0));
        editor->addMember(members.mids.at(1));
        // The amount is passed as text, the way it is typed. Both members are added first, so the
        // 60 leaves 40 of the 100 for the second.
        editor->onMemberInputChanged(members.mids.at(0), QStringLiteral("60"));
    }
    return editor;
}

const GalleryRegistration splitKeypad(kMemberSplitSheet, QStringLiteral("Member split keypad and balance"), [] {
    const SampleMembers &members = sampleMembers();
    return galleryRow({{QStringLiteral("fixed amounts, keypad open"),
                        galleryPopupWindowWith(
                            [&members](QWidget *window) {
                                // Opens the keypad for the second member, the one whose amount has
                                // not been typed.
                                if (MultiMembersChoose *editor = sixtyOfAHundred(window, members))
                                    editor->openKeypad(members.mids.at(1));
                            },
                            QSize(460, 720))},
                       {QStringLiteral("set by hand: what is left"),
                        galleryPopupWindowWith(
                            [&members](QWidget *window) {
                                // With 30 typed for the second member the amounts come to 60 + 30
                                // = 90, so 10 of the 100 is left over for the balance hint to
                                // show.
                                if (MultiMembersChoose *editor = sixtyOfAHundred(window, members))
                                    editor->onMemberInputChanged(members.mids.at(1), QStringLiteral("30"));
                            },
                            QSize(460, 720))},
                       {QStringLiteral("a shared book without members"),
                        galleryPopupWindowWith(
                            [](QWidget *window) { splitOver(window, emptySplit(1, 10), QStringLiteral("sb-none")); },
                            QSize(460, 480))}});
});

// The same 88 is passed as the sheet's amount and as the chosen member's part, so one member
// carries the whole bill. The two cases differ in the flag, true for the transfer, and in whether
// the member is active or archived.
const GalleryRegistration membersSheet(kMemberSplitSheet, QStringLiteral("Bill members sheet"), [] {
    const SampleMembers &members = sampleMembers();
    return galleryRow({{QStringLiteral("one member chosen"),
                        galleryPopupWindowWith(
                            [&members](QWidget *window) {
                                leaveOpen(BillMembersSheet::show(window, std::nullopt, false, 88,
                                                                 BillMembers::fromMember(members.mids.at(2), 88)));
                                // This sheet is shown directly and not through splitOver, so the
                                // wait for the lists has to be made here.
                                settle();
                            },
                            QSize(460, 480))},
                       {QStringLiteral("an archived member of the bill, transfer"),
                        galleryPopupWindowWith(
                            [&members](QWidget *window) {
                                leaveOpen(BillMembersSheet::show(window, std::nullopt, true, 88,
                                                                 BillMembers::fromMember(members.archived, 88)));
                                settle();
                            },
                            QSize(460, 480))}});
});

} // namespace

/*
 * Lists the archived members that belong to no shared book and lets each be restored or deleted. A
 * watched query delivers the archived members; its listener filters them into `members_` and
 * rebuild() makes every row anew. The row actions never edit `members_`: they write through the
 * member manager or the manager page, and the list changes only when the query delivers again.
 */
#include "features/functions/member/member_archive_page.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/http/image_apis.h"
#include "core/managers/member_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/member/member_manager_page.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

LedgerFrame::ArchivePageOptions memberArchiveOptions(bool isDialog, std::function<void()> close)
{
    LedgerFrame::ArchivePageOptions options;
    options.title = translate(QStringLiteral("已归档成员"));
    options.close = std::move(close);
    options.tip = translate(QStringLiteral("列表项侧滑可取消归档、删除"));
    options.tipKey = QStringLiteral("member_archived_tip");
    const int side = isDialog ? 8 : 0;
    options.margins = QMargins(side, 0, side, 8);
    options.listMargins = QMargins(0, 8, 0, 0);
    options.fitted = true;
    // A factory, so each call yields a fresh card.
    options.makeEmpty = [] { return new ZyCard(new EmptyView); };
    return options;
}

} // namespace

ArchiveMembersPage::ArchiveMembersPage(bool isDialog, std::function<void()> close, QWidget *parent)
    : LedgerFrame::ArchivePage(memberArchiveOptions(isDialog, std::move(close)), parent)
{
    setObjectName(QStringLiteral("ArchiveMembersPage"));
    QPointer<ArchiveMembersPage> self(this);
    // A query that cannot start is logged and the page still opens, with no members.
    try {
        query_ = MemberManager::instance().archiveMembers();
        query_->listen(this, [self](const QList<MemberBean> &members) {
            if (!self)
                return;
            self->members_ = archivedLocals(members);
            self->rebuild();
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("archived members"), error);
    }
    // Builds the page once even if the query threw or has delivered nothing yet.
    rebuild();
}

// Defined here because the header only forward-declares WatchedQuery, and destroying the
// unique_ptr needs the complete type.
ArchiveMembersPage::~ArchiveMembersPage() = default;

QCoro::Task<> ArchiveMembersPage::show(QWidget *context)
{
    ResponsivePushPageBuilder builder = [](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new ArchiveMembersPage(isDialog, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

QList<MemberBean> ArchiveMembersPage::archivedLocals(const QList<MemberBean> &archived)
{
    QList<MemberBean> locals;
    for (const MemberBean &member : archived) {
        // A missing `sBid` and an empty one both mean no shared book. `del` counts as soon as it
        // holds a value.
        if (member.del && member.sBid.value_or(QString()).isEmpty())
            locals.append(member);
    }
    return locals;
}

qint64 ArchiveMembersPage::unarchiveSort(const QList<MemberBean> &members)
{
    // Starting at -1 gives 0 when there is no active local member. Sorts 0, 3 and 5 give 6, and a
    // missing sort counts as 0.
    qint64 largest = -1;
    for (const MemberBean &member : members) {
        if (!member.del && member.sBid.value_or(QString()).isEmpty())
            largest = std::max(largest, member.sort.value_or(0));
    }
    return largest + 1;
}

void ArchiveMembersPage::rebuild()
{
    QPointer<ArchiveMembersPage> self(this);
    // Each runs after the press has been handled: the rows are built again.
    const auto later = [self](std::function<void(ArchiveMembersPage *)> step) {
        return [self, step] {
            // The page is the timer's context, so a pending step is dropped when the page is
            // destroyed. `step` is captured by copy because the row that held it may be gone by
            // then.
            QTimer::singleShot(0, self, [self, step] {
                if (!self)
                    return;
                QCoro::Task<> playing = SoundManager::instance().play();
                Q_UNUSED(playing);
                step(self);
            });
        };
    };
    QList<LedgerFrame::ArchiveRow> rows;
    for (const MemberBean &member : std::as_const(members_)) {
        auto *content = new QWidget;
        content->setMinimumHeight(56);
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(12, 8, 110, 8);
        row->setSpacing(12);
        row->addWidget(MemberManagerPage::addAvatarAndName(row, member), 1);
        // The actions hold their own copy of the member, since `members_` can be replaced between
        // the press and the step.
        SwipeCellAction remove
            = LedgerFrame::rowAction(LedgerFrame::RowAction::remove,
                                     later([member](ArchiveMembersPage *page) { page->deleteArchived(member); }));
        remove.icon = AppIcon::deleteIcon;
        SwipeCellAction restore = LedgerFrame::rowAction(
            LedgerFrame::RowAction::restore, later([member](ArchiveMembersPage *page) { page->unarchive(member); }));
        rows.append({new ZyCard(content),
                     {remove, restore},
                     {},
                     SwipeActionCell::Keys {0, -1},
                     QStringLiteral("archivedMember_%1").arg(member.mid.value_or(0)),
                     member.name});
    }
    showRows(std::move(rows));
}

// Works on a copy: the new sort is taken from the members as they are now, and clearing `del`
// makes the member active. A failed write is logged only, and the row stays. Nothing is awaited,
// so the write is done when the call returns.
QCoro::Task<> ArchiveMembersPage::unarchive(MemberBean member)
{
    member.sort = unarchiveSort(MemberManager::instance().members());
    member.del = std::nullopt;
    try {
        MemberManager::instance().updateMember(member);
    } catch (const std::exception &error) {
        logError(QStringLiteral("member unarchive"), error);
    }
    co_return;
}

// Question and deletion both sit in the manager page; this passes its answer on. The row action
// ignores that answer.
QCoro::Task<bool> ArchiveMembersPage::deleteArchived(MemberBean member)
{
    co_return co_await MemberManagerPage::deleteLocalMember(std::move(member), true);
}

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
#include "features/functions/member/member_manager_page.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ArchiveMembersPage::ArchiveMembersPage(bool isDialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , isDialog_(isDialog)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("ArchiveMembersPage"));
    auto *column = bareColumn(this);
    QPointer<ArchiveMembersPage> self(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("已归档成员"));
    bar.leading = new ZyBackButton([self] {
        if (self && self->close_)
            self->close_();
    });
    column->addWidget(new CustomCupertinoPageBar(bar));
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    const int side = isDialog_ ? 8 : 0;
    rows->setContentsMargins(side, 0, side, 8);
    rows->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("member_archived_tip");
    rows->addWidget(new TipView(translate(QStringLiteral("列表项侧滑可取消归档、删除")), tip));
    listBox_ = new QWidget;
    listColumn_ = new QVBoxLayout(listBox_);
    listColumn_->setContentsMargins(0, 8, 0, 0);
    listColumn_->setSpacing(8);
    rows->addWidget(listBox_);
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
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
    rebuild();
}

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
        if (member.del && member.sBid.value_or(QString()).isEmpty())
            locals.append(member);
    }
    return locals;
}

qint64 ArchiveMembersPage::unarchiveSort(const QList<MemberBean> &members)
{
    qint64 largest = -1;
    for (const MemberBean &member : members) {
        if (!member.del && member.sBid.value_or(QString()).isEmpty())
            largest = std::max(largest, member.sort.value_or(0));
    }
    return largest + 1;
}

QList<SwipeActionCell *> ArchiveMembersPage::rows() const
{
    return listBox_->findChildren<SwipeActionCell *>();
}

void ArchiveMembersPage::rebuild()
{
    PageKit::clearLayout(listColumn_);
    emptyCard_ = nullptr;
    if (members_.isEmpty()) {
        emptyCard_ = new ZyCard(new EmptyView);
        listColumn_->addWidget(emptyCard_);
        return;
    }
    QPointer<ArchiveMembersPage> self(this);
    for (const MemberBean &member : std::as_const(members_)) {
        auto *content = new QWidget;
        content->setMinimumHeight(56);
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(12, 8, 110, 8);
        row->setSpacing(12);
        row->addWidget(MemberManagerPage::addAvatarAndName(row, member), 1);
        SwipeCellAction remove;
        remove.icon = AppIcon::deleteIcon;
        remove.color = QColor(0xFFF44336);
        remove.label = translate(QStringLiteral("删除"));
        remove.onPress = [self, member] {
            QTimer::singleShot(0, self, [self, member] {
                if (!self)
                    return;
                QCoro::Task<> playing = SoundManager::instance().play();
                Q_UNUSED(playing);
                self->deleteArchived(member);
            });
        };
        SwipeCellAction restore;
        restore.icon = AppIcon::restore;
        restore.color = QColor(0xFF2196F3);
        restore.label = translate(QStringLiteral("取消归档"));
        restore.onPress = [self, member] {
            QTimer::singleShot(0, self, [self, member] {
                if (!self)
                    return;
                QCoro::Task<> playing = SoundManager::instance().play();
                Q_UNUSED(playing);
                self->unarchive(member);
            });
        };
        auto *cell = new SwipeActionCell(new ZyCard(content), {remove, restore}, {}, SwipeActionCell::Keys {0, -1});
        cell->setObjectName(QStringLiteral("archivedMember_%1").arg(member.mid.value_or(0)));
        cell->setAccessibleName(member.name);
        listColumn_->addWidget(cell);
    }
}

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

QCoro::Task<bool> ArchiveMembersPage::deleteArchived(MemberBean member)
{
    co_return co_await MemberManagerPage::deleteLocalMember(std::move(member), true);
}

void ArchiveMembersPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && close_) {
        close_();
        return;
    }
    QWidget::keyPressEvent(event);
}

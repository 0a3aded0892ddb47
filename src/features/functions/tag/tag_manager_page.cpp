/*
 * Draws the tags from a snapshot and writes changes back through TagManager. A change in the
 * observable tags runs reload, which drops shared-book tags, derives the groups and rebuilds the
 * cards. User actions run the other way: a callback or coroutine alters a copy, often after a
 * dialog, and hands it to TagManager, leaving tags_ and groups_ to the next reload. The static
 * helpers hold the filter and numbering rules and use no page state. Drop positions are gaps
 * between items as they stood before the move. The page can vanish while a dialog is open, so
 * coroutines test a QPointer before going on with it.
 */
#include "features/functions/tag/tag_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/tag/tag_dialogs.h"
#include "features/functions/tag/tag_page_parts.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A group is a tag whose `father` is empty. A `father` of 0 is not the same thing: that is an
// ordinary tag in the default group.
bool isTagGroup(const TagBean &tag)
{
    return !tag.father;
}


} // namespace

TagManagerPage::TagManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TagManagerPage"));
    auto *column = bareColumn(this);
    const TagPageBody body = buildTagPageBody(
        this, column,
        translate(QStringLiteral("长按拖动标签或分组进行排序")) + u'\n'
            + translate(QStringLiteral(
                "点击标签名在右侧打开账单列表（窄屏下为弹窗）；账单列表顶栏「···」可编辑标签；点击分组名可管理分组")),
        translate(QStringLiteral("添加标签")), QStringLiteral("tagBottomActions"));
    // These pointers must be set before the first reload, because rebuild clears groupsColumn_ and
    // hangs its drag helper on groupsBox_. menuCard_ stays null when the bill menu already shows
    // tags.
    menuCard_ = body.menuCard;
    groupsBox_ = body.groupsBox;
    groupsColumn_ = body.groupsColumn;
    QPointer<TagManagerPage> self(this);

    TagManager::instance().observableTags().listen(this, [self](const auto &) {
        if (self)
            self->reload();
    });
    reload();
}

TagManagerPage::~TagManagerPage() = default;

QCoro::Task<> TagManagerPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("标签管理"));
    co_await showZyDialog(context, new TagManagerPage, options);
}

// A missing server book id and an empty one both mean a personal book, so value_or folds them into
// one test.
QList<TagBean> TagManagerPage::localTags(const QList<TagBean> &cached)
{
    QList<TagBean> tags;
    for (const TagBean &tag : cached) {
        if (tag.sBid.value_or(QString()).isEmpty())
            tags.append(tag.copy());
    }
    return tags;
}

// The default group always comes first, at index 0, even with no stored groups. reorderedGroups
// relies on that place when it keeps other groups from landing above it.
QList<TagBean> TagManagerPage::groupsOf(const QList<TagBean> &tags)
{
    QList<TagBean> groups {defaultTagGroup()};
    for (const TagBean &tag : tags) {
        if (isTagGroup(tag))
            groups.append(tag);
    }
    return groups;
}

// A tag with no `del` value counts as enabled; 1 alone disables it. Input order is kept, so
// positions in this list match the chips on the card and the indices dropTag receives.
QList<TagBean> TagManagerPage::enabledTagsOf(const QList<TagBean> &tags, qint64 groupId)
{
    QList<TagBean> found;
    for (const TagBean &tag : tags) {
        if (tag.father && *tag.father == groupId && tag.del.value_or(0) != 1)
            found.append(tag);
    }
    return found;
}

QList<TagBean> TagManagerPage::disabledTagsOf(const QList<TagBean> &tags, qint64 groupId)
{
    QList<TagBean> found;
    for (const TagBean &tag : tags) {
        if (tag.father && *tag.father == groupId && tag.del.value_or(0) == 1)
            found.append(tag);
    }
    return found;
}

// Disabled tags count too, so a new tag does not take the number of one that may be restored. With
// sorts 0, 4 and empty the result is 5; with nothing to count it is 1.
qint64 TagManagerPage::nextSort(const QList<TagBean> &tags, std::optional<qint64> father)
{
    qint64 largest = 0;
    for (const TagBean &tag : tags) {
        const bool counted = father ? (tag.father && *tag.father == *father) : isTagGroup(tag);
        if (counted)
            largest = std::max(largest, tag.sort.value_or(0));
    }
    return largest + 1;
}

// Example: with default, A, B, C, moving A from 1 to gap 3 first removes A, which shifts the gap
// to 2, and gives default, B, A, C. The stored result is B 0, A 1, C 2.
std::optional<QList<TagBean>> TagManagerPage::reorderedGroups(QList<TagBean> groups, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= groups.size() || groups.at(oldIndex).tagId.value_or(0) == 0)
        return std::nullopt;
    TagBean moved = groups.takeAt(oldIndex);
    // Taking the card out moves later gaps down by one, so a target behind the old place has to
    // follow.
    if (oldIndex < newIndex)
        --newIndex;
    // The lower bound 1 keeps place 0 for the default group; the upper bound turns a gap past the
    // end into the last place.
    newIndex = std::clamp(newIndex, 1, int(groups.size()));
    groups.insert(newIndex, std::move(moved));
    QList<TagBean> stored;
    for (const TagBean &group : std::as_const(groups)) {
        if (group.tagId.value_or(0) == 0)
            continue;
        TagBean numbered = group;
        // The size is read before the append, so numbering starts at 0 and the skipped default
        // group uses up no number.
        numbered.sort = stored.size();
        stored.append(numbered);
    }
    return stored;
}

// Works like reorderedGroups, but place 0 is open since no fixed entry leads the chips. Moving the
// first of three tags to gap 2 puts it second, and the three are numbered 0, 1, 2. Disabled tags
// are not in the input, so their `sort` stays as it was.
std::optional<QList<TagBean>> TagManagerPage::reorderedTags(QList<TagBean> tags, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= tags.size() || tags.at(oldIndex).tagId.value_or(0) == 0)
        return std::nullopt;
    TagBean moved = tags.takeAt(oldIndex);
    if (oldIndex < newIndex)
        --newIndex;
    newIndex = std::clamp(newIndex, 0, int(tags.size()));
    tags.insert(newIndex, std::move(moved));
    for (int index = 0; index < tags.size(); ++index)
        tags[index].sort = index;
    return tags;
}

void TagManagerPage::reload()
{
    tags_ = localTags(TagManager::instance().tags());
    groups_ = groupsOf(tags_);
    rebuild();
}

QWidget *TagManagerPage::groupCard(qint64 groupId) const
{
    return groupsBox_->findChild<QWidget *>(QStringLiteral("tagGroup_%1").arg(groupId));
}

// Finds the chip by the object name given in buildGroupCard, for enabled and disabled tags alike.
// Null while the tag's group is folded, since a folded card builds no chips.
QWidget *TagManagerPage::chip(qint64 tagId) const
{
    return groupsBox_->findChild<QWidget *>(QStringLiteral("tag_%1").arg(tagId));
}

void TagManagerPage::rebuild()
{
    PageKit::clearLayout(groupsColumn_);
    QPointer<TagManagerPage> self(this);
    // groupsBox_ stays the same widget across rebuilds, so the helper for the previous cards is
    // deleted here by hand. The QPointer makes this a harmless delete of null on the first run.
    delete groupDrag_;
    auto *drag = new ReorderDrag(groupsBox_, [self](int from, int to) {
        // Turns an item index into a gap: dropping card 1 on card 3 means gap 4, while dropping
        // card 3 on card 1 means gap 1. Cards are added in groups_ order, so both indices count
        // the default group as 0.
        if (self)
            self->dropGroup(from, to > from ? to + 1 : to);
    });
    for (int index = 0; index < groups_.size(); ++index) {
        QWidget *card = buildGroupCard(groups_.at(index), index);
        groupsColumn_->addWidget(card);
        drag->addItem(card);
    }
    groupDrag_ = drag;
}

QWidget *TagManagerPage::buildGroupCard(const TagBean &group, int index)
{
    const qint64 groupId = group.tagId.value_or(0);
    QPointer<TagManagerPage> self(this);
    // Groups start unfolded. The state is kept by group id outside the cards, so it survives a
    // rebuild and a change of order.
    const bool expanded = expanded_.value(groupId, true);
    expanded_.insert(groupId, expanded);
    TagGroupCardParts parts;
    parts.group = group;
    parts.stored = groupId != 0;
    parts.expanded = expanded;
    parts.active = enabledTagsOf(tags_, groupId);
    parts.disabled = disabledTagsOf(tags_, groupId);
    parts.cardName = QStringLiteral("tagGroup_%1").arg(groupId);
    parts.addName = QStringLiteral("tag_add_%1").arg(groupId);
    parts.chipName = [](const TagBean &tag) { return QStringLiteral("tag_%1").arg(tag.tagId.value_or(0)); };
    parts.onHeaderTap = [self, group] {
        if (self)
            self->onGroupAction(group);
    };
    parts.onToggle = [self, groupId] {
        if (!self)
            return;
        self->expanded_[groupId] = !self->expanded_.value(groupId, true);
        // The rebuild waits for the next turn of the event loop because it removes the very header
        // whose event handler is still running. With the page as context, the timer does not fire
        // once the page is gone.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuild();
        });
    };
    parts.onMoveCard = [self, index](int step) {
        // A step down needs gap index + 2, because index + 1 is the gap right below the card and
        // would leave it in place. Steps past either end are caught by the clamp in
        // reorderedGroups.
        if (self)
            self->dropGroup(index, step < 0 ? index - 1 : index + 2);
    };
    parts.onChipTap = [self, group](const TagBean &tag) {
        if (self)
            self->openTagBillList(group, tag);
    };
    parts.onChipMove = [self, groupId](int at, int step) {
        if (self)
            self->dropTag(groupId, at, step < 0 ? at - 1 : at + 2);
    };
    parts.onChipDrop = [self, groupId](int from, int to) {
        if (self)
            self->dropTag(groupId, from, to > from ? to + 1 : to);
    };
    tagCardAddAndRestore(parts, this, group);
    return buildTagGroupCard(parts);
}

// A false result from updateTag is shown as a taken name, worded for a group or a tag by its
// `father`. Callers that go on to report success must check the return value.
bool TagManagerPage::saveTag(const TagBean &tag)
{
    if (TagManager::instance().updateTag(tag))
        return true;
    showToast(translate(isTagGroup(tag) ? QStringLiteral("该分组名已存在") : QStringLiteral("该标签已存在")));
    return false;
}

void TagManagerPage::dropGroup(int oldIndex, int newIndex)
{
    // The default card is draggable like the others, so its move is turned down here with a
    // message, before the sound plays.
    if (groups_.value(oldIndex).tagId.value_or(0) == 0) {
        showToast(translate(QStringLiteral("默认分组不能排序")));
        return;
    }
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
    const std::optional<QList<TagBean>> stored = reorderedGroups(groups_, oldIndex, newIndex);
    if (!stored)
        return;
    TagManager::instance().updateTags(*stored);
}

void TagManagerPage::dropTag(qint64 groupId, int oldIndex, int newIndex)
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
    const QList<TagBean> enabled = enabledTagsOf(tags_, groupId);
    // The add chip sits right after the enabled tags in the drag order, so its index equals
    // enabled.size(). Without this test a drag of it would have no tag to move.
    if (oldIndex >= enabled.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    const std::optional<QList<TagBean>> stored = reorderedTags(enabled, oldIndex, newIndex);
    if (!stored) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    TagManager::instance().updateTags(*stored);
}

// Without a group this adds a group; with one it adds a tag, and that group is the dialog's
// starting choice.
QCoro::Task<> TagManagerPage::onAddAction(std::optional<TagBean> group)
{
    QPointer<TagManagerPage> self(this);
    const bool addsGroup = !group;
    std::optional<TagBean> made = co_await showEditTagDailog(this, std::nullopt, addsGroup, group, groups_);
    if (!self || !made)
        co_return;
    // The number is taken from the group in the result, not from `group`, because the dialog
    // offers all groups. tags_ is read after the wait, so changes stored while the dialog was open
    // are counted.
    made->sort = nextSort(tags_, addsGroup ? std::nullopt : std::optional<qint64>(made->father.value_or(0)));
    saveTag(*made);
}

// `group` is taken by value because the coroutine outlives its caller at the first dialog, and a
// reload in the meantime replaces groups_. The sheet returns 2 for edit and 1 for delete.
QCoro::Task<> TagManagerPage::onGroupAction(TagBean group)
{
    QPointer<TagManagerPage> self(this);
    const std::optional<QVariant> choice = co_await showActionSheetDialog(
        this, group.name,
        {QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("修改"))}, {QStringLiteral("value"), 2}},
         QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("删除"))}, {QStringLiteral("value"), 1}}});
    if (!self || !choice)
        co_return;
    if (choice->toInt() == 2) {
        const std::optional<TagBean> edited = co_await showEditTagDailog(this, group, true);
        if (self && edited)
            saveTag(*edited);
        co_return;
    }
    if (choice->toInt() != 1)
        co_return;
    // Disabled tags are gathered as well, otherwise they would keep the id of a deleted group and
    // show up on no card.
    QList<TagBean> members;
    for (const TagBean &tag : std::as_const(tags_)) {
        if (tag.father && group.tagId && *tag.father == *group.tagId)
            members.append(tag);
    }
    // An empty group is deleted without this second question. Dismissing the question gives no
    // value, which counts as a refusal.
    if (!members.isEmpty()) {
        AlertDialogOptions options;
        options.confirmSeconds = 3;
        const std::optional<bool> confirmed = co_await showAlertDialog(
            translate(QStringLiteral("删除")),
            translate(
                QStringLiteral("发现该标签分组下存在标签，删除该分组后，标签将会转移到默认分组下，是否继续删除？")),
            options);
        if (!self || confirmed != true)
            co_return;
        for (TagBean &tag : members)
            tag.father = 0;
        // The tags are moved to the default group before the group is deleted, so no stored tag
        // points at a missing group in between.
        TagManager::instance().updateTags(members);
    }
    try {
        TagManager::instance().deleteTag(group);
    } catch (const std::exception &error) {
        logError(QStringLiteral("tag group delete"), error);
    }
}

QCoro::Task<> TagManagerPage::restoreTag(TagBean tag)
{
    // Clearing `del` makes enabledTagsOf pick the tag up again. `tag` is a copy, so a refused save
    // leaves the page's list as it was.
    tag.del = std::nullopt;
    if (saveTag(tag))
        showToast(translate(QStringLiteral("已恢复")));
    co_return;
}

QWidget *TagManagerPage::buildTagBillList(const TagBean &group, const TagBean &tag)
{
    BillQueryFilter filter;
    filter.tagIds = {tag.tagId.value_or(0)};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    BillListPageOptions options;
    options.title = group.name + QStringLiteral(" · ") + tag.name;
    options.key = QStringLiteral("tag_bill_list_%1").arg(tag.tagId.value_or(0));
    QPointer<TagManagerPage> self(this);
    BillListTagToolbarConfig toolbar;
    toolbar.title = options.title;
    // The toolbar belongs to the bill list, which may outlive this page; the menu then does
    // nothing.
    toolbar.action = [self, group, tag](int code) -> QCoro::Task<> {
        if (self)
            co_await self->handleTagMenuAction(group, tag, code);
    };
    options.tagToolbar = toolbar;
    return new BillListPage(filter, options);
}

void TagManagerPage::openTagBillList(const TagBean &group, const TagBean &tag)
{
    if (!tag.tagId)
        return;
    QPointer<TagManagerPage> self(this);
    ResponsivePushPageBuilder builder = [self, group, tag](int, bool, std::function<void()>) -> QWidget * {
        // The builder has to return a widget even when the page is gone, so an empty one stands
        // in.
        return self ? self->buildTagBillList(group, tag) : new QWidget;
    };
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        this, std::move(builder), true, ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
    Q_UNUSED(opening);
}

// Codes from the bill list's menu: 1 edits, 2 disables, 3 deletes and 4 moves the tag to another
// group; others are ignored. The beans are copies, since reloads during a dialog replace the
// page's lists.
QCoro::Task<> TagManagerPage::handleTagMenuAction(TagBean group, TagBean tag, int action)
{
    QPointer<TagManagerPage> self(this);
    switch (action) {
    case 1: {
        const std::optional<TagBean> edited = co_await showEditTagDailog(this, tag, false, group, groups_);
        if (self && edited)
            saveTag(*edited);
        break;
    }
    case 2:
        tag.del = 1;
        saveTag(tag);
        break;
    case 3: {
        // The confirmation is asked just for a tag in use; an unused one is deleted at once.
        // `self` is tested after the wait because the page may have closed meanwhile.
        if (TagManager::instance().isTagUsing(tag) && (!co_await confirmDeleteUsedTag(tag) || !self))
            co_return;
        try {
            TagManager::instance().deleteTag(tag);
        } catch (const std::exception &error) {
            logError(QStringLiteral("tag delete"), error);
            // After a failed delete the tag still exists, so its bill list stays open.
            co_return;
        }
        // The tag's bill list beside this page has nothing left to show.
        if (self)
            ResponsiveLayoutPush::popReturnAtNominalLevel(self, 1);
        break;
    }
    case 4: {
        // The default group is left out because chooseTagGroup adds it on its own; passing it
        // would offer it twice.
        QList<TagBean> stored;
        for (const TagBean &candidate : std::as_const(groups_)) {
            if (candidate.tagId.value_or(0) != 0)
                stored.append(candidate);
        }
        const std::optional<TagBean> chosen = co_await chooseTagGroup(this, stored, group);
        // Picking the group the tag is already in ends here without a write. The default group
        // compares as id 0 on both sides.
        if (!self || !chosen || chosen->tagId.value_or(0) == group.tagId.value_or(0))
            co_return;
        tag.father = chosen->tagId.value_or(0);
        saveTag(tag);
        break;
    }
    default:
        break;
    }
}

// The opener captures nothing and makes a new page on each call, so it stays usable after earlier
// pages have closed.
void installTagManagerPage()
{
    ChooserPages::setTagManagerOpener(
        [](QWidget *context) -> QCoro::Task<> { co_await TagManagerPage::show(context); });
}

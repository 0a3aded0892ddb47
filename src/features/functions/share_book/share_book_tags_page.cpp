/*
 * Lets the user edit the tags and tag groups of a shared book on a working copy and sends the
 * whole list to the server in one call. Groups and tags share the list tags_ and are linked by
 * server ids. An action changes that list and then calls rebuild(), which recreates the cards from
 * it; nothing reaches the server before onSave(). Leaving compares the copy with the controller's
 * tags to decide whether a save or a question is needed. The page runs alone with its own title
 * bar, or embedded in a chooser that drives closing and saving through hooks.
 */
#include "features/functions/share_book/share_book_tags_page.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/sound_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/share_book/share_book_page_parts.h"
#include "features/functions/tag/tag_dialogs.h"
#include "features/functions/tag/tag_page_parts.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"

#include <nlohmann/json.hpp>

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The field's presence is what counts: no parent id at all means a group, while a parent id that
// is present but empty means a tag of the default group. Clearing it on a tag would turn the tag
// into a group.
bool isTagGroupEntry(const TagBean &entry)
{
    return !entry.spTagId.has_value();
}

QString serverTagId(const TagBean &entry)
{
    return entry.sTagId.value_or(QString());
}

// Order matters, so a pure reorder counts as a change. The size test comes first because
// std::equal reads as many elements from b as a has.
bool sameTagLists(const QList<TagBean> &a, const QList<TagBean> &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](const TagBean &x, const TagBean &y) { return x.toJson() == y.toJson(); });
}

// The group an entry of the page stands for: the default group has the
// empty server id, and its tags the empty group id.
bool tagInGroup(const TagBean &tag, const TagBean &group)
{
    return tag.spTagId && *tag.spTagId == serverTagId(group);
}

} // namespace

ShareBookTagsPage::ShareBookTagsPage(BillBookBean book, bool embedded, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
    , embedded_(embedded)
    , close_(std::move(close))
    , controller_(std::make_unique<CashController>(book_.bid))
    , saveTags_([](QString sBid, QList<TagBean> tags) {
        return ShareBookManager::instance().setTags(std::move(sBid), std::move(tags));
    })
{
    setObjectName(QStringLiteral("ShareBookTagsPage"));
    setFocusPolicy(Qt::StrongFocus);
    const QPointer<ShareBookTagsPage> self(this);
    auto *column = bareColumn(this);
    // When embedded, the page has no bar and thus no back or save button; its host uses the hooks
    // from installShareBookTagsPage() instead.
    if (!embedded_) {
        auto *back = new ZyBackButton([self] {
            if (self)
                self->closeWithConfirm();
        });
        back->setObjectName(QStringLiteral("ShareBookTagsPageBack"));
        auto *saveText = PageKit::text(
            translate(QStringLiteral("保存")),
            PageKit::TextLook {.size = 15, .weight = QFont::Medium, .color = ZyContextExtensions::tintColor});
        auto *save = new ZyCupertinoButton(saveText, [self] {
            if (self)
                self->saveAndClose();
        });
        save->setObjectName(QStringLiteral("ShareBookTagsPageSave"));
        CustomCupertinoPageBarOptions bar;
        bar.title = translateArgs(QStringLiteral("%s · 标签"), {book_.name});
        bar.leading = back;
        bar.trailing = save;
        column->addWidget(new CustomCupertinoPageBar(bar));
    }
    const TagPageBody body = buildTagPageBody(
        this, column, translate(QStringLiteral("长按拖动标签或分组进行排序\n点击标签或分组可进行修改、删除等操作")),
        translate(QStringLiteral("添加共享标签")), QStringLiteral("ShareBookTagsBottom"));
    menuCard_ = body.menuCard;
    groupsBox_ = body.groupsBox;
    groupsColumn_ = body.groupsColumn;

    // The page shows its own copy until it closes; later stored changes do
    // not reach it.
    tags_ = controller_->tags();
    rebuild();
}

ShareBookTagsPage::~ShareBookTagsPage() = default;

// Returns without waiting for the page to close, and its result is not used. A null context opens
// nothing.
void ShareBookTagsPage::open(QWidget *context, BillBookBean book)
{
    if (!context)
        return;
    ResponsivePushPageBuilder builder = [book](int, bool, std::function<void()> close) {
        return static_cast<QWidget *>(new ShareBookTagsPage(book, false, std::move(close)));
    };
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        context, std::move(builder), false, ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
    Q_UNUSED(opening);
}

// Keeps the order of the working list and ignores `sort`; dropGroup() therefore has to rearrange
// the list itself.
QList<TagBean> ShareBookTagsPage::groups() const
{
    QList<TagBean> found;
    for (const TagBean &entry : tags_) {
        if (isTagGroupEntry(entry))
            found.append(entry);
    }
    return found;
}

// The default group is added for display and is not part of tags_. Hence index 0 is the default
// group and index 1 the first stored one, which dropGroup() relies on.
QList<TagBean> ShareBookTagsPage::shownGroups() const
{
    return QList<TagBean> {defaultTagGroup()} + groups();
}

// Unlike groups, tags are ordered by `sort`, with a missing value read as 0. The stable sort keeps
// tags with equal values in list order, so they do not jump between rebuilds.
QList<TagBean> ShareBookTagsPage::activeTagsOf(const TagBean &group) const
{
    QList<TagBean> found;
    for (const TagBean &entry : tags_) {
        if (tagInGroup(entry, group) && entry.del.value_or(0) != 1)
            found.append(entry);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TagBean &a, const TagBean &b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    return found;
}

QList<TagBean> ShareBookTagsPage::disabledTagsOf(const TagBean &group) const
{
    QList<TagBean> found;
    for (const TagBean &entry : tags_) {
        if (tagInGroup(entry, group) && entry.del.value_or(0) == 1)
            found.append(entry);
    }
    return found;
}

// Returns a copy, so changing the result has no effect until it is passed to replaceEntry().
std::optional<TagBean> ShareBookTagsPage::entryOf(const QString &sTagId) const
{
    for (const TagBean &entry : tags_) {
        if (serverTagId(entry) == sTagId)
            return entry;
    }
    return std::nullopt;
}

bool ShareBookTagsPage::hasChanged() const
{
    return !sameTagLists(tags_, controller_->tags());
}

QWidget *ShareBookTagsPage::groupCard(const QString &sTagId) const
{
    return groupsBox_->findChild<QWidget *>(QStringLiteral("shareTagGroup_") + sTagId);
}

QWidget *ShareBookTagsPage::chip(const QString &sTagId) const
{
    return groupsBox_->findChild<QWidget *>(QStringLiteral("shareTag_") + sTagId);
}

void ShareBookTagsPage::rebuild()
{
    PageKit::clearLayout(groupsColumn_);
    const QPointer<ShareBookTagsPage> self(this);
    // The old drag helper refers to cards that were just cleared, so a new one is made each time.
    // Cards are added in shown order, which makes its indices match those of shownGroups().
    delete groupDrag_;
    // The helper reports the final index, while dropGroup() expects a gap counted before the card
    // is taken out. Dragging card 1 to index 3 is passed on as 4; moving up needs no shift.
    auto *drag = new ReorderDrag(groupsBox_, [self](int from, int to) {
        if (self)
            self->dropGroup(from, to > from ? to + 1 : to);
    });
    const QList<TagBean> shown = shownGroups();
    for (int index = 0; index < shown.size(); ++index) {
        QWidget *card = buildGroupCard(shown.at(index), index);
        groupsColumn_->addWidget(card);
        drag->addItem(card);
    }
    groupDrag_ = drag;
    // The cards were replaced, so the keyboard focus is restored by id, first to a chip and
    // otherwise to a group header. The request is cleared so that a later rebuild does not grab
    // the focus again.
    if (focusSTagId_) {
        const QString sTagId = *focusSTagId_;
        focusSTagId_.reset();
        QWidget *target = chip(sTagId);
        if (!target)
            target = groupsBox_->findChild<QWidget *>(QStringLiteral("shareTagHeader_") + sTagId);
        if (target)
            target->setFocus();
    }
}

QWidget *ShareBookTagsPage::buildGroupCard(const TagBean &group, int index)
{
    const QString groupId = serverTagId(group);
    const QPointer<ShareBookTagsPage> self(this);
    // A group seen for the first time starts expanded. The state is kept by server id outside the
    // cards and so survives a rebuild.
    const bool expanded = expanded_.value(groupId, true);
    expanded_.insert(groupId, expanded);
    TagGroupCardParts parts;
    parts.group = group;
    parts.stored = !groupId.isEmpty();
    parts.expanded = expanded;
    parts.active = activeTagsOf(group);
    parts.disabled = disabledTagsOf(group);
    parts.cardName = QStringLiteral("shareTagGroup_") + groupId;
    parts.headerName = QStringLiteral("shareTagHeader_") + groupId;
    parts.addName = QStringLiteral("shareTagAdd_") + groupId;
    parts.chipName = [](const TagBean &tag) { return QStringLiteral("shareTag_") + serverTagId(tag); };
    // The entry is looked up again at the time of the tap, so the action sees the current version,
    // and an entry removed since then does nothing.
    parts.onHeaderTap = [self, groupId] {
        if (self)
            if (const std::optional<TagBean> current = self->entryOf(groupId))
                self->onGroupAction(*current);
    };
    parts.onToggle = [self, groupId] {
        if (!self)
            return;
        self->expanded_[groupId] = !self->expanded_.value(groupId, true);
        self->focusSTagId_ = groupId;
        // Deferred to the event loop, so the card holding the tapped header is replaced after its
        // handler has returned.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuild();
        });
    };
    parts.onMoveCard = [self, index, groupId](int step) {
        if (!self)
            return;
        self->focusSTagId_ = groupId;
        // Steps become gap positions: from index 2, up passes 1, and down passes 4, which
        // dropGroup() turns into final index 3.
        self->dropGroup(index, step < 0 ? index - 1 : index + 2);
    };
    parts.onChipTap = [self, group](const TagBean &tag) {
        if (self)
            if (const std::optional<TagBean> current = self->entryOf(serverTagId(tag)))
                self->onTagAction(group, *current);
    };
    parts.onChipMove = [self, group](int at, int step) {
        if (!self)
            return;
        // The id must be noted before the move, because afterwards another tag may stand at this
        // position. value() gives an empty tag for an index outside the list.
        self->focusSTagId_ = serverTagId(self->activeTagsOf(group).value(at));
        // Tag positions are final indices, unlike the gaps used for groups, so the step is simply
        // added.
        self->dropTag(group, at, std::max(0, at + step));
    };
    parts.onChipDrop = [self, group](int from, int to) {
        if (self)
            self->dropTag(group, from, to);
    };
    tagCardAddAndRestore(parts, this, group);
    return buildTagGroupCard(parts);
}

// Does nothing when no entry has the id, and does not rebuild. The caller does that once at the
// end, which lets dropTag() replace many entries for a single redraw.
void ShareBookTagsPage::replaceEntry(const QString &sTagId, const TagBean &entry)
{
    for (TagBean &current : tags_) {
        if (serverTagId(current) == sTagId)
            current = entry;
    }
}

// Names have to be unique per level: groups among groups, tags within their group, disabled tags
// included. A duplicate shows a toast and returns false with the list unchanged.
bool ShareBookTagsPage::addEntry(TagBean made, bool asGroup)
{
    if (asGroup)
        made.spTagId = std::nullopt;
    else if (!made.spTagId)
        made.spTagId = QString();
    qint64 highest = 0;
    for (const TagBean &entry : std::as_const(tags_)) {
        const bool sameLevel = asGroup ? isTagGroupEntry(entry) : (entry.spTagId && *entry.spTagId == *made.spTagId);
        if (!sameLevel)
            continue;
        if (entry.name == made.name) {
            showToast(translate(asGroup ? QStringLiteral("该分组名已存在") : QStringLiteral("该标签已存在")));
            return false;
        }
        highest = std::max(highest, entry.sort.value_or(0));
    }
    // Goes to the end of its level: after sort values 1, 2 and 5 it gets 6, and the first entry
    // gets 1.
    made.sort = highest + 1;
    // Entries are found by server id, so a new one needs an id before the server has seen it. The
    // local id stays unset, which also marks the tag as not stored yet.
    if (made.sTagId.value_or(QString()).isEmpty())
        made.sTagId = randomId(10);
    made.tagId = std::nullopt;
    made.sBid = book_.sBid;
    if (asGroup)
        made.father = std::nullopt;
    tags_.append(made);
    rebuild();
    return true;
}

// No group means a new group is wanted; otherwise a tag is made for the given one. A dismissed
// dialog leaves the list alone.
QCoro::Task<> ShareBookTagsPage::onAddAction(std::optional<TagBean> group)
{
    const QPointer<ShareBookTagsPage> self(this);
    const bool asGroup = !group;
    const std::optional<TagBean> made
        = co_await showEditTagDailog(this, std::nullopt, asGroup, group, groups(), book_);
    if (!self || !made)
        co_return;
    addEntry(*made, asGroup);
}

QCoro::Task<> ShareBookTagsPage::onGroupAction(TagBean group)
{
    const QPointer<ShareBookTagsPage> self(this);
    const QString groupId = serverTagId(group);
    // The default group has no entry in tags_ that could be edited or deleted.
    if (groupId.isEmpty())
        co_return;
    // The answer values differ from those of the tag sheet: here 2 edits and 1 deletes, while in
    // onTagAction() 1 edits and 3 deletes.
    const std::optional<QVariant> choice = co_await showActionSheetDialog(
        this, group.name, {SharePageParts::sheetEntry(QStringLiteral("修改"), 2), SharePageParts::sheetEntry(QStringLiteral("删除"), 1)});
    if (!self || !choice)
        co_return;
    if (choice->toInt() == 2) {
        std::optional<TagBean> edited = co_await showEditTagDailog(this, group, true, std::nullopt, groups(), book_);
        if (!self || !edited)
            co_return;
        // The dialog's result gets the old server id back, which keeps the group's tags attached,
        // and no parent id, which keeps it a group.
        edited->sTagId = group.sTagId;
        edited->spTagId = std::nullopt;
        replaceEntry(groupId, *edited);
        rebuild();
        co_return;
    }
    if (choice->toInt() != 1)
        co_return;
    // Disabled tags count as well, since they would lose their group too.
    const bool holdsTags
        = std::any_of(tags_.begin(), tags_.end(), [&group](const TagBean &entry) { return tagInGroup(entry, group); });
    if (holdsTags) {
        const std::optional<bool> yes = co_await showAlertDialog(
            translate(QStringLiteral("删除")),
            translate(QStringLiteral("发现该标签分组下存在标签，删除该分组后，标签将会转移到默认分组下，是否继续删除？")));
        if (!self || yes != true)
            co_return;
    }
    // The tags move to the default group first. Left with the id of a deleted group, they would
    // match no card and vanish from the page while still being in the list that is saved.
    for (TagBean &entry : tags_) {
        if (tagInGroup(entry, group)) {
            entry.father = 0;
            entry.spTagId = QString();
        }
    }
    tags_.erase(std::remove_if(tags_.begin(), tags_.end(),
                               [&groupId](const TagBean &entry) { return serverTagId(entry) == groupId; }),
                tags_.end());
    rebuild();
}

QCoro::Task<> ShareBookTagsPage::onTagAction(TagBean group, TagBean tag)
{
    const QPointer<ShareBookTagsPage> self(this);
    const std::optional<QVariant> choice = co_await showActionSheetDialog(
        this, group.name + QStringLiteral(" · ") + tag.name,
        {SharePageParts::sheetEntry(QStringLiteral("修改"), 1), SharePageParts::sheetEntry(QStringLiteral("停用"), 2),
         SharePageParts::sheetEntry(QStringLiteral("删除"), 3), SharePageParts::sheetEntry(QStringLiteral("移至其他分组"), 4)});
    if (!self || !choice)
        co_return;
    co_await handleTagAction(group, tag, choice->toInt());
}

// The action numbers are the values of onTagAction()'s sheet. The cases that change something
// break to the common rebuild, while a cancelled dialog or unknown number returns before it.
QCoro::Task<> ShareBookTagsPage::handleTagAction(TagBean group, TagBean tag, int action)
{
    const QPointer<ShareBookTagsPage> self(this);
    const QString tagId = serverTagId(tag);
    switch (action) {
    case 1: {
        std::optional<TagBean> edited = co_await showEditTagDailog(this, tag, false, group, groups(), book_);
        if (!self || !edited)
            co_return;
        // Both ids and the book's id are taken from the old tag, so the edit stays the same tag
        // for the server and for local data.
        edited->sTagId = tag.sTagId;
        edited->tagId = tag.tagId;
        edited->sBid = tag.sBid;
        // A missing parent id would make isTagGroupEntry() treat the tag as a group.
        if (!edited->spTagId)
            edited->spTagId = QString();
        replaceEntry(tagId, *edited);
        break;
    }
    case 2:
        // Disabling keeps the entry in the list; disabledTagsOf() picks it up from now on, and
        // restoreTag() undoes it.
        tag.del = 1;
        replaceEntry(tagId, tag);
        break;
    case 3: {
        // A tag without a local id was made on this page and cannot be in use, so it is deleted
        // without asking. For a stored tag in use, a refusal or a page closed during the question
        // ends the action.
        if (tag.tagId && TagManager::instance().isTagUsing(tag) && (!co_await confirmDeleteUsedTag(tag) || !self))
            co_return;
        tags_.erase(std::remove_if(tags_.begin(), tags_.end(),
                                   [&tagId](const TagBean &entry) { return serverTagId(entry) == tagId; }),
                    tags_.end());
        break;
    }
    case 4: {
        const std::optional<TagBean> chosen = co_await chooseTagGroup(this, groups(), group, book_.bid);
        if (!self || !chosen || serverTagId(*chosen) == serverTagId(group))
            co_return;
        // The page goes by the server id of the parent. A group made here has no local id yet, so
        // `father` becomes 0 until then.
        tag.spTagId = serverTagId(*chosen);
        tag.father = chosen->tagId.value_or(0);
        replaceEntry(tagId, tag);
        break;
    }
    default:
        co_return;
    }
    if (self)
        rebuild();
}

void ShareBookTagsPage::restoreTag(const TagBean &tag)
{
    TagBean active = tag;
    active.del = std::nullopt;
    replaceEntry(serverTagId(tag), active);
    rebuild();
}

// `to` is a gap in the list before removal. With four cards, moving 1 to gap 4 takes it out and
// inserts it at 3, the end of the remaining three.
void ShareBookTagsPage::dropGroup(int from, int to)
{
    QList<TagBean> shown = shownGroups();
    if (from < 0 || from >= shown.size())
        return;
    // Checked before the sound and the move, so the default group stays put and the user is told
    // why.
    if (shown.at(from).tagId.value_or(0) == 0 && serverTagId(shown.at(from)).isEmpty()) {
        showToast(translate(QStringLiteral("设置默认分组，不能排序")));
        return;
    }
    SharePageParts::playRecordSound();
    TagBean moved = shown.takeAt(from);
    // The default group stays first.
    const int place = std::clamp(from < to ? to - 1 : to, 1, int(shown.size()));
    shown.insert(place, std::move(moved));
    // The new order lives in the working list, as `sort` for the server and
    // as the order the cards are shown in; nothing is stored here.
    QList<TagBean> reordered;
    // Starts at 1 to leave out the default group, which has no entry in tags_. The stored groups
    // are numbered 1, 2, 3 in their new order.
    for (int position = 1; position < shown.size(); ++position) {
        TagBean group = *entryOf(serverTagId(shown.at(position)));
        group.sort = position;
        reordered.append(group);
    }
    QList<TagBean> rest;
    for (const TagBean &entry : std::as_const(tags_)) {
        if (!isTagGroupEntry(entry))
            rest.append(entry);
    }
    // Groups now stand before all tags. The tags keep their relative order, which decides between
    // equal sort values.
    tags_ = reordered + rest;
    rebuild();
}

void ShareBookTagsPage::dropTag(const TagBean &group, int from, int to)
{
    SharePageParts::playRecordSound();
    QList<TagBean> active = activeTagsOf(group);
    // The index just past the active tags belongs to the add button, which cannot be moved.
    if (from >= active.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    if (from < 0)
        return;
    // A target past the last tag, such as one on the add button, becomes the last place. Tags are
    // then numbered from 0, so [A, B, C] with A moved to 2 ends as B 0, C 1, A 2.
    to = std::clamp(to, 0, int(active.size()) - 1);
    active.move(from, to);
    for (int position = 0; position < active.size(); ++position) {
        TagBean numbered = active.at(position);
        numbered.sort = position;
        replaceEntry(serverTagId(numbered), numbered);
    }
    rebuild();
}

// Sends the whole working list, disabled tags included. The broad bill event goes out after a
// success only, so listeners do not reload for a failed save.
QCoro::Task<bool> ShareBookTagsPage::onSave()
{
    const QPointer<ShareBookTagsPage> self(this);
    const bool saved = co_await saveTags_(book_.sBid.value_or(QString()), tags_);
    if (saved)
        AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    co_return saved;
}

QCoro::Task<> ShareBookTagsPage::saveAndClose()
{
    const QPointer<ShareBookTagsPage> self(this);
    // Without changes the page closes with no server call; a failed save keeps it open with the
    // edits intact.
    if (hasChanged() && !co_await onSave())
        co_return;
    if (self)
        closePage();
}

QCoro::Task<> ShareBookTagsPage::closeWithConfirm()
{
    const QPointer<ShareBookTagsPage> self(this);
    // An unchanged page closes without a question. Otherwise the helper asks, with onSave() as its
    // save step, and a false answer keeps the page open.
    if (hasChanged()
        && !co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否保存当前的修改内容？")),
                                                        translate(QStringLiteral("保存")), [this] { return onSave(); }))
        co_return;
    if (self)
        closePage();
}

void ShareBookTagsPage::closePage()
{
    BookPageParts::closePage(this, close_);
}

void ShareBookTagsPage::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same path as the back button, so edits are not dropped without a question.
    if (event->key() == Qt::Key_Escape) {
        closeWithConfirm();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Registers the embedded form with the chooser, which knows the page just as a QWidget. The casts
// make both hooks do nothing for a widget of another type.
void installShareBookTagsPage()
{
    ChooserPages::ShareBookTagsPageHooks hooks;
    hooks.build = [](const BillBookBean &book) -> QWidget * { return new ShareBookTagsPage(book, true); };
    hooks.closeWithConfirm = [](QWidget *page) -> QCoro::Task<> {
        if (auto *tags = qobject_cast<ShareBookTagsPage *>(page))
            co_await tags->closeWithConfirm();
    };
    hooks.saveAndClose = [](QWidget *page) -> QCoro::Task<> {
        if (auto *tags = qobject_cast<ShareBookTagsPage *>(page))
            co_await tags->saveAndClose();
    };
    ChooserPages::setShareBookTagsPage(std::move(hooks));
}

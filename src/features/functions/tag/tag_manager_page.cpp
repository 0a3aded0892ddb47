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
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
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

bool isTagGroup(const TagBean &tag)
{
    return !tag.father;
}

bool billMenuHasTags()
{
    return DataCenter::instance().profile().get().bill_setting.hasMenu(BillEditMenu::tag);
}

// One tag chip: the name in the tag's colour on that colour at 10 %, grey
// with a "×" when disabled, "+ 添加" for the add chip. Ctrl with an arrow
// moves an enabled chip one place.
class TagChip : public QWidget
{
public:
    TagChip(QString text, QColor color, bool disabled, std::function<void()> onTap, std::function<void(int)> onMove)
        : text_(std::move(text))
        , color_(color)
        , disabled_(disabled)
        , onTap_(std::move(onTap))
        , onMove_(std::move(onMove))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text_);
        QFont chipFont = font();
        chipFont.setPixelSize(13);
        setFont(chipFont);
        const int width = fontMetrics().horizontalAdvance(label()) + 24;
        setFixedSize(std::max(width, 44), 30);
    }

protected:
    QString label() const { return disabled_ ? text_ + QStringLiteral(" ×") : text_; }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = disabled_ ? QColor(0x9E, 0x9E, 0x9E) : color_;
        fill.setAlphaF(disabled_ ? 0.15 : 0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        if (hasFocus()) {
            painter.setPen(QPen(AppTheme::instance().readableTint(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        painter.setPen(disabled_ ? QColor(0x9E, 0x9E, 0x9E) : color_);
        painter.drawText(rect(), Qt::AlignCenter, label());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((event->modifiers() & Qt::ControlModifier) && onMove_
            && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
            onMove_(key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && onTap_) {
            onTap_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QString text_;
    QColor color_;
    bool disabled_;
    std::function<void()> onTap_;
    std::function<void(int)> onMove_;
};

// A dotted line with a caption in its middle.
class TagDottedCaption : public QWidget
{
public:
    explicit TagDottedCaption(QString caption)
        : caption_(std::move(caption))
    {
        setFixedHeight(28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor muted = ZyContextExtensions::color38(this);
        QFont small = font();
        small.setPixelSize(11);
        painter.setFont(small);
        const int textWidth = painter.fontMetrics().horizontalAdvance(caption_) + 16;
        const int y = height() / 2;
        QPen dots(muted, 1, Qt::DotLine);
        painter.setPen(dots);
        painter.drawLine(0, y, (width() - textWidth) / 2, y);
        painter.drawLine((width() + textWidth) / 2, y, width(), y);
        painter.setPen(muted);
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }

private:
    QString caption_;
};

// The header of a group card: a tap manages the group, the chevron opens
// and closes the card; Ctrl with Up or Down moves the card.
class TagGroupHeader : public QWidget
{
public:
    TagGroupHeader(const TagBean &group, int count, bool expanded, std::function<void()> onTap,
                   std::function<void()> onToggle, std::function<void(int)> onMove)
        : stored_(group.tagId.value_or(0) != 0)
        , name_(group.name)
        , count_(count)
        , expanded_(expanded)
        , onTap_(std::move(onTap))
        , onToggle_(std::move(onToggle))
        , onMove_(std::move(onMove))
    {
        setMinimumHeight(50);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name_);
    }

protected:
    QRect chevron() const { return QRect(width() - 40, 0, 40, height()); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor text = ZyContextExtensions::color87(this);
        int x = 12;
        if (stored_) {
            AppIcons::paint(painter, QRectF(x, (height() - 18) / 2.0, 18, 18), AppIcon::label,
                            ZyContextExtensions::color54(this), 18);
            x += 24;
        }
        QFont bold = font();
        bold.setPixelSize(15);
        bold.setWeight(QFont::DemiBold);
        painter.setFont(bold);
        painter.setPen(text);
        painter.drawText(QRect(x, 0, width() - x - 90, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name_, Qt::ElideRight, width() - x - 90));
        if (count_ > 0) {
            painter.setFont(font());
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRect(width() - 90, 0, 48, height()), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(count_));
        }
        AppIcons::paint(painter, QRectF(chevron()), expanded_ ? AppIcon::expandLess : AppIcon::expandMore,
                        ZyContextExtensions::color54(this), 22);
        if (hasFocus()) {
            painter.setPen(QPen(AppTheme::instance().readableTint(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (chevron().contains(event->position().toPoint())) {
            if (onToggle_)
                onToggle_();
        } else if (stored_ && onTap_) {
            onTap_();
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((event->modifiers() & Qt::ControlModifier) && onMove_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            onMove_(key == Qt::Key_Up ? -1 : 1);
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && stored_ && onTap_) {
            onTap_();
            return;
        }
        if (key == Qt::Key_Space && onToggle_) {
            onToggle_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool stored_;
    QString name_;
    int count_;
    bool expanded_;
    std::function<void()> onTap_;
    std::function<void()> onToggle_;
    std::function<void(int)> onMove_;
};

} // namespace

TagManagerPage::TagManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TagManagerPage"));
    auto *column = bareColumn(this);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("tag_manager_tip");
    rows->addWidget(new TipView(
        translate(QStringLiteral("长按拖动标签或分组进行排序")) + u'\n'
            + translate(QStringLiteral(
                "点击标签名在右侧打开账单列表（窄屏下为弹窗）；账单列表顶栏「···」可编辑标签；点击分组名可管理分组")),
        tip));
    QPointer<TagManagerPage> self(this);
    if (!billMenuHasTags()) {
        MyListTileOptions option;
        option.title = translate(QStringLiteral("标签选项"));
        auto *toggle = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                QCoro::Task<> saving = [](QPointer<TagManagerPage> page, bool on) -> QCoro::Task<> {
                    ProfileBean profile = DataCenter::instance().profile().get();
                    if (on)
                        profile.bill_setting.addEditMenu(BillEditMenu::tag);
                    else
                        profile.bill_setting.removeEditMenu(BillEditMenu::tag);
                    DataCenter::instance().profile().set(profile);
                    co_await DataCenter::instance().profileSync().syncProfile();
                    if (page && page->menuCard_ && billMenuHasTags())
                        page->menuCard_->hide();
                }(self, on);
                Q_UNUSED(saving);
            },
            ZyContextExtensions::switchTrackColor(this), false);
        toggle->setObjectName(QStringLiteral("tagMenuSwitch"));
        toggle->setAccessibleName(option.title);
        option.trailing = toggle;
        option.color = QColor(Qt::transparent);
        menuCard_ = new ZyCard(new MyListTile(option));
        rows->addWidget(menuCard_);
    }
    groupsBox_ = new QWidget;
    groupsColumn_ = new QVBoxLayout(groupsBox_);
    groupsColumn_->setContentsMargins(0, 0, 0, 0);
    groupsColumn_->setSpacing(8);
    rows->addWidget(groupsBox_);
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
    ZyBottomActions::Options bottom;
    bottom.cancelText = translate(QStringLiteral("添加分组"));
    bottom.onCancel = [self] {
        if (self)
            self->onAddAction(std::nullopt);
    };
    auto *actions = new ZyBottomActions(
        translate(QStringLiteral("添加标签")),
        [self] {
            if (self)
                self->onAddAction(defaultTagGroup());
        },
        bottom);
    actions->setObjectName(QStringLiteral("tagBottomActions"));
    column->addWidget(actions);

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

QList<TagBean> TagManagerPage::localTags(const QList<TagBean> &cached)
{
    QList<TagBean> tags;
    for (const TagBean &tag : cached) {
        if (tag.sBid.value_or(QString()).isEmpty())
            tags.append(tag.copy());
    }
    return tags;
}

QList<TagBean> TagManagerPage::groupsOf(const QList<TagBean> &tags)
{
    QList<TagBean> groups {defaultTagGroup()};
    for (const TagBean &tag : tags) {
        if (isTagGroup(tag))
            groups.append(tag);
    }
    return groups;
}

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

std::optional<QList<TagBean>> TagManagerPage::reorderedGroups(QList<TagBean> groups, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= groups.size() || groups.at(oldIndex).tagId.value_or(0) == 0)
        return std::nullopt;
    TagBean moved = groups.takeAt(oldIndex);
    if (oldIndex < newIndex)
        --newIndex;
    newIndex = std::clamp(newIndex, 1, int(groups.size()));
    groups.insert(newIndex, std::move(moved));
    QList<TagBean> stored;
    for (const TagBean &group : std::as_const(groups)) {
        if (group.tagId.value_or(0) == 0)
            continue;
        TagBean numbered = group;
        numbered.sort = stored.size();
        stored.append(numbered);
    }
    return stored;
}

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

QWidget *TagManagerPage::chip(qint64 tagId) const
{
    return groupsBox_->findChild<QWidget *>(QStringLiteral("tag_%1").arg(tagId));
}

void TagManagerPage::rebuild()
{
    while (QLayoutItem *item = groupsColumn_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QPointer<TagManagerPage> self(this);
    delete groupDrag_;
    auto *drag = new ReorderDrag(groupsBox_, [self](int from, int to) {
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
    const bool expanded = expanded_.value(groupId, true);
    expanded_.insert(groupId, expanded);
    const QList<TagBean> enabled = enabledTagsOf(tags_, groupId);
    const QList<TagBean> disabled = disabledTagsOf(tags_, groupId);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    column->addWidget(new TagGroupHeader(
        group, int(enabled.size()), expanded,
        [self, group] {
            if (self)
                self->onGroupAction(group);
        },
        [self, groupId] {
            if (!self)
                return;
            self->expanded_[groupId] = !self->expanded_.value(groupId, true);
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->rebuild();
            });
        },
        [self, index](int step) {
            if (self)
                self->dropGroup(index, step < 0 ? index - 1 : index + 2);
        }));
    if (expanded) {
        auto *chips = new QWidget;
        auto *wrap = new WrapLayout(chips, 8, 8);
        wrap->setContentsMargins(12, 0, 12, 4);
        auto *chipDrag = new ReorderDrag(chips, [self, groupId](int from, int to) {
            if (self)
                self->dropTag(groupId, from, to > from ? to + 1 : to);
        });
        const QColor tint = AppTheme::instance().readableTint();
        for (int at = 0; at < enabled.size(); ++at) {
            const TagBean tag = enabled.at(at);
            auto *chip = new TagChip(
                tag.name, tag.color.value_or(tint), false,
                [self, group, tag] {
                    if (self)
                        self->openTagBillList(group, tag);
                },
                [self, groupId, at](int step) {
                    if (self)
                        self->dropTag(groupId, at, step < 0 ? at - 1 : at + 2);
                });
            chip->setObjectName(QStringLiteral("tag_%1").arg(tag.tagId.value_or(0)));
            wrap->addWidget(chip);
            chipDrag->addItem(chip);
        }
        auto *add = new TagChip(QStringLiteral("+ ") + translate(QStringLiteral("添加")), tint, false,
                                [self, group] {
                                    if (self)
                                        self->onAddAction(group);
                                },
                                {});
        add->setObjectName(QStringLiteral("tag_add_%1").arg(groupId));
        wrap->addWidget(add);
        chipDrag->addItem(add);
        column->addWidget(chips);
        if (!disabled.isEmpty()) {
            auto *caption = new TagDottedCaption(translate(QStringLiteral("已停用标签(点击恢复)")));
            column->addWidget(caption);
            auto *off = new QWidget;
            auto *offWrap = new WrapLayout(off, 8, 8);
            offWrap->setContentsMargins(12, 0, 12, 4);
            for (const TagBean &tag : disabled) {
                auto *chip = new TagChip(tag.name, tint, true,
                                         [self, tag] {
                                             if (self)
                                                 self->restoreTag(tag);
                                         },
                                         {});
                chip->setObjectName(QStringLiteral("tag_%1").arg(tag.tagId.value_or(0)));
                offWrap->addWidget(chip);
            }
            column->addWidget(off);
        }
    }
    ZyCard::Options options;
    options.margin = QMargins();
    auto *card = new ZyCard(inner, options);
    card->setObjectName(QStringLiteral("tagGroup_%1").arg(groupId));
    return card;
}

bool TagManagerPage::saveTag(const TagBean &tag)
{
    if (TagManager::instance().updateTag(tag))
        return true;
    showToast(translate(isTagGroup(tag) ? QStringLiteral("该分组名已存在") : QStringLiteral("该标签已存在")));
    return false;
}

void TagManagerPage::dropGroup(int oldIndex, int newIndex)
{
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

QCoro::Task<> TagManagerPage::onAddAction(std::optional<TagBean> group)
{
    QPointer<TagManagerPage> self(this);
    const bool addsGroup = !group;
    std::optional<TagBean> made = co_await showEditTagDailog(this, std::nullopt, addsGroup, group, groups_);
    if (!self || !made)
        co_return;
    made->sort = nextSort(tags_, addsGroup ? std::nullopt : std::optional<qint64>(made->father.value_or(0)));
    saveTag(*made);
}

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
    QList<TagBean> members;
    for (const TagBean &tag : std::as_const(tags_)) {
        if (tag.father && group.tagId && *tag.father == *group.tagId)
            members.append(tag);
    }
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
        return self ? self->buildTagBillList(group, tag) : new QWidget;
    };
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        this, std::move(builder), true, ResponsiveLayoutPush::fallbackConstraints(this), std::nullopt);
    Q_UNUSED(opening);
}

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
        if (TagManager::instance().isTagUsing(tag)) {
            const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
                translate(QStringLiteral("删除")),
                translate(QStringLiteral("标签 #%s 已在使用，删除后关联的账单标签也将会被删除，是否继续？"))
                    .replace(QStringLiteral("%s"), tag.name));
            if (!self || confirmed != true)
                co_return;
        }
        try {
            TagManager::instance().deleteTag(tag);
        } catch (const std::exception &error) {
            logError(QStringLiteral("tag delete"), error);
            co_return;
        }
        // The tag's bill list beside this page has nothing left to show.
        if (self)
            ResponsiveLayoutPush::popReturnAtNominalLevel(self, 1);
        break;
    }
    case 4: {
        QList<TagBean> stored;
        for (const TagBean &candidate : std::as_const(groups_)) {
            if (candidate.tagId.value_or(0) != 0)
                stored.append(candidate);
        }
        const std::optional<TagBean> chosen = co_await chooseTagGroup(this, stored, group);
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

void installTagManagerPage()
{
    ChooserPages::setTagManagerOpener(
        [](QWidget *context) -> QCoro::Task<> { co_await TagManagerPage::show(context); });
}

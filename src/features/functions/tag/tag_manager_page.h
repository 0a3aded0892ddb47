#pragma once

#include "core/db/beans/tag_bean.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

// The tags of the personal books in their groups: chips to open a tag's
// bills, add chips, the disabled tags to restore, the order of groups and of
// the tags in a group, and each group's edit and delete.
class TagManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit TagManagerPage(QWidget *parent = nullptr);
    ~TagManagerPage() override;

    // In a dialog titled "标签管理"; completes when it closes.
    static QCoro::Task<> show(QWidget *context);
    using QWidget::show;

    // Copies of every tag of no shared book, and the groups among them after
    // the default group.
    static QList<TagBean> localTags(const QList<TagBean> &cached);
    static QList<TagBean> groupsOf(const QList<TagBean> &tags);
    // The enabled tags of a group, in order.
    static QList<TagBean> enabledTagsOf(const QList<TagBean> &tags, qint64 groupId);
    static QList<TagBean> disabledTagsOf(const QList<TagBean> &tags, qint64 groupId);
    // 1 more than the largest `sort` among the groups (`father` none) or the
    // tags of group `father`; an empty `sort` counts 0.
    static qint64 nextSort(const QList<TagBean> &tags, std::optional<qint64> father);
    // The stored groups after the card at `oldIndex` dropped at `newIndex`
    // (places between cards before the move; never above the default group),
    // numbered from 0. None for the default group itself.
    static std::optional<QList<TagBean>> reorderedGroups(QList<TagBean> groups, int oldIndex, int newIndex);
    // The enabled tags of a group after a chip move (the add chip, last,
    // cannot move, and nothing lands after it), numbered from 0. None when
    // the add chip was dragged.
    static std::optional<QList<TagBean>> reorderedTags(QList<TagBean> tags, int oldIndex, int newIndex);

    // The bill list of one tag, with the tag's menu in its bar.
    QWidget *buildTagBillList(const TagBean &group, const TagBean &tag);

    const QList<TagBean> &tags() const { return tags_; }
    const QList<TagBean> &groups() const { return groups_; }

    QCoro::Task<> onAddAction(std::optional<TagBean> group);
    QCoro::Task<> onGroupAction(TagBean group);
    QCoro::Task<> restoreTag(TagBean tag);
    void dropGroup(int oldIndex, int newIndex);
    void dropTag(qint64 groupId, int oldIndex, int newIndex);
    void openTagBillList(const TagBean &group, const TagBean &tag);
    QCoro::Task<> handleTagMenuAction(TagBean group, TagBean tag, int action);

    QWidget *groupCard(qint64 groupId) const;
    QWidget *chip(qint64 tagId) const;
    QWidget *menuOptionsCard() const { return menuCard_; }

private:
    void reload();
    void rebuild();
    QWidget *buildGroupCard(const TagBean &group, int index);
    // Stores an edit; a refusal for a taken name is said, not swallowed.
    bool saveTag(const TagBean &tag);

    QList<TagBean> tags_;
    QList<TagBean> groups_;
    QHash<qint64, bool> expanded_;
    QWidget *menuCard_ = nullptr;
    QWidget *groupsBox_ = nullptr;
    QVBoxLayout *groupsColumn_ = nullptr;
    QPointer<QObject> groupDrag_;
};

// Makes the chooser sheets' tag button and the More page reach the page.
void installTagManagerPage();

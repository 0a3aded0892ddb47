#pragma once

#include "core/db/beans/tag_bean.h"
#include "features/functions/tag/tag_dialogs.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>

class QVBoxLayout;

// The views the tag pages build their group cards from.

// While the bill editor's menu lacks the tag entry: a card whose switch adds
// (or removes) it and syncs the profile; the card hides itself once the entry
// is there. None while the menu already holds it.
QWidget *tagMenuOptionCard(QWidget *page);

// The keys of a chip or cell: Ctrl with an arrow moves it (-1 left or up,
// +1 right or down), Enter, Space and the menu key tap it. True when the key
// was one of them and a handler took it.
bool handleChipKey(QKeyEvent *event, const std::function<void()> &onTap, const std::function<void(int)> &onMove);

// One tag chip: the name in the tag's colour on that colour at 10 %, grey
// with a "×" when disabled, "+ 添加" for the add chip. A click, Enter, Space
// or the menu key taps it; Ctrl with an arrow moves an enabled chip one
// place.
class TagChip : public QWidget
{
public:
    TagChip(QString text, QColor color, bool disabled, std::function<void()> onTap, std::function<void(int)> onMove);

protected:
    QString label() const;
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *) override;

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
    explicit TagDottedCaption(QString caption);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString caption_;
};

// The header of a group card: a tap (Enter, the menu key) manages a stored
// group, the chevron (Space) opens and closes the card; Ctrl with Up or Down
// moves the card.
class TagGroupHeader : public QWidget
{
public:
    TagGroupHeader(const TagBean &group, bool stored, int count, bool expanded, std::function<void()> onTap,
                   std::function<void()> onToggle, std::function<void(int)> onMove);

protected:
    QRect chevron() const;
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    bool stored_;
    QString name_;
    int count_;
    bool expanded_;
    std::function<void()> onTap_;
    std::function<void()> onToggle_;
    std::function<void(int)> onMove_;
};

// What one group card shows and what its parts do. `chipName` names each
// chip's view (tests and focus find them by it).
struct TagGroupCardParts
{
    TagBean group;
    bool stored = false;
    bool expanded = true;
    QList<TagBean> active;
    QList<TagBean> disabled;
    QString cardName;
    QString headerName;
    QString addName;
    std::function<QString(const TagBean &tag)> chipName;
    std::function<void()> onHeaderTap;
    std::function<void()> onToggle;
    // -1 up, +1 down.
    std::function<void(int step)> onMoveCard;
    std::function<void(const TagBean &tag)> onChipTap;
    // The chip at `at` moved one place by the keyboard.
    std::function<void(int at, int step)> onChipMove;
    // A dragged chip let go: `to` is the item it was dropped on.
    std::function<void(int from, int to)> onChipDrop;
    std::function<void()> onAdd;
    std::function<void(const TagBean &tag)> onRestore;
};

// A group card: the header, the active chips and the add chip (dragged to
// reorder), and the disabled chips under their caption.
QWidget *buildTagGroupCard(const TagGroupCardParts &parts);

// The add chip of `group`'s card and its disabled chips' restore, reaching
// `page` while it lives.
template<class Page> void tagCardAddAndRestore(TagGroupCardParts &parts, Page *page, const TagBean &group)
{
    const QPointer<Page> self(page);
    parts.onAdd = [self, group] {
        if (self)
            self->onAddAction(group);
    };
    parts.onRestore = [self](const TagBean &tag) {
        if (self)
            self->restoreTag(tag);
    };
}

// The body of the tag pages below `column`: the dismissible tip, the card
// that adds tags to the bill editor's menu while it lacks them, the column of
// group cards, and the bottom bar adding a tag (`addTagText`) or a group.
struct TagPageBody
{
    QWidget *menuCard = nullptr;
    QWidget *groupsBox = nullptr;
    QVBoxLayout *groupsColumn = nullptr;
};
TagPageBody buildTagPageBody(QWidget *page, QVBoxLayout *column, const QString &tip, const QString &addTagText,
                             const QString &actionsName, std::function<void()> onAddTag,
                             std::function<void()> onAddGroup);

// The same, its bottom bar adding to `page`: a tag to the default group,
// or a group.
template<class Page>
TagPageBody buildTagPageBody(Page *page, QVBoxLayout *column, const QString &tip, const QString &addTagText,
                             const QString &actionsName)
{
    const QPointer<Page> self(page);
    return buildTagPageBody(
        page, column, tip, addTagText, actionsName,
        [self] {
            if (self)
                self->onAddAction(defaultTagGroup());
        },
        [self] {
            if (self)
                self->onAddAction(std::nullopt);
        });
}

// Before a tag that bills use goes: the typed confirmation naming it.
QCoro::Task<bool> confirmDeleteUsedTag(TagBean tag);

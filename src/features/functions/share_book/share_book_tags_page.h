#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CashController;
class QVBoxLayout;

// The tag groups and tags of one shared book. The page edits its own copy
// of the book's tags, known by their server ids, and sends the whole list
// when saved; the server's answer then replaces the local rows. Nothing
// stored changes before that, reordering included.
class ShareBookTagsPage : public QWidget
{
    Q_OBJECT
public:
    // `embedded`: a host dialog gives the title bar and the buttons.
    ShareBookTagsPage(BillBookBean book, bool embedded = false, std::function<void()> close = {},
                      QWidget *parent = nullptr);
    ~ShareBookTagsPage() override;

    // With its own title bar, beside the opener or as a dialog.
    static void open(QWidget *context, BillBookBean book);

    // Sends the whole list; the shared-book manager unless replaced.
    using SaveTags = std::function<QCoro::Task<bool>(QString sBid, QList<TagBean> tags)>;
    void setSaveTags(SaveTags save) { saveTags_ = std::move(save); }

    const BillBookBean &book() const { return book_; }
    const QList<TagBean> &tags() const { return tags_; }
    // The stored groups of the working list, in its order.
    QList<TagBean> groups() const;
    // The default group, then the stored groups.
    QList<TagBean> shownGroups() const;
    QList<TagBean> activeTagsOf(const TagBean &group) const;
    QList<TagBean> disabledTagsOf(const TagBean &group) const;
    std::optional<TagBean> entryOf(const QString &sTagId) const;

    bool hasChanged() const;
    QCoro::Task<bool> onSave();
    QCoro::Task<> saveAndClose();
    QCoro::Task<> closeWithConfirm();

    QCoro::Task<> onAddAction(std::optional<TagBean> group);
    // Appends what the add dialog made; false (said) for a taken name.
    bool addEntry(TagBean made, bool isGroup);
    QCoro::Task<> onGroupAction(TagBean group);
    QCoro::Task<> onTagAction(TagBean group, TagBean tag);
    // 1 edit, 2 disable, 3 delete, 4 move to another group.
    QCoro::Task<> handleTagAction(TagBean group, TagBean tag, int action);
    void restoreTag(const TagBean &tag);
    // `to` counts the places between cards before the move.
    void dropGroup(int from, int to);
    // `to` is the place the chip ends on; the add chip comes last.
    void dropTag(const TagBean &group, int from, int to);

    QWidget *groupCard(const QString &sTagId) const;
    QWidget *chip(const QString &sTagId) const;
    QWidget *menuOptionsCard() const { return menuCard_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    QWidget *buildGroupCard(const TagBean &group, int index);
    void replaceEntry(const QString &sTagId, const TagBean &entry);
    void closePage();

    BillBookBean book_;
    bool embedded_ = false;
    std::function<void()> close_;
    std::unique_ptr<CashController> controller_;
    QList<TagBean> tags_;
    QHash<QString, bool> expanded_;
    SaveTags saveTags_;
    QWidget *menuCard_ = nullptr;
    QWidget *groupsBox_ = nullptr;
    QVBoxLayout *groupsColumn_ = nullptr;
    QPointer<QObject> groupDrag_;
    std::optional<QString> focusSTagId_;
};

// Makes the tag chooser of a shared book's bill forms reach the page.
void installShareBookTagsPage();

#pragma once

#include "core/db/beans/tag_bean.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChooserGrid;
class EmptyView;

// The parameters of a TagChoosePage.
struct TagChoosePageOptions
{
    // The shared book whose tags are listed; none or empty: the local tags.
    std::optional<QString> sBid;
    QList<TagBean> tags;
    // Hears the whole selection after every tick and untick.
    std::function<void(const QList<TagBean> &)> onResult;
    // Inside a dialog that draws the title: no title and no tag-manager
    // button of its own.
    bool isInDialog = false;
};

// The tag chooser body: the book's tags as chips, those of a group under
// its name; a tap ticks or unticks one and hands the selection on at once,
// so closing needs no confirm.
class TagChoosePage : public QWidget
{
    Q_OBJECT
public:
    using Options = TagChoosePageOptions;
    explicit TagChoosePage(Options options, QWidget *parent = nullptr);

    // The tags on offer, in the order shown.
    const QList<TagBean> &listed() const { return listed_; }
    const QList<TagBean> &selection() const { return selection_; }
    ChooserGrid *grid() const { return grid_; }
    EmptyView *emptyView() const { return empty_; }
    QWidget *managerButton() const { return manager_; }

    void toggle(int index);

    // The live tags of the book: loose tags first, then each group's tags
    // after it, with the group's name as their section.
    struct Listed
    {
        QList<TagBean> tags;
        QStringList sections;
    };
    static Listed tagsOf(const std::optional<QString> &sBid);

private:
    void reload();

    Options options_;
    QList<TagBean> listed_;
    QStringList sections_;
    QList<TagBean> selection_;
    ChooserGrid *grid_ = nullptr;
    EmptyView *empty_ = nullptr;
    QWidget *manager_ = nullptr;
};

// Opens the tag chooser in a dialog titled "选择标签" with a tag-manager
// button; completes when it closes. The choice arrives through `onResult`.
QCoro::Task<> chooseTags(QWidget *context, std::optional<QString> sBid,
                         std::function<void(const QList<TagBean> &)> onResult, QList<TagBean> tags);

// The tag-manager button of the chooser: the local tag manager without a
// shared book; with one, that book's tag page in a dialog titled
// "<name> · 标签"; nothing when the book is not known.
QCoro::Task<> openTagManagerFromSheet(QWidget *context, std::optional<QString> sBid);

#pragma once

#include "common/observable.h"
#include "core/beans/shopping_group.h"
#include "core/db/beans/shopping_bean.h"
#include "core/db/watched_query.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ShoppingEntryListView;

// The entries of one list, as a to-do and a done section or as four
// quadrants by priority, following the list's rows live.
class ShoppingViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kDoneExpandKey = "kStorageShoppingDoneExpandFlag";

    ShoppingViewer(ShoppingGroup group, QWidget *host, int sortType, int viewType, QWidget *parent = nullptr);

    Observable<bool> todoExpandFlag {true};
    Observable<bool> doneExpandFlag {true};

    const QList<ShoppingBean> &entries() const { return entries_; }
    // The runs of cards shown, top to bottom (the quadrants row by row).
    QList<ShoppingEntryListView *> entryLists() const;
    // The entries shown as cards, in the order of the runs.
    QList<ShoppingBean> shownEntries() const;
    // The run showing the entry `sid` (and its row there), null for none.
    ShoppingEntryListView *listShowing(qint64 sid, int *row = nullptr) const;
    // The estimate text of the to-do section, empty when hidden.
    QString estimateText() const { return estimateText_; }
    QString actualText() const { return actualText_; }
    bool isEmptyShown() const { return emptyShown_; }

    void onItemTap(QWidget *view, const ShoppingBean &entry);
    void onItemLongTap(QWidget *view, const ShoppingBean &entry);
    // The sum of the to-do entries' totals.
    static double estimateOf(const QList<ShoppingBean> &todo);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A section of the list (to do, done) or a quadrant, with the entries it
    // shows as cards.
    struct Section
    {
        QString title;
        QString amount;
        bool expanded = true;
        qint64 high = 0;
        QList<ShoppingBean> entries;
        // The flag the section's header turns over.
        Observable<bool> *expandFlag = nullptr;
    };

    void rebuild();
    QList<Section> plan();
    // The new sections differ from the shown ones only in what their cards
    // and amounts say: the shown runs take the changes row by row.
    bool patch(const QList<Section> &sections);
    void buildList(QVBoxLayout *column, const QList<Section> &sections);
    void buildQuadrants(QVBoxLayout *column, const QList<Section> &sections);
    ShoppingEntryListView *addList(QVBoxLayout *column, const QList<ShoppingBean> &entries, bool compact);
    QWidget *sectionHeader(const Section &section, std::function<void()> onTap, QLabel **amountLabel);
    void walkFrom(ShoppingEntryListView *list, int step);
    void repaintLists();

    ShoppingGroup group_;
    QPointer<QWidget> host_;
    int sortType_;
    int viewType_;
    std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> query_;
    QList<ShoppingBean> entries_;
    bool delivered_ = false;
    bool emptyShown_ = true;
    bool stale_ = false;
    QString estimateText_;
    QString actualText_;
    QScrollArea *scroll_ = nullptr;
    // What is shown: the sections with one run and one amount label each
    // (null where a section shows none).
    bool builtEmpty_ = true;
    QList<Section> shown_;
    QList<QPointer<ShoppingEntryListView>> lists_;
    QList<QPointer<QLabel>> amounts_;
};

#pragma once

#include "features/home/app_page.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class AsideScrollAreaItem;
class HomeShellController;
class QVBoxLayout;
class ResponsiveLayoutScope;

// The management pages of the More entries, which their own parts supply.
// An entry nobody supplied shows an empty placeholder with its title.
namespace MorePages {
// Builds the page of an entry for `payload` (see bookOfPayload).
using Builder = std::function<QWidget *(QWidget *context, const QVariant &payload)>;
void setPageBuilder(MoreEntry entry, Builder builder);
bool hasPageBuilder(MoreEntry entry);
// The book a payload names: the payload when it is a whole number, else the
// current book.
qint64 bookOfPayload(const QVariant &payload);
} // namespace MorePages

// The More page: a rail of the further functions beside the selected one's
// page (or, as the body of an entry pinned to the navigation pane, that page
// alone). The page is the root of a responsive layout, so pages it opens take
// a second column when there is room. The selection lives in
// HomeShellController.
class OverviewMore : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewMore(bool pinnedView = false, QWidget *parent = nullptr);
    ~OverviewMore() override;

    static constexpr int kRailWidth = 120;
    // The rail widens to its longest title in the current language, up to this.
    static constexpr int kMaxRailWidth = 240;
    static int railWidth();
    static constexpr int kRailItemHeight = 70;

    // Every entry in the page's order (members and tags before merchants).
    static const QList<MoreEntry> &pageOrder();
    // At least two columns, except for the theme market or a narrow area.
    static int minColumnsFor(MoreEntry entry, double availableWidth);

    bool pinnedView() const { return pinnedView_; }
    QList<MoreEntry> innerRailItems() const;
    bool showsInnerRail() const;
    MoreEntry selectedEntry() const { return selected_; }
    QWidget *rail() const { return rail_; }
    ResponsiveLayoutScope *scope() const { return scope_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void select(MoreEntry entry);
    void rebuildRail();
    void rebuildContent();
    void ensureSelectedEntryVisibleOnInnerRail();
    void popToRoots();
    void scheduleSync(bool backToRoot);
    MoreEntry shownEntry() const;

    bool pinnedView_;
    QPointer<HomeShellController> controller_;
    MoreEntry selected_ = MoreEntry::bookManager;
    QWidget *rail_ = nullptr;
    QVBoxLayout *railColumn_ = nullptr;
    // The rail's rows as built, in order, and their entries.
    QList<MoreEntry> railEntries_;
    QList<QPointer<AsideScrollAreaItem>> railItems_;
    QWidget *content_ = nullptr;
    QVBoxLayout *contentColumn_ = nullptr;
    ResponsiveLayoutScope *scope_ = nullptr;
    int builtMinColumns_ = -1;
    MoreEntry builtEntry_ = MoreEntry::bookManager;
    bool syncQueued_ = false;
    bool freshPage_ = false;
};

/*
 * Lays out the More page as a rail of entries beside the page of the selected one and keeps both
 * in step with HomeShellController. A click on a row changes the local selection and then writes
 * it to the controller; changes made elsewhere arrive through the controller's observables, which
 * queue one sync on the event loop. Both paths end in rebuildRail and rebuildContent, which
 * compare with what they last built and keep the widgets that still match. The pages come from the
 * table of builders filled through MorePages.
 */
#include "features/home/more/overview_more.h"
#include "widgets/theme_follow.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "features/home/home_shell_controller.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/asset_picture.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/styled_font.h"
#include "widgets/zy_scroll_configuration.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QHash<int, MorePages::Builder> &builders()
{
    // Built on the first call, so a builder can be registered even while other static objects are
    // still being initialised.
    static QHash<int, MorePages::Builder> table;
    return table;
}

// The icon and title of one rail entry.
class RailEntryView : public QWidget
{
public:
    RailEntryView(MoreEntry entry, bool selected)
        : entry_(entry)
        , selected_(selected)
    {
        setMinimumHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // The 16 is the horizontal padding of 8 that rebuildRail gives each side of a row: a rail of
    // 120 gives a hint of 104.
    QSize sizeHint() const override { return QSize(OverviewMore::railWidth() - 16, 30); }

    void setSelected(bool selected)
    {
        if (selected_ == selected)
            return;
        selected_ = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = selected_ ? ZyContextExtensions::foregroundColor(this) : Shell::navigationIconColor(this);
        const double size = entry_ == MoreEntry::member ? 20 : 22;
        const QRectF icon(0, (height() - size) / 2, size, size);
        if (const std::optional<QString> picture = MoreEntries::picture(entry_)) {
            AssetPicture::paintTinted(painter, icon, *picture, color);
        } else {
            AppIcons::paint(painter, icon, MoreEntries::icon(entry_), color, size);
        }
        painter.setPen(selected_ ? color : ZyContextExtensions::color87(this));
        painter.setFont(styledFont(font(), 14, QFont::Medium));
        const QRectF text(size + 8, 0, width() - size - 8, height());
        painter.drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(MoreEntries::title(entry_), Qt::ElideRight, int(text.width())));
    }

private:
    MoreEntry entry_;
    bool selected_;
};

} // namespace

void MorePages::setPageBuilder(MoreEntry entry, Builder builder)
{
    // A second builder for the same entry replaces the first. A page that is already built keeps
    // its widgets until the next rebuild of its scope.
    builders()[int(entry)] = std::move(builder);
}

int OverviewMore::railWidth()
{
    const QFontMetrics metrics(styledFont(QApplication::font(), 14, QFont::Medium));
    // Every entry is measured, pinned ones too, so pinning does not change the width. A widest
    // title of 60 makes 108 and is raised to 120; one of 100 makes 148.
    int widest = 0;
    for (const MoreEntry entry : MoreEntries::all())
        widest = std::max(widest, metrics.horizontalAdvance(MoreEntries::title(entry)));
    // The entry's side padding, its icon and the gap before the title.
    return std::clamp(16 + 22 + 8 + widest + 2, kRailWidth, kMaxRailWidth);
}

bool MorePages::hasPageBuilder(MoreEntry entry)
{
    // value() gives an empty function for an entry that is not in the table and adds nothing to
    // it, so the test is false.
    return bool(builders().value(int(entry)));
}

qint64 MorePages::bookOfPayload(const QVariant &payload)
{
    // Only these four integer types name a book. A number held as text or as a double, like an
    // empty payload, leads to the current book.
    if (payload.typeId() == QMetaType::Int || payload.typeId() == QMetaType::LongLong
        || payload.typeId() == QMetaType::UInt || payload.typeId() == QMetaType::ULongLong)
        return payload.toLongLong();
    return DataCenter::instance().currentBookId().get();
}

const QList<MoreEntry> &OverviewMore::pageOrder()
{
    static const QList<MoreEntry> order {
        MoreEntry::bookManager,  MoreEntry::budgetManager,    MoreEntry::member,       MoreEntry::tag,
        MoreEntry::merchant,     MoreEntry::invoiceManager,   MoreEntry::itemManager,  MoreEntry::targetDay,
        MoreEntry::recycleBill,  MoreEntry::savingBank,       MoreEntry::contact,      MoreEntry::goldPrice,
        MoreEntry::loan,         MoreEntry::reimburse,        MoreEntry::shoppingList, MoreEntry::subscriptionManager,
        MoreEntry::fixedDeposit, MoreEntry::themeShareMarket,
    };
    return order;
}

int OverviewMore::minColumnsFor(MoreEntry entry, double availableWidth)
{
    // 358 is one column of 350 and its spacing of 8, as rebuildContent sets them. A width of 723
    // fits one column, 724 fits two; wider areas still give 2, since this is a minimum.
    const int fit = int(std::floor((availableWidth - 8) / 358));
    return entry != MoreEntry::themeShareMarket && fit > 1 ? 2 : 1;
}

OverviewMore::OverviewMore(bool pinnedView, QWidget *parent)
    : QWidget(parent)
    , pinnedView_(pinnedView)
{
    setObjectName(pinnedView ? QStringLiteral("OverviewMorePinned") : QStringLiteral("OverviewMore"));
    setAutoFillBackground(true);
    ThemeFollow::setColor(this, QPalette::Window,
                          [](const QWidget *) { return ZyContextExtensions::pageBackgroundColor(); });
    controller_ = HomeShellController::find();
    // Without a controller the page registers one and looks it up again. With no navigator either,
    // controller_ stays null and the page works from its own selection alone.
    if (!controller_) {
        if (AppNavigator *navigator = AppNavigator::global()) {
            navigator->lazyPut<HomeShellController>([] { return std::make_unique<HomeShellController>(); });
            controller_ = navigator->find<HomeShellController>();
        }
    }
    if (controller_)
        selected_ = controller_->currentMoreEntry.get();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!pinnedView_) {
        auto *list = new QWidget;
        railColumn_ = new QVBoxLayout(list);
        railColumn_->setContentsMargins(0, 0, 0, 0);
        railColumn_->setSpacing(0);
        rail_ = new ZyScrollConfiguration(PageKit::scrollingBody(list));
        rail_->setObjectName(QStringLiteral("MoreRail"));
        rail_->setFixedWidth(railWidth());
        row->addWidget(rail_);
    }
    content_ = new QWidget;
    contentColumn_ = new QVBoxLayout(content_);
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(content_, 1);

    if (controller_) {
        // One change of entry sets several fields one after the other: the
        // page looks at them together once the change is over.
        for (ObservableBase *field : {static_cast<ObservableBase *>(&controller_->currentMoreEntry),
                                      static_cast<ObservableBase *>(&controller_->sidebarPinnedMoreEntries),
                                      static_cast<ObservableBase *>(&controller_->highlightMorePaneItem)})
            connect(field, &ObservableBase::changed, this, [this] { scheduleSync(false); });
        // Passing true makes the sync build the root page again even when the requested entry is
        // the one already shown.
        connect(&controller_->moreEntryRequests, &ObservableBase::changed, this, [this] { scheduleSync(true); });
    }
    rebuildRail();
    rebuildContent();
    // Runs once the constructor has returned, since it may move the selection and write it to the
    // controller. The call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { ensureSelectedEntryVisibleOnInnerRail(); });
}

OverviewMore::~OverviewMore() = default;

QList<MoreEntry> OverviewMore::innerRailItems() const
{
    if (pinnedView_ || !controller_)
        return pageOrder();
    QList<MoreEntry> items;
    const QList<MoreEntry> &pinned = controller_->sidebarPinnedMoreEntries.get();
    for (const MoreEntry entry : pageOrder()) {
        if (!pinned.contains(entry))
            items.append(entry);
    }
    return items;
}

bool OverviewMore::showsInnerRail() const
{
    return !pinnedView_ && controller_ && controller_->highlightMorePaneItem.get();
}

MoreEntry OverviewMore::shownEntry() const
{
    // A selected entry that is not on the rail gives way to the first one there, while selected_
    // keeps its value. With every entry pinned the whole order is used, so first() always has an
    // element.
    QList<MoreEntry> candidates = innerRailItems();
    if (candidates.isEmpty())
        candidates = pageOrder();
    return candidates.contains(selected_) ? selected_ : candidates.first();
}

void OverviewMore::select(MoreEntry entry)
{
    selected_ = entry;
    rebuildRail();
    rebuildContent();
}

void OverviewMore::popToRoots()
{
    if (scope_)
        scope_->state().popToRoots();
}

void OverviewMore::rebuildRail()
{
    if (!railColumn_)
        return;
    const QList<MoreEntry> items = innerRailItems();
    if (items == railEntries_) {
        // The same rows: the selection moves and the rail stays where it was
        // scrolled, the chosen row keeping the keyboard.
        for (int index = 0; index < railItems_.size(); ++index) {
            const bool selected = railEntries_.at(index) == selected_;
            // The item's child is the RailEntryView handed over when the row was built, which the
            // cast below relies on.
            if (AsideScrollAreaItem *item = railItems_.at(index)) {
                item->setSelected(selected);
                static_cast<RailEntryView *>(item->child())->setSelected(selected);
            }
        }
        return;
    }
    railEntries_ = items;
    railItems_.clear();
    PageKit::clearLayout(railColumn_);
    for (const MoreEntry entry : items) {
        AsideScrollAreaItem::Options look;
        look.selected = entry == selected_;
        look.height = kRailItemHeight;
        look.horizontalPadding = 8;
        auto *item = new AsideScrollAreaItem(
            new RailEntryView(entry, look.selected),
            [this, entry] {
                // rebuildContent keeps the scope when the entry is already shown, so this pop is
                // what brings a click on the current row back to its root page.
                popToRoots();
                select(entry);
                if (controller_) {
                    controller_->moreEntryPayload.set(QVariant());
                    controller_->currentMoreEntry.set(entry);
                }
            },
            look);
        item->setObjectName(QStringLiteral("rail.") + MoreEntries::name(entry));
        railColumn_->addWidget(item);
        railItems_.append(item);
    }
    railColumn_->addStretch(1);
}

void OverviewMore::rebuildContent()
{
    const MoreEntry entry = shownEntry();
    const int minColumns = minColumnsFor(entry, content_->width() > 0 ? content_->width() : width() - railWidth());
    // Each resize comes through here. The open page and its state survive until the entry changes
    // or the width crosses the limit between one and two columns.
    if (scope_ && minColumns == builtMinColumns_ && entry == builtEntry_)
        return;
    builtMinColumns_ = minColumns;
    builtEntry_ = entry;
    if (scope_) {
        // Taken out of the layout at once but deleted from the event loop, so a call that came
        // from inside the old scope can still finish.
        contentColumn_->removeWidget(scope_);
        scope_->deleteLater();
    }
    const QVariant payload = controller_ ? controller_->moreEntryPayload.get() : QVariant();
    ResponsiveLayoutScope::Options options;
    options.columnWidth = 350;
    options.spacing = 8;
    options.maxColumns = 3;
    options.minColumns = minColumns;
    options.roots = {[entry, payload](QWidget *context) -> QWidget * {
        // The table is read when the scope builds its root, and an entry without a builder falls
        // through to the placeholder.
        if (const MorePages::Builder build = builders().value(int(entry)))
            return build(context, payload);
        return pagePlaceholder(MoreEntries::title(entry));
    }};
    scope_ = new ResponsiveLayoutScope(std::move(options));
    scope_->setObjectName(QStringLiteral("MoreScope"));
    contentColumn_->addWidget(scope_);
}

void OverviewMore::ensureSelectedEntryVisibleOnInnerRail()
{
    if (!showsInnerRail())
        return;
    const QList<MoreEntry> rail = innerRailItems();
    // When the shown entry is pinned it leaves the rail, and the selection moves to the first
    // entry left there. An empty rail leaves the selection alone.
    if (rail.isEmpty() || rail.contains(selected_))
        return;
    select(rail.first());
    if (controller_) {
        controller_->currentMoreEntry.set(rail.first());
        controller_->moreEntryPayload.set(QVariant());
    }
}

void OverviewMore::scheduleSync(bool backToRoot)
{
    // Calls merged into one sync keep the strongest wish: one request for the root page is enough.
    freshPage_ = freshPage_ || backToRoot;
    if (syncQueued_)
        return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so changes that the sync itself makes to the controller queue
        // another sync instead of being lost.
        syncQueued_ = false;
        if (!controller_)
            return;
        if (controller_->currentMoreEntry.get() != selected_)
            selected_ = controller_->currentMoreEntry.get();
        ensureSelectedEntryVisibleOnInnerRail();
        if (freshPage_) {
            // A new request shows the entry's root page with its payload.
            freshPage_ = false;
            // minColumnsFor gives 1 or 2, so -1 never matches and rebuildContent has to build a
            // new scope.
            builtMinColumns_ = -1;
        }
        rebuildRail();
        rebuildContent();
    });
}

void OverviewMore::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuildContent();
}

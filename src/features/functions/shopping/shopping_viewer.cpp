/*
 * Shows the entries of one group as two collapsible sections or as four priority quadrants, kept
 * in step with a watched query. Row deliveries and turns of an expand flag lead to rebuild(),
 * which asks plan() for the wanted sections, lets patch() update the cards on screen where the
 * structure is the same, and otherwise builds a new content widget for the scroll area. shown_,
 * lists_ and amounts_ run parallel by section index, so both builders append one place to each of
 * the last two per section, null included. Taps on a card go to the edit sheet or, while a
 * selection shows, to the shared selection overlay.
 */
#include "features/functions/shopping/shopping_viewer.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/shopping_records.h"
#include "core/managers/bill_controller.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_entry_list.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An amount must lie above this to be shown, so a rounding remainder such as 0.0000005 counts as
// nothing although it is greater than zero.
constexpr double kZeroAmount = 0.000001;

} // namespace

// Only the done section's flag is kept in the store; the to-do section starts expanded in each new
// viewer. The host is where a selection is shown later and may be null.
ShoppingViewer::ShoppingViewer(ShoppingGroup group, QWidget *host, int sortType, int viewType, QWidget *parent)
    : QWidget(parent)
    , group_(std::move(group))
    , host_(host)
    , sortType_(sortType)
    , viewType_(viewType)
{
    setObjectName(QStringLiteral("ShoppingViewer"));
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(kDoneExpandKey));
    // Set before the listeners below are attached, so that loading the stored value neither writes
    // it back nor starts a rebuild. A missing or non-boolean value means expanded.
    doneExpandFlag.set(stored.is_boolean() ? stored.get<bool>() : true);
    doneExpandFlag.listen(this, [](bool expanded) {
        KeyValueStore::instance().write(QString::fromLatin1(kDoneExpandKey), KeyValueStore::Json(expanded));
    });
    todoExpandFlag.listen(this, [this](bool) { rebuild(); });
    doneExpandFlag.listen(this, [this](bool) { rebuild(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The lists go in as the rows arrive.
    scroll_ = PageKit::plainScroll(nullptr);
    column->addWidget(scroll_);
    query_ = ShoppingController::shoppingListOfGroup(group_.group().cmgid);
    query_->listen(this, [this](const QList<ShoppingBean> &rows) {
        entries_ = rows;
        delivered_ = true;
        rebuild();
    });
    // A change of the selection leaves the sections as they are, so a repaint is enough and the
    // lists keep their focus and current row.
    ShoppingSelectionOverlay::instance().selectedIds.listen(this, [this](const QList<qint64> &) { repaintLists(); });
    ShoppingSelectionOverlay::instance().visible.listen(this, [this](bool) { repaintLists(); });
    // A widget is not visible inside its constructor, so with a parent this only marks the viewer
    // stale and showEvent() does the first build. Without a parent it builds at once.
    rebuild();
}

// Null places are left out, so a position in the result is not a section index: with the first
// section collapsed and the second open, the second one's list comes at 0. Code that needs the
// section index must use lists_.
QList<ShoppingEntryListView *> ShoppingViewer::entryLists() const
{
    QList<ShoppingEntryListView *> lists;
    for (const QPointer<ShoppingEntryListView> &list : lists_) {
        if (list)
            lists.append(list);
    }
    return lists;
}

// Entries of a collapsed section are missing here, because plan() leaves such a section without
// entries and it gets no list.
QList<ShoppingBean> ShoppingViewer::shownEntries() const
{
    QList<ShoppingBean> shown;
    for (ShoppingEntryListView *list : entryLists())
        shown.append(list->entryModel()->entries());
    return shown;
}

// Writes `row` only on a hit; for an entry that is not shown the caller's value stays as it was.
ShoppingEntryListView *ShoppingViewer::listShowing(qint64 sid, int *row) const
{
    for (ShoppingEntryListView *list : entryLists()) {
        const int at = list->rowOf(sid);
        if (at >= 0) {
            if (row)
                *row = at;
            return list;
        }
    }
    return nullptr;
}

// Item views paint their rows on the viewport, so the viewport has to be updated rather than the
// list itself.
void ShoppingViewer::repaintLists()
{
    for (ShoppingEntryListView *list : entryLists())
        list->viewport()->update();
}

// An entry without a total counts as 0: totals of 12.5, none and 3 give 15.5.
double ShoppingViewer::estimateOf(const QList<ShoppingBean> &todo)
{
    double sum = 0;
    for (const ShoppingBean &entry : todo)
        sum += ShoppingRecords::total(entry).value_or(0);
    return sum;
}

// The other half of the delay in rebuild(). Qt has already marked the widget visible when this
// event arrives, so the rebuild passes its visibility check.
void ShoppingViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (stale_)
        rebuild();
}

// Also writes estimateText_ and actualText_, and only when there is an amount to show, so
// rebuild() has to clear both first. View type 1 gives up to two sections, leaving out one without
// entries; any other type gives four quadrants, empty ones included.
QList<ShoppingViewer::Section> ShoppingViewer::plan()
{
    QList<Section> sections;
    if (viewType_ == 1) {
        QList<ShoppingBean> todo;
        QList<ShoppingBean> done;
        for (const ShoppingBean &entry : entries_)
            (ShoppingEntryModel::isDone(entry) ? done : todo).append(entry);
        ShoppingController::sortShoppings(todo, sortType_);
        ShoppingController::sortShoppings(done, sortType_);
        if (!todo.isEmpty()) {
            // Worked out before the entries are moved away and for a collapsed section too, so
            // that its header keeps the amount. An estimate of 0 or below leaves the text empty,
            // and then the header gets no amount label.
            const double estimate = estimateOf(todo);
            if (estimate > 0 && std::abs(estimate) > kZeroAmount)
                estimateText_ = translate(QStringLiteral("预估")) + u' ' + NumExtension::numCurrencyWithCode(estimate);
            Section section {
                translate(QStringLiteral("待办")), estimateText_, todoExpandFlag.get(), 0, {}, &todoExpandFlag};
            if (section.expanded)
                section.entries = std::move(todo);
            sections.append(std::move(section));
        }
        if (!done.isEmpty()) {
            // Only done entries linked to a bill count towards the amount spent. With no such link
            // the query is skipped and the amount is 0.
            QList<qint64> rids;
            for (const ShoppingBean &entry : done) {
                if (entry.rid)
                    rids.append(*entry.rid);
            }
            const double actual = rids.isEmpty() ? 0 : BillController::instance().queryRealBaseAmount(rids);
            if (actual > 0 && std::abs(actual) > kZeroAmount)
                actualText_ = translate(QStringLiteral("实际支出")) + u' ' + NumExtension::numCurrencyWithCode(actual);
            Section section {
                translate(QStringLiteral("已完成")), actualText_, doneExpandFlag.get(), 0, {}, &doneExpandFlag};
            if (section.expanded)
                section.entries = std::move(done);
            sections.append(std::move(section));
        }
        return sections;
    }
    // The order fills the grid row by row: 3 and 2 on top, 1 and 0 below. Done and open entries
    // stay together in a quadrant.
    const qint64 order[] = {3, 2, 1, 0};
    for (const qint64 high : order) {
        Section section;
        section.high = high;
        for (const ShoppingBean &entry : entries_) {
            // A missing priority or one outside 0 to 3 falls into quadrant 0, so -1 and 7 both
            // land there and each entry shows in exactly one quadrant.
            if (entry.high.value_or(0) == high
                || (high == 0 && (entry.high.value_or(0) < 0 || entry.high.value_or(0) > 3)))
                section.entries.append(entry);
        }
        // The quadrants use this fixed sort type; sortType_ acts on the two-section view only.
        ShoppingController::sortShoppings(section.entries, 2);
        sections.append(std::move(section));
    }
    return sections;
}

// Compares everything first and changes widgets only in the second loop, so a refusal leaves the
// screen untouched for the full build. A price going from 5 to 7 is patched; an added, removed or
// reordered entry is not, since the ids must match row by row.
bool ShoppingViewer::patch(const QList<Section> &sections)
{
    if (builtEmpty_ || sections.size() != shown_.size() || lists_.size() != shown_.size())
        return false;
    for (qsizetype at = 0; at < sections.size(); ++at) {
        const Section &was = shown_.at(at);
        const Section &now = sections.at(at);
        // An amount that appears or vanishes needs a label created or removed, which only a build
        // does; a mere change of its text passes. The last test demands a live list for a section
        // with entries and none for an empty one.
        if (was.title != now.title || was.amount.isEmpty() != now.amount.isEmpty() || was.expanded != now.expanded
            || was.high != now.high || was.entries.size() != now.entries.size()
            || was.entries.isEmpty() != !lists_.at(at))
            return false;
        for (qsizetype row = 0; row < now.entries.size(); ++row) {
            if (was.entries.at(row).sid != now.entries.at(row).sid)
                return false;
        }
    }
    for (qsizetype at = 0; at < sections.size(); ++at) {
        if (ShoppingEntryListView *list = lists_.at(at))
            list->entryModel()->patchEntries(sections.at(at).entries);
        if (QLabel *amount = amounts_.at(at))
            amount->setText(sections.at(at).amount);
    }
    // Kept as the base of the next comparison; with the old sections left here, later calls would
    // compare against cards no longer on screen.
    shown_ = sections;
    return true;
}

void ShoppingViewer::rebuild()
{
    // A page of the pager out of sight is built when it is shown.
    if (parentWidget() && !isVisible()) {
        // Several deliveries while hidden end in a single build when the viewer is shown.
        stale_ = true;
        return;
    }
    stale_ = false;
    estimateText_.clear();
    actualText_.clear();
    // emptyShown_ says what the data calls for now, builtEmpty_ what the current content widget
    // was built as. They differ between here and the build, and patch() relies on the second.
    emptyShown_ = !delivered_ || entries_.isEmpty();
    const QList<Section> sections = emptyShown_ ? QList<Section> {} : plan();
    if (!emptyShown_ && patch(sections))
        return;

    // Remembered by entry id, because the old lists are destroyed with the old content and the
    // entry may have another row or section afterwards.
    std::optional<qint64> focusedSid;
    if (auto *focused = qobject_cast<ShoppingEntryListView *>(focusWidget());
        focused && lists_.contains(focused) && focused->currentRow() >= 0)
        focusedSid = focused->entryAt(focused->currentRow()).sid;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 80);
    column->setSpacing(8);
    shown_ = sections;
    lists_.clear();
    amounts_.clear();
    builtEmpty_ = emptyShown_;
    if (emptyShown_) {
        auto *add = new QPushButton(translate(QStringLiteral("添加待办")));
        add->setObjectName(QStringLiteral("ShoppingViewerAdd"));
        add->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(add, [=](const QWidget *place) {
            return QStringLiteral(
                       "QPushButton { border-radius: 16px; padding: 6px 20px; background: %1; color: white; }")
                .arg(ZyContextExtensions::tintColor(place).name());
        });
        // The new entry starts with nothing but the group's id, so that it is stored under the
        // list being viewed.
        connect(add, &QPushButton::clicked, this, [this] {
            ShoppingBean entry;
            entry.cmgid = group_.group().cmgid;
            QCoro::Task<> editing = ShoppingEditSheet::show(this, entry);
            Q_UNUSED(editing);
        });
        EmptyViewOptions options;
        options.bottom = add;
        column->addWidget(new EmptyView(options));
        column->addStretch();
    } else if (viewType_ == 1) {
        buildList(column, sections);
    } else {
        buildQuadrants(column, sections);
    }
    // The scroll area owns its widget and deletes the previous one here, with its lists and
    // labels. The focused entry therefore had to be read earlier.
    scroll_->setWidget(content);
    // An entry that was ticked off is found in its new section. If it is gone or its section is
    // collapsed, listShowing() gives null and the focus is not put back.
    if (focusedSid) {
        int row = -1;
        if (ShoppingEntryListView *list = listShowing(*focusedSid, &row)) {
            list->setFocus();
            list->setCurrentRow(row);
        }
    }
}

// `amountLabel` is written in either case: the label, or null when the section has no amount. The
// caller stores it so that patch() can change the text later.
QWidget *ShoppingViewer::sectionHeader(const Section &section, std::function<void()> onTap, QLabel **amountLabel)
{
    auto *header = new QPushButton;
    header->setObjectName(QStringLiteral("ShoppingSectionHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    // The title sits in a child label and the button has no text of its own, so assistive tools
    // need the name set here.
    header->setAccessibleName(section.title);
    header->setMinimumHeight(32);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(section.title);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label);
    row->addStretch();
    *amountLabel = nullptr;
    if (!section.amount.isEmpty()) {
        auto *figure = new QLabel(section.amount);
        figure->setObjectName(QStringLiteral("ShoppingSectionAmount"));
        row->addWidget(figure);
        *amountLabel = figure;
    }
    auto *arrow
        = new QLabel(AppIcons::glyph(section.expanded ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowRight));
    arrow->setFont(AppIcons::font(20));
    row->addWidget(arrow);
    connect(header, &QPushButton::clicked, this, std::move(onTap));
    return header;
}

// The handlers get a row number and read the entry when the signal arrives, so after patch() has
// replaced a row they work with its current values.
ShoppingEntryListView *ShoppingViewer::addList(QVBoxLayout *column, const QList<ShoppingBean> &entries, bool compact)
{
    auto *list = new ShoppingEntryListView(compact);
    list->entryModel()->setEntries(entries);
    connect(list, &ShoppingEntryListView::tapped, this, [this, list](int row) { onItemTap(list, list->entryAt(row)); });
    connect(list, &ShoppingEntryListView::longTapped, this,
            [this, list](int row) { onItemLongTap(list, list->entryAt(row)); });
    connect(list, &ShoppingEntryListView::checkTapped, this, [this, list](int row) {
        QCoro::Task<> switching = ShoppingController::switchShoppingState(this, list->entryAt(row));
        Q_UNUSED(switching);
    });
    connect(list, &ShoppingEntryListView::priceTapped, this, [this, list](int row) {
        if (const std::optional<qint64> rid = list->entryAt(row).rid) {
            QCoro::Task<> opening = BillDetailSheet::show(this, *rid);
            Q_UNUSED(opening);
        }
    });
    connect(list, &ShoppingEntryListView::walkedOff, this, [this, list](int step) { walkFrom(list, step); });
    column->addWidget(list);
    return list;
}

// Carries the keyboard from one list to the next that has rows, entering at the first row going
// down and at the last going up. Past the last list in that direction nothing moves.
void ShoppingViewer::walkFrom(ShoppingEntryListView *list, int step)
{
    const QList<ShoppingEntryListView *> lists = entryLists();
    for (qsizetype at = lists.indexOf(list) + step; at >= 0 && at < lists.size(); at += step) {
        ShoppingEntryListView *next = lists.at(at);
        if (next->count() == 0)
            continue;
        next->setFocus(Qt::TabFocusReason);
        next->setCurrentRow(step > 0 ? 0 : next->count() - 1);
        return;
    }
}

void ShoppingViewer::buildList(QVBoxLayout *column, const QList<Section> &sections)
{
    for (const Section &section : sections) {
        // Taken out of the section because the click handler outlives it; the flag itself is a
        // member of this viewer.
        Observable<bool> *flag = section.expandFlag;
        QLabel *amount = nullptr;
        column->addWidget(sectionHeader(
            section, [flag] { flag->set(!flag->get()); }, &amount));
        // One place for each section, null where there is no label or list, or the indices patch()
        // uses would shift. The header is added before the list so that it stands above it.
        amounts_.append(amount);
        lists_.append(section.entries.isEmpty() ? nullptr : addList(column, section.entries, false));
    }
    column->addStretch();
}

void ShoppingViewer::buildQuadrants(QVBoxLayout *column, const QList<Section> &sections)
{
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int cell = 0; cell < int(sections.size()); ++cell) {
        const Section &section = sections.at(cell);
        const qint64 high = section.high;
        auto *quadrant = new QFrame;
        quadrant->setObjectName(QStringLiteral("ShoppingQuadrant%1").arg(high));
        QColor tint = highColor(high);
        QColor fill = tint;
        fill.setAlphaF(0.05);
        // The object name limits the rule to this frame: QLabel is a QFrame too, so a plain QFrame
        // rule would also paint the labels inside. HexArgb keeps the alpha, which the default
        // colour name drops.
        quadrant->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                                    .arg(quadrant->objectName(), fill.name(QColor::HexArgb)));
        quadrant->setMinimumHeight(200);
        auto *inner = new QVBoxLayout(quadrant);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->setSpacing(4);
        auto *header = new QLabel(AppIcons::glyph(AppIcon::flag) + u' ' + translate(highDescription(high)));
        header->setStyleSheet(
            QStringLiteral("color: %1; border-bottom: 1px solid %1; padding-bottom: 4px;").arg(tint.name()));
        // The flag glyph and the words share one label, so its font names the icon family first
        // and the text family after it.
        QFont font = header->font();
        font.setFamilies({AppIcons::family(), font.family()});
        header->setFont(font);
        inner->addWidget(header);
        amounts_.append(nullptr);
        if (section.entries.isEmpty()) {
            auto *none = new QLabel(translate(QStringLiteral("暂无待办事项")));
            none->setAlignment(Qt::AlignCenter);
            ThemeFollow::setStyleSheet(none, [=](const QWidget *place) {
                return QStringLiteral("color: %1;").arg(ZyContextExtensions::color38(place).name(QColor::HexArgb));
            });
            inner->addWidget(none, 1);
            lists_.append(nullptr);
        } else {
            lists_.append(addList(inner, section.entries, true));
            inner->addStretch();
        }
        // Cell 2, for example, goes to row 1, column 0.
        grid->addWidget(quadrant, cell / 2, cell % 2);
    }
    column->addLayout(grid, 1);
}

// While a selection shows, a tap never opens the editor, not even for an entry without an id,
// which cannot be toggled.
void ShoppingViewer::onItemTap(QWidget *view, const ShoppingBean &entry)
{
    ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    if (overlay.isVisibleFor(view)) {
        if (entry.sid)
            overlay.toggle(*entry.sid);
        return;
    }
    QCoro::Task<> editing = ShoppingEditSheet::show(this, entry);
    Q_UNUSED(editing);
}

// The first long tap starts a selection with this entry, a second one ends it. The ids are set
// before the overlay is shown, so that it comes up with the entry already picked.
void ShoppingViewer::onItemLongTap(QWidget *view, const ShoppingBean &entry)
{
    ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    if (overlay.isVisibleFor(view)) {
        QCoro::Task<> hiding = overlay.hide();
        Q_UNUSED(hiding);
        return;
    }
    if (entry.sid)
        overlay.selectedIds.set({*entry.sid});
    // The host is held weakly; if it was never given or has been destroyed, the viewer itself
    // hosts the selection.
    overlay.showEmbedded(host_ ? host_.data() : this);
}

/*
 * Builds the deposit list as one card per account and provides a widget that flows tiles into
 * equal columns. A tap on a card's header toggles that group's ExpandableController; its signal
 * first updates the persisted collapsed set and then runs the caller's rebuild. A card reads the
 * expanded state once, in its constructor, so a fold becomes visible only through newly built
 * cards. The controllers must therefore outlive the cards, which is why they are parented to the
 * page and kept in the caller's hash.
 */
#include "features/functions/deposit/deposit_groups.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/deposit_figures.h"
#include "features/functions/deposit/deposit_list_tile.h"
#include "platform/key_value_store.h"
#include "widgets/cash_icon.h"
#include "widgets/expandable_controller.h"
#include "widgets/masked_amount.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/text_styles.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A stored value that is not an array gives an empty set, which leaves every group expanded.
// Duplicate ids collapse into one.
QSet<qint64> readCollapsed(const QString &key)
{
    QSet<qint64> ids;
    const KeyValueStore::Json stored = KeyValueStore::instance().read(key);
    if (!stored.is_array())
        return ids;
    // Only whole numbers name a group; anything else in the list is skipped.
    for (const auto &entry : stored) {
        if (entry.is_number_integer())
            ids.insert(entry.get<qint64>());
    }
    return ids;
}

} // namespace

// The returned box has no parent, so the caller has to place it in a layout or delete it.
QWidget *depositGroupList(const DepositGroups &groups, const std::function<double(qint64)> &total,
                          FixedDepositManagerController *controller, QHash<qint64, ExpandableController *> &expanders,
                          CollapsedGroups &collapsed, QWidget *owner, const std::function<void()> &rebuild)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const auto &group : groups) {
        const qint64 cid = group.first;
        const QList<RecycleBillBean> &deposits = group.second;
        // For a group not met before, value() returns a null pointer, and the branch below creates
        // its controller.
        ExpandableController *expand = expanders.value(cid);
        if (!expand) {
            // The stored state counts only here, at first creation; later rebuilds take the state
            // from the kept controller.
            expand = new ExpandableController(!collapsed.contains(cid), owner);
            expanders.insert(cid, expand);
            // The lambda holds `collapsed` by reference, so that object must live as long as the
            // connection. `rebuild` is copied, and the copy from the group's first build stays in
            // use.
            QObject::connect(expand, &ExpandableController::expandedChanged, owner,
                             [&collapsed, cid, rebuild](bool expanded) {
                                 // Stored before the rebuild, so anything the rebuild reads from
                                 // `collapsed` is already current.
                                 collapsed.setCollapsed(cid, !expanded);
                                 rebuild();
                             });
        }
        column->addWidget(new DepositGroupCard(cid, deposits, total(cid), controller, expand));
    }
    return box;
}

// ---- flow ----

DepositTileFlow::DepositTileFlow(QList<QWidget *> tiles, QWidget *parent)
    : QWidget(parent)
    , tiles_(std::move(tiles))
{
    // The flow becomes the tiles' parent and deletes them with itself. No layout is installed;
    // positions come from arrange() alone.
    for (QWidget *tile : tiles_)
        tile->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Adding one gap to both sides turns n tiles with n - 1 gaps into a plain division, and rounding
// up keeps a tile within the maximum. Width 930 gives 940 / 470 = 2 columns of 460; width 931
// gives 3 columns of 303.
int DepositTileFlow::columnsFor(int width)
{
    if (width < kFlowWidth)
        return 1;
    return std::max(1, int(std::ceil((width + 10.0) / (kMaxTileWidth + 10.0))));
}

// Walks the tiles row by row and returns the total height. With `apply` false it only measures, so
// size queries and the real placement share the same arithmetic.
int DepositTileFlow::arrange(int width, bool apply) const
{
    const int columns = columnsFor(width);
    const int gap = columns == 1 ? 8 : 10;
    const int tileWidth = columns == 1 ? width : (width - gap * (columns - 1)) / columns;
    // Each tile's height is asked once per pass: a tile answers it by laying
    // out its whole tree.
    const auto heightOf = [tileWidth](const QWidget *tile) {
        // A tile without height-for-width answers with -1, and its size hint is used instead.
        const int forWidth = tile->heightForWidth(tileWidth);
        return forWidth > 0 ? forWidth : tile->sizeHint().height();
    };
    int y = 0;
    QList<int> heights;
    for (int start = 0; start < tiles_.size(); start += columns) {
        const int end = std::min<int>(start + columns, tiles_.size());
        heights.clear();
        int rowHeight = 0;
        for (int i = start; i < end; ++i) {
            heights << heightOf(tiles_.at(i));
            rowHeight = std::max(rowHeight, heights.last());
        }
        if (apply) {
            // Tiles keep their own height and align at the row's top; a short one is not stretched
            // to the row.
            for (int i = start; i < end; ++i)
                tiles_.at(i)->setGeometry((i - start) * (tileWidth + gap), y, tileWidth, heights.at(i - start));
        }
        y += rowHeight + gap;
    }
    // Several columns drop the gap after the last row, a single column keeps it: two tiles of 100
    // stacked give 216, side by side 100. The lower bound covers an empty list, where y is 0.
    return std::max(0, y - (columns == 1 ? 0 : 10));
}

int DepositTileFlow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize DepositTileFlow::sizeHint() const
{
    return {kMaxTileWidth, arrange(kMaxTileWidth, false)};
}

QSize DepositTileFlow::minimumSizeHint() const
{
    return {100, 0};
}

void DepositTileFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placement happens here, once the real width is known; the height queries never move a tile.
    arrange(width(), true);
}

// ---- groups ----

DepositGroupCard::DepositGroupCard(qint64 cid, const QList<RecycleBillBean> &deposits, double total,
                                   FixedDepositManagerController *controller, ExpandableController *expand,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("depositGroup_%1").arg(cid));
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(cid);
    const bool expanded = expand->isExpanded();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(0);

    auto *headBox = new QWidget;
    auto *head = new QHBoxLayout(headBox);
    head->setContentsMargins(12, 12, 8, 12);
    head->setSpacing(8);
    // An account that is not found gets no icon and the fallback title below.
    if (cash) {
        CashIconOptions icon;
        icon.cash = cash;
        icon.size = 24;
        head->addWidget(new CashIcon(icon));
    }
    title_ = PageKit::text(cash ? cash->name : translate(QStringLiteral("未知")),
                           PageKit::TextLook {.size = 14, .weight = 600});
    head->addWidget(title_, 1);
    // A collapsed card sets its total smaller and in a fainter colour.
    const QColor totalColor = expanded ? QColor() : ZyContextExtensions::color54(this);
    auto *amount = new MaskedAmountLabel(DepositFigures::numberStyle(expanded ? 14 : 12, 600, totalColor));
    amount->setObjectName(QStringLiteral("depositGroupTotal"));
    // The total is summed in the base currency, so it is shown in it.
    amount->setAmount(NumExtension::numCurrencyWithCode(total), !controller || controller->showAmount.get());
    head->addWidget(amount);
    head->addWidget(
        new ZyIconView(expanded ? AppIcon::expandLess : AppIcon::expandMore, 20, ZyContextExtensions::color54));
    // The tap handler can outlast the controller, which the page owns; the guard turns null then
    // and the tap does nothing.
    QPointer<ExpandableController> guard(expand);
    header_ = new ZyGestureDetector(headBox, [guard] {
        if (guard)
            guard->toggle();
    });
    header_->setObjectName(QStringLiteral("depositGroupHeader"));
    header_->setAccessibleName(title_->text());
    column->addWidget(header_);
    // Tiles exist only while expanded, so tiles() is empty for a collapsed card.
    if (expanded) {
        for (int i = 0; i < deposits.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame;
                divider->setFixedHeight(1);
                ThemeFollow::setStyleSheet(divider, [=](const QWidget *place) {
                    return QStringLiteral("background: %1; margin-left: 12px; margin-right: 12px;")
                        .arg(ZyContextExtensions::color12(place).name(QColor::HexArgb));
                });
                column->addWidget(divider);
            }
            column->addWidget(new DepositListTile(deposits.at(i), controller, true));
        }
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ZyCard(inner));
}

QList<DepositListTile *> DepositGroupCard::tiles() const
{
    return findChildren<DepositListTile *>();
}

QString DepositGroupCard::titleText() const
{
    return title_->text();
}

// `ids_` is read with `key_`, so `key_` must stay declared before it: members are initialised in
// declaration order.
CollapsedGroups::CollapsedGroups(QString key)
    : key_(std::move(key))
    , ids_(readCollapsed(key_))
{
}

void CollapsedGroups::setCollapsed(qint64 cid, bool collapsed)
{
    if (collapsed)
        ids_.insert(cid);
    else
        ids_.remove(cid);
    // A QSet has no stable order; sorting makes equal sets write equal lists. The whole list is
    // written on each call.
    QList<qint64> sortedIds(ids_.begin(), ids_.end());
    std::sort(sortedIds.begin(), sortedIds.end());
    KeyValueStore::Json list = KeyValueStore::Json::array();
    for (const qint64 id : sortedIds)
        list.push_back(id);
    KeyValueStore::instance().write(key_, std::move(list));
}

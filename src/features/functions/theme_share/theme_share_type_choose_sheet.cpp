/*
 * Lets the user pick a set of a book's bill types and hands their ids back to the caller. The ids
 * live in one set, selected_, which covers both kinds of type, while kind_ decides which kind is
 * laid out. A tap on a cell changes that set through toggle() or toggleFamily(), and refresh()
 * then repaints the cells, which read their state from the sheet as they paint. Only a change of
 * kind goes through rebuild(), which replaces the cells. The confirm button closes the dialog with
 * the set, and show() unpacks it for its caller.
 */
#include "features/functions/theme_share/theme_share_type_choose_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_tap_surface.h"
#include "widgets/zy_text_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace {

// A missing father id and a father id of 0 both mean that the type has no parent.
bool isTopLevelType(const BillTypeBean &type)
{
    return type.fatherTid.value_or(0) == 0;
}

} // namespace

// One painted tap target of the sheet: a parent's header part, its circle
// mark, or a child's chip.
class ThemeShareTypeChooseSheet::TypeTap : public ZyTapSurface
{
public:
    // A header or chip toggles just its own type; a circle toggles a parent together with its
    // children.
    enum class Part { header, circle, chip };

    // The body reads type_ and part_, not the type parameter, which has been moved from by then.
    TypeTap(ThemeShareTypeChooseSheet *sheet, Part part, BillTypeBean type, QWidget *parent)
        : ZyTapSurface(WithoutAction::inert, parent)
        , sheet_(sheet)
        , part_(part)
        , type_(std::move(type))
    {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(part_ == Part::circle ? translate(QStringLiteral("全选")) : type_.shortname());
        setOnTap([this] {
            if (part_ == Part::circle)
                sheet_->toggleFamily(type_);
            else
                sheet_->toggle(type_.tid.value_or(0));
        });
        // The chip height matches sizeHint(), and the 26 px circle cell is the 18 px mark plus the
        // 4 px margin that paintEvent() leaves on each side.
        if (part_ == Part::chip)
            setFixedHeight(28);
        else if (part_ == Part::circle)
            setFixedSize(26, 26);
        else
            setMinimumHeight(30);
    }

    const BillTypeBean &type() const { return type_; }

    QSize sizeHint() const override
    {
        if (part_ != Part::chip)
            return ZyTapSurface::sizeHint();
        // Measured in bold even while the chip is unselected, so selecting it needs no new width
        // and the chips around it stay put. The space for the tick is reserved for the same
        // reason. With an icon and a name 40 wide, the hint is 8 + 18 + 40 + 4 + 12 + 8 = 90.
        // Names count for at most 110, and paintEvent() elides what doesn't fit.
        const QFontMetrics bold(styledFont(this, 13, QFont::Bold));
        const int icon = type_.useWord() ? 0 : 14 + 4;
        return {8 + icon + std::min(bold.horizontalAdvance(type_.shortname()), 110) + 4 + 12 + 8, 28};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Looked up at each paint instead of being stored in the cell, so an update() is enough
        // after the selection changes.
        const bool chosen = sheet_->selected().contains(type_.tid.value_or(0));
        const QColor accent = ZyContextExtensions::foregroundColor(this);
        if (part_ == Part::circle) {
            // The mark is checked only when the parent and all its children are selected; a partly
            // selected family looks like an unselected one.
            const bool whole = sheet_->isWhollySelected(type_);
            AppIcons::paint(painter, QRectF(4, 4, 18, 18), whole ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                            ZyContextExtensions::tintColor(this), 18);
        } else if (part_ == Part::chip) {
            QPainterPath chip;
            chip.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(chip,
                             chosen ? ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.15)
                                    : ZyContextExtensions::buttonBackground(this));
            double left = 8;
            if (!type_.useWord()) {
                BillTypeIconOptions icon;
                icon.type = type_;
                icon.size = 14;
                icon.decoration = 0;
                BillTypeIcon::paint(painter, QRectF(QPointF(left, 7), BillTypeIcon::outerSize(icon)), icon, this);
                left += 14 + 4;
            }
            const QFont font = styledFont(this, 13, chosen ? QFont::Bold : QFont::Normal);
            painter.setFont(font);
            painter.setPen(chosen ? accent : ZyContextExtensions::color87(this));
            // A selected chip keeps 22 px free on the right: the 12 px tick, 6 px to the edge and
            // a 4 px gap. In a chip 90 wide with an icon, the text then runs from 26 to 68 and the
            // tick from 72 to 84.
            const double right = width() - (chosen ? 4 + 12 + 6 : 8);
            painter.drawText(QRectF(left, 0, right - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(font).elidedText(type_.shortname(), Qt::ElideRight, right - left));
            if (chosen)
                AppIcons::paint(painter, QRectF(width() - 6 - 12, 8, 12, 12), AppIcon::check, accent, 12);
        } else {
            BillTypeIconOptions icon;
            icon.type = type_;
            icon.size = 20;
            icon.decoration = 2;
            icon.selected = chosen;
            const QSizeF outer = BillTypeIcon::outerSize(icon);
            BillTypeIcon::paint(painter, QRectF(QPointF(0, (height() - outer.height()) / 2), outer), icon, this);
            const QFont font = styledFont(this, 15, QFont::Bold);
            painter.setFont(font);
            painter.setPen(chosen ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color87(this));
            const double left = outer.width() + 6;
            // The tick follows the name instead of sitting at the right edge, so its 18 px are
            // taken off before eliding. With left at 30 in a header 150 wide, the name gets at
            // most 102 and the tick ends at 150 at the latest.
            const double right = width() - (chosen ? 14 + 4 : 0);
            const QString name = QFontMetricsF(font).elidedText(type_.shortname(), Qt::ElideRight, right - left);
            painter.drawText(QRectF(left, 0, right - left, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            if (chosen)
                AppIcons::paint(
                    painter,
                    QRectF(left + QFontMetricsF(font).horizontalAdvance(name) + 4, (height() - 14) / 2.0, 14, 14),
                    AppIcon::check, accent, 14);
        }
        if (showsFocus()) {
            QPainterPath ring;
            // Inset by 1 px so that the 1.5 px stroke, half of which falls outside the path, isn't
            // cut off at the widget's edge.
            ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(ring);
        }
    }

    void statesChanged() override { update(); }

private:
    // Not owned: the cells are built inside the sheet's own content and call back into it.
    ThemeShareTypeChooseSheet *sheet_;
    Part part_;
    BillTypeBean type_;
};

// An empty initialIds selects every type of the book that has an id, of both kinds: three expense
// and two income types start as five selected.
ThemeShareTypeChooseSheet::ThemeShareTypeChooseSheet(qint64 bookId, const QSet<qint64> &initialIds, QWidget *parent)
    : QWidget(parent)
    , allTypes_(BookManager::instance().bookOf(bookId).allTypesOrAll())
{
    // An income value of 2 is expense and 1 is income, as in the sliding control below. Expense is
    // shown first if the book has any such type; otherwise the sheet opens on income, even if that
    // list is empty too.
    const bool hasExpense = std::any_of(allTypes_.cbegin(), allTypes_.cend(),
                                        [](const BillTypeBean &type) { return type.income.value_or(0) == 2; });
    kind_ = hasExpense ? 2 : 1;
    if (!initialIds.isEmpty()) {
        selected_ = initialIds;
    } else {
        for (const BillTypeBean &type : std::as_const(allTypes_)) {
            if (type.tid)
                selected_.insert(*type.tid);
        }
    }

    setAutoFillBackground(true);
    ThemeFollow::setColor(this, QPalette::Window,
                          [](const QWidget *) { return ZyContextExtensions::pageBackgroundColor(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    count_ = new QLabel;
    count_->setFont(styledFont(this, 12, QFont::Bold));
    ThemeFollow::setColor(count_, QPalette::WindowText, ZyContextExtensions::color54);
    kindControl_ = ZySlidingControl::create<int>(
        kind_, [this](const int &kind) { setKind(kind); },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, ZySlidingControlOptions {60});
    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    // The signal goes out before the dialog closes. The set travels as a QVariant, the form show()
    // expects.
    auto *confirm = new ZyTextButton(confirmLabel, [this] {
        Q_EMIT confirmed(selected_);
        closeZyDialog(this, QVariant::fromValue(selected_));
    });
    confirm_ = confirm;
    CustomCupertinoPageBarOptions bar;
    bar.leading = count_;
    bar.middle = kindControl_;
    bar.trailing = confirm;
    bar.backgroundColor = ZyContextExtensions::secondaryBackgroundColor(this);
    column->addWidget(new CustomCupertinoPageBar(bar, this));

    content_ = new QWidget;
    body_ = new QVBoxLayout(content_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    column->addWidget(PageKit::plainScroll(content_), 1);
    // Must come last: it fills body_ and ends in refresh(), which writes to count_.
    rebuild();
}

// The constructor copies what it needs from initialIds before the first suspension, so the
// caller's set needn't outlive the open dialog.
QCoro::Task<std::optional<QSet<qint64>>> ThemeShareTypeChooseSheet::show(QWidget *context, qint64 bookId,
                                                                         const QSet<qint64> &initialIds)
{
    auto *sheet = new ThemeShareTypeChooseSheet(bookId, initialIds);
    ZyDialogOptions options;
    options.showHeader = false;
    // At least 70% of the window's height, capped at 520: a window 600 high gives 420, one 900
    // high gives 520. Without a context no minimum is set.
    if (context && context->window())
        sheet->setMinimumHeight(std::min(520, int(context->window()->height() * 0.7)));
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    // Closing without a set gives nullopt. Confirming with nothing selected gives an empty set, so
    // callers must keep the two apart.
    if (!result || !result->canConvert<QSet<qint64>>())
        co_return std::nullopt;
    co_return result->value<QSet<qint64>>();
}

// The selection is left alone, so choices made under the other kind survive the switch. kind_ is
// set before the control and the content, since rebuild() filters by it.
void ThemeShareTypeChooseSheet::setKind(int kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    kindControl_->setValue(kind_);
    rebuild();
}

// Keeps the order of allTypes_. A type without an income value reads as 0, matches neither kind
// and isn't listed.
QList<BillTypeBean> ThemeShareTypeChooseSheet::types() const
{
    QList<BillTypeBean> shown;
    for (const BillTypeBean &type : allTypes_) {
        if (type.income.value_or(0) == kind_)
            shown.append(type);
    }
    return shown;
}

QList<BillTypeBean> ThemeShareTypeChooseSheet::parents() const
{
    QList<BillTypeBean> tops;
    for (const BillTypeBean &type : types()) {
        if (isTopLevelType(type))
            tops.append(type);
    }
    return tops;
}

// The top-level check matters because two empty optionals compare equal: without it, a type with
// no father id would match a parent with no id. Only children of the shown kind are found.
QList<BillTypeBean> ThemeShareTypeChooseSheet::childrenOf(const BillTypeBean &parent) const
{
    QList<BillTypeBean> children;
    for (const BillTypeBean &type : types()) {
        if (!isTopLevelType(type) && type.fatherTid == parent.tid)
            children.append(type);
    }
    return children;
}

// A parent without children is whole as soon as its own id is selected, since all_of holds for an
// empty list.
bool ThemeShareTypeChooseSheet::isWhollySelected(const BillTypeBean &parent) const
{
    if (!selected_.contains(parent.tid.value_or(0)))
        return false;
    const QList<BillTypeBean> children = childrenOf(parent);
    return std::all_of(children.cbegin(), children.cend(),
                       [this](const BillTypeBean &child) { return selected_.contains(child.tid.value_or(0)); });
}

// remove() returns false when the id wasn't there, which is the case for inserting it. Toggling a
// parent here leaves its children as they are.
void ThemeShareTypeChooseSheet::toggle(qint64 tid)
{
    if (!selected_.remove(tid))
        selected_.insert(tid);
    refresh();
}

void ThemeShareTypeChooseSheet::toggleFamily(const BillTypeBean &parent)
{
    // Decided once before the loop, because the answer would change as ids are removed. With
    // parent 1, children 2 and 3 and {1, 2} selected, the family isn't whole, so a tap gives {1,
    // 2, 3}; the next tap removes all three.
    const bool whole = isWhollySelected(parent);
    QList<BillTypeBean> family = childrenOf(parent);
    family.prepend(parent);
    for (const BillTypeBean &type : std::as_const(family)) {
        if (whole)
            selected_.remove(type.tid.value_or(0));
        else
            selected_.insert(type.tid.value_or(0));
    }
    refresh();
}

// Counts the whole selection, including types of the kind that isn't on screen.
QString ThemeShareTypeChooseSheet::countText() const
{
    return translateArgs(QStringLiteral("已选 (%s)"), {QString::number(selected_.size())});
}

QString ThemeShareTypeChooseSheet::emptyTitle() const
{
    if (!types().isEmpty())
        return {};
    return translate(kind_ == 1 ? QStringLiteral("没有可选的收入分类") : QStringLiteral("没有可选的支出分类"));
}

void ThemeShareTypeChooseSheet::rebuild()
{
    // Dropped before the layout is cleared, so that refresh() can't reach cells of the old content
    // through these raw pointers.
    targets_.clear();
    PageKit::clearLayout(body_);
    if (types().isEmpty()) {
        EmptyViewOptions empty;
        empty.title = emptyTitle();
        empty.height = 300;
        auto *view = new EmptyView(empty, content_);
        view->setFixedHeight(300);
        view->setAutoFillBackground(true);
        ThemeFollow::setColor(view, QPalette::Window, ZyContextExtensions::secondaryBackgroundColor);
        body_->addWidget(view);
    } else {
        TipViewOptions tip;
        tip.dismissKey = QString::fromLatin1(kTipKey);
        body_->addWidget(
            new TipView(translate(QStringLiteral("不选择一级分类，则其二级分类将按一级分类进行分享")), tip, content_));
        body_->addWidget(buildFlowStyle(parents()));
    }
    // Takes up the spare height so that the content stays at the top.
    body_->addStretch(1);
    refresh();
}

// Builds one card per parent in two columns, with the children as wrapping chips under the header.
// Each tap cell must also go into targets_, or refresh() won't repaint it.
QWidget *ThemeShareTypeChooseSheet::buildFlowStyle(const QList<BillTypeBean> &parents)
{
    auto *grid = new QWidget(content_);
    auto *layout = new StaggeredGridLayout(2, grid);
    layout->setCrossAxisSpacing(8);
    layout->setMainAxisSpacing(8);
    layout->setContentsMargins(8, 8, 8, 8);
    for (const BillTypeBean &parent : parents) {
        auto *card = new QWidget(grid);
        card->setAutoFillBackground(true);
        ThemeFollow::setColor(card, QPalette::Window, ZyContextExtensions::secondaryBackgroundColor);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(6);
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        auto *header = new TypeTap(this, TypeTap::Part::header, parent, card);
        row->addWidget(header, 1);
        targets_.append(header);
        const QList<BillTypeBean> children = childrenOf(parent);
        // Without children the header already toggles the whole family, so the circle is left out.
        if (!children.isEmpty()) {
            auto *circle = new TypeTap(this, TypeTap::Part::circle, parent, card);
            row->addWidget(circle);
            targets_.append(circle);
        }
        column->addLayout(row);
        if (!children.isEmpty()) {
            auto *chips = new QWidget(card);
            auto *wrap = new WrapLayout(chips, 4, 5);
            for (const BillTypeBean &child : children) {
                auto *chip = new TypeTap(this, TypeTap::Part::chip, child, chips);
                wrap->addWidget(chip);
                targets_.append(chip);
            }
            column->addWidget(chips);
        }
        layout->addWidget(card);
    }
    return grid;
}

// Repaints the existing cells instead of rebuilding them. It runs inside a cell's own tap handler,
// where replacing the content would remove the cell being tapped.
void ThemeShareTypeChooseSheet::refresh()
{
    count_->setText(countText());
    for (QWidget *target : std::as_const(targets_))
        target->update();
}

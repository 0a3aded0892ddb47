/*
 * Shows a set of bill types as foldable parents with their children, one kind (income 2 or 1) at a
 * time. `kind` is the state that drives it: the sliding control writes it, its changed signal
 * updates the control and calls rebuild(), and rebuild() makes a fresh ParentPanel for each
 * matching parent. Fold state lives apart from the panels in expanders_, one controller for each
 * parent id, so it outlasts a rebuild. Headers and grids paint their icons and text themselves
 * instead of holding child widgets for them.
 */
#include "features/functions/theme_share/theme_share_bill_type_page.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/decorated_box.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/expandable_controller.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"
#include "widgets/zy_card.h"
#include "widgets/zy_sliding_control.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kThemeTypeIconSize = 24;
constexpr int kThemeTypeArrowSize = 20;
constexpr int kThemeTypeArrowTurnMs = 200;
constexpr int kThemeChildNameSize = 12;

QFont typePageFont(const QWidget *place, int pixels, bool bold = false)
{
    return styledFont(place->font(), pixels, bold ? QFont::Bold : QFont::Normal);
}

// Centres the icon by its outer size, so the box may be larger than the icon: a header passes its
// full height, a grid cell its full column width.
void paintThemeTypeIcon(QPainter &painter, const QRectF &box, const ThemeShareBillType &type, const QWidget *place)
{
    BillTypeIconOptions options;
    options.type = type.toBillType();
    options.size = kThemeTypeIconSize;
    const QSizeF outer = BillTypeIcon::outerSize(options);
    BillTypeIcon::paint(painter, QRectF(box.center() - QPointF(outer.width() / 2, outer.height() / 2), outer), options,
                        place);
}

} // namespace

// The children of one parent: columns exactly 50 wide, as many as fit in a
// row, the rest of the width shared out after each.
class ThemeShareBillTypePage::ChildrenGrid : public QWidget
{
public:
    ChildrenGrid(QList<ThemeShareBillType> children, QWidget *parent)
        : QWidget(parent)
        , children_(std::move(children))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // 8 pixels stay free on each side. The row count rounds up: 7 children at 5 per row give
        // (7 + 4) / 5 = 2 rows. childrenPerRow() returns at least 1, so the division holds at any
        // width.
        const int perRow = childrenPerRow(width - 16);
        const int rows = (int(children_.size()) + perRow - 1) / perRow;
        return kTop + kBottom + rows * cellHeight() + std::max(0, rows - 1) * kChildRowGap;
    }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Has to count columns as heightForWidth() does; another count here would paint rows
        // outside the height the layout granted.
        const int width = this->width() - 16;
        const int perRow = childrenPerRow(width);
        // A widget 300 wide has 284 pixels to use: 5 columns of 50 leave 34, so each is followed
        // by 6.8 and the step is 56.8. The fifth column starts at 8 + 4 * 56.8 = 235.2.
        const double step = kChildWidth + childSpacing(width);
        const QFont font = typePageFont(this, kThemeChildNameSize);
        painter.setFont(font);
        for (int index = 0; index < children_.size(); ++index) {
            const int row = index / perRow;
            const double x = 8 + (index % perRow) * step;
            const double y = kTop + row * (cellHeight() + kChildRowGap);
            const ThemeShareBillType &child = children_.at(index);
            paintThemeTypeIcon(painter, QRectF(x, y, kChildWidth, kThemeTypeIconSize), child, this);
            const QStringList lines = brokenLines(child.toBillType().shortname(), font, kChildWidth, 2);
            painter.setPen(ZyContextExtensions::color87(this));
            double lineY = y + kThemeTypeIconSize + 4;
            for (const QString &line : lines) {
                painter.drawText(QRectF(x, lineY, kChildWidth, lineHeight(font)), Qt::AlignHCenter | Qt::AlignTop,
                                 line);
                lineY += lineHeight(font);
            }
        }
    }

private:
    static constexpr int kTop = 5;
    static constexpr int kBottom = 12;
    // Reserves two name lines in every cell, used or not, so rows keep one height and the two-line
    // limit in paintEvent() fits.
    int cellHeight() const
    {
        return kThemeTypeIconSize + 4 + int(2 * lineHeight(typePageFont(this, kThemeChildNameSize)));
    }

    QList<ThemeShareBillType> children_;
};

// One parent: a header that folds and unfolds its children.
class ThemeShareBillTypePage::ParentPanel : public QWidget
{
public:
    // The expander belongs to the page and is only borrowed here. The child count is read before
    // the constructor body moves `children` into the grid.
    ParentPanel(ThemeShareBillType parent, QList<ThemeShareBillType> children, ExpandableController *expander,
                QWidget *owner)
        : QWidget(owner)
        , parent_(std::move(parent))
        , childCount_(int(children.size()))
        , expander_(expander)
        , header_(new QWidget(this))
        , turn_(new QVariantAnimation(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(0);
        header_->setMinimumHeight(kHeaderMinHeight);
        header_->setAccessibleName(parent_.toBillType().shortname());
        // header_ is a plain QWidget; this filter does its painting and its mouse and key
        // handling.
        header_->installEventFilter(this);
        layout->addWidget(header_);
        if (childCount_ > 0) {
            header_->setFocusPolicy(Qt::StrongFocus);
            header_->setCursor(Qt::PointingHandCursor);
            grid_ = new ChildrenGrid(std::move(children), this);
            layout->addWidget(grid_);
        }
        // Starts at the angle that fits the current state, so a panel made by rebuild() does not
        // animate on appearing.
        angle_ = expander_->isExpanded() ? 90 : 0;
        turn_->setDuration(kThemeTypeArrowTurnMs);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            angle_ = value.toDouble();
            header_->update();
        });
        // With `this` as context the connection ends with the panel, while the expander lives on
        // for the next panel of that parent.
        connect(expander_, &ExpandableController::expandedChanged, this, [this](bool expanded) {
            turn_->stop();
            if (!isVisible()) {
                angle_ = expanded ? 90 : 0;
                refresh();
                return;
            }
            // Starts from the present angle: a turn reversed at 30 degrees runs back from 30,
            // without a jump. Both ends are doubles because QVariantAnimation interpolates only
            // between two values of the same type.
            turn_->setStartValue(angle_);
            turn_->setEndValue(expanded ? 90.0 : 0.0);
            turn_->start();
            refresh();
        });
        refresh();
    }

    QWidget *header() const { return header_; }
    QWidget *grid() const { return grid_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != header_)
            return QWidget::eventFilter(watched, event);
        switch (event->type()) {
        // The filter runs within the header's own paint event, so a painter on header_ is allowed
        // here.
        case QEvent::Paint:
            paintHeader();
            return true;
        case QEvent::MouseButtonRelease:
            if (childCount_ > 0 && header_->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                expander_->toggle();
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (childCount_ > 0 && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
                expander_->toggle();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            header_->update();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void refresh()
    {
        // A hidden widget takes no room in a layout, so this alone folds the panel to its header.
        if (grid_)
            grid_->setVisible(expander_->isExpanded());
    }

    void paintHeader()
    {
        QPainter painter(header_);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box = header_->rect();
        if (header_->hasFocus()) {
            QPainterPath ring;
            ring.addRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
            painter.setPen(QPen(ZyContextExtensions::tintColor(header_), 1.5));
            painter.drawPath(ring);
        }
        paintThemeTypeIcon(painter, QRectF(16, 0, kThemeTypeIconSize, box.height()), parent_, header_);
        // `right` moves left as parts are placed. In a header 300 wide it goes from 288 to 264
        // past the arrow, then past a count 10 wide and its gap to 246; the name starts at 48 and
        // is elided to the remaining 198.
        double right = box.width() - 12;
        if (childCount_ > 0) {
            const QPointF centre(right - kThemeTypeArrowSize / 2.0, box.height() / 2);
            // Turning about the arrow's centre keeps it in place: 0 points right for folded, 90
            // points down for unfolded.
            painter.save();
            painter.translate(centre);
            painter.rotate(angle_);
            AppIcons::paint(painter,
                            QRectF(-kThemeTypeArrowSize / 2.0, -kThemeTypeArrowSize / 2.0, kThemeTypeArrowSize,
                                   kThemeTypeArrowSize),
                            AppIcon::chevronRight, ZyContextExtensions::color54(header_), kThemeTypeArrowSize);
            painter.restore();
            right -= kThemeTypeArrowSize + 4;
            const QFont countFont = typePageFont(header_, 13, true);
            painter.setFont(countFont);
            painter.setPen(ZyContextExtensions::color54(header_));
            const QString count = QString::number(childCount_);
            const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
            painter.drawText(QRectF(right - countWidth, 0, countWidth, box.height()), Qt::AlignVCenter, count);
            right -= countWidth + 8;
        }
        const double left = 16 + kThemeTypeIconSize + 8;
        const QFont nameFont = typePageFont(header_, 15);
        painter.setFont(nameFont);
        painter.setPen(ZyContextExtensions::color87(header_));
        painter.drawText(QRectF(left, 0, std::max(0.0, right - left), box.height()), Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(parent_.toBillType().shortname(), Qt::ElideRight,
                                                            std::max(0.0, right - left)));
    }

    ThemeShareBillType parent_;
    int childCount_;
    ExpandableController *expander_;
    QWidget *header_;
    ChildrenGrid *grid_ = nullptr;
    QVariantAnimation *turn_;
    double angle_ = 0;
};

ThemeShareBillTypePage::ThemeShareBillTypePage(QList<ThemeShareBillType> billTypes, QWidget *parent)
    : QWidget(parent)
    , billTypes_(std::move(billTypes))
{
    // Opens on 2 when the set has such a type, else on 1; an empty set thus opens on 1 with the
    // empty view.
    const bool hasExpense = std::any_of(billTypes_.begin(), billTypes_.end(),
                                        [](const ThemeShareBillType &type) { return type.income == 2; });
    kind.set(hasExpense ? 2 : 1);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    ZySlidingControlOptions segments;
    segments.mini = true;
    segments.height = 30;
    kindControl_ = ZySlidingControl::create<int>(
        kind.get(), [this](const int &value) { kind.set(value); },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, segments, content);
    column->addWidget(kindControl_, 0, Qt::AlignHCenter);

    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 8);
    listLayout_->setSpacing(0);
    // The card below shows through.
    column->addWidget(PageKit::scrollingBody(list_), 1);

    auto *card = new DecoratedBox(content, [](const QWidget *place) {
        BoxDecoration decoration;
        decoration.fill = ZyCard::themeAt(place).card;
        decoration.border = ZyCard::themeAt(place).divider;
        decoration.shadowColor = Qt::transparent;
        return decoration;
    });
    card->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    // Setting the control here too lets a change of `kind` from other code move the slider. The
    // connection comes after the first kind.set(), so the constructor has to call rebuild()
    // itself.
    connect(&kind, &ObservableBase::changed, this, [this] {
        kindControl_->setValue(kind.get());
        rebuild();
    });
    rebuild();
}

ThemeShareBillTypePage::~ThemeShareBillTypePage() = default;

QList<ThemeShareBillType> ThemeShareBillTypePage::parentsShown() const
{
    QList<ThemeShareBillType> parents;
    for (const ThemeShareBillType &type : billTypes_) {
        if (type.income == kind.get() && type.pid.isEmpty())
            parents.append(type);
    }
    return parents;
}

// Matches by pid alone, so a child shows under its parent whatever its own income. Since panels
// are made for types with an empty pid, a type whose pid names none of them appears nowhere.
QList<ThemeShareBillType> ThemeShareBillTypePage::childrenOf(const ThemeShareBillType &parent) const
{
    QList<ThemeShareBillType> children;
    for (const ThemeShareBillType &type : billTypes_) {
        if (!type.pid.isEmpty() && type.pid == parent.id)
            children.append(type);
    }
    return children;
}

ExpandableController *ThemeShareBillTypePage::expanderOf(const QString &parentId)
{
    // operator[] inserts a null entry for an id it has not seen, and the reference lets the new
    // controller be stored in that slot. The page is its parent, so it survives the panels.
    ExpandableController *&expander = expanders_[parentId];
    if (!expander)
        expander = new ExpandableController(true, this);
    return expander;
}

// False also for an id without a controller, such as a parent whose kind has not been shown yet.
bool ThemeShareBillTypePage::isExpanded(const QString &parentId) const
{
    const ExpandableController *expander = expanders_.value(parentId);
    return expander && expander->isExpanded();
}

void ThemeShareBillTypePage::toggle(const QString &parentId)
{
    if (ExpandableController *expander = expanders_.value(parentId))
        expander->toggle();
}

// Rounds down, so 284 gives 5. The floor of 1 covers widths under one column, negative ones
// included, and protects callers that divide by the result.
int ThemeShareBillTypePage::childrenPerRow(int width)
{
    return std::max(1, width / kChildWidth);
}

double ThemeShareBillTypePage::childSpacing(int width)
{
    // Below one column the remainder would be the width itself: 30 would yield a gap of 30 instead
    // of none.
    if (width < kChildWidth)
        return 0;
    return double(width % kChildWidth) / childrenPerRow(width);
}

QWidget *ThemeShareBillTypePage::buildFathers(const ThemeShareBillType &parent)
{
    return new ParentPanel(parent, childrenOf(parent), expanderOf(parent.id), list_);
}

void ThemeShareBillTypePage::rebuild()
{
    // panels_ and empty_ are reset together with the layout, so that neither keeps pointing to
    // widgets of the previous list.
    PageKit::clearLayout(listLayout_);
    panels_.clear();
    empty_ = nullptr;
    const QList<ThemeShareBillType> parents = parentsShown();
    if (parents.isEmpty()) {
        empty_ = new EmptyView({}, list_);
        listLayout_->addWidget(empty_);
        return;
    }
    for (qsizetype index = 0; index < parents.size(); ++index) {
        if (index > 0) {
            auto *divider = new QWidget(list_);
            auto *row = new QHBoxLayout(divider);
            row->setContentsMargins(16, 0, 16, 0);
            auto *line = new DividerLine(Qt::Horizontal, divider);
            line->setFixedHeight(1);
            row->addWidget(line);
            listLayout_->addWidget(divider);
        }
        QWidget *panel = buildFathers(parents.at(index));
        panels_.append(panel);
        listLayout_->addWidget(panel);
    }
    // Takes the spare height, so a few panels stay together at the top.
    listLayout_->addStretch(1);
}

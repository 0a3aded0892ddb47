/*
 * Asks which local bill types should take the icon of the shared type they clash with. The
 * constructor starts with every conflict chosen and builds a header, a tip, a grid of cells and an
 * action bar. From then on changes run one way: toggle() or toggleAll() alters chosen_,
 * choiceChanged fires, and refresh() brings the select-all mark, the confirm text and the cells
 * into line. show() opens the dialog, waits for it to close and turns its result into a set of
 * ids, keeping a cancel apart from an empty choice.
 */
#include "features/functions/theme_share/theme_share_type_conflict_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/tip_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_dynamic_size_grid_view.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

namespace {

constexpr double kConflictIconSize = 28;
constexpr double kConflictCheckSize = 18;
constexpr double kUnchosenOpacity = 0.3;

// Wraps the text to the given width and folds whatever exceeds maxLines into the last line
// allowed. With maxLines 2 and a text that wraps to four lines, line one stays as it is, and lines
// two to four are joined and cut with an ellipsis to fit the width.
QStringList conflictLabelLines(const QString &text, const QFont &font, double width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, since it decides
        // how much text the line takes.
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (lines.size() > maxLines) {
        // The lines are consecutive slices of the text, so joining them with nothing in between
        // gives back the remainder.
        const QString rest = QStringList(lines.mid(maxLines - 1)).join(QString());
        lines = lines.mid(0, maxLines - 1);
        lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
    }
    return lines;
}

} // namespace

// One conflict: the theme's icon, an arrow, the local icon, the local name
// and the check mark; clicking or Space toggles it.
class ThemeShareTypeConflictDialog::Cell : public QWidget
{
public:
    Cell(ThemeShareTypeConflictDialog *owner, int index)
        : QWidget(owner)
        , owner_(owner)
        , index_(index)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Set once: conflicts_ and matches_ don't change after the dialog is built, so neither the
        // label nor the conflict at index_ does.
        setAccessibleName(owner->cellLabel(index));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(box, 8, 8);
        painter.fillPath(card, ZyContextExtensions::secondaryBackgroundColor(this));
        if (hasFocus()) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.drawPath(card);
        }
        const ThemeShareBillType &conflict = owner_->conflicts_.at(index_);
        const bool chosen = owner_->chosen_.contains(conflict.id);
        // The faded opacity covers both icons, the arrow and the label; this save() and the
        // restore() below keep it off the check mark.
        painter.save();
        painter.setOpacity(chosen ? 1.0 : kUnchosenOpacity);
        const double arrow = 16;
        // Two icons of 28, an arrow of 16 and a gap of 4 on either side of it make 80. In a cell
        // 100 wide the row starts at 10, which puts the theme's icon at 10, the arrow at 42 and
        // the local icon at 62.
        const double rowWidth = 2 * kConflictIconSize + arrow + 8;
        const double left = (width() - rowWidth) / 2;
        const double top = 18;
        BillTypeIconOptions theirs;
        theirs.type = conflict.toBillType();
        theirs.size = kConflictIconSize;
        BillTypeIcon::paint(painter, QRectF(QPointF(left, top), BillTypeIcon::outerSize(theirs)), theirs, this);
        AppIcons::paint(painter,
                        QRectF(left + kConflictIconSize + 4, top + (kConflictIconSize - arrow) / 2, arrow, arrow),
                        AppIcon::arrowForward, ZyContextExtensions::color54(this), arrow);
        BillTypeIconOptions ours;
        // For an id without an entry in matches_, value() gives a default-constructed bean.
        ours.type = owner_->matches_.value(conflict.id);
        ours.size = kConflictIconSize;
        BillTypeIcon::paint(painter,
                            QRectF(QPointF(left + kConflictIconSize + arrow + 8, top), BillTypeIcon::outerSize(ours)),
                            ours, this);
        QFont small = font();
        small.setPixelSize(11);
        painter.setFont(small);
        painter.setPen(ZyContextExtensions::color87(this));
        const double lineHeight = QFontMetricsF(small).height();
        double y = top + kConflictIconSize + 8;
        // At most two lines, starting 18 + 28 + 8 = 54 from the top, which leaves 33.5 of a cell
        // 87.5 high.
        for (const QString &line : conflictLabelLines(owner_->cellLabel(index_), small, width() - 12, 2)) {
            painter.drawText(QRectF(6, y, width() - 12, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        painter.restore();
        AppIcons::paint(painter, QRectF(width() - kConflictCheckSize - 4, 4, kConflictCheckSize, kConflictCheckSize),
                        chosen ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank,
                        chosen ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color38(this),
                        kConflictCheckSize);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the cell does nothing, so a press can be called off by dragging away.
        if (rect().contains(event->position().toPoint()))
            owner_->toggle(owner_->conflicts_.at(index_).id);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space) {
            owner_->toggle(owner_->conflicts_.at(index_).id);
            return;
        }
        // The base class ignores ordinary keys, which lets them travel on to the parent widgets.
        QWidget::keyPressEvent(event);
    }

private:
    ThemeShareTypeConflictDialog *owner_;
    int index_;
};

// conflicts_ and matches_ are filled before the body runs because each cell reads them through
// cellLabel() while it is being built. refresh() comes last because it needs chooseAll_ and
// actions_.
ThemeShareTypeConflictDialog::ThemeShareTypeConflictDialog(QList<ThemeShareBillType> conflicts,
                                                           QHash<QString, BillTypeBean> matches, QWidget *parent)
    : QWidget(parent)
    , conflicts_(std::move(conflicts))
    , matches_(std::move(matches))
{
    for (const ThemeShareBillType &conflict : std::as_const(conflicts_))
        chosen_.insert(conflict.id);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(50);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(50, 0, 8, 0);
    auto *title = new QLabel(translate(QStringLiteral("同级同名分类")), header);
    title->setTextFormat(Qt::PlainText);
    PageKit::style(title, PageKit::TextLook {.size = 16, .weight = QFont::Bold});
    title->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(title, 1);
    auto *allIcon = new QLabel(header);
    allIcon->setFixedSize(24, 24);
    auto *allButton = new ZyCupertinoButton(allIcon, [this] { toggleAll(); });
    allButton->setFocusPolicy(Qt::StrongFocus);
    allButton->setAccessibleName(translate(QStringLiteral("全选")));
    chooseAll_ = allButton;
    headerRow->addWidget(allButton);
    layout->addWidget(header);

    TipViewOptions tipOptions;
    tipOptions.closable = false;
    layout->addWidget(new TipView(
        translate(QStringLiteral("以下是同级的分享分类与本机同名的分类，选中状态表示将使用分享的分类图标替换")),
        tipOptions, this));

    ZyDynamicSizeGridViewOptions gridOptions;
    // Width over height, 100 / 87.5 or about 1.14. kCellHeight is a double, so this isn't an
    // integer division.
    gridOptions.childAspectRatio = kCellWidth / kCellHeight;
    gridOptions.crossAxisSpacing = 8;
    gridOptions.mainAxisSpacing = 8;
    gridOptions.fixedHeight = true;
    gridOptions.padding = QMargins(8, 8, 8, 8);
    // Makes the cell for one index. cells_ grows to fit the index given, with null entries for
    // cells not built yet, and its QPointers turn null when a cell is destroyed, so refresh() and
    // cell() can't reach a dead one.
    grid_ = new ZyDynamicSizeGridView(
        [this](int index) -> QWidget * {
            auto *cell = new Cell(this, index);
            if (index >= cells_.size())
                cells_.resize(index + 1);
            cells_[index] = cell;
            return cell;
        },
        int(conflicts_.size()), kCellWidth, gridOptions, this);
    layout->addWidget(grid_, 1);

    ZyBottomActionsOptions actionOptions;
    actionOptions.cancelText = translate(QStringLiteral("取消"));
    // Closing without a value is what show() reports as cancelled; confirming with nothing chosen
    // hands over an empty list instead.
    actionOptions.onCancel = [this] { closeZyDialog(this, std::nullopt); };
    actions_ = new ZyBottomActions(
        confirmText(),
        [this] {
            QVariantList ids;
            for (const QString &id : std::as_const(chosen_))
                ids.append(id);
            closeZyDialog(this, QVariant(ids));
        },
        actionOptions, this);
    layout->addWidget(actions_);
    setZyDialogDefaultButton(actions_->confirmButton());
    connect(this, &ThemeShareTypeConflictDialog::choiceChanged, this, &ThemeShareTypeConflictDialog::refresh);
    refresh();
}

// Gives null for an index beyond the cells built so far and for a cell that has since been
// destroyed.
QWidget *ThemeShareTypeConflictDialog::cell(int index) const
{
    return index < cells_.size() ? cells_.at(index).data() : nullptr;
}

// remove() tells whether the id was there, so a single call both takes out a chosen id and detects
// one that has to be added.
void ThemeShareTypeConflictDialog::toggle(const QString &id)
{
    if (!chosen_.remove(id))
        chosen_.insert(id);
    Q_EMIT choiceChanged();
}

// Clears only when everything is chosen; a partial choice is filled up first. With two of three
// chosen, one call chooses all three and the next chooses none.
void ThemeShareTypeConflictDialog::toggleAll()
{
    if (allChosen()) {
        chosen_.clear();
    } else {
        for (const ThemeShareBillType &conflict : std::as_const(conflicts_))
            chosen_.insert(conflict.id);
    }
    Q_EMIT choiceChanged();
}

// The test works from both sides, so both twins get their mark: an expense and an income type both
// named "A" read "A (支)" and "A (收)". Equal names on the same side stay unmarked.
QString ThemeShareTypeConflictDialog::cellLabel(int index) const
{
    const ThemeShareBillType &conflict = conflicts_.at(index);
    const QString name = matches_.value(conflict.id).fullname();
    for (qsizetype other = 0; other < conflicts_.size(); ++other) {
        if (other == index)
            continue;
        const ThemeShareBillType &twin = conflicts_.at(other);
        if (twin.income != conflict.income && matches_.value(twin.id).fullname() == name)
            return translateArgs(conflict.income == 1 ? QStringLiteral("%s (收)") : QStringLiteral("%s (支)"), {name});
    }
    return name;
}

// With nothing chosen the button offers to skip; with three chosen it reads "替换 (3)".
QString ThemeShareTypeConflictDialog::confirmText() const
{
    if (chosen_.isEmpty())
        return translate(QStringLiteral("跳过"));
    return translateArgs(QStringLiteral("替换 (%s)"), {QString::number(chosen_.size())});
}

void ThemeShareTypeConflictDialog::refresh()
{
    // The mark's label is looked up inside the button, so the button must keep a QLabel among its
    // descendants.
    auto *icon = chooseAll_->findChild<QLabel *>();
    const bool all = allChosen();
    icon->setPixmap(AppIcons::pixmap(all ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank, 22,
                                     all ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color38(this),
                                     devicePixelRatioF()));
    if (auto *label = actions_->confirmButton()->findChild<QLabel *>())
        label->setText(confirmText());
    for (const QPointer<QWidget> &cell : std::as_const(cells_)) {
        if (cell)
            cell->update();
    }
}

// An empty set means the user confirmed without choosing anything, and nullopt means there was no
// result at all; callers have to tell the two apart. context isn't used after the wait.
QCoro::Task<std::optional<QSet<QString>>> ThemeShareTypeConflictDialog::show(QList<ThemeShareBillType> conflicts,
                                                                             QHash<QString, BillTypeBean> matches,
                                                                             QWidget *context)
{
    if (!context)
        context = zyRootContext();
    auto *view = new ThemeShareTypeConflictDialog(std::move(conflicts), std::move(matches));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    // Set in from the window: 25 at the sides, 50 above and below.
    if (const QWidget *root = context) {
        // A window of 1000 by 700 gives 950 by 600. The floors of 200 and 240 take over in small
        // windows, where the margins shrink.
        const double width = std::max(200, root->width() - 50);
        const double height = std::max(240, root->height() - 100);
        options.constraints = SizeLimits {width, width, height, height};
    }
    const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
    if (!result)
        co_return std::nullopt;
    QSet<QString> ids;
    for (const QVariant &id : result->toList())
        ids.insert(id.toString());
    co_return ids;
}

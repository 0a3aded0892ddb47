/*
 * Shows one level of the location tree as two cards: a path line of chips above a list of rows.
 * The panel keeps no position in the tree; its owner passes in chips and rows and hears of taps
 * and keys through onChip, onRow, onLink and onUp. An owner such as the location sheet answers by
 * moving its own state and calling setChips and setRows again, which build new buttons. Key
 * presses on rows and links arrive in eventFilter, which finds the button's place in the lists
 * that setRows filled.
 */
#include "features/functions/item/asset_location_rows.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/empty_view.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_view.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The visible text is cut in the middle at 120 pixels, so both ends of a long name stay readable,
// while the accessible name keeps it whole. `place` serves only to tell whether the dark or the
// light background tint applies.
ZyCupertinoButton *chipButton(const QString &text, const QWidget *place, std::function<void()> onTap)
{
    auto *label = PageKit::text(text, PageKit::TextLook {.size = 13, .color = ZyContextExtensions::color87});
    label->setMinimumWidth(30);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, 120));
    ZyCupertinoButtonOptions options;
    options.padding = QMargins(10, 4, 10, 4);
    options.color = ZyContextExtensions::isDarkAt(place) ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 14);
    options.borderRadius = CornerRadii::circular(12);
    auto *chip = new ZyCupertinoButton(label, std::move(onTap), options);
    chip->setObjectName(QStringLiteral("LocationChip"));
    chip->setAccessibleName(text);
    return chip;
}

} // namespace

LocationLevelPanel::LocationLevelPanel(int pinIcon, int emptyHeight, QWidget *parent)
    : QWidget(parent)
    , pinIcon_(pinIcon)
    , emptyHeight_(emptyHeight)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *pathBody = new QWidget;
    auto *pathLine = new QHBoxLayout(pathBody);
    pathLine->setContentsMargins(12, 8, 12, 8);
    pathLine->setSpacing(4);
    pathLine->addWidget(new ZyIconView(AppIcon(pinIcon_), 18, ZyContextExtensions::tintColor));
    // The chips get a layout of their own inside the path line, so setChips can empty it and leave
    // the pin icon in front alone.
    chipRow_ = new QHBoxLayout;
    chipRow_->setSpacing(4);
    pathLine->addLayout(chipRow_, 1);
    pathCard_ = dialogCard(pathBody, &StandardThemeData::canvas, 10, {});
    column->addWidget(pathCard_);
    auto *rowsBody = new QWidget;
    rowList_ = new QVBoxLayout(rowsBody);
    rowList_->setContentsMargins(0, 4, 0, 4);
    rowList_->setSpacing(0);
    column->addWidget(dialogCard(rowsBody, &StandardThemeData::canvas, 10, {}));
    // Takes up the spare height, so that a short level keeps both cards at the top instead of
    // spreading them out.
    column->addStretch(1);
}

void LocationLevelPanel::setPathCardVisible(bool visible)
{
    pathCard_->setVisible(visible);
}

// The chip for entry i sits at i + 1 in chips_, because "/" comes first. With the labels A and B
// the three chips report -1, 0 and 1, which is the numbering LocationLevelWalk::goTo takes.
void LocationLevelPanel::setChips(const QStringList &chipLabels)
{
    PageKit::clearLayout(chipRow_);
    // The list must be emptied together with the layout, or chips() would go on returning buttons
    // that were taken out.
    chips_.clear();
    QPointer<LocationLevelPanel> self(this);
    const auto tapped = [self](int index) {
        return [self, index] {
            if (self && self->onChip)
                self->onChip(index);
        };
    };
    chips_.append(chipButton(QStringLiteral("/"), this, tapped(-1)));
    chipRow_->addWidget(chips_.last());
    for (int i = 0; i < chipLabels.size(); ++i) {
        chipRow_->addWidget(new ZyIconView(AppIcon::chevronRight, 16, ZyContextExtensions::color54));
        chips_.append(chipButton(chipLabels.at(i), this, tapped(i)));
        chipRow_->addWidget(chips_.last());
    }
    chipRow_->addStretch(1);
}

void LocationLevelPanel::setRows(const QList<Row> &rows)
{
    // Has to be read before the rows are cleared, since a focused row loses the focus when it is
    // removed.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    PageKit::clearLayout(rowList_);
    rowButtons_.clear();
    linkButtons_.clear();
    // An empty level leaves both button lists empty and returns early, so the focus is not moved
    // either.
    if (rows.isEmpty()) {
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("此位置为空"));
        options.iconWidth = 70;
        auto *empty = new EmptyView(options);
        empty->setObjectName(QStringLiteral("LocationEmpty"));
        empty->setFixedHeight(emptyHeight_);
        rowList_->addWidget(empty);
        return;
    }
    QPointer<LocationLevelPanel> self(this);
    for (const Row &row : rows) {
        // Copied out of the row because the tap callbacks below outlive this loop and the caller's
        // list.
        const HierarchyNodePtr node = row.node;
        const bool hasChildren = !node->children.isEmpty();
        auto *body = new QWidget;
        auto *line = new QHBoxLayout(body);
        line->setContentsMargins(12, 8, 8, 8);
        line->setSpacing(10);
        auto *folder = new ZyIconView(AppIcon::folder, 22, ZyContextExtensions::tintColor);
        folder->setVisible(true);
        if (!hasChildren) {
            // A node without children gets a blank of the icon's size, so its name lines up with
            // the names that follow a folder.
            auto *space = new QWidget;
            space->setFixedSize(22, 22);
            line->addWidget(space);
            delete folder;
        } else {
            line->addWidget(folder);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Long names are cut by the row, not widen it.
        QLabel *name = PageKit::text(row.name, PageKit::TextLook {.size = 15, .color = ZyContextExtensions::color87});
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setMinimumWidth(30);
        texts->addWidget(name);
        if (hasChildren) {
            QLabel *count
                = PageKit::text(translateArgs(QStringLiteral("%s 项"), {QString::number(node->children.size())}),
                                PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
            count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            count->setMinimumWidth(30);
            texts->addWidget(count);
        }
        line->addLayout(texts, 1);
        // The marks depend on the row's data alone: the check on `checked`, the arrow on the node
        // having children. A link is added after them and hides neither.
        if (row.checked)
            line->addWidget(new ZyIconView(AppIcon::check, 20, ZyContextExtensions::tintColor));
        if (hasChildren)
            line->addWidget(new ZyIconView(AppIcon::arrowForwardIos, 14, ZyContextExtensions::color54));
        ZyCupertinoButtonOptions options;
        options.padding = QMargins();
        auto *button = new ZyCupertinoButton(
            body,
            [self, node] {
                if (self && self->onRow)
                    self->onRow(node);
            },
            options);
        // The row spans the list: the name at the left, the marks at the right
        // (the button would centre its content otherwise).
        button->layout()->setAlignment(body, Qt::Alignment());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setObjectName(QStringLiteral("LocationRow"));
        button->setAccessibleName(row.name);
        button->installEventFilter(this);
        // The row button and the link are neighbours in this wrapper, not nested, so a press on
        // the link reports onLink without also reporting onRow.
        auto *rowLine = new QWidget;
        auto *rowLayout = new QHBoxLayout(rowLine);
        rowLayout->setContentsMargins(0, 0, 8, 0);
        rowLayout->addWidget(button, 1);
        if (!row.linkText.isEmpty()) {
            auto *link = new ZyCupertinoButton(
                new QLabel(row.linkText),
                [self, node] {
                    if (self && self->onLink)
                        self->onLink(node);
                },
                {QMargins(8, 4, 8, 4)});
            link->setObjectName(QStringLiteral("LocationRename"));
            link->setAccessibleName(row.linkText + QLatin1Char(' ') + row.name);
            link->installEventFilter(this);
            rowLayout->addWidget(link);
            // Filled only for rows that have a link. eventFilter reads a position in this list as
            // a row number, which holds when all rows of a level carry a link.
            linkButtons_.append(link);
        }
        rowList_->addWidget(rowLine);
        rowButtons_.append(button);
    }
    if (hadFocus && !rowButtons_.isEmpty())
        rowButtons_.first()->setFocus(Qt::OtherFocusReason);
}

bool LocationLevelPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<ZyCupertinoButton *>(watched);
        // A link that is not among the row buttons is looked up in the second list, so arrow keys
        // work from either one; an unknown object ends up with -1.
        qsizetype index = rowButtons_.indexOf(button);
        if (index < 0)
            index = linkButtons_.indexOf(button);
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && index >= 0) {
            // The step stops at the ends: with three rows, Down on row 2 gives 3, clamped to 2,
            // and Up on row 0 gives -1, clamped to 0. The focus goes to the row button even when
            // the key was pressed on a link.
            const qsizetype next = std::clamp<qsizetype>(index + (key == Qt::Key_Down ? 1 : -1), 0,
                                                         rowButtons_.size() - 1);
            rowButtons_.at(next)->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Without an onUp handler the key passes on as usual. After the call the event counts as
        // handled, as onUp may have replaced the very row that received it.
        if (key == Qt::Key_Backspace && onUp) {
            onUp();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Builds the widgets a tag page is made of and reports user input through callbacks, without
 * storing tags itself. buildTagPageBody lays out the frame with an empty groups column, which the
 * page then fills with one buildTagGroupCard per group. A card joins a header, draggable chips and
 * the disabled tags, and hands back positions counted within its own group. Mouse, keyboard and
 * context menu lead to the same callbacks, so each action works without a pointer. The exception
 * to the callback rule is the menu option card, which changes and syncs the user's profile
 * directly.
 */
#include "features/functions/tag/tag_page_parts.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/my_list_tile.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVBoxLayout>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

// Reads the profile afresh on each call, so a check after a wait sees the setting as it is then.
bool billMenuHasTags()
{
    return DataCenter::instance().profile().get().bill_setting.hasMenu(BillEditMenu::tag);
}

} // namespace

// Returns null when the bill menu already shows tags, as there is nothing left to offer; callers
// must test for it. Otherwise the switch starts off, matching the setting.
QWidget *tagMenuOptionCard(QWidget *page)
{
    if (billMenuHasTags())
        return nullptr;
    MyListTileOptions option;
    option.title = translate(QStringLiteral("标签选项"));
    // The card is made around the switch, so the switch reaches it later.
    auto guard = std::make_shared<QPointer<QWidget>>();
    // The callback shares the guard rather than a copy of the pointer inside it, so it sees the
    // card that is filled in after the switch is made.
    auto *toggle = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(page),
        [guard](bool on) {
            // The card and the switch state are passed as parameters because a coroutine keeps
            // those in its own frame. Captures would live in this temporary lambda and be gone
            // after the first suspension.
            QCoro::Task<> saving = [](QPointer<QWidget> card, bool on) -> QCoro::Task<> {
                ProfileBean profile = DataCenter::instance().profile().get();
                if (on)
                    profile.bill_setting.addEditMenu(BillEditMenu::tag);
                else
                    profile.bill_setting.removeEditMenu(BillEditMenu::tag);
                // The changed copy is stored locally before the sync starts, so the setting takes
                // effect without waiting for the network.
                DataCenter::instance().profile().set(profile);
                co_await DataCenter::instance().profileSync().syncProfile();
                // The card goes away after the sync, and just if tags are still in the menu:
                // switching off again during the wait keeps it visible. The pointer is null if the
                // page closed in the meantime.
                if (card && billMenuHasTags())
                    card->hide();
            }(*guard, on);
            Q_UNUSED(saving);
        },
        ZyContextExtensions::switchTrackColor(page), false);
    toggle->setObjectName(QStringLiteral("tagMenuSwitch"));
    toggle->setAccessibleName(option.title);
    option.trailing = toggle;
    option.color = QColor(Qt::transparent);
    auto *card = new ZyCard(new MyListTile(option));
    *guard = card;
    return card;
}

// The chip has a fixed size worked out once from its text, so a different text needs a new chip.
// An empty `onTap` or `onMove` turns that action off.
TagChip::TagChip(QString text, QColor color, bool disabled, std::function<void()> onTap,
                 std::function<void(int)> onMove)
    : text_(std::move(text))
    , color_(color)
    , disabled_(disabled)
    , onTap_(std::move(onTap))
    , onMove_(std::move(onMove))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text_);
    // The font has to be set before the width is measured, or the text would be sized for the
    // default font.
    QFont chipFont = font();
    chipFont.setPixelSize(13);
    setFont(chipFont);
    // label() is measured instead of text_, so the mark on a disabled chip fits too. The 24 pixels
    // are 12 on each side: a 60 pixel label gives 84, while a 10 pixel one is raised from 34 to
    // the minimum of 44.
    const int width = fontMetrics().horizontalAdvance(label()) + 24;
    setFixedSize(std::max(width, 44), 30);
}

QString TagChip::label() const
{
    return disabled_ ? text_ + QStringLiteral(" ×") : text_;
}

// Disabled chips are grey whatever colour they were given. The fill is a faint wash of the same
// colour the text is drawn in at full strength.
void TagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = disabled_ ? QColor(0x9E, 0x9E, 0x9E) : color_;
    fill.setAlphaF(disabled_ ? 0.15 : 0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::instance().readableTint(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring is drawn one pixel inside the edge, since a 1.5 pixel pen centred on the edge
        // would be cut off by the widget's bounds.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setPen(disabled_ ? QColor(0x9E, 0x9E, 0x9E) : color_);
    painter.drawText(rect(), Qt::AlignCenter, label());
}

// Acts on release within the chip, so a press can be called off by moving out before letting go.
void TagChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

// Returns true when the key was used, so the caller knows whether to pass it on. Ctrl with Left or
// Up moves by -1, with Right or Down by 1. Without `onMove`, as on the add chip, those keys are
// left unhandled.
bool handleChipKey(QKeyEvent *event, const std::function<void()> &onTap, const std::function<void(int)> &onMove)
{
    const int key = event->key();
    if ((event->modifiers() & Qt::ControlModifier) && onMove
        && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        onMove(key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Menu) && onTap) {
        onTap();
        return true;
    }
    return false;
}

void TagChip::keyPressEvent(QKeyEvent *event)
{
    if (!handleChipKey(event, onTap_, onMove_))
        QWidget::keyPressEvent(event);
}

void TagChip::contextMenuEvent(QContextMenuEvent *)
{
    if (onTap_)
        onTap_();
}

TagDottedCaption::TagDottedCaption(QString caption)
    : caption_(std::move(caption))
{
    setFixedHeight(28);
}

void TagDottedCaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor muted = ZyContextExtensions::color38(this);
    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    // Leaves 8 pixels of air on each side of the text. For a width of 300 and a text of 84 the gap
    // is 100, so the lines run from 0 to 100 and from 200 to 300.
    const int textWidth = painter.fontMetrics().horizontalAdvance(caption_) + 16;
    const int y = height() / 2;
    QPen dots(muted, 1, Qt::DotLine);
    painter.setPen(dots);
    painter.drawLine(0, y, (width() - textWidth) / 2, y);
    painter.drawLine((width() + textWidth) / 2, y, width(), y);
    painter.setPen(muted);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

// `stored` is false for the default group, which then gets no label icon and no tap action but can
// still be folded. `count` is shown beside the name and hidden at 0.
TagGroupHeader::TagGroupHeader(const TagBean &group, bool stored, int count, bool expanded,
                               std::function<void()> onTap, std::function<void()> onToggle,
                               std::function<void(int)> onMove)
    : stored_(stored)
    , name_(group.name)
    , count_(count)
    , expanded_(expanded)
    , onTap_(std::move(onTap))
    , onToggle_(std::move(onToggle))
    , onMove_(std::move(onMove))
{
    setMinimumHeight(50);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name_);
}

// Painting and hit testing share this rectangle, so the area that folds the card is the one where
// the arrow is drawn.
QRect TagGroupHeader::chevron() const
{ return QRect(width() - 40, 0, 40, height()); }

void TagGroupHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = ZyContextExtensions::color87(this);
    int x = 12;
    if (stored_) {
        AppIcons::paint(painter, QRectF(x, (height() - 18) / 2.0, 18, 18), AppIcon::label,
                        ZyContextExtensions::color54(this), 18);
        x += 24;
    }
    QFont bold = font();
    bold.setPixelSize(15);
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(text);
    // The right 90 pixels are kept free for the count (48), a gap of 2 and the arrow (40). In a
    // stored header 400 wide, the name runs from 36 to 310, the count ends at 358 and the arrow
    // starts at 360.
    painter.drawText(QRect(x, 0, width() - x - 90, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name_, Qt::ElideRight, width() - x - 90));
    if (count_ > 0) {
        painter.setFont(font());
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRect(width() - 90, 0, 48, height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(count_));
    }
    AppIcons::paint(painter, QRectF(chevron()), expanded_ ? AppIcon::expandLess : AppIcon::expandMore,
                    ZyContextExtensions::color54(this), 22);
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::instance().readableTint(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void TagGroupHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The arrow is tested first, because the rest of the header opens the group's menu. On the
    // default group a click beside the arrow does nothing.
    if (chevron().contains(event->position().toPoint())) {
        if (onToggle_)
            onToggle_();
    } else if (stored_ && onTap_) {
        onTap_();
    }
}

// Space folds while Enter and Menu open the group's actions, so the keyboard reaches both parts of
// the header. Keys with no action here, such as Enter on the default group, go on to QWidget.
void TagGroupHeader::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((event->modifiers() & Qt::ControlModifier) && onMove_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        onMove_(key == Qt::Key_Up ? -1 : 1);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) && stored_ && onTap_) {
        onTap_();
        return;
    }
    if (key == Qt::Key_Space && onToggle_) {
        onToggle_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TagGroupHeader::contextMenuEvent(QContextMenuEvent *)
{
    if (stored_ && onTap_)
        onTap_();
}

// Takes the parts by reference and keeps none of them after returning, so the chip callbacks below
// hold copies. The widgets are a picture of that moment; a change of tags or folding needs a new
// card.
QWidget *buildTagGroupCard(const TagGroupCardParts &parts)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    auto *header = new TagGroupHeader(parts.group, parts.stored, int(parts.active.size()), parts.expanded,
                                      parts.onHeaderTap, parts.onToggle, parts.onMoveCard);
    header->setObjectName(parts.headerName);
    column->addWidget(header);
    // A folded card has no chip widgets at all, yet its header still shows the number of enabled
    // tags.
    if (parts.expanded) {
        auto *chips = new QWidget;
        auto *wrap = new WrapLayout(chips, 8, 8);
        wrap->setContentsMargins(12, 0, 12, 4);
        // The drag helper belongs to one card, so a chip changes its place within its group and
        // the reported indices count from that group's first chip.
        auto *chipDrag = new ReorderDrag(chips, parts.onChipDrop);
        const QColor tint = AppTheme::instance().readableTint();
        for (int at = 0; at < parts.active.size(); ++at) {
            const TagBean tag = parts.active.at(at);
            const auto onTap = parts.onChipTap;
            const auto onMove = parts.onChipMove;
            auto *chip = new TagChip(
                tag.name, tag.color.value_or(tint), false, [onTap, tag] { onTap(tag); },
                [onMove, at](int step) { onMove(at, step); });
            chip->setObjectName(parts.chipName(tag));
            wrap->addWidget(chip);
            chipDrag->addItem(chip);
        }
        // The add chip gets no move callback, so Ctrl with arrows leaves it alone.
        auto *add = new TagChip(QStringLiteral("+ ") + translate(QStringLiteral("添加")), tint, false, parts.onAdd, {});
        add->setObjectName(parts.addName);
        wrap->addWidget(add);
        // It joins the drag list last, giving it the index active.size(). The page's drop handler
        // recognises it by that index, so nothing may be added to the list before it except the
        // active tags.
        chipDrag->addItem(add);
        column->addWidget(chips);
        // Disabled tags sit in a separate wrap without a drag helper, so they have no order to
        // change; a tap restores them.
        if (!parts.disabled.isEmpty()) {
            column->addWidget(new TagDottedCaption(translate(QStringLiteral("已停用标签(点击恢复)"))));
            auto *off = new QWidget;
            auto *offWrap = new WrapLayout(off, 8, 8);
            offWrap->setContentsMargins(12, 0, 12, 4);
            for (const TagBean &tag : parts.disabled) {
                const auto onRestore = parts.onRestore;
                auto *chip = new TagChip(tag.name, tint, true, [onRestore, tag] { onRestore(tag); }, {});
                chip->setObjectName(parts.chipName(tag));
                offWrap->addWidget(chip);
            }
            column->addWidget(off);
        }
    }
    ZyCard::Options options;
    // The outer margin is dropped because the groups column already puts 8 pixels between cards.
    options.margin = QMargins();
    auto *card = new ZyCard(inner, options);
    card->setObjectName(parts.cardName);
    return card;
}

// Adds the scrolling body and the action bar to `column` and returns the pieces the page needs
// later. groupsBox and its column come back empty, and menuCard may be null.
TagPageBody buildTagPageBody(QWidget *page, QVBoxLayout *column, const QString &tip, const QString &addTagText,
                             const QString &actionsName, std::function<void()> onAddTag,
                             std::function<void()> onAddGroup)
{
    TagPageBody made;
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(8);
    TipViewOptions tipOptions;
    tipOptions.dismissKey = QStringLiteral("tag_manager_tip");
    rows->addWidget(new TipView(tip, tipOptions));
    made.menuCard = tagMenuOptionCard(page);
    if (made.menuCard)
        rows->addWidget(made.menuCard);
    made.groupsBox = new QWidget;
    made.groupsColumn = new QVBoxLayout(made.groupsBox);
    made.groupsColumn->setContentsMargins(0, 0, 0, 0);
    made.groupsColumn->setSpacing(8);
    rows->addWidget(made.groupsBox);
    // The stretch takes up spare height, so a few groups stay at the top instead of spreading out.
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
    ZyBottomActionsOptions bottom;
    bottom.cancelText = translate(QStringLiteral("添加分组"));
    // Adding a group uses the bar's cancel slot, so that callback means a second action here and
    // not a dismissal.
    bottom.onCancel = std::move(onAddGroup);
    auto *actions = new ZyBottomActions(addTagText, std::move(onAddTag), bottom);
    actions->setObjectName(actionsName);
    column->addWidget(actions);
    return made;
}

// Asks and reports the answer; deleting is left to the caller. `tag` is a copy because the dialog
// outlasts the call that started it.
QCoro::Task<bool> confirmDeleteUsedTag(TagBean tag)
{
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("标签 #%s 已在使用，删除后关联的账单标签也将会被删除，是否继续？"))
            .replace(QStringLiteral("%s"), tag.name));
    // Closing the dialog without an answer gives no value, which compares unequal to true and so
    // counts as no.
    co_return confirmed == true;
}

/*
 * Lets the user pick a theme's shared categories and apply them to a chosen book. The selection
 * lives in the controller's set of ids and not in the widgets: each toggle copies the set, changes
 * it and sets it back, and the change signal makes the page repaint. The widgets are built once in
 * the constructor, and the painted controls look the selection up at each paint. The bottom bar
 * follows the selection, the target book and whether the categories have been applied. Steps that
 * wait for a dialog or for the controller check afterwards that the page still exists.
 */
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/contact/group_detail_header.h"
#include "features/functions/share_book/share_book_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_bar_parts.h"
#include "features/functions/theme_share/theme_type_section_header.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kApplyTypesFadeMs = 300;

// A focus ring for the painted controls of the page.
void paintApplyFocus(QPainter &painter, const QWidget *widget, double radius)
{
    if (!widget->hasFocus())
        return;
    QPainterPath ring;
    // The path is inset by 1 px because the 1.5 px pen reaches 0.75 px to either side of it; on
    // the widget's edge the outer half would be cut off.
    ring.addRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(QPen(ZyContextExtensions::tintColor(widget), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
}

// A painted control that clicks and Space press.
class ApplyTypesPressable : public QWidget
{
public:
    explicit ApplyTypesPressable(std::function<void()> onPress, QWidget *parent = nullptr)
        : QWidget(parent)
        , onPress_(std::move(onPress))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that took the press also receives the release, so moving off it before
        // letting go cancels the click.
        if (rect().contains(event->position().toPoint()))
            onPress_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space) {
            onPress_();
            return;
        }
        // The base class ignores keys it has no use for, so they travel on to the parent.
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onPress_;
};

} // namespace

// A section's header over the page's own figures (title, chosen count,
// select-all).
class ThemeShareApplyBillTypePage::SectionHeader : public ThemeTypeSectionHeader
{
public:
    // The header gets functions instead of values, so it keeps no copy of the figures. The kind is
    // an argument and is not captured, which lets the same functions answer for either section.
    // They hold a plain page pointer, so a header must not outlive its page.
    SectionHeader(ThemeShareApplyBillTypePage *page, qint64 kind, QWidget *parent)
        : ThemeTypeSectionHeader({[page](qint64 of) { return page->sectionTitle(of); },
                                  [page](qint64 of) { return page->sectionSelectedCount(of); },
                                  [page](qint64 of) { return page->sectionWhollySelected(of); },
                                  [page](qint64 of) { page->toggleSection(of); }},
                                 kind, kSectionHeight, parent)
    {
    }
};

// A child type as a chip.
class ThemeShareApplyBillTypePage::Chip : public ApplyTypesPressable
{
public:
    // The press function is handed to the base before page_ and type_ are initialised. That works
    // because it captures only this and reads the members when pressed.
    Chip(ThemeShareApplyBillTypePage *page, ThemeShareBillType type, QWidget *parent)
        : ApplyTypesPressable([this] { page_->toggleOne(type_.id); }, parent)
        , page_(page)
        , type_(std::move(type))
    {
        setFixedHeight(kChipHeight);
        setAccessibleName(type_.realName());
    }

    QSize sizeHint() const override
    {
        // Measured with the same look that paintEvent() draws with; if the two differed, the name
        // would no longer fit its chip.
        return QSize(ThemeTypeChipPaint::chipWidth(this, type_.realName(), true, ThemeTypeChipPaint::applyLook()),
                     kChipHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The chip stores no chosen state, so update() is enough to bring it up to date after any
        // toggle.
        const bool chosen = page_->controller()->selectedTypeIds.get().contains(type_.id);
        ThemeTypeChipPaint::paintChip(painter, this, type_.realName(), type_.toBillType(), chosen,
                                      ThemeTypeChipPaint::applyLook());
        paintApplyFocus(painter, this, 8);
    }

private:
    ThemeShareApplyBillTypePage *page_;
    ThemeShareBillType type_;
};

// A parent type with its children.
class ThemeShareApplyBillTypePage::ParentCard : public QWidget
{
public:
    // children_ is computed from parent_, and members are initialised in the order of their
    // declaration, so parent_ has to stay declared before children_.
    ParentCard(ThemeShareApplyBillTypePage *page, qint64 kind, ThemeShareBillType parent, QWidget *owner)
        : QWidget(owner)
        , page_(page)
        , parent_(std::move(parent))
        , children_(page->childrenOf(parent_, kind))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(6);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // Pressing the row toggles the parent type alone; the circle beside it toggles the parent
        // together with its children.
        own_ = new ApplyTypesPressable([this] { page_->toggleOne(parent_.id); }, this);
        own_->setFixedHeight(28);
        own_->setAccessibleName(parent_.realName());
        own_->installEventFilter(this);
        row->addWidget(own_, 1);
        // A type without children gets no circle, and circle_ then stays null. Its row alone
        // covers the whole family.
        if (!children_.isEmpty()) {
            circle_ = new ApplyTypesPressable([this] { page_->toggleParentAll(parent_); }, this);
            circle_->setFixedSize(26, 26);
            circle_->setAccessibleName(translate(QStringLiteral("全选")));
            circle_->installEventFilter(this);
            row->addWidget(circle_);
        }
        column->addLayout(row);
        if (!children_.isEmpty()) {
            auto *chips = new QWidget(this);
            auto *wrap = new WrapLayout(chips, 4, 5);
            for (const ThemeShareBillType &child : std::as_const(children_)) {
                auto *chip = new Chip(page_, child, chips);
                wrap->addWidget(chip);
                page_->chips_.append(chip);
            }
            column->addWidget(chips);
        }
    }

    const ThemeShareBillType &parentType() const { return parent_; }
    QWidget *circle() const { return circle_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The row and the circle have no painting of their own, so the card paints them from here.
        // Only their paint events are taken; mouse and key events still reach the pressable.
        if (event->type() != QEvent::Paint || (watched != own_ && watched != circle_))
            return QWidget::eventFilter(watched, event);
        auto *target = static_cast<QWidget *>(watched);
        QPainter painter(target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (watched == circle_) {
            // Ticked only when the parent and every child are chosen. The 18 px icon is centred in
            // the 26 px control with 4 px on each side, and the focus radius of 13 makes the ring
            // round.
            const bool whole = page_->parentWhollySelected(parent_);
            AppIcons::paint(painter, QRectF(4, 4, 18, 18), whole ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                            ZyContextExtensions::foregroundColor(target), 18);
            paintApplyFocus(painter, target, 13);
            return true;
        }
        const bool chosen = page_->controller()->selectedTypeIds.get().contains(parent_.id);
        ThemeTypeChipPaint::paintParentRow(painter, target, parent_.realName(), parent_.toBillType(), chosen,
                                           ThemeTypeChipPaint::applyLook());
        paintApplyFocus(painter, target, 6);
        // Returning true ends the event here, so the control's own paint handler does not run
        // after this drawing.
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 10, 10);
        // Qt paints a parent before its children, so this card colour lies beneath the row, the
        // circle and the chips.
        painter.fillPath(card, ZyContextExtensions::secondaryBackgroundColor(this));
    }

private:
    ThemeShareApplyBillTypePage *page_;
    ThemeShareBillType parent_;
    QList<ThemeShareBillType> children_;
    ApplyTypesPressable *own_ = nullptr;
    ApplyTypesPressable *circle_ = nullptr;
};

ThemeShareApplyBillTypePage::ThemeShareApplyBillTypePage(ThemeShareApplyController *controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
{
    // applyChosen() asks through this member and does not call the dialog itself, so it has to be
    // set before the confirm button can be used.
    confirm = [](QString title, QString message) { return showAlertDialog(std::move(title), std::move(message)); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QList<ThemeShareBillType> payouts = controller_->payouts();
    const QList<ThemeShareBillType> incomes = controller_->incomes();
    // With nothing to show, no scroll area, section header or pinned header is made, which is why
    // refreshSelection() tests pinned_. The bottom bar is still built below.
    if (payouts.isEmpty() && incomes.isEmpty()) {
        auto *card = new QWidget(this);
        auto *cardLayout = new QVBoxLayout(card);
        auto *empty = new EmptyView(EmptyViewOptions {}, card);
        empty->setMinimumHeight(window() ? std::max(200, window()->width()) : 300);
        cardLayout->addWidget(empty);
        empty_ = empty;
        layout->addWidget(card, 1);
    } else {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 20);
        column->setSpacing(0);
        // Payouts (2) come before incomes (1). An empty section is skipped as a whole, so headers_
        // holds one header for each visible section, from top to bottom.
        for (const auto &[kind, types] : {std::pair {qint64(2), payouts}, std::pair {qint64(1), incomes}}) {
            if (types.isEmpty())
                continue;
            column->addWidget(buildSection(kind, types));
            column->addWidget(buildFlowStyle(kind, types));
        }
        // Takes up the spare height, so that a short list stays at the top.
        column->addStretch(1);
        scroll_ = PageKit::plainScroll(content);
        layout->addWidget(scroll_, 1);
        // Parented to the viewport and placed in no layout, this header does not move with the
        // content. At least one section exists in this branch, so headers_ has a first entry whose
        // kind it starts with. It is hidden at first, and updatePinned() runs whenever the scroll
        // position changes.
        pinned_ = new SectionHeader(
            this, headers_.isEmpty() ? 2 : static_cast<SectionHeader *>(headers_.first())->kind(), scroll_->viewport());
        pinned_->hide();
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updatePinned(); });
    }

    auto *left = new QWidget(this);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(8);
    auto *manage = ThemeShareBarParts::iconButton(
        AppIcon::tune, translate(QStringLiteral("分类管理")), [this] { openTypeManagement(); }, this, left);
    manage->hide();
    manage_ = manage;
    leftRow->addWidget(manage);
    // An empty holder: refreshBottomBar() puts a new book button into it each time it runs, so the
    // place in the row stays while the button is replaced.
    bookSlot_ = new QWidget(left);
    auto *bookRow = new QHBoxLayout(bookSlot_);
    bookRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(bookSlot_);
    ZyBottomActionsOptions options;
    options.left = left;
    actions_ = new ZyBottomActions(
        mainActionText(), [this] { applyChosen(); }, options, this);
    layout->addWidget(actions_);

    // With the page as context object, these connections end when it is destroyed, even if the
    // controller lives on.
    connect(&controller_->selectedTypeIds, &ObservableBase::changed, this, [this] { refreshSelection(); });
    connect(&controller_->bookId, &ObservableBase::changed, this, [this] { refreshBottomBar(); });
    connect(&controller_->typesDone, &ObservableBase::changed, this, [this] { refreshBottomBar(); });
    // The signals report changes only, so the first state is fetched by hand. This fills the book
    // slot, and shows the manage button if the controller already counts the types as applied.
    refreshBottomBar();
}

ThemeShareApplyBillTypePage::~ThemeShareApplyBillTypePage() = default;

QList<ThemeShareBillType> ThemeShareApplyBillTypePage::sectionTypes(qint64 kind) const
{
    // Any kind other than 1 is answered with the payouts.
    return kind == 1 ? controller_->incomes() : controller_->payouts();
}

QList<ThemeShareBillType> ThemeShareApplyBillTypePage::childrenOf(const ThemeShareBillType &parent, qint64 kind) const
{
    QList<ThemeShareBillType> children;
    for (const ThemeShareBillType &type : sectionTypes(kind)) {
        // An entry that names itself as its parent is left out, so the result never contains the
        // parent. toggleParentAll() relies on this when it appends the parent itself.
        if (!type.pid.isEmpty() && type.pid == parent.id && type.id != parent.id)
            children.append(type);
    }
    return children;
}

bool ThemeShareApplyBillTypePage::sectionWhollySelected(qint64 kind) const
{
    const QSet<QString> &chosen = controller_->selectedTypeIds.get();
    for (const ThemeShareBillType &type : sectionTypes(kind)) {
        if (!chosen.contains(type.id))
            return false;
    }
    // An empty section would also count as wholly selected, but the constructor gives such a
    // section no header.
    return true;
}

int ThemeShareApplyBillTypePage::sectionSelectedCount(qint64 kind) const
{
    const QSet<QString> &chosen = controller_->selectedTypeIds.get();
    int count = 0;
    // contains() adds 0 or 1. Parents and children count alike: a parent not chosen with two of
    // its three children chosen gives 2.
    for (const ThemeShareBillType &type : sectionTypes(kind))
        count += chosen.contains(type.id);
    return count;
}

void ThemeShareApplyBillTypePage::toggleSection(qint64 kind)
{
    // The work is done on a copy that is set once at the end, so listeners see one change and not
    // one for each id. Ids of the other section stay in the set untouched.
    QSet<QString> chosen = controller_->selectedTypeIds.get();
    const bool whole = sectionWhollySelected(kind);
    for (const ThemeShareBillType &type : sectionTypes(kind)) {
        // A partly chosen section is completed first: with 3 of 5 chosen, the first press adds the
        // missing two and the next press removes all five.
        if (whole)
            chosen.remove(type.id);
        else
            chosen.insert(type.id);
    }
    controller_->selectedTypeIds.set(chosen);
}

bool ThemeShareApplyBillTypePage::parentWhollySelected(const ThemeShareBillType &parent) const
{
    const QSet<QString> &chosen = controller_->selectedTypeIds.get();
    // The parent's own id counts as well, so choosing all the children does not make the family
    // whole. For a parent without children this test alone decides.
    if (!chosen.contains(parent.id))
        return false;
    // The parent's income value serves as the section kind, so children are looked up only among
    // types of the same section.
    for (const ThemeShareBillType &child : childrenOf(parent, parent.income)) {
        if (!chosen.contains(child.id))
            return false;
    }
    return true;
}

void ThemeShareApplyBillTypePage::toggleParentAll(const ThemeShareBillType &parent)
{
    QSet<QString> chosen = controller_->selectedTypeIds.get();
    const bool whole = parentWhollySelected(parent);
    QList<ThemeShareBillType> family = childrenOf(parent, parent.income);
    // childrenOf() leaves the parent out, so it is added here to be switched along with its
    // children. If only one child of a family of three is chosen, a press chooses all three; the
    // next press clears them.
    family.append(parent);
    for (const ThemeShareBillType &type : std::as_const(family)) {
        if (whole)
            chosen.remove(type.id);
        else
            chosen.insert(type.id);
    }
    controller_->selectedTypeIds.set(chosen);
}

void ThemeShareApplyBillTypePage::toggleOne(const QString &id)
{
    QSet<QString> chosen = controller_->selectedTypeIds.get();
    // remove() returns true only if the id was in the set, so one lookup both removes a chosen id
    // and tells when to insert. Toggling a parent this way leaves its children as they are.
    if (!chosen.remove(id))
        chosen.insert(id);
    controller_->selectedTypeIds.set(chosen);
}

QString ThemeShareApplyBillTypePage::sectionTitle(qint64 kind) const
{
    return translate(kind == 2 ? QStringLiteral("支出分类") : QStringLiteral("收入分类"));
}

QString ThemeShareApplyBillTypePage::mainActionText() const
{
    // Counts the ids of both sections together. With none chosen the label has no number; with
    // three it reads "应用分类（3）".
    const qsizetype count = controller_->selectedTypeIds.get().size();
    if (count == 0)
        return translate(QStringLiteral("应用分类"));
    return translateArgs(QStringLiteral("应用分类（%s）"), {QString::number(count)});
}

QString ThemeShareApplyBillTypePage::bookName() const
{
    // Id 0 gets a fixed, translated name, and the name held in the controller's book is not used
    // for it. The confirm question and the book button both take the name from here.
    if (controller_->bookId.get() == 0)
        return translate(QStringLiteral("个人账本"));
    return controller_->book().name;
}

QList<QWidget *> ThemeShareApplyBillTypePage::sectionHeaders() const
{
    return headers_;
}

QWidget *ThemeShareApplyBillTypePage::pinnedHeader() const
{
    return pinned_;
}

QList<QWidget *> ThemeShareApplyBillTypePage::parentCards() const
{
    return cards_;
}

QWidget *ThemeShareApplyBillTypePage::buildSection(qint64 kind, const QList<ThemeShareBillType> &)
{
    // Made without a parent; the constructor's layout adopts it. It is also listed in headers_,
    // which updatePinned() passes on to place the pinned header, so the sections must be built
    // from top to bottom.
    auto *header = new SectionHeader(this, kind, nullptr);
    headers_.append(header);
    return header;
}

QWidget *ThemeShareApplyBillTypePage::buildFlowStyle(qint64 kind, const QList<ThemeShareBillType> &types)
{
    auto *grid = new QWidget;
    auto *masonry = new StaggeredGridLayout(2, grid);
    masonry->setContentsMargins(8, 0, 8, 8);
    masonry->setCrossAxisSpacing(8);
    masonry->setMainAxisSpacing(8);
    for (const ThemeShareBillType &type : types) {
        // Types with a pid get no card of their own here; ParentCard shows them as chips under
        // their parent.
        if (!type.pid.isEmpty())
            continue;
        auto *card = new ParentCard(this, kind, type, grid);
        masonry->addWidget(card);
        cards_.append(card);
    }
    return grid;
}

// Repaints and rebuilds nothing, because each control looks up its own state while painting. The
// scroll position and the keyboard focus therefore survive a toggle.
void ThemeShareApplyBillTypePage::refreshSelection()
{
    for (QWidget *header : std::as_const(headers_))
        header->update();
    if (pinned_)
        pinned_->update();
    for (QWidget *widget : std::as_const(cards_)) {
        // The search is recursive, so it reaches the chips inside their wrapper as well as the row
        // and the circle. The card itself paints only its background, which does not depend on the
        // selection.
        for (QWidget *part : widget->findChildren<QWidget *>())
            part->update();
    }
    for (QWidget *header : std::as_const(headers_)) {
        for (QWidget *part : header->findChildren<QWidget *>())
            part->update();
    }
    if (pinned_) {
        for (QWidget *part : pinned_->findChildren<QWidget *>())
            part->update();
    }
    // The label is found by its type inside the button, so the first QLabel there has to be the
    // caption; if there is none, the text is left alone.
    if (auto *label = actions_->confirmButton()->findChild<QLabel *>())
        label->setText(mainActionText());
}

void ThemeShareApplyBillTypePage::refreshBottomBar()
{
    if (auto *label = actions_->confirmButton()->findChild<QLabel *>())
        label->setText(mainActionText());
    // The book button names the target, the all-books book as "个人账本".
    if (QLayout *slot = bookSlot_->layout()) {
        // The old button goes first; otherwise each change of book would add another one beside
        // it.
        PageKit::clearLayout(slot);
        // A copy, so the display name set below does not alter the controller's book.
        BillBookBean shown = controller_->book();
        shown.name = bookName();
        auto *button = new ZyCupertinoButton(new BookButton(shown), [this] { chooseBook(); });
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(shown.name);
        slot->addWidget(button);
    }
    const bool done = controller_->typesDone.get();
    // This method also runs when the book changes, so manageShown_ remembers the last state and
    // the fade plays only on the step from hidden to shown.
    if (done && !manageShown_) {
        manageShown_ = true;
        manage_->show();
        ThemeShareBarParts::fadeIn(manage_, kApplyTypesFadeMs);
    } else if (!done && manageShown_) {
        manageShown_ = false;
        manage_->hide();
    }
}

void ThemeShareApplyBillTypePage::updatePinned()
{
    ThemeTypeSectionHeader::pin(pinned_, scroll_, headers_);
}

QCoro::Task<> ThemeShareApplyBillTypePage::applyChosen()
{
    // The page can be destroyed while the dialog or the controller's work is pending. QPointer
    // then turns null, so it is tested after each co_await before any member is used.
    QPointer<ThemeShareApplyBillTypePage> self(this);
    const std::optional<bool> answer
        = co_await confirm(translate(QStringLiteral("提示")),
                           translateArgs(QStringLiteral("确定应用这些分类到账本「%s」吗？"), {bookName()}));
    // A dialog closed without an answer counts as a refusal.
    if (!self || !answer.value_or(false))
        co_return;
    const bool done = co_await controller_->applyTypes(true);
    // The outcome is stored either way: a successful run brings up the manage button through
    // refreshBottomBar(), a failed one hides it if it was showing.
    if (self)
        controller_->typesDone.set(done);
}

QCoro::Task<> ThemeShareApplyBillTypePage::chooseBook()
{
    QPointer<ThemeShareApplyBillTypePage> self(this);
    const std::optional<BillBookBean> chosen
        = co_await BookChooseSheet::show(this, ChooseType::all, controller_->book());
    if (!self || !chosen)
        co_return;
    // A book without an id is treated as id 0, the same value bookName() tests for.
    const qint64 id = chosen->bid.value_or(0);
    // Picking the current book again changes nothing, so its finished state and the manage button
    // remain.
    if (id == controller_->bookId.get())
        co_return;
    controller_->bookId.set(id);
    // The finished state belonged to the previous book, so it is cleared along with the switch,
    // which hides the manage button until the types are applied to the new one.
    controller_->typesDone.set(false);
}

void ThemeShareApplyBillTypePage::openTypeManagement()
{
    const BillBookBean target = controller_->book();
    // Book id 0 goes to the ordinary manager page whatever isShare() says; only another book that
    // is shared opens the shared-book page.
    if (controller_->bookId.get() != 0 && target.isShare()) {
        ShareBookTypePage::open(this, target, std::nullopt, true);
        return;
    }
    BillTypeManagerPage::Inputs inputs;
    inputs.bookId = controller_->bookId.get();
    // The factory captures inputs by value, so it does not depend on this function's locals. The
    // page's result is not awaited: a QCoro task starts at once and goes on running after its Task
    // object is gone.
    QCoro::Task<std::optional<QVariant>> opening = ResponsiveLayoutPush::pushOrShowResult(
        this, [inputs](int, bool, std::function<void()>) -> QWidget * { return new BillTypeManagerPage(inputs); }, true,
        std::nullopt, std::nullopt);
    Q_UNUSED(opening);
}

/*
 * Shows the expense and income bill types as cards with their sub types, and lets the user
 * reorder, edit, move, disable or delete them singly or in batch. The type stream fills types_,
 * while taps change selection_, expanded_ and batchMode_; rebuild() then makes the cards of both
 * sides anew from that state, so nothing lasting may live in a card. Writes go through
 * BillTypeManager or BillTypeWrites. The dialog steps are coroutines, and the page may be
 * destroyed while one waits, so a step that uses the page afterwards holds a QPointer and checks
 * it first.
 */
#include "features/functions/bill/bill_type_manager_page.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/bill_type_writes.h"
#include "core/managers/sound_manager.h"
#include "features/functions/bill/bill_type_bills_move_dialog.h"
#include "features/functions/bill/bill_type_category_pages.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/bill_type_edit_dialog.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/reorder_feedback.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/tip_bubble.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <limits>

namespace {

const QString kTypeTable = QStringLiteral("bill_type");

// The log gets the feature's name for developers, while the user sees one general, translated
// toast.
void notAvailableYet(const QString &what)
{
    logInfo(QStringLiteral("%1 is not available yet").arg(what), QStringLiteral("BillTypeManagerPage"));
    showToast(translate(QStringLiteral("该功能暂未开放")));
}

// The placeholder is replaced after translation, so `source` has to be the untranslated text, and
// a translation may put its %s wherever its grammar needs it. Each %s in the text gets the same
// value; a text with two different values goes through withTwoArgs().
QString withArg(const QString &source, const QString &value)
{
    return translate(source).replace(QStringLiteral("%s"), value);
}

// Fills the first %s by position and what is left with the second value. 「%s」已存在二级分类「%s」 with 餐饮
// and 早餐 becomes 「餐饮」已存在二级分类「早餐」. The first value must go in alone, as a plain replace would put
// it in both places.
QString withTwoArgs(const QString &source, const QString &first, const QString &second)
{
    QString text = translate(source);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    // The 2 is the length of "%s". A translation without a placeholder gives -1 here and passes
    // through unchanged.
    if (at >= 0)
        text.replace(at, 2, first);
    return text.replace(QStringLiteral("%s"), second);
}

// Side 1 is income; any other value reads as expense, the same fallback the constructor and
// setSide() use.
QString sideName(qint64 side)
{
    return translate(side == 1 ? QStringLiteral("收入") : QStringLiteral("支出"));
}

// One sub-type cell (an icon over the short name), or the add cell (a
// dashed circle with a plus).
class TypeCell : public FocusTapTarget
{
public:
    // An empty `type` makes this the add cell, which changes both the icon and the caption in
    // paintContent(). `onMove` gets the step of a keyboard move and is left empty for the add
    // cell, which has no place of its own in the order.
    TypeCell(std::optional<BillTypeBean> type, double width, std::function<void()> onTap,
             std::function<void(int step)> onMove)
        : FocusTapTarget(std::move(onTap))
        , type_(std::move(type))
    {
        setOnMove(std::move(onMove));
        setFixedSize(int(width), 62);
    }

    // Only stores the look and asks for a repaint. The selection itself lives in the page, which
    // calls this right after making the cell.
    void setBatchLook(bool batch, bool selected)
    {
        batch_ = batch;
        selected_ = selected;
        update();
    }

protected:
    void paintContent(QPainter &painter) override
    {
        // The opacity is set before anything is drawn, so the icon and the name fade together.
        // Outside batch mode a cell is never faded, whatever `selected_` says.
        if (batch_ && !selected_)
            painter.setOpacity(0.3);
        const double iconSize = 28;
        // The icon is centred across the cell: in a cell 60 wide it starts at x = (60 - 28) / 2 =
        // 16 and covers y 4 to 32.
        const QRectF iconBox((width() - iconSize) / 2, 4, iconSize, iconSize);
        if (type_) {
            BillTypeIconOptions look;
            look.type = *type_;
            look.size = iconSize;
            BillTypeIcon::paintIcon(painter, iconBox, look, this);
        } else {
            // The add cell has no type to draw, so it gets the dashed circle in the same box and
            // lines up with its neighbours.
            TypeListParts::paintAddCircle(painter, iconBox, this, Qt::DashLine);
        }
        QFont font = this->font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(this));
        QString name = type_ ? type_->shortname() : translate(QStringLiteral("添加"));
        // The tick is part of the text, so it counts towards the elided length below. The add cell
        // never gets one.
        if (batch_ && type_)
            name = (selected_ ? QStringLiteral("✓ ") : QString()) + name;
        // With the icon ending at y 32 and a height of 62, the name gets the 27 pixels from y 35
        // down.
        const QRectF textBox(0, iconBox.bottom() + 3, width(), height() - iconBox.bottom() - 3);
        // The name wraps, so it is elided against two line widths less a small margin, not one. In
        // a cell 60 wide it may be 2 * 60 - 4 = 116 pixels long before the dots appear.
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QFontMetrics(font).elidedText(name, Qt::ElideRight, width() * 2 - 4));
    }

private:
    std::optional<BillTypeBean> type_;
    bool batch_ = false;
    bool selected_ = false;
};

// A hairline across the chooser.
class TypeDivider : public QWidget
{
public:
    TypeDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ZyContextExtensions::color12(this));
    }
};

// An icon over a label, for the bottom bars.
QWidget *iconOverLabel(AppIcon icon, const QString &text, std::function<void()> onTap)
{
    // The box and its label are handed to the gesture detector, which is the widget the caller
    // gets and must place. The strong focus policy lets the keyboard reach it by Tab as well as by
    // click.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(2);
    column->addWidget(new ZyIconView(icon, 22, ZyContextExtensions::color87), 0, Qt::AlignHCenter);
    QLabel *label = PageKit::text(text,
                                  PageKit::TextLook {.size = 10,
                                                     .weight = QFont::Normal,
                                                     .color = ZyContextExtensions::color87,
                                                     .alignment = Qt::AlignHCenter,
                                                     .wrap = true});
    label->setWordWrap(true);
    // The narrow limit together with word wrap makes a long translation grow downwards instead of
    // pushing the other bar buttons aside.
    label->setMaximumWidth(64);
    column->addWidget(label, 0, Qt::AlignHCenter);
    auto *button = new ZyGestureDetector(box, std::move(onTap));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Asks `message`; anything but "yes" says the action was cancelled, unless
// the page went while the question was open.
QCoro::Task<bool> confirmedOnPage(QPointer<BillTypeManagerPage> page, QString title, QString message,
                                  AlertDialogOptions options = {})
{
    // The parameters are taken by value because this coroutine outlives the call: references to
    // the caller's temporaries would dangle once the dialog is awaited.
    const std::optional<bool> sure = co_await showAlertDialog(std::move(title), std::move(message), std::move(options));
    // The page is checked before the answer, so a page that has gone leaves no toast behind, even
    // if the user did say yes.
    if (!page)
        co_return false;
    // `sure` is empty when the dialog closed without an answer, and comparing the optional with
    // true treats that the same as a "no".
    if (sure != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    co_return true;
}

// The first-level type the user picks among `tops` under `title`; none when
// the page went meanwhile, or (said so) when the choice was dismissed.
QCoro::Task<std::optional<qint64>> chosenTop(BillTypeManagerPage *page, QString title, QList<BillTypeBean> tops)
{
    // The guard is made before the wait, because the raw `page` pointer cannot be tested once the
    // page may have been deleted.
    const QPointer<BillTypeManagerPage> self(page);
    const std::optional<BillTypeBean> target = co_await chooseBillType(page, std::move(title), std::move(tops));
    if (!self)
        co_return std::nullopt;
    // A type without a tid cannot serve as a parent, so it counts as no choice. This also makes
    // the dereference at the end valid.
    if (!target || !target->tid) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return std::nullopt;
    }
    co_return *target->tid;
}

} // namespace

// Returns a reference to one static object, so assigning to its members replaces the navigation
// for every page that uses these hooks. Until that happens both entries only log and show the
// toast.
BillTypeManagerHooks &billTypeManagerHooks()
{
    static BillTypeManagerHooks hooks {
        [](QWidget *, const BillTypeBean &type, bool) {
            notAvailableYet(QStringLiteral("the bill list of type %1").arg(type.tid.value_or(0)));
        },
        [](QWidget *, std::optional<qint64>) { notAvailableYet(QStringLiteral("the bill-type market")); },
    };
    return hooks;
}

// The future answer travels through the dialog as a QVariant holding a BillTypeBean. The result is
// empty when the dialog is dismissed, so callers must check both it and, since they waited, their
// own page.
QCoro::Task<std::optional<BillTypeBean>> chooseBillType(QWidget *context, QString title, QList<BillTypeBean> types)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ChooseBillTypeDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 14, 12, 12);
    column->setSpacing(10);
    QLabel *heading = PageKit::text(title,
                                    PageKit::TextLook {.size = 15,
                                                       .weight = QFont::Bold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignHCenter,
                                                       .wrap = true});
    heading->setWordWrap(false);
    column->addWidget(heading);
    auto *divider = new TypeDivider;
    column->addWidget(divider);
    // The grid's callback holds a QPointer because it needs the dialog content to find the dialog
    // to close; a tap arriving after the content has gone does nothing.
    QPointer<QWidget> self(content);
    auto *grid = new BillTypeChooseGrid(types, std::nullopt, [self](const BillTypeBean &type) {
        if (self)
            closeZyDialog(self, QVariant::fromValue(type));
    });
    grid->setObjectName(QStringLiteral("ChooseBillTypeGrid"));
    auto *area = PageKit::plainScroll(grid);
    const QWidget *window = context ? context->window() : nullptr;
    // Without a context, or before it has a window, a height of 800 is assumed. The grid may then
    // take 520 pixels and the whole dialog 680, which leaves room for the heading; beyond that the
    // grid scrolls.
    const int windowHeight = window ? window->height() : 800;
    area->setMaximumHeight(int(windowHeight * 0.65));
    column->addWidget(area);
    setDialogCardBody(content, body, 12);

    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, windowHeight * 0.85};
    // Without a context there is no widget to read the theme from, so the application's own
    // appearance decides.
    const bool dark = context ? ZyContextExtensions::isDarkAt(context) : ZyContextExtensions::isAppDark();
    // A lighter veil in the dark appearance, a darker one in the light.
    options.barrierColor
        = dark ? ZyContextExtensions::barrierColor(context) : ZyContextExtensions::barrierColorDarken(context);
    const std::optional<QVariant> answer = co_await showZyDialog(context, content, options);
    // The type is compared before unpacking, because value() on a QVariant of another type would
    // quietly give a default-made bean rather than signal that nothing was picked.
    if (!answer || answer->userType() != qMetaTypeId<BillTypeBean>())
        co_return std::nullopt;
    co_return answer->value<BillTypeBean>();
}

// Builds the fixed frame of the page: bars, tip, two scroll areas and the stream subscription. The
// cards inside the scroll areas are left to rebuild(). `side` is brought to 1 or 2 here, and the
// rest of the page relies on it having no other value.
BillTypeManagerPage::BillTypeManagerPage(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , inputs_(inputs)
    , side_(inputs.side == 1 ? 1 : 2)
{
    setObjectName(QStringLiteral("BillTypeManagerPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stacks must exist before buildBars() runs, as it adds their pages and then sets the
    // current one through refreshBars().
    headerStack_ = new QStackedWidget;
    bottomStack_ = new QStackedWidget;
    tabs_ = new QStackedWidget;
    for (int tab = 0; tab < 2; ++tab) {
        // Each side's cards go in by rebuild().
        sideAreas_[tab] = PageKit::plainScroll(nullptr);
        tabs_->addWidget(sideAreas_[tab]);
    }
    buildBars();
    column->addWidget(headerStack_);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("bill_type_manager_key1");
    column->addWidget(new TipView(
        translate(QStringLiteral("长按拖动一级或二级分类进行排序\n点击一级或二级分类可进行修改、删除等")), tip));
    column->addWidget(tabs_, 1);
    column->addWidget(bottomStack_);
    // Tab 0 holds side 2 (expense) and tab 1 holds side 1 (income). The same mapping is used in
    // setSide(), rebuild() and onAddTopType(), so they have to change together.
    tabs_->setCurrentIndex(side_ == 1 ? 1 : 0);

    // The subscription is kept in a member so that it lasts beyond the constructor, and each list
    // that arrives goes through setTypes().
    typesSubscription_ = BillTypeManager::instance().typesStream();
    typesSubscription_->listen(this, [this](const QList<BillTypeBean> &types) { setTypes(types); });
    // Fills both areas without relying on the stream having delivered anything yet; with no types
    // at all they show the empty view.
    rebuild();
}

// A bubble still open would outlive its purpose, so it is disposed of here. Its destroyed handler
// has this page as its context, so Qt drops that connection with the page and the tour does not
// move on.
BillTypeManagerPage::~BillTypeManagerPage()
{
    if (tourBubble_)
        tourBubble_->deleteLater();
}

// Makes both header bars and both bottom bars once. In each stack index 0 is the normal bar and
// index 1 the batch one, which is the order refreshBars() counts on. Later changes of mode only
// switch the index.
void BillTypeManagerPage::buildBars()
{
    // The normal title bar.
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    // An embedded page has no route of its own to leave, so it gets no back button.
    if (!inputs_.embedded)
        row->addWidget(new ZyBackButton([this] { zyPopRoute(this); }));
    row->addStretch();
    ZySlidingControlOptions sliding;
    sliding.fixedWidth = 70;
    // The switch works with the side values 2 and 1, not with tab indexes; setSide() does the
    // translation.
    sideSwitch_ = ZySlidingControl::create<qint64>(
        side_, [this](const qint64 &side) { setSide(side); },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, sliding);
    sideSwitch_->setObjectName(QStringLiteral("BillTypeSideSwitch"));
    row->addWidget(sideSwitch_);
    row->addStretch();
    batchButton_ = new ZyAppbarIconButton(AppIcon::checkBox, [this] { enterBatchMode(); });
    batchButton_->setObjectName(QStringLiteral("BillTypeBatchButton"));
    bookLinkButton_ = new ZyAppbarIconButton(AppIcon::link, [this] { openBookLink(); });
    bookLinkButton_->setObjectName(QStringLiteral("BillTypeBookLinkButton"));
    row->addWidget(batchButton_);
    row->addWidget(bookLinkButton_);
    headerStack_->addWidget(bar);

    // The selection title bar of the batch mode.
    auto *batchBar = new QWidget;
    auto *batchRow = new QHBoxLayout(batchBar);
    batchRow->setContentsMargins(8, 6, 8, 6);
    auto *close = new ZyAppbarIconButton(AppIcon::close, [this] { leaveBatchMode(); });
    close->setObjectName(QStringLiteral("BillTypeBatchClose"));
    batchRow->addWidget(close);
    batchRow->addStretch();
    // Starts empty, as refreshBars() writes the text from the selection at the end of this method.
    batchTitle_ = PageKit::text(QString(),
                                PageKit::TextLook {.size = 16,
                                                   .weight = QFont::DemiBold,
                                                   .color = ZyContextExtensions::color87,
                                                   .alignment = Qt::AlignHCenter,
                                                   .wrap = true});
    batchTitle_->setObjectName(QStringLiteral("BillTypeBatchTitle"));
    batchRow->addWidget(batchTitle_);
    batchRow->addStretch();
    selectAllButton_ = new ZyAppbarIconButton(AppIcon::checkBoxOutlineBlank, [this] { tapSelectAll(); });
    selectAllButton_->setObjectName(QStringLiteral("BillTypeSelectAll"));
    batchRow->addWidget(selectAllButton_);
    headerStack_->addWidget(batchBar);

    // The bottom bars.
    const auto bottomButton = [this](AppIcon icon, const QString &text, std::function<void()> onTap) {
        QWidget *button = iconOverLabel(icon, translate(text), std::move(onTap));
        // The untranslated text is both the object name's ending and the key in bottomButtons_.
        // bottomButton() therefore finds a button by the same text in whatever language the page
        // is shown.
        button->setObjectName(QStringLiteral("BillTypeBottom_") + text);
        bottomButtons_.insert(text, button);
        return button;
    };
    auto *bottom = new QWidget;
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 6, 12, 8);
    bottomRow->addWidget(bottomButton(AppIcon::shoppingCart, QStringLiteral("分类市场1"),
                                      [this] { billTypeManagerHooks().openMarket(this, std::nullopt); }));
    bottomRow->addWidget(bottomButton(AppIcon::settings, QStringLiteral("系统分类1"), [this] { openSystemTypes(); }));
    bottomRow->addStretch();
    auto *add = new ZyFloatingActionButton(AppIcon::add, [this] { onAddTopType(); });
    add->setObjectName(QStringLiteral("BillTypeAddButton"));
    addButton_ = add;
    bottomRow->addWidget(add);
    bottomStack_->addWidget(bottom);

    auto *batchBottom = new QWidget;
    auto *batchBottomRow = new QHBoxLayout(batchBottom);
    batchBottomRow->setContentsMargins(12, 6, 12, 8);
    batchBottomRow->addWidget(
        bottomButton(AppIcon::swapHoriz, QStringLiteral("迁移账单1"), [this] { batchMoveBills(); }));
    batchBottomRow->addWidget(bottomButton(AppIcon::deleteOutline, QStringLiteral("删除"), [this] { batchDelete(); }));
    batchBottomRow->addWidget(bottomButton(AppIcon::close, QStringLiteral("停用"), [this] { batchDisable(); }));
    batchBottomRow->addStretch();
    batchBottomRow->addWidget(bottomButton(AppIcon::moreHoriz, QStringLiteral("更多"), [this] { batchMore(); }));
    bottomStack_->addWidget(batchBottom);
    // Has to come last, since it uses the batch title, the select-all button and both stacks made
    // above.
    refreshBars();
}

// Brings the bars in line with batchMode_ and selection_. It runs at the end of building the bars
// and in each rebuild(), so code that changes those two needs only to call rebuild().
void BillTypeManagerPage::refreshBars()
{
    headerStack_->setCurrentIndex(batchMode_ ? 1 : 0);
    bottomStack_->setCurrentIndex(batchMode_ ? 1 : 0);
    // The number counts the tids in the selection set, top and sub types alike: one top type and
    // two of its sub types read as 3.
    batchTitle_->setText(selection_.tids.isEmpty()
                             ? translate(QStringLiteral("未选择"))
                             : withArg(QStringLiteral("已选择（%s）"), QString::number(selection_.tids.size())));
    auto *selectAll = static_cast<ZyIconButton *>(selectAllButton_);
    const bool all = selection_.allSelected(multiTypes());
    // The icon shown is itself the record of the last state, so the button is replaced only when
    // "all selected" flips. With nothing changed it stays, and keeps its focus.
    if ((selectAll->icon() == AppIcon::checkBox) != all) {
        auto *replacement = new ZyAppbarIconButton(all ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank,
                                                   [this] { tapSelectAll(); });
        replacement->setObjectName(QStringLiteral("BillTypeSelectAll"));
        // The layout hands back the old button's item, which is ours to free.
        delete selectAll->parentWidget()->layout()->replaceWidget(selectAll, replacement);
        // This may be running inside the old button's own tap, by way of tapSelectAll() and
        // rebuild(). Deleting it at once would pull it away under that call, so it waits for the
        // event loop.
        selectAll->deleteLater();
        selectAllButton_ = replacement;
    }
}

// Keeps the three holders of the side together: side_, the tab on show and the sliding switch. The
// rebuild is needed as well, because dragging and disabledLink_ are only set up for the side on
// show.
void BillTypeManagerPage::setSide(qint64 side)
{
    side_ = side == 1 ? 1 : 2;
    tabs_->setCurrentIndex(side_ == 1 ? 1 : 0);
    sideSwitch_->setValue(QVariant::fromValue(side_));
    rebuild();
}

int BillTypeManagerPage::currentTab() const
{
    return tabs_->currentIndex();
}

QList<BillTypeBean> BillTypeManagerPage::payoutTypes() const
{
    return BillTypeLists::topTypesOfSide(types_, 2);
}

QList<BillTypeBean> BillTypeManagerPage::incomeTypes() const
{
    return BillTypeLists::topTypesOfSide(types_, 1);
}

// The types of the current side that batch mode can select. It is worked out afresh from types_ on
// each call, and also gives selection_.ordered() its order for the batch writes.
QList<BillTypeBean> BillTypeManagerPage::multiTypes() const
{
    return BillTypeLists::multiTypes(types_, side_);
}

// Remembers the open state by tid rather than in the card, so a card stays open when the stream or
// a reorder replaces it.
void BillTypeManagerPage::setExpanded(qint64 tid, bool open)
{
    if (open)
        expanded_.insert(tid);
    else
        expanded_.remove(tid);
    rebuild();
}

// Null when the tid has no card. The pointer is good only until the next rebuild(), so look it up
// again rather than keep it; the same goes for the three lookups below.
QWidget *BillTypeManagerPage::topCard(qint64 tid) const
{
    return cards_.value(tid);
}

// Cells exist only while the father's card is expanded, so a sub type of a closed card gives null.
QWidget *BillTypeManagerPage::subCell(qint64 tid) const
{
    return cells_.value(tid);
}

QWidget *BillTypeManagerPage::addCell(qint64 fatherTid) const
{
    return addCells_.value(fatherTid);
}

QWidget *BillTypeManagerPage::disabledLink() const
{
    return disabledLink_;
}

QWidget *BillTypeManagerPage::bottomButton(const QString &text) const
{
    return bottomButtons_.value(text);
}

// Entry point for the stream. Types of shared books are dropped here once, so the methods working
// from types_ never see them.
void BillTypeManagerPage::setTypes(QList<BillTypeBean> types)
{
    types_ = BillTypeLists::localTypes(types);
    rebuild();
}

// Replaces the contents of both sides from the current state. The order matters: note where the
// focus is, forget the old widgets, build the new ones, refresh the bars, and only then put the
// focus back.
void BillTypeManagerPage::rebuild()
{
    // The focused widget is about to be thrown away, so the type it belongs to is remembered by
    // tid. Focus outside this page is left alone.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
            // A tid already set by a keyboard move is kept, so the focus follows the moved type.
            if (it.value() && it.value()->isAncestorOf(focus) && !focusTid_)
                focusTid_ = it.key();
        }
        for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
            // A focused cell also lies inside its father's card, so the loop above has already
            // noted the father. This later match overrides it with the sub type: for cell 12 in
            // card 5 the focus returns to 12.
            if (it.value() == focus)
                focusTid_ = it.key();
        }
    }
    // The maps are emptied before building because buildSide() fills them again; an old entry left
    // in would point to a widget that is about to be deleted.
    cards_.clear();
    cells_.clear();
    addCells_.clear();
    disabledLink_ = nullptr;
    for (int tab = 0; tab < 2; ++tab) {
        QWidget *content = buildSide(tab == 0 ? 2 : 1);
        // takeWidget() hands the old content back to us. It is deleted later, not now, since
        // rebuild() is often called from a tap on a card or cell inside it.
        if (QWidget *old = sideAreas_[tab]->takeWidget())
            old->deleteLater();
        sideAreas_[tab]->setWidget(content);
    }
    refreshBars();
    refocus();
}

// Uses up focusTid_, so a remembered focus is applied once and does not steal the focus in a later
// rebuild. If the type is no longer on show, nothing gets the focus.
void BillTypeManagerPage::refocus()
{
    if (!focusTid_)
        return;
    const qint64 tid = *focusTid_;
    focusTid_.reset();
    // Cells are tried first, and a type without a cell falls through to its card. On a card the
    // header takes the focus, as that is the part that handles taps and moves.
    if (QWidget *cell = cells_.value(tid)) {
        cell->setFocus();
        return;
    }
    if (QWidget *card = cards_.value(tid)) {
        if (auto *header = card->findChild<QWidget *>(QStringLiteral("BillTypeCardHeader")))
            header->setFocus();
    }
}

// Builds the whole scroll content of one side. It runs for the hidden side too, so side_ is
// compared below where something belongs only to the side on show.
QWidget *BillTypeManagerPage::buildSide(qint64 side)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 20);
    column->setSpacing(8);
    const QList<BillTypeBean> tops = BillTypeLists::topTypesOfSide(types_, side);
    if (tops.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = withArg(QStringLiteral("没有可用的%s分类"), sideName(side));
        column->addWidget(new EmptyView(empty));
    }
    // The drag reports positions among the items added to it. They are added in the order of
    // `tops`, so they match the indexes reorderTop() finds in its own fresh list.
    auto *drag = new ReorderDrag(content, [this](int from, int to) { reorderTop(from, to); });
    for (const BillTypeBean &type : tops) {
        QWidget *card = buildTopCard(type);
        column->addWidget(card);
        // Only the list on show reorders: the cards of the other side are
        // rebuilt with the side.
        if (side == side_ && !batchMode_)
            drag->addItem(card->findChild<QWidget *>(QStringLiteral("BillTypeCardHeader")));
    }
    // The link is left out in batch mode and when the side has no disabled types to show. Disabled
    // system types do not count, as disabledTypesOfSide() leaves them out.
    if (!batchMode_ && !BillTypeLists::disabledTypesOfSide(types_, side).isEmpty()) {
        QLabel *link = PageKit::text(translate(QStringLiteral("查看已停用的分类 >")),
                                     PageKit::TextLook {.size = 12,
                                                        .weight = QFont::Normal,
                                                        .color = ZyContextExtensions::color54,
                                                        .alignment = Qt::AlignHCenter,
                                                        .wrap = true});
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        // Captures `side` from the build, not side_, so the link opens the list of the side it
        // stands on.
        auto *tap = new ZyGestureDetector(link, [this, side] { openDisabledTypes(side); });
        tap->setObjectName(QStringLiteral("BillTypeDisabledLink"));
        tap->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(tap, 0, Qt::AlignHCenter);
        if (side == side_)
            disabledLink_ = tap;
    }
    column->addStretch();
    return content;
}

// Makes the card of one top type: a header, plus the panel of sub types when expanded. The
// callbacks copy `type`, since the reference belongs to a list that is gone by the time they run.
// Returned without a place in a layout; the caller adds it.
QWidget *BillTypeManagerPage::buildTopCard(const BillTypeBean &type)
{
    const qint64 tid = type.tid.value_or(0);
    const QList<BillTypeBean> subs = BillTypeLists::subTypesOf(types_, tid);
    const bool selected = selection_.contains(tid);
    auto *card = new RoundedCardPanel;
    card->setObjectName(QStringLiteral("BillTypeCard_%1").arg(tid));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(0);

    auto *header = new FocusTapTarget([this, type] {
        if (batchMode_)
            tapTopInBatch(type);
        else
            setExpanded(type.tid.value_or(0), !isExpanded(type.tid.value_or(0)));
    });
    header->setMinimumHeight(50);
    // A keyboard move looks the type up by tid when the key is pressed, since its index may have
    // changed since the card was made. Moves off either end come to nothing in reorderTop(): -1 is
    // refused and one past the last clamps back to the same place.
    header->setOnMove([this, tid](int step) {
        const QList<BillTypeBean> list = BillTypeLists::topTypesOfSide(types_, side_);
        for (int index = 0; index < list.size(); ++index) {
            if (list.at(index).tid == tid && !batchMode_) {
                focusTid_ = tid;
                reorderTop(index, index + step);
                return;
            }
        }
    });
    header->setObjectName(QStringLiteral("BillTypeCardHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    if (batchMode_) {
        // The checkbox's own new value is ignored. selection_ decides, and the rebuild draws the
        // tick anew from it.
        auto *tick = new ZyCheckbox(selected, [this, type](bool) { tapTopInBatch(type); });
        tick->setObjectName(QStringLiteral("BillTypeTick"));
        row->addWidget(tick);
    }
    auto *arrow = new ZyIconView(expanded_.contains(tid) ? AppIcon::keyboardArrowDown : AppIcon::chevronRight, 20,
                                 ZyContextExtensions::color54);
    row->addWidget(arrow);
    QLabel *name = TypeListParts::addIconAndName(row, type, this);
    name->setObjectName(QStringLiteral("BillTypeCardName"));
    row->addWidget(name, 1);
    if (batchMode_) {
        // The left tick stands for the top type alone, while this one stands for the type together
        // with its sub types. Without sub types the two would mean the same, so it is left out.
        if (!subs.isEmpty()) {
            auto *group = new ZyCheckbox(selection_.groupTicked(type, subs), [this, type](bool) { tapGroupBox(type); });
            group->setObjectName(QStringLiteral("BillTypeGroupTick"));
            row->addWidget(group);
        }
    } else {
        auto *menu = new QWidget;
        auto *menuRow = new QHBoxLayout(menu);
        menuRow->setContentsMargins(0, 0, 0, 0);
        menuRow->setSpacing(4);
        if (!subs.isEmpty()) {
            menuRow->addWidget(PageKit::text(QString::number(subs.size()),
                                             PageKit::TextLook {.size = 13,
                                                                .weight = QFont::Normal,
                                                                .color = ZyContextExtensions::color54,
                                                                .alignment = Qt::AlignRight,
                                                                .wrap = true}));
        }
        menuRow->addWidget(new ZyIconView(AppIcon::moreHoriz, 20, ZyContextExtensions::color54));
        auto *tap = new ZyGestureDetector(menu, [this, type] { onTopTypeAction(type); });
        tap->setObjectName(QStringLiteral("BillTypeCardMenu"));
        row->addWidget(tap);
    }
    column->addWidget(header);
    if (batchMode_ && !selected) {
        // Fades the header only. The sub cells below fade on their own according to whether they
        // are selected, so an effect on the whole card would fade them twice.
        auto *dim = new QGraphicsOpacityEffect(header);
        dim->setOpacity(0.3);
        header->setGraphicsEffect(dim);
    }
    if (expanded_.contains(tid))
        column->addWidget(buildSubPanel(type, subs));
    cards_.insert(tid, card);
    return card;
}

// Lays out the sub types of one father in wrapping rows, with the add cell last outside batch
// mode. Cells join the drag in list order, so their drag positions are their indexes in
// subTypesOf().
QWidget *BillTypeManagerPage::buildSubPanel(const BillTypeBean &father, const QList<BillTypeBean> &subs)
{
    const qint64 fatherTid = father.tid.value_or(0);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("BillTypeSubPanel"));
    auto *wrap = new WrapLayout(panel, 0, 6);
    wrap->setContentsMargins(8, 4, 8, 8);
    auto *drag = new ReorderDrag(panel, [this, fatherTid](int from, int to) { reorderSub(fatherTid, from, to); });
    const double cellWidth = batchMode_ ? kBatchSubCellWidth : kSubCellWidth;
    for (int index = 0; index < subs.size(); ++index) {
        const BillTypeBean sub = subs.at(index);
        const qint64 tid = sub.tid.value_or(0);
        // Both callbacks hold copies or tids, never the cell or its index, as the list can change
        // while this panel is on show. The tap reads batchMode_ when it happens.
        auto *cell = new TypeCell(
            sub, cellWidth,
            [this, father, sub] {
                if (batchMode_)
                    tapSubInBatch(sub);
                else
                    onSubTypeAction(father, sub);
            },
            [this, fatherTid, tid](int step) {
                const QList<BillTypeBean> list = BillTypeLists::subTypesOf(types_, fatherTid);
                for (int at = 0; at < list.size(); ++at) {
                    if (list.at(at).tid == tid && !batchMode_) {
                        focusTid_ = tid;
                        reorderSub(fatherTid, at, at + step);
                        return;
                    }
                }
            });
        cell->setObjectName(QStringLiteral("BillTypeSubCell_%1").arg(tid));
        // Uses the selection as it is now; a later toggle arrives through a new cell, not through
        // this one.
        cell->setBatchLook(batchMode_, selection_.contains(tid));
        wrap->addWidget(cell);
        cells_.insert(tid, cell);
        if (!batchMode_)
            drag->addItem(cell);
    }
    if (!batchMode_) {
        auto *add = new TypeCell(std::nullopt, cellWidth, [this, father] { onAddSubType(father); }, {});
        add->setObjectName(QStringLiteral("BillTypeAddCell_%1").arg(fatherTid));
        wrap->addWidget(add);
        addCells_.insert(fatherTid, add);
        // The add cell joins the drag so that a sub type can be dropped on it. With three sub
        // types it has position 3: dropping there puts the type last, while dragging the add cell
        // itself is turned down by reorderSub().
        drag->addItem(add);
    }
    return panel;
}

// `list` holds the types with their new counts, as BillTypeLists::reordered() made them. Only
// those counts are copied into types_, matched by tid, so other fields of the held rows stay as
// the stream gave them.
void BillTypeManagerPage::saveOrder(const QList<BillTypeBean> &list)
{
    SoundManager::instance().play();
    // Shown at once; the stream confirms it once the rows are written.
    for (const BillTypeBean &type : list) {
        for (BillTypeBean &held : types_) {
            if (held.tid == type.tid)
                held.count = type.count;
        }
    }
    // The write reports failure by throwing. It is caught here because the callers are drag and
    // key handlers, where an exception must not escape into Qt's event handling.
    try {
        BillTypeManager::instance().updateTypes(list);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving the order of the bill types"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
    rebuild();
}

// Moves a top type of the side on show. With four types, a move from 1 to 9 puts it last and
// rewrites the counts as 0 to 3, while a move from 3 to 4 clamps to 3 and writes nothing.
void BillTypeManagerPage::reorderTop(int from, int to)
{
    const QList<BillTypeBean> list = BillTypeLists::topTypesOfSide(types_, side_);
    // The range test on `from` comes first for a reason: it already returns on an empty list, so
    // std::clamp is never reached with an upper bound of -1, which it does not allow.
    if (from < 0 || from >= list.size() || to < 0 || from == std::clamp(to, 0, int(list.size()) - 1))
        return;
    saveOrder(BillTypeLists::reordered(list, from, to));
}

void BillTypeManagerPage::reorderSub(qint64 father, int from, int to)
{
    const QList<BillTypeBean> list = BillTypeLists::subTypesOf(types_, father);
    // One past the last sub type is the add cell, so the user gets a hint instead of a move. This
    // also covers a father without sub types, where the add cell has position 0, and keeps
    // std::clamp below away from an empty list.
    if (from >= list.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    if (from < 0 || to < 0 || from == std::clamp(to, 0, int(list.size()) - 1))
        return;
    saveOrder(BillTypeLists::reordered(list, from, to));
}

// Takes a type out of the books' own type lists after it was disabled or moved. The main change is
// already written by then, so a failure here is only logged; the toast appears only if some book
// list did change.
void BillTypeManagerPage::cleanBooksOf(qint64 tid)
{
    bool changed = false;
    try {
        changed = BillTypeManager::instance().removeAllBookOfType(tid);
    } catch (const std::exception &error) {
        logError(QStringLiteral("taking type %1 out of the book lists").arg(tid), error);
    }
    if (changed)
        showToast(translate(QStringLiteral("已自动取消关联的账本分类")));
}

// The type is taken by value: the card whose menu started this may be replaced by a rebuild while
// the sheet is open, and its callback's copy goes with it.
QCoro::Task<> BillTypeManagerPage::onTopTypeAction(BillTypeBean type)
{
    QPointer<BillTypeManagerPage> self(this);
    // The answer is the position in this list, so the case numbers below follow its order. Adding
    // or moving an entry means renumbering them.
    const QVariantList items {translate(QStringLiteral("停用")), translate(QStringLiteral("修改")),
                              translate(QStringLiteral("改为二级分类")), translate(QStringLiteral("永久删除")),
                              translate(QStringLiteral("查看账单"))};
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, type.shortname(), items);
    // Tested before the switch because the branches use the page. An empty choice means the sheet
    // was dismissed, which needs no message.
    if (!self || !chosen)
        co_return;
    switch (chosen->toInt()) {
    case 0:
        co_await disableTop(type);
        break;
    case 1: {
        BillTypeEditArgs args;
        args.type = type;
        BillTypeEditDialog::show(this, args);
        break;
    }
    case 2:
        co_await makeSubType(type);
        break;
    case 3: {
        const bool deleted = co_await actionBillTypeDelete(this, type);
        Q_UNUSED(deleted)
        break;
    }
    case 4:
        viewBills(type, true);
        break;
    default:
        break;
    }
}

// Disables a top type together with its sub types. The question is asked only when there are sub
// types; without them the type is disabled straight away, and any answer but yes leaves everything
// as it was.
QCoro::Task<> BillTypeManagerPage::disableTop(BillTypeBean type)
{
    QPointer<BillTypeManagerPage> self(this);
    // The sub types come from the manager rather than from types_, which holds only what this page
    // lists.
    const QList<BillTypeBean> subs = BillTypeManager::instance().subTypesOf(type.tid.value_or(0));
    if (!subs.isEmpty()) {
        const std::optional<bool> sure = co_await showAlertDialog(
            translate(QStringLiteral("停用")),
            withArg(QStringLiteral("发现该分类 「%s」 下有二级分类，是否全部停用?"), type.shortname()));
        if (!self || sure != true)
            co_return;
    }
    QList<BillTypeBean> changed {type};
    changed.append(subs);
    // A `del` of 2 marks a type as disabled. The father and its sub types go into one
    // updateTypes() call.
    for (BillTypeBean &each : changed)
        each.del = 2;
    BillTypeManager::instance().updateTypes(changed);
    cleanBooksOf(type.tid.value_or(0));
}

// A type that has sub types of its own is refused, as moving it down would make a third level. The
// check includes disabled sub types, which the card does not show, so the toast mentions them.
QCoro::Task<> BillTypeManagerPage::makeSubType(BillTypeBean type)
{
    if (BillTypeManager::instance().hasChild(type.tid.value_or(0))) {
        showToast(translate(QStringLiteral("此分类下已存在二级分类（含已停用），不能直接变更为二级分类")));
        co_return;
    }
    // Passing the type as its own `besides` keeps it out of the list of possible parents.
    co_await moveUnderChosen(type, type);
}

QCoro::Task<> BillTypeManagerPage::onSubTypeAction(BillTypeBean father, BillTypeBean type)
{
    QPointer<BillTypeManagerPage> self(this);
    // As with the top types, the case numbers are positions in this list. It has one more entry,
    // so "永久删除" is 4 here and 3 there.
    const QVariantList items {translate(QStringLiteral("停用")),         translate(QStringLiteral("修改")),
                              translate(QStringLiteral("改为一级分类")), translate(QStringLiteral("移至其他一级分类")),
                              translate(QStringLiteral("永久删除")),     translate(QStringLiteral("查看账单"))};
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, type.shortname(), items);
    if (!self || !chosen)
        co_return;
    switch (chosen->toInt()) {
    case 0: {
        // Works on a copy, so that only the row being written carries the disabled mark.
        BillTypeBean disabled = type;
        disabled.del = 2;
        BillTypeManager::instance().updateTypes({disabled});
        cleanBooksOf(type.tid.value_or(0));
        break;
    }
    case 1: {
        BillTypeEditArgs args;
        args.type = type;
        args.father = father;
        BillTypeEditDialog::show(this, args);
        break;
    }
    case 2:
        makeTopType(type);
        break;
    case 3:
        co_await moveSubType(father, type);
        break;
    case 4: {
        const bool deleted = co_await actionBillTypeDelete(this, type);
        Q_UNUSED(deleted)
        break;
    }
    case 5:
        viewBills(type, false);
        break;
    default:
        break;
    }
}

// Turns a sub type into a top type, unless a top type of that name already exists on this side.
// The empty second argument makes the search look at the first level only, whereas
// moveUnderChosen() fills it to look for a sub type.
void BillTypeManagerPage::makeTopType(BillTypeBean type)
{
    BillTypeManager &manager = BillTypeManager::instance();
    if (std::optional<BillTypeBean> clash = manager.findInDB(type.shortname(), std::nullopt, side_)) {
        showToast(withArg(QStringLiteral("已存在一级分类「%s」"), clash->shortname()));
        return;
    }
    // An unset father is what makes a type a top one. The book lists are cleaned only if a row was
    // really updated.
    type.fatherTid.reset();
    if (manager.updateType(type) > 0)
        cleanBooksOf(type.tid.value_or(0));
}

// The present father is passed as `besides`, since offering it would be a move to where the type
// already is.
QCoro::Task<> BillTypeManagerPage::moveSubType(BillTypeBean father, BillTypeBean type)
{
    co_await moveUnderChosen(std::move(type), std::move(father));
}

// The shared end of both moves: the user picks a parent, a clash of names is refused, then the
// father is written. `besides` is the one top type not offered; its side also decides which top
// types are, with side_ as the fallback.
QCoro::Task<> BillTypeManagerPage::moveUnderChosen(BillTypeBean type, BillTypeBean besides)
{
    QPointer<BillTypeManagerPage> self(this);
    QList<BillTypeBean> offered = BillTypeLists::topTypesOfSide(types_, besides.income.value_or(side_));
    offered.removeIf([&](const BillTypeBean &each) { return each.tid == besides.tid; });
    const std::optional<BillTypeBean> chosen
        = co_await chooseBillType(this, withArg(QStringLiteral("将「%s」改到哪个分类下？"), type.shortname()), offered);
    if (!self || !chosen)
        co_return;
    BillTypeManager &manager = BillTypeManager::instance();
    // Checked after the choice, because the name only has to be unique below the chosen parent.
    // Moving 早餐 under 餐饮 is refused if 餐饮 already has a 早餐.
    if (manager.findInDB(chosen->shortname(), type.shortname(), side_)) {
        showToast(withTwoArgs(QStringLiteral("「%s」已存在二级分类「%s」"), chosen->shortname(), type.shortname()));
        co_return;
    }
    type.fatherTid = chosen->tid;
    if (manager.updateType(type) > 0)
        cleanBooksOf(type.tid.value_or(0));
}

void BillTypeManagerPage::viewBills(const BillTypeBean &type, bool asDialog)
{
    // The hook can be replaced, and an empty std::function would throw when called, so it is
    // tested first.
    if (billTypeManagerHooks().viewBills)
        billTypeManagerHooks().viewBills(this, type, asDialog);
}

QCoro::Task<> BillTypeManagerPage::onAddTopType()
{
    QPointer<BillTypeManagerPage> self(this);
    BillTypeEditArgs args;
    // Takes the side from the tab on show: tab 0 gives 2 (expense), tab 1 gives 1 (income).
    args.income = tabs_->currentIndex() == 0 ? 2 : 1;
    const std::optional<BillTypeBean> added = co_await BillTypeEditDialog::show(this, args);
    // The rebuild happens only if the page is still there and a type was really added.
    if (self && added)
        self->rebuild();
}

// The new sub type takes its side from its father, so the two cannot end up on different sides.
// The page is not used after the wait, which is why this one needs no QPointer.
QCoro::Task<> BillTypeManagerPage::onAddSubType(BillTypeBean father)
{
    BillTypeEditArgs args;
    args.father = father;
    args.income = father.income;
    co_await BillTypeEditDialog::show(this, args);
}

QCoro::Task<> BillTypeManagerPage::openBookLink()
{
    co_await showBookTypeLinkDialog(this, side_, inputs_.bookId);
}

QCoro::Task<> BillTypeManagerPage::openDisabledTypes(qint64 side)
{
    co_await showDisabledTypesDialog(this, side);
}

QCoro::Task<> BillTypeManagerPage::openSystemTypes()
{
    co_await showSystemTypesDialog(this);
}

// Expands every top type of the side first, because sub types can be ticked only while their cells
// are on show.
void BillTypeManagerPage::enterBatchMode()
{
    for (const BillTypeBean &type : BillTypeLists::topTypesOfSide(types_, side_))
        expanded_.insert(type.tid.value_or(0));
    batchMode_ = true;
    rebuild();
}

// Clears the expanded set too, as entering filled it; cards the user had open before batch mode
// therefore close as well. The rebuild comes last so that it draws the cleared state.
void BillTypeManagerPage::leaveBatchMode()
{
    batchMode_ = false;
    selection_.tids.clear();
    expanded_.clear();
    rebuild();
}

// Toggles this type only and leaves its sub types as they are; the whole group goes through
// tapGroupBox(). A type without a tid cannot be selected.
void BillTypeManagerPage::tapTopInBatch(const BillTypeBean &type)
{
    if (type.tid)
        selection_.toggle(*type.tid);
    rebuild();
}

void BillTypeManagerPage::tapSubInBatch(const BillTypeBean &type)
{
    if (type.tid)
        selection_.toggle(*type.tid);
    rebuild();
}

// The sub types are read afresh from types_, so the group covers what the father has now, not what
// it had when the card was made.
void BillTypeManagerPage::tapGroupBox(const BillTypeBean &type)
{
    selection_.toggleGroup(type, BillTypeLists::subTypesOf(types_, type.tid.value_or(0)));
    rebuild();
}

void BillTypeManagerPage::tapSelectAll()
{
    selection_.toggleAll(multiTypes());
    rebuild();
}

// Empties the selection after a successful write, as its tids may now be deleted, disabled or
// moved. Batch mode stays on, so the user can go on with another selection.
void BillTypeManagerPage::afterBatchWrite()
{
    selection_.tids.clear();
    rebuild();
}

// Moves the bills of the selected types to one target: pick it, confirm, write, then report the
// number. The types themselves are not deleted by this step.
QCoro::Task<> BillTypeManagerPage::batchMoveBills()
{
    QPointer<BillTypeManagerPage> self(this);
    if (selection_.tids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择要迁移的分类")));
        co_return;
    }
    const std::optional<BillTypeBean> target
        = co_await chooseBillType(this, translate(QStringLiteral("迁移所选分类的账单至哪个分类？")), multiTypes());
    if (!self || !target || !target->tid)
        co_return;
    if (!co_await confirmedOnPage(self, translate(QStringLiteral("提示")),
                                  withArg(QStringLiteral("确定要将账单迁移至分类 「%s」 吗？"), target->fullname())))
        co_return;
    qint64 moved = 0;
    try {
        // On an exception the method returns before afterBatchWrite(), so the selection is kept
        // and the user can try again. batchDelete() and batchDisable() work the same way.
        moved = BillTypeWrites::moveBills(selection_.ordered(multiTypes()), *target->tid);
    } catch (const std::exception &error) {
        logError(QStringLiteral("moving the bills of the selected types"), error);
        showToast(translate(QStringLiteral("迁移失败")));
        co_return;
    }
    afterBatchWrite();
    // `moved` goes in twice: as a number, which can decide the wording, and as the text that is
    // filled in.
    co_await showTipDialog(translate(QStringLiteral("迁移完成")),
                           translateCount(QStringLiteral("已迁移（%s）笔账单"), moved, {QString::number(moved)}), {});
}

QCoro::Task<> BillTypeManagerPage::batchDelete()
{
    QPointer<BillTypeManagerPage> self(this);
    if (selection_.tids.isEmpty()) {
        showToast(translate(QStringLiteral("请先选择要删除的分类")));
        co_return;
    }
    // Taken once, before the question, so the ids checked for bills are exactly the ids deleted
    // later, even if the stream changes the page while the dialog is open.
    const QList<qint64> selected = selection_.ordered(multiTypes());
    // Types with bills are refused as a whole: one such type among five selected stops all five,
    // and the user is told to move the bills first.
    if (BillTypeWrites::hasBills(selected)) {
        showToast(translate(QStringLiteral("选择的分类中有账单，请先迁移账单后再删除")));
        co_return;
    }
    AlertDialogOptions question;
    question.tipText = translate(QStringLiteral("如果删除的是一级分类，该一级分类未删除的二级分类将会变为一级分类"));
    if (!co_await confirmedOnPage(self, translate(QStringLiteral("删除")),
                                  translate(QStringLiteral("确定要删除这些分类吗？")), question))
        co_return;
    bool booksChanged = false;
    try {
        booksChanged = BillTypeWrites::deleteTypes(selected);
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleting the selected types"), error);
        showToast(translate(QStringLiteral("删除失败")));
        co_return;
    }
    afterBatchWrite();
    showToast(translate(QStringLiteral("删除成功")));
    if (booksChanged)
        showToast(translate(QStringLiteral("已自动取消关联的账本分类")));
}

QCoro::Task<> BillTypeManagerPage::batchDisable()
{
    QPointer<BillTypeManagerPage> self(this);
    if (selection_.tids.isEmpty()) {
        showToast(translate(QStringLiteral("请先选择要停用的分类")));
        co_return;
    }
    AlertDialogOptions question;
    question.tipText = translate(QStringLiteral("如果停用的是一级分类，此一级分类下的二级分类也将会被停用"));
    if (!co_await confirmedOnPage(self, translate(QStringLiteral("停用")),
                                  translate(QStringLiteral("确定要停用这些分类吗？")), question))
        co_return;
    try {
        BillTypeWrites::disableTypes(selection_.ordered(multiTypes()));
    } catch (const std::exception &error) {
        logError(QStringLiteral("disabling the selected types"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    afterBatchWrite();
    co_await showTipDialog(translate(QStringLiteral("提示")),
                           translate(QStringLiteral("已操作完成，可在分类管理页面的底部进入恢复已停用的分类")), {});
}

// Offers the further batch actions that moreEntries() allows for the present selection and carries
// out the chosen one. One try block covers the branches, so a failing write ends in the same log
// entry and toast and leaves the selection in place.
QCoro::Task<> BillTypeManagerPage::batchMore()
{
    QPointer<BillTypeManagerPage> self(this);
    const QStringList entries
        = BillTypeLists::moreEntries(selection_, [](qint64 tid) { return BillTypeManager::instance().typeOfTid(tid); });
    QVariantList items;
    for (const QString &entry : entries) {
        // The title is translated but the value stays the source text. The comparisons below
        // therefore work in whatever language the sheet is shown, provided they use the same texts
        // as moreEntries().
        QVariantMap item {{QStringLiteral("title"), translate(entry)}, {QStringLiteral("value"), entry}};
        if (entry == QLatin1String("删除所有未使用的分类"))
            item.insert(QStringLiteral("color"), AppTheme::googleRed());
        items.append(item);
    }
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, QVariant(), items);
    if (!self || !chosen)
        co_return;
    const QString entry = chosen->toString();
    // Fixed before the further dialogs, so the action applies to what was selected when it was
    // chosen. `tops` is gathered at the same moment, from enabled types whose father is unset or
    // below 1.
    const QList<qint64> selected = selection_.ordered(multiTypes());
    QList<BillTypeBean> tops;
    for (const BillTypeBean &type : multiTypes()) {
        if (!type.fatherTid || *type.fatherTid < 1)
            tops.append(type);
    }
    try {
        if (entry == QLatin1String("改为二级分类")) {
            AlertDialogOptions question;
            question.tipText = translate(QStringLiteral("更改后，他们下面的二级分类将会变成一级分类"));
            if (!co_await confirmedOnPage(self, translate(QStringLiteral("改为二级分类")),
                                          translate(QStringLiteral("确定要将这些一级分类改为二级分类吗？")), question))
                co_return;
            // A selected type cannot take the others: it moves itself.
            tops.removeIf([&](const BillTypeBean &type) { return type.tid && selected.contains(*type.tid); });
            const std::optional<qint64> target
                = co_await chosenTop(this, translate(QStringLiteral("要将分类移至哪个一级分类下面？")), tops);
            if (!self || !target)
                co_return;
            BillTypeWrites::makeSubTypes(selected, *target);
            afterBatchWrite();
            showToast(translate(QStringLiteral("操作成功")));
        } else if (entry == QLatin1String("改为一级分类")) {
            if (!co_await confirmedOnPage(self, translate(QStringLiteral("改为一级分类")),
                                          translate(QStringLiteral("确定要将这些二级分类改为一级分类吗？"))))
                co_return;
            BillTypeWrites::makeTopTypes(selected);
            afterBatchWrite();
            showToast(translate(QStringLiteral("操作成功")));
        } else if (entry == QLatin1String("移至其他一级分类")) {
            const std::optional<qint64> target
                = co_await chosenTop(this, translate(QStringLiteral("要将二级分类移至哪个一级分类下面？")), tops);
            if (!self || !target)
                co_return;
            BillTypeWrites::moveToParent(selected, *target);
            afterBatchWrite();
            showToast(translate(QStringLiteral("操作成功")));
        } else if (entry == QLatin1String("删除所有未使用的分类")) {
            if (!co_await confirmedOnPage(
                    self, translate(QStringLiteral("删除")),
                    translate(QStringLiteral("确定要删除所有未使用中的分类（包括当前未选中、已停用的分类）吗？"))))
                co_return;
            // Takes no ids: unlike the other actions it is not limited to the selection, which is
            // why its question says so and its entry is red.
            BillTypeWrites::deleteUnused();
            afterBatchWrite();
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("the batch action ") + entry, error);
        showToast(translate(QStringLiteral("操作失败")));
    }
}

// Plans the introduction tour at most once in the page's life, however often the page is hidden
// and shown again.
void BillTypeManagerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (tourScheduled_)
        return;
    tourScheduled_ = true;
    const KeyValueStore &store = KeyValueStore::instance();
    // The tour is skipped only when the key holds false, which advanceTour() writes after the last
    // bubble. A missing key or a stored true lets it run.
    if (store.hasData(QString::fromLatin1(kIntroKey)) && !store.readBool(QString::fromLatin1(kIntroKey)))
        return;
    QPointer<BillTypeManagerPage> self(this);
    TimerSource::current().start(std::chrono::milliseconds(kIntroDelayMs), this, [self] {
        // The delay leaves time for the page to be closed or covered, and bubbles pointing at
        // hidden buttons would make no sense.
        if (self && self->isVisible())
            self->startTour();
    });
}

void BillTypeManagerPage::startTour()
{
    // advanceTour() counts up before it shows anything, so starting from -1 brings up step 0.
    tourStep_ = -1;
    advanceTour();
}

QString BillTypeManagerPage::tourText() const
{
    if (!tourBubble_)
        return {};
    const QLabel *label = tourBubble_->findChild<QLabel *>();
    return label ? label->text() : QString();
}

// Closes the bubble on show and opens the next one, or ends the tour. The texts and `anchors` are
// matched by position: add button, batch button, book link button.
void BillTypeManagerPage::advanceTour()
{
    static const QStringList texts {QStringLiteral("点击可以添加一级分类"), QStringLiteral("点击这里批量编辑分类"),
                                    QStringLiteral("点击这里将分类与账本进行关联，实现账本分类独立效果")};
    if (tourBubble_) {
        QWidget *old = tourBubble_;
        // The member is cleared before closing, so nothing called from close() can find the old
        // bubble through it.
        tourBubble_ = nullptr;
        if (auto *bubble = qobject_cast<TipBubble *>(old))
            bubble->close();
    }
    ++tourStep_;
    QWidget *anchors[] = {addButton_, batchButton_, bookLinkButton_};
    // Tested before the two lists are indexed, as they have entries 0 to 2 only. Only here is the
    // tour marked as seen, so one broken off earlier runs again with the next page.
    if (tourStep_ >= 3) {
        tourStep_ = -1;
        KeyValueStore::instance().write(QString::fromLatin1(kIntroKey), false);
        return;
    }
    QLabel *text = PageKit::text(translate(texts.at(tourStep_)),
                                 PageKit::TextLook {.size = 13,
                                                    .weight = QFont::Normal,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignLeft,
                                                    .wrap = true});
    text->setMaximumWidth(220);
    TipBubbleOptions options;
    // The add button stands in the bottom bar and the other two in the title bar, hence the
    // different direction for step 0.
    options.direction = tourStep_ == 0 ? TipBubbleDirection::up : TipBubbleDirection::down;
    // The tour never swallows a click meant for the page.
    options.passesClicks = true;
    TipBubble *bubble = TipBubble::open(anchors[tourStep_], text, options);
    // If no bubble could be opened, the tour goes straight on to the next step. This cannot go on
    // forever, as the step rises each time and 3 ends it.
    if (!bubble) {
        advanceTour();
        return;
    }
    tourBubble_ = bubble;
    // The user closing a bubble leads on to the next one.
    connect(bubble, &QObject::destroyed, this, [this, step = tourStep_] {
        if (tourStep_ == step)
            advanceTour();
    });
}

// In batch mode Escape only leaves that mode. Returning without calling the base class keeps the
// event accepted, so the same key press does not reach a parent, which might close the page. Other
// keys go on as usual.
void BillTypeManagerPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && batchMode_) {
        leaveBatchMode();
        return;
    }
    QWidget::keyPressEvent(event);
}

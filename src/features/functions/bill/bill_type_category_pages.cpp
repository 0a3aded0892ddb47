/*
 * Builds the pages that manage bill categories (those linked to one book, the disabled ones, the
 * system ones) and the dialogs that host them. Each page redraws from the data it holds in
 * rebuild(), so its map of widgets by type id is valid only until the next rebuild. Changes are
 * written through BookManager and BillTypeManager or by the edit and delete dialogs, and listeners
 * set in the constructors redraw when new lists arrive. In all of it kind 1 is income and 2 is
 * expense, with tab 0 showing kind 2 and tab 1 showing kind 1.
 */
#include "features/functions/bill/bill_type_category_pages.h"

#include "features/functions/book/book_type_choose_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/bill/bill_type_bills_move_dialog.h"
#include "features/functions/bill/book_type_subset.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_menu.h"
#include "widgets/dialogs/bill_type_edit_dialog.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/reorder_feedback.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace {

// Shared by the tips of the disabled types page and the system types page, which therefore use the
// same dismiss key.
const QString kUnlinkTipKey = QStringLiteral("bill_unlink_type_page_Tip");

// Any value other than 1 reads as expense, the same rule the page constructors and setKind() use
// to normalise a kind.
QString categoryKindName(qint64 kind)
{
    return translate(kind == 1 ? QStringLiteral("收入") : QStringLiteral("支出"));
}

// The order of the segments, 2 before 1, matches the tab order of the pages, where index 0 is
// expense. Changing one without the other would make the switch and the tabs run in opposite
// directions.
ZySlidingControl *categoryKindSwitch(qint64 kind, std::function<void(qint64)> onKind)
{
    ZySlidingControlOptions options;
    options.fixedWidth = 80;
    return ZySlidingControl::create<qint64>(
        kind, [onKind = std::move(onKind)](const qint64 &value) { onKind(value); },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, options);
}

// A focusable tap target painted as a type (icon over name), a pill (icon
// beside name) or the dashed add cell. Enter and Space tap it; Alt with an
// arrow asks its list to move it.
class CategoryTypeView : public FocusTapTarget
{
public:
    // cell and pill dereference the type when painting and must be given one; add is the look that
    // works without it and shows "添加" as its name.
    enum class Look { cell, pill, add };

    // The size is fixed from outside, because a pill's width depends on its text and has to be
    // worked out with pillWidth() before the view is made. An empty onTap is passed for cells that
    // can be moved but have no tap action.
    CategoryTypeView(Look look, std::optional<BillTypeBean> type, QSize size, std::function<void()> onTap)
        : FocusTapTarget(std::move(onTap))
        , look_(look)
        , type_(std::move(type))
    {
        setFixedSize(size);
    }

    void setIconSize(double size) { iconSize_ = size; }
    void setNameSize(int size) { nameSize_ = size; }
    void setSelected(bool selected) { selected_ = selected; }
    // The small red "使用中" behind the name of a pill.
    void setInUseMark(bool mark) { inUse_ = mark; }

    // Must use the same measures as the pill branch of paintContent(). The sum is left margin 8,
    // icon 16, gap 4, name, right margin 10; the mark adds a gap of 4, its text and 8 of padding.
    // With a name 30 wide and a mark text 30 wide, the pill is 68 without the mark and 110 with
    // it.
    static int pillWidth(const BillTypeBean &type, bool inUse, const QFont &base)
    {
        QFont font = base;
        font.setPixelSize(14);
        int width = 8 + 16 + 4 + QFontMetrics(font).horizontalAdvance(type.shortname()) + 10;
        if (inUse) {
            font.setPixelSize(10);
            width += 4 + QFontMetrics(font).horizontalAdvance(translate(QStringLiteral("使用中"))) + 8;
        }
        return width;
    }

protected:
    void paintContent(QPainter &painter) override
    {
        QFont font = this->font();
        if (look_ == Look::pill) {
            QColor fill = ZyContextExtensions::buttonBackground(this);
            if (selected_) {
                fill = ZyContextExtensions::color87(this);
                fill.setAlphaF(0.15);
            }
            // Half the height as radius gives fully round ends at any pill height.
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            BillTypeIconOptions look;
            look.type = *type_;
            look.size = 16;
            const QRectF iconBox(8, (height() - 16) / 2.0, 16, 16);
            BillTypeIcon::paintIcon(painter, iconBox, look, this);
            font.setPixelSize(14);
            font.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
            painter.setFont(font);
            painter.setPen(ZyContextExtensions::color87(this));
            const int nameWidth = QFontMetrics(font).horizontalAdvance(type_->shortname());
            // The name starts at 28, which is the 8 margin, the 16 icon and the 4 gap counted in
            // pillWidth(). The box is 2 wider than the measured text to leave room for rounding.
            painter.drawText(QRectF(28, 0, nameWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                             type_->shortname());
            if (inUse_)
                paintInUse(painter, QPointF(28 + nameWidth + 4, height() / 2.0), 10);
        } else {
            // The icon is centred 4 below the top edge and the name starts 3 below the icon. In a
            // cell of 54 by 56 with the default 24 icon, the icon covers y 4 to 28 and the name
            // gets the space from 31 down. A larger icon size therefore takes room from the name
            // unless the cell grows too.
            const QRectF iconBox((width() - iconSize_) / 2, 4, iconSize_, iconSize_);
            if (look_ == Look::add) {
                TypeListParts::paintAddCircle(painter, iconBox, this);
            } else {
                BillTypeIconOptions look;
                look.type = *type_;
                look.size = iconSize_;
                BillTypeIcon::paintIcon(painter, iconBox, look, this);
            }
            font.setPixelSize(nameSize_);
            painter.setFont(font);
            painter.setPen(ZyContextExtensions::color87(this));
            const QString name = type_ ? type_->shortname() : translate(QStringLiteral("添加"));
            const QRectF textBox(0, iconBox.bottom() + 3, width(), height() - iconBox.bottom() - 3);
            // A name wider than the cell is cut with an ellipsis at the right, so it cannot run
            // into the neighbouring cell.
            painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop,
                             QFontMetrics(font).elidedText(name, Qt::ElideRight, width()));
        }
    }

    // leftCentre is the middle of the mark's left edge, so the caller needs no knowledge of the
    // mark's height. The 8 added to the text width is the padding that pillWidth() reserves; the
    // two must change together.
    void paintInUse(QPainter &painter, const QPointF &leftCentre, int size)
    {
        QFont font = this->font();
        font.setPixelSize(size);
        const QString text = translate(QStringLiteral("使用中"));
        const QFontMetrics metrics(font);
        const QRectF pill(leftCentre.x(), leftCentre.y() - metrics.height() / 2.0 - 1,
                          metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::googleRed());
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setFont(font);
        painter.setPen(AppTheme::nearlyWhite());
        painter.drawText(pill, Qt::AlignCenter, text);
    }

private:
    Look look_;
    std::optional<BillTypeBean> type_;
    double iconSize_ = 24;
    int nameSize_ = 12;
    bool selected_ = false;
    bool inUse_ = false;
};

// Two columns; each card goes under the shorter one.
QWidget *masonryOf(const QList<QWidget *> &cards)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 8, 6, 20);
    row->setSpacing(6);
    // Both columns get the same stretch, so they share the width equally and differ only in
    // height.
    QVBoxLayout *columns[2] = {new QVBoxLayout, new QVBoxLayout};
    int heights[2] = {0, 0};
    for (QVBoxLayout *column : columns) {
        column->setSpacing(6);
        row->addLayout(column, 1);
    }
    for (QWidget *card : cards) {
        // A tie goes to the left column. With cards 100, 60 and 50 high, the first goes left (106
        // with the gap), the second right (66) and the third right again, because 106 is more than
        // 66. The heights come from size hints, as nothing has been laid out yet.
        const int shorter = heights[0] <= heights[1] ? 0 : 1;
        columns[shorter]->addWidget(card);
        heights[shorter] += card->sizeHint().height() + 6;
    }
    // The stretch at the end keeps the cards at the top when one column is shorter than the other.
    for (QVBoxLayout *column : columns)
        column->addStretch();
    return box;
}

} // namespace

// ---------------------------------------------------------------------------
// The book's categories

BillTypeBookManagerPage::BillTypeBookManagerPage(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , kind_(inputs_.kind == 1 ? 1 : 2)
{
    setObjectName(QStringLiteral("BillTypeBookManagerPage"));
    // Without a book id in the inputs the page starts on the book that is current at this moment;
    // it does not follow later changes of the current book.
    book_ = BookTypeSubset::resolveBook(inputs_.bookId.value_or(DataCenter::instance().currentBookId().get()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The switch and the menu are made only together with the title bar. A host that hides the bar
    // brings its own and is kept in step through onKind and onBook, which is why setKind() and
    // setBookId() test for the inner ones first.
    if (!inputs_.hideTitleBar) {
        auto *bar = new QWidget;
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(8, 6, 8, 6);
        if (!inputs_.hideBack)
            row->addWidget(new ZyBackButton([this] { zyPopRoute(this); }));
        row->addStretch();
        kindSwitch_ = categoryKindSwitch(kind_, [this](qint64 kind) { setKind(kind); });
        row->addWidget(kindSwitch_);
        row->addStretch();
        BookMenuOptions menu;
        menu.book = book_;
        menu.chooseType = ChooseType::local;
        menu.onChoose = [this](const BillBookBean &book) { setBookId(book.bid.value_or(1)); };
        bookMenu_ = new BookMenu(menu);
        row->addWidget(bookMenu_);
        column->addWidget(bar);
    }
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("bill_type_book_manager_page");
    column->addWidget(new TipView(translate(QStringLiteral("长按分类图标排序，通过重新选取分类进行删除")), tip));
    tabs_ = TypeListParts::kindTabs(areas_, kind_);
    column->addWidget(tabs_, 1);
    ZyBottomActionsOptions actions;
    // The cancel slot of the bottom bar carries a real action here: it drops the book's own
    // selection.
    actions.cancelText = translate(QStringLiteral("使用全部分类"));
    actions.onCancel = [this] { useAllTypes(); };
    auto *bottom = new ZyBottomActions(
        translate(QStringLiteral("从分类库中选取")), [this] { onChooseBillTypes(); }, actions);
    bottom->setObjectName(QStringLiteral("BookTypeBottomActions"));
    column->addWidget(bottom);

    // Swaps in the fresh copy of the shown book, so that edits made elsewhere are not overwritten
    // by a later save from a stale one. When the book is not in the list, the last known copy
    // stays. The host is told and the rows are redrawn in either case.
    BookManager::instance().observableBooks().listen(this, [this](const QList<BillBookBean> &books) {
        for (const BillBookBean &book : books) {
            if (book.bid == book_.bid) {
                book_ = book;
                break;
            }
        }
        if (inputs_.onBook)
            inputs_.onBook(book_);
        rebuild();
    });
    // The rows show names, icons and sub type counts taken at build time, so a change of the types
    // needs a redraw even if the book stays the same.
    BillTypeManager::instance().observableTypes().listen(this, [this](const QList<BillTypeBean> &) { rebuild(); });
    rebuild();
}

// Tab, switch and host can each show the kind, so all are set from here. The early return for an
// unchanged kind ends the round: a switch that reports back the value it was just given changes
// nothing.
void BillTypeBookManagerPage::setKind(qint64 kind)
{
    kind = kind == 1 ? 1 : 2;
    if (kind == kind_)
        return;
    kind_ = kind;
    tabs_->setCurrentIndex(kind_ == 1 ? 1 : 0);
    if (kindSwitch_)
        kindSwitch_->setValue(QVariant::fromValue(kind_));
    if (inputs_.onKind)
        inputs_.onKind(kind_);
    // Needed although both tabs are already built, because top rows are registered for dragging in
    // the shown tab only.
    rebuild();
}

// Runs in full even for the same id, which also re-reads the book.
void BillTypeBookManagerPage::setBookId(qint64 bookId)
{
    book_ = BookTypeSubset::resolveBook(bookId);
    if (auto *menu = qobject_cast<BookMenu *>(bookMenu_))
        menu->setBook(book_);
    if (inputs_.onBook)
        inputs_.onBook(book_);
    rebuild();
}

// Computed from book_ at each call and not cached, so the indices used for reordering fit the book
// as it is now.
QList<BillTypeBean> BillTypeBookManagerPage::topEntries(qint64 kind) const
{
    return BookRecords::fatherTypes(book_, kind);
}

// Open rows are remembered by type id, not by widget, which lets them stay open across rebuilds
// and book changes.
void BillTypeBookManagerPage::setExpanded(qint64 tid, bool open)
{
    if (open)
        expanded_.insert(tid);
    else
        expanded_.remove(tid);
    rebuild();
}

void BillTypeBookManagerPage::rebuild()
{
    // The maps point at widgets that the replacement below discards. They are emptied first and
    // refilled by buildRow().
    rows_.clear();
    cells_.clear();
    addCells_.clear();
    for (int tab = 0; tab < 2; ++tab)
        TypeListParts::replaceAreaContent(areas_[tab], buildTab(tab == 0 ? 2 : 1));
    // A keyboard move stores the moved type's id here, because the view that had the focus is
    // replaced by the rebuild. Giving the focus to the new view lets the user press Alt with an
    // arrow repeatedly. A sub type cell is preferred over a row with the same id, and the wish is
    // dropped after one use.
    if (focusTid_) {
        const qint64 tid = *focusTid_;
        focusTid_.reset();
        if (QWidget *target = cells_.value(tid) ? cells_.value(tid) : rows_.value(tid))
            target->setFocus();
    }
}

QWidget *BillTypeBookManagerPage::buildTab(qint64 kind)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 20);
    column->setSpacing(8);
    const QList<BillTypeBean> tops = topEntries(kind);
    if (tops.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("没有关联%s分类\n使用该账本记账时会显示全部的分类"))
                          .replace(QStringLiteral("%s"), categoryKindName(kind));
        column->addWidget(new EmptyView(empty));
    }
    auto *drag = new ReorderDrag(content, [this](int from, int to) { reorderTop(from, to); });
    for (const BillTypeBean &type : tops) {
        QWidget *card = buildRow(type, kind);
        column->addWidget(card);
        // reorderTop() works on kind_, so rows of the hidden tab must not feed it their indices.
        // The drag item is the header that buildRow() has just put into rows_, not the whole card,
        // so an open panel is not part of the handle.
        if (kind == kind_)
            drag->addItem(rows_.value(type.tid.value_or(0)));
    }
    column->addStretch();
    return content;
}

QWidget *BillTypeBookManagerPage::buildRow(const BillTypeBean &type, qint64 kind)
{
    const qint64 tid = type.tid.value_or(0);
    // A sub type can stand among the top entries. It counts as one when its father id is at least
    // 1 and is not its own id: type 12 under father 5 is a sub type, type 5 with father 5 is not.
    // Such a row gets a mark, no children and no expanding.
    const bool isSub = type.fatherTid && *type.fatherTid >= 1 && type.fatherTid != type.tid;
    const QList<BillTypeBean> subs = isSub ? QList<BillTypeBean>() : BookRecords::sonTypes(book_, kind, tid);
    auto *card = new RoundedCardPanel;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(0);
    auto *header = new FocusTapTarget([this, tid, isSub] {
        if (!isSub)
            setExpanded(tid, !isExpanded(tid));
    });
    header->setMinimumHeight(50);
    // The position is looked up by id when the key is pressed, in the list of the shown kind.
    // focusTid_ has to be set before reorderTop(), since the rebuild that reads it happens inside
    // that call. A step past either end is caught by the clamp there.
    header->setOnMove([this, tid](int step) {
        const QList<BillTypeBean> list = topEntries(kind_);
        for (int index = 0; index < list.size(); ++index) {
            if (list.at(index).tid == tid) {
                focusTid_ = tid;
                reorderTop(index, index + step);
                return;
            }
        }
    });
    header->setObjectName(QStringLiteral("BookTypeRow_%1").arg(tid));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(
        new ZyIconView(expanded_.contains(tid) && !isSub ? AppIcon::keyboardArrowDown : AppIcon::chevronRight, 20,
                       ZyContextExtensions::color54));
    QLabel *name = TypeListParts::addIconAndName(row, type, this);
    row->addWidget(name);
    if (isSub) {
        QLabel *mark = PageKit::text(translate(QStringLiteral("  (二级分类)")),
                                     PageKit::TextLook {.size = 12,
                                                        .weight = QFont::Normal,
                                                        .color = ZyContextExtensions::color38,
                                                        .alignment = Qt::AlignLeft,
                                                        .wrap = true});
        mark->setObjectName(QStringLiteral("BookTypeSubMark"));
        row->addWidget(mark);
    }
    row->addStretch();
    if (!subs.isEmpty())
        row->addWidget(PageKit::text(QString::number(subs.size()),
                                     PageKit::TextLook {.size = 13,
                                                        .weight = QFont::Normal,
                                                        .color = ZyContextExtensions::color54,
                                                        .alignment = Qt::AlignRight,
                                                        .wrap = true}));
    column->addWidget(header);
    // The header is registered, not the card, as it is the part that takes focus and is dragged.
    rows_.insert(tid, header);
    // The panel is built only while the row is open, so cells_ and addCells_ hold nothing for
    // closed rows.
    if (!isSub && expanded_.contains(tid)) {
        auto *panel = new QWidget;
        auto *wrap = new WrapLayout(panel, 0, 6);
        wrap->setContentsMargins(8, 4, 8, 8);
        auto *drag = new ReorderDrag(panel, [this, tid](int from, int to) { reorderSub(tid, from, to); });
        for (int index = 0; index < subs.size(); ++index) {
            const qint64 subTid = subs.at(index).tid.value_or(0);
            auto *cell = new CategoryTypeView(CategoryTypeView::Look::cell, subs.at(index), QSize(54, 56), {});
            cell->setObjectName(QStringLiteral("BookTypeCell_%1").arg(subTid));
            // The index may be captured here because a saved reorder rebuilds the cells, and the
            // new ones capture their new places.
            cell->setOnMove([this, tid, index, subTid](int step) {
                focusTid_ = subTid;
                reorderSub(tid, index, index + step);
            });
            wrap->addWidget(cell);
            drag->addItem(cell);
            cells_.insert(subTid, cell);
        }
        // A copy, since the tap comes long after the list this reference points into is gone.
        BillTypeBean parent = type;
        auto *add = new CategoryTypeView(CategoryTypeView::Look::add, std::nullopt, QSize(54, 56),
                                         [this, parent] { onAddType(parent); });
        add->setObjectName(QStringLiteral("BookTypeAddCell_%1").arg(tid));
        wrap->addWidget(add);
        // The add cell takes part in dragging as the last item, at index subs.size(). reorderSub()
        // relies on this to recognise it.
        drag->addItem(add);
        addCells_.insert(tid, add);
        column->addWidget(panel);
    }
    return card;
}

// Stores the new list and keeps the book as BookManager returns it, so the following edits start
// from the stored state. book_ itself is untouched until the update has returned.
void BillTypeBookManagerPage::save(const QString &types)
{
    BillBookBean book = book_;
    book.types = types;
    book_ = BookManager::instance().updateBillBook(book);
    rebuild();
}

// Moves one top entry of the shown kind. A book with no list of its own, null or empty, uses all
// types, so there is no order to store in it and the user is pointed to the general settings. Up
// to save() nothing is awaited on the normal path, so the caller's indices still fit.
QCoro::Task<> BillTypeBookManagerPage::reorderTop(int from, int to)
{
    SoundManager::instance().play();
    if (!book_.types || book_.types->isEmpty()) {
        co_await showTipDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral("当前使用的是全部分类，没有账本分类关联，请在【记账设置-分类】中排序。")), {});
        co_return;
    }
    QList<BillTypeBean> tops = topEntries(kind_);
    if (from < 0 || from >= tops.size())
        co_return;
    // The target is clamped, so a move beyond the end is harmless to the list: with 4 entries,
    // moving the last one down gives to = 4, which becomes 3 and leaves the order as it was.
    tops.move(from, std::clamp(to, 0, int(tops.size()) - 1));
    // The full order of ids is handed over, not just the move, and BookTypeSubset turns it into
    // the new stored string.
    QList<qint64> order;
    for (const BillTypeBean &type : std::as_const(tops))
        order.append(type.tid.value_or(0));
    save(BookTypeSubset::reorderTop(book_, kind_, order));
}

QCoro::Task<> BillTypeBookManagerPage::reorderSub(qint64 parent, int from, int to)
{
    SoundManager::instance().play();
    QList<BillTypeBean> subs = BookRecords::sonTypes(book_, kind_, parent);
    // An index at or past the end can only be the add cell, which sits behind the sub types. This
    // is tested before the rule on books without a list, so dragging that cell gets its own
    // message in both cases.
    if (from >= subs.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        co_return;
    }
    if (!book_.types || book_.types->isEmpty()) {
        co_await showTipDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral("当前使用的是全部分类，没有账本分类关联，请在【记账设置-分类】中排序。")), {});
        co_return;
    }
    if (from < 0 || to < 0)
        co_return;
    // Dropping a sub type on the add cell gives to = subs.size(), which the clamp turns into the
    // last real place: with 3 sub types, 3 becomes 2. A negative target, such as Alt with an arrow
    // on the first cell, has already returned above.
    subs.move(from, std::clamp(to, 0, int(subs.size()) - 1));
    QList<qint64> order;
    for (const BillTypeBean &type : std::as_const(subs))
        order.append(type.tid.value_or(0));
    save(BookTypeSubset::reorderSub(book_, parent, order));
}

QCoro::Task<> BillTypeBookManagerPage::onChooseBillTypes()
{
    QPointer<BillTypeBookManagerPage> self(this);
    // The sheet gets the stored list and the shown kind; a dismissed sheet returns none and
    // changes nothing.
    const std::optional<QString> chosen = co_await BookTypeChooseSheet::show(this, book_.types, kind_);
    if (!self || !chosen)
        co_return;
    // Copied after the wait, so that a book refreshed by the listener while the sheet was open is
    // the one that gets edited.
    BillBookBean book = book_;
    // The sheet was opened for one kind, so its answer is merged into the book's list for that
    // kind instead of taking the place of the whole list.
    book.types = BookTypeSubset::mergeChoice(book_, kind_, *chosen);
    book_ = BookManager::instance().updateBillBook(book);
    rebuild();
}

QCoro::Task<> BillTypeBookManagerPage::useAllTypes()
{
    QPointer<BillTypeBookManagerPage> self(this);
    // No list at all already means that all types are used, so there is nothing to ask or to
    // write.
    if (!book_.types)
        co_return;
    const std::optional<bool> sure = co_await showAlertDialog(translate(QStringLiteral("提示")),
                                                              translate(QStringLiteral("确定要使用全部分类吗？")));
    if (!self)
        co_return;
    if (sure != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    BillBookBean book = book_;
    // Cleared to no value and not to an empty string, which is the state the test at the start of
    // this method recognises as already reset.
    book.types.reset();
    book_ = BookManager::instance().updateBillBook(book);
    rebuild();
    // The members are not used after this last wait, so no further test of self is needed.
    co_await showTipDialog(translate(QStringLiteral("提示")),
                           translate(QStringLiteral("账本分类已重置，记账时使用该账本会显示全部的分类")), {});
}

// Offers a new sub type under the given parent, with the book's id passed along. There is no
// rebuild here: the listeners on types and books redraw the page when the managers report a
// change.
QCoro::Task<> BillTypeBookManagerPage::onAddType(BillTypeBean parent)
{
    BillTypeEditArgs args;
    args.income = kind_;
    args.father = parent;
    args.bid = book_.bid;
    co_await BillTypeEditDialog::show(this, args);
}

// ---------------------------------------------------------------------------
// The disabled types

BillUnlinkTypePage::BillUnlinkTypePage(qint64 kind, std::function<void(qint64)> onKind, QWidget *parent)
    : QWidget(parent)
    , kind_(kind == 1 ? 1 : 2)
    , onKind_(std::move(onKind))
    , types_(BillTypeManager::instance().types())
{
    setObjectName(QStringLiteral("BillUnlinkTypePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TipViewOptions tip;
    tip.dismissKey = kUnlinkTipKey;
    column->addWidget(new TipView(translate(QStringLiteral("点击分类图标可恢复使用或永久删除")), tip));
    tabs_ = TypeListParts::kindTabs(areas_, kind_);
    column->addWidget(tabs_, 1);
    // Later lists arrive through setTypes(). types_ was filled in the initialiser, so the first
    // rebuild() below does not depend on the stream having delivered anything.
    typesSubscription_ = BillTypeManager::instance().typesStream();
    typesSubscription_->listen(this, [this](const QList<BillTypeBean> &types) { setTypes(types); });
    rebuild();
}

// Works like the other page's setKind(): an unchanged kind ends the call, so page and switch
// cannot keep setting each other.
void BillUnlinkTypePage::setKind(qint64 kind)
{
    kind = kind == 1 ? 1 : 2;
    if (kind == kind_)
        return;
    kind_ = kind;
    tabs_->setCurrentIndex(kind_ == 1 ? 1 : 0);
    if (onKind_)
        onKind_(kind_);
    // views_ holds the views of the shown kind alone, so it has to be collected anew when the kind
    // changes.
    rebuild();
}

QList<BillTypeLists::DisabledTypeGroup> BillUnlinkTypePage::groups(qint64 kind) const
{
    // The lookup by id goes to the manager and not to types_, which lets a group's head be found
    // independently of the list passed in.
    return BillTypeLists::disabledGroups(types_, kind,
                                         [](qint64 tid) { return BillTypeManager::instance().typeOf(tid); });
}

void BillUnlinkTypePage::setTypes(QList<BillTypeBean> types)
{
    types_ = std::move(types);
    rebuild();
}

void BillUnlinkTypePage::rebuild()
{
    // The views die with the old tab contents, so the map is emptied before anything is replaced.
    views_.clear();
    for (int tab = 0; tab < 2; ++tab)
        TypeListParts::replaceAreaContent(areas_[tab], buildTab(tab == 0 ? 2 : 1));
}

QWidget *BillUnlinkTypePage::buildTab(qint64 kind)
{
    const QList<BillTypeLists::DisabledTypeGroup> found = groups(kind);
    if (found.isEmpty())
        return new EmptyView;
    QList<QWidget *> cards;
    for (const BillTypeLists::DisabledTypeGroup &group : found) {
        QWidget *card = buildGroupCard(group);
        // buildGroupCard() registers its views regardless of the kind, and those of the hidden tab
        // are taken out again here. The ancestor test works because the layouts have already made
        // the views descendants of the card.
        if (kind != kind_) {
            // Only the shown kind's views are reachable by id.
            for (auto it = views_.begin(); it != views_.end();) {
                if (it.value() && card->isAncestorOf(it.value()))
                    it = views_.erase(it);
                else
                    ++it;
            }
        }
        cards.append(card);
    }
    return masonryOf(cards);
}

QWidget *BillUnlinkTypePage::buildGroupCard(const BillTypeLists::DisabledTypeGroup &group)
{
    auto *card = new RoundedCardPanel;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    // A copy for the tap handler, which outlives the group list that is local to buildTab().
    const BillTypeBean head = group.head;
    const qint64 headTid = head.tid.value_or(0);
    auto *headRow = new QWidget;
    auto *row = new QHBoxLayout(headRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    BillTypeIconOptions look;
    look.type = head;
    look.size = 20;
    look.decoration = 2;
    // With no type selected the comparison is false, so no head is highlighted.
    look.selected = selectedTid_ == headTid;
    row->addWidget(new BillTypeIcon(look));
    QLabel *name = PageKit::text(head.shortname(),
                                 PageKit::TextLook {.size = 15,
                                                    .weight = QFont::DemiBold,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignLeft,
                                                    .wrap = true});
    name->setWordWrap(false);
    row->addWidget(name, 1);
    // A head still in use appears here because of its disabled sub types; the mark tells it apart
    // from a head that is disabled itself.
    if (!group.headDisabled) {
        QLabel *inUse = PageKit::text(translate(QStringLiteral("使用中")),
                                      PageKit::TextLook {.size = 11,
                                                         .weight = QFont::Normal,
                                                         .color = AppTheme::nearlyWhite(),
                                                         .alignment = Qt::AlignCenter,
                                                         .wrap = true});
        inUse->setObjectName(QStringLiteral("UnlinkInUse"));
        inUse->setStyleSheet(
            QStringLiteral("background:%1;border-radius:7px;padding:0 6px;").arg(AppTheme::googleRed().name()));
        row->addWidget(inUse);
    }
    auto *headTap = new ZyGestureDetector(headRow, [this, head] { onTypeTap(head); });
    headTap->setObjectName(QStringLiteral("UnlinkHead_%1").arg(headTid));
    headTap->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(headTap);
    views_.insert(headTid, headTap);
    if (!group.subTypes.isEmpty()) {
        auto *pills = new QWidget;
        auto *wrap = new WrapLayout(pills, 4, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const BillTypeLists::DisabledSubType &sub : group.subTypes) {
            // The mark goes to the exception in a group. Under a disabled head, a sub type that is
            // not disabled is marked; under a head in use no pill is, since the head already
            // carries the mark.
            const bool inUse = group.headDisabled && !sub.disabled;
            const BillTypeBean type = sub.type;
            auto *pill = new CategoryTypeView(CategoryTypeView::Look::pill, type,
                                              QSize(CategoryTypeView::pillWidth(type, inUse, font()), 28),
                                              [this, type] { onTypeTap(type); });
            pill->setSelected(selectedTid_ == type.tid);
            pill->setInUseMark(inUse);
            pill->setObjectName(QStringLiteral("UnlinkPill_%1").arg(type.tid.value_or(0)));
            wrap->addWidget(pill);
            views_.insert(type.tid.value_or(0), pill);
        }
        column->addWidget(pills);
    }
    return card;
}

// Offers restore or permanent delete for a disabled type, and disable for one in use. The type is
// taken by value because the rebuild below replaces the view whose tap handler supplied it, while
// this coroutine goes on using it.
QCoro::Task<> BillUnlinkTypePage::onTypeTap(BillTypeBean type)
{
    QPointer<BillUnlinkTypePage> self(this);
    // A second tap on the highlighted type takes the highlight away, but the action sheet opens
    // all the same.
    selectedTid_ = selectedTid_ == type.tid ? std::nullopt : type.tid;
    rebuild();
    // Ends an action by clearing the highlight and redrawing. It tests self on its own, so it can
    // be called after any wait.
    const auto done = [self] {
        if (self) {
            self->selectedTid_.reset();
            self->rebuild();
        }
    };
    BillTypeManager &manager = BillTypeManager::instance();
    // del == 2 is the disabled state; restoring clears del to no value. The item values 1, 2 and 3
    // are only the keys by which the chosen action is recognised further down.
    if (type.del == 2) {
        const QVariantList items {
            QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("恢复"))}, {QStringLiteral("value"), 1}},
            QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("永久删除"))},
                         {QStringLiteral("value"), 2}}};
        const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, type.fullname(), items);
        if (!self)
            co_return;
        if (chosen && chosen->toInt() == 1) {
            // A father id below 1 means that there is no parent to look up.
            const std::optional<BillTypeBean> parent
                = type.fatherTid && *type.fatherTid >= 1 ? manager.typeOf(*type.fatherTid) : std::nullopt;
            // Restoring just the sub type would leave it in use under a disabled head. If sub type
            // 12 belongs to disabled type 5, both are restored or neither is. A type listed as its
            // own father is left out, as it would otherwise ask about itself.
            if (parent && parent->del == 2 && parent->tid != type.tid) {
                AlertDialogOptions buttons;
                buttons.okText = translate(QStringLiteral("恢复"));
                buttons.cancelText = translate(QStringLiteral("取消"));
                const std::optional<bool> sure = co_await showAlertDialog(
                    translate(QStringLiteral("恢复")),
                    translate(QStringLiteral("发现其一级分类也处于停用状态，将一起恢复，是否恢复？")), buttons);
                if (!self)
                    co_return;
                // Refusing ends here without done(), so nothing is written and the type keeps its
                // highlight.
                if (sure != true) {
                    showToast(translate(QStringLiteral("操作已取消，请重新再试")));
                    co_return;
                }
                BillTypeBean restored = *parent;
                restored.del.reset();
                // The parent is written before the sub type, so listeners do not see the restored
                // sub type under a parent that is still disabled.
                manager.updateTypes({restored});
            }
            type.del.reset();
            manager.updateTypes({type});
        } else if (chosen && chosen->toInt() == 2) {
            // The result is not needed: the delete shows its own messages, and the highlight is
            // cleared whether it went through or not.
            co_await actionBillTypeDelete(this, type);
            if (!self)
                co_return;
        }
        done();
        co_return;
    }
    const QVariantList items {
        QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("停用"))}, {QStringLiteral("value"), 3}}};
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, type.fullname(), items);
    if (!self)
        co_return;
    // A dismissed sheet skips this block and goes straight to done().
    if (chosen && chosen->toInt() == 3) {
        const bool carriedOut = co_await disableType(type);
        // A refusal inside disableType() has already been announced there, and the highlight
        // stays.
        if (!self || !carriedOut)
            co_return;
    }
    done();
}

// Disables one type, with its sub types if it is a top type. Returns false when the user refuses
// or the page is gone, and in both cases nothing has been written.
QCoro::Task<bool> BillUnlinkTypePage::disableType(BillTypeBean type)
{
    QPointer<BillUnlinkTypePage> self(this);
    BillTypeManager &manager = BillTypeManager::instance();
    // A sub type, or a type without an id to look up children by, concerns no other type and is
    // disabled without a question.
    if (!type.tid || !BillTypeLists::isTop(type)) {
        type.del = 2;
        manager.updateTypes({type});
        co_return true;
    }
    QList<BillTypeBean> subs = manager.subTypesOf(*type.tid);
    // System types stay in use even when their parent is disabled, and the type itself is dropped
    // so that it is not written twice. If type 5 had the children 5, 6 and a system type 7, only 6
    // would remain. With none left the question is skipped.
    subs.removeIf([&](const BillTypeBean &sub) { return BillTypeLists::isSystem(sub) || sub.tid == type.tid; });
    if (!subs.isEmpty()) {
        AlertDialogOptions buttons;
        buttons.okText = translate(QStringLiteral("停用"));
        buttons.cancelText = translate(QStringLiteral("取消"));
        const std::optional<bool> sure
            = co_await showAlertDialog(translate(QStringLiteral("停用")),
                                       translate(QStringLiteral("发现该分类下有二级分类，是否全部停用？")), buttons);
        if (!self)
            co_return false;
        if (sure != true) {
            showToast(translate(QStringLiteral("操作已取消，请重新再试")));
            co_return false;
        }
    }
    // Head and sub types go out in a single update, so the page is not redrawn with a group that
    // is half disabled.
    QList<BillTypeBean> changed {type};
    changed.append(subs);
    for (BillTypeBean &each : changed)
        each.del = 2;
    manager.updateTypes(changed);
    co_return true;
}

// ---------------------------------------------------------------------------
// The system types

namespace {

// A wrap of system-type buttons with the spacing rule of the page.
class SystemTypeRow : public QWidget
{
public:
    // The row takes the buttons as children and places them by hand in resizeEvent(); it has no
    // layout. Their size must already be fixed, as only their position is set here.
    SystemTypeRow(QList<QWidget *> buttons, QWidget *parent = nullptr)
        : QWidget(parent)
        , buttons_(std::move(buttons))
    {
        for (QWidget *button : buttons_)
            button->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

    // Without a layout QWidget would answer from the size policy, which does not ask for it here.
    // Saying yes makes the surrounding layout call heightForWidth() and reserve enough height for
    // the wrapped rows.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // At least one button per row, which also avoids a division by zero when the width is
        // smaller than a button.
        const int perRow = std::max(1, int(width / BillSystemTypePage::kButtonWidth));
        // Rounds up: 7 buttons with 3 per row give (7 + 2) / 3 = 3 rows, which need 3 * 62 + 2 *
        // 10 = 206. An empty row needs no height, as the gap count is kept from going below zero.
        const int rows = int((buttons_.size() + perRow - 1) / perRow);
        return rows * kRowHeight + std::max(0, rows - 1) * kRowGap;
    }
    // The height depends on the width, so the hint assumes a width of 400; the true height comes
    // from heightForWidth().
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Has to count the buttons per row exactly as heightForWidth() does, or the last row would
        // fall outside the reserved height.
        const int perRow = std::max(1, int(width() / BillSystemTypePage::kButtonWidth));
        const double gap = BillSystemTypePage::buttonSpacing(width());
        for (int index = 0; index < buttons_.size(); ++index) {
            const int rowIndex = index / perRow;
            const int columnIndex = index % perRow;
            // One gap stands before the first button and one between neighbours. The rounding is
            // done on the final position, so fractions do not add up along the row.
            const double x = gap + columnIndex * (BillSystemTypePage::kButtonWidth + gap);
            buttons_.at(index)->move(int(std::round(x)), rowIndex * (kRowHeight + kRowGap));
        }
    }

private:
    // Matches the height of 62 that rebuild() gives the buttons.
    static constexpr int kRowHeight = 62;
    static constexpr int kRowGap = 10;
    QList<QWidget *> buttons_;
};

} // namespace

BillSystemTypePage::BillSystemTypePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BillSystemTypePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TipViewOptions tip;
    tip.dismissKey = kUnlinkTipKey;
    column->addWidget(new TipView(translate(QStringLiteral("点击分类可修改图标和名称")), tip));
    auto *area = TypeListParts::scrollArea();
    body_ = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body_);
    // The larger bottom margin leaves free space below the last section when the page is scrolled
    // to its end.
    bodyColumn->setContentsMargins(12, 8, 12, 72);
    bodyColumn->setSpacing(10);
    area->setWidget(body_);
    column->addWidget(area, 1);
    // sections_ is filled by setTypes() when the stream delivers a list; the rebuild() below draws
    // whatever it holds by then, and an empty section shows as an empty view.
    typesSubscription_ = BillTypeManager::instance().typesStream();
    typesSubscription_->listen(this, [this](const QList<BillTypeBean> &types) { setTypes(types); });
    rebuild();
}

// Spreads the width left over by whole buttons as gaps. perRow keeps its fraction, so the gaps
// come out slightly smaller than an exact split. If buttons were 100 wide, a width of 350 would
// leave 50, and 50 / 4.5 is about 11.1: three buttons and four gaps take about 344, which fits.
double BillSystemTypePage::buttonSpacing(double width)
{
    const double perRow = width / kButtonWidth;
    return std::fmod(width, kButtonWidth) / (perRow + 1);
}

void BillSystemTypePage::setTypes(const QList<BillTypeBean> &types)
{
    sections_ = BillTypeLists::systemSections(types);
    rebuild();
}

void BillSystemTypePage::rebuild()
{
    buttons_.clear();
    // The constructor gave body_ a QVBoxLayout, which the cast relies on. The layout is kept and
    // only its contents are cleared, the final stretch included, which is why that is added again
    // at the end.
    auto *column = static_cast<QVBoxLayout *>(body_->layout());
    PageKit::clearLayout(column);
    const QList<std::pair<QString, QList<BillTypeBean>>> parts {{QStringLiteral("支出"), sections_.payoutTypes},
                                                                {QStringLiteral("收入"), sections_.incomeTypes},
                                                                {QStringLiteral("其他"), sections_.otherTypes}};
    for (const auto &[title, types] : parts) {
        // An empty section still takes its place in the column, without its title.
        if (types.isEmpty()) {
            column->addWidget(new EmptyView);
            continue;
        }
        auto *card = new RoundedCardPanel;
        // Named after the untranslated title, so the name is the same in every language.
        card->setObjectName(QStringLiteral("SystemSection_") + title);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(10, 0, 10, 10);
        cardColumn->setSpacing(0);
        QLabel *header = PageKit::text(translate(title),
                                       PageKit::TextLook {.size = 12,
                                                          .weight = QFont::DemiBold,
                                                          .color = ZyContextExtensions::color54,
                                                          .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                          .wrap = true});
        header->setMinimumHeight(40);
        cardColumn->addWidget(header);
        QList<QWidget *> buttons;
        for (const BillTypeBean &type : types) {
            // The type is captured by value, because the list is a local copy that ends with this
            // method. The size has to agree with kButtonWidth and the row height that
            // SystemTypeRow places the buttons by.
            auto *button
                = new CategoryTypeView(CategoryTypeView::Look::cell, type, QSize(int(kButtonWidth), 62), [this, type] {
                      BillTypeEditArgs args;
                      args.type = type;
                      // The returned task is dropped and the dialog runs on by itself; a changed
                      // type comes back through the types stream.
                      BillTypeEditDialog::show(this, args);
                  });
            button->setIconSize(36);
            button->setNameSize(14);
            button->setObjectName(QStringLiteral("SystemType_%1").arg(type.tid.value_or(0)));
            buttons.append(button);
            buttons_.insert(type.tid.value_or(0), button);
        }
        cardColumn->addWidget(new SystemTypeRow(buttons));
        column->addWidget(card);
    }
    column->addStretch();
}

// ---------------------------------------------------------------------------
// The dialogs

QCoro::Task<> showBookTypeLinkDialog(QWidget *context, qint64 side, std::optional<qint64> bookId)
{
    // The switch, the menu and the page change the same two values, so each
    // follows the others.
    auto page = std::make_shared<QPointer<BillTypeBookManagerPage>>();
    // The holders are created empty and filled later, because the page needs its callbacks before
    // the switch and the menu exist. The callbacks share the holder and see the widget once it is
    // stored; the QPointer inside turns null when that widget is destroyed.
    auto kindSwitch = std::make_shared<QPointer<ZySlidingControl>>();
    auto bookMenu = std::make_shared<QPointer<BookMenu>>();
    BillTypeBookManagerPage::Inputs inputs;
    inputs.bookId = bookId;
    inputs.kind = side;
    // The dialog's own title bar carries the switch and the menu, so the page must not draw a
    // second pair.
    inputs.hideTitleBar = true;
    inputs.onKind = [kindSwitch](qint64 kind) {
        if (*kindSwitch)
            (*kindSwitch)->setValue(QVariant::fromValue(kind));
    };
    inputs.onBook = [bookMenu](const BillBookBean &book) {
        if (*bookMenu)
            (*bookMenu)->setBook(book);
    };
    auto *content = new BillTypeBookManagerPage(inputs);
    *page = content;
    *kindSwitch = categoryKindSwitch(content->kind(), [page](qint64 kind) {
        if (*page)
            (*page)->setKind(kind);
    });
    (*kindSwitch)->setObjectName(QStringLiteral("BookLinkKindSwitch"));
    BookMenuOptions menu;
    // Uses the book the page has settled on and not bookId, which may be empty.
    menu.book = content->book();
    menu.chooseType = ChooseType::local;
    menu.onChoose = [page](const BillBookBean &book) {
        if (*page)
            (*page)->setBookId(book.bid.value_or(1));
    };
    *bookMenu = new BookMenu(menu);
    (*bookMenu)->setObjectName(QStringLiteral("BookLinkBookMenu"));
    ZyDialogOptions options;
    options.titleWidget = *kindSwitch;
    options.actions = {bookMenu->data()};
    options.constraints = DesktopDialogWidget::instance().desktop();
    co_await showZyDialog(context, content, options);
}

QCoro::Task<> showDisabledTypesDialog(QWidget *context, qint64 side)
{
    auto page = std::make_shared<QPointer<BillUnlinkTypePage>>();
    // The side is normalised as in the page's constructor, so switch and page start on the same
    // kind.
    ZySlidingControl *kindSwitch = categoryKindSwitch(side == 1 ? 1 : 2, [page](qint64 kind) {
        if (*page)
            (*page)->setKind(kind);
    });
    kindSwitch->setObjectName(QStringLiteral("DisabledKindSwitch"));
    // The switch already exists when the page is made, so a plain guarded pointer will do here;
    // only the page needs a shared holder that is filled afterwards.
    QPointer<ZySlidingControl> switchGuard(kindSwitch);
    auto *content = new BillUnlinkTypePage(side, [switchGuard](qint64 kind) {
        if (switchGuard)
            switchGuard->setValue(QVariant::fromValue(kind));
    });
    *page = content;
    ZyDialogOptions options;
    options.titleWidget = kindSwitch;
    options.constraints = DesktopDialogWidget::instance().desktop();
    co_await showZyDialog(context, content, options);
}

QCoro::Task<> showSystemTypesDialog(QWidget *context)
{
    // This page shows its sections below one another, so the dialog has a plain title and no
    // switch between kinds.
    auto *page = new BillSystemTypePage;
    auto *help = new ZyAppbarIconButton(AppIcon::helpOutline, [] {
        showTipDialog(translate(QStringLiteral("系统分类")),
                      translate(QStringLiteral("系统分类是在 app 内使用借款、调整账户余额、手续费等功能时 app "
                                               "使用的分类，所以不能删除。")),
                      {});
    });
    help->setObjectName(QStringLiteral("SystemTypesHelp"));
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("系统分类"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.actions = {help};
    co_await showZyDialog(context, page, options);
}

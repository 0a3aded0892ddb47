/*
 * Shows and edits the bill types of one shared book as two tabs of collapsible first-level rows
 * with sub-type cells. Edits change the working list types_, and rebuild() then makes the rows
 * anew from it, so the list and not a widget holds the state. Rows link to each other by server
 * ids (sTid and spTid), which new types get before they are stored. A stored type that is deleted
 * waits in deleted_ until onSave() has sent the list; then its bills and pictures go. Dialogs are
 * awaited in coroutines, and the page can be destroyed meanwhile, hence the QPointer checks.
 */
#include "features/functions/share_book/share_book_type_page.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/share_book/share_book_page_parts.h"
#include "features/functions/tag/tag_page_parts.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/bill_type_edit_dialog.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Two rows are the same when their JSON is, so a field that toJson() leaves out does not count as
// a change.
bool sameTypeRow(const BillTypeBean &a, const BillTypeBean &b)
{
    return a.toJson() == b.toJson();
}

// Order counts: the same rows in another sequence are a different list, which is how a mere
// reordering is noticed as an edit. The size test comes first because std::equal reads as many
// items of b as a has.
bool sameTypeLists(const QList<BillTypeBean> &a, const QList<BillTypeBean> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameTypeRow);
}

// A type without a server id gives an empty string, so callers can compare and build keys without
// unwrapping the optional.
QString serverTypeId(const BillTypeBean &type)
{
    return type.sTid.value_or(QString());
}

// Kind 1 is income; every other value reads as expense, the same rule the constructor and
// setKind() use.
QString typeKindName(qint64 kind)
{
    return translate(kind == 1 ? QStringLiteral("收入") : QStringLiteral("支出"));
}

void openTypeBills(QWidget *context, const BillTypeBean &type)
{
    // A type added here has no local id until it is saved, so there is nothing to filter bills by.
    if (!type.tid)
        return;
    AnalyseBillListArgs args;
    args.id = *type.tid;
    args.sourceType = SourceType::BillType;
    args.unit = AnalyseDateUnit::All;
    args.filter.tids = {*type.tid};
    // Opened for a first-level type, the list also takes in the bills of its sub-types.
    args.filter.includeSubType = true;
    args.filter.chartIncomeList = false;
    // The key differs per type, for example "type-42" for tid 42.
    args.key = QStringLiteral("type-") + QString::number(*type.tid);
    AnalyseBillListPage::open(context, std::move(args));
}

// A first-level row's header: the icon and name open the type's actions,
// the arrow at the right opens and closes its sub-types. Enter opens the
// actions, Space the sub-types, the menu key the actions, and Ctrl with Up
// or Down moves the row.
class ShareTypeRowHeader : public QWidget
{
public:
    ShareTypeRowHeader(const BillTypeBean &type, int subCount, bool expanded, std::function<void()> onActions,
                  std::function<void()> onToggle, std::function<void(int)> onMove)
        : type_(type)
        , subCount_(subCount)
        , expanded_(expanded)
        , onActions_(std::move(onActions))
        , onToggle_(std::move(onToggle))
        , onMove_(std::move(onMove))
    {
        setMinimumHeight(50);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(type_.shortname());
    }

protected:
    // The right 40 pixels over the full height. Painting and hit testing share this box, so the
    // drawn arrow and the area that toggles cannot drift apart.
    QRect arrowBox() const { return QRect(width() - 40, 0, 40, height()); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        BillTypeIconOptions look;
        look.type = type_;
        look.size = 24;
        BillTypeIcon::paintIcon(painter, QRectF(12, (height() - 24) / 2.0, 24, 24), look, this);
        QFont name = font();
        name.setPixelSize(15);
        painter.setFont(name);
        painter.setPen(ZyContextExtensions::color87(this));
        const int textLeft = 46;
        // The 96 kept free at the right hold the count and the arrow. In a row 360 wide the name
        // runs from 46 to 264, the count from 268 to 316 and the arrow from 320 to 360.
        const int textWidth = width() - textLeft - 96;
        painter.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(type_.shortname(), Qt::ElideRight, textWidth));
        if (subCount_ > 0) {
            QFont bold = font();
            bold.setPixelSize(13);
            bold.setWeight(QFont::Bold);
            painter.setFont(bold);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRect(width() - 92, 0, 48, height()), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(subCount_));
        }
        AppIcons::paint(painter, QRectF(arrowBox()), expanded_ ? AppIcon::expandLess : AppIcon::expandMore,
                        ZyContextExtensions::color54(this), 22);
        SharePageParts::paintFocusRing(painter, this, 8);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the row cancels the click. Other buttons are ignored here because a
        // right click arrives through contextMenuEvent().
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // Either callback can end in a rebuild of the page that replaces this very row, so nothing
        // may follow the call.
        if (arrowBox().contains(event->position().toPoint()))
            onToggle_();
        else
            onActions_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Tested before the plain keys. The step is -1 for up and 1 for down; the page turns it
        // into a position and stops at the ends.
        if ((event->modifiers() & Qt::ControlModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            onMove_(key == Qt::Key_Up ? -1 : 1);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) {
            onActions_();
            return;
        }
        if (key == Qt::Key_Space) {
            onToggle_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *) override { onActions_(); }

private:
    BillTypeBean type_;
    int subCount_;
    bool expanded_;
    std::function<void()> onActions_;
    std::function<void()> onToggle_;
    std::function<void(int)> onMove_;
};

// A sub-type cell (icon over name) or the dotted add cell. Enter and the menu
// key tap it; Ctrl with an arrow moves a sub-type one place.
class ShareSubTypeCell : public QWidget
{
public:
    // Without a type this is the add cell. Both callbacks may be empty: the add cell gets no
    // onMove since its place is fixed.
    ShareSubTypeCell(std::optional<BillTypeBean> type, std::function<void()> onTap, std::function<void(int)> onMove)
        : type_(std::move(type))
        , onTap_(std::move(onTap))
        , onMove_(std::move(onMove))
    {
        setFixedSize(54, 56);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(type_ ? type_->shortname() : translate(QStringLiteral("添加")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 54 by 56 cell the icon starts at x 15 and y 6, and ends at y 30; the name then
        // takes y 34 to 52.
        const QRectF iconBox((width() - 24) / 2.0, 6, 24, 24);
        if (type_) {
            BillTypeIconOptions look;
            look.type = *type_;
            look.size = 24;
            BillTypeIcon::paintIcon(painter, iconBox, look, this);
        } else {
            TypeListParts::paintAddCircle(painter, iconBox, this);
        }
        if (type_) {
            QFont small = font();
            small.setPixelSize(12);
            painter.setFont(small);
            painter.setPen(ZyContextExtensions::color87(this));
            painter.drawText(QRectF(0, iconBox.bottom() + 4, width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                             painter.fontMetrics().elidedText(type_->shortname(), Qt::ElideRight, width()));
        }
        SharePageParts::paintFocusRing(painter, this, 6);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // The key helper gets both callbacks, the move one possibly empty, and its result tells
        // whether the key was used. Unused keys go on to the base class so that they can reach the
        // page, Escape among them.
        if (!handleChipKey(event, onTap_, onMove_))
            QWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *) override
    {
        if (onTap_)
            onTap_();
    }

private:
    std::optional<BillTypeBean> type_;
    std::function<void()> onTap_;
    std::function<void(int)> onMove_;
};

// One cell of the type chooser: the icon (50 with a 5 inset) over the name.
class ShareChooseTypeCell : public QWidget
{
public:
    ShareChooseTypeCell(BillTypeBean type, std::function<void()> onTap)
        : type_(std::move(type))
        , onTap_(std::move(onTap))
    {
        // The lower 20 are the name's line. The grid's arithmetic relies on this size: 60 for a
        // column and 80 for a row.
        setFixedSize(60, 60 + 20);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(type_.shortname());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        BillTypeIconOptions look;
        look.type = type_;
        look.size = 40;
        BillTypeIcon::paintIcon(painter, QRectF(10, 10, 40, 40), look, this);
        QFont name = font();
        name.setPixelSize(14);
        painter.setFont(name);
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(QRectF(0, 60, width(), 20), Qt::AlignHCenter | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(type_.shortname(), Qt::ElideRight, width()));
        SharePageParts::paintFocusRing(painter, this, 6);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            onTap_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    BillTypeBean type_;
    std::function<void()> onTap_;
};

// The chooser's grid: 60-wide cells with the spare width shared out as
// margins and gaps, 10 between rows.
class ShareChooseTypeGrid : public QWidget
{
public:
    // The cells arrive without a parent; the grid takes them as children and so deletes them with
    // itself.
    explicit ShareChooseTypeGrid(QList<QWidget *> cells)
        : cells_(std::move(cells))
    {
        for (QWidget *cell : cells_)
            cell->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // At least one column, so that a width under 60 does not divide by zero.
        const int perRow = std::max(1, width / 60);
        // Rounds up: 14 cells at 6 per row give (14 + 5) / 6 = 3 rows.
        const int rows = int((cells_.size() + perRow - 1) / perRow);
        // Rows of 80, 10 between them and 10 above and below. Three rows need 240 + 20 + 20 = 280;
        // no cells need no height at all.
        return rows == 0 ? 0 : rows * 80 + (rows - 1) * 10 + 20;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int perRow = std::max(1, width() / 60);
        // The rest is split into one more gap than there are columns, which leaves equal margins
        // at both sides. At width 400 there are 6 columns and 40 left over, so each gap is 40 / 7,
        // about 5.7, and the second cell starts at x 71.
        const double gap = double(width() % 60) / (perRow + 1);
        for (int index = 0; index < cells_.size(); ++index) {
            const int column = index % perRow;
            const int line = index / perRow;
            // A line is 80 high plus 10 of space, hence the step of 90. These numbers must stay in
            // step with heightForWidth().
            cells_.at(index)->move(int(gap + column * (60 + gap)), 10 + line * 90);
        }
        // No layout manages the cells, so the height needed for the real width has to be announced
        // here, once that width is known.
        setMinimumHeight(heightForWidth(width()));
    }

private:
    QList<QWidget *> cells_;
};

} // namespace

// The three server calls a save makes, held as replaceable functions. This set forwards to the
// shared-book manager and the web interface; onSave() reaches the server only through them.
ShareBookTypeSaving ShareBookTypeSaving::fromManagers()
{
    ShareBookTypeSaving saving;
    saving.deleteBills = [](QList<BillBean> bills) { return ShareBookManager::instance().deleteBills(std::move(bills)); };
    saving.updateTypes = [](QString sBid, QList<BillTypeBean> types) {
        return ShareBookManager::instance().updateTypes(std::move(sBid), std::move(types));
    };
    saving.deleteImages = [](QStringList icons) { return Apis::batchDeleteImage(std::move(icons)); };
    return saving;
}

ShareBookTypePage::ShareBookTypePage(BillBookBean book, std::optional<qint64> incomeKind, bool withoutMarket,
                                     std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
    , withoutMarket_(withoutMarket)
    , close_(std::move(close))
    , kind_(incomeKind.value_or(2) == 1 ? 1 : 2)
    , saving_(ShareBookTypeSaving::fromManagers())
{
    setObjectName(QStringLiteral("ShareBookTypePage"));
    setFocusPolicy(Qt::StrongFocus);
    // The callbacks below hold this guarded pointer instead of a bare this, and test it, because a
    // call may come after the page was destroyed.
    const QPointer<ShareBookTypePage> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *back = new ZyBackButton([self] {
        if (self)
            self->leave();
    });
    back->setObjectName(QStringLiteral("ShareBookTypeBack"));
    ZySlidingControlOptions segments;
    segments.fixedWidth = 60;
    // The switch lists expense first, matching tab 0 for kind 2 and tab 1 for kind 1. setKind()
    // and rebuild() depend on that same order.
    kindSwitch_ = ZySlidingControl::create<qint64>(
        kind_,
        [self](const qint64 &kind) {
            if (self)
                self->setKind(kind);
        },
        {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, segments);
    kindSwitch_->setObjectName(QStringLiteral("ShareBookTypeKind"));
    CustomCupertinoPageBarOptions bar;
    bar.leading = back;
    bar.middle = kindSwitch_;
    if (!withoutMarket_) {
        auto *market = SharePageParts::labelledIconButton(AppIcon::shoppingCart, translate(QStringLiteral("分类市场")),
                                                          [self] {
                                                              if (self)
                                                                  billTypeManagerHooks().openMarket(
                                                                      self, self->book_.bid);
                                                          });
        market->setObjectName(QStringLiteral("ShareBookTypeMarket"));
        bar.trailing = market;
    }
    column->addWidget(new CustomCupertinoPageBar(bar));

    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("share_book_type_key");
    column->addWidget(new TipView(translate(QStringLiteral("长按拖动一级或二级分类进行排序\n点击一级或二级分类可进行修改、删除等")),
                                  tip));
    // Fills areas_ with the scroll areas of both tabs. rebuild() puts content into them, so this
    // has to run before the first fill().
    tabs_ = TypeListParts::kindTabs(areas_, kind_);
    column->addWidget(tabs_, 1);

    ZyBottomActionsOptions actions;
    // The bottom bar's cancel slot serves as the button that adds a first-level type; it does not
    // cancel anything.
    actions.cancelText = translate(QStringLiteral("添加一级分类"));
    actions.onCancel = [self] {
        if (self)
            self->onAdd(std::nullopt);
    };
    auto *bottom = new ZyBottomActions(
        translate(QStringLiteral("保 存")),
        [self] {
            if (!self)
                return;
            // The page is passed as a parameter and not captured: parameters are copied into the
            // coroutine's frame, while captures vanish with the lambda object at the end of this
            // statement. The task starts at once and runs on although its handle is dropped.
            QCoro::Task<> saving = [](QPointer<ShareBookTypePage> page) -> QCoro::Task<> {
                // The page closes only after a successful save, and the pointer is tested again
                // because the wait may have outlived it.
                if (co_await page->onSave() && page)
                    page->closePage();
            }(self);
            Q_UNUSED(saving);
        },
        actions);
    bottom->setObjectName(QStringLiteral("ShareBookTypeBottom"));
    column->addWidget(bottom);

    // Only a shared book with a local id is followed in the database.
    if (book_.bid && book_.isShare()) {
        try {
            bookRow_ = dbInstance().dao<BillBookDao>().bookStream(*book_.bid);
            bookRow_->listen(this, [self](const std::optional<BillBookBean> &row) {
                // A stored change (the server's answer, a sync) replaces the
                // list only while nothing here was edited.
                if (self && row && !self->busy_ && sameTypeLists(self->types_, self->filledFrom_)
                    && self->deleted_.isEmpty())
                    self->fill(*row);
            });
        } catch (const std::exception &error) {
            // When the watch cannot be set up the page still works; it is filled below from the
            // book it was given and just does not follow later changes.
            logError(QStringLiteral("shared book types"), error);
        }
    }
    fill(book_);
}

ShareBookTypePage::~ShareBookTypePage() = default;

void ShareBookTypePage::open(QWidget *context, BillBookBean book, std::optional<qint64> incomeKind, bool withoutMarket)
{
    // Starts the coroutine and lets it run on its own; callers who need to know when the page has
    // closed await openUntilClosed() instead.
    QCoro::Task<> opening = openUntilClosed(context, std::move(book), incomeKind, withoutMarket);
    Q_UNUSED(opening);
}

QCoro::Task<> ShareBookTypePage::openUntilClosed(QWidget *context, BillBookBean book, std::optional<qint64> incomeKind,
                                                 bool withoutMarket)
{
    if (!context)
        co_return;
    ResponsivePushPageBuilder builder
        = [book, incomeKind, withoutMarket](int, bool isDialog, std::function<void()> close) -> QWidget * {
        auto *page = new ShareBookTypePage(book, incomeKind, withoutMarket, std::move(close));
        // Set before the page is handed over, so its first showing already has the margins of a
        // dialog.
        page->setInDialog(isDialog);
        return page;
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

void ShareBookTypePage::setInDialog(bool inDialog)
{
    // The rows are rebuilt only on a real change, as the side margins (8 in a dialog, 12
    // otherwise) are read while a tab is built.
    if (inDialog_ == inDialog)
        return;
    inDialog_ = inDialog;
    rebuild();
}

// Makes the given book the new starting point and drops whatever was edited in the list. Only its
// types and name are taken over; the other fields of book_, such as the owner, stay as they were
// when the page was opened.
void ShareBookTypePage::fill(const BillBookBean &book)
{
    book_.types = book.types;
    book_.name = book.name;
    types_ = book.allTypes();
    // The unedited copy. As long as types_ still equals it, a change in the database may replace
    // the list.
    filledFrom_ = types_;
    rebuild();
}

void ShareBookTypePage::setKind(qint64 kind)
{
    // Anything but 1 counts as expense, so kind_ holds either 1 or 2.
    kind = kind == 1 ? 1 : 2;
    if (kind_ != kind) {
        kind_ = kind;
        tabs_->setCurrentIndex(kind_ == 1 ? 1 : 0);
    }
    // The call may come from the switch itself, which then already shows the value and needs no
    // second write.
    if (kindSwitch_->value().value<qint64>() != kind_)
        kindSwitch_->setValue(QVariant::fromValue(kind_));
}

// The types of one kind without a parent, in the order of types_. A type whose income is not set
// matches neither kind and so appears in neither tab.
QList<BillTypeBean> ShareBookTypePage::firstLevel(qint64 income) const
{
    QList<BillTypeBean> found;
    for (const BillTypeBean &type : types_) {
        if (type.income == income && !type.spTid)
            found.append(type);
    }
    return found;
}

// Matches by server id and not by tid, because a parent added a moment ago has no tid. A parent
// without a server id has no sub-types.
QList<BillTypeBean> ShareBookTypePage::subTypesOf(const BillTypeBean &parent) const
{
    QList<BillTypeBean> found;
    if (!parent.sTid)
        return found;
    for (const BillTypeBean &type : types_) {
        if (type.spTid && *type.spTid == *parent.sTid)
            found.append(type);
    }
    return found;
}

// Hands out a copy as it is now. Row and cell callbacks keep just the id and ask here, so they act
// on the current data and do nothing once the type is gone.
std::optional<BillTypeBean> ShareBookTypePage::typeOfSTid(const QString &sTid) const
{
    const int at = indexOf(sTid);
    return at < 0 ? std::nullopt : std::optional<BillTypeBean>(types_.at(at));
}

int ShareBookTypePage::indexOf(const QString &sTid) const
{
    for (int index = 0; index < types_.size(); ++index) {
        if (serverTypeId(types_.at(index)) == sTid)
            return index;
    }
    return -1;
}

// Compares with what the book manager holds now, not with filledFrom_. A book without a local id
// is compared with an empty list, so with any type in it the page counts as changed.
bool ShareBookTypePage::hasChanged() const
{
    const QList<BillTypeBean> stored
        = book_.bid ? BookManager::instance().bookOf(*book_.bid).allTypes() : QList<BillTypeBean>();
    return !sameTypeLists(types_, stored);
}

bool ShareBookTypePage::ownsBook() const
{
    const qint64 uid = UserController::instance().uid();
    // Without the test for a positive uid, a user id of 0 would match a book without an owner,
    // which reads as 0 too.
    return uid > 0 && book_.ownerUser.value_or(0) == uid;
}

QList<BillBean> ShareBookTypePage::billsOf(const QList<qint64> &tids) const
{
    // Only this book's bills: a type id of another book is no business of
    // this page.
    if (tids.isEmpty() || !book_.bid)
        return {};
    BillQuery query;
    query.where.bids = {*book_.bid};
    query.where.tids = tids;
    // Sub-types are left out because deleting a first-level type keeps them as first-level types,
    // so their bills must not be counted or deleted with it.
    query.where.includeSubType = false;
    return BillController::instance().queryBills(query);
}

void ShareBookTypePage::setExpanded(const QString &sTid, bool open)
{
    // Recorded before the rebuild, since buildRow() reads it to decide whether to make the
    // sub-type cells.
    expanded_.insert(sTid, open);
    focusSTid_ = sTid;
    rebuild();
}

// Replaces the content of both tabs with widgets made from types_. Every change to the list, to
// expanded_ or to the margins has to end here to become visible.
void ShareBookTypePage::rebuild()
{
    // The maps point at widgets that are about to be replaced, so they are emptied first and
    // filled again by buildRow().
    rows_.clear();
    cells_.clear();
    addCells_.clear();
    for (int tab = 0; tab < 2; ++tab) {
        TypeListParts::replaceAreaContent(areas_[tab], buildTab(tab == 0 ? 2 : 1));
    }
    // Replacing the widgets loses the keyboard focus. The id noted before the rebuild finds the
    // new widget for the same type, and it is used once.
    if (focusSTid_) {
        const QString sTid = *focusSTid_;
        focusSTid_.reset();
        // A sub-type cell comes before a row. A sub-type in a closed row has no cell, and then
        // nothing takes the focus.
        if (QWidget *target = cells_.value(sTid) ? cells_.value(sTid) : rows_.value(sTid))
            target->setFocus();
    }
}

QWidget *ShareBookTypePage::buildTab(qint64 income)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int side = inDialog_ ? 8 : 12;
    column->setContentsMargins(side, 8, side, 20);
    column->setSpacing(8);
    const QList<BillTypeBean> tops = firstLevel(income);
    if (tops.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("没有可用的%s分类")).replace(QStringLiteral("%s"), typeKindName(income));
        column->addWidget(new EmptyView(empty));
    }
    const QPointer<ShareBookTypePage> self(this);
    // Only the cards are added as items, so the positions reported are positions in firstLevel()
    // of the kind shown. The empty view and the stretch do not count.
    auto *drag = new ReorderDrag(content, [self](int from, int to) {
        if (self)
            self->reorderFirst(from, to);
    });
    for (const BillTypeBean &type : tops) {
        QWidget *card = buildRow(type);
        column->addWidget(card);
        drag->addItem(card);
    }
    column->addStretch();
    return content;
}

QWidget *ShareBookTypePage::buildRow(const BillTypeBean &type)
{
    const QString sTid = serverTypeId(type);
    const QList<BillTypeBean> subs = subTypesOf(type);
    const bool open = isExpanded(sTid);
    const QPointer<ShareBookTypePage> self(this);
    auto *card = new RoundedCardPanel;
    card->setObjectName(QStringLiteral("ShareTypeCard_") + sTid);
    auto *column = new QVBoxLayout(card);
    // The lower margin belongs to the open sub-type panel; a closed card is just its header.
    column->setContentsMargins(0, 0, 0, open ? 8 : 0);
    column->setSpacing(0);
    auto *header = new ShareTypeRowHeader(
        type, int(subs.size()), open,
        [self, sTid] {
            if (self)
                if (const std::optional<BillTypeBean> current = self->typeOfSTid(sTid))
                    self->openTypeSheet(*current);
        },
        [self, sTid] {
            if (self)
                self->setExpanded(sTid, !self->isExpanded(sTid));
        },
        [self, sTid, income = type.income.value_or(2)](int step) {
            if (!self)
                return;
            const QList<BillTypeBean> tops = self->firstLevel(income);
            for (int index = 0; index < tops.size(); ++index) {
                if (serverTypeId(tops.at(index)) == sTid) {
                    self->focusSTid_ = sTid;
                    // Clamping makes a step past either end a move onto itself: at index 0 with
                    // step -1 the target is 0, and reorderFirst() leaves the list alone.
                    self->reorderFirst(index, std::clamp(index + step, 0, int(tops.size()) - 1));
                    return;
                }
            }
        });
    header->setObjectName(QStringLiteral("ShareTypeRow_") + sTid);
    column->addWidget(header);
    rows_.insert(sTid, header);
    // A closed row stops here, so cells_ and addCells_ know nothing of its sub-types.
    if (!open)
        return card;
    auto *panel = new QWidget;
    auto *wrap = new WrapLayout(panel, 8, 8);
    wrap->setContentsMargins(12, 0, 12, 0);
    // This drag belongs to one parent, so a sub-type can be dragged only among its siblings. The
    // action sheet is the way to another parent.
    auto *drag = new ReorderDrag(panel, [self, type](int from, int to) {
        if (self)
            self->reorderSub(type, from, to);
    });
    for (int index = 0; index < subs.size(); ++index) {
        const BillTypeBean sub = subs.at(index);
        const QString subSTid = serverTypeId(sub);
        auto *cell = new ShareSubTypeCell(
            sub,
            [self, sTid, subSTid] {
                if (!self)
                    return;
                const std::optional<BillTypeBean> parent = self->typeOfSTid(sTid);
                const std::optional<BillTypeBean> current = self->typeOfSTid(subSTid);
                if (parent && current)
                    self->openSubTypeSheet(*parent, *current);
            },
            [self, type, index, subSTid](int step) {
                if (!self)
                    return;
                self->focusSTid_ = subSTid;
                // The index stays right because each reordering rebuilds the cells with new ones.
                // Only the lower end is held here; reorderSub() limits the upper one.
                self->reorderSub(type, index, std::max(0, index + step));
            });
        cell->setObjectName(QStringLiteral("ShareTypeCell_") + subSTid);
        wrap->addWidget(cell);
        drag->addItem(cell);
        cells_.insert(subSTid, cell);
    }
    auto *add = new ShareSubTypeCell(
        std::nullopt,
        [self, sTid] {
            if (self)
                self->onAdd(self->typeOfSTid(sTid));
        },
        {});
    add->setObjectName(QStringLiteral("ShareTypeAdd_") + sTid);
    wrap->addWidget(add);
    // The add cell is an item as well, so the drag can report positions up to subs.size().
    // reorderSub() deals with that extra place.
    drag->addItem(add);
    addCells_.insert(sTid, add);
    column->addWidget(panel);
    return card;
}

// Both positions count within the first-level types of the current kind, and are turned into
// positions in types_, where sub-types and the other kind lie in between. Bad or equal positions
// change nothing, though the sound has played by then.
void ShareBookTypePage::reorderFirst(int from, int to)
{
    SharePageParts::playRecordSound();
    const QList<BillTypeBean> tops = firstLevel(kind_);
    if (from < 0 || from >= tops.size() || to < 0 || to >= tops.size() || from == to)
        return;
    const int source = indexOf(serverTypeId(tops.at(from)));
    // Both places are looked up before anything is taken out. With A, a1, B, C, moving 0 to 1 has
    // source 0 and target 2: taking A leaves a1, B, C, and inserting at 2 gives a1, B, A, C. The
    // row ends on the place asked for in either direction.
    const int target = indexOf(serverTypeId(tops.at(to)));
    BillTypeBean moved = types_.takeAt(source);
    types_.insert(target, std::move(moved));
    rebuild();
}

void ShareBookTypePage::reorderSub(const BillTypeBean &parent, int from, int to)
{
    SharePageParts::playRecordSound();
    const QList<BillTypeBean> subs = subTypesOf(parent);
    // A position behind the last sub-type means that the add cell itself was dragged; it stays
    // where it is.
    if (from >= subs.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    // A drop on or behind the add cell becomes the last real place: with 3 sub-types, 3 turns into
    // 2.
    to = std::min(to, int(subs.size()) - 1);
    if (from < 0 || to < 0 || from == to)
        return;
    // The same move as in reorderFirst(): look up both places, take out, then insert at the
    // target's old index.
    const int source = indexOf(serverTypeId(subs.at(from)));
    const int target = indexOf(serverTypeId(subs.at(to)));
    BillTypeBean moved = types_.takeAt(source);
    types_.insert(target, std::move(moved));
    rebuild();
}

QCoro::Task<> ShareBookTypePage::onAdd(std::optional<BillTypeBean> parent)
{
    const QPointer<ShareBookTypePage> self(this);
    BillTypeEditArgs args;
    args.bid = book_.bid;
    args.father = parent;
    args.income = kind_;
    const std::optional<BillTypeBean> made = co_await BillTypeEditDialog::show(this, args);
    // The page may have been closed while the dialog was open, so self is tested before any member
    // is used. No result means that the dialog was cancelled.
    if (!self || !made)
        co_return;
    addType(*made, parent);
}

// Puts a new type at the end of the list, or refuses with a toast when its name is taken. Nothing
// is sent; the type exists only in types_ until a save.
bool ShareBookTypePage::addType(BillTypeBean made, const std::optional<BillTypeBean> &parent)
{
    const QString name = made.shortname();
    for (const BillTypeBean &type : std::as_const(types_)) {
        // Names must differ only among siblings. A first-level type and a sub-type, or sub-types
        // of two parents, may share one.
        const bool sameLevel = parent ? (type.spTid && *type.spTid == serverTypeId(*parent)) : !type.spTid;
        if (sameLevel && type.income == kind_ && type.shortname() == name) {
            showToast(translate(QStringLiteral("分类名重复")));
            return false;
        }
    }
    // No tid marks the type as not stored: its sheet then offers no bills, and deleting it neither
    // asks nor leaves a trace in deleted_.
    made.tid = std::nullopt;
    made.income = made.income.value_or(kind_);
    // The id is made here so that sub-types can point to the new type, and edits can find it,
    // before the server has seen it.
    made.sTid = randomId(10);
    made.spTid = parent ? parent->sTid : std::nullopt;
    made.fatherTid = parent ? parent->tid : std::nullopt;
    made.sBid = book_.sBid;
    types_.append(made);
    // Opens the parent, as the new cell would otherwise be hidden in a closed row.
    if (parent)
        expanded_.insert(serverTypeId(*parent), true);
    rebuild();
    return true;
}

QCoro::Task<> ShareBookTypePage::onModify(BillTypeBean type)
{
    const QPointer<ShareBookTypePage> self(this);
    BillTypeEditArgs args;
    args.bid = book_.bid;
    args.type = type;
    if (type.spTid)
        args.father = typeOfSTid(*type.spTid);
    const std::optional<BillTypeBean> edited = co_await BillTypeEditDialog::show(this, args);
    if (!self || !edited)
        co_return;
    // Looked up again after the dialog, because the stored book may have replaced the list
    // meanwhile. If the type is gone the edit is dropped.
    const int at = indexOf(serverTypeId(type));
    if (at < 0)
        co_return;
    // Only what the dialog edits is copied. Ids, parent and place in the list stay with the row,
    // so links from sub-types keep working.
    types_[at].name = edited->name;
    types_[at].icon = edited->icon;
    types_[at].extend1 = edited->extend1;
    rebuild();
}

QCoro::Task<> ShareBookTypePage::openTypeSheet(BillTypeBean type)
{
    const QPointer<ShareBookTypePage> self(this);
    // The numbers identify the choices in the switch below and do not follow the order shown.
    QVariantList entries {SharePageParts::sheetEntry(QStringLiteral("修改"), 2), SharePageParts::sheetEntry(QStringLiteral("改为二级分类"), 3)};
    // Only a stored type can have bills to show.
    if (type.tid)
        entries.append(SharePageParts::sheetEntry(QStringLiteral("查看账单"), 6));
    entries.append(SharePageParts::sheetEntry(QStringLiteral("删除"), 1, AppTheme::googleRed()));
    const std::optional<QVariant> choice = co_await showActionSheetDialog(this, type.shortname(), entries);
    if (!self || !choice)
        co_return;
    switch (choice->toInt()) {
    case 2:
        co_await onModify(type);
        break;
    case 3: {
        QList<BillTypeBean> candidates;
        // Only first-level types of the same kind can become the parent, and never the type
        // itself.
        for (const BillTypeBean &top : firstLevel(type.income.value_or(2))) {
            if (serverTypeId(top) != serverTypeId(type))
                candidates.append(top);
        }
        const std::optional<BillTypeBean> target = co_await chooseBillType(
            this, translate(QStringLiteral("将「%s」改到哪个分类下？")).replace(QStringLiteral("%s"), type.shortname()),
            candidates);
        if (self && target)
            self->moveUnder(type, *target);
        break;
    }
    case 6:
        openTypeBills(this, type);
        break;
    case 1:
        co_await onDel(type);
        break;
    default:
        break;
    }
}

QCoro::Task<> ShareBookTypePage::openSubTypeSheet(BillTypeBean parent, BillTypeBean sub)
{
    const QPointer<ShareBookTypePage> self(this);
    QVariantList entries {SharePageParts::sheetEntry(QStringLiteral("修改"), 2), SharePageParts::sheetEntry(QStringLiteral("改为一级分类"), 3),
                          SharePageParts::sheetEntry(QStringLiteral("移至其他一级分类"), 4)};
    if (sub.tid)
        entries.append(SharePageParts::sheetEntry(QStringLiteral("查看账单"), 6));
    entries.append(SharePageParts::sheetEntry(QStringLiteral("删除"), 1, AppTheme::googleRed()));
    const std::optional<QVariant> choice = co_await showActionSheetDialog(
        this, parent.shortname() + QStringLiteral(" · ") + sub.shortname(), entries);
    if (!self || !choice)
        co_return;
    switch (choice->toInt()) {
    case 2:
        co_await onModify(sub);
        break;
    case 3:
        toFirstLevel(sub);
        break;
    case 4: {
        QList<BillTypeBean> candidates;
        // The present parent is left out, since moving there would change nothing.
        for (const BillTypeBean &top : firstLevel(parent.income.value_or(2))) {
            if (serverTypeId(top) != serverTypeId(parent))
                candidates.append(top);
        }
        const std::optional<BillTypeBean> target = co_await chooseBillType(
            this, translate(QStringLiteral("将「%s」改到哪个分类下？")).replace(QStringLiteral("%s"), sub.shortname()),
            candidates);
        if (self && target)
            self->moveSubTo(sub, *target);
        break;
    }
    case 6:
        openTypeBills(this, sub);
        break;
    case 1:
        co_await onDel(sub);
        break;
    default:
        break;
    }
}

// Turns a first-level type into a sub-type of target. The name test comes before any change, so a
// refusal leaves the list as it was.
bool ShareBookTypePage::moveUnder(const BillTypeBean &type, const BillTypeBean &target)
{
    for (const BillTypeBean &sub : subTypesOf(target)) {
        if (sub.shortname() == type.shortname()) {
            showToast(translateArgs(QStringLiteral("「%s」已存在二级分类「%s」"), {target.shortname(), type.shortname()}));
            return false;
        }
    }
    // There are two levels only, so the type's own sub-types move up to the first level. Left in
    // place they would be a third level, which buildTab() never draws. If Food with Lunch goes
    // under Life, Lunch becomes a first-level type.
    for (BillTypeBean &entry : types_) {
        if (entry.spTid && *entry.spTid == serverTypeId(type)) {
            entry.spTid = std::nullopt;
            entry.fatherTid = std::nullopt;
        }
    }
    const int at = indexOf(serverTypeId(type));
    if (at < 0)
        return false;
    types_[at].spTid = target.sTid;
    types_[at].fatherTid = target.tid;
    rebuild();
    return true;
}

// Only the link to the parent changes, not the place in types_. The sub-type therefore appears
// among its new siblings where the list order puts it, not always last.
bool ShareBookTypePage::moveSubTo(const BillTypeBean &sub, const BillTypeBean &target)
{
    for (const BillTypeBean &other : subTypesOf(target)) {
        if (other.shortname() == sub.shortname()) {
            showToast(translateArgs(QStringLiteral("「%s」已存在二级分类「%s」"), {target.shortname(), sub.shortname()}));
            return false;
        }
    }
    const int at = indexOf(serverTypeId(sub));
    if (at < 0)
        return false;
    types_[at].spTid = target.sTid;
    rebuild();
    return true;
}

bool ShareBookTypePage::toFirstLevel(const BillTypeBean &sub)
{
    for (const BillTypeBean &top : firstLevel(sub.income.value_or(2))) {
        if (top.shortname() == sub.shortname()) {
            showToast(translate(QStringLiteral("已存在一级分类「%s」")).replace(QStringLiteral("%s"), sub.shortname()));
            return false;
        }
    }
    // The row keeps its place in types_ and so shows up there among the first-level types: with A,
    // a1, B it lands between A and B.
    const int at = indexOf(serverTypeId(sub));
    if (at < 0)
        return false;
    types_[at].spTid = std::nullopt;
    types_[at].fatherTid = std::nullopt;
    rebuild();
    return true;
}

// Removes a type from the working list after the questions that apply. These are all asked before
// the first change, so a cancelled deletion leaves the list untouched. The bills themselves go
// only with the save.
QCoro::Task<> ShareBookTypePage::onDel(BillTypeBean type)
{
    const QPointer<ShareBookTypePage> self(this);
    const QString sTid = serverTypeId(type);
    if (type.tid) {
        QList<int> children;
        for (int index = 0; index < types_.size(); ++index) {
            const BillTypeBean &entry = types_.at(index);
            if (entry.income == kind_ && entry.spTid && *entry.spTid == sTid)
                children.append(index);
        }
        if (!children.isEmpty()) {
            const std::optional<bool> yes = co_await showAlertDialog(
                translate(QStringLiteral("删除")),
                translate(QStringLiteral("该分类下有二级分类，删除后会将二级分类改为一级分类，是否继续删除？")));
            if (!self)
                co_return;
            // Closing the dialog without an answer gives no value and counts as a no.
            if (yes != true) {
                showToast(translate(QStringLiteral("操作已取消")));
                co_return;
            }
        }
        // The owner rule depends on the bills: any member may remove a type without bills, but one
        // that has some can be removed only by the book's owner.
        if (!billsOf({*type.tid}).isEmpty()) {
            if (!ownsBook()) {
                showToast(translate(QStringLiteral("只有账本创建者才能删除分类")));
                co_return;
            }
            const std::optional<bool> yes = co_await showAlertDialog(
                translate(QStringLiteral("删除")),
                translate(QStringLiteral("该分类有账单，删除后关联账单也将会被删除，是否继续删除？")));
            if (!self)
                co_return;
            if (yes != true) {
                showToast(translate(QStringLiteral("操作已取消")));
                co_return;
            }
        }
        // Sub-types survive their parent and become first-level types. The list is searched afresh
        // because it may have changed while the questions were open.
        for (BillTypeBean &entry : types_) {
            if (entry.income == kind_ && entry.spTid && *entry.spTid == sTid) {
                entry.spTid = std::nullopt;
                entry.fatherTid = std::nullopt;
            }
        }
    }
    const int at = indexOf(sTid);
    if (at < 0)
        co_return;
    const BillTypeBean removed = types_.takeAt(at);
    // Only stored types are remembered, as only they can have bills to remove at the save.
    // onSave() relies on each entry here having a tid.
    if (removed.tid)
        deleted_.append(removed);
    rebuild();
}

// Returns true only when the list is stored and the bills of deleted types, if there are any, are
// gone too. A failure keeps types_ and deleted_, so a later save tries both again.
QCoro::Task<bool> ShareBookTypePage::onSave()
{
    if (busy_)
        co_return false;
    const QPointer<ShareBookTypePage> self(this);
    // Blocks a second save and keeps the database watch from refilling the page while the calls
    // run.
    busy_ = true;
    // The types go first: a refused list leaves every bill where it is.
    // Only once the server holds the new list do the deleted types' bills
    // and pictures go.
    QList<qint64> deletedTids;
    QStringList icons;
    for (const BillTypeBean &type : std::as_const(deleted_)) {
        deletedTids.append(*type.tid);
        // Only icons that are web addresses are pictures to remove from the server; other icon
        // values are left alone.
        if (type.icon && type.icon->startsWith(QStringLiteral("https:/")))
            icons.append(*type.icon);
    }
    // Collected before the first server call, while the deleted types are still in the stored
    // book. The lists are locals and do not depend on the page's later state.
    const QList<BillBean> bills = billsOf(deletedTids);
    const QList<BillTypeBean> list = types_;
    const bool stored = co_await saving_.updateTypes(book_.sBid.value_or(QString()), list);
    // With the page gone its remaining steps are skipped, and the caller still learns whether the
    // list was stored.
    if (!self)
        co_return stored;
    if (!stored) {
        busy_ = false;
        co_return false;
    }
    // Without bills the call is skipped and the save goes on to the pictures.
    if (!bills.isEmpty() && !co_await saving_.deleteBills(bills)) {
        // The list is stored; the bills stay under types the server no longer
        // lists until they are deleted again.
        logInfo(QStringLiteral("bills of %1 deleted shared types were not deleted").arg(deletedTids.size()),
                   QStringLiteral("ShareBook"));
        if (self)
            self->busy_ = false;
        co_return false;
    }
    // The result is not looked at: a picture that stays behind does not turn the save into a
    // failure.
    if (!icons.isEmpty())
        co_await saving_.deleteImages(icons);
    if (self) {
        self->busy_ = false;
        // Emptied together with the refill below, so that the page counts as unedited again and
        // follows the database.
        self->deleted_.clear();
        if (self->book_.bid)
            self->fill(BookManager::instance().bookOf(*self->book_.bid));
    }
    co_return true;
}

QCoro::Task<> ShareBookTypePage::leave()
{
    const QPointer<ShareBookTypePage> self(this);
    // deleted_ is tested as well, because after a save that stored the list but failed on the
    // bills hasChanged() can be false while bills still wait to be removed.
    if ((hasChanged() || !deleted_.isEmpty())
        && !co_await BookPageParts::mayLeaveAfterAsking(this, translate(QStringLiteral("是否保存当前的修改内容？")),
                                                        translate(QStringLiteral("保存")), [this] { return onSave(); }))
        co_return;
    if (self)
        closePage();
}

void ShareBookTypePage::closePage()
{
    BookPageParts::closePage(this, close_);
}

void ShareBookTypePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape takes the same way as the back button, with its question about unsaved edits.
        // Accepting the event keeps it from travelling on to a parent widget.
        leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows the candidates in a dialog and returns the one tapped, or nothing when it is dismissed.
// The list is taken by value, so it lives in the coroutine's frame as long as the dialog is open.
QCoro::Task<std::optional<BillTypeBean>> ShareBookTypePage::chooseBillType(QWidget *context, QString title,
                                                                            QList<BillTypeBean> candidates)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ChooseBillTypeDialog"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    QLabel *heading = PageKit::text(
        title, PageKit::TextLook {.size = 15, .weight = QFont::Bold, .color = ZyContextExtensions::color87(box)});
    // The title contains a type name that a user typed; as plain text, any markup in it is shown
    // and not rendered.
    heading->setTextFormat(Qt::PlainText);
    heading->setFixedHeight(50);
    heading->setContentsMargins(12, 0, 12, 0);
    column->addWidget(heading);
    column->addWidget(new DialogDivider);
    QList<QWidget *> cells;
    for (int index = 0; index < candidates.size(); ++index) {
        // The dialog's result is the position in candidates, not the type. The cell lies inside
        // box, so box is still there when it is tapped.
        auto *cell = new ShareChooseTypeCell(candidates.at(index), [box, index] { zyPopRoute(box, {}, index); });
        cell->setObjectName(QStringLiteral("ChooseTypeCell_") + serverTypeId(candidates.at(index)));
        cells.append(cell);
    }
    auto *grid = new ShareChooseTypeGrid(cells);
    auto *area = PageKit::plainScroll(grid);
    const QScreen *screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    // 800 stands in when no screen is known.
    const int screenHeight = screen ? screen->availableGeometry().height() : 800;
    area->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    // As high as the grid needs at the dialog's full width of 400, but at most 65 percent of the
    // screen. With 14 candidates and a height of 800 the limit is 520 and the grid takes its 280;
    // more rows than fit are scrolled.
    area->setFixedHeight(std::min(grid->heightForWidth(400), int(screenHeight * 0.65)));
    column->addWidget(area);
    column->addStretch(1);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, screenHeight * 0.85};
    options.barrierColor = ZyContextExtensions::isDarkAt(context) ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    const std::optional<QVariant> chosen = co_await showZyDialog(context, box, options);
    // Closing without a choice can come as no value or as an invalid one; toInt() would turn the
    // latter into 0, the first candidate.
    if (!chosen || !chosen->isValid())
        co_return std::nullopt;
    const int index = chosen->toInt();
    if (index < 0 || index >= candidates.size())
        co_return std::nullopt;
    co_return candidates.at(index);
}

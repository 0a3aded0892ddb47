/*
 * Offers the contacts of CommonGroupManager for choice, as a grid of avatars or a list sorted by
 * letter, with an empty view in their place when there are none. A rebuild runs at construction,
 * when the observed groups change and when the view is switched; it fills entries_ and the shown
 * view in the same order, so a tapped index leads straight to its contact. The choice goes to the
 * callbacks in the arguments or closes the dialog with the contact's id, which the awaiting show()
 * turns back into a contact. Id 0 stands for "不指定" throughout. The grid paints its cells from a
 * model through a delegate.
 */
#include "widgets/sheet/contact_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/index_letter.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "platform/key_value_store.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/painted_cells.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

constexpr const char *kUnknownAvatar = "assets/images/unknow.png";

// A contact without an id counts as 0, the same value "不指定" carries, so callers compare plain
// numbers and never handle a missing id.
qint64 contactIdOf(const Contact &contact)
{
    return contact.group().cmgid.value_or(0);
}

// A missing or non-integer stored value falls back to the grid. An integer other than kGridView is
// not rejected here: rebuild() shows the list for it, and the next toggle goes to the grid.
int storedViewType()
{
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(ContactChooseSheet::kViewTypeKey));
    return stored.is_number_integer() ? stored.get<int>() : ContactChooseSheet::kGridView;
}

// Id 0 gets the fixed placeholder picture. Other contacts pass their icon, their name and a
// background colour derived from the id, so a contact keeps its colour when renamed. `size` is
// both width and height.
ZyImageOptions avatarOf(const Contact &contact, double size)
{
    ZyImageOptions image;
    const qint64 id = contactIdOf(contact);
    if (id == 0) {
        image.defaultImage = QString::fromLatin1(kUnknownAvatar);
    } else {
        image.image = contact.group().icon;
        image.text = contact.group().name;
        image.textBackgroundColor = ColorPalette::staticColorWithId(id);
    }
    image.width = size;
    image.height = size;
    return image;
}

} // namespace

// Made anew on each call, so the name follows the translation in force at that moment. The id is
// set to 0 explicitly because choose(), show() and the highlighting tell this entry by it.
Contact ContactChooseSheet::unspecified()
{
    CommonGroupBean none;
    none.cmgid = 0;
    none.type = 2;
    none.name = translate(QStringLiteral("不指定"));
    return Contact(none);
}

// Returned by reference so that other code can assign the opener once for all sheets. It is empty
// until then, and openManager() tests it before calling.
ContactChooseSheet::ManagerOpener &ContactChooseSheet::managerOpener()
{
    static ManagerOpener opener;
    return opener;
}

// Shared and assigned the same way as managerOpener(). The search button looks it up when pressed,
// so an opener set after the sheet was built still takes effect.
std::function<void(QWidget *)> &ContactChooseSheet::searchOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

// viewType_ is read in the initialiser list because the switch button's icon depends on it. The
// callbacks hold a QPointer, not a bare `this`, so one that fires after the sheet is gone does
// nothing.
ContactChooseSheet::ContactChooseSheet(ContactChooseSheetArgs args, QWidget *parent)
    : QWidget(parent)
    , args_(std::move(args))
    , viewType_(storedViewType())
{
    setObjectName(QStringLiteral("ContactChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    QPointer<ContactChooseSheet> self(this);
    auto *bar = new QWidget;
    bar->setFixedHeight(48);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 0, 4, 0);
    QWidget *leading = nullptr;
    if (args_.showSearch) {
        ZyIconButton::Options options;
        options.key = QStringLiteral("ContactChooseSearch");
        leading = new ZyIconButton(AppIcon::search, [self] {
            if (self && searchOpener())
                searchOpener()(self);
        }, options);
    } else if (args_.showCloseLeading) {
        ZyIconButton::Options options;
        options.key = QStringLiteral("ContactChooseClose");
        leading = new ZyIconButton(AppIcon::close, [self] {
            if (self)
                closeZyDialog(self);
        }, options);
    }
    // Added even when there is no leading button: it is as wide as the trailing box, 96 each,
    // which keeps the title in the middle of the bar.
    auto *leadingBox = new QWidget;
    leadingBox->setFixedWidth(96);
    auto *leadingRow = new QHBoxLayout(leadingBox);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    if (leading)
        leadingRow->addWidget(leading);
    leadingRow->addStretch(1);
    barRow->addWidget(leadingBox);
    auto *title = new QLabel(args_.showTitle ? translate(QStringLiteral("选择联系人")) : QString());
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    barRow->addWidget(title, 1);
    auto *trailing = new QWidget;
    trailing->setFixedWidth(96);
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addStretch(1);
    ZyIconButton::Options switchOptions;
    switchOptions.key = QStringLiteral("ContactChooseViewSwitch");
    // The icon shows the view a press leads to: the menu icon while the grid is stored, the people
    // icon while the list is.
    switch_ = new ZyIconButton(viewType_ == kGridView ? AppIcon::menu : AppIcon::people, [self] {
        if (self)
            self->toggleViewType();
    }, switchOptions);
    switch_->setAccessibleName(translate(QStringLiteral("切换视图")));
    trailingRow->addWidget(switch_);
    if (!args_.hideMgr) {
        ZyIconButton::Options managerOptions;
        managerOptions.key = QStringLiteral("ContactChooseManage");
        manager_ = new ZyIconButton(AppIcon::settings, [self] {
            if (self)
                self->openManager();
        }, managerOptions);
        manager_->setAccessibleName(translate(QStringLiteral("管理")));
        trailingRow->addWidget(manager_);
    }
    barRow->addWidget(trailing);
    column->addWidget(bar);

    stack_ = new QStackedWidget;
    grid_ = new ContactGridView;
    // The index counts grid cells, which rebuild() lays out in the order of entries_. The range
    // check covers a tap that arrives when entries_ has become shorter.
    grid_->onTap = [self](int index) {
        if (self && index >= 0 && index < self->entries_.size())
            self->choose(self->entries_.at(index));
    };
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(grid_);
    scroll->setMinimumHeight(300);
    // The stack's page is the scroll area, not the grid inside it, so rebuild() needs this pointer
    // to bring the grid to the front.
    gridScroll_ = scroll;
    stack_->addWidget(scroll);
    list_ = new GroupAzList;
    list_->setMinimumHeight(420);
    // The row includes "不指定" when it is offered, since rebuild() puts it at the head of both the
    // rows and entries_.
    list_->onTap = [self](int row) {
        if (self && row >= 0 && row < self->entries_.size())
            self->choose(self->entries_.at(row));
    };
    stack_->addWidget(list_);
    EmptyView::Options emptyOptions;
    emptyOptions.title = translate(QStringLiteral("没有找到联系人"));
    auto *label = new QLabel(translate(QStringLiteral("添加联系人")));
    // hideMgr removes the button in the bar but not this one, so the manager can still be opened
    // from the empty view.
    emptyOptions.bottom = new ZyTextButton(label, [self] {
        if (self)
            self->openManager();
    });
    emptyOptions.bottom->setObjectName(QStringLiteral("ContactChooseAdd"));
    empty_ = new EmptyView(emptyOptions);
    empty_->setMinimumHeight(300);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);

    CommonGroupManager::instance().observableGroups().listen(this, [self](const auto &) {
        if (self)
            self->rebuild();
    });
    // Comes last because it uses the stack and its three pages, which must all exist by now.
    rebuild();
}

ContactChooseSheet::~ContactChooseSheet() = default;

// In the order of the view shown, "不指定" included when it is offered; empty while the empty view is
// up.
QList<Contact> ContactChooseSheet::entries() const
{
    return entries_;
}

bool ContactChooseSheet::isEmptyShown() const
{
    return stack_->currentWidget() == empty_;
}

// Fills the view that viewType_ selects and leaves the other with its former rows until a toggle
// rebuilds it. Whatever changes here must keep entries_ and the view's rows index for index the
// same, since taps are resolved by position alone.
void ContactChooseSheet::rebuild()
{
    QList<Contact> contacts;
    for (const Contact &contact : CommonGroupManager::instance().activeContacts()) {
        if (!args_.excludeCmgid.contains(contactIdOf(contact)))
            contacts.append(contact);
    }
    // Tested before "不指定" is added, so with no contact left the empty view appears even when noset
    // is set. Both views are cleared along with entries_. The early return also guarantees that
    // rows.first() further down has a row to read.
    if (contacts.isEmpty()) {
        entries_.clear();
        list_->setRows({});
        grid_->setEntries({}, args_.cmgid);
        stack_->setCurrentWidget(empty_);
        return;
    }
    if (viewType_ == kGridView) {
        entries_ = contacts;
        if (args_.noset)
            entries_.prepend(unspecified());
        grid_->setEntries(entries_, args_.cmgid);
        stack_->setCurrentWidget(gridScroll_);
        return;
    }
    // The grid keeps the manager's order; the list is sorted by letter first, before entries_ and
    // the rows are both taken from the same sequence.
    sortByIndexLetter(contacts, [](const Contact &c) { return c.letter(); });
    entries_ = contacts;
    QList<GroupAzRow> rows;
    for (const Contact &contact : contacts) {
        GroupAzRow row;
        row.id = contactIdOf(contact);
        row.letter = contact.letter();
        row.title = contact.group().name;
        row.icon = contact.group().icon;
        row.discColor = ColorPalette::staticColorWithId(row.id);
        rows.append(row);
    }
    if (args_.noset) {
        // "不指定" heads the list, filed with the group it stands above.
        entries_.prepend(unspecified());
        GroupAzRow none;
        none.id = 0;
        // Read before the prepend, while the first row is still a contact: if that one is filed
        // under "B", "不指定" is too and stands in the same section.
        none.letter = rows.first().letter;
        none.title = entries_.first().group().name;
        none.defaultImage = QString::fromLatin1(kUnknownAvatar);
        rows.prepend(none);
    }
    list_->setRows(rows);
    stack_->setCurrentWidget(list_);
}

// The new type is stored as well, so sheets built later open in the same view.
void ContactChooseSheet::toggleViewType()
{
    viewType_ = viewType_ == kGridView ? kListView : kGridView;
    KeyValueStore::instance().write(QString::fromLatin1(kViewTypeKey), KeyValueStore::Json(viewType_));
    rebuild();
}

// onResult gets the contact first, then onPressed runs. The sheet closes its dialog itself only
// when neither is set; with either one present, closing is left to the caller. The dialog's result
// is the bare id, 0 for "不指定".
void ContactChooseSheet::choose(const Contact &contact)
{
    if (args_.onResult)
        args_.onResult(contact);
    if (args_.onPressed) {
        args_.onPressed();
        return;
    }
    if (!args_.onResult)
        closeZyDialog(this, QVariant(contactIdOf(contact)));
}

// With a host pop-up, that is closed first and onAdded stays empty. Otherwise a contact added in
// the manager is chosen at once, as if tapped, provided the sheet still exists.
void ContactChooseSheet::openManager()
{
    QWidget *context = window();
    // A pop-up that hosted the sheet has gone with it and took its answer:
    // a contact added then is only added.
    std::function<void(const Contact &)> onAdded;
    if (args_.hostPopupCloser) {
        args_.hostPopupCloser();
    } else {
        QPointer<ContactChooseSheet> self(this);
        onAdded = [self](const Contact &contact) {
            if (self)
                self->choose(contact);
        };
    }
    if (managerOpener())
        managerOpener()(context, std::move(onAdded));
    else
        logInfo(QStringLiteral("no contact manager to open"), QStringLiteral("ContactChooseSheet"));
}

// Sets the bar's flags itself, whatever the caller passed: title and close button, no search. The
// result is read from the closed dialog, so args should carry neither onResult nor onPressed, as
// choose() would then not close it with an id.
QCoro::Task<std::optional<Contact>> ContactChooseSheet::show(QWidget *context, ContactChooseSheetArgs args)
{
    args.showSearch = false;
    args.showTitle = true;
    args.showCloseLeading = true;
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // Copied out first because args is moved into the sheet on the next line and noset is needed
    // after the wait.
    const bool noset = args.noset;
    const std::optional<QVariant> result = co_await showZyDialog(context, new ContactChooseSheet(std::move(args)), options);
    if (!result)
        co_return std::nullopt;
    const qint64 id = result->toLongLong();
    // Id 0 is an answer only where "不指定" was offered; it has no row in the manager to look up.
    if (id == 0 && noset)
        co_return unspecified();
    // Looked up afresh, so the caller gets the group as it is now, and none if it no longer
    // exists.
    if (const std::optional<CommonGroupBean> row = CommonGroupManager::instance().groupOf(id))
        co_return Contact(*row);
    co_return std::nullopt;
}

// Always offers "不指定". Callers must tell two outcomes apart: no value means nothing was chosen,
// while a group with id 0 means "不指定" was picked.
QCoro::Task<std::optional<CommonGroupBean>> ContactChooseSheet::show(QWidget *context, std::optional<qint64> current)
{
    ContactChooseSheetArgs args;
    args.cmgid = current;
    args.noset = true;
    const std::optional<Contact> chosen = co_await show(context, std::move(args));
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->group();
}

// The contacts of the grid, one row each.
class ContactGridView::Model : public PaintedCellsModel<Contact>
{
public:
    using PaintedCellsModel<Contact>::PaintedCellsModel;

    const QList<Contact> &entries() const { return rows(); }
    // The same contacts in the same order: the renamed ones and those in
    // `recoloured` change alone, else the rows are made anew.
    void setEntries(QList<Contact> entries, const QList<int> &recoloured)
    {
        // The first function decides whether two rows are the same contact, the second whether
        // they look the same. A letter change alone therefore repaints nothing.
        const bool patched = updateRows(
            std::move(entries),
            [](const Contact &now, const Contact &was) { return now.group().cmgid == was.group().cmgid; },
            [](const Contact &now, const Contact &was) {
                return now.group().name == was.group().name && now.group().icon == was.group().icon;
            });
        if (!patched)
            return;
        // These indices were taken from the old rows. They are still right here because patching
        // requires the same contacts in the same order.
        for (const int row : recoloured)
            Q_EMIT dataChanged(index(row), index(row));
    }

    // Serves the name as text and for accessibility; the avatar and colours are painted by the
    // delegate, which reads the contact through entryAt().
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size()
            || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return rows_.at(index.row()).group().name;
    }
};

namespace {

// A contact's cell: the keyboard's ring, the avatar in its ring, the name
// under it in two lines at most; the current contact in the primary colour.
class ContactCellDelegate : public PaintedGridDelegate
{
public:
    explicit ContactCellDelegate(ContactGridView *grid)
        : PaintedGridDelegate(grid)
        , grid_(grid)
    {
    }

    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        const QColor primary = ZyContextExtensions::tintColor(grid_);
        const bool chosen = grid_->isHighlighted(index.row());
        if (state.focused) {
            painter.setPen(QPen(primary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 8, 8);
        }
        const Contact &contact = grid_->entryAt(index.row());
        // A 44 square centred across the cell. The ring's pen is 2 wide and is drawn 1 inside, so
        // it stays within the square; the picture starts 2 inside and measures 40, the size asked
        // of avatarOf().
        const QRectF avatar(cell.center().x() - 22, cell.top() + 6, 44, 44);
        painter.setPen(QPen(chosen ? primary : ZyContextExtensions::color12(grid_), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(avatar.adjusted(1, 1, -1, -1));
        ZyImage::paint(painter, avatar.adjusted(2, 2, -2, -2), avatarOf(contact, 40));
        QFont nameFont = grid_->font();
        nameFont.setPixelSize(12);
        nameFont.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
        painter.setFont(nameFont);
        painter.setPen(chosen ? primary : ZyContextExtensions::color87(grid_));
        const QRectF nameBox(cell.left() + 2, avatar.bottom() + 4, cell.width() - 4,
                             cell.bottom() - avatar.bottom() - 4);
        const QFontMetricsF metrics(nameFont);
        QString name = contact.group().name;
        // Two lines at most, the second cut with an ellipsis.
        if (metrics.horizontalAdvance(name) > nameBox.width() * 2)
            name = metrics.elidedText(name, Qt::ElideRight, nameBox.width() * 2 - metrics.averageCharWidth());
        painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, name);
    }

private:
    ContactGridView *grid_;
};

} // namespace

ContactGridView::ContactGridView(QWidget *parent)
    : PaintedGridView(parent)
    , model_(new Model(this))
{
    setObjectName(QStringLiteral("ContactGrid"));
    // The scroll area that resizes the grid makes it as high as its cells
    // at its width, so that the last ones scroll into view.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setItemDelegate(new ContactCellDelegate(this));
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, [this](int index) {
        if (onTap)
            onTap(index);
    });
}

// Going from contact 5 to 7 marks the old cells of both for repainting. An unset `current` matches
// no cell, as the ids compared always hold a value. current_ must be replaced before the model
// changes, since painting reads it through isHighlighted().
void ContactGridView::setEntries(QList<Contact> entries, std::optional<qint64> current)
{
    // The cells that lose or gain the current contact's colour.
    QList<int> recoloured;
    if (current != current_) {
        for (int i = 0; i < model_->entries().size(); ++i) {
            const std::optional<qint64> id = model_->entries().at(i).group().cmgid.value_or(0);
            if (id == current_ || id == current)
                recoloured.append(i);
        }
        current_ = current;
    }
    // Taken before the model changes, because making the rows anew can drop the current one. With
    // the keyboard on row 9 and 4 contacts left, it lands on row 3.
    const int keyboard = currentRow();
    model_->setEntries(std::move(entries), recoloured);
    // A new set of contacts keeps the keyboard cell where it was.
    if (currentRow() < 0 && keyboard >= 0 && count() > 0)
        setCurrentRow(std::min(keyboard, count() - 1));
}

// Does no range check: the index must be a row the model has now.
const Contact &ContactGridView::entryAt(int index) const
{
    return model_->entries().at(index);
}

// Never less than 1, since the callers divide by it. The gaps between columns are not counted here
// but are taken off the cell width later, so with several columns cells can come out narrower than
// kCellWidth.
int ContactGridView::columnsFor(int width) const
{
    return std::max(1, (width - 2 * kSpacing) / kCellWidth);
}

int ContactGridView::columns() const
{
    return columnsFor(width());
}

// Cells fill the width evenly, with kSpacing at the edges and between them, and are 0.7 times as
// wide as high: 70 wide gives 100 high. With 4 columns, index 5 falls in row 1, column 1. The cell
// size is worked out again in heightForWidth(), so the two must change together.
PaintedGridView::Placement ContactGridView::place(double width) const
{
    Placement placement;
    const int count = columnsFor(int(width));
    const double cellWidth = (width - 2.0 * kSpacing - (count - 1) * kSpacing) / count;
    const double cellHeight = cellWidth / 0.7;
    for (int index = 0; index < model_->entries().size(); ++index) {
        const int row = index / count;
        const int column = index % count;
        placement.cells.append(QRectF(kSpacing + column * (cellWidth + kSpacing),
                                      kSpacing + row * (cellHeight + kSpacing), cellWidth, cellHeight));
    }
    placement.height = heightForWidth(int(width));
    return placement;
}

// False for an index out of range and when no contact is current. A current id of 0 highlights
// "不指定".
bool ContactGridView::isHighlighted(int index) const
{
    return index >= 0 && index < model_->entries().size() && current_
        && model_->entries().at(index).group().cmgid.value_or(0) == *current_;
}

int ContactGridView::heightForWidth(int width) const
{
    const int count = columnsFor(width);
    const double cellWidth = (width - 2.0 * kSpacing - (count - 1) * kSpacing) / count;
    // Rounds up: 9 contacts in 4 columns give (9 + 3) / 4 = 3 rows.
    const int rows = int((model_->entries().size() + count - 1) / count);
    // One gap above the first row and one below each row. The floor of 300 equals the scroll
    // area's minimum height, so a few contacts still fill it.
    return std::max(300, int(kSpacing + rows * (cellWidth / 0.7 + kSpacing)));
}

QSize ContactGridView::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

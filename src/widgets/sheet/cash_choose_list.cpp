/*
 * Paints and drives a searchable, foldable list of accounts in groups, as lines or as a grid, and
 * reports the one picked. The panel gathers the offered accounts from the managers and passes them
 * to the list with `setSections`; the search field filters the list and steers it by keyboard
 * while keeping the focus. The list turns the sections into model rows once, and filter, folds and
 * layout only change where `layoutFor` places them. The current entry, `current_`, counts the
 * pickable rows and not the model rows, so each change of filter, fold or rows has to be followed
 * by `syncCurrentRow`.
 */
#include "widgets/sheet/cash_choose_list.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_amount_visibility.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/painted_cells.h"
#include "widgets/search_bar_widget.h"
#include "widgets/see_through_scroll.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCashListRadius = 8;
constexpr double kCashIconSize = 30;
constexpr double kGridIconSize = 28;
constexpr double kInset = 12;

const QString kNoAccountPicture = QStringLiteral("assets/images/unknow.png");

// A row narrower than its icon and insets would leave a negative width for the text; it is taken
// as 0.
QString elided(const QFont &font, const QString &text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

} // namespace

// The rows of the list: the parts in their painting order, each account of
// every group whether the filter or a fold shows it or not (the view places
// the shown ones).
class CashChooseList::Model : public PaintedCellsModel<CashChooseList::Row>
{
public:
    explicit Model(CashChooseList *list)
        : PaintedCellsModel<Row>(list)
        , list_(list)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // An index left over from a longer list of rows reads as nothing instead of running past
        // the end.
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const Row &row = rows_.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            switch (row.kind) {
            case RowKind::noAccount:
                return translate(QStringLiteral("不选择账户"));
            case RowKind::header:
                // `value` gives an empty group for a section number out of range, so the name
                // reads as empty where `at` would fail.
                return list_->sections_.value(row.section).group.name;
            case RowKind::cash:
                return CashDates::nameDesc(row.cash);
            case RowKind::layoutSwitch:
                return list_->layoutSwitchText();
            }
            return {};
        case Qt::AccessibleDescriptionRole:
            return row.kind == RowKind::cash ? list_->cashDescription(row.cash) : QString();
        default:
            return {};
        }
    }

    // Tells the views that every row may read and look otherwise.
    void allChanged()
    {
        // With no rows the range would run from 0 to -1, so nothing is sent. No roles are named,
        // which tells the views that all of them may have changed.
        if (!rows_.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
    }

private:
    CashChooseList *list_;
};

// A kind of row: paints it as the list stands (its layout, filter and
// balances).
class CashChooseList::RowDelegate : public PaintedGridDelegate
{
public:
    explicit RowDelegate(CashChooseList *list)
        : PaintedGridDelegate(list)
        , list_(list)
    {
    }

protected:
    const Row &rowOf(const QModelIndex &index) const { return list_->model_->rowAt(index.row()); }
    // The wash of the current entry, or lighter, of the row under the pointer.
    void paintHighlight(QPainter &painter, const QRectF &rect, PaintedCellState state) const
    {
        if (!state.focused && !state.hovered)
            return;
        // The current entry wins over the pointer: a row that is both gets the 0.16 wash, not the
        // sum of the two.
        QColor fill = ZyContextExtensions::tintColor(list_);
        fill.setAlphaF(state.focused ? 0.16 : 0.07);
        QPainterPath path;
        path.addRoundedRect(rect.adjusted(3, 3, -3, -3), 6, 6);
        painter.fillPath(path, fill);
    }

    CashChooseList *list_;
};

class CashChooseList::NoAccountDelegate : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;

    // Uses the same inset as the account lines, so the icons of both start at the same left edge.
    // The text keeps 10 clear on both sides: in a row 300 wide from 0 the icon ends at 36 and the
    // text runs from 46 to 290.
    void paintCell(QPainter &painter, const QRectF &rect, const QModelIndex &, PaintedCellState state) const override
    {
        paintHighlight(painter, rect, state);
        const QRectF icon(rect.left() + kInset, rect.center().y() - 12, 24, 24);
        ImageLoader::instance().paint(painter, icon, getImageProvider(kNoAccountPicture), ImageFit::contain);
        painter.setPen(ZyContextExtensions::color87(list_));
        painter.setFont(styledFont(list_->font(), 15));
        const QRectF text(icon.right() + 10, rect.top(), rect.right() - icon.right() - 20, rect.height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, translate(QStringLiteral("不选择账户")));
    }
};

class CashChooseList::HeaderDelegate : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;

    void paintCell(QPainter &painter, const QRectF &rect, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        // A header is never the current entry; it only shows the pointer.
        paintHighlight(painter, rect, {false, state.hovered});
        const int section = rowOf(index).section;
        const CashGroupBean &group = list_->sections_.at(section).group;
        // `left` is where the name starts. For a row that begins at 0 it is 12 without a group
        // icon, and 40 with one (12 inset, 20 icon, 8 gap).
        double left = rect.left() + kInset;
        if (group.icon && !group.icon->isEmpty()) {
            const QRectF icon(left, rect.center().y() - 10, 20, 20);
            ImageLoader::instance().paint(painter, icon, getImageProvider(*group.icon), ImageFit::contain);
            left = icon.right() + 8;
        }
        // Asks `isOpen` and not `isExpanded`, so a folded group held open by the filter shows the
        // chevron and the line of an open one.
        const bool open = list_->isOpen(section);
        const QRectF chevron(rect.right() - kInset - 20, rect.center().y() - 10, 20, 20);
        AppIcons::paint(painter, chevron, open ? AppIcon::expandLess : AppIcon::expandMore,
                        ZyContextExtensions::color54(list_), 20);
        const QFont font = styledFont(list_->font(), 14, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(list_));
        // The name ends 8 short of the chevron and is cut with an ellipsis there, so a long group
        // name can't run under it.
        const QRectF text(left, rect.top(), chevron.left() - left - 8, rect.height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, elided(font, group.name, text.width()));
        if (open) {
            painter.setPen(QPen(ZyContextExtensions::color12(list_), 1));
            painter.drawLine(QPointF(rect.left() + kInset, rect.bottom() - 0.5),
                             QPointF(rect.right() - kInset, rect.bottom() - 0.5));
        }
    }
};

class CashChooseList::CashDelegate : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;

    void paintCell(QPainter &painter, const QRectF &rect, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        paintHighlight(painter, rect, state);
        const CashBean &cash = rowOf(index).cash;
        CashIconOptions look;
        look.cash = cash;
        look.fit = ImageFit::cover;
        look.shape = CashIconOptions::Shape::circle;
        const QString name = CashDates::nameDesc(cash);
        // A grid cell shows only icon and name; balance, book and dividing line belong to the line
        // layout, hence the early return. In a cell of 80 the icon runs from 14.4 to 42.4 and the
        // name from 46.4 to 62.4.
        if (list_->grid_) {
            look.size = kGridIconSize;
            const QRectF icon(rect.center().x() - kGridIconSize / 2, rect.top() + rect.height() * 0.18, kGridIconSize,
                              kGridIconSize);
            CashIcon::paint(painter, icon, look);
            const QFont font = styledFont(list_->font(), 11);
            painter.setFont(font);
            painter.setPen(ZyContextExtensions::color87(list_));
            const QRectF text(rect.left() + 3, icon.bottom() + 4, rect.width() - 6, 16);
            painter.drawText(text, Qt::AlignCenter, elided(font, name, text.width()));
            return;
        }
        look.size = kCashIconSize;
        const QRectF icon(rect.left() + kInset, rect.center().y() - kCashIconSize / 2, kCashIconSize, kCashIconSize);
        CashIcon::paint(painter, icon, look);
        const bool shown = list_->options_.showBalances;
        const QString balance = list_->balanceText(cash);
        const QFont balanceFont = styledFont(AppTheme::instance().numberStyle(), 15, QFont::Bold);
        // The width is measured in the balance font for the mask too, though the mask is painted
        // in a smaller font further down. The 8 added is the gap to the name, as the balance is
        // aligned right. An account without a balance reserves nothing.
        const double balanceWidth = balance.isEmpty() ? 0 : QFontMetricsF(balanceFont).horizontalAdvance(balance) + 8;
        const double textLeft = icon.right() + 10;
        // What the icon and the balance leave over. In a row from 0 to 320 with a balance 60 wide,
        // the text starts at 52 and gets 320 - 12 - 68 - 52 = 188.
        const double textWidth = rect.right() - kInset - balanceWidth - textLeft;
        const QFont nameFont = styledFont(list_->font(), 15);
        const QString book = list_->bookOf(cash);
        painter.setPen(ZyContextExtensions::color87(list_));
        painter.setFont(nameFont);
        if (book.isEmpty()) {
            painter.drawText(QRectF(textLeft, rect.top(), textWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             elided(nameFont, name, textWidth));
        } else {
            // With a book, the name sits on the 20 above the middle and the book hangs from 2
            // below it, so the pair takes 40 in height around the centre of the row.
            const double middle = rect.center().y();
            painter.drawText(QRectF(textLeft, middle - 20, textWidth, 20), Qt::AlignBottom | Qt::AlignLeft,
                             elided(nameFont, name, textWidth));
            const QFont bookFont = styledFont(list_->font(), 12);
            painter.setFont(bookFont);
            painter.setPen(ZyContextExtensions::color54(list_));
            painter.drawText(QRectF(textLeft, middle + 2, textWidth, 18), Qt::AlignTop | Qt::AlignLeft,
                             elided(bookFont, book, textWidth));
        }
        if (!balance.isEmpty()) {
            painter.setFont(shown ? balanceFont : styledFont(list_->font(), 11));
            painter.setPen(ZyContextExtensions::color87(list_));
            painter.drawText(QRectF(rect.right() - kInset - balanceWidth, rect.top(), balanceWidth, rect.height()),
                             Qt::AlignVCenter | Qt::AlignRight, balance);
        }
        // The line only separates accounts that are both shown. It starts at the text and not at
        // the icon, and the last account has none, as the card ends there.
        if (!list_->isLastShownOfSection(index.row())) {
            painter.setPen(QPen(ZyContextExtensions::color12(list_), 1));
            painter.drawLine(QPointF(textLeft, rect.bottom() - 0.5),
                             QPointF(rect.right() - kInset, rect.bottom() - 0.5));
        }
    }
};

class CashChooseList::SwitchDelegate : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;

    void paintCell(QPainter &painter, const QRectF &rect, const QModelIndex &, PaintedCellState state) const override
    {
        const QFont font = styledFont(list_->font(), 13);
        const QString text = list_->layoutSwitchText();
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
        // The text has 12 before it and 4 after, then 24 for the arrow, which is 14 wide and so
        // ends 10 from the edge. A text 52 wide makes a pill of 92.
        const double width = textWidth + 16 + 24;
        const QRectF pill(rect.center().x() - width / 2, rect.center().y() - 14, width, 28);
        QPainterPath path;
        path.addRoundedRect(pill, 14, 14);
        // The hover state is that of the whole row, so the pill darkens also when the pointer is
        // beside it, where a click works as well.
        painter.fillPath(
            path, state.hovered ? ZyContextExtensions::color12(list_) : ZyContextExtensions::buttonBackground(list_));
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color70(list_));
        painter.drawText(QRectF(pill.left() + 12, pill.top(), textWidth, pill.height()), Qt::AlignVCenter, text);
        AppIcons::paint(painter, QRectF(pill.right() - 24, pill.top() + 7, 14, 14), AppIcon::arrowForwardIos,
                        ZyContextExtensions::color54(list_), 12);
    }
};

CashChooseList::CashChooseList(Options options, QWidget *parent)
    : PaintedGridView(parent)
    , options_(std::move(options))
    , model_(new Model(this))
{
    // The current entry shows while the search field above keeps the
    // keyboard.
    setShowsCurrentWithoutFocus(true);
    // `itemDelegateForIndex` picks from this list by the number of the row's kind, so the order
    // here has to be that of `RowKind`. It is filled before the model is set, as the view may ask
    // for a delegate from then on.
    delegates_
        = {new NoAccountDelegate(this), new HeaderDelegate(this), new CashDelegate(this), new SwitchDelegate(this)};
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, &CashChooseList::activateRow);
    // A picture may arrive after its row was painted. The handler doesn't look for the rows that
    // use it, so the whole viewport is painted again.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { viewport()->update(); });
    // There are no sections yet; this places just the no-account row and the switch, where the
    // options ask for them, until `setSections` brings the accounts.
    model_->setRows(rowsFor(sections_));
    relayout();
}

QAbstractItemDelegate *CashChooseList::itemDelegateForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= model_->rowCount())
        return nullptr;
    return delegates_.at(int(model_->rowAt(index.row()).kind));
}

// Fixes the order that `layoutFor` counts through: the no-account row, then each header followed
// by its accounts, then the switch. A change here needs the same change there. Rows that belong to
// no section carry -1 and must not be used to look one up.
QList<CashChooseList::Row> CashChooseList::rowsFor(const QList<CashChooseSection> &sections) const
{
    QList<Row> rows;
    if (options_.showNoAccount)
        rows.append({RowKind::noAccount, -1, {}});
    for (int s = 0; s < sections.size(); ++s) {
        rows.append({RowKind::header, s, {}});
        for (const CashBean &cash : sections[s].cashes)
            rows.append({RowKind::cash, s, cash});
    }
    if (options_.showLayoutSwitch)
        rows.append({RowKind::layoutSwitch, -1, {}});
    return rows;
}

namespace {

// Whether two accounts are the same one in the same order of the list.
bool sameAccount(const CashBean &a, const CashBean &b)
{
    // Only the id counts here, so a renamed account is still the same one and leads to a repaint
    // of its row, not to new rows.
    return a.cid == b.cid;
}

// Whether an account reads and paints as it did.
bool looksTheSame(const CashBean &a, const CashBean &b)
{
    // `billTotal` and `lockLimit` are compared besides the JSON. A new field that shows in a row
    // has to be covered by one of these tests, or its change would not be painted.
    return a.toServerJson() == b.toServerJson() && a.billTotal == b.billTotal && a.lockLimit == b.lockLimit;
}

} // namespace

void CashChooseList::setSections(QList<CashChooseSection> sections)
{
    // Read before anything changes: `current_` is only a position, and after the update the same
    // position may hold another account.
    const std::optional<CashBean> before = currentCash();
    QList<Row> rows = rowsFor(sections);
    const QList<Row> &was = model_->rows();
    // Rows match when kind, section, account id and, for headers, the group key agree in every
    // place. The loop stops at the first difference, and different sizes skip it, so `was[i]`
    // stays in range.
    bool sameRows = rows.size() == was.size();
    for (int i = 0; sameRows && i < rows.size(); ++i) {
        sameRows = rows[i].kind == was[i].kind && rows[i].section == was[i].section
            && sameAccount(rows[i].cash, was[i].cash)
            && (rows[i].kind != RowKind::header
                || groupKey(sections[rows[i].section].group) == groupKey(sections_[was[i].section].group));
    }
    if (sameRows) {
        // The same accounts in the same order: only the rows that changed
        // are painted again.
        QList<int> changed;
        // The differences are collected before `sections_` is replaced, because header rows hold
        // only a section number: the old name and icon can be read only from the old `sections_`.
        for (int i = 0; i < rows.size(); ++i) {
            const bool differs = rows[i].kind == RowKind::cash ? !looksTheSame(rows[i].cash, was[i].cash)
                                                               : rows[i].kind == RowKind::header
                    && (sections[rows[i].section].group.name != sections_[rows[i].section].group.name
                        || sections[rows[i].section].group.icon != sections_[rows[i].section].group.icon);
            if (differs)
                changed.append(i);
        }
        sections_ = std::move(sections);
        for (const int i : std::as_const(changed))
            model_->setRow(i, rows[i]);
        // A renamed account may now pass the filter or fail it.
        if (!changed.isEmpty() && !filter_.isEmpty())
            relayout();
    } else {
        // `sections_` and the model rows have to agree before `relayout` runs, as `layoutFor`
        // finds its way through the rows by the number of accounts in each section.
        sections_ = std::move(sections);
        model_->setRows(std::move(rows));
        relayout();
    }
    // The same account stays current when it is still offered.
    const QList<CashBean> now = pickable();
    // Falls back to the first entry when the former account is gone or hidden. With accounts 7, 8,
    // 9 and 8 current, a new list 9, 8 gives index 1, while a list 7, 9 gives 0.
    int index = 0;
    if (before) {
        for (int i = 0; i < now.size(); ++i) {
            if (now[i].cid == before->cid) {
                index = i;
                break;
            }
        }
    }
    current_ = now.isEmpty() ? -1 : index;
    syncCurrentRow();
}

void CashChooseList::setGridLayout(bool grid)
{
    if (grid_ == grid)
        return;
    grid_ = grid;
    // The layout alters the height of the list as well as its cells, so they are placed anew
    // before the rows are told to repaint.
    relayout();
    // The switch names the other layout now.
    model_->allChanged();
}

void CashChooseList::setShowBalances(bool shown)
{
    if (options_.showBalances == shown)
        return;
    options_.showBalances = shown;
    model_->allChanged();
}

void CashChooseList::setShowBook(bool shown)
{
    if (options_.showBook == shown)
        return;
    options_.showBook = shown;
    // Lines with a book name have their own height, so this needs a new placement, unlike
    // `setShowBalances`, which only repaints.
    relayout();
    model_->allChanged();
}

void CashChooseList::setFilter(const QString &filter)
{
    // Blanks around the text don't count, so typing a space after a word neither places the cells
    // again nor moves the current entry.
    const QString trimmed = filter.trimmed();
    if (trimmed == filter_)
        return;
    filter_ = trimmed;
    relayout();
    // With a filter the first match is the one Enter takes.
    const QList<CashBean> now = pickable();
    int first = 0;
    // The no-account row passes every filter and takes place 0, so the first match is at 1. When
    // nothing matches, that row is the only one left and `first` stays 0.
    if (!filter_.isEmpty() && options_.showNoAccount && now.size() > 1)
        first = 1;
    setCurrentIndex(now.isEmpty() ? -1 : first);
    // The filter may have left the current entry where it was by index.
    syncCurrentRow();
}

QString CashChooseList::groupKey(const CashGroupBean &group)
{
    // Groups without an id share the one key "default", so they also fold and unfold together.
    return group.cgid ? QString::number(*group.cgid) : QStringLiteral("default");
}

bool CashChooseList::isExpanded(const CashGroupBean &group) const
{
    // Only folded groups are remembered; a group that `collapsed_` has never seen counts as open.
    return !collapsed_.contains(groupKey(group));
}

bool CashChooseList::isOpen(int section) const
{
    // A filter opens folded groups: a match must not hide inside one.
    return !filter_.isEmpty() || isExpanded(sections_.at(section).group);
}

void CashChooseList::setExpanded(const CashGroupBean &group, bool expanded)
{
    if (expanded)
        collapsed_.remove(groupKey(group));
    else
        collapsed_.insert(groupKey(group));
    // Counted after the fold is noted, so the rows just hidden are already left out. If six
    // entries shrink to four, position 5 becomes 3; if none are left it becomes -1.
    const int count = int(pickable().size());
    if (current_ >= count)
        current_ = count - 1;
    relayout();
    syncCurrentRow();
}

bool CashChooseList::matches(const CashBean &cash) const
{
    if (filter_.isEmpty())
        return true;
    // The shown description and the plain name are both searched, so an account is found by its
    // name even where the description reads otherwise.
    return CashDates::nameDesc(cash).contains(filter_, Qt::CaseInsensitive)
        || cash.name.contains(filter_, Qt::CaseInsensitive);
}

// Looks at the filter alone; accounts in a folded group are included here, unlike in `pickable`.
QList<CashBean> CashChooseList::shownCashes(const CashChooseSection &section) const
{
    QList<CashBean> shown;
    for (const CashBean &cash : section.cashes) {
        if (matches(cash))
            shown.append(cash);
    }
    return shown;
}

QList<CashBean> CashChooseList::pickable() const
{
    QList<CashBean> all;
    const QList<Row> &rows = model_->rows();
    // Keeps the order of `pickableRows`, so one index, such as `current_`, means the same entry in
    // both lists.
    for (const int row : pickableRows())
        all.append(rows[row].cash);
    return all;
}

QList<int> CashChooseList::pickableRows() const
{
    QList<int> picks;
    const QList<Row> &rows = model_->rows();
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        // Headers and the switch are never picks. For the rows no-account, header, two accounts,
        // folded header, one account, switch, the result is 0, 2, 3, so a `current_` of 1 stands
        // for row 2.
        if (row.kind == RowKind::noAccount || (row.kind == RowKind::cash && isOpen(row.section) && matches(row.cash)))
            picks.append(i);
    }
    return picks;
}

bool CashChooseList::isLastShownOfSection(int row) const
{
    const QList<Row> &rows = model_->rows();
    // Accounts that the filter hides stay in the model with a null cell, so they are passed over.
    // The search ends at the next row of another kind, where the section is over.
    for (int next = row + 1; next < rows.size() && rows[next].kind == RowKind::cash; ++next) {
        if (!cellRect(next).isNull())
            return false;
    }
    return true;
}

QString CashChooseList::bookOf(const CashBean &cash) const
{
    if (!options_.showBook || !cash.bid)
        return {};
    return BookManager::instance().bookOf(*cash.bid).name;
}

QString CashChooseList::cashDescription(const CashBean &cash) const
{
    QStringList parts {bookOf(cash), balanceText(cash)};
    // An empty book or balance is dropped first, otherwise the joined text would start or end with
    // a stray blank.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

void CashChooseList::syncCurrentRow()
{
    const QList<int> rows = pickableRows();
    // `setCurrentRow` leads to `currentChanged`, which reads this flag to tell the list's own move
    // from one by the user and then does not scroll.
    syncing_ = true;
    setCurrentRow(current_ >= 0 && current_ < rows.size() ? rows[current_] : -1);
    syncing_ = false;
}

void CashChooseList::setCurrentIndex(int index)
{
    const int count = int(pickableRows().size());
    // Out-of-range positions are pulled in, so callers may pass any number: with 5 entries 9
    // becomes 4 and -3 becomes 0. An empty list gives -1.
    const int clamped = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (clamped == current_)
        return;
    current_ = clamped;
    syncCurrentRow();
    // `syncCurrentRow` does not scroll, so the place is announced here for the panel to bring into
    // view. An entry without a cell has an empty rectangle and is not announced.
    const QRect rect = pickableRect(current_);
    if (!rect.isEmpty())
        Q_EMIT currentRectChanged(rect);
}

// None means that there is no current entry. The no-account row is an entry too, and gives the
// empty account held in its row.
std::optional<CashBean> CashChooseList::currentCash() const
{
    const QList<CashBean> all = pickable();
    if (current_ < 0 || current_ >= all.size())
        return std::nullopt;
    return all[current_];
}

bool CashChooseList::pickCurrent()
{
    const std::optional<CashBean> cash = currentCash();
    if (!cash)
        return false;
    if (options_.onPick)
        options_.onPick(*cash);
    return true;
}

int CashChooseList::gridColumns() const
{
    // Has to count columns as `layoutFor` does, or Up and Down would not land in the cell above or
    // below. A width too small for one cell still gives 1, which also keeps the division there
    // sound.
    const double inner = width() - 2 * kPadding;
    return std::max(1, int(std::floor(inner / kMinCellWidth)));
}

std::optional<int> CashChooseList::steppedIndex(int key) const
{
    const int count = int(pickableRows().size());
    if (count == 0)
        return std::nullopt;
    int step = 0;
    switch (key) {
    case Qt::Key_Down:
        // A vertical step counts entries and not painted lines: with 4 columns it goes 4 entries
        // on, also across the border of a group.
        step = grid_ ? gridColumns() : 1;
        break;
    case Qt::Key_Up:
        step = grid_ ? -gridColumns() : -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return std::nullopt;
    }
    // A grid line shorter than the step lands on the first or last entry.
    return std::clamp(std::max(current_, 0) + step, 0, count - 1);
}

bool CashChooseList::moveCurrent(int key)
{
    const std::optional<int> to = steppedIndex(key);
    if (!to)
        return false;
    // At either end the entry doesn't move, yet the result is true, so the search field doesn't
    // get the key as well.
    setCurrentIndex(*to);
    return true;
}

// Serves the keys when the list itself has the focus. It only names the target row; `current_`
// follows in `currentChanged` once the view has moved there.
QModelIndex CashChooseList::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const QList<int> rows = pickableRows();
    if (rows.isEmpty())
        return {};
    std::optional<int> to;
    switch (action) {
    case MoveUp:
        to = steppedIndex(Qt::Key_Up);
        break;
    case MoveDown:
        to = steppedIndex(Qt::Key_Down);
        break;
    case MoveLeft:
        to = steppedIndex(Qt::Key_Left);
        break;
    case MoveRight:
        to = steppedIndex(Qt::Key_Right);
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = int(rows.size()) - 1;
        break;
    case MovePageUp:
    case MovePageDown:
    case MoveNext:
    case MovePrevious:
        // The page turns in the scroll area around; the focus arriving
        // finds the current entry where it is.
        to = std::clamp(current_, 0, int(rows.size()) - 1);
        break;
    }
    return to ? model_->index(rows[*to]) : QModelIndex();
}

void CashChooseList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const QList<int> rows = pickableRows();
    if (current.isValid() && !rows.contains(current.row())) {
        // A press on a header or the switch leaves the current entry where
        // it is.
        syncCurrentRow();
        return;
    }
    // Turns the view's row into a position among the pickable rows. An invalid index leaves
    // `current_` as it is.
    if (current.isValid())
        current_ = int(rows.indexOf(current.row()));
    if (!syncing_) {
        PaintedGridView::currentChanged(current, previous);
        return;
    }
    // Put there by the list itself: repainted, not scrolled to.
    QListView::currentChanged(current, previous);
    if (previous.isValid())
        updateCell(previous.row());
    if (current.isValid())
        updateCell(current.row());
}

// The list stands at full height inside the panel's scroll area and has nothing to scroll itself,
// so it only passes the place on.
void CashChooseList::scrollTo(const QModelIndex &index, ScrollHint)
{
    // The panel around scrolls to the current entry.
    if (index.isValid() && pickableRows().contains(index.row())) {
        const QRect rect = cellRect(index.row()).toAlignedRect();
        if (!rect.isEmpty())
            Q_EMIT currentRectChanged(rect);
    }
}

void CashChooseList::activateRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // A copy, since the callbacks below may replace the rows while the account is still in use.
    const Row part = model_->rowAt(row);
    switch (part.kind) {
    case RowKind::header:
        // While a filter is set `isOpen` holds every group open, so a fold would not show until
        // the filter is cleared; the tap is left without effect.
        if (filter_.isEmpty())
            setExpanded(sections_[part.section].group, !isExpanded(sections_[part.section].group));
        break;
    case RowKind::layoutSwitch:
        if (options_.onToggleLayout)
            options_.onToggleLayout();
        break;
    case RowKind::noAccount:
    case RowKind::cash: {
        // A row that is folded away or filtered out is not among the picks and can't be chosen,
        // even if its number is passed in.
        const int index = int(pickableRows().indexOf(row));
        if (index < 0)
            break;
        current_ = index;
        if (options_.onPick)
            options_.onPick(part.cash);
        break;
    }
    }
}

QString CashChooseList::layoutSwitchText() const
{
    return translate(grid_ ? QStringLiteral("列表视图") : QStringLiteral("网格视图"));
}

QString CashChooseList::balanceText(const CashBean &cash) const
{
    // An account in state 2 shows no balance at all, not even the mask, whatever the setting says.
    if (cash.state == 2)
        return {};
    if (!options_.showBalances)
        return QString::fromUtf8(CashAmountVisibility::kMaskedAmount);
    return NumExtension::numCurrencyWithCode(cash.balance(), cash.currency);
}

// Works out all places for a width without changing the list, so it also serves `heightForWidth`
// and `paintBackdrop`. Cells that stay null are rows not shown, which `isLastShownOfSection`
// relies on. It reads the model rows together with `sections_`, and both must come from the same
// update.
CashChooseList::Layout CashChooseList::layoutFor(double width) const
{
    const QList<Row> &rows = model_->rows();
    Layout layout;
    layout.cells = QList<QRectF>(rows.size());
    const double inner = std::max(0.0, width - 2 * kPadding);
    double y = kPadding;
    const int columns = std::max(1, int(std::floor(inner / kMinCellWidth)));
    // The columns share the whole width. If the least width were 80 and 350 were free, there would
    // be 4 columns of 87.5, and the cells as high as they are wide.
    const double cell = inner / columns;
    const double rowHeight = options_.showBook ? kBookRowHeight : kRowHeight;
    int row = 0;
    if (options_.showNoAccount) {
        layout.cells[row] = QRectF(kPadding, y, inner, kNoAccountHeight);
        layout.cards.append(layout.cells[row]);
        y += kNoAccountHeight + kCardGap;
        ++row;
    }
    for (int s = 0; s < sections_.size(); ++s) {
        const int header = row;
        const int cashes = int(sections_[s].cashes.size());
        // `row` moves past the whole section before the test for matches, so a section that is
        // skipped still leaves it on the next header.
        row += 1 + cashes;
        QList<int> shown;
        for (int i = header + 1; i < row; ++i) {
            if (matches(rows[i].cash))
                shown.append(i);
        }
        // A group without a match gets neither header nor card. A folded group that has matches
        // keeps its header, which is then the whole card.
        if (shown.isEmpty())
            continue;
        const double top = y;
        layout.cells[header] = QRectF(kPadding, y, inner, kHeaderHeight);
        y += kHeaderHeight;
        if (isOpen(s)) {
            if (grid_) {
                for (int i = 0; i < shown.size(); ++i)
                    layout.cells[shown[i]]
                        = QRectF(kPadding + (i % columns) * cell, y + (i / columns) * cell, cell, cell);
                y += std::ceil(double(shown.size()) / columns) * cell;
            } else {
                for (const int i : std::as_const(shown)) {
                    layout.cells[i] = QRectF(kPadding, y, inner, rowHeight);
                    y += rowHeight;
                }
            }
        }
        // The card goes under its header and rows.
        layout.cards.append(QRectF(kPadding, top, inner, y - top));
        y += kCardGap;
    }
    if (options_.showLayoutSwitch) {
        layout.cells[row] = QRectF(kPadding, y, inner, kSwitchHeight);
        y += kSwitchHeight + kCardGap;
    }
    // Each block has added a gap after itself; the one after the last block is taken back and the
    // bottom padding put in its place.
    layout.height = y + kPadding - kCardGap;
    return layout;
}

PaintedGridView::Placement CashChooseList::place(double width) const
{
    Layout layout = layoutFor(width);
    return {std::move(layout.cells), layout.height};
}

void CashChooseList::paintBackdrop(QPainter &painter, const QRect &exposed)
{
    const StandardThemeData theme = ZyCard::themeAt(this);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    for (const QRectF &card : layoutFor(width()).cards) {
        // The card is widened by 1 on each side for the test, because the outline of a dark card
        // reaches past its fill and would be cut off in a partial repaint.
        if (card.isEmpty() || !exposed.intersects(card.toAlignedRect().adjusted(-1, -1, 1, 1)))
            continue;
        QPainterPath path;
        path.addRoundedRect(card, kCashListRadius, kCashListRadius);
        painter.fillPath(path, theme.cardFill);
        // Dark cards are outlined: they lose their edge against a dark page.
        if (dark) {
            painter.setPen(QPen(theme.dividerLine, 1));
            painter.drawPath(path);
        }
    }
}

void CashChooseList::relayout()
{
    // To be called after any change of filter, folds, layout, row height or rows. The cells are
    // placed first, then the height follows, so the scroll area around learns the new length.
    relayoutCells();
    // A scroll area that resizes its view keeps it at least this high.
    setMinimumHeight(heightForWidth(std::max(width(), 1)));
}

int CashChooseList::heightForWidth(int width) const
{
    return int(std::ceil(layoutFor(width).height));
}

QSize CashChooseList::sizeHint() const
{
    return {400, heightForWidth(400)};
}

QRect CashChooseList::pickableRect(int index) const
{
    const QList<int> rows = pickableRows();
    // Gives an empty rectangle for a position outside the picks, including the -1 of an empty
    // list.
    return index >= 0 && index < rows.size() ? cellRect(rows[index]).toAlignedRect() : QRect();
}

QRect CashChooseList::headerRect(int section) const
{
    const QList<Row> &rows = model_->rows();
    for (int i = 0; i < rows.size(); ++i) {
        // A header hidden by the filter is still found here, but its cell is null, so the result
        // is empty.
        if (rows[i].kind == RowKind::header && rows[i].section == section)
            return cellRect(i).toAlignedRect();
    }
    return {};
}

QRect CashChooseList::layoutSwitchRect() const
{
    const QList<Row> &rows = model_->rows();
    // `rowsFor` puts the switch last, so looking at the last row is enough.
    return !rows.isEmpty() && rows.last().kind == RowKind::layoutSwitch ? cellRect(int(rows.size()) - 1).toAlignedRect()
                                                                        : QRect();
}

void CashChooseList::mouseMoveEvent(QMouseEvent *event)
{
    PaintedGridView::mouseMoveEvent(event);
    viewport()->setCursor(hoveredRow() >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CashChooseList::resizeEvent(QResizeEvent *event)
{
    PaintedGridView::resizeEvent(event);
    // `relayout` sets the minimum height and can cause a resize itself. Reacting only to a new
    // width avoids going round again, and cells don't depend on the height.
    if (event->oldSize().width() != width())
        relayout();
}

// ---- CashChoosePanel ----

CashChoosePanel::CashChoosePanel(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SearchBarWidget::Options searchOptions;
    searchOptions.placeholder = translate(QStringLiteral("搜索账户"));
    searchOptions.size = QSize(10000, 34);
    // The search callbacks hold the panel weakly and do nothing once it is gone. They reach
    // `list_` through it when called, as the list is made only further down.
    QPointer<CashChoosePanel> self(this);
    searchOptions.onChanged = [self](const QString &text) {
        if (self)
            self->list_->setFilter(text);
    };
    searchOptions.onSubmitted = [self](const QString &) {
        if (self)
            self->list_->pickCurrent();
    };
    searchRow_ = new QWidget(this);
    auto *searchLine = new QHBoxLayout(searchRow_);
    searchLine->setContentsMargins(int(CashChooseList::kPadding), 8, int(CashChooseList::kPadding), 0);
    search_ = new SearchBarWidget(searchOptions);
    search_->editor()->installEventFilter(this);
    searchLine->addWidget(search_);
    column->addWidget(searchRow_);

    CashChooseList::Options listOptions;
    listOptions.showNoAccount = options_.showNoAccount;
    listOptions.onPick = options_.onPick;
    listOptions.onToggleLayout = [] {
        KVManager &kv = KVManager::instance();
        // Writes the opposite of the stored layout and does not touch the list. The change comes
        // back through the `cashChooseLayout` listener below, so other open panels that listen
        // switch along.
        const bool grid = kv.cashChooseLayout().get();
        // Fire and forget: the observable copy follows once the row is written.
        [](bool next) -> QCoro::Task<> {
            // `next` is a parameter and not a capture: parameters live in the coroutine's own
            // frame, while captures would be lost with the temporary lambda once it suspends.
            const QString key = QString::fromLatin1(KVManager::kCashChooseLayoutKey);
            co_await KVManager::instance().write(key, next);
        }(!grid);
    };
    list_ = new CashChooseList(listOptions);
    list_->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSeeThroughWidget(scroll_, list_);
    scrollFrame_ = new ZyScrollConfiguration(scroll_);
    column->addWidget(scrollFrame_, 1);
    connect(list_, &CashChooseList::currentRectChanged, this, [this](const QRect &rect) {
        // A margin of one row height around the centre shows the whole row and about half a row
        // beyond. For a row from 480 to 528, roughly 456 to 552 comes into view.
        scroll_->ensureVisible(rect.center().x(), rect.center().y(), 0, rect.height());
    });

    CashManager &manager = CashManager::instance();
    manager.observableCashes().listen(this, [this](const QList<CashBean> &) { refresh(); });
    manager.observableCashGroups().listen(this, [this](const QList<CashGroupBean> &) { refresh(); });
    KVManager::instance().cashChooseLayout().listen(this, [this](bool grid) { list_->setGridLayout(grid); });
    connect(&KeyValueStore::instance(), &KeyValueStore::keyChanged, this, [this](const QString &key) {
        if (key == QLatin1String(CashAmountVisibility::kStorageCashShowAmountFlag))
            list_->setShowBalances(CashAmountVisibility::isShown());
    });
    // The starting layout is read here, before `refresh` fills in the accounts; later changes come
    // through the listener.
    list_->setGridLayout(KVManager::instance().cashChooseLayout().get());
    refresh();
}

QList<CashChooseSection> CashChoosePanel::offeredSections() const
{
    const CashController controller(options_.bookId);
    const QList<CashBean> available = controller.availableCashesIncludeHidden();
    QList<CashChooseSection> sections;
    for (const CashGroupBean &group : controller.groups()) {
        CashChooseSection section {group, {}};
        for (const CashBean &cash : controller.cashesOfGroup(group)) {
            // Accounts are matched by id, since the two lists hold separate copies. An account has
            // to be available and pass `offers`, if that is given; a group left with none is
            // dropped, so no bare header appears.
            const bool isAvailable = std::any_of(available.cbegin(), available.cend(),
                                                 [&](const CashBean &other) { return other.cid == cash.cid; });
            if (isAvailable && (!options_.offers || options_.offers(cash)))
                section.cashes.append(cash);
        }
        if (!section.cashes.isEmpty())
            sections.append(section);
    }
    return sections;
}

bool CashChoosePanel::isEmptyShown() const
{
    // Uses `isHidden` and not `isVisible`, which would be false as long as the panel itself has
    // not been shown.
    return empty_ && !empty_->isHidden();
}

void CashChoosePanel::refresh()
{
    const QList<CashChooseSection> sections = offeredSections();
    // No id and an id of 0 or less both count as no book. Only then can accounts of several books
    // stand side by side, and the book name is shown if multi-assets is on as well.
    const bool noBook = !options_.bookId || *options_.bookId <= 0;
    // The display options go in before the sections. Each setter returns at once when nothing
    // changes, so running `refresh` on every account or group event costs little there.
    list_->setShowBook(noBook && CashManager::instance().isMultiAssets());
    list_->setShowBalances(CashAmountVisibility::isShown());
    list_->setSections(sections);
    const bool none = sections.isEmpty();
    // The empty view is made the first time it is needed and then only shown or hidden, so
    // `emptyAction` is called once at most.
    if (none && !empty_) {
        EmptyView::Options look;
        look.title = options_.emptyTitle;
        look.bottom = options_.emptyAction ? options_.emptyAction() : nullptr;
        empty_ = new EmptyView(look, this);
        static_cast<QVBoxLayout *>(layout())->addWidget(empty_, 1);
    }
    if (empty_)
        empty_->setVisible(none);
    // Without an offered account the whole list goes, the no-account row and the layout switch
    // included, and the search field with it.
    scrollFrame_->setVisible(!none);
    searchRow_->setVisible(!none);
}

void CashChoosePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the panel is shown the search field takes the keyboard, unless the empty view has
    // replaced it.
    if (!searchRow_->isHidden())
        search_->editor()->setFocus();
}

bool CashChoosePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == search_->editor()) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Page Up and Page Down go to the first and last entry. The real Home and End keys are
            // not taken here and move the caret in the text.
            return list_->moveCurrent(key->key() == Qt::Key_PageUp         ? Qt::Key_Home
                                          : key->key() == Qt::Key_PageDown ? Qt::Key_End
                                                                           : key->key());
        case Qt::Key_Left:
        case Qt::Key_Right:
            // In the grid the cursor keys walk the cells; in the text they
            // move the caret.
            return list_->isGridLayout() && search_->editor()->text().isEmpty() && list_->moveCurrent(key->key());
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key is kept from the field, whose own `onSubmitted` would call `pickCurrent` a
            // second time.
            list_->pickCurrent();
            return true;
        case Qt::Key_Escape:
            if (!search_->editor()->text().isEmpty()) {
                // The first Escape clears the search, the next one dismisses.
                search_->editor()->clear();
                // Sets the filter directly and does not wait for the field to report its change;
                // if it has done so already, `setFilter` finds nothing new and returns.
                list_->setFilter(QString());
                return true;
            }
            if (options_.onEscape)
                options_.onEscape();
            else
                requestZyDialogDismiss(this);
            return true;
        default:
            return false;
        }
    }
    // Only printable characters are passed on. Arrow keys carry no text and stay with the list,
    // and so does Space.
    if (watched == list_ && !key->text().isEmpty() && key->text().at(0).isPrint() && key->key() != Qt::Key_Space) {
        // Typing on the list goes on in the search field.
        search_->editor()->setFocus();
        // `insert` adds the character at the caret, so text already typed is kept, and the filter
        // is set from the whole field.
        search_->editor()->insert(key->text());
        list_->setFilter(search_->text());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

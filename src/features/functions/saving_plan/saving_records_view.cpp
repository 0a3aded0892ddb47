#include "features/functions/saving_plan/saving_records_view.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/saving_plan_records.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <tuple>

namespace {

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);

QColor recordTint(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

struct RecordLook
{
    QColor color;
    AppIcon icon;
    QString chip;
};

RecordLook lookOf(const SavingRecord &record)
{
    if (record.withdraw)
        return {AppTheme::googleRed(), AppIcon::removeCircle, QStringLiteral("已取出")};
    if (record.isTodo)
        return {kOrange, AppIcon::schedule, QStringLiteral("待存入")};
    if (record.index == -2)
        return {kBlue, AppIcon::savings, QStringLiteral("自由存")};
    return {AppTheme::googleGreen(), AppIcon::showChart, QStringLiteral("已存入")};
}

QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The amount at `pixels`, shrunk until it fits `width` (down to 8).
QFont fittedAmount(const QString &text, int pixels, int width)
{
    QFont font = sized(AppTheme::instance().numberStyle(), pixels, QFont::Bold);
    while (pixels > 8 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(--pixels);
    return font;
}

QString addCellText(const SavingRecord &record)
{
    return translate(record.withdraw ? QStringLiteral("取一笔") : QStringLiteral("存一笔"));
}

// Whether two reads of a record hold the same values.
bool sameRecord(const SavingRecord &a, const SavingRecord &b)
{
    const auto fields = [](const SavingRecord &record) {
        return std::tie(record.index, record.date, record.savedDate, record.money, record.fromCid, record.toCid,
                        record.rid, record.remark, record.withdraw, record.isTodo);
    };
    return fields(a) == fields(b);
}

} // namespace

Qt::ItemFlags SavingRecordsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return Qt::NoItemFlags;
    return !grid_ && SavingPlans::isAddPlaceholder(rows_.at(index.row())) ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}

QVariant SavingRecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    // The name reads the record's bill: it is given to assistive tools only.
    switch (role) {
    case Qt::AccessibleTextRole:
        return accessibleName(index.row());
    case Qt::AccessibleDescriptionRole:
        return accessibleDescription(index.row());
    default:
        return {};
    }
}

QString SavingRecordsModel::accessibleName(int row) const
{
    const SavingRecord &record = rows_.at(row);
    if (SavingPlans::isAddPlaceholder(record))
        return addCellText(record);
    const QString amount = NumExtension::numCurrencyWithCode(record.money);
    if (grid_)
        return translate(lookOf(record).chip) + QLatin1Char(' ') + amount;
    return rowTitle(row) + QLatin1Char(' ') + amount;
}

QString SavingRecordsModel::accessibleDescription(int row) const
{
    const SavingRecord &record = rows_.at(row);
    if (SavingPlans::isAddPlaceholder(record))
        return {};
    QStringList texts {dateText(record)};
    if (!grid_)
        texts.prepend(translate(lookOf(record).chip));
    if (record.remark && !record.remark->isEmpty())
        texts.append(*record.remark);
    return texts.join(QLatin1Char(' '));
}

SavingRecordsModel::Layout SavingRecordsModel::layoutOf(const QList<SavingRecord> &records)
{
    Layout layout;
    layout.rowTops.reserve(records.size());
    layout.dividerYears.reserve(records.size());
    QList<std::optional<QDateTime>> dates;
    dates.reserve(records.size());
    for (const SavingRecord &record : records) {
        dates.append(SavingPlanRecords::recordDateOf(record));
        if (dates.last())
            layout.yearSums[dates.last()->date().year()] += record.withdraw ? -record.money : record.money;
    }
    int y = 0;
    std::optional<int> lastYear;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const std::optional<QDateTime> &date = dates.at(i);
        int divider = 0;
        if (date && (!lastYear || *lastYear != date->date().year())) {
            divider = date->date().year();
            lastYear = divider;
            y += SavingRecordsView::kDividerHeight;
        }
        layout.dividerYears.append(divider);
        layout.rowTops.append(y);
        if (!SavingPlans::isAddPlaceholder(records.at(i)))
            y += SavingRecordsView::kRowHeight;
    }
    layout.height = y;
    return layout;
}

void SavingRecordsModel::setRecords(const SavingBankBean &plan, QList<SavingRecord> records, int kind, bool grid)
{
    Layout layout = layoutOf(records);
    // The bills behind the rows may have changed with the records: they are
    // read again as the rows are painted.
    bills_.clear();
    const bool samePlaces = kind == kind_ && grid == grid_ && plan.savingId == plan_.savingId && plan.time == plan_.time
        && records.size() == rows_.size() && layout.rowTops == rowTops_;
    if (!samePlaces) {
        beginResetModel();
        plan_ = plan;
        rows_ = std::move(records);
        kind_ = kind;
        grid_ = grid;
        rowTops_ = std::move(layout.rowTops);
        dividerYears_ = std::move(layout.dividerYears);
        yearSums_ = std::move(layout.yearSums);
        listHeight_ = layout.height;
        endResetModel();
        return;
    }
    QList<int> changed;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const int year = layout.dividerYears.at(i);
        // A list's divider shows its year's sum.
        if (!sameRecord(records.at(i), rows_.at(i))
            || (!grid
                && (year != dividerYears_.at(i)
                    || (year != 0 && layout.yearSums.value(year) != yearSums_.value(year)))))
            changed.append(int(i));
    }
    plan_ = plan;
    rows_ = std::move(records);
    dividerYears_ = std::move(layout.dividerYears);
    yearSums_ = std::move(layout.yearSums);
    for (int row : std::as_const(changed))
        emit dataChanged(index(row), index(row));
}

std::optional<std::pair<int, double>> SavingRecordsModel::dividerOf(int row) const
{
    const int year = dividerYears_.value(row);
    if (year == 0)
        return std::nullopt;
    return std::make_pair(year, yearSums_.value(year));
}

int SavingRecordsModel::listHeightOf(int row) const
{
    const int bottom = row + 1 < rowTops_.size()
        ? rowTops_.at(row + 1) - (dividerYears_.at(row + 1) ? SavingRecordsView::kDividerHeight : 0)
        : listHeight_;
    const int top = rowTops_.value(row) - (dividerYears_.value(row) ? SavingRecordsView::kDividerHeight : 0);
    return bottom - top;
}

int SavingRecordsModel::listRowAt(int y) const
{
    const auto after = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), y);
    return int(after - rowTops_.cbegin()) - 1;
}

QString SavingRecordsModel::dateText(const SavingRecord &record) const
{
    if (record.savedDate)
        return record.savedDate->toString(QStringLiteral("yyyy.MM.dd"));
    const QString pattern = plan_.time.value_or(0) == 3 ? QStringLiteral("yyyy.MM") : QStringLiteral("yyyy.MM.dd");
    return record.date.value_or(Clock::now()).toString(pattern);
}

const std::optional<BillBean> &SavingRecordsModel::billOf(const SavingRecord &record) const
{
    static const std::optional<BillBean> none;
    if (!record.rid)
        return none;
    auto found = bills_.find(*record.rid);
    if (found == bills_.end()) {
        ++billReads_;
        found = bills_.insert(*record.rid, BillController::instance().billOf(*record.rid));
    }
    return found.value();
}

QString SavingRecordsModel::rowTitle(int row) const
{
    const SavingRecord &record = rows_.at(row);
    const std::optional<BillBean> &bill = billOf(record);
    if (!bill)
        return dateText(record);
    const CashManager &cashes = CashManager::instance();
    const auto nameOf = [&](const std::optional<qint64> &cid) {
        const std::optional<CashBean> cash = cashes.cashOfOrNull(cid);
        return cash ? cash->name : QStringLiteral(" / ");
    };
    return nameOf(bill->cid) + QStringLiteral(" → ") + nameOf(bill->toCid);
}

void SavingRecordCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const SavingRecord &record = view_->records().at(index.row());
    const QRect box = option.rect;
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ground = view_->palette().color(QPalette::Base);
    const qreal scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (ground_.isNull() || ground_.deviceIndependentSize().toSize() != box.size()
        || !qFuzzyCompare(ground_.devicePixelRatio(), scale) || groundColor_ != ground) {
        QPixmap fresh((QSizeF(box.size()) * scale).toSize());
        fresh.setDevicePixelRatio(scale);
        fresh.fill(Qt::transparent);
        QPainter onGround(&fresh);
        onGround.setRenderHint(QPainter::Antialiasing);
        onGround.setPen(Qt::NoPen);
        onGround.setBrush(ground);
        onGround.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(box.size())), 8, 8);
        onGround.end();
        ground_ = fresh;
        groundColor_ = ground;
    }
    p.drawPixmap(box.topLeft(), ground_);
    const QRectF inner = QRectF(box).adjusted(6, 0, -6, 0);
    if (SavingPlans::isAddPlaceholder(record)) {
        const QColor color = record.withdraw ? AppTheme::googleRed() : ZyContextExtensions::foregroundColor(view_);
        AppIcons::paint(p, QRectF(inner.left(), box.center().y() - 30, inner.width(), 32),
                        record.withdraw ? AppIcon::removeCircleOutline : AppIcon::addCircleOutline, color, 32);
        p.setPen(color);
        p.setFont(sized(view_->font(), 13, QFont::DemiBold));
        p.drawText(QRectF(inner.left(), box.center().y() + 8, inner.width(), 20), Qt::AlignCenter, addCellText(record));
    } else {
        const RecordLook look = lookOf(record);
        const QString chip = translate(look.chip);
        const QFont chipFont = sized(view_->font(), 10, QFont::DemiBold);
        const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 12;
        const QRectF chipBox(box.center().x() - chipWidth / 2.0, box.center().y() - 32, chipWidth, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(recordTint(look.color, 0.1));
        p.drawRoundedRect(chipBox, 9, 9);
        p.setPen(look.color);
        p.setFont(chipFont);
        p.drawText(chipBox, Qt::AlignCenter, chip);
        const QString amount = NumExtension::numCurrencyWithCode(record.money);
        p.setPen(ZyContextExtensions::color87(view_));
        p.setFont(fittedAmount(amount, 16, int(inner.width())));
        p.drawText(QRectF(inner.left(), box.center().y() - 11, inner.width(), 22), Qt::AlignCenter, amount);
        const QString date = record.withdraw ? record.date.value_or(Clock::now()).toString(QStringLiteral("yyyy.MM.dd"))
                                             : view_->recordsModel().dateText(record);
        p.setPen(ZyContextExtensions::color54(view_));
        p.setFont(sized(view_->font(), 12, QFont::DemiBold));
        p.drawText(QRectF(inner.left(), box.center().y() + 14, inner.width(), 18), Qt::AlignCenter, date);
    }
    if (view_->hasFocus() && index.row() == view_->currentRow()) {
        p.setPen(QPen(ZyContextExtensions::tintColor(view_), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 8, 8);
    }
    p.restore();
}

void SavingRecordRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const int row = index.row();
    const SavingRecordsModel &model = view_->recordsModel();
    const SavingRecord &record = model.records().at(row);
    const QRect box = option.rect;
    const int width = view_->width();
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (const auto divider = model.dividerOf(row)) {
        const QRectF line(12, box.top() - SavingRecordsView::kDividerHeight, width - 24,
                          SavingRecordsView::kDividerHeight);
        p.setPen(ZyContextExtensions::color54(view_));
        p.setFont(sized(view_->font(), 12, QFont::DemiBold));
        const QDate yearDate(divider->first, 1, 1);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   QLocale(DataCenter::instance().languageCode()).toString(yearDate, QStringLiteral("yyyy")));
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, NumExtension::numCurrencyWithCode(divider->second));
    }
    if (box.height() == 0) {
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(view_->palette().color(QPalette::Base));
    p.drawRect(box);
    if (view_->hasFocus() && row == view_->currentRow()) {
        p.setBrush(recordTint(ZyContextExtensions::tintColor(view_), 0.12));
        p.drawRect(box);
    }
    const RecordLook look = lookOf(record);
    const QRectF badge(12, box.top() + (box.height() - 36) / 2.0, 36, 36);
    p.setBrush(recordTint(look.color, 0.1));
    p.drawRoundedRect(badge, 24, 24);
    AppIcons::paint(p, badge, look.icon, look.color, 24);
    const std::optional<BillBean> &bill = model.billOf(record);
    const QString amount = NumExtension::numCurrencyWithCode(record.money);
    const QFont amountFont = sized(AppTheme::instance().numberStyle(), 15, QFont::DemiBold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    const QRectF text(60, box.top(), width - 60 - amountWidth - 24, box.height());
    const QString remark = record.remark.value_or(QString());
    p.setPen(ZyContextExtensions::color87(view_));
    p.setFont(sized(view_->font(), 15, QFont::DemiBold));
    const QRectF titleBox = remark.isEmpty() ? text : QRectF(text.left(), text.top() + 8, text.width(), 24);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(model.rowTitle(row), Qt::ElideRight, int(text.width())));
    if (!remark.isEmpty()) {
        p.setPen(ZyContextExtensions::color54(view_));
        p.setFont(sized(view_->font(), 12, QFont::Normal));
        p.drawText(QRectF(text.left(), text.top() + 32, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(remark, Qt::ElideRight, int(text.width())));
    }
    const QRectF right(width - amountWidth - 12, box.top(), amountWidth, box.height());
    p.setPen(look.color);
    p.setFont(amountFont);
    if (!bill) {
        p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, amount);
    } else {
        p.drawText(QRectF(right.left() - 40, box.top() + 8, right.width() + 40, 24), Qt::AlignRight | Qt::AlignVCenter,
                   amount);
        p.setPen(ZyContextExtensions::color54(view_));
        p.setFont(sized(view_->font(), 12, QFont::Normal));
        p.drawText(QRectF(right.left() - 60, box.top() + 32, right.width() + 60, 20), Qt::AlignRight | Qt::AlignVCenter,
                   model.dateText(record));
    }
    p.restore();
}

SavingRecordsView::SavingRecordsView(QWidget *parent)
    : PaintedListView(parent)
    , model_(new SavingRecordsModel(this))
    , cellDelegate_(new SavingRecordCellDelegate(this))
    , rowDelegate_(new SavingRecordRowDelegate(this))
{
    setObjectName(QStringLiteral("savingRecordsView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setModel(model_);
    setItemDelegate(cellDelegate_);
    connect(this, &PaintedListView::rowOpened, this, [this](int row) { tap(row); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { tap(index.row()); });
}

void SavingRecordsView::setRecords(const SavingBankBean &plan, QList<SavingRecord> records, int kind, bool grid)
{
    const int current = currentRow();
    // The grid's cells flow left to right and wrap; the list is a column.
    setItemDelegate(grid ? static_cast<QAbstractItemDelegate *>(cellDelegate_) : rowDelegate_);
    setFlow(grid ? LeftToRight : TopToBottom);
    setWrapping(grid);
    model_->setRecords(plan, std::move(records), kind, grid);
    if (current >= 0 && count() > 0 && currentRow() < 0)
        setCurrentRow(std::clamp(current, 0, count() - 1));
    setFixedHeight(rowsHeight(width()));
    relayoutRows();
    // Laid out now rather than at the next paint, where the layout would ask
    // for a second paint of the whole view.
    executeDelayedItemsLayout();
}

int SavingRecordsView::columnsFor(int width)
{
    return std::clamp((width + kCellGap) / kCellStep, 1, 10);
}

int SavingRecordsView::columns() const
{
    return columnsFor(width());
}

int SavingRecordsView::cellSide(int width) const
{
    const int cols = columnsFor(width);
    return (width - (cols - 1) * kCellGap) / cols;
}

int SavingRecordsView::rowsHeight(int width) const
{
    if (!isGrid())
        return model_->listHeight();
    const int total = count();
    if (total == 0)
        return 0;
    const int cols = columnsFor(width);
    const int lines = (total + cols - 1) / cols;
    return lines * cellSide(width) + (lines - 1) * kCellGap;
}

QSize SavingRecordsView::sizeHint() const
{
    return QSize(400, heightForWidth(std::max(width(), 100)));
}

void SavingRecordsView::resizeEvent(QResizeEvent *event)
{
    PaintedListView::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        setFixedHeight(wanted);
    executeDelayedItemsLayout();
}

QRect SavingRecordsView::itemRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    if (isGrid()) {
        const int cols = columns();
        const int cell = cellSide(width());
        return QRect((index % cols) * (cell + kCellGap), (index / cols) * (cell + kCellGap), cell, cell);
    }
    const int height = SavingPlans::isAddPlaceholder(records().at(index)) ? 0 : kRowHeight;
    return QRect(0, model_->rowTopOf(index), width(), height);
}

QSize SavingRecordsView::cellSize(int index) const
{
    if (!isGrid())
        return QSize(width(), model_->listHeightOf(index));
    const QRect cell = itemRect(index);
    const bool last = index % columns() == columns() - 1;
    // Qt's flow starts a new line once a cell reaches the view's edge.
    return QSize(last ? std::max(1, width() - 1 - cell.left()) : cell.width() + kCellGap, cell.height() + kCellGap);
}

QRect SavingRecordsView::visualRect(const QModelIndex &index) const
{
    return index.isValid() ? itemRect(index.row()) : QRect();
}

QModelIndex SavingRecordsView::indexAt(const QPoint &point) const
{
    int index = -1;
    if (isGrid()) {
        const int cols = columns();
        const int step = cellSide(width()) + kCellGap;
        const int column = point.x() / step;
        index = point.x() < 0 || point.y() < 0 || column >= cols ? -1 : (point.y() / step) * cols + column;
    } else {
        index = model_->listRowAt(point.y());
    }
    return index >= 0 && index < count() && itemRect(index).contains(point) ? model_->index(index) : QModelIndex();
}

void SavingRecordsView::scrollTo(const QModelIndex &index, ScrollHint)
{
    if (index.isValid())
        Q_EMIT currentMoved(itemRect(index.row()));
}

QModelIndex SavingRecordsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex to = PaintedListView::moveCursor(cursorAction, modifiers);
    // Home lands on the first row the keyboard may reach.
    while (to.isValid() && !(model_->flags(to) & Qt::ItemIsEnabled) && to.row() + 1 < count())
        to = model_->index(to.row() + 1);
    return to;
}

void SavingRecordsView::setCurrent(int index)
{
    if (count() == 0)
        return;
    int row = std::clamp(index, 0, count() - 1);
    // The list's add cell has no row; the keyboard passes over it.
    if (!(model_->flags(model_->index(row)) & Qt::ItemIsEnabled) && count() > 1)
        row = std::min(row + 1, count() - 1);
    setCurrentRow(row);
    scrollTo(model_->index(row));
}

void SavingRecordsView::focusInEvent(QFocusEvent *event)
{
    PaintedListView::focusInEvent(event);
    // The keyboard arriving finds its cell in view.
    if (FocusRing::isKeyboardReason(event->reason()) && currentRow() >= 0)
        scrollTo(model_->index(currentRow()));
}

void SavingRecordsView::tap(int index)
{
    if (onTap_ && index >= 0 && index < count())
        onTap_(records().at(index));
}

void SavingRecordsView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && currentRow() >= 0) {
        tap(currentRow());
        return;
    }
    // Enter opens the current record; the arrows, Home and End move it.
    PaintedListView::keyPressEvent(event);
}

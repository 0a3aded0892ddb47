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

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

} // namespace

SavingRecordsView::SavingRecordsView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("savingRecordsView"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SavingRecordsView::setRecords(const SavingBankBean &plan, QList<SavingRecord> records, int kind, bool grid)
{
    plan_ = plan;
    records_ = std::move(records);
    kind_ = kind;
    grid_ = grid;
    bills_.clear();
    current_ = std::clamp(current_, 0, std::max(0, int(records_.size()) - 1));
    layoutList();
    updateGeometry();
    setFixedHeight(heightForWidth(width()));
    update();
}

void SavingRecordsView::layoutList()
{
    rowTops_.clear();
    dividerYears_.clear();
    yearSums_.clear();
    int y = 0;
    std::optional<int> lastYear;
    for (const SavingRecord &record : std::as_const(records_)) {
        const std::optional<QDateTime> date = SavingPlanRecords::recordDateOf(record);
        if (date)
            yearSums_[date->date().year()] += record.withdraw ? -record.money : record.money;
    }
    for (const SavingRecord &record : std::as_const(records_)) {
        const std::optional<QDateTime> date = SavingPlanRecords::recordDateOf(record);
        int divider = 0;
        if (date && (!lastYear || *lastYear != date->date().year())) {
            divider = date->date().year();
            lastYear = divider;
            y += kDividerHeight;
        }
        dividerYears_.append(divider);
        rowTops_.append(y);
        if (!SavingPlans::isAddPlaceholder(record))
            y += kRowHeight;
    }
    listHeight_ = y;
}

int SavingRecordsView::columnsFor(int width)
{
    return std::clamp((width + kCellGap) / kCellStep, 1, 10);
}

int SavingRecordsView::columns() const
{
    return columnsFor(width());
}

int SavingRecordsView::heightForWidth(int width) const
{
    if (!grid_)
        return listHeight_;
    const int count = int(records_.size());
    if (count == 0)
        return 0;
    const int cols = columnsFor(width);
    const int cell = (width - (cols - 1) * kCellGap) / cols;
    const int lines = (count + cols - 1) / cols;
    return lines * cell + (lines - 1) * kCellGap;
}

QSize SavingRecordsView::sizeHint() const
{
    return QSize(400, heightForWidth(std::max(width(), 100)));
}

void SavingRecordsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        setFixedHeight(wanted);
}

QRect SavingRecordsView::itemRect(int index) const
{
    if (index < 0 || index >= records_.size())
        return {};
    if (grid_) {
        const int cols = columns();
        const int cell = (width() - (cols - 1) * kCellGap) / cols;
        return QRect((index % cols) * (cell + kCellGap), (index / cols) * (cell + kCellGap), cell, cell);
    }
    const int height = SavingPlans::isAddPlaceholder(records_.at(index)) ? 0 : kRowHeight;
    return QRect(0, rowTops_.value(index), width(), height);
}

std::optional<std::pair<int, double>> SavingRecordsView::dividerOf(int index) const
{
    const int year = dividerYears_.value(index);
    if (year == 0)
        return std::nullopt;
    return std::make_pair(year, yearSums_.value(year));
}

int SavingRecordsView::indexAt(const QPoint &point) const
{
    if (grid_) {
        const int cols = columns();
        const int cell = (width() - (cols - 1) * kCellGap) / cols;
        const int column = point.x() / (cell + kCellGap);
        const int line = point.y() / (cell + kCellGap);
        const int index = line * cols + column;
        return column < cols && index < records_.size() && itemRect(index).contains(point) ? index : -1;
    }
    const auto after = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), point.y());
    const int index = int(after - rowTops_.cbegin()) - 1;
    return index >= 0 && itemRect(index).contains(point) ? index : -1;
}

QString SavingRecordsView::dateText(const SavingRecord &record) const
{
    if (record.savedDate)
        return record.savedDate->toString(QStringLiteral("yyyy.MM.dd"));
    const QString pattern = plan_.time.value_or(0) == 3 ? QStringLiteral("yyyy.MM") : QStringLiteral("yyyy.MM.dd");
    return record.date.value_or(Clock::now()).toString(pattern);
}

const std::optional<BillBean> &SavingRecordsView::billOf(const SavingRecord &record) const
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

QString SavingRecordsView::rowTitle(int index) const
{
    const SavingRecord &record = records_.at(index);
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

void SavingRecordsView::setCurrent(int index)
{
    if (records_.isEmpty())
        return;
    current_ = std::clamp(index, 0, int(records_.size()) - 1);
    // The list's add cell has no row; the keyboard passes over it.
    if (!grid_ && SavingPlans::isAddPlaceholder(records_.at(current_)) && records_.size() > 1)
        current_ = std::min(current_ + 1, int(records_.size()) - 1);
    update();
    Q_EMIT currentMoved(itemRect(current_));
}

void SavingRecordsView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    if (grid_) {
        const int cols = columns();
        const int cell = (width() - (cols - 1) * kCellGap) / cols;
        const int step = cell + kCellGap;
        const int firstLine = std::max(0, exposed.top() / step);
        const int lastLine = exposed.bottom() / step;
        for (int line = firstLine; line <= lastLine; ++line)
            for (int column = 0; column < cols; ++column) {
                const int index = line * cols + column;
                if (index >= records_.size())
                    return;
                paintCell(painter, itemRect(index), records_.at(index));
                if (hasFocus() && index == current_) {
                    painter.setPen(QPen(ZyContextExtensions::tintColor(this), 2));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRoundedRect(QRectF(itemRect(index)).adjusted(1, 1, -1, -1), 8, 8);
                }
            }
        return;
    }
    const auto first = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), exposed.top() - kRowHeight);
    for (int index = std::max(0, int(first - rowTops_.cbegin()) - 1); index < records_.size(); ++index) {
        const int top = rowTops_.at(index);
        if (top - kDividerHeight > exposed.bottom())
            break;
        paintRow(painter, itemRect(index), index);
    }
}

void SavingRecordsView::paintCell(QPainter &painter, const QRect &box, const SavingRecord &record) const
{
    // Every cell of the grid has the same rounded ground: it is drawn once
    // and copied, as a redrawn grid holds dozens of cells.
    const QColor ground = palette().color(QPalette::Base);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (cellGround_.isNull() || cellGround_.deviceIndependentSize().toSize() != box.size()
        || !qFuzzyCompare(cellGround_.devicePixelRatio(), scale) || cellGroundColor_ != ground) {
        QPixmap fresh((QSizeF(box.size()) * scale).toSize());
        fresh.setDevicePixelRatio(scale);
        fresh.fill(Qt::transparent);
        QPainter onGround(&fresh);
        onGround.setRenderHint(QPainter::Antialiasing);
        onGround.setPen(Qt::NoPen);
        onGround.setBrush(ground);
        onGround.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(box.size())), 8, 8);
        onGround.end();
        cellGround_ = fresh;
        cellGroundColor_ = ground;
    }
    painter.drawPixmap(box.topLeft(), cellGround_);
    const QRectF inner = QRectF(box).adjusted(6, 0, -6, 0);
    if (SavingPlans::isAddPlaceholder(record)) {
        const QColor color = record.withdraw ? AppTheme::googleRed() : ZyContextExtensions::foregroundColor(this);
        AppIcons::paint(painter, QRectF(inner.left(), box.center().y() - 30, inner.width(), 32),
                        record.withdraw ? AppIcon::removeCircleOutline : AppIcon::addCircleOutline, color, 32);
        painter.setPen(color);
        painter.setFont(sized(font(), 13, QFont::DemiBold));
        painter.drawText(QRectF(inner.left(), box.center().y() + 8, inner.width(), 20), Qt::AlignCenter,
                         translate(record.withdraw ? QStringLiteral("取一笔") : QStringLiteral("存一笔")));
        return;
    }
    const RecordLook look = lookOf(record);
    const QString chip = translate(look.chip);
    const QFont chipFont = sized(font(), 10, QFont::DemiBold);
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 12;
    const QRectF chipBox(box.center().x() - chipWidth / 2.0, box.center().y() - 32, chipWidth, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(recordTint(look.color, 0.1));
    painter.drawRoundedRect(chipBox, 9, 9);
    painter.setPen(look.color);
    painter.setFont(chipFont);
    painter.drawText(chipBox, Qt::AlignCenter, chip);
    const QString amount = NumExtension::numCurrencyWithCode(record.money);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(fittedAmount(amount, 16, int(inner.width())));
    painter.drawText(QRectF(inner.left(), box.center().y() - 11, inner.width(), 22), Qt::AlignCenter, amount);
    const QString date = record.withdraw ? record.date.value_or(Clock::now()).toString(QStringLiteral("yyyy.MM.dd"))
                                         : dateText(record);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.setFont(sized(font(), 12, QFont::DemiBold));
    painter.drawText(QRectF(inner.left(), box.center().y() + 14, inner.width(), 18), Qt::AlignCenter, date);
}

void SavingRecordsView::paintRow(QPainter &painter, const QRect &box, int index) const
{
    const SavingRecord &record = records_.at(index);
    if (const auto divider = dividerOf(index)) {
        const QRectF line(12, box.top() - kDividerHeight, width() - 24, kDividerHeight);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.setFont(sized(font(), 12, QFont::DemiBold));
        const QDate yearDate(divider->first, 1, 1);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QLocale(DataCenter::instance().languageCode()).toString(yearDate, QStringLiteral("yyyy")));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, NumExtension::numCurrencyWithCode(divider->second));
    }
    if (box.height() == 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(box);
    if (hasFocus() && index == current_) {
        painter.setBrush(recordTint(ZyContextExtensions::tintColor(this), 0.12));
        painter.drawRect(box);
    }
    const RecordLook look = lookOf(record);
    const QRectF badge(12, box.top() + (box.height() - 36) / 2.0, 36, 36);
    painter.setBrush(recordTint(look.color, 0.1));
    painter.drawRoundedRect(badge, 24, 24);
    AppIcons::paint(painter, badge, look.icon, look.color, 24);
    const std::optional<BillBean> &bill = billOf(record);
    const QString amount = NumExtension::numCurrencyWithCode(record.money);
    const QFont amountFont = sized(AppTheme::instance().numberStyle(), 15, QFont::DemiBold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    const QRectF text(60, box.top(), width() - 60 - amountWidth - 24, box.height());
    const QString remark = record.remark.value_or(QString());
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(sized(font(), 15, QFont::DemiBold));
    const QRectF titleBox = remark.isEmpty() ? text : QRectF(text.left(), text.top() + 8, text.width(), 24);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(rowTitle(index), Qt::ElideRight, int(text.width())));
    if (!remark.isEmpty()) {
        painter.setPen(ZyContextExtensions::color54(this));
        painter.setFont(sized(font(), 12, QFont::Normal));
        painter.drawText(QRectF(text.left(), text.top() + 32, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(painter.font()).elidedText(remark, Qt::ElideRight, int(text.width())));
    }
    const QRectF right(width() - amountWidth - 12, box.top(), amountWidth, box.height());
    painter.setPen(look.color);
    painter.setFont(amountFont);
    if (!bill) {
        painter.drawText(right, Qt::AlignRight | Qt::AlignVCenter, amount);
        return;
    }
    painter.drawText(QRectF(right.left() - 40, box.top() + 8, right.width() + 40, 24), Qt::AlignRight | Qt::AlignVCenter,
                     amount);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.setFont(sized(font(), 12, QFont::Normal));
    painter.drawText(QRectF(right.left() - 60, box.top() + 32, right.width() + 60, 20), Qt::AlignRight | Qt::AlignVCenter,
                     dateText(record));
}

void SavingRecordsView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        current_ = index;
        if (onTap_)
            onTap_(records_.at(index));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SavingRecordsView::keyPressEvent(QKeyEvent *event)
{
    if (records_.isEmpty())
        return QWidget::keyPressEvent(event);
    const int step = grid_ ? columns() : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        if (grid_)
            return setCurrent(current_ - 1);
        break;
    case Qt::Key_Right:
        if (grid_)
            return setCurrent(current_ + 1);
        break;
    case Qt::Key_Up:
        if (current_ - step >= 0)
            return setCurrent(current_ - step);
        break;
    case Qt::Key_Down:
        if (current_ + step < records_.size())
            return setCurrent(current_ + step);
        break;
    case Qt::Key_Home:
        return setCurrent(0);
    case Qt::Key_End:
        return setCurrent(int(records_.size()) - 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (onTap_)
            onTap_(records_.at(current_));
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SavingRecordsView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setCurrent(current_);
}

void SavingRecordsView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

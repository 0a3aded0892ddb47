/*
 * Sizes a bill list view to the full height of its rows at the current width. The constructor
 * fills the model, and heightForWidth sums the row heights for both the size hint and each width
 * change.
 */
#include "widgets/sheet/bill_row_block.h"

#include "app/data_center.h"
#include "widgets/bill_card/bill_list_model.h"

#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

BillRowBlock::BillRowBlock(NormalBillCardOptions options, QList<BillBean> bills, QWidget *parent)
    : BillListView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    billModel()->setRowOptions(std::move(options));
    billModel()->setBills(std::move(bills));
}

NormalBillCardOptions BillRowBlock::sheetRowOptions()
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    NormalBillCardOptions options;
    options.future = true;
    options.style = 0;
    options.iconSize = setting.iconSize;
    options.showWeek = setting.billWeek;
    options.groupEnable = false;
    options.showSplitFlag = false;
    options.dateEnable = true;
    return options;
}

// Rounds each row up before adding, so fractions never cut off the last row: two rows of 60.2 give
// 61 + 61 = 122, not 120.
int BillRowBlock::heightForWidth(int width) const
{
    const BillListModel *model = billModel();
    double total = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        total += std::ceil(model->rowHeight(row, width, viewport()));
    return int(total);
}

QSize BillRowBlock::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 360;
    return QSize(width, heightForWidth(width));
}

void BillRowBlock::resizeEvent(QResizeEvent *event)
{
    BillListView::resizeEvent(event);
    // setFixedHeight can cause another resize at the same width; remembering the width first makes
    // that nested call do nothing.
    if (width() != heightAt_) {
        heightAt_ = width();
        setFixedHeight(heightForWidth(width()));
    }
}

void BillRowBlock::wheelEvent(QWheelEvent *event)
{
    // The sheet's column scrolls, not the row.
    event->ignore();
}

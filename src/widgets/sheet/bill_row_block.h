#pragma once

#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/normal_bill_card.h"

#include <QList>

// The standard painted row of one bill (or a few), as tall as its rows and
// without a scroll bar of its own: the sheets that show a bill beside its
// own buttons place one per bill.
class BillRowBlock : public BillListView
{
    Q_OBJECT
public:
    explicit BillRowBlock(NormalBillCardOptions options, QList<BillBean> bills, QWidget *parent = nullptr);

    // The row options of a sheet's bill rows: the profile's icon size and
    // weekday switch, style 0, no grouping and no split mark, with the date.
    static NormalBillCardOptions sheetRowOptions();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int heightAt_ = -1;
};

#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "features/functions/deposit/deposit_figures.h"
#include "widgets/zy_gesture_detector.h"

#include <QList>
#include <QPointer>

#include <cmath>
#include <memory>
#include <optional>

class FixedDepositManagerController;

// One fixed deposit in a list: name, principal, chips, revenue, dates and
// days left; Enter, Space or a click open its detail page. The tile paints
// every line itself: a list holds a hundred tiles, and a tree of labels and
// layouts per tile made the page slow to open.
class DepositListTile : public ZyGestureDetector
{
    Q_OBJECT
public:
    DepositListTile(RecycleBillBean deposit, FixedDepositManagerController *controller, bool inGroup,
                    QWidget *parent = nullptr);
    ~DepositListTile() override;

    const RecycleBillBean &deposit() const { return deposit_; }
    QString principalText() const { return principalText_; }
    bool principalMasked() const { return principalMasked_; }
    // The revenue line of a finished deposit; hidden while it is zero.
    QString revenueText() const { return revenueText_; }
    bool revenueShown() const { return finished_ && std::abs(revenueValue_) >= 1e-10; }
    QColor revenueColor() const { return revenueColor_; }
    // The days left of a running deposit (empty for a finished one), red and
    // bold when due soon.
    QString daysLeftText() const { return daysText_; }
    QColor daysLeftColor() const;
    bool daysLeftBold() const { return urgent_; }
    // The texts of every line as shown, top to bottom.
    QStringList lineTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kUrgentDays = 30;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Geometry;
    // The sizes of the tile's texts in its fonts, whatever the width.
    struct Measures
    {
        QMargins margin;
        int nameHeight = 0;
        int principalHeight = 0;
        int principalWidth = 0;
        QList<QSize> chipSizes;
        int revenueRowHeight = 0;
        int nextHeight = 0;
        int endRowHeight = 0;
        int expectedHeight = 0;
    };
    const Measures &measures() const;
    Geometry geometryFor(int width) const;
    void showAmounts();
    void showRevenue();
    void openDetail();
    void relayout();

    RecycleBillBean deposit_;
    QPointer<FixedDepositManagerController> controller_;
    bool inGroup_ = false;
    bool finished_ = false;
    std::optional<CashBean> cash_;
    QString iconKey_;
    QString name_;
    QList<DepositFigures::Chip> chips_;
    QString principalText_;
    bool principalMasked_ = false;
    bool hasExpected_ = false;
    QString expectedText_;
    QString revenueText_;
    QColor revenueColor_;
    QString settledText_;
    QString nextText_;
    QString endText_;
    QString daysText_;
    bool urgent_ = false;
    double revenueValue_ = 0.0;
    mutable std::shared_ptr<const Measures> measures_;
    mutable int cachedWidth_ = -1;
    mutable std::shared_ptr<const Geometry> cached_;
};

#pragma once

#include "core/db/beans/bill_bean.h"
#include "features/home/cards/card_views.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/loadmore_widget.h"

#include <QPointer>
#include <QWidget>

class BillListCard;
class BillRepository;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The footer of the card's list: the standard one, except that the end of
// the list shows nothing.
class CardLoadMoreDelegate : public DefaultLoadMoreDelegate
{
public:
    QWidget *buildChild(LoadMoreStatus status, QWidget *parent) const override;
    double footerHeight(LoadMoreStatus status) const override;
};

// The card's bills as the standard painted rows. The list does not scroll
// by itself: it is as tall as its rows and scrolls with the dashboard's
// column, so wheel events go on to the column.
class BillRowsView : public BillListView
{
    Q_OBJECT
public:
    explicit BillRowsView(NormalBillCardOptions options, QWidget *parent = nullptr);

    void setBills(QList<BillBean> bills);
    const QList<BillBean> &bills() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int heightAt_ = -1;
};

// The bill list card as a full-width section of the dashboard's column: a
// title row, the bills of the card's range newest first, and a footer that
// asks the card's bill source for the next page once it scrolls into view.
// In configuration mode it shows two sample bills instead.
class BillListCardView : public QWidget
{
    Q_OBJECT
public:
    BillListCardView(BillListCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);
    ~BillListCardView() override;

    static QString titleText(const BillListCard &card);
    // The rows' options: the profile's list style, grouped by day, the
    // book named only on the all-books view, totals under the card's book.
    static NormalBillCardOptions rowOptions(qint64 bid);
    // "3.15 ~ 4.14" for a month range of a book starting after day 1; else
    // empty.
    static QString periodText(const BillListCard &card);

    BillRowsView *rows() const { return rows_; }
    LoadMoreStatus status() const { return status_; }
    bool showsEmptyView() const { return emptyView_ != nullptr; }
    // Asks for the next page when the footer is within reach of the view.
    void checkFooter();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTitle(bool withButton);
    void replaceTitle();
    void buildSample();
    void follow();
    void refresh();
    void setStatus(LoadMoreStatus status);
    // The footer is looked at once the list has settled.
    void scheduleFooterCheck();
    static QCoro::Task<> load(QPointer<BillListCardView> self, QPointer<BillRepository> repository);
    void attachScrollArea();

    QPointer<BillRepository> repository_;
    QString title_;
    QString period_;
    bool showAllButton_;
    bool config_;
    QVBoxLayout *column_ = nullptr;
    QWidget *titleRow_ = nullptr;
    BillRowsView *rows_ = nullptr;
    QWidget *footer_ = nullptr;
    QWidget *emptyView_ = nullptr;
    CardLoadMoreDelegate delegate_;
    LoadMoreStatus status_ = LoadMoreStatus::idle;
    QPointer<QScrollArea> scrollArea_;
    bool loading_ = false;
};

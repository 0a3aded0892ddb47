#pragma once

#include "common/observable.h"
#include "core/beans/theme_share_records.h"
#include "features/functions/search/zy_search_page.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class HttpCancelToken;
class QScrollArea;

// The search over every shared category icon of the market: pages of 200
// hits, one request open at a time (a new query or the next page cancels
// the running one), a hit turned into a new bill type or leading to its
// category set.
class BillTypeIconSearchBarDelegate : public ZySearchDelegate
{
    Q_OBJECT
public:
    static constexpr int kMaxKeyword = 100;
    static constexpr double kCellWidth = 60;
    static constexpr double kCellAspect = 0.75;
    static constexpr double kCellSpacing = 4;
    static constexpr double kSideInset = 8;
    static constexpr double kTopInset = 10;
    static constexpr int kStripHeight = 30;
    static constexpr double kIconSize = 36;

    explicit BillTypeIconSearchBarDelegate(std::optional<qint64> bid, QObject *parent = nullptr);
    ~BillTypeIconSearchBarDelegate() override;

    // (window width − 24) ÷ 60, at least one.
    static int columnsFor(double windowWidth);
    // The count strip; shown as it is, untranslated.
    static QString countText(qint64 count);

    const std::optional<qint64> bid;
    int page = 1;
    Observable<std::optional<ThemeBillTypeIconResult>> result;

    // Another page is offered while fewer hits are loaded than the total.
    bool canLoadMore() const;
    // `_search`: from page 1 on reset, else the next page.
    QCoro::Task<> searchPage(bool reset, QString query);
    QCoro::Task<> loadMore();
    QCoro::Task<> onIconTap(QWidget *context, ThemeBillTypeIconBean hit);

    QWidget *buildResults(QWidget *context) override;
    QList<QWidget *> buildActions(QWidget *context) override;
    QWidget *buildSearching(QWidget *context) override;
    QCoro::Task<> search(QString query) override;

    // Where a hit leads; the defaults are the create dialog and the
    // bill-type set's page.
    std::function<QCoro::Task<>(QWidget *context, std::optional<qint64> bid, ThemeBillTypeIconBean hit)>
        openCreateDialog;

private:
    std::shared_ptr<HttpCancelToken> cancelToken_;
    QString searchedQuery_;
};

// The hits as a painted grid: columns by the window's width, each cell the
// icon over its short name, 0.75 as wide as high. Arrows move between cells,
// Enter or Space opens one.
class BillTypeIconGrid : public QWidget
{
    Q_OBJECT
public:
    BillTypeIconGrid(std::function<void(const ThemeBillTypeIconBean &)> onTap, QWidget *parent = nullptr);

    void setHits(QList<ThemeBillTypeIconBean> hits);
    const QList<ThemeBillTypeIconBean> &hits() const { return hits_; }
    // The columns for the window the grid is shown in.
    int columns() const;
    QRectF cellRect(int index) const;
    std::optional<int> focusedCell() const { return focus_; }
    void tapCell(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    double cellWidthFor(double width) const;

    std::function<void(const ThemeBillTypeIconBean &)> onTap_;
    QList<ThemeBillTypeIconBean> hits_;
    std::optional<int> focus_;
};

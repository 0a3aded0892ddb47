#pragma once

#include "core/beans/bill_query_filter.h"
#include "features/home/analysis/analyse_filter_bar.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

struct BillBookBean;
class MyListTile;
class QLabel;
class QVBoxLayout;
class ZyGestureDetector;

// The drawer of a drill-down page's filter: time range, books, the id lists
// and the budget flag, edited on the copy it was given. "确定" hands the
// edited filter to `onApply` (refusing an end before the start), "取消" and
// every other way of closing drop the edits.
//
// Its range is half-open like every range here: the start is the first
// instant of its day, the end the first instant of the day after the last
// one chosen, and the end button shows that last day.
class AnalyseFilterDrawer : public QWidget
{
    Q_OBJECT
public:
    AnalyseFilterDrawer(BillQueryFilter filter, std::function<void(const BillQueryFilter &)> onApply,
                        QWidget *parent = nullptr);

    // The filter as edited so far.
    const BillQueryFilter &filter() const { return filter_; }

    // The date sheet for the start or the end; a dismissed sheet keeps the bound.
    QCoro::Task<> onDatePicker(bool start);
    // The chosen day as the bound; none clears it.
    void setDateBound(bool start, const std::optional<QDate> &day);
    void resetDate();
    void toggleBook(qint64 bid);
    void selectAllBooks();
    // The chooser of a row; a dismissed chooser changes nothing.
    QCoro::Task<> chooseField(AnalyseFilterField field);
    void setField(AnalyseFilterField field, const QList<qint64> &ids);
    // A long press on a row: no restriction.
    void clearField(AnalyseFilterField field);
    QCoro::Task<> chooseExcludeBudget();
    // Refused with a toast while the end lies before the start.
    bool confirm();
    void cancel();

    // The texts as shown: the value of a row, of the budget row, of a date button.
    QString fieldValue(AnalyseFilterField field) const;
    QString excludeBudgetValue() const;
    QString dateText(bool start) const;
    QWidget *dateButton(bool start) const;
    MyListTile *row(AnalyseFilterField field) const;
    MyListTile *budgetRow() const { return budgetRow_; }
    QWidget *confirmButton() const { return confirm_; }
    QWidget *cancelButton() const { return cancel_; }

    static constexpr int kCornerRadius = 12;

Q_SIGNALS:
    // Confirmed or cancelled: whoever placed the drawer closes it.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildDate();
    QWidget *buildBook();
    QWidget *buildRows();
    QWidget *buildBottom();
    QWidget *buildBookItem(const BillBookBean &book);
    void refresh();
    void refreshDate();
    void refreshBooks();
    void refreshRows();
    QList<qint64> *fieldList(AnalyseFilterField field);

    BillQueryFilter filter_;
    std::function<void(const BillQueryFilter &)> onApply_;
    QLabel *startText_ = nullptr;
    QLabel *endText_ = nullptr;
    ZyGestureDetector *startButton_ = nullptr;
    ZyGestureDetector *endButton_ = nullptr;
    QList<std::pair<qint64, QWidget *>> bookChips_;
    QList<std::pair<AnalyseFilterField, MyListTile *>> rows_;
    QList<std::pair<AnalyseFilterField, QLabel *>> rowValues_;
    MyListTile *budgetRow_ = nullptr;
    QLabel *budgetValue_ = nullptr;
    QWidget *confirm_ = nullptr;
    QWidget *cancel_ = nullptr;
};

// Lays a drawer over the end side of the page that holds it, above a
// barrier: a press on the barrier or Escape closes it without applying,
// Tab goes round the drawer's controls, Enter where no control takes it
// confirms, and the keyboard goes back where it was when it closes.
class AnalyseFilterDrawerHost : public QWidget
{
    Q_OBJECT
public:
    // Opens over `page`, which takes the host.
    AnalyseFilterDrawerHost(QWidget *page, AnalyseFilterDrawer *drawer);

    AnalyseFilterDrawer *drawer() const { return drawer_; }
    QRect drawerRect() const;
    void close();
    // Closed, and gone once the event loop comes round.
    bool isClosing() const { return closing_; }

    static constexpr int kMaxWidth = 320;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> focusables() const;

    AnalyseFilterDrawer *drawer_;
    QPointer<QWidget> focusBefore_;
    bool closing_ = false;
};

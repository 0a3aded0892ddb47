#pragma once

#include "core/db/beans/target_day_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class SwipeActionCell;

namespace LedgerFrame {
class ManagerFrame;
}

// The calendar leaf, the name with its date and the days line of one target
// day: the list's rows and the reorder dialog's entries.
class TargetDayItem : public QWidget
{
    Q_OBJECT
public:
    explicit TargetDayItem(TargetDayBean day, QWidget *parent = nullptr);

    const TargetDayBean &day() const { return day_; }
    // The right-hand line as it reads: "已经 2 天", "今天", ...
    QString countLine() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TargetDayBean day_;
};

// Every target day in the order the user chose (default, custom or time
// added), the first one large in the header; a row opens the day's detail,
// its swipe actions delete it (after a second tap) or reorder the list.
class TargetDayManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kSortKey = "kStorageTargetDaySort";
    enum SortMode { byTime = 1, byDefault = 2, byCustom = 3 };

    explicit TargetDayManagerPage(bool isDialog = false, QWidget *parent = nullptr);

    // The stored mode, 2 when none is stored.
    static int sortMode();
    static void setSortMode(int mode);
    // A sorted copy of `days` in `mode`; ties keep their order.
    static QList<TargetDayBean> sorted(QList<TargetDayBean> days, int mode);

    const QList<TargetDayBean> &shownDays() const { return shown_; }
    QList<SwipeActionCell *> rows() const;
    QWidget *header() const { return header_; }
    QWidget *addButton() const { return add_; }

    void openSortMenu(QWidget *anchor);
    void openDetail(const TargetDayBean &day);
    void openEditor();
    // The swipe's delete after its confirmation tap.
    void deleteDay(const TargetDayBean &day);
    QCoro::Task<> reorder(SwipeActionCell *cell);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAddButton();
    void redraw();
    void queueRedraw();
    QWidget *buildHeader(const TargetDayBean &first);

    bool isDialog_ = false;
    bool redrawQueued_ = false;
    QList<TargetDayBean> shown_;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    QWidget *header_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *add_ = nullptr;
    std::function<void()> placeHeader_;
};

#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <QPointF>

#include <optional>

class BillEditTypeWidget;
class QLabel;
class QStackedWidget;
class ZyCupertinoSwitch;
struct PcSetting;

// How the bill editor's category grid is laid out, tried on live samples:
// the three layouts on three pages, the recently used row and the name
// size. The switch and the size are stored at once; the layout on confirm.
class TypeChooseSettingSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TypeChooseSettingSheet(QWidget *parent = nullptr);

    int currentPage() const;
    void setCurrentPage(int page);
    int sampleSelection() const { return sampleTid_; }
    const QList<BillTypeBean> &types() const { return types_; }
    BillEditTypeWidget *grid(int page) const { return grids_.value(page); }

    void setRecentUse(bool on);
    // Asks for the size with the number dialog.
    QCoro::Task<> chooseFontSize();
    // Stores the page shown as the layout and closes.
    void onSave();

    // A size the grid can draw: 8 to 18.
    static bool acceptsFontSize(double size);

    static QCoro::Task<> show(QWidget *context);

    // A horizontal drag this far turns the page.
    static constexpr int kSwipeDistance = 40;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Drags across the pages turn them as a swipe does; a tap still picks a
    // sample category.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changePcSetting(const std::function<void(PcSetting &)> &change);
    void refresh();

    QList<BillTypeBean> types_;
    qint64 sampleTid_ = 0;
    QStackedWidget *pages_ = nullptr;
    QList<BillEditTypeWidget *> grids_;
    QList<QWidget *> dots_;
    ZyCupertinoSwitch *recentSwitch_ = nullptr;
    QLabel *fontSizeText_ = nullptr;
    std::optional<QPointF> pressAt_;
    bool swiping_ = false;
};

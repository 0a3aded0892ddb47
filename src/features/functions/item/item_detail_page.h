#pragma once

#include "common/queued_once.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_log_bean.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ItemDetailController;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZyFloatingActionButton;
class ZySlidingControl;
struct BillBean;
template<class T> class WatchedQuery;

// One owned item: pictures, name, type and place, quick use, remark, the
// figures card, and the tabs "物品日志", "使用记录" and "其他信息".
class ItemDetailPage : public QWidget
{
    Q_OBJECT
public:
    ItemDetailPage(AssetBean item, bool inDialog, std::function<void()> close, QWidget *parent = nullptr);
    ~ItemDetailPage() override;

    // Opens the page (or a dialog, by the window's width) on `item`.
    static QCoro::Task<> show(QWidget *context, AssetBean item);
    // "item_detail_" and the id, or the record's identity without one.
    static QString tagOf(const AssetBean &item, const void *identity);

    ItemDetailController *controller() const { return controller_; }
    const QString &controllerTag() const { return tag_; }
    // The figures shown now: label to value (with its unit).
    QList<QPair<QString, QString>> figures() const;
    QColor figureColor(const QString &label) const;
    // The texts of the rows of the current tab, one entry per row.
    QStringList tabRows() const;
    QWidget *addButton() const;
    ZySlidingControl *tabs() const { return tabs_; }
    QString headerSubtitle() const;
    bool showsArchivedBadge() const;
    bool showsQuickUse() const;
    void setTab(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildBase();
    void rebuildTab();
    void scheduleRebuild();
    void watchLinkedBills();
    void run(std::function<QCoro::Task<>(ItemDetailController *, QWidget *)> step);
    QWidget *logRow(const AssetLog &log);
    QWidget *useRow(const AssetLog &log);
    // Builds the next rows of the shown tab's list; the rest wait until the
    // list is scrolled near its end.
    void appendRows();
    void appendRowsIfNearTheEnd();

    QString tag_;
    ItemDetailController *controller_ = nullptr;
    std::function<void()> close_;
    QVBoxLayout *base_ = nullptr;
    QVBoxLayout *tabRows_ = nullptr;
    ZySlidingControl *tabs_ = nullptr;
    ZyFloatingActionButton *add_ = nullptr;
    QList<QPair<QString, QString>> figures_;
    QHash<QString, QColor> figureColors_;
    QString subtitle_;
    bool archivedBadge_ = false;
    bool quickUse_ = false;
    QStringList rowTexts_;
    QHash<qint64, QPointer<QWidget>> billLinks_;
    std::unique_ptr<WatchedQuery<QSet<qint64>>> linkedBills_;
    QueuedOnce rebuildLater_ {this, [this] {
                                  rebuildBase();
                                  rebuildTab();
                              }};
    QScrollArea *scroll_ = nullptr;
    // The shown tab's rows not built yet, and whether they are stock logs
    // (else use records).
    QList<AssetLog> unbuiltRows_;
    bool unbuiltAreStockLogs_ = true;
    bool appendPending_ = false;
};

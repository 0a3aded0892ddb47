#pragma once

#include "core/db/beans/asset_bean.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class GoldManagerController;
class GoldHeader;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class GoldCardList;
namespace LedgerFrame {
class ManagerFrame;
}
struct SwipeCellAction;

// Texts the gold pages share: a CNY amount with its symbol whatever the
// currency settings, and a gain with its explicit sign.
namespace GoldTexts {
QString cny(double value);
QString signedCny(double value);
QString grams(double value, int decimals = 4);
} // namespace GoldTexts

// "我的黄金": the header with the totals, the holdings in the chosen order
// with their swipe actions, the empty state and the way to the archived
// holdings. It registers the gold controller while it lives.
class GoldManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit GoldManagerPage(std::function<void()> onBack = {}, QWidget *parent = nullptr);
    ~GoldManagerPage() override;

    GoldManagerController *controller() const { return controller_; }
    GoldHeader *header() const { return header_; }
    // The holdings' cards, painted as one list.
    GoldCardList *list() const { return list_; }
    QWidget *emptyCard() const;
    QWidget *archiveLink() const;
    QWidget *menuButton() const { return menuButton_; }

    void openMenu();
    QCoro::Task<> openEditor();
    QCoro::Task<> openTrend();
    QCoro::Task<> openArchived();

    // The list's actions for one holding: delete, archive and (with two or
    // more held) sort.
    QCoro::Task<> deleteGold(AssetBean gold);
    void archiveGold(AssetBean gold);
    QCoro::Task<> sortGolds();

    // The picture of a holding in the reorder card and the card: its first
    // photo, else the picture for the grams left.
    static QWidget *picture(const AssetBean &gold, double box, double inner);
    static QWidget *reorderRow(const AssetBean &gold);

private:
    void rebuildList();
    // Several changes heard in one pass of the event loop (the held and the
    // archived lists after one write) build the list once.
    void scheduleRebuild();
    QList<SwipeCellAction> rowActions(const AssetBean &gold, bool sortable);

    GoldManagerController *controller_ = nullptr;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    GoldHeader *header_ = nullptr;
    QWidget *menuButton_ = nullptr;
    GoldCardList *list_ = nullptr;
    bool rebuildPending_ = false;
};

// "已归档黄金": the archived holdings in their stored order, with delete and
// unarchive; it closes when the gold list page has gone.
class ArchivedGoldPage : public QWidget
{
    Q_OBJECT
public:
    ArchivedGoldPage(bool isDialog, std::function<void()> close, QWidget *parent = nullptr);

    GoldCardList *list() const { return list_; }
    QWidget *emptyCard() const;

private:
    void rebuild();
    QList<SwipeCellAction> rowActions(const AssetBean &gold);

    QPointer<GoldManagerController> controller_;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    GoldCardList *list_ = nullptr;
    std::function<void()> close_;
};

void installGoldPages();

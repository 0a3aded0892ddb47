#pragma once

#include "core/db/beans/asset_bean.h"

#include <QColor>
#include <QHash>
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
class SwipeActionCell;

// Texts the gold pages share: a CNY amount with its symbol whatever the
// currency settings, and a gain with its explicit sign.
namespace GoldTexts {
QString cny(double value);
QString signedCny(double value);
QString grams(double value, int decimals = 4);
// A colour as style sheets read it, transparency included.
QString css(const QColor &color);
// The gold pages' scrolling body: no frame, no sideways scrolling, the
// page's own background.
QScrollArea *scrollOf(QWidget *content);
// Takes every item out of `layout`, deleting its widgets later.
void clearLayout(QLayout *layout);
// The swipe cells the layout holds, in order.
QList<SwipeActionCell *> cellsOf(const QLayout *layout);
} // namespace GoldTexts

// One holding: its picture, name, weight left or state, price and gain.
// The card paints its three lines itself (no label widgets): a list of
// hundreds of holdings builds and paints in a fraction of the time.
class GoldCard : public QWidget
{
    Q_OBJECT
public:
    GoldCard(const AssetBean &gold, double goldPrice, QWidget *parent = nullptr);

    // The texts of the card's three lines, left and right, for tests and
    // assistive tools.
    QStringList lineTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // One end of a line: plain text, or a small rounded tag.
    struct Part
    {
        QString text;
        int pixelSize = 12;
        int weight = 400;
        std::optional<QColor> color; // the palette's text colour when none
        bool badge = false;
    };

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line
    {
        Part left;
        std::optional<Part> right;
    };
    QList<Line> lines_;
};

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
    QList<SwipeActionCell *> rows() const;
    QWidget *emptyCard() const { return emptyCard_; }
    QWidget *archiveLink() const { return archiveLink_; }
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
    SwipeActionCell *makeRow(const AssetBean &gold, double price, bool sortable);

    GoldManagerController *controller_ = nullptr;
    GoldHeader *header_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    QWidget *archiveLink_ = nullptr;
    QWidget *menuButton_ = nullptr;
    bool rebuildPending_ = false;
    // The rows of the last build by holding id, with what they were built
    // from: a row whose holding, price and sort action are unchanged stays.
    struct BuiltRow
    {
        QPointer<SwipeActionCell> cell;
        AssetBean gold;
        double price = 0;
        bool sortable = false;
    };
    QHash<qint64, BuiltRow> builtRows_;
    QList<qint64> builtOrder_;
};

// "已归档黄金": the archived holdings in their stored order, with delete and
// unarchive; it closes when the gold list page has gone.
class ArchivedGoldPage : public QWidget
{
    Q_OBJECT
public:
    ArchivedGoldPage(bool isDialog, std::function<void()> close, QWidget *parent = nullptr);

    QList<SwipeActionCell *> rows() const;
    QWidget *emptyCard() const { return emptyCard_; }

private:
    void rebuild();

    QPointer<GoldManagerController> controller_;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    std::function<void()> close_;
};

void installGoldPages();

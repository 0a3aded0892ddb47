#pragma once

#include "common/observable.h"
#include "widgets/sheet/bill_type_icon_catalogue.h"

#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;
class TextController;
class ZyTextField;

// The body of the category icon sheet: the group titles down the left, the
// current group's icons in a grid, a case-sensitive search over every
// group, and the user's own picture. A pick goes to `choose` and closes the
// sheet's dialog with the same map.
class BillTypeIconChooseView : public QWidget
{
    Q_OBJECT
public:
    explicit BillTypeIconChooseView(std::function<void(QVariantMap)> choose, QWidget *parent = nullptr);
    ~BillTypeIconChooseView() override;

    static constexpr double kCellWidth = 60;
    static constexpr double kCellHeight = 78;
    static constexpr double kGroupColumnWidth = 60;

    const QList<BillTypeIconCatalogue::Group> &iconGroups() const { return iconGroups_; }
    const QList<BillTypeIconCatalogue::Entry> &searchResults() const { return searchResults_; }
    const QString &currentGroup() const { return currentGroup_; }
    bool isLoading() const { return loading_; }
    bool isSearching() const { return searching_; }
    bool showsSearchButton() const { return showSearchButton_; }
    ZyTextField *searchField() const { return field_; }
    QWidget *searchButton() const { return searchButton_; }
    QWidget *customButton() const { return customButton_; }
    // The icon cells shown now, in order.
    QList<QWidget *> iconCells() const;
    QWidget *groupButton(const QString &name) const;

    QCoro::Task<> loadData();
    void setCurrentGroup(const QString &name);
    QCoro::Task<> triggerSearch(QString text);
    // A pick from the lists, or, without an icon, the user's own picture.
    QCoro::Task<> onIconTap(std::optional<QString> icon, std::optional<QString> name = std::nullopt);

private:
    void rebuild();
    QWidget *buildGrid(const QList<BillTypeIconCatalogue::Entry> &entries);
    QWidget *buildEmptyCard();
    void finish(const QVariantMap &icon);

    std::function<void(QVariantMap)> choose_;
    QList<BillTypeIconCatalogue::Group> iconGroups_;
    QList<BillTypeIconCatalogue::Entry> searchResults_;
    QString currentGroup_;
    bool loading_ = false;
    bool searching_ = false;
    bool showSearchButton_ = false;
    TextController *search_ = nullptr;
    ZyTextField *field_ = nullptr;
    QWidget *searchButton_ = nullptr;
    QWidget *customButton_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
    QList<QWidget *> cells_;
    QHash<QString, QWidget *> groupButtons_;
};

#pragma once

#include "widgets/sheet/bill_type_icon_catalogue.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;
class IconAssetsGroupList;
class IconAssetsGrid;

// The "图标库" picture source: the application's category icons by group,
// the built-in "默认" group first and the online groups after it. A tap (or
// Enter) on an icon closes the sheet with the icon's text.
class IconAssetsSheet : public QWidget
{
    Q_OBJECT
public:
    explicit IconAssetsSheet(QWidget *parent = nullptr);
    ~IconAssetsSheet() override;

    // Through the common dialog, titled "图标库", 400 wide at most and 65 %
    // of the window high; the chosen icon text, or none.
    static QCoro::Task<std::optional<QString>> show(QWidget *context);

    static constexpr int kColumns = 5;
    static constexpr int kGroupWidth = 60;
    static constexpr int kGroupRowHeight = 36;

    // The default group now, then the online groups once they arrive.
    QCoro::Task<> loadData();
    const QList<BillTypeIconCatalogue::Group> &groups() const { return groups_; }
    QString selectedGroup() const { return selected_; }
    void selectGroup(const QString &name);
    // The icons of the selected group; none when the name matches no group.
    QList<BillTypeIconCatalogue::Entry> shownIcons() const;
    // Where the icon at `index` of the shown group is drawn, in the grid.
    QRect iconRect(int index) const;
    QWidget *grid() const;
    QWidget *groupList() const;
    void choose(const QString &icon);

Q_SIGNALS:
    void groupsChanged();

private:
    void refresh();

    QList<BillTypeIconCatalogue::Group> groups_;
    QString selected_;
    IconAssetsGroupList *groupList_ = nullptr;
    QScrollArea *area_ = nullptr;
    IconAssetsGrid *grid_ = nullptr;
};

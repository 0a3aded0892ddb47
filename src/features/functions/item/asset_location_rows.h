#pragma once

#include "features/functions/item/asset_location_hierarchy.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class ZyCupertinoButton;

// The parts the location chooser and the location manager share: the path
// card of chips and the rows of one level, with arrow keys between the rows
// and Backspace one level up.
class LocationLevelPanel : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        HierarchyNodePtr node;
        QString name;
        bool checked = false;
        // A trailing link ("重命名") instead of the arrow or the check.
        QString linkText;
    };

    explicit LocationLevelPanel(int pinIcon, int emptyHeight, QWidget *parent = nullptr);

    // "/" and one chip per entry (its label from `chipLabels`).
    void setChips(const QStringList &chipLabels);
    // An empty list shows the empty view "此位置为空".
    void setRows(const QList<Row> &rows);
    void setPathCardVisible(bool visible);

    QList<ZyCupertinoButton *> chips() const { return chips_; }
    QList<ZyCupertinoButton *> rowButtons() const { return rowButtons_; }
    QList<ZyCupertinoButton *> linkButtons() const { return linkButtons_; }

    // A chip: -1 for "/", else the entry's index.
    std::function<void(int)> onChip;
    std::function<void(const HierarchyNodePtr &)> onRow;
    std::function<void(const HierarchyNodePtr &)> onLink;
    // Backspace on a row.
    std::function<void()> onUp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int pinIcon_;
    int emptyHeight_;
    QWidget *pathCard_ = nullptr;
    QHBoxLayout *chipRow_ = nullptr;
    QVBoxLayout *rowList_ = nullptr;
    QList<ZyCupertinoButton *> chips_;
    QList<ZyCupertinoButton *> rowButtons_;
    QList<ZyCupertinoButton *> linkButtons_;
};

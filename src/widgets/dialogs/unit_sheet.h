#pragma once

#include "widgets/zy_tap_surface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;

// One kind of goods and the units it is counted in, all as translation keys.
struct UnitCategory
{
    QString name;
    QStringList units;
};

// The units of measure an item can be counted in, grouped by kind of goods,
// in display order. A unit may stand in several kinds.
const QList<UnitCategory> &unitCategories();

// Lets the user pick a unit from the vocabulary; completes with the chosen
// unit's key exactly as listed (not its translation), none when the sheet
// was closed without a choice. `currentUnit` only decides which units are
// highlighted.
QCoro::Task<std::optional<QString>> showUnitSheet(QWidget *context, std::optional<QString> currentUnit);

// One unit of the sheet: its translated name on a rounded chip, tinted when
// it is the current unit.
class UnitChip : public ZyTapSurface
{
    Q_OBJECT
public:
    UnitChip(QString key, bool isSelected, std::function<void()> onTap, QWidget *parent = nullptr);

    static constexpr int kMinWidth = 40;
    static constexpr int kRadius = 8;
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 4;
    static constexpr int kTextSize = 14;

    const QString &key() const { return key_; }
    bool isSelected() const { return isSelected_; }
    QString text() const;
    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QString key_;
    bool isSelected_;
};

// What the unit sheet shows: one card per kind of goods, each with its units
// as chips that flow into rows, in a list that scrolls. The arrow keys move
// between the chips (up and down to the nearest chip of the row above or
// below).
class UnitSheetView : public QWidget
{
    Q_OBJECT
public:
    UnitSheetView(std::optional<QString> currentUnit, int listHeight, QWidget *parent = nullptr);

    static constexpr int kSpacing = 8;
    static constexpr int kChipSpacing = 4;
    static constexpr int kTitleSize = 12;

    // Every chip, in the order of the categories and their units.
    const QList<UnitChip *> &chips() const { return chips_; }
    QScrollArea *scrollArea() const { return scrollArea_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A chip was chosen, with its unit's key.
    void chosen(const QString &unit);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The chip the arrow `key` leads to from `from`; none at an end.
    UnitChip *neighbour(UnitChip *from, int key) const;

    QList<UnitChip *> chips_;
    QScrollArea *scrollArea_ = nullptr;
    int listHeight_;
};

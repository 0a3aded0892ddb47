#pragma once

#include "widgets/com_bo_box/zy_combo_box.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// What every ZySelectionWidget shares whatever its value type: the table of
// titled values it offers and the combo box that shows the current one.
class ZySelectionBase : public QWidget
{
    Q_OBJECT
public:
    // Which table the selector offers.
    enum class Type { week, calendarView, hotMap };

    // One entry of a table: its title, translated when the table is made,
    // and its value as a number (weekday 1..7, calendar format index, data
    // mode).
    struct Entry
    {
        QString title;
        int value;
    };

    static constexpr int kTextSize = 14;

    static QList<Entry> weekItems();
    static QList<Entry> calendarViewItems();
    static QList<Entry> hotMapItems();
    // week: weekItems, calendarView: calendarViewItems, anything else:
    // hotMapItems.
    static QList<Entry> tableFor(Type type);

    Type type() const { return type_; }
    const QList<Entry> &entries() const { return entries_; }
    // The entry whose value is the current one; -1 when none is.
    int currentIndex() const;
    QString currentTitle() const;

    // The caller's handle: the combo box, whose list it can open from
    // elsewhere (a tap anywhere on a menu entry).
    ZyComboBox *comboBox() const { return comboBox_; }
    void openPopup();
    // The open list, if any.
    ComboBoxRoute *popup() const;

protected:
    ZySelectionBase(Type type, std::optional<int> value, QWidget *parent);
    virtual void report(int value) = 0;

private:
    Type type_;
    QList<Entry> entries_;
    ZyComboBox *comboBox_;
};

// A compact drop-down selector over one of three fixed tables: the first
// day of the week (T = Qt::DayOfWeek), the calendar format (T =
// CalendarFormat) or the calendar data mode (T = int). It shows the title of
// `value` and reports a choice through `onChanged`; it holds no value of its
// own, so its owner builds it again with the stored value.
template<class T> class ZySelectionWidget : public ZySelectionBase
{
public:
    using OnChanged = std::function<void(std::optional<T>)>;

    struct Item
    {
        QString title;
        T value;
    };

    ZySelectionWidget(std::optional<T> value, OnChanged onChanged, Type type, QWidget *parent = nullptr)
        : ZySelectionBase(type, value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt, parent)
        , value_(value)
        , onChanged_(std::move(onChanged))
    {
    }

    std::optional<T> value() const { return value_; }
    // The chosen table, each entry's value taken as T.
    QList<Item> itemData() const
    {
        QList<Item> items;
        for (const Entry &entry : entries())
            items.append(Item {entry.title, static_cast<T>(entry.value)});
        return items;
    }

protected:
    void report(int value) override
    {
        if (onChanged_)
            onChanged_(static_cast<T>(value));
    }

private:
    std::optional<T> value_;
    OnChanged onChanged_;
};

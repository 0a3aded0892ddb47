#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class NumberWheel;
class PickerWheelRow;

// One entry of a two-level choice: the value it stands for, the text shown,
// and the entries under it (none for a leaf).
template<class T> struct PickerData
{
    T value;
    QString title;
    QList<PickerData> children;
};

// The two linked wheels of `DoubleCupertinoPicker`, by index: the left wheel
// lists the entries, the right one the children of the entry on the left,
// both under a title row with a close mark. Turning the left wheel keeps the
// right index where the new entry has that many children, else moves it to
// the new entry's last child at once.
class DoubleCupertinoPickerBase : public QWidget
{
    Q_OBJECT
public:
    int leftIndex() const { return left_; }
    int rightIndex() const { return right_; }
    NumberWheel *leftWheel() const { return leftWheel_; }
    NumberWheel *rightWheel() const { return rightWheel_; }
    PickerWheelRow *wheelRow() const { return row_; }
    // The texts the right wheel lists now.
    const QStringList &rightTitles() const { return rightTitles_; }

    static constexpr int kItemHeight = 50;

protected:
    DoubleCupertinoPickerBase(QStringList leftTitles, QStringList rightTitles, int left, int right,
                              const QString &title, QWidget *parent);

    // The titles of the children of entry `left`.
    virtual QStringList childTitles(int left) const = 0;
    // The pair of indexes changed; reported to the owner.
    virtual void indexesChanged() = 0;

    void showEvent(QShowEvent *event) override;

private:
    void turnLeft(int left);

    QStringList leftTitles_;
    QStringList rightTitles_;
    int left_;
    int right_;
    NumberWheel *leftWheel_ = nullptr;
    NumberWheel *rightWheel_ = nullptr;
    PickerWheelRow *row_ = nullptr;
};

// Two linked wheels over a two-level list of `PickerData`, for choices such
// as a credit card's repayment day ("每月" and a day, or "出账日后" and a
// number of days). Every change gives the owner the pair [value of the left
// entry, value of its child on the right]; the owner shows the picker in a
// dialog and reads the last pair when it has closed. Every entry must have
// at least one child.
template<class T> class DoubleCupertinoPicker : public DoubleCupertinoPickerBase
{
public:
    DoubleCupertinoPicker(const QList<T> &start, QList<PickerData<T>> entries,
                          std::function<void(QList<T> values)> onChanged, const QString &title,
                          QWidget *parent = nullptr)
        : DoubleCupertinoPickerBase(
            titlesOf(entries), titlesOf(entries.value(startIndexes(start, entries).first).children),
            startIndexes(start, entries).first, startIndexes(start, entries).second, title, parent)
        , entries_(std::move(entries))
        , onChanged_(std::move(onChanged))
    {
    }

    // The pair shown now.
    QList<T> values() const
    {
        const PickerData<T> &entry = entries_.at(leftIndex());
        return {entry.value, entry.children.at(rightIndex()).value};
    }

    // Where the wheels start: the first entry holding the first starting
    // value and, under it, the first child holding the second; 0 where
    // there is none.
    static std::pair<int, int> startIndexes(const QList<T> &start, const QList<PickerData<T>> &entries)
    {
        int left = 0;
        for (qsizetype index = 0; !start.isEmpty() && index < entries.size(); ++index) {
            if (entries.at(index).value == start.at(0)) {
                left = int(index);
                break;
            }
        }
        int right = 0;
        const QList<PickerData<T>> children = entries.value(left).children;
        for (qsizetype index = 0; start.size() > 1 && index < children.size(); ++index) {
            if (children.at(index).value == start.at(1)) {
                right = int(index);
                break;
            }
        }
        return {left, right};
    }

protected:
    QStringList childTitles(int left) const override { return titlesOf(entries_.value(left).children); }
    void indexesChanged() override
    {
        if (onChanged_)
            onChanged_(values());
    }

private:
    static QStringList titlesOf(const QList<PickerData<T>> &entries)
    {
        QStringList titles;
        for (const PickerData<T> &entry : entries)
            titles.append(entry.title);
        return titles;
    }

    QList<PickerData<T>> entries_;
    std::function<void(QList<T>)> onChanged_;
};

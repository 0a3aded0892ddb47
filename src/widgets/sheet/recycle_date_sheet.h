#pragma once

#include "core/db/beans/recycle_date.h"
#include "widgets/zy_tap_surface.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class NumberWheel;
class QLabel;
class QVBoxLayout;
class TipView;
class ZyTextButton;

// A tab of the sheet's left column: the primary colour with white text
// while current, else plain, its left corners rounded.
class RecycleTabButton : public ZyTapSurface
{
    Q_OBJECT
public:
    RecycleTabButton(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    QString label() const { return label_; }
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    bool current_ = false;
};

// A day to choose on the weekly and monthly tabs: outlined, its text in
// the primary colour, while chosen.
class RecycleChip : public ZyTapSurface
{
    Q_OBJECT
public:
    RecycleChip(int value, const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

    int value() const { return value_; }
    QString label() const { return label_; }
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    int value_;
    QString label_;
    bool chosen_ = false;
};

// Edits the repeat rule of a periodic record: every N days, chosen
// weekdays, chosen days of the month (32: its last day), every N quarters or
// every N years. It works on its own copy of the rule, so the opener's rule
// stays as it was until the sheet answers.
class RecycleDateSheet : public QWidget
{
    Q_OBJECT
public:
    explicit RecycleDateSheet(const RecycleDate &date, QWidget *parent = nullptr);

    // The edited rule when confirmed; nothing when dismissed.
    static QCoro::Task<std::optional<RecycleDate>> show(QWidget *context, RecycleDate date);

    static constexpr int kTabCount = 5;
    static constexpr int kTabWidth = 80;
    static constexpr int kTabHeight = 40;
    static constexpr int kMaxDays = 365;
    static constexpr int kMaxQuarters = 10;
    static constexpr int kMaxYears = 10;
    static constexpr int kLastDayOfMonth = 32;

    static int tabOf(RecycleUnit unit);
    static RecycleUnit unitOf(int tab);
    // The rule as the sheet can show it. Rules come from records, backups
    // and the server: a count outside the wheel is brought onto it (none
    // counts as 1); weekdays outside 1 to 7 and month days outside 1 to 32
    // are dropped, the rest sorted without repeats.
    static RecycleDate sanitized(RecycleDate date);
    // The explanation under the tabs for `date`, translated.
    static QString tipFor(const RecycleDate &date);

    const RecycleDate &rule() const { return date_; }
    int tabIndex() const { return tab_; }
    QString tip() const { return tipFor(date_); }

    // A tab tap: that tab's unit with fresh values ([1], or none to choose).
    void selectTab(int tab);
    // A chip tap: the value in or out of the chosen ones.
    void toggleValue(int value);
    // Closes with the rule; refuses an empty choice with a toast. True when
    // the rule was accepted.
    bool confirm();

    RecycleTabButton *tabButton(int tab) const { return tabs_.value(tab); }
    // The chips of the weekly or monthly tab, in value order; none on the
    // other tabs.
    const QList<RecycleChip *> &chips() const { return chips_; }
    // The wheel of the counting tabs; none on the others.
    NumberWheel *numberWheel() const { return wheel_; }
    // "天", "季度" or "年" beside the wheel; none on the other tabs.
    QLabel *unitLabel() const { return unitLabel_; }
    TipView *tipView() const { return tipView_; }
    ZyTextButton *confirmButton() const { return confirm_; }

Q_SIGNALS:
    void confirmed(const RecycleDate &date);

private:
    void buildEditor();
    void refresh();
    void chainFocus();

    RecycleDate date_;
    int tab_ = 0;
    QList<RecycleTabButton *> tabs_;
    QList<RecycleChip *> chips_;
    QVBoxLayout *rightColumn_ = nullptr;
    QWidget *editor_ = nullptr;
    NumberWheel *wheel_ = nullptr;
    QLabel *unitLabel_ = nullptr;
    TipView *tipView_ = nullptr;
    ZyTextButton *confirm_ = nullptr;
};

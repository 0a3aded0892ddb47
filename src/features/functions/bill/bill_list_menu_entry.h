#pragma once

#include "widgets/app_icons.h"
#include "widgets/zy_tap_surface.h"

#include <QString>

#include <functional>
#include <optional>

// One choice of the bill list's pull-down menus: an optional leading icon
// and the title, the choice in force in the accent colour with a check
// mark, a destructive one in the error colour. Enter and Space choose it.
class BillListMenuEntry : public ZyTapSurface
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        std::optional<AppIcon> icon;
        bool selected = false;
        bool destructive = false;
        std::function<void()> onTap;
    };

    explicit BillListMenuEntry(Options options, QWidget *parent = nullptr);

    static constexpr int kHeight = 44;

    const Options &options() const { return options_; }
    // The colour the title is drawn in.
    QColor inkColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
};

// The title row of a menu: one line in the secondary text colour.
class BillListMenuTitle : public QWidget
{
    Q_OBJECT
public:
    explicit BillListMenuTitle(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

// The wide gap that parts groups of a menu's entries.
class BillListMenuGap : public QWidget
{
    Q_OBJECT
public:
    explicit BillListMenuGap(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

// What tests do to widgets and read off them, as a person would.

// A left click in the middle of `widget`.
inline void clickCentre(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A left click in the middle of `widget` that lands where a pointer would:
// on the innermost child under it, from which the press goes up to the
// first that takes it.
inline void clickInside(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    const QPoint centre = widget->rect().center();
    QWidget *under = widget->childAt(centre);
    QWidget *target = under ? under : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, centre));
}

// The texts of every label below `root`, in the order of the widget tree.
inline QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

// How far an arrow key moves over a grid of `columns` cells laid out row by
// row: one cell across, a row up or down; 0 for any other key.
int gridArrowStep(int key, int columns);

// Up and Down walk the keyboard focus over a sheet's choices, top to bottom,
// stopping at the ends; from the dialog itself (nothing chosen yet) Down
// goes to the first choice and Up to the last. Enter and Space then act on
// the focused choice, and Escape still closes the dialog. The keys reach it
// only when the focused control left them unused.
class ArrowFocusWalk : public QObject
{
public:
    // `controls` answers the choices in order at each key (they may be
    // rebuilt); the walk belongs to `scope`.
    ArrowFocusWalk(QWidget *scope, std::function<QList<QWidget *>()> controls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> reachable() const;

    QWidget *scope_;
    std::function<QList<QWidget *>()> controls_;
};

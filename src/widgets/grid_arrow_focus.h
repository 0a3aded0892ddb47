#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Where an arrow key moves the focus in a grid of cells laid out in order
// (a masonry grid included): Left and Right to the cell before or after,
// Up and Down to the nearest cell above or below that shares columns with
// the cell at `index`. -1 when there is none.
int arrowNeighbour(const QList<QPointer<QWidget>> &cells, int index, int key);

// The index of the cell that is or holds `from`; -1 when none does.
int cellHolding(const QList<QPointer<QWidget>> &cells, const QObject *from);

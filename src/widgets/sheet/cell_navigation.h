#pragma once

#include <QList>
#include <QRectF>
#include <qnamespace.h>

class QWidget;

// The keyboard's walk over the cells of a painted chooser, given the cells'
// rectangles in reading order.
namespace CellNavigation {

// The cell that `key` (Left, Right, Up, Down, Home or End) leads to from
// cell `from` (-1: none yet, which leads to the first cell). Up and Down go
// to the nearest line above or below, to its cell closest by the centre;
// at an edge the walk stays where it is. -1 only when there are no cells.
int next(const QList<QRectF> &cells, int from, int key);

// Whether `key` is one of the walk's: the arrows, Home and End.
bool isWalkKey(int key);

// Scrolls the nearest scroll area around `view` so that `rect` (in the
// view's coordinates) shows with a small margin.
void ensureVisible(QWidget *view, const QRectF &rect);

// What the keyboard does on a painted chooser: where it stands is the
// view's (it keeps it by its own key, so that it outlives a relayout); this
// holds whether the mark shows. The first arrow key only shows the mark, the
// next ones move it; Enter or Space acts on the marked cell once the mark
// shows.
class Keyboard
{
public:
    struct Step
    {
        // False: the key is none of the walk's; the view passes it on.
        bool handled = false;
        // The cell the mark moves to (-1: it stays).
        int moveTo = -1;
        // The cell to act on (-1: none).
        int activate = -1;
    };
    Step press(int key, const QList<QRectF> &cells, int current);

    void focusIn(Qt::FocusReason reason);
    void focusOut() { shown_ = false; }
    // A click hides the mark until the keyboard is used again.
    void mouseUsed() { shown_ = false; }
    void keyUsed() { shown_ = true; }
    bool isShown() const { return shown_; }

private:
    bool shown_ = false;
};

} // namespace CellNavigation

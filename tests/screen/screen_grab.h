#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include "support/test_environment.h"

// What the X server shows of `window` now, in device pixels, taken after the
// window has had its pending paints flushed.
QImage grabShownWindow(QWidget *window);

// The device pixel ratio of a grab of `window`.
double grabRatio(const QImage &grab, const QWidget *window);

// The part of `rect` (in `window`'s coordinates) that lies inside the grab,
// in device pixels, `inset` logical pixels in from every edge.
QRect deviceRect(const QImage &grab, const QWidget *window, const QRect &rect, int inset = 0);

// The share, 0 to 1, of the pixels of `area` in which `a` and `b` differ by
// more than `tolerance` in any channel.
double differingShare(const QImage &a, const QImage &b, const QRect &area, int tolerance = 24);

// Writes `image` as "<build folder>/screen/<name>.png" and returns the path,
// so that a failing check leaves the picture to look at.
QString keepPicture(const QImage &image, const QString &name);

// What `view` paints, with the endless animations in it (a saving plan's
// wave) at their first frame.
QImage stillGrab(QWidget *view);

// What `view` paints once two still grabs in a row are alike (rings and
// figures that count up run their animation first); the last grab after
// three seconds.
QImage settledGrab(QWidget *view);

// Sets the profile's appearance, which the main window follows.
void useDarkProfile(bool dark);

// Clicks the title bar's light/dark switch of `window`, as a person does, and
// waits until the appearance has changed; a fatal failure when it does not.
void clickThemeSwitch(QWidget *window);

// Runs the event loop until no dialog or pop-up over `window` is opening or
// closing; false when one still moves after the wait.
bool waitUntilStill(const QWidget *window);

// The share of `view`'s pixels (12 in from its edges) in which what the X
// server shows of `window` differs from what `window` paints itself, once
// `view` is visible and `window` is still: compared on a frame during whose
// grab the window's painting did not change. The grab is kept as `picture`.
// -1 when `view` never showed or lies outside the grab.
double shownDifferenceOf(QWidget *window, QWidget *view, const QString &picture);

// The last visible `View` below `root`, once one shows; null when none does.
template<class View> View *visibleChild(const QWidget *root)
{
    View *found = nullptr;
    processEventsUntil([&] {
        for (View *view : root->findChildren<View *>()) {
            if (view->isVisible())
                found = view;
        }
        return found != nullptr;
    });
    return found;
}

#pragma once

#include "widgets/theme_follow.h"

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Keeps a header of a scrolling page's content at the top of the visible part
// once the content has scrolled past it (a section header, a tab bar), so the
// rows under it scroll beneath it. The header itself lives on the scroll
// area's viewport above the content; a stand-in of its height holds its place
// in the content's layout, so the page lays out exactly as without the pin.
class ScrollPin : public QObject
{
    Q_OBJECT
public:
    // `header` goes where `slot` is: `slot` is an empty widget already placed
    // in `scroll`'s content; it takes `header`'s height. While pinned the
    // header is backed by `backdrop` (none: the header draws alone), which
    // hides the rows scrolling beneath its transparent parts.
    ScrollPin(QScrollArea *scroll, QWidget *slot, QWidget *header, ThemeColor backdrop = {});

    // The stand-in made for `header`, to be put into the content's layout in
    // its place; the pin is owned by it.
    static QWidget *place(QScrollArea *scroll, QWidget *header, ThemeColor backdrop = {});

    // The header sits at the top of the visible part (scrolled past its place).
    bool isPinned() const { return pinned_; }
    QWidget *header() const { return header_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> slot_;
    QPointer<QWidget> header_;
    ThemeColor backdrop_;
    bool pinned_ = false;
};

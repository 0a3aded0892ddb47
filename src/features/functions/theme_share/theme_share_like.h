#pragma once

#include "core/beans/theme_share_bean.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class LikeButton;

// Toggles the signed-in user's like of `theme` on the server. On success
// the theme comes back with its count moved by one (never below 0) and its
// flag turned, and every open theme list hears of it; none when the server
// refused, with nothing changed.
QCoro::Task<std::optional<ThemeShareBean>> toggleThemeLike(ThemeShareBean theme);

// Keeps a like button and the like state of a page's theme together: the
// button's tap asks the server, one request at a time, and the button shows
// the theme's state afterwards (turned back when the server refused).
class ThemeShareLikeLink : public QObject
{
    Q_OBJECT
public:
    // `theme` is the page's own copy, which the link updates; both outlive
    // the link, its parent being the page.
    ThemeShareLikeLink(LikeButton *button, ThemeShareBean *theme, QObject *parent);

    QCoro::Task<> toggle();
    // The button set to the theme's state where it differs, so that a like's
    // burst plays on.
    void show();

Q_SIGNALS:
    void liked();

private:
    LikeButton *button_;
    ThemeShareBean *theme_;
    bool liking_ = false;
};

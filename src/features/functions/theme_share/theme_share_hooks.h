#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// Where the theme screens reach pages that come later: the user's own
// themes page. Until it is installed the apply dialog does not ask whether
// to save the present look first.
struct ThemeShareHooks
{
    // Opens the my-themes page as a dialog without header.
    std::function<QCoro::Task<>(QWidget *context)> openMyThemes;
};
ThemeShareHooks &themeShareHooks();

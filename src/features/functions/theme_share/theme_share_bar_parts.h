#pragma once

#include <QString>

#include <functional>

enum class AppIcon;
class QWidget;
class ZyCupertinoButton;

// Parts of the theme pages' bottom bars.
namespace ThemeShareBarParts {

// A small button of the bar's left side: an icon above its label in
// 10-pixel bold, in the colours of `place`; it takes the keyboard.
ZyCupertinoButton *iconButton(AppIcon icon, const QString &label, std::function<void()> onTap, const QWidget *place,
                              QWidget *parent = nullptr);

// Fades `view` in over `ms`; the fade's effect goes when it ends.
void fadeIn(QWidget *view, int ms);

} // namespace ThemeShareBarParts

#pragma once

#include <QColor>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;
class ZyCupertinoButton;

// Pieces the theme list pages are put together from.

// A filled button with the translated `key` in `text` on `fill`.
ZyCupertinoButton *themeShareFilledButton(const QString &key, const QColor &text, const QColor &fill,
                                          std::function<void()> onPressed, QWidget *place);
// The same in the tint colour, its text black or white to read on it.
ZyCupertinoButton *themeShareTintButton(const QString &key, std::function<void()> onPressed, QWidget *place);

// A tap action that starts what `start` makes and does not wait for it.
template<class Start> std::function<void()> startingTask(Start start)
{
    return [start = std::move(start)] {
        QCoro::Task<> started = start();
        Q_UNUSED(started);
    };
}

// Puts a floating button at the bottom right of `owner`, 16 in, over the rest.
void placeFloatingButton(QWidget *button, const QWidget *owner);

class QScrollArea;
class QVBoxLayout;
class StaggeredGridLayout;

// A scroll area without frame whose content is a column, 8 in and 8 apart,
// that starts with a masonry grid of `columns` (8 apart as well).
struct ThemeShareGridScroll
{
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *gridHost = nullptr;
    StaggeredGridLayout *grid = nullptr;
};
ThemeShareGridScroll themeShareGridScroll(int columns);
// The same scroll area and column without the grid.
ThemeShareGridScroll themeShareColumnScroll();

// Shows a step of making or sharing a theme as a dialog without a header;
// its answer, none when it was closed without one.
QCoro::Task<std::optional<bool>> showThemeShareStep(QWidget *context, QWidget *page);

// The title bar of a theme page: the translated title and a back button.
QWidget *themeSharePageBar(const QString &titleKey);

// The log tag of the theme pages.
inline QString themeShareTag()
{
    return QStringLiteral("ThemeShare");
}

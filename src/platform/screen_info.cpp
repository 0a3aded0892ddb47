/*
 * Copies what Qt knows about its screens into plain ScreenDetails values. The three queries differ
 * only in how they choose a QScreen; detailsOf() does the copying, so callers hold no pointer to a
 * display that may be unplugged.
 */
#include "platform/screen_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// `screen` must not be null; the callers test it or take it from Qt's list.
ScreenDetails detailsOf(const QScreen *screen)
{
    ScreenDetails details;
    details.name = screen->name();
    details.geometry = screen->geometry();
    // On a 1920x1080 screen with a 40 pixel panel along the bottom this is 1920x1040.
    details.visibleArea = screen->availableGeometry();
    // Some window systems report no available area; the whole screen is then
    // the best answer.
    if (details.visibleArea.isEmpty())
        details.visibleArea = details.geometry;
    details.devicePixelRatio = screen->devicePixelRatio();
    details.isPrimary = screen == QGuiApplication::primaryScreen();
    return details;
}

} // namespace

QList<ScreenDetails> QtScreenInfo::screens() const
{
    QList<ScreenDetails> all;
    for (const QScreen *screen : QGuiApplication::screens())
        all.append(detailsOf(screen));
    return all;
}

std::optional<ScreenDetails> QtScreenInfo::primaryScreen() const
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return detailsOf(screen);
    return std::nullopt;
}

std::optional<ScreenDetails> QtScreenInfo::screenAt(const QPoint &globalPoint) const
{
    if (const QScreen *screen = QGuiApplication::screenAt(globalPoint))
        return detailsOf(screen);
    return std::nullopt;
}

#pragma once

// A small window for the gallery's dialogs to open over, and the way they
// are pictured at rest.

#include "gallery_sample_page.h"

#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <QPainter>
#include <QWidget>

#include <functional>

inline constexpr QSize kGalleryWindowSize(540, 480);

// The window with the dialogs that `open` opens over it, at rest.
inline QWidget *galleryWindowWith(const std::function<void(QWidget *)> &open)
{
    auto *window = new GallerySamplePage(kGalleryWindowSize, {QStringLiteral("账户"), 48, 16, 60, 58, 50, 6});
    setOverlayHost(window);
    open(window);
    setOverlayHost(nullptr);
    if (ZyDialogHost *host = ZyDialogHost::of(window, false)) {
        for (ZyDialogRoute *route : host->routes())
            route->settleForPreview();
    }
    return window;
}

// The tasks of the pictured dialogs are never awaited: the dialogs close
// with their windows.
template<class Task> void leaveOpen(Task &&task)
{
    Q_UNUSED(task);
}

#pragma once

// A small window for the gallery's dialogs to open over, and the way they
// are pictured at rest.

#include "gallery_sample_page.h"

#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <QApplication>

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

// A window of bill rows of `size` with what `open` puts over it, dialogs and
// pop-ups at rest (pop-ups settle their places over a few turns of the
// event loop first).
inline QWidget *galleryPopupWindowWith(const std::function<void(QWidget *)> &open, QSize size)
{
    auto *window = new GallerySamplePage(size, {QStringLiteral("账单"), 44, 12, 52, 54, 46, -1});
    setOverlayHost(window);
    open(window);
    setOverlayHost(nullptr);
    for (int turn = 0; turn < 8; ++turn)
        QApplication::processEvents();
    if (ZyDialogHost *host = ZyDialogHost::of(window, false)) {
        for (ZyDialogRoute *route : host->routes())
            route->settleForPreview();
    }
    for (ZyPopupLayer *layer : ZyPopupLayer::openOver(window))
        layer->settleForPreview();
    return window;
}

// The tasks of the pictured dialogs are never awaited: the dialogs close
// with their windows.
template<class Task> void leaveOpen(Task &&task)
{
    Q_UNUSED(task);
}

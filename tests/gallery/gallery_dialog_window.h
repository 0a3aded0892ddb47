#pragma once

// A small window for the gallery's dialogs to open over, and the way they
// are pictured at rest.

#include "gallery.h"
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

// The view of the topmost dialog over `window`, when it is a `View`.
template<class View> View *galleryTopDialogView(QWidget *window)
{
    ZyDialogHost *host = ZyDialogHost::of(window, false);
    return host && host->top() ? qobject_cast<View *>(host->top()->content()) : nullptr;
}

// Registers a sample of two windows side by side, each with the dialogs
// that its `open` opens over it; `prepare` runs once before the two are
// made (the sample data they read).
inline void addGalleryWindowPair(const QString &sheet, const QString &title, const QString &leftCaption,
                                 const std::function<void(QWidget *)> &left, const QString &rightCaption,
                                 const std::function<void(QWidget *)> &right, const std::function<void()> &prepare = {})
{
    GalleryRegistration(sheet, title, [=] {
        if (prepare)
            prepare();
        return galleryRow({{leftCaption, galleryWindowWith(left)}, {rightCaption, galleryWindowWith(right)}});
    });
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

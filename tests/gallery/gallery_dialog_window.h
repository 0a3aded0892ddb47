#pragma once

// A small window for the gallery's dialogs to open over, and the way they
// are pictured at rest.

#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <QPainter>
#include <QWidget>

#include <functional>

inline constexpr QSize kGalleryWindowSize(540, 480);

// A page of the window behind the dialog: a title bar and a few rows.
class GallerySamplePage : public QWidget
{
public:
    GallerySamplePage() { setFixedSize(kGalleryWindowSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
        QFont font = this->font();
        font.setPixelSize(17);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(QRect(0, 0, width(), 48), Qt::AlignCenter, QStringLiteral("账户"));
        const QColor card = AppTheme::instance().installed().cardFill;
        for (int row = 0; row < 6; ++row) {
            const QRectF box(16, 60 + row * 58, width() - 32, 50);
            painter.setPen(Qt::NoPen);
            painter.setBrush(card);
            painter.drawRoundedRect(box, 8, 8);
            painter.setBrush(ZyContextExtensions::color12(this));
            painter.drawRoundedRect(QRectF(box.left() + 12, box.top() + 13, 24, 24), 12, 12);
            painter.drawRoundedRect(QRectF(box.left() + 48, box.top() + 19, 120, 12), 6, 6);
        }
    }
};

// The window with the dialogs that `open` opens over it, at rest.
inline QWidget *galleryWindowWith(const std::function<void(QWidget *)> &open)
{
    auto *window = new GallerySamplePage;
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

/*
 * Paints a fixed-size backdrop in a single paint event: the page fill, a title centred in a band
 * across the top, then rounded cards that each hold a disc and a bar in place of real content. The
 * look struct is moved in at construction and read again on each paint, with its geometry in
 * pixels. Colours are asked for while painting and not stored, so a repaint uses the ones current
 * at that time.
 */
#pragma once

// The page of a small window that pictures of dialogs and pop-ups open
// over: a title and a column of placeholder rows, in the page colours.

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"

#include <QPainter>
#include <QWidget>

struct GallerySamplePageLook
{
    QString title;
    int titleHeight = 48;
    int sideMargin = 16;
    int firstRow = 60;
    int rowStep = 58;
    int rowHeight = 50;
    // None: as many as the page holds.
    int rows = -1;
};

class GallerySamplePage : public QWidget
{
public:
    GallerySamplePage(QSize size, GallerySamplePageLook look)
        : look_(std::move(look))
    {
        setFixedSize(size);
    }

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
        painter.drawText(QRect(0, 0, width(), look_.titleHeight), Qt::AlignCenter, look_.title);
        const QColor card = AppTheme::instance().installed().cardFill;
        // With a negative count, a row is drawn only if its bottom edge is strictly above the
        // widget's: at height 400 and the default look, row 4 ends at 342 and is drawn, row 5
        // would end at 400 and is not. rowStep has to be positive in this mode, since only a
        // growing edge ends the loop.
        for (int row = 0;
             look_.rows < 0 ? look_.firstRow + row * look_.rowStep + look_.rowHeight < height() : row < look_.rows;
             ++row) {
            const QRectF box(look_.sideMargin, look_.firstRow + row * look_.rowStep, width() - 2 * look_.sideMargin,
                             look_.rowHeight);
            const double middle = box.top() + box.height() / 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(card);
            painter.drawRoundedRect(box, 8, 8);
            painter.setBrush(ZyContextExtensions::color12(this));
            painter.drawRoundedRect(QRectF(box.left() + 12, middle - 12, 24, 24), 12, 12);
            painter.drawRoundedRect(QRectF(box.left() + 48, middle - 6, 120, 12), 6, 6);
        }
    }

private:
    GallerySamplePageLook look_;
};

/*
 * Draws the labelled title-bar button and the focus ring, and supplies the action sheet entry and
 * the sound call that go with them. A click or key press on the button meets in one tap function,
 * which plays the sound and then runs the caller's callback.
 */
#include "features/functions/share_book/share_book_page_parts.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace SharePageParts {

// Paints nothing without focus, so a paintEvent can call it unconditionally. The ring is inset by
// one pixel because half of the 1.5 pen lies outside the path and would be clipped at the widget's
// edge.
void paintFocusRing(QPainter &painter, const QWidget *widget, double radius)
{
    if (!widget->hasFocus())
        return;
    painter.save();
    painter.setPen(QPen(AppTheme::instance().readableTint(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

namespace {

class LabelledIconButton : public QWidget
{
public:
    LabelledIconButton(AppIcon icon, QString label, std::function<void()> onTap)
        : icon_(icon)
        , label_(std::move(label))
        , onTap_(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label_);
        // The small font has to be set before the width is measured. A label 60 pixels wide gives
        // 72, one 20 pixels wide gives the minimum of 44.
        QFont small = font();
        small.setPixelSize(10);
        setFont(small);
        setFixedSize(std::max(44, fontMetrics().horizontalAdvance(label_) + 12), 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = ZyContextExtensions::color87(this);
        // Icon and label stack within the height of 40: the icon covers 3 to 23, the label 24 to
        // 38.
        AppIcons::paint(painter, QRectF((width() - 20) / 2.0, 3, 20, 20), icon_, color, 20);
        painter.setPen(color);
        painter.drawText(QRectF(0, 24, width(), 14), Qt::AlignHCenter | Qt::AlignTop, label_);
        paintFocusRing(painter, this, 6);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the button cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            tap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void tap()
    {
        // Not awaited, so the callback does not wait for the sound. The callback comes last, and
        // nothing touches the button after it.
        QCoro::Task<> playing = SoundManager::instance().play();
        Q_UNUSED(playing);
        if (onTap_)
            onTap_();
    }

    AppIcon icon_;
    QString label_;
    std::function<void()> onTap_;
};

} // namespace

QVariantMap sheetEntry(const QString &title, int value, std::optional<QColor> color)
{
    QVariantMap entry {{QStringLiteral("title"), translate(title)}, {QStringLiteral("value"), value}};
    // Without a colour the key is absent, not present with an invalid value.
    if (color)
        entry.insert(QStringLiteral("color"), *color);
    return entry;
}

void playRecordSound()
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

// The button is created without a parent; the caller has to place it in a layout or give it one.
QWidget *labelledIconButton(AppIcon icon, const QString &label, std::function<void()> onTap)
{
    return new LabelledIconButton(icon, label, std::move(onTap));
}

} // namespace SharePageParts

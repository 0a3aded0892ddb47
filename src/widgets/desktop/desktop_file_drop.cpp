/*
 * Shows a hint over its parent window while a drag is in progress and hands the dropped paths to a
 * callback. The drop source's three signals drive it: enter and exit switch the hint, and a drop
 * switches it off and delivers the files. An event filter on the window keeps the hint's size
 * equal to the window's.
 */
#include "widgets/desktop/desktop_file_drop.h"

#include "app/app_theme.h"
#include "common/translation_service.h"
#include "platform/file_drop.h"

#include <QEvent>
#include <QPainter>

DesktopFileDrop::DesktopFileDrop(QWidget *window, FileDrop &drop, std::function<void(QStringList)> onFiles)
    : QWidget(window)
    , onFiles_(std::move(onFiles))
{
    setObjectName(QStringLiteral("desktopFileDrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    hide();
    connect(&drop, &FileDrop::dragEntered, this, [this] { setDragging(true); });
    connect(&drop, &FileDrop::dragExited, this, [this] { setDragging(false); });
    connect(&drop, &FileDrop::filesDropped, this, &DesktopFileDrop::onDropped);
}

void DesktopFileDrop::setDragging(bool dragging)
{
    // Repeated enter or exit signals change nothing.
    if (dragging_ == dragging)
        return;
    dragging_ = dragging;
    setVisible(dragging);
    // Siblings added to the window later would otherwise lie over the hint.
    if (dragging)
        raise();
    update();
}

void DesktopFileDrop::onDropped(const QStringList &paths)
{
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    // The hint goes away before the handler runs, so whatever the handler shows is not covered by
    // it.
    setDragging(false);
    QStringList files;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            files.append(path);
    }
    // The handler is not called with an empty list: a drop of nothing but empty paths ends here.
    if (!files.isEmpty() && onFiles_)
        onFiles_(files);
}

bool DesktopFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DesktopFileDrop::paintEvent(QPaintEvent *)
{
    const QColor primary = AppTheme::instance().themeDataForAppSettingMode().schemePrimary;
    QPainter painter(this);
    QColor fill = primary;
    fill.setAlphaF(0.08f);
    painter.fillRect(rect(), fill);
    painter.setPen(QPen(primary, 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-point pen is centred on a rectangle moved in by 1, so the whole frame falls inside the
    // widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    QFont font = this->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, translate(QStringLiteral("松开以导入或恢复")));
}

/*
 * Lets the user crop a picture in a dialog and writes the result to a temporary file.
 * cropImageByPlatform awaits the dialog, whose editor keeps the crop frame in picture pixels; view
 * coordinates are derived from it on demand for painting and hit tests. On confirm the frame
 * becomes a whole-pixel rectangle, the cut is encoded as JPEG, and the bytes travel back through
 * the dialog's closing value. Only then does writeCropResult resize and store them. Frame changes
 * go through clampedFrame, which holds the frame inside the picture and at its aspect ratio.
 */
#include "widgets/crop_image_by_platform.h"

#include "app/zy_context_extensions.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_button.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <exception>

namespace {

constexpr int kJpegQuality = 95;
constexpr QSize kDialogContent(720, 520);

// An empty array is the failure signal callers test for, so bytes of a failed encoding are dropped
// rather than returned half written.
QByteArray jpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: transparent parts go on white, not black. An opaque
    // picture is written as it is (a 12-megapixel flattening costs more than
    // the encoding).
    if (!image.hasAlphaChannel())
        return image.save(&buffer, "JPEG", kJpegQuality) ? bytes : QByteArray();
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so drawing on `flat` is finished
    // before it is saved.
    QPainter(&flat).drawImage(0, 0, image);
    if (!flat.save(&buffer, "JPEG", kJpegQuality))
        return {};
    return bytes;
}

// The largest rectangle of `ratio` (width ÷ height) centred in `bounds`.
QRectF centredOfRatio(const QRectF &bounds, double ratio)
{
    QSizeF size = bounds.size();
    if (size.width() / size.height() > ratio)
        size.setWidth(size.height() * ratio);
    else
        size.setHeight(size.width() / ratio);
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

QImage readCroppableImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before read(), so an oversized picture is turned away without being
    // decoded. The product is taken in 64 bits because two int sides can overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxCropPixels)
        return {};
    return reader.read();
}

QRect cropPixelRect(const std::optional<QRectF> &frame, QSizeF editorSize, QSize decoded)
{
    const int width = decoded.width();
    const int height = decoded.height();
    if (!frame)
        return QRect(0, 0, width, height);
    // An empty size would make the scales below divide by zero; taking the decoded size makes both
    // scales 1.
    if (editorSize.isEmpty())
        editorSize = decoded;
    // The axes scale separately. An editor size of 400 × 300 on a decoded 800 × 600 gives 2 and 2,
    // so a frame at (10, 20) of 100 × 50 becomes (20, 40) of 200 × 100.
    const double sx = width / editorSize.width();
    const double sy = height / editorSize.height();
    const double left = frame->left() * sx;
    const double top = frame->top() * sy;
    const double right = frame->right() * sx;
    const double bottom = frame->bottom() * sy;
    // The last allowed start is width - 1, which leaves at least one pixel for the width computed
    // from it below. The inner max keeps the clamp's upper bound from falling under its lower one.
    const int x = std::clamp(int(std::lround(left)), 0, std::max(width - 1, 0));
    const int y = std::clamp(int(std::lround(top)), 0, std::max(height - 1, 0));
    // The width is rounded from the exact difference, not from rounded edges: 10.4 to 20.6 gives
    // 10, where rounding each edge first would give 11. It depends on x, so x has to be settled
    // before.
    const int w = std::clamp(int(std::lround(right - left)), 1, std::max(width - x, 1));
    const int h = std::clamp(int(std::lround(bottom - top)), 1, std::max(height - y, 1));
    return QRect(x, y, w, h);
}

QByteArray encodeCrop(const QImage &image, const QRect &pixels)
{
    if (image.isNull())
        return {};
    return jpegBytes(image.copy(pixels));
}

CropImagePlatformResult writeCropResult(const QByteArray &bytes, const QString &sourcePath,
                                        std::optional<int> maxWidth, std::optional<int> maxHeight, bool keepRatio)
{
    try {
        const QFileInfo source(sourcePath);
        // suffix() is the part after the last dot and completeBaseName() all before it, so
        // "a.b.png" splits into "a.b" and ".png".
        const QString extension = source.suffix().isEmpty() ? QStringLiteral(".jpg") : QLatin1Char('.') + source.suffix();
        QString base = source.completeBaseName();
        // The name comes from the picked file: one plain segment only.
        base.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        QDir().mkpath(appTemporaryPath());
        const QString output = QDir(appTemporaryPath())
                                   .filePath(QStringLiteral("%1_crop_%2%3")
                                                 .arg(base)
                                                 .arg(Clock::nowMSecsSinceEpoch())
                                                 .arg(extension));
        QByteArray written = bytes;
        QImage decoded;
        // Decoding is tried only for a positive maxWidth; maxHeight alone leaves the bytes
        // untouched.
        if (maxWidth && *maxWidth > 0 && decoded.loadFromData(bytes)) {
            // For an 800 × 600 crop and maxWidth 400: no maxHeight gives 400 × 300; maxHeight 200
            // with keepRatio gives 266 × 200, and without it 400 × 200. The minimum of 1 matters
            // for very long, thin crops, whose short side would come out as 0 and scale to a null
            // image.
            QSize target;
            if (!maxHeight || *maxHeight <= 0)
                target = QSize(*maxWidth, std::max(1, int(std::lround(double(decoded.height()) * *maxWidth
                                                                      / decoded.width()))));
            else if (keepRatio)
                target = decoded.size().scaled(QSize(*maxWidth, *maxHeight), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            else
                target = QSize(*maxWidth, *maxHeight);
            // `target` already carries the wanted proportions, so the scaling must hit it exactly
            // and not fit the picture in again.
            written = jpegBytes(decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            if (written.isEmpty())
                throw std::runtime_error("the resized crop cannot be encoded");
        }
        QFile file(output);
        // write() may only fill the file's buffer, so a full disk can show first at flush();
        // checking it keeps a cut-off file from being reported as success.
        if (!file.open(QIODevice::WriteOnly) || file.write(written) != written.size() || !file.flush())
            throw std::runtime_error("the crop cannot be written");
        file.close();
        return {output, false};
    } catch (const std::exception &error) {
        logError(QStringLiteral("_cropImageOnDesktop"), error);
    }
    // Failures caught above end here with no path and isCancelled false, which callers read as
    // failed.
    return {};
}

// --- editor view ---------------------------------------------------------

CropEditorView::CropEditorView(QImage image, double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , image_(std::move(image))
    , aspectRatio_(aspectRatio > 0 ? aspectRatio : 0)
{
    setObjectName(QStringLiteral("CropEditorView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    const QRectF whole(QPointF(0, 0), QSizeF(image_.size()));
    // An empty picture skips the ratio, as centredOfRatio would divide by its zero height.
    frame_ = aspectRatio_ > 0 && !whole.isEmpty() ? centredOfRatio(whole, aspectRatio_) : whole;
}

void CropEditorView::setFrame(const QRectF &frame)
{
    // Naming all four edges makes the width lead and anchors the frame at its right and bottom.
    // With ratio 1 on a large picture, (0, 0) of 100 × 200 becomes (0, 100) of 100 × 100.
    frame_ = clampedFrame(frame, left | top | right | bottom);
    update();
    Q_EMIT frameChanged();
}

void CropEditorView::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 1.0, kMaxZoom);
    update();
}

// The single source of the picture's place, for painting, hit tests and drags alike. It is empty
// for a null picture or a view of 32 pixels or less on a side. A 4000 × 3000 picture in a 720 ×
// 480 view fits the 688 × 448 area as about 597 × 448 at zoom 1; higher zooms grow past the area
// around the same centre.
QRectF CropEditorView::imageRectInView() const
{
    const QRectF area = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    if (image_.isNull() || area.isEmpty())
        return {};
    QSizeF fitted = QSizeF(image_.size()).scaled(area.size(), Qt::KeepAspectRatio) * zoom_;
    return QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QRectF CropEditorView::frameInView() const
{
    const QRectF place = imageRectInView();
    if (place.isEmpty())
        return {};
    // One scale serves both axes because the picture is fitted with its proportions kept.
    const double scale = place.width() / image_.width();
    return QRectF(place.topLeft() + frame_.topLeft() * scale, frame_.size() * scale);
}

// Brings a proposed frame back to a valid one. `movedEdges` decides how: a move keeps the size and
// shifts the frame inside the picture, while a resize cuts it at the picture's borders and then
// restores the ratio.
QRectF CropEditorView::clampedFrame(QRectF frame, int movedEdges) const
{
    const QRectF whole(QPointF(0, 0), QSizeF(image_.size()));
    if (movedEdges == inside) {
        // The size is bounded first so that the upper limits of the clamps below cannot be
        // negative.
        frame.setSize(frame.size().boundedTo(whole.size()));
        frame.moveLeft(std::clamp(frame.left(), 0.0, whole.width() - frame.width()));
        frame.moveTop(std::clamp(frame.top(), 0.0, whole.height() - frame.height()));
        return frame;
    }
    // An edge dragged past its opposite gives a negative size; normalized() swaps the two before
    // cutting.
    frame = frame.normalized().intersected(whole);
    if (frame.width() < 1)
        frame.setWidth(1);
    if (frame.height() < 1)
        frame.setHeight(1);
    if (aspectRatio_ > 0) {
        // Resizing keeps the ratio: the moved side leads, the other follows.
        const bool widthLeads = (movedEdges & (left | right)) != 0;
        QSizeF size = frame.size();
        if (widthLeads)
            size.setHeight(size.width() / aspectRatio_);
        else
            size.setWidth(size.height() * aspectRatio_);
        // The following side can outgrow the picture: with ratio 1 on 400 × 300, a width of 350
        // asks for a height of 350, so the largest fitting size, 300 × 300, is used instead.
        if (size.width() > whole.width() || size.height() > whole.height())
            size = centredOfRatio(whole, aspectRatio_).size();
        // The edge opposite the moved one stays put; the clamps after it shift the frame only when
        // its new size reaches over a border.
        QPointF anchor((movedEdges & left) ? frame.right() - size.width() : frame.left(),
                       (movedEdges & top) ? frame.bottom() - size.height() : frame.top());
        frame = QRectF(anchor, size);
        frame.moveLeft(std::clamp(frame.left(), 0.0, whole.width() - frame.width()));
        frame.moveTop(std::clamp(frame.top(), 0.0, whole.height() - frame.height()));
    }
    return frame;
}

// Returns a sum of Edge bits, two of them at a corner, or `inside`, or `none`. Positions are in
// view coordinates.
int CropEditorView::edgesAt(const QPointF &position) const
{
    const QRectF box = frameInView();
    if (box.isEmpty())
        return none;
    // The grab band reaches half of the tolerance to each side of a line,
    // but never more than a third of the frame, so a small frame still moves.
    const double reach = std::min({kGrab / 2, box.width() / 3, box.height() / 3});
    const QRectF band = box.adjusted(-kGrab / 2, -kGrab / 2, kGrab / 2, kGrab / 2);
    // The distances below are measured to endless lines, so without this check a point far under
    // the frame but level with its left side would count as that edge.
    if (!band.contains(position))
        return none;
    int edges = none;
    if (std::abs(position.x() - box.left()) <= reach)
        edges |= left;
    else if (std::abs(position.x() - box.right()) <= reach)
        edges |= right;
    if (std::abs(position.y() - box.top()) <= reach)
        edges |= top;
    else if (std::abs(position.y() - box.bottom()) <= reach)
        edges |= bottom;
    if (edges == none && box.contains(position))
        return inside;
    return edges;
}

void CropEditorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF place = imageRectInView();
    if (place.isEmpty())
        return;
    painter.drawImage(place, image_);
    const QRectF box = frameInView();
    // The picture outside the frame is dimmed.
    QPainterPath outside;
    outside.addRect(place);
    QPainterPath inner;
    inner.addRect(box);
    painter.fillPath(outside.subtracted(inner), QColor(0, 0, 0, 130));
    const QColor line = ZyContextExtensions::foregroundColor(this);
    painter.setPen(QPen(line, kLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    // The guide lines split the frame in thirds and show only while the button is down.
    if (pressed_) {
        QColor guide = line;
        guide.setAlphaF(std::clamp(line.alphaF() * kGuideOpacity, 0.0, 1.0));
        painter.setPen(QPen(guide, kLineWidth));
        for (int i = 1; i <= 2; ++i) {
            const double x = box.left() + box.width() * i / 3;
            const double y = box.top() + box.height() * i / 3;
            painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
            painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
    }
    // Corner handles: two bars of 36 × 8 meeting at each corner.
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    const double length = kHandle.width();
    const double thick = kHandle.height();
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
    for (int i = 0; i < 4; ++i) {
        const QPointF c = corners[i];
        // Even indexes are the left corners and the first two the top ones, following the order of
        // the array above. The bars run from the corner along the frame, with half their thickness
        // on each side of its line.
        const bool leftSide = i % 2 == 0;
        const bool topSide = i < 2;
        painter.drawRect(QRectF(leftSide ? c.x() : c.x() - length, c.y() - thick / 2, length, thick));
        painter.drawRect(QRectF(c.x() - thick / 2, topSide ? c.y() : c.y() - length, thick, length));
    }
}

void CropEditorView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragEdges_ = edgesAt(event->position());
    pressed_ = true;
    dragStart_ = event->position();
    // Drags are computed from this copy and not from the last clamped frame. A pointer that
    // overshoots the border by 50 and comes back 50 therefore finds the frame where it was,
    // without drift.
    frameAtStart_ = frame_;
    setFocus(Qt::MouseFocusReason);
    update();
}

void CropEditorView::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_) {
        const int edges = edgesAt(event->position());
        if (edges == inside)
            setCursor(Qt::SizeAllCursor);
        else if (edges == (left | top) || edges == (right | bottom))
            setCursor(Qt::SizeFDiagCursor);
        else if (edges == (right | top) || edges == (left | bottom))
            setCursor(Qt::SizeBDiagCursor);
        else if (edges & (left | right))
            setCursor(Qt::SizeHorCursor);
        else if (edges & (top | bottom))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    if (dragEdges_ == none)
        return;
    const QRectF place = imageRectInView();
    const double scale = place.width() / image_.width();
    // Dividing by the scale turns view distance into picture pixels, so the frame follows the
    // pointer at every zoom.
    const QPointF delta = (event->position() - dragStart_) / scale;
    QRectF moved = frameAtStart_;
    if (dragEdges_ == inside)
        moved.translate(delta);
    if (dragEdges_ & left)
        moved.setLeft(moved.left() + delta.x());
    if (dragEdges_ & right)
        moved.setRight(moved.right() + delta.x());
    if (dragEdges_ & top)
        moved.setTop(moved.top() + delta.y());
    if (dragEdges_ & bottom)
        moved.setBottom(moved.bottom() + delta.y());
    frame_ = clampedFrame(moved, dragEdges_);
    update();
    Q_EMIT frameChanged();
}

void CropEditorView::mouseReleaseEvent(QMouseEvent *)
{
    pressed_ = false;
    dragEdges_ = none;
    update();
}

void CropEditorView::wheelEvent(QWheelEvent *event)
{
    setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
    event->accept();
}

void CropEditorView::keyPressEvent(QKeyEvent *event)
{
    // One hundredth of the longer side, at least one pixel: 40 for a 4000 × 3000 picture.
    const double step = std::max(1.0, std::max(image_.width(), image_.height()) / 100.0);
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        delta = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        delta = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        delta = QPointF(0, step);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(zoom_ * 1.25);
        return;
    case Qt::Key_Minus:
        setZoom(zoom_ / 1.25);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    QRectF moved = frame_;
    if (event->modifiers() & Qt::ShiftModifier) {
        moved.setRight(moved.right() + delta.x());
        moved.setBottom(moved.bottom() + delta.y());
        // An arrow changes one axis only. Naming the matching edge lets that axis lead when a
        // ratio is set, and keeps the left and top sides in place where there is room.
        frame_ = clampedFrame(moved, delta.x() != 0 ? right : bottom);
    } else {
        moved.translate(delta);
        frame_ = clampedFrame(moved, inside);
    }
    update();
    Q_EMIT frameChanged();
}

// --- dialog ----------------------------------------------------------------

DesktopImageCropDialog::DesktopImageCropDialog(QString path, double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , path_(std::move(path))
{
    setObjectName(QStringLiteral("DesktopImageCropDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(0);
    column->addWidget(PageKit::text(translate(QStringLiteral("裁剪图片")),
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                       .wrap = true}));
    column->addSpacing(12);
    // A file that is not readable leaves the editor with a null picture; the dialog still opens,
    // and confirming then answers "failed".
    editor_ = new CropEditorView(readCroppableImage(path_), aspectRatio, this);
    editor_->setFixedSize(kDialogContent.width(), kDialogContent.height() - 40);
    column->addWidget(editor_);
    column->addSpacing(8);
    column->addWidget(PageKit::text(translate(QStringLiteral("可拖动裁剪框边缘或四角调整大小")),
                                    PageKit::TextLook {.size = 12,
                                                       .weight = QFont::Normal,
                                                       .color = ZyContextExtensions::color54,
                                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                       .wrap = true}));
    column->addSpacing(14);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = greyCancelButton(translate(QStringLiteral("取消")), [this] { cancel(); }, 14);
    cancel_->setObjectName(QStringLiteral("CropCancel"));
    cancel_->setFocusPolicy(Qt::StrongFocus);
    confirmLabel_ = PageKit::text(translate(QStringLiteral("确定")),
                                  PageKit::TextLook {.size = 14,
                                                     .weight = QFont::DemiBold,
                                                     .color = ZyContextExtensions::blackOrWhiteOnTintColor,
                                                     .alignment = Qt::AlignCenter,
                                                     .wrap = true});
    confirmLabel_->setWordWrap(false);
    ZyCupertinoButtonOptions options;
    options.padding = QMargins(22, 8, 22, 8);
    options.color = ZyContextExtensions::tintColor(this);
    confirm_ = new ZyCupertinoButton(confirmLabel_, [this] { confirmCrop(); }, options);
    confirm_->setObjectName(QStringLiteral("CropConfirm"));
    confirm_->setFocusPolicy(Qt::StrongFocus);
    setZyDialogDefaultButton(confirm_);
    actions->addWidget(cancel_);
    actions->addSpacing(10);
    actions->addWidget(confirm_);
    column->addLayout(actions);
    // The editor takes the focus so that the arrow keys work at once. Keys it does not handle,
    // such as Enter and Escape, go up to the dialog's keyPressEvent.
    editor_->setFocus(Qt::OtherFocusReason);
}

void DesktopImageCropDialog::cancel()
{
    // Once a crop has started it alone decides the answer.
    if (isProcessing_)
        return;
    closeZyDialog(this, QVariant::fromValue(QStringLiteral("cancelled")));
}

void DesktopImageCropDialog::confirmCrop()
{
    if (isProcessing_)
        return;
    isProcessing_ = true;
    confirmLabel_->setText(translate(QStringLiteral("处理中...")));
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
    // The crop runs on this thread and holds up the event loop, so update() would show the busy
    // text only after the work; repaint() draws it now.
    repaint();
    QByteArray bytes;
    try {
        const QImage &image = editor_->image();
        // The frame is already in picture pixels, so passing the picture's size as the editor size
        // makes the scales 1 and leaves only rounding and clamping.
        if (!image.isNull())
            bytes = encodeCrop(image, cropPixelRect(editor_->frame(), QSizeF(image.size()), image.size()));
    } catch (const std::exception &error) {
        logError(QStringLiteral("_DesktopImageCropDialogState._confirmCrop"), error);
        bytes.clear();
    }
    // Closing may delete the dialog, so its members are touched afterwards only if the guarded
    // pointer is still set. A surviving dialog gets its buttons back.
    QPointer<DesktopImageCropDialog> self = this;
    closeZyDialog(this, bytes.isEmpty() ? QVariant(QStringLiteral("failed")) : QVariant(bytes));
    if (self) {
        isProcessing_ = false;
        confirmLabel_->setText(translate(QStringLiteral("确定")));
        confirm_->setEnabled(true);
        cancel_->setEnabled(true);
    }
}

void DesktopImageCropDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter acts on the focused cancel button; with the focus anywhere else it confirms.
        if (focusWidget() == cancel_)
            cancel();
        else
            confirmCrop();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<DesktopCropResult> DesktopImageCropDialog::show(QWidget *context, QString path, double aspectRatio)
{
    auto *dialog = new DesktopImageCropDialog(std::move(path), aspectRatio);
    ZyDialogOptions options;
    options.showHeader = false;
    // Outside clicks and the host's own Escape are turned off, so Escape reaches cancel(), which
    // refuses while a crop is running.
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    // 760 is the editor's 720 plus the column's side margins of 20 each.
    options.constraints = SizeLimits {kDialogContent.width() + 40.0, kDialogContent.width() + 40.0, 0, 800};
    const std::optional<QVariant> closed = co_await showZyDialog(context ? context : zyRootContext(), dialog, options);
    // Closing without a value counts as cancelled. The types tell the other answers apart: a
    // "failed" string is no QByteArray and falls to the next check.
    if (!closed || (closed->typeId() == QMetaType::QString && closed->toString() == QLatin1String("cancelled")))
        co_return DesktopCropResult {std::nullopt, true};
    if (closed->typeId() != QMetaType::QByteArray || closed->toByteArray().isEmpty())
        co_return DesktopCropResult {};
    co_return DesktopCropResult {closed->toByteArray(), false};
}

QCoro::Task<CropImagePlatformResult> cropImageByPlatform(QWidget *context, std::optional<int> maxHeight,
                                                         std::optional<int> maxWidth, QString path,
                                                         std::optional<double> aspectRatio)
{
    const double ratio = aspectRatio.value_or(0);
    // `path` is copied, not moved, because its name is needed again after the wait.
    const DesktopCropResult answer = co_await DesktopImageCropDialog::show(context, path, ratio);
    if (answer.isCancelled)
        co_return CropImagePlatformResult {std::nullopt, true};
    if (!answer.bytes)
        co_return CropImagePlatformResult {};
    // The limits go in width first here, the reverse of this function's own parameters. Any ratio
    // above 0 also makes the resize keep proportions.
    co_return writeCropResult(*answer.bytes, path, maxWidth, maxHeight, ratio > 0);
}

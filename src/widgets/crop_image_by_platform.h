#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class ZyCupertinoButton;

// The answer of a crop: a path (success), cancelled, or neither (failed).
struct CropImagePlatformResult
{
    std::optional<QString> path;
    bool isCancelled = false;
};

// The crop dialog's answer: JPEG bytes, cancelled, or neither (failed).
struct DesktopCropResult
{
    std::optional<QByteArray> bytes;
    bool isCancelled = false;
};

// Pictures larger than this are not cropped (their decoding alone would take
// hundreds of megabytes).
inline constexpr qint64 kMaxCropPixels = 100'000'000;

// Decodes a picture file for cropping within the pixel bound, turned upright
// by its orientation tag; a null image for anything else.
QImage readCroppableImage(const QString &path);

// The pixel rectangle of `frame` (in the editor's picture coordinates, of
// `editorSize`; an empty size means the decoded one) on a picture of
// `decoded` size: left and top rounded and clamped inside the picture, width
// and height rounded and clamped to 1 … what is left. No frame: the whole
// picture.
QRect cropPixelRect(const std::optional<QRectF> &frame, QSizeF editorSize, QSize decoded);

// The cropped picture as JPEG at quality 95; empty when it cannot be encoded.
QByteArray encodeCrop(const QImage &image, const QRect &pixels);

// Writes the dialog's bytes next to nothing the user owns: the temporary
// folder, "<base>_crop_<ms><ext>" (".jpg" without extension). With
// `maxWidth` the picture is resized to it and `maxHeight` (in proportion
// when that is none or when `keepRatio`: then it fits within both) and
// written as JPEG 95; bytes that do not decode are written as they are.
CropImagePlatformResult writeCropResult(const QByteArray &bytes, const QString &sourcePath,
                                        std::optional<int> maxWidth, std::optional<int> maxHeight, bool keepRatio);

// The editor view: the picture fitted whole (inset 16), zoom up to 5 times
// around the centre, and a crop frame to drag by its edges and corners or
// move from inside; keys: arrows move the frame, Shift+arrows resize it,
// + and − zoom. With an aspect ratio above 0 the frame keeps it.
class CropEditorView : public QWidget
{
    Q_OBJECT
public:
    explicit CropEditorView(QImage image, double aspectRatio = 0, QWidget *parent = nullptr);

    const QImage &image() const { return image_; }
    // In picture pixels.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF &frame);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    bool isPointerDown() const { return pressed_; }

    // The picture's place in the view at the current zoom.
    QRectF imageRectInView() const;

    static constexpr double kMaxZoom = 5;
    static constexpr double kInset = 16;
    static constexpr double kLineWidth = 3;
    static constexpr double kGrab = 64;
    static constexpr QSizeF kHandle {36, 8};
    static constexpr double kGuideOpacity = 0.42;

    QSize sizeHint() const override { return QSize(720, 480); }

Q_SIGNALS:
    void frameChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum Edge { none = 0, left = 1, top = 2, right = 4, bottom = 8, inside = 16 };
    int edgesAt(const QPointF &position) const;
    QRectF frameInView() const;
    QRectF clampedFrame(QRectF frame, int movedEdges) const;

    QImage image_;
    double aspectRatio_;
    QRectF frame_;
    double zoom_ = 1;
    bool pressed_ = false;
    int dragEdges_ = none;
    QPointF dragStart_;
    QRectF frameAtStart_;
};

// The dialog around the editor: "裁剪图片", the hint, "取消" and "确定"
// ("处理中..." while the crop is made).
class DesktopImageCropDialog : public QWidget
{
    Q_OBJECT
public:
    DesktopImageCropDialog(QString path, double aspectRatio, QWidget *parent = nullptr);

    static QCoro::Task<DesktopCropResult> show(QWidget *context, QString path, double aspectRatio);

    CropEditorView *editor() const { return editor_; }
    bool isProcessing() const { return isProcessing_; }
    // Crops the frame and closes with the bytes (or the failed answer).
    void confirmCrop();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString path_;
    CropEditorView *editor_ = nullptr;
    ZyCupertinoButton *confirm_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
    QLabel *confirmLabel_ = nullptr;
    bool isProcessing_ = false;
};

// Shows the crop dialog for `path` and writes the cropped picture (resized
// by the limits); the result's three forms as above.
QCoro::Task<CropImagePlatformResult> cropImageByPlatform(QWidget *context, std::optional<int> maxHeight,
                                                         std::optional<int> maxWidth, QString path,
                                                         std::optional<double> aspectRatio);

#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class CutoutPictureView;
class QLabel;
class QStackedWidget;
class ScanningEffect;
class ZyBottomActions;
class ZyIconButton;

// Everything the cut-out dialog shows, and every operation it runs, for one
// source picture. States: 0 ready, 1 cutting out, 2 result shown, 3 cropped
// result shown. The source file is never changed; the file whose path the
// dialog returns belongs to the caller, the other working files stay in the
// temporary folder.
class AiBackgroundRemovalController : public PageController
{
    Q_OBJECT
public:
    explicit AiBackgroundRemovalController(QString sourcePath, QObject *parent = nullptr);

    enum State { ready = 0, cuttingOut = 1, resultShown = 2, croppedShown = 3 };

    const QString &sourcePath() const { return sourcePath_; }

    Observable<int> state {ready};
    Observable<QString> displayPath;
    Observable<QString> cutoutPath;
    Observable<QString> savedCutoutPath;
    Observable<QString> savedDisplayPath;
    Observable<QString> croppedPath;
    Observable<bool> busy {false};
    Observable<bool> applying {false};
    Observable<bool> outline {true};
    Observable<bool> shadow {true};
    Observable<bool> square {false};
    Observable<double> aspectRatio {0};
    // Translated; empty when there is no error.
    Observable<QString> errorMessage;

    // Sends the source (compressed to 1080 × 1080) to the cut-out service
    // and shows its answer with the options applied.
    QCoro::Task<> startBackgroundRemoval();
    QCoro::Task<> applyImageOptions();
    void toggleOutline();
    void toggleShadow();
    void toggleSquare();
    // Crops the shown picture in the crop dialog over `context`.
    QCoro::Task<> startCropping(QWidget *context);
    void undoCropping();

    // The checks made at opening, as a translated message; empty when the
    // file can be read.
    static QString validateImage(const QString &path);

protected:
    void onInit() override;

private:
    void toggle(Observable<bool> &option);
    void loadSourceImageAspectRatio();

    QString sourcePath_;
};

// The cut-out dialog: the header ("Ai抠图" and a close button), the picture
// on the transparency checkerboard with the tool menu in states 2 and 3 (or
// the error panel), and one bottom button whose label and action follow the
// state.
class AiBackgroundRemovalDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AiBackgroundRemovalDialog(QString sourcePath, QWidget *parent = nullptr);
    ~AiBackgroundRemovalDialog() override;

    // Opens the dialog over the window of `context` (a click outside does not
    // close it); the confirmed picture's path, none when closed otherwise.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString sourcePath);

    AiBackgroundRemovalController &controller() const { return *controller_; }
    // The bottom button's label now.
    QString bottomLabel() const;
    // The tool buttons in their order: outline, shadow, square, crop, undo.
    QList<ZyIconButton *> toolButtons() const { return tools_; }
    bool isToolMenuShown() const;
    // What the content area shows: "error", "empty", "result" or "source".
    QString contentKind() const;

    void confirm();
    void closeWithoutResult();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void onBottomPressed();

    AiBackgroundRemovalController *controller_ = nullptr;
    QString registryTag_;
    QStackedWidget *content_ = nullptr;
    QLabel *errorText_ = nullptr;
    QWidget *errorPanel_ = nullptr;
    QWidget *emptyPanel_ = nullptr;
    QWidget *imagePanel_ = nullptr;
    CutoutPictureView *picture_ = nullptr;
    ScanningEffect *scanning_ = nullptr;
    QWidget *toolMenu_ = nullptr;
    QList<ZyIconButton *> tools_;
    ZyBottomActions *bottom_ = nullptr;
    QLabel *bottomText_ = nullptr;
};

// A picture shown whole inside a rounded, thinly bordered frame at a given
// aspect ratio, over the cut-out dialog's checkerboard; when the file cannot
// be shown, an icon and `failureText` instead.
class CutoutPictureView : public QWidget
{
    Q_OBJECT
public:
    explicit CutoutPictureView(QWidget *parent = nullptr);

    // `ratio` 0: the picture's own.
    void setPicture(const QString &path, double ratio, const QString &failureText);
    const QString &path() const { return path_; }
    bool hasPicture() const { return !image_.isNull(); }
    // Where the frame lies in the view.
    QRectF frameRect() const;

    QSize sizeHint() const override { return QSize(480, 360); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString path_;
    QImage image_;
    double ratio_ = 0;
    QString failureText_;
};

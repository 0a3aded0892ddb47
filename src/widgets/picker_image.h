#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// Where a picture is picked from. The desktop has no camera.
enum class ImagePickerType { Album, Camera, Favorite, Unsplash, Assets };

// What `pickerImage` offers and does with the picture.
struct PickerImageOptions
{
    // The sources offered; the chooser shows them in its own fixed order.
    QList<ImagePickerType> pickerTypes {ImagePickerType::Album, ImagePickerType::Camera, ImagePickerType::Favorite,
                                        ImagePickerType::Unsplash};
    // None: "选择图片".
    std::optional<QString> title;
    // When given the chooser shows "重置", which runs it.
    std::function<void()> onResetCallback;
    // Most pictures picked from the album; above 1 the paths come joined by ",".
    int maxNum = 1;
    // When given, a single picked picture is cropped before it is answered.
    std::optional<double> cropAspectRatio;
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    // The favourites show category-icon pictures instead of backgrounds.
    bool pickTypeIcon = false;
};

// The sources that later screens provide. While one is empty its source is
// not offered.
struct PickerImageHooks
{
    // The liked themes' pictures in picture mode 1 (backgrounds) or 2
    // (category icons); the chosen picture's text.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, int pictureMode)> favorites;
    // The photo-search page; the chosen photo's "regular" address.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context)> photoSearch;
    // The icon library; the chosen icon's name.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context)> iconLibrary;
};
PickerImageHooks &pickerImageHooks();

// Lets the user choose a picture from one of the allowed sources, with the
// application lock paused throughout. A picture from the album or the photo
// search is a private copy in the temporary folder (remembered with
// OwnImageFiles, so that later steps only touch files this run made), cropped
// when `cropAspectRatio` is given. Answers the path (several joined by ","),
// an icon asset or address, the favourites' answer, or none when the user
// cancelled or something failed (logged).
QCoro::Task<std::optional<QString>> pickerImage(QWidget *context, PickerImageOptions options);

// One picture from `types`, cropped square and at most 128 × 128 (avatars,
// logos and icons), with a reset entry when `onResetCallback` is given.
PickerImageOptions squarePickerOptions(QList<ImagePickerType> types, std::function<void()> onResetCallback = {});

// The album alone.
QCoro::Task<std::optional<QString>> pickerImage(ImagePickerType type = ImagePickerType::Album);
// The album with a reset entry: "重置" runs `onResetCallback` and completes
// with none.
QCoro::Task<std::optional<QString>> pickerImage(QWidget *context, std::function<void()> onResetCallback,
                                                ImagePickerType type = ImagePickerType::Album);

// The sources a call offers in the chooser, in the chooser's order: those
// asked for and available (Camera never; a source whose hook is empty not,
// nor the photo search while its host or key is not configured).
QList<ImagePickerType> offeredPickerTypes(const QList<ImagePickerType> &asked);

// An icon-library name as a picture reference: a name with "http:" becomes
// the static host's "/types/<style>/<name without http:>", another non-empty
// name "assets/<style>/<name>.webp"; none for an empty name or one that is
// not a single safe path segment.
std::optional<QString> iconLibraryReference(const QString &name, const QString &styleWord);

// The source chooser: a card per offered source and "重置" when asked;
// closes with the chosen type, or none (Escape, a click outside, reset).
class PickActions : public QWidget
{
    Q_OBJECT
public:
    PickActions(QString title, std::function<void()> onResetCallback, QList<ImagePickerType> pickerTypes,
                QWidget *parent = nullptr);

    static QCoro::Task<std::optional<ImagePickerType>> show(QWidget *context, QString title,
                                                            std::function<void()> onResetCallback,
                                                            QList<ImagePickerType> pickerTypes);
    // The card label of a source.
    static QString label(ImagePickerType type);

    void choose(ImagePickerType type);
    void reset();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<ImagePickerType> pickerTypes_;
    std::function<void()> onResetCallback_;
    QList<QWidget *> cards_;
};

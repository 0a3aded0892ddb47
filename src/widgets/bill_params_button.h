#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

// Runs `action` on the next turn of the event loop, once however often it
// is asked before then (`queued` remembers the pending run); gone with
// `context`.
void runOncePerTurn(QObject *context, bool &queued, std::function<void()> action);

// The painted buttons of the bill editor: Enter presses them as Space
// does, and they show their focus ring only when the keyboard gave them
// the focus.
class BillEditKeyButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BillEditKeyButton(QWidget *parent = nullptr);

protected:
    bool showsFocusRing() const { return hasFocus() && focusByKeyboard_; }
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool focusByKeyboard_ = false;
};

// The pill of the bill editor's parameter strip: an optional 16-point
// leading picture, the label at 13 points and an optional check mark after
// it, on the button background (or a highlight). Enter and Space press it.
class BillParamsButton : public BillEditKeyButton
{
    Q_OBJECT
public:
    using Leading = std::function<void(QPainter &painter, const QRectF &box, const QColor &color)>;

    struct Look
    {
        QString label;
        Leading leading;
        bool checkTrailing = false;
        // The highlighted look of a set value: `menuColor` or the tint.
        bool highlighted = false;
        std::optional<QColor> backgroundColor;
        std::optional<QColor> primaryColor;
        // The label's size; none: 13.
        std::optional<int> labelPixelSize;
        // False: the theme's colours alone, whatever `menuColor` says.
        bool followsMenuColor = true;
    };

    // `height` is the pill's own; `outerMargin` the room left and right.
    BillParamsButton(Look look, double height, int outerMargin, QWidget *parent = nullptr);

    const Look &look() const { return look_; }
    void setLook(Look look);
    QString label() const { return look_.label; }

    // The fill and the text colour as painted now.
    QColor fillColor() const;
    QColor textColor() const;
    double pillHeight() const { return height_; }

    static constexpr int kPadding = 12;
    static constexpr int kMinWidth = 50;
    static constexpr int kLeadingSize = 16;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    std::optional<QColor> menuColor() const;

    Look look_;
    double height_;
    int outerMargin_;
};

// The square photo button that ends a parameter strip: the first photo with
// a count badge, or the camera in the primary colour.
class BillParamsPhotoButton : public BillEditKeyButton
{
    Q_OBJECT
public:
    static constexpr int kPhotoSize = 44;

    explicit BillParamsPhotoButton(QWidget *parent = nullptr);

    void setPhotos(const QStringList &photos);
    const QStringList &photos() const { return photos_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList photos_;
};

enum class AppIcon;

// The leading pictures of the strips' pills.
namespace BillParamsLeadings {

// An icon of the icon font in the label's colour.
BillParamsButton::Leading icon(AppIcon icon);
// The member's avatar in a circle ("assets/images/def_user.png" without one).
BillParamsButton::Leading memberAvatar(qint64 mid);

} // namespace BillParamsLeadings

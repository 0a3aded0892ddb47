#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ZyGestureDetector;
class ZyIconView;

struct TipViewOptions
{
    // The name under which the closing is remembered on this device; empty:
    // nothing is remembered and the band comes back with its page.
    QString dismissKey;
    // Shows the close control.
    bool closable = true;
    // Replaces the tip picture; the band takes it over.
    QWidget *icon = nullptr;
    // Tint of the band and of the picture; none: the theme's primary colour.
    std::optional<QColor> color;
    // Replaces the close icon and shows the close control even when not
    // closable; the band takes it over. A click anywhere on it closes.
    QWidget *closeWidget = nullptr;
    // Run after the band was closed.
    std::function<void()> onClose;
};

// The tinted hint band at the top of management pages, sheets and dialogs:
// a picture, the hint (shown as given: callers translate it) and a close
// control. A band with a dismiss key that the user closed once stays closed
// on this device, on every page that shows the same key. A closed band is
// hidden and takes no room.
class TipView : public QWidget
{
    Q_OBJECT
public:
    using Options = TipViewOptions;

    explicit TipView(const QString &text, Options options = {}, QWidget *parent = nullptr);

    static constexpr int kHorizontalPadding = 15;
    static constexpr int kVerticalPadding = 8;
    static constexpr int kPictureHeight = 18;
    static constexpr int kPictureGap = 8;
    static constexpr int kCloseGap = 5;
    static constexpr int kCloseIconSize = 20;
    static constexpr double kFillOpacity = 0.15;
    static QString pictureAsset();
    // The device-local store key that remembers a closing under
    // `dismissKey`.
    static QString tipKey(const QString &dismissKey);

    QString text() const { return text_; }
    QString dismissKey() const { return options_.dismissKey; }
    QString tipKey() const { return tipKey(options_.dismissKey); }
    // False once closed (or remembered as closed when it was made).
    bool isShown() const { return shown_; }
    // The band's colour at full strength.
    QColor tint() const;
    // What closes the band on a click; none when it cannot be closed.
    ZyGestureDetector *closeControl() const { return closeControl_; }

    // Where the parts lie in a band of `width`.
    struct Parts
    {
        QRectF picture; // empty when a view of the caller's replaces it
        QRect icon;
        QRectF text;
        QRect close;
        int height = 0;
    };
    Parts partsFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return shown_; }
    int heightForWidth(int width) const override;
    // A closed band stays hidden whoever asks to show it.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dismiss();
    void refreshColors();
    void placeParts();
    QFont textFont() const;
    QSize leadingSize() const;
    QSize closeSize() const;
    // The room the band's own spacing and side parts take in a row.
    int fixedWidth() const;

    QString text_;
    Options options_;
    bool shown_ = true;
    ZyGestureDetector *closeControl_ = nullptr;
    ZyIconView *closeIcon_ = nullptr;
};

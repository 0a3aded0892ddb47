#pragma once

#include "widgets/app_icons.h"
#include "widgets/zy_tap_surface.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The painted pieces of the login page.

// Code points of the icon font's glyphs that the sign-in draws.
namespace LoginGlyphs {
constexpr char16_t phone = 0xe325;
constexpr char16_t mail = 0xe158;
constexpr char16_t at = 0xe0e6;
constexpr char16_t send = 0xe163;
} // namespace LoginGlyphs

// Whether the appearance in effect is dark.
bool isLoginDark();
// The colour of the glyph before a sign-in field's text.
QColor fieldGlyphColor();

// A glyph of the icon font that reacts to taps (the eye, the close cross).
class LoginGlyphButton : public ZyTapSurface
{
    Q_OBJECT
public:
    LoginGlyphButton(AppIcon icon, std::function<void()> onTap, QWidget *parent = nullptr);
    void setIcon(AppIcon icon);
    AppIcon icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon icon_;
};

// A wide pill in the theme's primary colour with white text, or outlined on
// the neutral button colour.
class WideButton : public ZyTapSurface
{
    Q_OBJECT
public:
    WideButton(const QString &source, std::function<void()> onTap, QWidget *parent = nullptr, bool filled = true);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    bool filled_;
};

// An underlined link text.
class LinkText : public ZyTapSurface
{
    Q_OBJECT
public:
    // `underlined` links are the small ones under the fields; a link that is
    // not `accented` reads as a plain text button.
    LinkText(const QString &source, int size, std::function<void()> onTap, QWidget *parent = nullptr,
             bool underlined = true, bool accented = true);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QString text_;
    int size_;
    bool underlined_;
    bool accented_;
};

// The round code button: the seconds left of the wait ("87s"), or the send
// glyph, strong while a code may be asked for.
class CodeButton : public ZyTapSurface
{
    Q_OBJECT
public:
    explicit CodeButton(std::function<void()> onTap, QWidget *parent = nullptr);
    void show(int countdown, bool enabled);
    // What the face shows: "87s", or empty for the send glyph.
    QString faceText() const;
    QSize sizeHint() const override { return QSize(60, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> onTap_;
    int countdown_ = 0;
    bool enabled_ = false;
};

// The round login button: arrow, spinner, tick on green, cross on red.
class LoginButton : public ZyTapSurface
{
    Q_OBJECT
public:
    explicit LoginButton(std::function<void()> onTap, QWidget *parent = nullptr);
    // 0 idle, 1 loading, 2 success, 3 fail.
    void setFace(int face);
    int face() const { return face_; }
    QSize sizeHint() const override { return QSize(70, 70); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int face_ = 0;
};

// The "上次登录" bubble over the button of the last sign-in method: it grows
// in and then floats up and down.
class LastLoginTooltip : public QWidget
{
    Q_OBJECT
public:
    // Room kept above and below the bubble for its float.
    static constexpr int kFloatRoom = 7;

    explicit LastLoginTooltip(QWidget *parent);
    QSize sizeHint() const override;
    // The bubble with its arrow, in the widget's own coordinates.
    static QPainterPath tooltipPath(const QSizeF &size);
    // Where the bubble sits: its appearance scale (0 to the elastic overshoot)
    // and the float offset in points.
    double appearance() const { return appearance_; }
    double floatOffset() const { return floatOffset_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double appearance_ = 0;
    double floatOffset_ = 0;
    QVariantAnimation *appear_;
    QVariantAnimation *float_;
};

// A round button of another sign-in method, with the last-login marker.
class MethodButton : public ZyTapSurface
{
    Q_OBJECT
public:
    MethodButton(const QString &method, std::function<void()> onTap, bool lastUsed, QWidget *parent);
    ~MethodButton() override;
    QString method() const { return method_; }
    QSize sizeHint() const override { return QSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeTooltip();

    QString method_;
    QPointer<LastLoginTooltip> tooltip_;
};

// "其他登录方式" between two thin lines.
class MethodCaption : public QWidget
{
    Q_OBJECT
public:
    explicit MethodCaption(QWidget *parent);
    QSize sizeHint() const override { return QSize(350, 20); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The tick and "已阅读并同意 隐私政策 和 用户协议"; a tap outside the links
// toggles the tick.
class AgreementLine : public ZyTapSurface
{
    Q_OBJECT
public:
    AgreementLine(std::function<void()> onToggle, std::function<void()> onPolicy, std::function<void()> onProtocol,
                  QWidget *parent);
    void setTicked(bool ticked);
    bool isTicked() const { return ticked_; }
    QWidget *policyLink() const { return policy_; }
    QWidget *protocolLink() const { return protocol_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool ticked_ = false;
    QWidget *policy_;
    QWidget *protocol_;
};

// The application mark in the theme's colour beside the name picture.
class LoginLogoRow : public QWidget
{
    Q_OBJECT
public:
    explicit LoginLogoRow(QWidget *parent);
    QSize sizeHint() const override { return QSize(200, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The page's top bar: 56 high, and a drag area for the frameless window.
class LoginTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit LoginTopBar(QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The agreement dialog's content: the two documents and "同意并继续".
class PolicyDialogContent : public QWidget
{
    Q_OBJECT
public:
    PolicyDialogContent(std::function<void()> onPolicy, std::function<void()> onProtocol);
    QWidget *agreeButton() const { return agree_; }

private:
    QWidget *agree_;
};

// Fades `widget` in over `ms` milliseconds.
void fadeIn(QWidget *widget, int ms);

// The information notice at the top centre of `page`: slides in over a
// second and stays five.
void showTopToast(QWidget *page, const QString &text);

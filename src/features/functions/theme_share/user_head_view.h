#pragma once

#include "common/image_source.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// The head of the user centre as a theme shows it: the theme's cover picture
// (or a gradient of the theme colour), the avatar in a ring, the name and the
// days of bookkeeping, and the message and settings buttons in the top right
// corner. The buttons are pictures of the real ones and do nothing; the
// message button carries the badge of unread announcements of the server's
// configuration and follows it. The avatar opens the account page when
// someone is signed in, else the login page.
class UserHeadView : public QWidget
{
    Q_OBJECT
public:
    struct Values
    {
        ImageSource avatarImage;
        std::optional<ImageSource> coverImage;
        QString name;
        int bookkeepingDays = 0;
        QColor textColor;
    };

    static constexpr double kAvatarSide = 76;
    static constexpr int kHeight = 180;
    static constexpr double kBottomRadius = 8;

    explicit UserHeadView(Values values, QWidget *parent = nullptr);

    const Values &values() const { return values_; }
    void setValues(Values values);
    // The badge's count from the configuration now (0 without one).
    static int announceCount();
    QString daysText() const;
    // The gradient's colours, top and bottom, for a head without cover.
    QColor gradientTop() const;
    QColor gradientBottom() const;
    QRectF avatarRect() const;
    QRectF messageButtonRect() const;
    QRectF settingButtonRect() const;
    // What a tap on the avatar does.
    void onAvatarTap();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintIconButton(QPainter &painter, const QRectF &box, int icon, int badge) const;

    Values values_;
    bool keyboardFocus_ = false;
};

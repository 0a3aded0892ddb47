#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class ZyCupertinoButton;

// Thanks the user once a share reached the market and offers the way to
// the user's own shares.
class ThemeShareSuccessDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 350;
    static constexpr double kWidthShare = 0.9;
    static constexpr int kBadgeSize = 80;
    static constexpr int kPictureSize = 64;
    static constexpr int kCardTop = 30;
    static constexpr double kCardRadius = 20;

    explicit ThemeShareSuccessDialog(QWidget *parent = nullptr);

    // Over the window of `context` (the root window when none); a click
    // outside does not close it. True for "我的分享", false for "关闭", none
    // when it was closed another way (Escape).
    static QCoro::Task<std::optional<bool>> show(QWidget *context = nullptr);
    // The dialog's width in a window `windowWidth` wide.
    static double widthFor(double windowWidth);

    ZyCupertinoButton *closeButton() const { return close_; }
    ZyCupertinoButton *mySharesButton() const { return myShares_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZyCupertinoButton *close_ = nullptr;
    ZyCupertinoButton *myShares_ = nullptr;
};

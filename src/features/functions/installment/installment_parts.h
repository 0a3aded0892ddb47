#pragma once

#include "common/image_source.h"
#include "widgets/theme_follow.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

// A plan's picture in a square with rounded corners, redrawn when a web
// picture arrives; with `onTap` it is a button (mouse, Enter or Space).
class InstallmentPhotoView : public QWidget
{
public:
    InstallmentPhotoView(ImageSource source, int side, double radius, std::function<void()> onTap = {},
                         QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ImageSource source_;
    double radius_;
    std::function<void()> onTap_;
};

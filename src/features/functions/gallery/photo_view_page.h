#pragma once

#include "core/beans/photo_bean.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ZoomPicturePager;

// The full-window preview of the loaded photos: a zoomable pager over their
// regular size, a close button, and "保存到相册" / "使用图片" (shown as written
// in every language). It completes with the photo to use, or none.
class PhotoViewPage : public QWidget
{
    Q_OBJECT
public:
    PhotoViewPage(QList<PhotoBean> photos, int index, QWidget *parent = nullptr);

    // On a black barrier, not closed by a click outside.
    static QCoro::Task<std::optional<PhotoBean>> show(QWidget *context, int index, QList<PhotoBean> photos);

    int currentIndex() const;
    ZoomPicturePager *pager() const { return pager_; }
    // Downloads the current photo and saves it into a folder the user picks.
    QCoro::Task<> onSaveGallery();
    void useCurrent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<PhotoBean> photos_;
    ZoomPicturePager *pager_ = nullptr;
    QWidget *closeButton_ = nullptr;
    QWidget *actions_ = nullptr;
    bool saving_ = false;
};

/*
 * Shows a list of photos full size on black, with a close button and a bar to save the current
 * photo or return it as the answer. The pager holds the current position, and both actions ask it
 * for the index when they run. Every way out goes through closeZyDialog, with a photo only from
 * useCurrent, and show turns that answer into an optional. Saving runs as a coroutine that can
 * outlast the page.
 */
#include "features/functions/gallery/photo_view_page.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/gallery_save_util.h"
#include "widgets/zoom_picture_pager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

QColor photoViewWhite(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(float(opacity));
    return color;
}

// A button with text and border in 70 % white on the dark bar.
QPushButton *photoViewOutlineButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,0.7); background: transparent; border: 1px solid rgba(255,255,255,0.7);"
        " border-radius: 4px; padding: 6px 12px; font-size: 14px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.08); }"
        "QPushButton:pressed { background: rgba(255,255,255,0.16); }"
        "QPushButton:focus { border: 2px solid rgba(255,255,255,0.9); }"));
    return button;
}

// The close button: the close icon in 70 % white on a 45 % black box with
// corners of 20.
class PhotoViewCloseButton : public QPushButton
{
public:
    PhotoViewCloseButton()
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setToolTip(translate(QStringLiteral("关闭")));
        setAccessibleName(translate(QStringLiteral("关闭")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The focus pen is 2 wide and reaches 1 beyond the outline, so the box is inset by 1 to
        // keep it inside the widget.
        painter.setPen(hasFocus() ? QPen(photoViewWhite(0.9), 2) : Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * (isDown() ? 0.6 : 0.45))));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
        AppIcons::paint(painter, QRectF(rect()), AppIcon::close, photoViewWhite(0.7), 24);
    }
};

} // namespace

PhotoViewPage::PhotoViewPage(QList<PhotoBean> photos, int index, QWidget *parent)
    : QWidget(parent)
    , photos_(std::move(photos))
{
    setFocusPolicy(Qt::StrongFocus);
    QList<ImageSource> pictures;
    // Reads the member, since the parameter was moved from. Each photo adds exactly one picture,
    // which is what lets the pager's index be used directly in photos_.
    for (const PhotoBean &photo : std::as_const(photos_))
        pictures.append(AppNetworkImageProvider::source(photo.regular, 2));
    ZoomPicturePager::Options options;
    options.loadingAsset = QStringLiteral("assets/images/def_head.png");
    options.loadingAssetWidth = 100;
    options.loadingAssetOpacity = 0.12;
    pager_ = new ZoomPicturePager(pictures, index, options, this);
    pager_->setObjectName(QStringLiteral("photoViewPager"));

    auto *close = new PhotoViewCloseButton;
    close->setParent(this);
    connect(close, &QPushButton::clicked, this, [this] {
        if (!closeZyDialog(this))
            deleteLater();
    });
    closeButton_ = close;

    actions_ = new QWidget(this);
    // Without this the palette's window colour would not be painted and the bar would have no dark
    // ground.
    actions_->setAutoFillBackground(true);
    QPalette bar = actions_->palette();
    bar.setColor(QPalette::Window, QColor(0, 0, 0, int(255 * 0.38)));
    actions_->setPalette(bar);
    auto *row = new QHBoxLayout(actions_);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(20);
    auto *save = photoViewOutlineButton(translate(QStringLiteral("保存到相册")));
    save->setObjectName(QStringLiteral("photoViewSave"));
    connect(save, &QPushButton::clicked, this, [self = QPointer<PhotoViewPage>(this)] {
        if (self) {
            // The coroutine is the member function and not this lambda, so nothing it needs after
            // a wait lives in the lambda's captures.
            QCoro::Task<> saving = self->onSaveGallery();
            Q_UNUSED(saving);
        }
    });
    auto *use = photoViewOutlineButton(translate(QStringLiteral("使用图片")));
    use->setObjectName(QStringLiteral("photoViewUse"));
    connect(use, &QPushButton::clicked, this, [this] { useCurrent(); });
    row->addWidget(save, 1);
    row->addWidget(use, 1);
    // Focus given to the page goes to the pager; keys the pager leaves unhandled travel up to
    // keyPressEvent here.
    setFocusProxy(pager_);
}

QCoro::Task<std::optional<PhotoBean>> PhotoViewPage::show(QWidget *context, int index, QList<PhotoBean> photos)
{
    if (photos.isEmpty())
        co_return std::nullopt;
    auto *page = new PhotoViewPage(std::move(photos), index);
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    options.showFullscreenDialogHeader = false;
    options.barrierColor = QColor(Qt::black);
    options.barrierDismissible = false;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    // Done before the wait, because the page may no longer exist once the dialog has been
    // answered.
    page->pager_->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> result = co_await dialog;
    // Closing by the button or Escape passes no photo, so the conversion test fails or the result
    // is empty, and the caller gets none.
    if (!result || !result->canConvert<PhotoBean>())
        co_return std::nullopt;
    co_return result->value<PhotoBean>();
}

int PhotoViewPage::currentIndex() const
{
    return pager_->currentIndex();
}

void PhotoViewPage::useCurrent()
{
    const int index = currentIndex();
    // The pager's index is checked before use; outside the list, the button and Enter do nothing
    // and the page stays open.
    if (index < 0 || index >= photos_.size())
        return;
    if (!closeZyDialog(this, QVariant::fromValue(photos_[index])))
        deleteLater();
}

QCoro::Task<> PhotoViewPage::onSaveGallery()
{
    const int index = currentIndex();
    // saving_ is tested and set before the first wait, so a second click during a running save
    // returns here and starts no second download.
    if (saving_ || index < 0 || index >= photos_.size() || photos_[index].regular.isEmpty())
        co_return;
    // Copied because photos_ goes away with the page, while the address is still needed after the
    // download.
    const QString regular = photos_[index].regular;
    saving_ = true;
    QPointer<PhotoViewPage> self(this);
    LoadingGuard loading;
    // The access key belongs to the service's API only; the picture host
    // gets the plain address.
    const std::optional<QByteArray> bytes = co_await GallerySaveUtil::downloadImageBytes(regular);
    // Hidden as soon as the download ends, ahead of either message; writing the picture then runs
    // without it.
    loading.hide();
    if (!bytes) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
    } else {
        const GallerySaveResult result = co_await GallerySaveUtil::saveImageBytes(*bytes, QStringLiteral("pimo_image"),
                                                                                  regular);
        GallerySaveUtil::showSaveResultFeedback(result);
    }
    // Closing the page does not stop the save or its feedback, which use only local values. Only
    // the flag belongs to the page, so it is reset only if the page still exists.
    if (self)
        self->saving_ = false;
}

void PhotoViewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void PhotoViewPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        useCurrent();
        return;
    case Qt::Key_Escape:
        if (!closeZyDialog(this))
            deleteLater();
        // Enter and Escape end here and are not passed to the base class, so a parent does not act
        // on the same key again.
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// No layout manages these three children. The pager fills the page, and the button and bar lie
// over it, so they are raised to stay visible and clickable. With a bar 56 high on a page 600
// high, the bar starts at y = 544.
void PhotoViewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    pager_->setGeometry(rect());
    closeButton_->move(12, 12);
    closeButton_->raise();
    const int barHeight = actions_->sizeHint().height();
    actions_->setGeometry(0, height() - barHeight, width(), barHeight);
    actions_->raise();
}

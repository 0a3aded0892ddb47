/*
 * Uploads local pictures and hands back their addresses, or nothing when the user gives up. `show`
 * sends a single picture straight through the uploader behind a loading indicator; for more it
 * opens the overlay in a dialog and starts `startUpload` from the event loop. `startUpload` fills
 * `urls_`, which runs parallel to `items_` and holds an empty string for a picture not stored yet.
 * Changes of `progress_` and `uploading_` drive the counter, the bar and the switch between the
 * two panels. The dialog closes with the full list, or without a value after `cancel`, and `show`
 * turns that into its answer.
 */
#include "widgets/multi_image_upload_overlayer.h"

#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/image_apis.h"
#include "core/managers/webdav_manager.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kPanelWidth = 240;
constexpr int kUploadOverlayFadeMs = 350;
// The loading indicator's colours.
const QColor kPanelColor(0, 0, 0, 204);
const QColor kBarTrack(255, 255, 255, 60);

// A function-local static, so one uploader is shared by all overlays and by the one-picture path,
// and it is built on first use. An empty function means that `uploadOne` does the work.
MultiImageUploadOverlayer::Uploader &installedUploader()
{
    static MultiImageUploadOverlayer::Uploader uploader;
    return uploader;
}

// Takes the item by value: the coroutine keeps its own copy, so the item stays valid if the
// overlay that owns the list is destroyed during the upload.
QCoro::Task<QString> uploadWithInstalled(MultiUploadInfo info, bool useWebDav)
{
    if (installedUploader())
        co_return co_await installedUploader()(std::move(info), useWebDav);
    co_return co_await MultiImageUploadOverlayer::uploadOne(std::move(info), useWebDav);
}

// The rounded progress bar at a share of 0 … 1.
class UploadBar : public QWidget
{
public:
    explicit UploadBar(const Observable<int> &progress, int count, QWidget *parent)
        : QWidget(parent)
        , progress_(progress)
        , count_(count)
    {
        setFixedHeight(6);
        connect(&progress, &ObservableBase::changed, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = rect();
        painter.setBrush(kBarTrack);
        painter.drawRoundedRect(track, 3, 3);
        // The count is checked before dividing, so an overlay without pictures draws an empty
        // track. With 1 of 4 done the share is 0.25, which on a 208 pixel track fills 52 pixels.
        const double share = count_ > 0 ? std::clamp(double(progress_.get()) / count_, 0.0, 1.0) : 0;
        if (share > 0) {
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(0, 0, track.width() * share, track.height()), 3, 3);
        }
    }

private:
    // A reference to the overlay's own counter, not a copy: painting reads the current value, so
    // the observable has to live as long as the bar can be painted.
    const Observable<int> &progress_;
    int count_;
};

ZyCupertinoButton *panelButton(const QString &text, std::function<void()> onPressed)
{
    ZyCupertinoButtonOptions options;
    options.padding = QMargins(8, 8, 8, 8);
    options.color = QColor(255, 255, 255, 40);
    auto *button = new ZyCupertinoButton(
        PageKit::text(
            text,
            PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = Qt::white, .alignment = Qt::AlignCenter}),
        std::move(onPressed), options);
    // Lets Tab and a click focus the button; `crossFadeTo` also puts the focus on the retry button
    // itself.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

MultiImageUploadOverlayer::MultiImageUploadOverlayer(QList<MultiUploadInfo> items, bool useWebDav, QWidget *parent)
    : QWidget(parent)
    , items_(std::move(items))
    , useWebDav_(useWebDav)
{
    setObjectName(QStringLiteral("MultiImageUploadOverlayer"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // One empty address per picture, so that `urls_[i]` belongs to `items_[i]` from the start.
    // `startUpload` writes by index and relies on equal lengths.
    for (qsizetype i = 0; i < items_.size(); ++i)
        urls_.append(QString());

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(16, 14, 16, 14);
    panels_ = new QStackedLayout;
    frame->addLayout(panels_);

    progressPanel_ = new QWidget(this);
    auto *progressColumn = new QVBoxLayout(progressPanel_);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(10);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(PageKit::text(
        translate(QStringLiteral("正在上传")),
        PageKit::TextLook {.size = 14, .color = Qt::white, .alignment = Qt::AlignLeft | Qt::AlignVCenter}));
    progressRow->addStretch();
    counter_ = PageKit::text(
        QString(),
        PageKit::TextLook {
            .size = 14, .weight = QFont::Normal, .color = Qt::white, .alignment = Qt::AlignRight | Qt::AlignVCenter});
    counter_->setObjectName(QStringLiteral("UploadCounter"));
    progressRow->addWidget(counter_);
    progressColumn->addLayout(progressRow);
    bar_ = new UploadBar(progress_, int(items_.size()), progressPanel_);
    progressColumn->addWidget(bar_);
    // The first widget added to a stacked layout becomes its current one, so the overlay opens on
    // the progress panel. Adding the result panel first would show an unfinished result.
    panels_->addWidget(progressPanel_);

    resultPanel_ = new QWidget(this);
    auto *resultColumn = new QVBoxLayout(resultPanel_);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(8);
    resultColumn->addWidget(PageKit::text(
        translate(QStringLiteral("上传结束")),
        PageKit::TextLook {.size = 15, .weight = QFont::DemiBold, .color = Qt::white, .alignment = Qt::AlignCenter}));
    result_ = PageKit::text(
        QString(),
        PageKit::TextLook {.size = 13, .weight = QFont::Normal, .color = Qt::white, .alignment = Qt::AlignCenter});
    result_->setObjectName(QStringLiteral("UploadResult"));
    resultColumn->addWidget(result_);
    auto *divider = new QWidget(resultPanel_);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor(255, 255, 255, 50));
    divider->setPalette(dividerPalette);
    resultColumn->addWidget(divider);
    cancelButton_ = panelButton(translate(QStringLiteral("取 消")), [this] { cancel(); });
    cancelButton_->setObjectName(QStringLiteral("UploadCancel"));
    retryButton_ = panelButton(translate(QStringLiteral("重 试")), [this] { retry(); });
    retryButton_->setObjectName(QStringLiteral("UploadRetry"));
    resultColumn->addLayout(buttonRow({cancelButton_, retryButton_}, 10));
    panels_->addWidget(resultPanel_);

    connect(&progress_, &ObservableBase::changed, this, [this] { refresh(); });
    // The panel follows the flag: setting `uploading_` is what brings up the progress or the
    // result, so `startUpload` never switches panels itself.
    connect(&uploading_, &ObservableBase::changed, this, [this] {
        refresh();
        crossFadeTo(uploading_.get() ? progressPanel_ : resultPanel_);
    });
    // Fills both labels before the size is taken, as they were created with empty texts.
    refresh();
    fitToPanel();
}

// Sizes the overlay to the visible panel. The stacked layout's own hint covers the larger of its
// pages, which would leave blank space under the short progress panel. It has to run again
// whenever the current panel changes.
void MultiImageUploadOverlayer::fitToPanel()
{
    const QMargins margins = layout()->contentsMargins();
    setFixedSize(kPanelWidth, panels_->currentWidget()->sizeHint().height() + margins.top() + margins.bottom());
}

void MultiImageUploadOverlayer::setUploader(Uploader uploader)
{
    installedUploader() = std::move(uploader);
}

// `fitToPanel` has already fixed the size, so the present size is also the wanted one.
QSize MultiImageUploadOverlayer::sizeHint() const
{
    return size();
}

QString MultiImageUploadOverlayer::resultLine() const
{
    const qsizetype failed = std::count(urls_.begin(), urls_.end(), QString());
    return translate(QStringLiteral("失败 ")) + QString::number(failed) + translate(QStringLiteral("  /  成功 "))
           + QString::number(urls_.size() - failed);
}

// The counter names the picture being worked on, not the number done, and stops at the total: with
// 3 pictures, progress 0 reads "1 / 3", progress 2 reads "3 / 3", and progress 3 stays at "3 / 3".
void MultiImageUploadOverlayer::refresh()
{
    const int count = int(items_.size());
    counter_->setText(QStringLiteral("%1 / %2").arg(std::min(progress_.get() + 1, std::max(count, 1))).arg(count));
    result_->setText(resultLine());
}

void MultiImageUploadOverlayer::crossFadeTo(QWidget *panel)
{
    // Nothing to do on the first run, where the progress panel is already current; the fade is
    // seen on later switches.
    if (panels_->currentWidget() == panel)
        return;
    panels_->setCurrentWidget(panel);
    fitToPanel();
    // The old panel's focused button is hidden by now. The result offers a retry at once, while
    // during an upload the overlay itself takes the keys.
    if (panel == resultPanel_)
        retryButton_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    if (!window()->isVisible())
        return; // nothing on screen to fade
    // The animation is a child of the effect, and the effect belongs to the panel. Setting another
    // effect, or none, deletes the old one together with its animation, so a quick second switch
    // leaves no fade behind.
    auto *effect = new QGraphicsOpacityEffect(panel);
    panel->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kUploadOverlayFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QPointer<QWidget> target = panel;
    connect(fade, &QPropertyAnimation::finished, panel, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MultiImageUploadOverlayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), kPanelColor, 10);
}

void MultiImageUploadOverlayer::keyPressEvent(QKeyEvent *event)
{
    // The overlay is left only by its own buttons.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // An accepted key does not travel on to the parent widgets, so the dialog around the
        // overlay does not see it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs one pass over the pictures without an address, so a retry leaves the stored ones alone. The
// overlay can be destroyed during any wait; after each `co_await` the guarded pointer is checked
// before a member is touched.
QCoro::Task<> MultiImageUploadOverlayer::startUpload()
{
    if (uploading_.get())
        co_return;
    QPointer<MultiImageUploadOverlayer> self = this;
    progress_.set(0);
    uploading_.set(true);
    try {
        if (useWebDav_)
            co_await WebDavManager::instance().checkImageDir();
    } catch (const std::exception &error) {
        // A failed directory check does not end the pass: the pictures are still tried, and those
        // that fail show up in the result.
        logError(QStringLiteral("MultiImageUploadOverlayer.startUpload checkImageDir"), error);
    }
    if (!self)
        co_return;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (!urls_[i].isEmpty())
            continue;
        const QString address = co_await uploadWithInstalled(items_[i], useWebDav_);
        if (!self)
            co_return;
        urls_[i] = address;
        progress_.set(progress_.get() + 1);
    }
    // When all are stored the dialog closes while `uploading_` is still true, so the result panel
    // does not flash up and `cancel` can no longer delete the pictures just handed over.
    if (!urls_.contains(QString())) {
        closeZyDialog(this, QVariant(urls_));
        co_return;
    }
    uploading_.set(false);
}

// Ignored during a pass, when `urls_` is still being filled. Otherwise it gives up the whole
// batch: with 2 of 3 stored, those 2 addresses are sent for deletion and the dialog closes without
// a value.
void MultiImageUploadOverlayer::cancel()
{
    if (uploading_.get())
        return;
    QStringList stored;
    for (const QString &url : std::as_const(urls_)) {
        if (!url.isEmpty())
            stored.append(url);
    }
    if (!stored.isEmpty())
        Apis::batchDeleteImage(stored);
    closeZyDialog(this);
}

void MultiImageUploadOverlayer::retry()
{
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    startUpload();
}

QCoro::Task<QString> MultiImageUploadOverlayer::uploadOne(MultiUploadInfo info, bool useWebDav)
{
    try {
        if (useWebDav) {
            WebDavManager &webDav = WebDavManager::instance();
            const QString path = webDav.randomImagePath(info.file, QStringLiteral(".jpg"), info.tag);
            // Without a configuration the quality counts as 0, which uploads the file unchanged.
            const int quality = webDav.config() ? webDav.config()->quality : 0;
            if (quality == 1 || quality == 2) {
                const double side = quality == 1 ? 1080 : 720;
                const std::optional<QByteArray> bytes = FileUtil::compressImageWithFile(info.file, QSizeF(side, side));
                if (!bytes || bytes->isEmpty())
                    co_return QString();
                // An upload that throws ends in the handler below and gives an empty address; the
                // path is returned once the wait has ended normally.
                co_await webDav.uploadBytes(*bytes, path);
            } else {
                co_await webDav.uploadFile(info.file, path);
            }
            co_return QStringLiteral("webdav://") + path;
        }
        const std::optional<QByteArray> bytes
            = FileUtil::compressImageWithFile(info.file, QSizeF(info.maxWidth, info.maxHeight));
        if (!bytes || bytes->isEmpty())
            co_return QString();
        // Named by what the bytes are (the compression gives JPEG).
        const QString type = FileUtil::sniffUploadImageTypeFromBytes(*bytes);
        // The name and the MIME type differ for JPEG: "jpeg" gives the name type "jpg" but the
        // MIME type "image/jpeg". Other types are used alike in both.
        const QString imageType = type == QLatin1String("jpeg") ? QStringLiteral("jpg") : type;
        co_return co_await Apis::uploadImage(*bytes, info.tag, imageType, QStringLiteral("image/") + type);
    } catch (const std::exception &error) {
        logError(QStringLiteral("MultiImageUploadOverlayer.uploadOne"), error);
    }
    co_return QString();
}

QCoro::Task<std::optional<QStringList>> MultiImageUploadOverlayer::show(QWidget *context, QList<MultiUploadInfo> items,
                                                                        bool useWebDav)
{
    // Here a failed directory check skips the upload, unlike in `startUpload`: the exception
    // leaves `answer` without a value.
    if (items.size() == 1) {
        LoadingGuard loading;
        std::optional<QStringList> answer;
        try {
            if (useWebDav)
                co_await WebDavManager::instance().checkImageDir();
            const QString address = co_await uploadWithInstalled(items.first(), useWebDav);
            if (!address.isEmpty())
                answer = QStringList {address};
        } catch (const std::exception &error) {
            logError(useWebDav ? QStringLiteral("MultiImageUploadOverlayer.show useWebDav=true")
                               : QStringLiteral("MultiImageUploadOverlayer.show length=1"),
                     error);
        }
        loading.hide();
        co_return answer;
    }
    // A loading indicator still up from the caller would compete with the modal overlay, so it
    // goes first, even when there is nothing to upload.
    if (isLoadingShown())
        hideLoading();
    // No pictures is a success with an empty list, which callers can tell from the missing value
    // of a cancelled upload.
    if (items.isEmpty())
        co_return QStringList();
    auto *overlay = new MultiImageUploadOverlayer(std::move(items), useWebDav);
    ZyDialogOptions options = cardDialogOptions(kPanelWidth);
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    QPointer<MultiImageUploadOverlayer> started = overlay;
    // Deferred to the event loop, so the dialog is being shown before the first picture starts; a
    // pass that ended at once would otherwise try to close a dialog not open yet. The timer is
    // dropped if the overlay dies first.
    QTimer::singleShot(0, overlay, [started] {
        if (started)
            started->startUpload();
    });
    const std::optional<QVariant> closed = co_await showZyDialog(context ? context : zyRootContext(), overlay, options);
    // `cancel` closes without a list, and that becomes no value here.
    if (!closed || !closed->canConvert<QStringList>())
        co_return std::nullopt;
    co_return closed->toStringList();
}

/*
 * Takes the user from the update check to the opened installer and draws the animated header above
 * it. The dialog is a small state machine: checkUpdate(), downloadUpdate(), cancelDownload() and
 * openInstaller() change the phase through setPhase(), render() rebuilds texts and buttons from
 * it, and the buttons start the next step. The service's work is awaited in coroutines that may
 * resume after the dialog is gone, so they check a guarded pointer before touching members. A
 * forced update blocks closing both in the window's event filter and in the guard set by
 * showAppUpdateDialog().
 */
#include "features/settings/app_update_dialog.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/http_controller.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/markdown_view.h"
#include "widgets/page_kit/page_kit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One exit function is shared by all dialogs of the process. It is empty until setExitFunction()
// fills it, and exitApplication() then falls back to leaving the Qt event loop.
AppUpdateDialog::ExitFunction &updateExitFunction()
{
    static AppUpdateDialog::ExitFunction exit;
    return exit;
}

constexpr int kUpdateFrameMs = 33;
constexpr double kUpdateHourSeconds = 3600.0;

// Removes just the first occurrence, wherever it stands: "Exception: timeout" becomes "timeout",
// and a second prefix would stay.
QString removeFirstExceptionPrefix(QString text)
{
    const QString prefix = QStringLiteral("Exception: ");
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

// A cancelled download can arrive in two forms: the service's own exception type, or a network
// error whose text is exactly "cancelled". Any other network error counts as a real failure.
bool isCancellation(const std::exception &error)
{
    if (dynamic_cast<const DownloadCancelledException *>(&error))
        return true;
    return dynamic_cast<const NetworkError *>(&error) && QString::fromUtf8(error.what()) == QStringLiteral("cancelled");
}

// The share is the opacity over the theme's black or white, so one set of shares serves both
// appearances.
QColor updateTextColor(double share)
{
    const bool dark = AppTheme::instance().isAppAppearanceDark();
    QColor base = dark ? QColor(Qt::white) : QColor(Qt::black);
    base.setAlphaF(share);
    return base;
}

void styleUpdateButton(QPushButton *button, QColor background, QColor text)
{
    button->setFixedHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    // The radius is half the fixed height of 50, which makes the ends fully round. HexArgb keeps
    // the opacity in the colour text: white at 0.38 is written as #61ffffff, while the plain name
    // would drop the alpha.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 25px;"
                                         " font-size: 16px; font-weight: bold; padding: 0 12px; }"
                                         "QPushButton:focus { border: 2px solid %2; }")
                              .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb)));
}

} // namespace

void AppUpdateDialog::setExitFunction(ExitFunction exit)
{
    updateExitFunction() = std::move(exit);
}

void AppUpdateDialog::exitApplication(int code)
{
    if (const ExitFunction &exit = updateExitFunction())
        exit(code);
    else
        QCoreApplication::exit(code);
}

// Builds the fixed widgets once; render() later refills just the body and the button row. A null
// service is replaced by a default one, so service_ can be used without a check.
AppUpdateDialog::AppUpdateDialog(std::unique_ptr<DesktopAppUpdateService> service, QWidget *parent)
    : QWidget(parent)
    , service_(service ? std::move(service) : std::make_unique<DesktopAppUpdateService>())
{
    setObjectName(QStringLiteral("AppUpdateDialog"));
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new UpdateLaunchHeader(this);
    column->addWidget(header_);

    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(24, 20, 24, 24);
    inner->setSpacing(0);
    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("UpdateTitle"));
    title_->setWordWrap(true);
    subtitle_ = new QLabel(content);
    subtitle_->setObjectName(QStringLiteral("UpdateSubtitle"));
    body_ = new QWidget(content);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(8);
    bar_ = new QWidget(content);
    bar_->setObjectName(QStringLiteral("UpdateProgressBar"));
    bar_->setFixedHeight(7);
    buttons_ = new QWidget(content);
    inner->addWidget(title_);
    inner->addSpacing(4);
    inner->addWidget(subtitle_);
    inner->addSpacing(18);
    inner->addWidget(body_);
    inner->addSpacing(18);
    inner->addWidget(bar_);
    inner->addSpacing(12);
    // A dialog taller than its text keeps the text under the title and the
    // buttons at the bottom, rather than spreading the rows apart.
    inner->addStretch(1);
    inner->addWidget(buttons_);
    column->addWidget(PageKit::plainScroll(content), 1);
    // The bar is a plain widget without a paint method of its own; eventFilter() paints it from
    // progress_.
    bar_->installEventFilter(this);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { render(); });
    // This first render needs every widget created above, so it must stay behind them.
    render();
    // The check starts as soon as the dialog exists.
    QTimer::singleShot(0, this, [this] {
        QCoro::Task<> checking = checkUpdate();
        Q_UNUSED(checking);
    });
}

AppUpdateDialog::~AppUpdateDialog()
{
    // The flag is set before the cancel, so that anything the cancel wakes up already sees a
    // closed dialog and leaves the widgets alone.
    closed_ = true;
    // No download outlives its dialog.
    service_->cancelDownload();
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

QColor AppUpdateDialog::accent() const
{
    return ColorExt::darkenColor(AppTheme::instance().tintColor());
}

// The order decides. A finished check that found no new version wins over everything, then the
// force flag of the found update, and last the app's own version configuration. That last source
// also answers while no check has succeeded yet, so a forced update holds the dialog open during
// the first check too.
bool AppUpdateDialog::isForceUpdate() const
{
    if (info_ && !info_->hasNewVersion())
        return false;
    if (info_ && info_->forceUpdate)
        return true;
    const std::optional<AppConfig> config = DataCenter::instance().versionCheck().config();
    return config && config->version && config->version->forceUpdate;
}

// Leaves 220 pixels of the available height for the rest of the dialog and keeps the notes between
// 48 and 220. With 300 available the notes get 80, with 250 they get 48 rather than 30, and with
// 600 they stop at 220. An unknown height, passed as 0, gives 220.
int AppUpdateDialog::notesScrollMaxHeight(double available)
{
    if (!std::isfinite(available) || available <= 0)
        return 220;
    return int(std::clamp(available - 220.0, 48.0, 220.0));
}

QString AppUpdateDialog::titleText() const
{
    switch (phase_) {
    case UpdatePhase::checking:
        return translate(QStringLiteral("正在检查更新"));
    case UpdatePhase::available:
        return translate(QStringLiteral("更新至 ")) + (info_ ? info_->latestVersionName : QStringLiteral("--"));
    case UpdatePhase::noUpdate:
        return translate(QStringLiteral("已是最新版本"));
    case UpdatePhase::downloading:
        return translate(QStringLiteral("正在下载更新"));
    case UpdatePhase::downloaded:
        return translate(QStringLiteral("更新包已准备好"));
    case UpdatePhase::error:
        return translate(QStringLiteral("更新失败"));
    }
    return QString();
}

// While downloading this is the percentage, which render() and the progress callback also put on
// the right button: a progress of 0.426 reads "43%". In the other phases it is the current
// version, with its code in brackets when that is at least 1.
QString AppUpdateDialog::subtitleText() const
{
    if (phase_ == UpdatePhase::downloading)
        return QString::number(qRound(std::clamp(progress_ * 100.0, 0.0, 100.0))) + QLatin1Char('%');
    QString text = translate(QStringLiteral("当前版本 ")) + (info_ ? info_->currentVersionName : QStringLiteral("--"));
    if (info_ && info_->currentVersionCode >= 1)
        text += QStringLiteral(" (%1)").arg(info_->currentVersionCode);
    return text;
}

QStringList AppUpdateDialog::bodyLines() const
{
    switch (phase_) {
    case UpdatePhase::checking:
        return {translate(QStringLiteral("正在连接更新服务")), translate(QStringLiteral("将自动匹配 Linux 安装包"))};
    // Empty on purpose: render() shows the release notes in this phase instead of numbered lines.
    case UpdatePhase::available:
        return {};
    case UpdatePhase::noUpdate:
        return {translate(QStringLiteral("你正在使用最新版本")), translate(QStringLiteral("稍后可以在这里重新检查"))};
    case UpdatePhase::downloading:
        return {translate(QStringLiteral("安装包正在下载，请勿关闭窗口")),
                translate(QStringLiteral("下载完成后会进行完整性校验"))};
    case UpdatePhase::downloaded:
        return {translate(QStringLiteral("下载完成，安装包已保存到本机")),
                translate(QStringLiteral("打开安装包后请按系统提示完成安装"))};
    case UpdatePhase::error:
        return {errorText_.value_or(translate(QStringLiteral("请稍后重试"))),
                translate(QStringLiteral("如果持续失败，请检查网络连接"))};
    }
    return {};
}

QString AppUpdateDialog::notesMarkdown() const
{
    QStringList notes = info_ ? info_->releaseNotes : QStringList();
    if (notes.isEmpty())
        notes = {translate(QStringLiteral("优化桌面端设置体验，操作更顺手")),
                 translate(QStringLiteral("修复若干已知问题，提升运行稳定性"))};
    // The blank line between notes makes each one a Markdown paragraph of its own; a single line
    // break would run them together.
    return notes.join(QStringLiteral("\n\n"));
}

// All phase changes go through here, so that the widgets never show an older phase than phase_
// holds. Values the new phase displays, such as progress_ or errorText_, must be set before the
// call.
void AppUpdateDialog::setPhase(UpdatePhase phase)
{
    phase_ = phase;
    render();
}

// Brings the whole dialog in line with phase_, info_, progress_, errorText_ and the theme. It runs
// after each phase change, on a theme change and when the dialog is shown, so it has to give the
// same result when repeated. Progress steps don't come through here; they update the few affected
// widgets directly.
void AppUpdateDialog::render()
{
    const QColor accentColor = accent();
    const bool dark = AppTheme::instance().isAppAppearanceDark();
    header_->setColors(accentColor, dark);
    const QColor popup = dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(Qt::white);
    const QString sheet = QStringLiteral("#AppUpdateDialog { background: %1; border-radius: 10px; }"
                                         "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                              .arg(popup.name());
    // Setting a style sheet restyles the widget and its children, so an unchanged one is not set
    // again.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);

    title_->setText(titleText());
    title_->setStyleSheet(QStringLiteral("font-size: 25px; font-weight: bold; color: %1;")
                              .arg(updateTextColor(0.87).name(QColor::HexArgb)));
    subtitle_->setText(subtitleText());
    subtitle_->setStyleSheet(
        QStringLiteral("font-size: 13px; color: %1;").arg(updateTextColor(0.54).name(QColor::HexArgb)));

    PageKit::clearLayout(bodyLayout_);
    const QString lineColor = updateTextColor(0.70).name(QColor::HexArgb);
    if (phase_ == UpdatePhase::available) {
        auto *notes = new MarkdownView(body_);
        notes->setObjectName(QStringLiteral("UpdateNotes"));
        notes->setMarkdownText(notesMarkdown(), updateTextColor(0.70));
        const QWidget *window = this->window();
        // Before the dialog sits in another window there is no height to measure, and the 0
        // selects the default limit. showEvent() renders again once the window is known.
        const double available = window && window != this ? window->height() * kMaxHeightShare - kHeaderHeight : 0;
        const int maxHeight = notesScrollMaxHeight(available);
        // The lower bound of 48 equals the least value notesScrollMaxHeight() returns, so the
        // minimum can't exceed the maximum.
        notes->fitHeightToText(48, maxHeight);
        bodyLayout_->addWidget(notes);
    } else {
        const QStringList lines = bodyLines();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            auto *row = new QWidget(body_);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(6);
            auto *number = new QLabel(QStringLiteral("%1.").arg(i + 1), row);
            number->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(lineColor));
            number->setAlignment(Qt::AlignTop);
            auto *text = new QLabel(row);
            text->setObjectName(QStringLiteral("UpdateBodyLine"));
            // Error messages land in these lines too; as plain text, angle brackets in them are
            // shown and not read as markup.
            text->setTextFormat(Qt::PlainText);
            text->setText(lines.at(i));
            text->setWordWrap(true);
            // Both labels start at the row's top so that the number stands on
            // the first line's baseline, however tall the wrapped text is.
            text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            text->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(lineColor));
            rowLayout->addWidget(number, 0, Qt::AlignTop);
            rowLayout->addWidget(text, 1);
            bodyLayout_->addWidget(row);
        }
    }
    // The bar stays visible after the download, where progress_ is 1 and it appears full.
    bar_->setVisible(phase_ == UpdatePhase::downloading || phase_ == UpdatePhase::downloaded);
    bar_->update();

    // A widget takes no second layout while it still has one, so the old row goes before a new one
    // is created. Deleting a layout leaves its buttons alive, which is why they are deleted
    // separately.
    delete buttons_->layout();
    for (QPushButton *button : {left_, right_, primary_})
        delete button;
    // The progress callback tests right_, and the default button below is chosen by primary_
    // before right_, so a pointer left over from the previous phase would mislead both.
    left_ = right_ = primary_ = nullptr;
    auto *row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QColor onAccent = ColorExt::blackOrWhiteOnColor(accentColor);
    const QColor muted = dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xee, 0xee, 0xee);
    const QColor mutedText = updateTextColor(0.38);
    const auto make = [&](const QString &text, bool isAccent, const char *name) {
        auto *button = new QPushButton(translate(text), buttons_);
        button->setObjectName(QString::fromLatin1(name));
        styleUpdateButton(button, isAccent ? accentColor : muted, isAccent ? onAccent : mutedText);
        row->addWidget(button, 1);
        return button;
    };
    switch (phase_) {
    case UpdatePhase::available:
        // A forced update offers leaving the application in place of putting the update off.
        if (isForceUpdate()) {
            left_ = make(QStringLiteral("退出应用"), false, "UpdateLeftButton");
            connect(left_, &QPushButton::clicked, this, [] { exitApplication(0); });
        } else {
            left_ = make(QStringLiteral("暂不更新"), false, "UpdateLeftButton");
            connect(left_, &QPushButton::clicked, this, [this] { closeSelf(); });
        }
        right_ = make(QStringLiteral("立即更新"), true, "UpdateRightButton");
        connect(right_, &QPushButton::clicked, this, [this] {
            QCoro::Task<> downloading = downloadUpdate();
            Q_UNUSED(downloading);
        });
        break;
    case UpdatePhase::downloading:
        left_ = make(QStringLiteral("取消"), false, "UpdateLeftButton");
        connect(left_, &QPushButton::clicked, this, [this] { cancelDownload(); });
        // This button serves as a percentage display and has no click handler. It is built without
        // make() because its text is already finished and must not be translated.
        right_ = new QPushButton(subtitleText(), buttons_);
        right_->setObjectName(QStringLiteral("UpdateRightButton"));
        styleUpdateButton(right_, muted, mutedText);
        row->addWidget(right_, 1);
        break;
    case UpdatePhase::checking:
        // Nothing is connected here, since the check moves on by itself.
        primary_ = make(QStringLiteral("检查中"), false, "UpdatePrimaryButton");
        break;
    case UpdatePhase::noUpdate:
        primary_ = make(QStringLiteral("知道了"), true, "UpdatePrimaryButton");
        connect(primary_, &QPushButton::clicked, this, [this] { closeSelf(); });
        break;
    case UpdatePhase::downloaded:
        primary_ = make(QStringLiteral("打开安装包"), true, "UpdatePrimaryButton");
        connect(primary_, &QPushButton::clicked, this, [this] {
            QCoro::Task<> opening = openInstaller();
            Q_UNUSED(opening);
        });
        break;
    case UpdatePhase::error:
        primary_ = make(QStringLiteral("重试"), true, "UpdatePrimaryButton");
        connect(primary_, &QPushButton::clicked, this, [this] {
            QCoro::Task<> checking = checkUpdate();
            Q_UNUSED(checking);
        });
        break;
    }
    // Enter presses the action the user most likely wants.
    if (QPushButton *main = primary_ ? primary_ : right_) {
        main->setDefault(true);
        // The render in the constructor happens before the dialog is visible and skips the focus;
        // the one in showEvent() sets it.
        if (isVisible())
            main->setFocus(Qt::TabFocusReason);
    }
}

void AppUpdateDialog::closeSelf()
{
    // When no dialog takes the request, the widget stands on its own and closes itself.
    if (!closeZyDialog(this))
        close();
}

// Logs the error even when the dialog is closing, then shows it only if there is still something
// to show it in.
void AppUpdateDialog::failWith(const QString &tag, const std::exception &error)
{
    logError(tag, error);
    if (closed_)
        return;
    errorText_ = removeFirstExceptionPrefix(QString::fromUtf8(error.what()));
    setPhase(UpdatePhase::error);
}

// Serves both the first check and the retry button, so it first clears what an earlier attempt
// left. info_ is kept until a new answer arrives: after a failed retry the current version and the
// force flag are still those of the last successful check.
QCoro::Task<> AppUpdateDialog::checkUpdate()
{
    QPointer<AppUpdateDialog> self(this);
    errorText_.reset();
    downloadedFile_.reset();
    progress_ = 0;
    setPhase(UpdatePhase::checking);
    try {
        QCoro::Task<DesktopUpdateInfo> checking = service_->checkForUpdates(true);
        const DesktopUpdateInfo info = co_await checking;
        // The dialog may have been destroyed during the wait. self has to be tested first, because
        // closed_ is itself a member.
        if (!self || closed_)
            co_return;
        info_ = info;
        setPhase(info.hasNewVersion() ? UpdatePhase::available : UpdatePhase::noUpdate);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        failWith(QStringLiteral("check desktop update"), error);
    }
}

QCoro::Task<> AppUpdateDialog::downloadUpdate()
{
    QPointer<AppUpdateDialog> self(this);
    // Without a usable download the failure is shown directly, and the service is never asked.
    if (!info_ || !info_->canDownload()) {
        errorText_ = translate(QStringLiteral("当前平台的下载地址尚未配置"));
        setPhase(UpdatePhase::error);
        co_return;
    }
    errorText_.reset();
    progress_ = 0;
    // Clears the mark of an earlier cancel; otherwise the finished file of this run would be
    // ignored below.
    cancelRequested_ = false;
    setPhase(UpdatePhase::downloading);
    try {
        // The callback captures the guarded pointer and not this, since the service may report
        // progress after the dialog is gone. Reports outside the downloading phase are dropped, so
        // a late one can't move the bar again after a cancel.
        QCoro::Task<QString> downloading = service_->downloadUpdate(*info_, [self](double fraction) {
            if (!self || self->closed_ || self->phase_ != UpdatePhase::downloading)
                return;
            self->progress_ = fraction;
            self->subtitle_->setText(self->subtitleText());
            if (self->right_)
                self->right_->setText(self->subtitleText());
            self->bar_->update();
        });
        const QString file = co_await downloading;
        // After a cancel the dialog is already back at the offer, so a file that still arrives is
        // not announced.
        if (!self || closed_ || cancelRequested_)
            co_return;
        downloadedFile_ = file;
        progress_ = 1;
        setPhase(UpdatePhase::downloaded);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        if (isCancellation(error)) {
            // A cancellation the user did not request through the button returns to the offer
            // here. For the button, cancelDownload() has already done so.
            if (!closed_ && !cancelRequested_) {
                progress_ = 0;
                setPhase(UpdatePhase::available);
            }
            co_return;
        }
        // Other errors that follow a cancel are dropped as well, because the user no longer waits
        // for this download.
        if (cancelRequested_)
            co_return;
        failWith(QStringLiteral("download desktop update"), error);
    }
}

void AppUpdateDialog::cancelDownload()
{
    // The mark is set before the service is told, so that downloadUpdate() finds it even if the
    // cancel resumes it at once.
    cancelRequested_ = true;
    service_->cancelDownload();
    if (closed_)
        return;
    progress_ = 0;
    setPhase(UpdatePhase::available);
}

// Opens the downloaded package and then quits the application so that the installation can
// proceed. A failure shows the error phase and the application keeps running.
QCoro::Task<> AppUpdateDialog::openInstaller()
{
    if (!downloadedFile_ || !info_)
        co_return;
    QPointer<AppUpdateDialog> self(this);
    try {
        QCoro::Task<> opening = service_->openInstaller(*info_, *downloadedFile_);
        co_await opening;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        failWith(QStringLiteral("open desktop installer"), error);
        co_return;
    }
    showToast(translate(QStringLiteral("已打开安装包所在文件夹，应用将退出以便完成安装")));
    if (self)
        self->closeSelf();
    // The application object is the context, so the exit happens even though the dialog may be
    // deleted by then. The zero timer lets the closing above finish first.
    QTimer::singleShot(0, qApp, [] { exitApplication(0); });
}

bool AppUpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_ && event->type() == QEvent::Paint) {
        QPainter painter(bar_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor track = accent();
        track.setAlphaF(0.14);
        const QRectF whole = bar_->rect();
        painter.setBrush(track);
        painter.drawRoundedRect(whole, 3.5, 3.5);
        QRectF done = whole;
        // The filled part is a share of the full width: a progress of 0.25 on a 400 pixel bar
        // paints 100. The clamp keeps an odd progress value inside the track.
        done.setWidth(whole.width() * std::clamp(progress_, 0.0, 1.0));
        painter.setBrush(accent());
        if (done.width() > 0)
            painter.drawRoundedRect(done, 3.5, 3.5);
        // Returning true ends the paint event here, so the widget's own painting does not follow.
        return true;
    }
    // While the update is forced the window stays open.
    if (watched == watchedWindow_ && event->type() == QEvent::Close && !closed_ && isForceUpdate()
        && phase_ != UpdatePhase::noUpdate) {
        // Both steps are needed: ignoring the event tells Qt that the close was refused, and
        // returning true keeps the window from handling it and accepting it after all.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AppUpdateDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *top = window();
    // The surrounding window is only known once the dialog is shown. If the dialog turns up in
    // another window, the filter moves along, so that just the current one is held open.
    if (top != this && top != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    render();
}

UpdateLaunchHeader::UpdateLaunchHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateLaunchHeader"));
    setFixedHeight(AppUpdateDialog::kHeaderHeight);
    startedMs_ = TimerSource::current().elapsedMs();
    scheduleFrame();
}

UpdateLaunchHeader::~UpdateLaunchHeader()
{
    stop();
}

// Seconds since the header was created, starting again at 0 after each hour: 3605 seconds give 5.
// A clock that runs backwards gives 0 and not a negative time.
double UpdateLaunchHeader::time() const
{
    const double seconds = double(TimerSource::current().elapsedMs() - startedMs_) / 1000.0;
    return std::fmod(std::max(0.0, seconds), kUpdateHourSeconds);
}

void UpdateLaunchHeader::setColors(QColor accent, bool dark)
{
    // render() passes the colours on every run, so unchanged ones return without a repaint.
    if (accent == accent_ && dark == dark_)
        return;
    accent_ = accent;
    dark_ = dark;
    update();
}

void UpdateLaunchHeader::stop()
{
    running_ = false;
    TimerSource::current().cancel(frameTimer_);
    frameTimer_ = 0;
}

// Each frame asks for a repaint and arms the next timer, so clearing running_ ends the chain. 33
// ms make about 30 frames a second.
void UpdateLaunchHeader::scheduleFrame()
{
    if (!running_)
        return;
    frameTimer_ = TimerSource::current().start(std::chrono::milliseconds(kUpdateFrameMs), this, [this] {
        frameTimer_ = 0;
        update();
        scheduleFrame();
    });
}

void UpdateLaunchHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Until render() has set an accent, an orange stands in for the invalid colour.
    paintLaunch(painter, size(), time(), accent_.isValid() ? accent_ : QColor(0xff, 0xa0, 0x00), dark_);
}

// Draws the scene from its arguments alone, back to front, so the same time gives the same
// picture. All movement comes from sines and remainders of t, with no state carried from frame to
// frame.
void UpdateLaunchHeader::paintLaunch(QPainter &painter, QSizeF size, double t, QColor accent, bool dark)
{
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath clip;
    // The clip reaches 10 pixels below the header, which puts its lower rounded corners out of
    // sight: the top is round and the bottom edge stays straight against the content.
    clip.addRoundedRect(QRectF(0, 0, w, h + 10), 10, 10);
    painter.setClipPath(clip);

    // Background.
    QLinearGradient sky(0, 0, w, h);
    QColor from = dark ? ColorExt::adjustColorLightness(accent, -0.2) : ColorExt::adjustColorLightness(accent, 0.2);
    QColor to = dark ? accent : ColorExt::adjustColorLightness(accent, 0.38);
    from.setAlphaF(dark ? 0.90 : 0.96);
    to.setAlphaF(dark ? 0.74 : 0.94);
    sky.setColorAt(0, from);
    sky.setColorAt(1, to);
    painter.fillRect(QRectF(0, 0, w, h), sky);

    // Stars.
    QColor star(Qt::white);
    star.setAlphaF(0.72);
    painter.setBrush(star);
    for (int i = 0; i < 7; ++i) {
        // Each star pulses between 1.45 and 2.75 pixels; the index shifts speed and phase so that
        // they don't blink together.
        const double r = 2.1 + 0.65 * std::sin((0.7 + 0.04 * i) * t + 1.37 * i);
        painter.drawEllipse(QPointF((0.13 + 0.12 * i) * w, (0.18 + 0.11 * (i % 3)) * h), r, r);
    }

    // The rocket drifts by at most 3.8 pixels sideways and 6.6 up or down. Two sines of unrelated
    // speed keep the path from repeating visibly. Glow, trail and rocket all hang on this point.
    const QPointF centre(w / 2 + 2.4 * std::sin(1.12 * t) + 1.4 * std::sin(0.37 * t),
                         0.39 * h + 4.4 * std::sin(1.03 * t) + 2.2 * std::sin(0.49 * t));

    // Glow.
    QRadialGradient glow(centre + QPointF(0, 12), 77);
    QColor glowColor(Qt::white);
    glowColor.setAlphaF(dark ? 0.12 : 0.22);
    glow.setColorAt(0, glowColor);
    glow.setColorAt(1, Qt::transparent);
    painter.setBrush(glow);
    painter.drawEllipse(centre + QPointF(0, 12), 77, 46);

    // Trail.
    QPainterPath trail;
    const double top = centre.y() + 40;
    const double sway = 4 * std::sin(0.9 * t);
    trail.moveTo(centre.x() - 8, top);
    trail.cubicTo(centre.x() - 20 + sway, top + 40, centre.x() - 50 - sway, h - 20, centre.x() - 62, h + 4);
    trail.lineTo(centre.x() + 62, h + 4);
    trail.cubicTo(centre.x() + 50 + sway, h - 20, centre.x() + 20 - sway, top + 40, centre.x() + 8, top);
    trail.closeSubpath();
    QLinearGradient trailFill(0, top, 0, h);
    QColor exhaust(Qt::white);
    exhaust.setAlphaF(dark ? 0.66 : 0.88);
    trailFill.setColorAt(0, exhaust);
    // The gradient stores the colour as it is at each call, so one variable can supply two stops
    // with different opacity.
    exhaust.setAlphaF(dark ? 0.12 : 0.20);
    trailFill.setColorAt(0.6, exhaust);
    trailFill.setColorAt(1, Qt::transparent);
    painter.setBrush(trailFill);
    painter.drawPath(trail);

    // Gas puffs.
    for (int i = 0; i < 16; ++i) {
        // Each puff loops on its own period, and 0.173 per index staggers the starts. For puff 0
        // at t = 1.2 the phase is 0.5 and the eased value 0.875: it has sunk 61.25 pixels, grown
        // to a radius of 20.25 and faded to half its opacity.
        const double period = 2.4 + 0.26 * (i % 5);
        double phase = std::fmod(t / period + 0.173 * i, 1.0);
        const double eased = 1 - std::pow(1 - phase, 3);
        const double side = (i % 2 == 0 ? -1 : 1) * (9 + 6 * (i % 4)) * eased;
        const double x = w / 2 + (i - 7.5) * 5.8 + side + 3.4 * std::sin(t * 2 + i);
        const double y = 0.58 * h + 70 * eased;
        const double r = 4.5 + 1.8 * (i % 3) + 18 * eased;
        QColor puff(Qt::white);
        puff.setAlphaF((dark ? 0.23 : 0.36) * (1 - phase));
        painter.setBrush(puff);
        painter.drawEllipse(QPointF(x, y), r, r);
    }

    // Clouds.
    const double line = 0.76 * h;
    // Opaque, so that overlapping circles read as one cloud.
    const QColor cloud = dark ? QColor::fromRgbF(0.80, 0.80, 0.85) : QColor(Qt::white);
    QColor shade = ColorExt::adjustColorLightness(accent, 0.3);
    shade.setAlphaF(0.35);
    for (int j = -1; j <= 9; ++j) {
        // The remainder of a negative number is negative in C++, so 3 is added: j = -1 gives 2 and
        // not -1. The three values give base radii of 28, 37 and 46.
        const int m = ((j % 3) + 3) % 3;
        const double radius = 28 + 9 * m + 2 * std::sin(0.62 * t + j);
        // The centres run from -0.22 to 1.18 of the width, so the row of clouds covers both edges
        // while it sways.
        const QPointF at((0.14 * j - 0.08) * w + 3 * std::sin(0.42 * t + j), line + 3 * std::sin(0.55 * t + j));
        painter.setBrush(shade);
        painter.drawEllipse(at + QPointF(0, 10), radius, radius);
        painter.setBrush(cloud);
        painter.drawEllipse(at, radius, radius);
    }
    // Fills the area below the circles' centres, so that no sky shows between them at the bottom.
    painter.fillRect(QRectF(0, line + 8, w, h - line - 8), cloud);

    // Rocket.
    painter.translate(centre);
    // The sum of the sines is in radians while rotate() expects degrees. The tilt stays within
    // 0.033 radians, about 1.9 degrees.
    painter.rotate((0.022 * std::sin(1.07 * t) + 0.011 * std::sin(0.41 * t)) * 180.0 / M_PI);
    // The flame flickers between about 23 and 29 pixels; the gradient uses the same length, so it
    // fades out exactly at the tip.
    const double flame = 26 * (1 + 0.07 * std::sin(3.2 * t) + 0.04 * std::sin(1.7 * t));
    QLinearGradient fire(0, 50, 0, 50 + flame);
    fire.setColorAt(0, Qt::white);
    fire.setColorAt(0.4, QColor(0xff, 0xa0, 0x30));
    fire.setColorAt(1, Qt::transparent);
    QPainterPath flamePath;
    flamePath.moveTo(-10, 50);
    flamePath.quadTo(-6, 50 + flame * 0.6, 0, 50 + flame);
    flamePath.quadTo(6, 50 + flame * 0.6, 10, 50);
    flamePath.closeSubpath();
    painter.setBrush(fire);
    painter.drawPath(flamePath);
    // The sign mirrors one outline to both sides. The right fin is a little darker, like a side
    // turned from the light.
    for (int sideSign : {-1, 1}) {
        QPainterPath fin;
        fin.moveTo(sideSign * 22, 10);
        fin.quadTo(sideSign * 44, 30, sideSign * 40, 56);
        fin.lineTo(sideSign * 20, 42);
        fin.closeSubpath();
        painter.setBrush(sideSign < 0 ? accent : ColorExt::adjustColorLightness(accent, -0.1));
        painter.drawPath(fin);
    }
    QPainterPath body;
    body.moveTo(0, -72);
    body.cubicTo(30, -50, 28, 20, 20, 48);
    body.lineTo(-20, 48);
    body.cubicTo(-28, 20, -30, -50, 0, -72);
    QLinearGradient hull(-28, 0, 28, 0);
    hull.setColorAt(0, Qt::white);
    hull.setColorAt(1, ColorExt::adjustColorLightness(accent, 0.35));
    painter.setBrush(hull);
    QColor highlight(Qt::white);
    highlight.setAlphaF(0.8);
    painter.setPen(QPen(highlight, 1.5));
    painter.drawPath(body);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorExt::adjustColorLightness(accent, -0.15));
    // The band is drawn last at the base, from 42 to 51, and covers the joint where the hull ends
    // at 48 and the flame starts at 50.
    painter.drawRoundedRect(QRectF(-20, 42, 40, 9), 3, 3);
    QColor ring(Qt::white);
    ring.setAlphaF(0.48);
    painter.setBrush(ring);
    painter.drawEllipse(QPointF(0, -33), 12, 12);
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(0, -33), 8.5, 8.5);
    // Takes back the clip, the shift and the rotation, so the caller's painter is left as it was.
    painter.restore();
}

// Shows the dialog and waits until it is closed. Clicking outside and Escape are switched off,
// which leaves the dialog's buttons and the window's own close as the ways out.
QCoro::Task<> showAppUpdateDialog(QWidget *context)
{
    auto *dialog = new AppUpdateDialog;
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    options.backgroundColor = QColor(Qt::transparent);
    const QWidget *window = context ? context->window() : nullptr;
    SizeLimits limits;
    limits.minWidth = AppUpdateDialog::kMinWidth;
    limits.maxWidth = AppUpdateDialog::kMaxWidth;
    // Without a context there is no window to measure, and the height stays unlimited here.
    if (window)
        limits.maxHeight = window->height() * AppUpdateDialog::kMaxHeightShare;
    options.constraints = limits;
    QPointer<AppUpdateDialog> guarded(dialog);
    // The guard is set before the dialog is shown, so no dismissal slips past it. It asks
    // isForceUpdate() anew each time, since the answer can change when the check finishes, and it
    // allows closing once the dialog is gone.
    setZyDialogDismissGuard(dialog,
                            [guarded]() -> QCoro::Task<bool> { co_return !guarded || !guarded->isForceUpdate(); });
    co_await showZyDialog(context, dialog, options);
    // The closed dialog may still exist for a while; stopping the header ends its repaint timer
    // now and not only in the destructor.
    if (guarded)
        guarded->header()->stop();
}

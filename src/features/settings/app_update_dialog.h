#pragma once

#include "features/settings/desktop_app_update_service.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class MarkdownView;
class UpdateLaunchHeader;

enum class UpdatePhase { checking, available, noUpdate, downloading, downloaded, error };

// The desktop update: checks as soon as it opens, shows the new version's
// notes, downloads the installer with progress, shows it in its folder and
// then ends the application so that the user can install it.
class AppUpdateDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 208;
    static constexpr int kMinWidth = 360;
    static constexpr int kMaxWidth = 420;
    static constexpr double kMaxHeightShare = 0.86;

    // How the process ends ("退出应用", after the installer was shown); tests
    // replace it. Empty: the application's event loop ends with the code.
    using ExitFunction = std::function<void(int code)>;
    static void setExitFunction(ExitFunction exit);
    static void exitApplication(int code);

    // Without `service` the dialog makes its own.
    explicit AppUpdateDialog(std::unique_ptr<DesktopAppUpdateService> service = nullptr, QWidget *parent = nullptr);
    ~AppUpdateDialog() override;

    UpdatePhase phase() const { return phase_; }
    std::optional<DesktopUpdateInfo> info() const { return info_; }
    double progress() const { return progress_; }
    QString titleText() const;
    QString subtitleText() const;
    // The numbered lines, or the notes' Markdown text while a version is offered.
    QStringList bodyLines() const;
    QString notesMarkdown() const;
    bool isForceUpdate() const;
    DesktopAppUpdateService &service() { return *service_; }

    // The notes' greatest height for the height the text area may take.
    static int notesScrollMaxHeight(double available);

    QCoro::Task<> checkUpdate();
    QCoro::Task<> downloadUpdate();
    void cancelDownload();
    QCoro::Task<> openInstaller();

    // The bottom buttons as shown: left and right, or the one primary button.
    QPushButton *leftButton() const { return left_; }
    QPushButton *rightButton() const { return right_; }
    QPushButton *primaryButton() const { return primary_; }
    UpdateLaunchHeader *header() const { return header_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setPhase(UpdatePhase phase);
    void render();
    void closeSelf();
    void failWith(const QString &tag, const std::exception &error);
    QColor accent() const;

    std::unique_ptr<DesktopAppUpdateService> service_;
    UpdatePhase phase_ = UpdatePhase::checking;
    std::optional<DesktopUpdateInfo> info_;
    std::optional<QString> downloadedFile_;
    std::optional<QString> errorText_;
    double progress_ = 0;
    bool cancelRequested_ = false;
    bool closed_ = false;
    QPointer<QWidget> watchedWindow_;

    UpdateLaunchHeader *header_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
    QWidget *bar_ = nullptr;
    QWidget *buttons_ = nullptr;
    QPushButton *left_ = nullptr;
    QPushButton *right_ = nullptr;
    QPushButton *primary_ = nullptr;
};

// The rocket over the clouds at the top of the update dialog, moved by the
// timer source one unit a second, starting again after an hour.
class UpdateLaunchHeader : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateLaunchHeader(QWidget *parent = nullptr);
    ~UpdateLaunchHeader() override;

    // Seconds since the header started, modulo an hour.
    double time() const;
    void setColors(QColor accent, bool dark);
    void stop();

    static void paintLaunch(QPainter &painter, QSizeF size, double time, QColor accent, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleFrame();

    qint64 startedMs_ = 0;
    quint64 frameTimer_ = 0;
    bool running_ = true;
    QColor accent_;
    bool dark_ = false;
};

// Opens the update dialog over the window of `context`; completes when it closes.
QCoro::Task<> showAppUpdateDialog(QWidget *context);

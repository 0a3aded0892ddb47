#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

class VideoPlayerView;
class QStackedLayout;

// One tutorial video in a dialog that a click outside closes: it loops
// until then; Space plays and pauses.
class VideoPlayerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFailureToastDelayMs = 200;

    explicit VideoPlayerPage(const QString &source, QWidget *parent = nullptr);

    // Completes when the dialog closes.
    static QCoro::Task<> show(QWidget *context, QString source);

    // "assets/…" plays the packaged file, anything else the web address.
    static QUrl sourceUrl(const QString &source);

    bool hasFailed() const { return failed_; }
    bool isLoaded() const { return loaded_; }
    VideoPlayerView *player() const { return player_; }
    QWidget *playButton() const { return playButton_; }
    void togglePlay();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onLoaded();

    bool failed_ = false;
    bool loaded_ = false;
    VideoPlayerView *player_ = nullptr;
    QWidget *spinner_ = nullptr;
    QWidget *playButton_ = nullptr;
    QStackedLayout *stack_;
};

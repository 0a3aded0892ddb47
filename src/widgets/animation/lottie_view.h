#pragma once

#include <QCoro/QCoroTask>

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <memory>

class LottieData;

// Plays a vector animation in a loop, fitted into the widget (aligned to
// the top centre). Until it has a playable animation it draws nothing.
// Frames are drawn off the interface thread, one at a time; a frame that
// takes longer than kFrameBudgetMs drops the animation (logged), so a
// hostile animation never holds the page.
class LottieView : public QWidget
{
    Q_OBJECT
public:
    explicit LottieView(const QSize &size, QWidget *parent = nullptr);
    ~LottieView() override;

    // A packaged animation ("assets/images/printing.json").
    bool loadAsset(const QString &asset);
    // An animation from the server: https only, at most the data's size
    // cap, else nothing is drawn.
    QCoro::Task<bool> loadAddress(QUrl address);
    static bool isAcceptedAddress(const QUrl &address);
    bool setData(const QByteArray &json);

    bool isLoaded() const { return data_ != nullptr; }
    int frame() const { return frame_; }
    // Moves on one frame, as its timer does.
    void advance();

    QSize sizeHint() const override { return size_; }

    static constexpr int kFrameBudgetMs = 500;
    // The last frame drawn off the thread, and whether one is being drawn.
    const QImage &shownFrame() const { return shownFrame_; }
    int shownFrameIndex() const { return shownIndex_; }
    bool isRendering() const { return rendering_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Rendered
    {
        QImage image;
        qint64 elapsedMs = 0;
    };

    void schedule();
    void requestFrame(int frame, const QSize &pixels);
    void onRendered(quint64 generation, int frame, const QSize &pixels, const Rendered &rendered);
    void drop(const QString &reason);

    QSize size_;
    std::shared_ptr<const LottieData> data_;
    int frame_ = 0;
    quint64 timer_ = 0;
    quint64 watchdog_ = 0;
    // Renders of an earlier animation (or of one dropped) are ignored.
    quint64 generation_ = 0;
    bool rendering_ = false;
    QImage shownFrame_;
    int shownIndex_ = -1;
    QSize shownPixels_;
};

#pragma once

#include <QCoro/QCoroTask>

#include <QUrl>
#include <QWidget>

#include <memory>

class LottieData;

// Plays a vector animation in a loop, fitted into the widget (aligned to
// the top centre). Until it has a playable animation it draws nothing.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void schedule();

    QSize size_;
    std::unique_ptr<LottieData> data_;
    int frame_ = 0;
    quint64 timer_ = 0;
};

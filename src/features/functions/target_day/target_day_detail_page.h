#pragma once

#include "core/db/beans/target_day_bean.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CaptureController;
class CarouselView;
class PageDots;
class QSlider;
class FlipCard;
class TargetDayFaceView;
class BigDaysCard;

// The target days one at a time in a carousel, starting at the tapped one:
// share a day's card as a picture, its big days on the back of the card, its
// picture, dimming and blur, editing and deleting it.
class TargetDayDetailPage : public QWidget
{
    Q_OBJECT
public:
    TargetDayDetailPage(TargetDayBean day, std::optional<QList<TargetDayBean>> days, std::function<void()> onClose,
                        QWidget *parent = nullptr);
    ~TargetDayDetailPage() override;

    // Opens the page as a page or a dialog, keyed by the day's id.
    static QCoro::Task<> show(QWidget *context, TargetDayBean day,
                              std::optional<QList<TargetDayBean>> days = std::nullopt);

    static constexpr const char *kOpacityDebounceKey = "opacity_slider";
    static constexpr const char *kBlurDebounceKey = "blur_slider";

    const QList<TargetDayBean> &days() const { return days_; }
    int currentIndex() const { return current_; }
    std::optional<TargetDayBean> currentDay() const;
    bool optionsShown() const { return optionsShown_; }
    bool isFlipped() const;
    CarouselView *carousel() const { return carousel_; }
    PageDots *dots() const { return dots_; }
    QSlider *opacitySlider() const { return opacitySlider_; }
    QSlider *blurSlider() const { return blurSlider_; }
    TargetDayFaceView *faceOf(qint64 targetId) const;

    void moveTo(int index);
    void toggleOptions();
    void flip();
    // Slider moves, in the sliders' units (0..0.7 and 0..8).
    void onOpacityChanged(double opacity);
    void onBlurChanged(double blur);
    QCoro::Task<> onShareBtn();
    QCoro::Task<> onBackgroundImageTap();
    QCoro::Task<> onEdit();
    QCoro::Task<> onDelete();
    // The delete after its confirmation.
    void deleteCurrent();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncFromWidget(const TargetDayBean &first);
    void rebuildPages();
    void setOptionsShown(bool shown);
    void refreshOptions();
    // The back is kept for the day in view while it shows, or before it turns in.
    void refreshBack(bool beforeTurn = false);
    void replaceDay(const TargetDayBean &day);

    QList<TargetDayBean> days_;
    std::optional<QList<TargetDayBean>> given_;
    int current_ = 0;
    bool optionsShown_ = false;
    std::optional<double> editedOpacity_;
    std::optional<double> editedBlur_;
    bool sharing_ = false;
    std::function<void()> onClose_;
    QHash<qint64, CaptureController *> captureKeys_;
    QHash<qint64, TargetDayFaceView *> faces_;
    QList<std::shared_ptr<QObject>> followers_;
    CarouselView *carousel_ = nullptr;
    PageDots *dots_ = nullptr;
    FlipCard *flipCard_ = nullptr;
    QWidget *backSide_ = nullptr;
    QWidget *options_ = nullptr;
    QSlider *opacitySlider_ = nullptr;
    QSlider *blurSlider_ = nullptr;
};

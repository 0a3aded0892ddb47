#pragma once

#include "core/beans/profile/app_setting.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CaptureController;
class CarouselView;
class TextController;
class ZyTextField;
class ThemeShareEditController;
class ZyBottomActions;

// How the theme frame dresses a previewed page: the theme's tint over a copy
// of the profile's appearance, and the add button the navigation would show.
struct ThemeShareFrameStyle
{
    QColor tint;
    bool showsAddButton = true;
    // Docked small in the middle of the bottom edge, else floating at the
    // bottom right.
    bool docksAddButton = false;
    // The packaged add picture (floatAdd on), else a plus icon.
    bool addButtonPicture = true;
    QColor addIconColor;
    // The title bar: its fill, its icons and title, its elevation.
    QColor titleBarColor;
    QColor titleBarForeground;
    int titleBarElevation = 0;
    QColor secondary;

    // `appSetting`: the profile's appearance now; `settings`: the theme's
    // map; `currentPrimary`: the primary colour of the theme in use now.
    static ThemeShareFrameStyle of(const AppSetting &appSetting, const nlohmann::ordered_json &settings,
                                   const QColor &currentPrimary);
};

// A preview page laid out at the window's width by 16/9 of it and drawn
// shrunk into its slide, so that it looks as the real page would at full
// width. The slide takes no input.
class ThemeSharePreviewSlide : public QWidget
{
    Q_OBJECT
public:
    // `content` is laid out off screen; the slide takes it. `card`: the
    // slide draws its own rounded card around the content.
    ThemeSharePreviewSlide(QWidget *content, bool card, QWidget *parent = nullptr);
    ~ThemeSharePreviewSlide() override;

    static constexpr double kRadius = 16;
    static constexpr int kBottomSpace = 8;

    QWidget *content() const { return content_; }
    // The full-width box the content is laid out in, for `windowWidth`.
    static QSize contentSize(int windowWidth);
    double scale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutContent();
    int windowWidth() const;

    QPointer<QWidget> content_;
    bool card_;
};

// The last step of composing a theme: its previews (home, covers, and the
// calendar when the theme carries calendar settings) in a carousel, a
// description when sharing, and the button that captures the previews and
// hands them to the edit controller.
class ThemeShareCreatePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDescriptionMaxLength = 500;

    explicit ThemeShareCreatePage(ThemeShareEditController *controller, QWidget *parent = nullptr);
    ~ThemeShareCreatePage() override;

    // Opens the page as a dialog without header: true when shared or
    // saved, false when the controller refused, none when closed or failed.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, ThemeShareEditController *controller);

    // The covers preview's demo views, each given the theme's settings (its
    // covers and colours) and the scale it is drawn at; the theme pages
    // install the real ones at start.
    struct DemoViews
    {
        using Builder = std::function<QWidget *(const nlohmann::ordered_json &settings, double scale)>;
        Builder userCenter;
        Builder cash;
        Builder saving;
    };
    static DemoViews &demoViews();

    ThemeShareEditController *controller() const;
    CarouselView *carousel() const { return carousel_; }
    QList<ThemeSharePreviewSlide *> slides() const { return slides_; }
    CaptureController *homeCapture() const { return homeCapture_; }
    CaptureController *coversCapture() const { return coversCapture_; }
    CaptureController *calendarCapture() const { return calendarCapture_; }
    // None when saving locally.
    ZyTextField *descriptionField() const { return description_; }
    TextController *descriptionController() const { return descriptionText_; }
    QWidget *shareTipButton() const { return shareTip_; }
    ZyBottomActions *actions() const { return actions_; }
    QWidget *backButton() const { return back_; }
    // The previewed pages as built: the home page, the calendar page (none
    // without calendar settings).
    QWidget *homePage() const { return homePage_; }
    QWidget *calendarPage() const { return calendarPage_; }
    // Whether the calendar preview wears the theme frame.
    bool calendarFramed() const { return calendarFramed_; }

    // The bottom button: captures every preview and shares or saves.
    QCoro::Task<> onShareTap();
    // One preview as a JPEG picture; throws "截图失败" when the capture
    // yields nothing.
    QCoro::Task<QByteArray> capture(CaptureController *controller);
    QCoro::Task<> showShareTip();

    // Wraps a page in the theme frame.
    QWidget *packageWithScaffold(QWidget *page);

protected:
    // A press outside the text field takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildCovers();
    QWidget *buildBottom();

    QPointer<ThemeShareEditController> controller_;
    CaptureController *homeCapture_;
    CaptureController *coversCapture_;
    CaptureController *calendarCapture_;
    CarouselView *carousel_ = nullptr;
    QList<ThemeSharePreviewSlide *> slides_;
    TextController *descriptionText_;
    ZyTextField *description_ = nullptr;
    QWidget *shareTip_ = nullptr;
    ZyBottomActions *actions_ = nullptr;
    QWidget *back_ = nullptr;
    QWidget *homePage_ = nullptr;
    QWidget *calendarPage_ = nullptr;
    bool calendarFramed_ = false;
    bool busy_ = false;
};

/*
 * Shows target days as swipeable faces on the front of a flip card, with the big days of the day
 * in view on its back. days_ and current_ are the shared state: the carousel's signal moves
 * current_, and sliders, dots and back are then refreshed from it. Slider moves show on the face
 * at once and are stored a second later. Rows arriving from the database go to the faces, not to
 * days_, so code that needs the newest form asks the face or the manager. Steps that wait for a
 * dialog, an upload or a capture hold a QPointer and check it before touching the page again.
 */
#include "features/functions/target_day/target_day_detail_page.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/keyed_timers.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/functions/target_day/big_days_card.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "features/functions/target_day/target_day_face_view.h"
#include "platform/pimo_share_util.h"
#include "widgets/asset_picture.h"
#include "widgets/capture_widget.h"
#include "widgets/carousel_view.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/flip_card.h"
#include "widgets/page_dots.h"
#include "widgets/picker_image.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_text_button.h"

#include <QCoro/QCoroTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

namespace {

// The page follows the day it shows now: swiping to another day, or
// deleting the shown one here, hands the watch on.
void watchShownDay(QWidget *page, const std::optional<TargetDayBean> &day)
{
    if (day)
        RecordPresenceWatch::attach(
            page, {QStringLiteral("target_day"), QStringLiteral("targetId"), day->targetId.value_or(0)});
}

// The stored form of a day the page changed a moment ago, unless the day is
// gone by now: a late write must not bring a deleted day back.
std::optional<TargetDayBean> storedNow(const TargetDayBean &moved)
{
    // Callers copy just the field they changed onto this fresh row, so changes made to its other
    // fields in the meantime survive the late write.
    std::optional<TargetDayBean> latest = TargetDayManager::instance().targetDayOf(moved.targetId.value_or(0));
    if (!latest)
        logInfo(QStringLiteral("target day %1 went before its change was stored").arg(moved.targetId.value_or(0)),
                QStringLiteral("TargetDayDetail"));
    return latest;
}

// Slider steps, not stored values: opacity is steps / 100 (0 to 0.7) and blur is steps / 10 (0 to
// 8). The connections in the constructor and the clamps in refreshOptions() rely on the same
// ranges, so change them together.
constexpr int kOpacitySteps = 70;
constexpr int kBlurSteps = 80;

// A white button with a thin outline and round ends, text or icon only.
ZyTextButton *targetDayOutlineButton(const QString &text, AppIcon icon, std::function<void()> onTap, const QString &name)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    // Without text the glyph of 24 plus 6 on either side gives the fixed width of 36, the same as
    // the height, which makes the button round.
    row->setContentsMargins(text.isEmpty() ? 6 : 15, 0, text.isEmpty() ? 6 : 15, 0);
    row->setSpacing(4);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, text.isEmpty() ? 24 : 18, Qt::white));
    row->addWidget(glyph);
    if (!text.isEmpty()) {
        auto *label = new QLabel(text);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        row->addWidget(label);
    }
    box->setFixedHeight(36);
    if (text.isEmpty())
        box->setFixedWidth(36);
    // The selector by object name keeps the border on the box; the labels inside would otherwise
    // get one of their own. It matches the name set on the next line. The radius is half the
    // height of 36.
    box->setStyleSheet(QStringLiteral("QWidget#outline { border: 1px solid rgba(255,255,255,0.8); border-radius: 18px; }"));
    box->setObjectName(QStringLiteral("outline"));
    auto *button = new ZyTextButton(box, std::move(onTap));
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// Builds the fixed parts first and fills them last: syncFromWidget() at the end reaches the
// carousel, the dots, both sliders and the back side, so they must exist by then.
TargetDayDetailPage::TargetDayDetailPage(TargetDayBean day, std::optional<QList<TargetDayBean>> days,
                                         std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , given_(std::move(days))
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("TargetDayDetailPage"));
    // Lets the page take the keyboard focus, which the arrow and Escape handling in
    // keyPressEvent() depends on.
    setFocusPolicy(Qt::StrongFocus);
    // The button callbacks hold this guarded pointer, so a tap that comes after the page has gone
    // does nothing.
    QPointer<TargetDayDetailPage> self(this);

    // The transparent bar over the picture: back, title, delete and edit, all white.
    DetailFrame::OwnBar bar;
    bar.title = translate(QStringLiteral("纪念日"));
    bar.ink = QColor(Qt::white);
    bar.backKey = QStringLiteral("targetDayBack");
    bar.onBack = [self] {
        if (self && self->onClose_)
            self->onClose_();
    };
    bar.actions = {
        {AppIcon::deleteOutline, QStringLiteral("targetDayDelete"), QStringLiteral("删除"),
         [self] {
             if (self) {
                 // The coroutine starts with the call and runs on after the local task object is
                 // gone, so the tap handler returns while the dialog is still open.
                 QCoro::Task<> asking = self->onDelete();
                 Q_UNUSED(asking);
             }
         }},
        {AppIcon::edit, QStringLiteral("targetDayEdit"), QStringLiteral("修改纪念日"),
         [self] {
             if (self) {
                 QCoro::Task<> editing = self->onEdit();
                 Q_UNUSED(editing);
             }
         }},
    };
    QVBoxLayout *column = DetailFrame::mountBare(this, &bar, QMargins(0, 0, 0, 20), 10);

    // The flip card: the carousel and its buttons in front, the big days behind.
    auto *front = new QWidget;
    auto *frontColumn = new QVBoxLayout(front);
    frontColumn->setContentsMargins(0, 0, 0, 0);
    frontColumn->setSpacing(16);
    carousel_ = new CarouselView(CarouselView::Options {});
    carousel_->setObjectName(QStringLiteral("targetDayCarousel"));
    connect(carousel_, &CarouselView::currentChanged, this, [this](int index) {
        // Goes first, because what follows reads the day through currentDay().
        current_ = index;
        watchShownDay(this, currentDay());
        // The edited values belong to the day being left. Kept, they would override the next day's
        // own values in refreshOptions() and on its face.
        editedOpacity_.reset();
        editedBlur_.reset();
        for (TargetDayFaceView *face : std::as_const(faces_))
            face->setEdited(std::nullopt, std::nullopt);
        // The dots are created further down, after this connection.
        if (dots_)
            dots_->setCurrent(index);
        refreshOptions();
        refreshBack();
    });
    frontColumn->addWidget(carousel_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch(1);
    buttons->addWidget(targetDayOutlineButton(translate(QStringLiteral("分享")), AppIcon::share, [self] {
        if (self) {
            QCoro::Task<> sharing = self->onShareBtn();
            Q_UNUSED(sharing);
        }
    }, QStringLiteral("targetDayShare")));
    buttons->addWidget(targetDayOutlineButton(translate(QStringLiteral("大日子")), AppIcon::event, [self] {
        if (self)
            self->flip();
    }, QStringLiteral("targetDayBigDays")));
    buttons->addWidget(targetDayOutlineButton(QString(), AppIcon::image, [self] {
        if (self) {
            QCoro::Task<> picking = self->onBackgroundImageTap();
            Q_UNUSED(picking);
        }
    }, QStringLiteral("targetDayPicture")));
    buttons->addWidget(targetDayOutlineButton(QString(), AppIcon::tune, [self] {
        if (self)
            self->toggleOptions();
    }, QStringLiteral("targetDayOptions")));
    buttons->addStretch(1);
    frontColumn->addLayout(buttons);
    // Holds just the return button at first; refreshBack() puts the big days card above it when
    // the back is needed.
    backSide_ = new QWidget;
    auto *backColumn = new QVBoxLayout(backSide_);
    backColumn->setContentsMargins(0, 20, 0, 0);
    auto *backButton = targetDayOutlineButton(translate(QStringLiteral("返回")), AppIcon::arrowBack, [self] {
        if (self)
            self->flip();
    }, QStringLiteral("targetDayFlipBack"));
    backColumn->addWidget(backButton, 0, Qt::AlignHCenter);
    flipCard_ = new FlipCard(front, backSide_, 500);
    column->addWidget(flipCard_, 1);

    // The count and the current dot are set by rebuildPages().
    dots_ = new PageDots(0);
    column->addWidget(dots_, 0, Qt::AlignHCenter);

    // The dimming and blur panel over the lower part of the page.
    options_ = new QWidget(this);
    options_->setObjectName(QStringLiteral("targetDayOptionsPanel"));
    options_->setStyleSheet(QStringLiteral("#targetDayOptionsPanel { background: rgba(0,0,0,115); border-radius: 10px; }"));
    options_->setAttribute(Qt::WA_StyledBackground);
    auto *optionsColumn = new QVBoxLayout(options_);
    optionsColumn->setContentsMargins(15, 10, 15, 10);
    const QColor primary = ZyContextExtensions::tintColor(this);
    QColor inactive = primary;
    inactive.setAlphaF(0.3);
    // The colours are written with their alpha; the plain form of name() would drop it and draw
    // the unfilled part of the groove as strong as the filled one.
    const QString sliderStyle
        = QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
                         "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                         "QSlider::handle:horizontal { background: %1; width: 16px; margin: -6px 0; border-radius: 8px; }")
              .arg(primary.name(QColor::HexArgb), inactive.name(QColor::HexArgb));
    // Sliders work in whole steps from 0, and the connections below divide them into stored units:
    // step 35 is opacity 0.35, step 25 is blur 2.5.
    const auto sliderRow = [&](AppIcon icon, int steps, const QString &name) {
        auto *row = new QHBoxLayout;
        auto *glyph = new QLabel;
        glyph->setPixmap(AppIcons::pixmap(icon, 20, Qt::white));
        row->addWidget(glyph);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(name);
        slider->setRange(0, steps);
        slider->setStyleSheet(sliderStyle);
        row->addWidget(slider, 1);
        optionsColumn->addLayout(row);
        return slider;
    };
    opacitySlider_ = sliderRow(AppIcon::lightMode, kOpacitySteps, QStringLiteral("targetDayOpacity"));
    blurSlider_ = sliderRow(AppIcon::blurOn, kBlurSteps, QStringLiteral("targetDayBlur"));
    opacitySlider_->setAccessibleName(translate(QStringLiteral("背景图")));
    connect(opacitySlider_, &QSlider::valueChanged, this, [this](int value) {
        if (opacitySlider_->signalsBlocked())
            return;
        onOpacityChanged(value / 100.0);
    });
    connect(blurSlider_, &QSlider::valueChanged, this, [this](int value) { onBlurChanged(value / 10.0); });
    options_->hide();

    syncFromWidget(day);
}

TargetDayDetailPage::~TargetDayDetailPage() = default;

QCoro::Task<> TargetDayDetailPage::show(QWidget *context, TargetDayBean day, std::optional<QList<TargetDayBean>> days)
{
    // The builder keeps its own copies of the day and the list. The close function it is given
    // becomes onClose_, which the back button, Escape and the deletion of the last day call.
    ResponsivePushPageBuilder builder = [day, days](int, bool, std::function<void()> close) -> QWidget * {
        auto *page = new TargetDayDetailPage(day, days, std::move(close));
        page->setProperty("pageKey", QStringLiteral("target-day-%1").arg(day.targetId.value_or(0)));
        return page;
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false, std::nullopt, std::nullopt);
}

// Gives a copy, or nothing when the list is empty or the index lies outside it. The copy holds
// slider moves that are not stored yet, but not the changes the row streams bring to the faces.
std::optional<TargetDayBean> TargetDayDetailPage::currentDay() const
{
    if (current_ < 0 || current_ >= days_.size())
        return std::nullopt;
    return days_.at(current_);
}

bool TargetDayDetailPage::isFlipped() const
{
    return !flipCard_->isFront();
}

// Null when no face was built for the id. rebuildPages() replaces the faces, so look one up when
// it is needed instead of storing the pointer.
TargetDayFaceView *TargetDayDetailPage::faceOf(qint64 targetId) const
{
    return faces_.value(targetId, nullptr);
}

void TargetDayDetailPage::syncFromWidget(const TargetDayBean &first)
{
    // A list given by the caller wins over the manager's own. If the wanted day is not in it, the
    // first day is shown.
    days_ = given_ ? *given_ : TargetDayManager::instance().targetDays().get();
    current_ = 0;
    for (qsizetype index = 0; index < days_.size(); ++index) {
        if (days_[index].targetId == first.targetId) {
            current_ = int(index);
            break;
        }
    }
    watchShownDay(this, currentDay());
    rebuildPages();
}

// Makes a new face for each day in days_ and starts the carousel at current_, so both must be up
// to date before the call. Capture controllers are kept by id and reused, as they belong to the
// page and not to a face.
void TargetDayDetailPage::rebuildPages()
{
    faces_.clear();
    QList<QWidget *> pages;
    for (const TargetDayBean &day : std::as_const(days_)) {
        const qint64 id = day.targetId.value_or(0);
        auto *face = new TargetDayFaceView(day);
        // The face takes no mouse events; presses go on to the widgets beneath it.
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        faces_.insert(id, face);
        CaptureController *key = captureKeys_.value(id, nullptr);
        if (!key) {
            key = new CaptureController(this);
            captureKeys_.insert(id, key);
        }
        auto *region = new CaptureWidget(face, key);
        // The page follows its row; the day given shows until it arrives.
        if (id > 0) {
            std::unique_ptr<WatchedQuery<std::optional<TargetDayBean>>> query
                = TargetDayManager::instance().targetDayOfStream(id);
            // The region becomes the owner before release() gives up the pointer, so the query
            // goes together with the page it feeds.
            query->setParent(region);
            QPointer<TargetDayFaceView> guard(face);
            query.release()->listen(region, [this, guard](const std::optional<TargetDayBean> &row) {
                // An empty row changes nothing: the face keeps the day it last showed.
                if (!guard || !row)
                    return;
                TargetDayBean shown = *row;
                guard->setDay(shown);
                // The back shows one day, so rows of other days must not redraw it. The face is
                // set first because refreshBack() reads the day from it.
                if (const std::optional<TargetDayBean> current = currentDay(); current && current->targetId == row->targetId)
                    refreshBack();
            });
        }
        pages.append(region);
    }
    carousel_->setPages(pages, current_);
    dots_->setCount(int(days_.size()));
    dots_->setCurrent(current_);
    dots_->setVisible(days_.size() > 1);
    QPointer<TargetDayDetailPage> self(this);
    // Sets the index once more after control is back in the event loop, if the page is visible by
    // then. It reads current_ at that time, so a change made in between counts.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->carousel_->setCurrentIndex(self->current_, false);
    });
    refreshOptions();
    refreshBack();
}

// Leaves current_ alone; it follows through the carousel's currentChanged handler, as after a
// swipe.
void TargetDayDetailPage::moveTo(int index)
{
    carousel_->setCurrentIndex(index, false);
}

void TargetDayDetailPage::setOptionsShown(bool shown)
{
    // Without a day there is nothing to adjust, so the panel stays hidden even when asked for.
    optionsShown_ = shown && currentDay().has_value();
    options_->setVisible(optionsShown_);
    if (optionsShown_) {
        options_->raise();
        refreshOptions();
        // Places the panel for its present size hint; the null event tells resizeEvent() that the
        // page itself did not change size.
        resizeEvent(nullptr);
    }
}

void TargetDayDetailPage::toggleOptions()
{
    setOptionsShown(!optionsShown_);
}

void TargetDayDetailPage::flip()
{
    setOptionsShown(false);
    // The back is drawn for the day in view before the card turns to it.
    if (!isFlipped())
        refreshBack(true);
    flipCard_->toggle();
}

void TargetDayDetailPage::refreshOptions()
{
    const std::optional<TargetDayBean> day = currentDay();
    // A value being edited comes before the day's own; a day without one counts as 0.
    const double opacity = editedOpacity_.value_or(day ? day->opacity.value_or(0) : 0);
    const double blur = editedBlur_.value_or(day ? day->blur.value_or(0) : 0);
    // setValue() would otherwise run the change handlers, which write to the day and schedule a
    // store although nobody moved a slider.
    const QSignalBlocker blockOpacity(opacitySlider_);
    const QSignalBlocker blockBlur(blurSlider_);
    // Rounding matters, as 0.29 * 100 is slightly below 29 in floating point and a plain cast
    // would give 28. A stored value beyond the range just puts the slider at its end; the stored
    // value stays.
    opacitySlider_->setValue(int(std::lround(std::clamp(opacity, 0.0, 0.7) * 100)));
    blurSlider_->setValue(int(std::lround(std::clamp(blur, 0.0, 8.0) * 10)));
}

// Keeps at most one card: it is created on the first turn, given the new day after that, and
// removed when no day is left. While the front shows, the call does nothing unless `beforeTurn` is
// set.
void TargetDayDetailPage::refreshBack(bool beforeTurn)
{
    BigDaysCard *card = backSide_->findChild<BigDaysCard *>();
    const std::optional<TargetDayBean> day = currentDay();
    if (!day) {
        if (card)
            card->deleteLater();
        return;
    }
    // The back is built when it shows, for the day in view.
    if (!isFlipped() && !beforeTurn)
        return;
    TargetDayBean shown = *day;
    // The face may hold a newer row than days_, since the row streams update just the faces.
    if (TargetDayFaceView *face = faceOf(day->targetId.value_or(0)); face && face->day())
        shown = *face->day();
    if (card) {
        card->setDay(shown);
        return;
    }
    auto *layout = static_cast<QVBoxLayout *>(backSide_->layout());
    // Index 0 puts the card above the return button, and the stretch gives it the remaining
    // height.
    layout->insertWidget(0, new BigDaysCard(shown), 1);
}

void TargetDayDetailPage::onOpacityChanged(double opacity)
{
    if (current_ < 0 || current_ >= days_.size())
        return;
    // Goes into days_ as well, so that the sliders find the value again when the user swipes away
    // and back before the store has run.
    days_[current_].opacity = opacity;
    editedOpacity_ = opacity;
    // The timer gets a copy of the day and no pointer to the page, so the value is stored even if
    // the page closes within the second.
    const TargetDayBean moved = days_[current_];
    if (TargetDayFaceView *face = faceOf(moved.targetId.value_or(0)))
        face->setEdited(editedOpacity_, editedBlur_);
    // The day that was moved is stored, even after a swipe to another one.
    KeyedTimers::debounce(QString::fromLatin1(kOpacityDebounceKey), std::chrono::seconds(1), [moved] {
        std::optional<TargetDayBean> stored = storedNow(moved);
        if (!stored)
            return;
        // Just this field is copied. With blur moved in the same second, writing the whole copy
        // would put back an older blur.
        stored->opacity = moved.opacity;
        TargetDayManager::instance().updateTargetDay(*stored);
    });
}

void TargetDayDetailPage::onBlurChanged(double blur)
{
    if (current_ < 0 || current_ >= days_.size())
        return;
    days_[current_].blur = blur;
    editedBlur_ = blur;
    const TargetDayBean moved = days_[current_];
    if (TargetDayFaceView *face = faceOf(moved.targetId.value_or(0)))
        face->setEdited(editedOpacity_, editedBlur_);
    // Has its own key, so a pending opacity store and a pending blur store do not replace each
    // other.
    KeyedTimers::debounce(QString::fromLatin1(kBlurDebounceKey), std::chrono::seconds(1), [moved] {
        std::optional<TargetDayBean> stored = storedNow(moved);
        if (!stored)
            return;
        stored->blur = moved.blur;
        TargetDayManager::instance().updateTargetDay(*stored);
    });
}

QCoro::Task<> TargetDayDetailPage::onShareBtn()
{
    QPointer<TargetDayDetailPage> self(this);
    setOptionsShown(false);
    const std::optional<TargetDayBean> day = currentDay();
    if (!day)
        co_return;
    CaptureController *key = captureKeys_.value(day->targetId.value_or(0), nullptr);
    TargetDayFaceView *face = faceOf(day->targetId.value_or(0));
    // Both are needed: the controller takes the picture and the face switches to its sharing look.
    if (!key || !face)
        co_return;
    sharing_ = true;
    face->setSharing(true);
    LoadingGuard loading;
    // The sharing look is drawn before the capture.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    // The page can close during the wait, so this check comes before any member is used again.
    if (!self) {
        loading.hide();
        co_return;
    }
    QByteArray png;
    try {
        png = key->capture(devicePixelRatioF());
    } catch (const std::exception &error) {
        // A failed capture leaves png empty. The code goes on, so the face gets its normal look
        // back before the failure is reported.
        logError(QStringLiteral("capturing the target day failed"), error);
    }
    if (face)
        face->setSharing(false);
    sharing_ = false;
    if (png.isEmpty()) {
        loading.hide();
        showToast(translate(QStringLiteral("分享失败")));
        co_return;
    }
    // Just the folder of the generated path is used; the file itself is named after the current
    // time in milliseconds.
    const QString folder = QFileInfo(FileUtil::generateCacheFilePath(QStringLiteral("png"))).absolutePath();
    const QString path = QDir(folder).filePath(QString::number(Clock::now().toMSecsSinceEpoch()) + QStringLiteral(".png"));
    QFile file(path);
    // A short write counts as a failure too, so that no cut-off picture is shared.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
        loading.hide();
        showToast(translate(QStringLiteral("分享失败")));
        co_return;
    }
    // Closing writes out what is still buffered before the file is handed to the share call.
    file.close();
    loading.hide();
    ShareRequest request;
    request.files = {path};
    request.origin = QRect(mapToGlobal(QPoint(0, 0)), size());
    co_await PimoShareUtil::share(request);
}

QCoro::Task<> TargetDayDetailPage::onBackgroundImageTap()
{
    QPointer<TargetDayDetailPage> self(this);
    setOptionsShown(false);
    if (!currentDay())
        co_return;
    // The id is kept from before the picker opens, so the picture goes to the day it was chosen
    // for and not to whichever is in view afterwards.
    const qint64 targetId = currentDay()->targetId.value_or(0);
    PickerImageOptions options;
    options.cropAspectRatio = 1.0;
    options.maxWidth = 2000;
    options.maxHeight = 2000;
    const std::optional<QString> picked = co_await pickerImage(this, options);
    if (!self || !picked || picked->isEmpty())
        co_return;
    // The manager's row is preferred because it may be newer than the list; the entry in days_
    // serves when the manager has none.
    std::optional<TargetDayBean> day = TargetDayManager::instance().targetDayOf(targetId);
    if (!day) {
        for (const TargetDayBean &entry : std::as_const(days_))
            if (entry.targetId == targetId)
                day = entry;
    }
    if (!day)
        co_return;
    // Remembers the old picture, which is needed for the cleanup after `day` has been given the
    // new one.
    const TargetDayBean before = *day;
    bool replaced = false;
    // A web address is stored as it is, one of the app's own files is compressed and uploaded
    // first, and anything else is turned down. After this point no member is used until `self` is
    // checked again, so an upload is still stored when the page closes meanwhile.
    if (picked->startsWith(QLatin1String("https:/"))) {
        day->backgroundUri = *picked;
        replaced = true;
    } else if (OwnImageFiles::isOwn(*picked)) {
        try {
            LoadingGuard loading;
            const std::optional<QByteArray> bytes
                = TargetDayEditPage::pictureServices().compress(*picked, QSizeF(2000, 2000));
            if (!bytes || bytes->isEmpty()) {
                loading.hide();
                showToast(translate(QStringLiteral("图片处理失败")));
                co_return;
            }
            const QString address = co_await TargetDayEditPage::pictureServices().upload(*bytes, QStringLiteral("day"));
            loading.hide();
            // An empty address means the upload failed; `replaced` stays false and the row is left
            // untouched.
            if (address.isEmpty()) {
                showToast(translate(QStringLiteral("图片上传失败")));
            } else {
                day->backgroundUri = address;
                replaced = true;
            }
        } catch (const std::exception &error) {
            hideLoading();
            logError(QStringLiteral("setting the target day's picture failed"), error);
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return;
        }
    } else {
        logInfo(QStringLiteral("picked background is not one of ours"), QStringLiteral("TargetDayDetail"));
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return;
    }
    if (!replaced)
        co_return;
    TargetDayBean stored;
    try {
        stored = TargetDayManager::instance().updateTargetDay(*day);
    } catch (const std::exception &error) {
        logError(QStringLiteral("storing the target day's picture failed"), error);
        showToast(translate(QStringLiteral("保存失败")));
        // Returning here keeps the old picture, which the unchanged row still names.
        co_return;
    }
    // The old picture goes only once the row names the new one.
    const QString oldFile = TargetDays::localUrl(before);
    if (!oldFile.isEmpty() && QFile::exists(oldFile))
        QFile::remove(oldFile);
    co_await TargetDayEditPage::pictureServices().remove(before.backgroundUri);
    if (self)
        replaceDay(stored);
}

// Brings the list, the face, the sliders and the back in line with a day that has been stored
// already; it writes nothing itself. The face is set before refreshBack(), which takes its day
// from there.
void TargetDayDetailPage::replaceDay(const TargetDayBean &day)
{
    for (TargetDayBean &entry : days_) {
        if (entry.targetId == day.targetId)
            entry = day;
    }
    if (TargetDayFaceView *face = faceOf(day.targetId.value_or(0)))
        face->setDay(day);
    refreshOptions();
    refreshBack();
}

QCoro::Task<> TargetDayDetailPage::onEdit()
{
    QPointer<TargetDayDetailPage> self(this);
    const std::optional<TargetDayBean> day = currentDay();
    if (!day)
        co_return;
    // The editor starts from the manager's row where there is one, since the copy in days_ may be
    // older. An empty result from it changes nothing on the page.
    const std::optional<TargetDayBean> cached = TargetDayManager::instance().targetDayOf(day->targetId.value_or(0));
    const std::optional<TargetDayBean> edited = co_await TargetDayEditPage::show(this, cached ? cached : day);
    if (self && edited)
        self->replaceDay(*edited);
}

QCoro::Task<> TargetDayDetailPage::onDelete()
{
    QPointer<TargetDayDetailPage> self(this);
    if (!currentDay())
        co_return;
    const std::optional<bool> answer
        = co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定删除此纪念日吗？")));
    // A dialog that gives no answer counts as a no.
    if (self && answer.value_or(false))
        self->deleteCurrent();
}

void TargetDayDetailPage::deleteCurrent()
{
    const std::optional<TargetDayBean> day = currentDay();
    if (!day)
        return;
    // The deletion is started but not waited for; the list below drops the day at once. A slider
    // change still waiting to be stored is then dropped by storedNow() when it finds no row.
    QCoro::Task<> deleting = TargetDayManager::instance().deleteTargetDay(*day);
    Q_UNUSED(deleting);
    const int oldIndex = current_;
    days_.removeIf([&](const TargetDayBean &entry) { return entry.targetId == day->targetId; });
    if (days_.isEmpty()) {
        if (onClose_)
            onClose_();
        // Closing may take the page down, so nothing of it is used after the call.
        return;
    }
    // The next day moves into the gap, or the new last one if the last was deleted: of three days,
    // deleting index 0 stays at 0 and deleting index 2 goes to 1.
    current_ = std::min(oldIndex, int(days_.size()) - 1);
    watchShownDay(this, currentDay());
    // The edits belonged to the deleted day and would otherwise show on the sliders for its
    // neighbour.
    editedOpacity_.reset();
    editedBlur_.reset();
    rebuildPages();
}

void TargetDayDetailPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        carousel_->previous();
        return;
    case Qt::Key_Right:
        carousel_->next();
        return;
    case Qt::Key_Escape:
        // The card turns back first, then the options close, then the page.
        if (isFlipped()) {
            flip();
        } else if (optionsShown_) {
            setOptionsShown(false);
        } else if (onClose_) {
            onClose_();
        }
        return;
    default:
        // The base class ignores keys it does not use, so they go on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void TargetDayDetailPage::mousePressEvent(QMouseEvent *event)
{
    // A tap that no control takes hides the options.
    setOptionsShown(false);
    QWidget::mousePressEvent(event);
}

void TargetDayDetailPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 8, 8);
    // The clip has to be set before the picture is painted, or its corners would stay square.
    painter.setClipPath(outline);
    AssetPicture::paint(painter, QRectF(rect()), QStringLiteral("assets/images/target_day_bg.jpg"), ImageFit::cover);
}

void TargetDayDetailPage::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    const int panelHeight = options_->sizeHint().height();
    // Keeps 15 free at the sides and 40 below: on a page of 400 by 600, a panel 80 high lies at y
    // 480 and is 370 wide. The lower bound avoids a negative width on a page narrower than 30.
    options_->setGeometry(15, height() - 40 - panelHeight, std::max(0, width() - 30), panelHeight);
}

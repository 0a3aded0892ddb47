/*
 * Implements the editor of a target day and the two-wheel repeat picker it opens. The editor keeps
 * its unsaved values in working_ and a newly chosen picture in picked_; the row handlers open a
 * picker, write the answer into one of them and ask for a rebuild, which draws the rows again from
 * both. Saving goes in a fixed order: picture upload, first write of the row, removal of the
 * replaced picture, reminder, second write with the reminder's id, then closing with the stored
 * day. Most steps are coroutines that may outlive the page, so they hold a QPointer to it and test
 * that after waiting.
 */
#include "features/functions/target_day/target_day_edit_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/notification_helper.h"
#include "core/db/beans/record_equality.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/http/image_apis.h"
#include "core/managers/target_day_manager.h"
#include "widgets/auto_size_label.h"
#include "widgets/calendar_date_picker/lunar_date_picker.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/image_source_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_wheel.h"
#include "widgets/picker_image.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <exception>

namespace {

// The position in this list is the unit's number: the picker casts the chosen row straight to
// RepeatUnit and back, so the order must match that enum, with 不重复 at 0 and 年 at 4.
const QStringList &repeatUnitWords()
{
    static const QStringList words {QStringLiteral("不重复"), QStringLiteral("天"), QStringLiteral("周"),
                                    QStringLiteral("月"), QStringLiteral("年")};
    return words;
}

// A 30 × 30 square with corners of 5: the colour chosen for the texts.
class TargetDayColorSquare : public QWidget
{
public:
    explicit TargetDayColorSquare(QColor color)
        : color_(std::move(color))
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
        painter.setBrush(color_);
        // The half-pixel inset keeps the 1 px outline inside the widget: centred on 0.5 and 29.5,
        // it covers exactly 0 to 30 instead of being cut at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }

private:
    // Fixed at construction; a new colour is shown by the new square that the page's rebuild
    // makes.
    QColor color_;
};

} // namespace

// ---- the repeat picker ----

RepeatPicker::RepeatPicker(std::optional<RepeatBean> rule, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RepeatPicker"));
    if (rule) {
        // The count is its own row number, so a count past the last row starts on the last row,
        // kCountRows - 1. Without a rule both members keep their initial values.
        left_ = std::clamp(rule->count, 0, kCountRows - 1);
        right_ = int(rule->unit);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *cancelText = new QLabel(translate(QStringLiteral("取消")));
    QPalette grey = cancelText->palette();
    grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    cancelText->setPalette(grey);
    auto *cancel = new ZyTextButton(cancelText, [this] { Q_EMIT cancelled(); });
    cancel->setObjectName(QStringLiteral("repeatCancel"));
    auto *confirmText = new QLabel(translate(QStringLiteral("确定")));
    ThemeFollow::setColor(confirmText, QPalette::WindowText, ZyContextExtensions::tintColor);
    auto *confirm = new ZyTextButton(confirmText, [this] { Q_EMIT confirmed(); });
    confirm->setObjectName(QStringLiteral("repeatConfirm"));
    top->addWidget(cancel);
    top->addStretch(1);
    top->addWidget(confirm);
    column->addLayout(top);

    // The wheel starts at 0 so that its first row can stand for 不重复; from 1 on, a row's value is
    // the repeat count itself.
    NumberWheel::Options countOptions;
    countOptions.minimum = 0;
    countOptions.maximum = kCountRows - 1;
    countOptions.rowHeight = kRowHeight;
    countOptions.visibleRows = kWheelHeight / kRowHeight;
    countOptions.magnification = 1.119047619047619;
    countOptions.textMapper = [](int value) {
        return value == 0 ? translate(QStringLiteral("不重复"))
                          : translateArgs(QStringLiteral("每%s"), {QString::number(value)});
    };
    // Copied so both wheels keep the same row height and magnification; only the range and the
    // texts differ. Five unit words give a maximum of 4.
    NumberWheel::Options unitOptions = countOptions;
    unitOptions.maximum = int(repeatUnitWords().size()) - 1;
    unitOptions.textMapper = [](int value) { return translate(repeatUnitWords().value(value)); };
    countWheel_ = new NumberWheel(left_, countOptions);
    countWheel_->setObjectName(QStringLiteral("repeatCount"));
    unitWheel_ = new NumberWheel(right_, unitOptions);
    unitWheel_->setObjectName(QStringLiteral("repeatUnit"));
    countWheel_->setFixedHeight(kWheelHeight);
    unitWheel_->setFixedHeight(kWheelHeight);
    // Both wheels must exist before either is connected, since each handler reads or moves the
    // other wheel.
    connect(countWheel_, &NumberWheel::valueChanged, this, &RepeatPicker::onCountSettled);
    connect(unitWheel_, &NumberWheel::valueChanged, this, &RepeatPicker::onUnitSettled);
    auto *wheels = new QHBoxLayout;
    wheels->addWidget(countWheel_, 1);
    wheels->addWidget(unitWheel_, 1);
    column->addLayout(wheels);
    setFocusProxy(countWheel_);
}

// Keeps the two wheels agreeing that there is either no repeat, both at 0, or a full rule, both
// above 0. Turning the count from 0 to 3 while the unit is at 0 moves the unit to 1, which makes
// "every 3 days"; turning it back to 0 also sends the unit to 0.
void RepeatPicker::onCountSettled(int row)
{
    left_ = row;
    if (row == 0) {
        right_ = 0;
        if (unitWheel_->value() != 0)
            unitWheel_->setValue(0, true);
    } else if (unitWheel_->value() == 0) {
        // right_ is set before the wheel is moved, so if the move reports back through
        // onUnitSettled, the two halves already agree and nothing is sent on again.
        right_ = 1;
        unitWheel_->setValue(1, true);
    }
}

// The mirror of onCountSettled: choosing unit 0 clears the count, and choosing a real unit while
// the count is 0 raises the count to 1. From 0 and 0, picking 月 (row 3) therefore gives "every
// month" without touching the count wheel.
void RepeatPicker::onUnitSettled(int row)
{
    right_ = row;
    if (row == 0) {
        if (left_ != 0) {
            left_ = 0;
            countWheel_->setValue(0, true);
        }
    } else if (left_ == 0) {
        // Written before the count wheel moves, for the same reason as in onCountSettled.
        left_ = 1;
        countWheel_->setValue(1, true);
    }
}

// The count alone decides whether there is a rule, because the handlers bring the unit to 0
// together with it. The clamp keeps the cast within the five units.
std::optional<RepeatBean> RepeatPicker::confirmedRule() const
{
    if (left_ == 0)
        return std::nullopt;
    return RepeatBean {left_, RepeatUnit(std::clamp(right_, 0, 4))};
}

// Receives the keys that the focused wheel leaves unhandled, as Qt passes these on to the parent.
// Left and right choose the wheel, Enter confirms and Escape cancels.
void RepeatPicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        countWheel_->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_Right:
        unitWheel_->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT confirmed();
        return;
    case Qt::Key_Escape:
        Q_EMIT cancelled();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Has three outcomes: nullopt when the picker was cancelled, a RepeatChoice with an empty repeat
// when 不重复 was confirmed, and one holding the rule otherwise. Callers must tell the first two
// apart, as only the second clears an existing rule.
QCoro::Task<std::optional<RepeatChoice>> showRepeatPicker(QWidget *context, std::optional<RepeatBean> current)
{
    auto *picker = new RepeatPicker(current);
    QPointer<RepeatPicker> guard(picker);
    QObject::connect(picker, &RepeatPicker::confirmed, picker, [picker] {
        // A confirmed "不重复" answers an empty rule, a cancel nothing at all.
        const std::optional<RepeatBean> rule = picker->confirmedRule();
        // The rule travels through the dialog's QVariant as JSON text, and the empty text is left
        // free to mean "no repeat" because a dumped rule is never empty.
        const QString text = rule ? QString::fromStdString(rule->toJson().dump()) : QString();
        closeZyDialog(picker, QVariant(QVariantMap {{QStringLiteral("repeat"), text}}));
    });
    QObject::connect(picker, &RepeatPicker::cancelled, picker, [picker] { closeZyDialog(picker); });
    ZyDialogOptions options;
    // The picker brings its own cancel and confirm buttons, so the dialog's header is turned off,
    // and a tap beside the dialog does not dismiss it.
    options.showHeader = false;
    options.barrierDismissible = false;
    const bool dark = ZyContextExtensions::isDarkAt(context);
    // The veil is white on a dark theme and black on a light one; the fractions come to alpha 61
    // and 66 out of 255.
    options.barrierColor = dark ? QColor(255, 255, 255, int(255 * 0.24)) : QColor(0, 0, 0, int(255 * 0.26));
    const QWidget *window = context ? context->window() : nullptr;
    SizeLimits limits;
    limits.maxWidth = 400;
    // A window 800 high allows 680; without a context there is no window to measure, and 600 is
    // used.
    limits.maxHeight = window ? window->height() * 0.85 : 600;
    options.constraints = limits;
    // A zero timer runs only once control is back in the event loop, after showZyDialog below has
    // been started, so the focus is set on a picker that has been handed to its dialog. With the
    // picker as the timer's context, the call is dropped if the picker is destroyed first.
    QTimer::singleShot(0, picker, [guard] {
        if (guard)
            guard->countWheel()->setFocus(Qt::OtherFocusReason);
    });
    const std::optional<QVariant> answer = co_await showZyDialog(context, picker, options);
    // Cancelling closes the dialog without a value; an answer that is not the map made above is
    // treated the same way.
    if (!answer || answer->typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QString text = answer->toMap().value(QStringLiteral("repeat")).toString();
    if (text.isEmpty())
        co_return RepeatChoice {};
    co_return RepeatChoice {RepeatBean::fromJson(nlohmann::ordered_json::parse(text.toStdString()))};
}

// ---- the editor ----

TargetDayEditPage::PictureServices &TargetDayEditPage::pictureServices()
{
    // One set for the whole process, handed out by non-const reference: replacing a member changes
    // that step for later saves on every page. The initialisers follow the order of the struct's
    // fields, which is compress, upload, remove.
    static PictureServices services {
        [](const QString &file, const QSizeF &target) { return FileUtil::compressImageWithFile(file, target); },
        [](QByteArray bytes, QString tag) {
            // Determined in a statement of its own because the next line moves the bytes away.
            const QString type = FileUtil::sniffUploadImageTypeFromBytes(bytes);
            return Apis::uploadImage(std::move(bytes), std::move(tag), type);
        },
        [](std::optional<QString> reference) { return Apis::deleteImage(std::move(reference)); },
    };
    return services;
}

TargetDayEditPage::TargetDayEditPage(std::optional<TargetDayBean> day, int level, bool isDialog,
                                     std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , given_(std::move(day))
    , level_(level)
    , isDialog_(isDialog)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("TargetDayEditPage"));
    // Ties the page to its stored row by table, id column and id. onSave tests the same three
    // values with isRecordGone, so the two places must stay in step.
    if (given_)
        RecordPresenceWatch::attach(
            this, {QStringLiteral("target_day"), QStringLiteral("targetId"), given_->targetId.value_or(0)});
    if (given_) {
        // Edits go to this copy while given_ stays as it was, since onBack compares the two to see
        // whether anything changed.
        working_ = TargetDays::copyWith(*given_);
    } else {
        working_.name = QString();
        working_.date = Clock::now();
        working_.createDate = Clock::now();
    }
    // Remembered apart from working_ so that onSave can pass the earlier reminder's id to the
    // notification helper as the one to replace.
    if (working_.notification)
        previousNotifyId_ = working_.notification->notifyId;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int side = isDialog_ ? 8 : 0;
    column->setContentsMargins(side, 10, side, 20);
    column->setSpacing(10);
    auto *cardsBox = new QWidget;
    cards_ = new QVBoxLayout(cardsBox);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(10);
    column->addWidget(cardsBox);

    // The name field lives outside the rebuilt rows, so typing keeps its place.
    nameField_ = new QLineEdit(working_.name);
    nameField_->setObjectName(QStringLiteral("targetDayName"));
    nameField_->setFrame(false);
    nameField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameField_->setPlaceholderText(translate(QStringLiteral("点击输入名称")));
    nameField_->setAttribute(Qt::WA_TranslucentBackground);
    // Typing updates the working day but asks for no rebuild, as no other row shows the name.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString &text) { working_.name = text; });
    connect(nameField_, &QLineEdit::returnPressed, nameField_, [this] { nameField_->clearFocus(); });

    const QString action = translate(isModify() ? QStringLiteral("保 存") : QStringLiteral("添 加"));
    // A QCoro task starts at once and runs on after its handle is dropped, so the click handler
    // can discard it; onSave reports its own failures with toasts.
    auto *save = new ZyConfirmButton(action, [this] {
        QCoro::Task<bool> saving = onSave();
        Q_UNUSED(saving);
    });
    save->setObjectName(QStringLiteral("targetDaySave"));
    column->addSpacing(20);
    column->addWidget(save);
    column->addStretch(1);

    auto *scroll = PageKit::scrollingBody(body);

    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog_;
    auto *title = new QLabel(translate(isModify() ? QStringLiteral("修改纪念日") : QStringLiteral("添加纪念日")));
    title->setObjectName(QStringLiteral("targetDayEditTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    scaffold.title = title;
    scaffold.onBack = FormRows::starter(this, &TargetDayEditPage::onBack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(scroll, scaffold));
    // Called directly rather than queued, and last, so the rows exist when the constructor
    // returns; it needs nameField_, cards_ and working_ to be set up.
    rebuild();
}

// Answers the stored day after a completed save, and nullopt when the page was left without one.
// Callers can therefore take a value to mean that the row was written.
QCoro::Task<std::optional<TargetDayBean>> TargetDayEditPage::show(QWidget *context, std::optional<TargetDayBean> day)
{
    ResponsivePushPageBuilder builder = [day](int level, bool isDialog, std::function<void()> close) -> QWidget * {
        return new TargetDayEditPage(day, level, isDialog, std::move(close));
    };
    const std::optional<QVariant> result = co_await ResponsiveLayoutPush::pushOrShowResult(
        context, std::move(builder), false, std::nullopt, std::nullopt);
    if (!result || !result->canConvert<TargetDayBean>())
        co_return std::nullopt;
    co_return result->value<TargetDayBean>();
}

// A day handed in without an id, or with id 0, counts as new: its values fill the form, but the
// texts say "add" and onBack leaves without asking to save.
bool TargetDayEditPage::isModify() const
{
    return given_ && given_->targetId.value_or(0) > 0;
}

void TargetDayEditPage::setWorkingDay(TargetDayBean day)
{
    working_ = std::move(day);
    // QLineEdit::setText moves the cursor to the end and drops the selection, so the field is left
    // alone when its text is already right.
    if (nameField_->text() != working_.name)
        nameField_->setText(working_.name);
    queueRebuild();
}

void TargetDayEditPage::setPickedBackground(QString picked)
{
    // The picture stays out of working_.backgroundUri until onSave has an address for it;
    // meanwhile the row's thumbnail is drawn from picked_.
    picked_ = std::move(picked);
    queueRebuild();
}

// A missing rule and a rule with unit None read the same. Otherwise the first slot takes the count
// and the second the translated unit word.
QString TargetDayEditPage::repeatDesc(const std::optional<RepeatBean> &repeat)
{
    if (!repeat || repeat->unit == RepeatUnit::None)
        return translate(QStringLiteral("不重复"));
    return translateArgs(QStringLiteral("每%s%s"), {QString::number(repeat->count), translate(TargetDays::unitDesc(*repeat))});
}

// Changes come through here instead of calling rebuild() directly. The calendar switch, for one,
// makes its request from inside its own callback, and rebuild() clears the very row that holds it.
void TargetDayEditPage::queueRebuild()
{
    rebuildLater_.request();
}

// Discards the rows and makes them again from working_ and picked_, so a handler only has to
// change the data. Two things are carried across: the name field itself, and the focus, which is
// found again by object name.
void TargetDayEditPage::rebuild()
{
    QString focusName;
    // Climbs from the focused widget to the nearest one whose name starts with "targetDay". The
    // name is kept rather than the pointer because the widget is about to be cleared away;
    // renaming a row in a way that drops this prefix loses its focus at each rebuild.
    for (const QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (w->objectName().startsWith(QLatin1String("targetDay")) && w != nameField_) {
            focusName = w->objectName();
            break;
        }
    }
    // The field must leave its row before the rows are cleared, or it would go with them.
    nameField_->setParent(nullptr);
    PageKit::clearLayout(cards_);
    // Read at each theme switch: the page stays open across one.
    const ThemeColor text87 = ZyContextExtensions::color87;
    QPointer<TargetDayEditPage> self(this);

    auto *nameBox = new QWidget;
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(nameField_, 1);
    // Changing a widget's parent hides it, so it has to be shown again, and only after addWidget
    // has given it a new parent: shown without one, it would open as a window of its own.
    nameField_->show();
    auto *nameTile = FormRows::row(FormRows::Row {.title = translate(QStringLiteral("纪念日")),
                                                  .trailing = nameBox,
                                                  .onTap = {},
                                                  .name = QStringLiteral("targetDayNameRow"),
                                                  .icon = AppIcon::flag});

    // Segment 0 is 公历 and 1 is 农历, with an unset flag counting as 公历. Switching leaves
    // working_.date untouched; it changes how the date is described, which picker mode opens and
    // whether the reminder can repeat.
    auto *calendarSwitch = ZySlidingControl::create<int>(
        working_.isNongli.value_or(false) ? 1 : 0,
        [self](const int &segment) {
            if (!self)
                return;
            self->working_.isNongli = segment == 1;
            self->queueRebuild();
        },
        {{0, translate(QStringLiteral("公历"))}, {1, translate(QStringLiteral("农历"))}}, ZySlidingControlOptions {35});
    calendarSwitch->setObjectName(QStringLiteral("targetDayCalendar"));
    QFont dateFont = font();
    auto *dateText = new AutoSizeLabel(TargetDays::dateDesc(working_) + QLatin1Char(' '), dateFont, 16, 12);
    dateText->setObjectName(QStringLiteral("targetDayDateText"));
    ThemeFollow::apply(dateText, [dateText] { dateText->setColor(ZyContextExtensions::color87(dateText)); });
    auto *dateTile = FormRows::row(FormRows::Row {.title = QString(),
                                                  .trailing = dateText,
                                                  .onTap = FormRows::starter(this, &TargetDayEditPage::onDateTap),
                                                  .name = QStringLiteral("targetDayDateRow"),
                                                  .leading = calendarSwitch});
    cards_->addWidget(FormRows::card({nameTile, dateTile}));

    auto *repeatTile = FormRows::row(
        translate(QStringLiteral("重复")), PageKit::text(repeatDesc(working_.repeat), FormRows::valueLook(text87)),
        FormRows::starter(this, &TargetDayEditPage::onRepeatTap), QStringLiteral("targetDayRepeatRow"));
    QWidget *backgroundValue = nullptr;
    // The word 默认 appears only when there is neither a fresh pick nor a stored background.
    if (picked_.isEmpty() && working_.backgroundUri.value_or(QString()).isEmpty()) {
        backgroundValue = PageKit::text(translate(QStringLiteral("默认")), FormRows::valueLook(text87));
    } else {
        // A fresh pick takes precedence over the stored background. It is either a web address,
        // told by its "https:/" start, or the path of a local file; onSave separates the two by
        // the same prefix.
        const ImageSource source = picked_.isEmpty() ? TargetDays::bgProvider(working_).source
                                                     : (picked_.startsWith(QLatin1String("https:/"))
                                                            ? ImageSource {ImageSource::Kind::network, picked_}
                                                            : ImageSource {ImageSource::Kind::file, picked_});
        auto *thumb = new ImageSourceView(source, 30);
        thumb->setLook(ImageFit::cover, 5);
        auto *holder = new QWidget;
        auto *holderRow = new QHBoxLayout(holder);
        holderRow->setContentsMargins(0, 0, 0, 0);
        holderRow->addStretch(1);
        holderRow->addWidget(thumb);
        backgroundValue = holder;
    }
    backgroundValue->setObjectName(QStringLiteral("targetDayBackgroundValue"));
    auto *backgroundTile = FormRows::row(translate(QStringLiteral("背景图")), backgroundValue,
                                         FormRows::starter(this, &TargetDayEditPage::onBackgroundTap),
                                         QStringLiteral("targetDayBackgroundRow"));
    auto *colorHolder = new QWidget;
    auto *colorRow = new QHBoxLayout(colorHolder);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addStretch(1);
    // An unset colour is drawn as white but stays unset in working_, so merely looking at the row
    // does not store white.
    colorRow->addWidget(new TargetDayColorSquare(working_.foregroundColor.value_or(QColor(Qt::white))));
    auto *colorTile = FormRows::row(translate(QStringLiteral("文字颜色")), colorHolder,
                                    FormRows::starter(this, &TargetDayEditPage::onForegroundColorTap),
                                    QStringLiteral("targetDayColorRow"));
    cards_->addWidget(FormRows::card({repeatTile, backgroundTile, colorTile}));
    // Done after both cards are in the layout, since findChild sees only widgets that already
    // belong to the page.
    if (!focusName.isEmpty()) {
        if (QWidget *target = findChild<QWidget *>(focusName))
            target->setFocus(Qt::OtherFocusReason);
    }
}

// Like the other row handlers, it takes the guard before waiting, because the page can be
// destroyed while the picker is open; after the wait, members may be touched only once self has
// been tested.
QCoro::Task<> TargetDayEditPage::onDateTap()
{
    QPointer<TargetDayEditPage> self(this);
    const std::optional<QDateTime> picked
        = co_await showCustomDatePicker(this, working_.isNongli.value_or(false), working_.date);
    if (!self || !picked)
        co_return;
    working_.date = *picked;
    queueRebuild();
}

QCoro::Task<> TargetDayEditPage::onRepeatTap()
{
    QPointer<TargetDayEditPage> self(this);
    const std::optional<RepeatChoice> choice = co_await showRepeatPicker(this, working_.repeat);
    // A cancelled picker keeps the rule; a confirmed "不重复" clears it.
    if (!self || !choice)
        co_return;
    working_.repeat = choice->repeat;
    queueRebuild();
}

QCoro::Task<> TargetDayEditPage::onBackgroundTap()
{
    QPointer<TargetDayEditPage> self(this);
    PickerImageOptions options;
    // Asks for a square picture of at most 1000 by 1000, the same size that onSave passes to the
    // compression.
    options.cropAspectRatio = 1.0;
    options.maxWidth = 1000;
    options.maxHeight = 1000;
    const std::optional<QString> picked = co_await pickerImage(this, options);
    if (!self || !picked || picked->isEmpty())
        co_return;
    setPickedBackground(*picked);
}

// Has three outcomes: a chosen colour is stored, the sheet's callback clears the colour back to
// unset, and leaving without a choice changes nothing more.
QCoro::Task<> TargetDayEditPage::onForegroundColorTap()
{
    QPointer<TargetDayEditPage> self(this);
    const std::optional<QColor> chosen = co_await ColorPickerSheet::show(
        this, working_.foregroundColor.value_or(QColor(Qt::white)),
        [self] {
            if (!self)
                return;
            // Cleared rather than set to white, so the day has no colour of its own any more,
            // although the square shows white either way.
            self->working_.foregroundColor.reset();
            self->queueRebuild();
        },
        false, true);
    if (!self || !chosen)
        co_return;
    working_.foregroundColor = *chosen;
    queueRebuild();
}

// Returns true only after both writes of the row have succeeded, and closes the page itself then,
// if it still exists. A return of false leaves an existing page open with a message, unless the
// day itself has gone.
QCoro::Task<bool> TargetDayEditPage::onSave()
{
    if (!ensureRecordPresent(this))
        co_return false;
    QPointer<TargetDayEditPage> self(this);
    if (nameField_->text().isEmpty()) {
        showToast(translate(QStringLiteral("请输入纪念日名称")));
        nameField_->setFocus(Qt::OtherFocusReason);
        co_return false;
    }
    working_.name = nameField_->text();
    // The picture steps change this copy. working_ and picked_ stay as they are until the row is
    // stored, so after a failed first write the user's edits are all still there for another try.
    TargetDayBean day = working_;
    // The picture the stored row named before, removed once the new row is in.
    std::optional<TargetDayBean> replacedFrom;
    if (!picked_.isEmpty()) {
        const TargetDayBean before = day;
        try {
            if (picked_.startsWith(QLatin1String("https:/"))) {
                // A web address is used as it is, with no compression or upload.
                day.backgroundUri = picked_;
                replacedFrom = before;
            } else if (!OwnImageFiles::isOwn(picked_)) {
                // Only a picture picked in this visit goes up.
                logInfo(QStringLiteral("picked background is not one of ours"), QStringLiteral("TargetDayEdit"));
                showToast(translate(QStringLiteral("设置图片失败")));
            } else {
                LoadingGuard loading;
                const std::optional<QByteArray> bytes = pictureServices().compress(picked_, QSizeF(1000, 1000));
                if (!bytes || bytes->isEmpty()) {
                    // The loading sign is taken down before the message is shown. Compression
                    // failing ends the save here, before anything has been written.
                    loading.hide();
                    showToast(translate(QStringLiteral("图片处理失败")));
                    co_return false;
                }
                const QString address = co_await pictureServices().upload(*bytes, QStringLiteral("day"));
                loading.hide();
                if (!self)
                    co_return false;
                // Unlike a failed compression, a failed upload does not stop the save: day keeps
                // its former background, replacedFrom stays empty so nothing is removed, and the
                // other edits are still stored.
                if (address.isEmpty()) {
                    showToast(translate(QStringLiteral("图片上传失败")));
                } else {
                    day.backgroundUri = address;
                    replacedFrom = before;
                }
            }
        } catch (const std::exception &error) {
            hideLoading();
            logError(QStringLiteral("setting the background failed"), error);
            showToast(translate(QStringLiteral("设置图片失败")));
        }
    }
    // The day may have gone while its picture was sent.
    if (!self || !ensureRecordPresent(this))
        co_return false;
    TargetDayBean stored;
    try {
        // The first write comes before the reminder because the title and next date are taken from
        // the row as stored, and before the removal because a failed write must leave the old
        // picture in place.
        stored = TargetDayManager::instance().updateTargetDay(day);
    } catch (const std::exception &error) {
        logError(QStringLiteral("storing the target day failed"), error);
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    if (self)
        working_ = stored;
    if (replacedFrom) {
        // The row names the new picture now; the old one may go.
        const QString oldFile = TargetDays::localUrl(*replacedFrom);
        if (!oldFile.isEmpty() && QFile::exists(oldFile))
            QFile::remove(oldFile);
        co_await pictureServices().remove(replacedFrom->backgroundUri);
    }
    // The reminder rings on the next occurrence; a lunar rule cannot be a
    // solar calendar rule, so it is one event, renewed at each save.
    const bool lunar = stored.isNongli.value_or(false);
    // The page may have been destroyed while the old picture was being removed, so its member is
    // read only if it still exists.
    const std::optional<QString> previous = self ? previousNotifyId_ : std::nullopt;
    const std::optional<QString> notifyId = co_await NotificationHelper::createOrUpdateNotification(
        QString(), syncCalculateNextDate(stored), stored.notification, previous,
        lunar ? std::nullopt : stored.repeat, TargetDays::notificationTitle(stored));
    // The id can be stored only inside a notification; a day without one keeps it merely in
    // previousNotifyId_.
    if (stored.notification)
        stored.notification->notifyId = notifyId;
    // Deleted while the reminder was set (the page may have closed for it):
    // storing the reminder would bring the day back.
    if (isRecordGone({QStringLiteral("target_day"), QStringLiteral("targetId"), stored.targetId.value_or(0)}))
        co_return false;
    try {
        // Writes the row a second time, now that the reminder's id is known.
        stored = TargetDayManager::instance().updateTargetDay(stored);
    } catch (const std::exception &error) {
        logError(QStringLiteral("storing the reminder failed"), error);
        if (self) {
            // The reminder exists although the row could not record it, so its id is kept here and
            // the next save hands it over as the one to replace.
            previousNotifyId_ = notifyId;
            showToast(translate(QStringLiteral("保存失败")));
        }
        co_return false;
    }
    // Both writes are done, so the save counts as successful even though there is no page left to
    // close.
    if (!self)
        co_return true;
    previousNotifyId_ = notifyId;
    working_ = stored;
    picked_.clear();
    // Must stay the last use of the page, as closing may destroy it.
    popWithResult(stored);
    co_return true;
}

QCoro::Task<> TargetDayEditPage::onBack()
{
    QPointer<TargetDayEditPage> self(this);
    // Brings the working copy level with the field before the comparison below.
    working_.name = nameField_->text();
    // Compares values rather than noting that something was touched: a letter typed and deleted
    // again leaves the two equal, and the page closes without a question.
    if (isModify() && !(working_ == *given_)) {
        AlertDialogOptions options;
        options.okText = translate(QStringLiteral("保存"));
        options.cancelText = translate(QStringLiteral("取消"));
        const std::optional<bool> answer
            = co_await showAlertDialog(QString(), translate(QStringLiteral("是否保存此次编辑？")), options);
        if (!self)
            co_return;
        if (answer.value_or(false)) {
            // On success onSave closes the page with the stored day; on failure the page stays
            // open, which is why this path returns without popping.
            QCoro::Task<bool> saving = onSave();
            Q_UNUSED(saving);
            co_return;
        }
    }
    popWithResult(std::nullopt);
}

// Closes the page at most once, through the first way that applies: the surrounding navigator,
// then the dialog, then onClose_. The last takes no argument, so a result reaches the opener only
// through the first two.
void TargetDayEditPage::popWithResult(std::optional<TargetDayBean> result)
{
    // Stops a second close, for instance when a save finishes after the page has already been
    // left.
    if (closed_)
        return;
    closed_ = true;
    const std::optional<QVariant> answer
        = result ? std::optional<QVariant>(QVariant::fromValue(*result)) : std::optional<QVariant>();
    // Inside a wide window's nested navigator it pops with the result; a
    // dialog closes with it.
    if (ResponsiveNavigator::maybeOf(this)) {
        ResponsiveLayoutPush::popReturnAtNominalLevel(this, level_, answer);
        return;
    }
    if (!closeZyDialog(this, answer) && onClose_)
        onClose_();
}

void TargetDayEditPage::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same way as the back button, so a changed day still gets the question about
    // saving.
    if (event->key() == Qt::Key_Escape) {
        QCoro::Task<> leaving = onBack();
        Q_UNUSED(leaving);
        return;
    }
    QWidget::keyPressEvent(event);
}

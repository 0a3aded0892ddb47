/*
 * Lets the user add or change a saving plan and hands the stored plan back to whoever opened the
 * page. The edits go into working_, a separate copy, while input_ keeps the plan as it came, so
 * the two can be compared at save and on leaving. Each row starts a coroutine that asks for a
 * value, checks that the page still exists, writes to working_ and calls refresh, which puts the
 * values back on screen. onSave validates, asks before records are cleared, stores the plan and
 * closes the page. Pictures uploaded on the way are listed in uploaded_ and released when no
 * longer needed, after a save or by the destructor.
 */
#include "features/functions/saving_plan/saving_bank_edit_page.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/saving_bank_manager.h"
#include "features/functions/saving_plan/saving_bank_sheets.h"
#include "features/functions/saving_plan/saving_plan_pictures.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/picker_image.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The upper limit for planned deposits, checked in onSave; the number dialog itself accepts larger
// values.
constexpr qint64 kMaxTimes = 10000;

// A picture that cannot be checked is kept: a stray upload costs less than
// a plan without its logo.
bool namedByAPlan(const QString &picture)
{
    try {
        return SavingBankManager::instance().namesImage(picture);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan picture"), error);
        return true;
    }
}

// The plan's picture, 40 × 40 with rounded corners.
class PlanLogo : public QWidget
{
public:
    // Holds a pointer to the page's working plan and no copy, so a new picture shows after a plain
    // update(). The plan must stay at the same address for as long as the widget can paint.
    explicit PlanLogo(const SavingBankBean *plan)
        : plan_(plan)
    {
        setFixedSize(40, 40);
        SavingPlanPictures::repaintOnImages(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SavingPlanPictures::paintPlanImage(painter, rect(), *plan_, 8);
    }

private:
    const SavingBankBean *plan_;
};

// The text of a date row; a missing date gives an empty text.
QString day(const std::optional<QDateTime> &date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// A value not given yet reads "选填" in the faint colour.
const PageKit::TextLook kSavingOptionalValue {.size = 14, .weight = -1, .color = ZyContextExtensions::color38};

// Setting an empty palette drops the colour a label was given while it showed the optional hint,
// so a real value appears in the normal text colour again.
void showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setPalette(QPalette());
}

} // namespace

// Builds the rows for the plan's type once; the type does not change while the page is open.
// working_ is made through JSON as a plan of its own, so editing it leaves input_ as it was.
SavingBankEditPage::SavingBankEditPage(SavingBankBean plan, QWidget *parent)
    : QWidget(parent)
    , input_(plan)
    , working_(SavingBankBean::fromJson(plan.toJson()))
{
    setObjectName(QStringLiteral("SavingBankEditPage"));
    RecordPresenceWatch::attach(this,
                                {QStringLiteral("saving_bank"),
                                 QStringLiteral("savingId"),
                                 plan.savingId.value_or(0),
                                 {},
                                 {QStringLiteral("del")}});
    QPointer<SavingBankEditPage> self(this);
    // Turns a coroutine method into a plain callback for the tiles. The call does nothing once the
    // page is gone, and the task runs on without being awaited.
    const auto run = [self](QCoro::Task<> (SavingBankEditPage::*action)()) {
        return [self, action] {
            if (self) {
                QCoro::Task<> task = (self->*action)();
                Q_UNUSED(task);
            }
        };
    };
    auto *column = bareColumn(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(isModify() ? QStringLiteral("修改存钱计划") : QStringLiteral("添加存钱计划"));
    bar.leading = new ZyBackButton([self] {
        if (self)
            zyPopRoute(self);
    });
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 8, 0, 20);
    rows->setSpacing(8);
    // This helper and tile below capture the constructor's locals by reference, which is fine only
    // because they are called within the constructor. They must not be stored in a callback.
    const auto card = [&](const QList<QWidget *> &tiles) {
        auto *content = new QWidget;
        auto *lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        for (QWidget *tile : tiles)
            lines->addWidget(tile);
        ZyCard::Options look;
        look.margin = QMargins(12, 0, 12, 0);
        rows->addWidget(new ZyCard(content, look));
    };
    const auto tile = [&](const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &key) {
        MyListTile::Options options;
        options.title = translate(title);
        options.trailing = trailing;
        // Has to be read before onTap is moved away on the next line. A row without an action
        // shows no arrow.
        options.showArrow = bool(onTap);
        options.onTap = std::move(onTap);
        auto *row = new MyListTile(options);
        row->setObjectName(key);
        return row;
    };

    logo_ = new PlanLogo(&working_);
    name_ = new QLineEdit(working_.name);
    name_->setObjectName(QStringLiteral("savingEditName"));
    name_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_->setClearButtonEnabled(true);
    name_->setFrame(false);
    name_->setMinimumWidth(180);
    MyListTile::Options nameTile;
    nameTile.title = translate(QStringLiteral("计划名称"));
    nameTile.trailing = name_;
    // The name is edited in place, so its field takes the spare width, and a tap anywhere on the
    // row puts the cursor into it instead of opening a dialog.
    nameTile.expandTrailing = true;
    nameTile.playSound = false;
    nameTile.onTap = [self] {
        if (self)
            self->name_->setFocus();
    };
    card({tile(QStringLiteral("计划Logo"), logo_, run(&SavingBankEditPage::onImageTap), QStringLiteral("savingEditLogo")),
          new MyListTile(nameTile)});

    startText_ = new QLabel;
    startMoneyText_ = new QLabel;
    // Each kind makes only the rows it shows.
    if (working_.type == 2) {
        // The labels of the other kind stay null, so code that touches them has to check the type
        // first, as refresh does.
        endText_ = new QLabel;
        targetText_ = new QLabel;
    } else {
        cycleText_ = new QLabel;
        amountText_ = new QLabel;
        timesText_ = new QLabel;
    }
    // The tiles appear in the order in which they are added. Type 2 has an end date and a target,
    // the other kind a cycle, an amount, the increase switch and a number of deposits.
    QList<QWidget *> second;
    second.append(tile(QStringLiteral("开始日期"), startText_, run(&SavingBankEditPage::pickStartDate),
                       QStringLiteral("savingEditStart")));
    if (working_.type == 2)
        second.append(tile(QStringLiteral("结束日期"), endText_, run(&SavingBankEditPage::pickEndDate),
                           QStringLiteral("savingEditEnd")));
    second.append(tile(QStringLiteral("起始金额"), startMoneyText_, run(&SavingBankEditPage::editStartMoney),
                       QStringLiteral("savingEditStartMoney")));
    if (working_.type == 2) {
        second.append(tile(QStringLiteral("目标金额"), targetText_, run(&SavingBankEditPage::editTarget),
                           QStringLiteral("savingEditTarget")));
    } else {
        second.append(tile(QStringLiteral("存钱周期"), cycleText_, run(&SavingBankEditPage::chooseCycle),
                           QStringLiteral("savingEditCycle")));
        // This row needs a title and a subtitle that both change with the other values, so it gets
        // its own title widget and a height of 56 for the two lines.
        auto *amountTitles = new QWidget;
        auto *titleLines = new QVBoxLayout(amountTitles);
        titleLines->setContentsMargins(0, 4, 0, 4);
        titleLines->setSpacing(2);
        amountTitle_ = new QLabel;
        amountSubtitle_ = new QLabel;
        QFont small = amountSubtitle_->font();
        small.setPixelSize(11);
        amountSubtitle_->setFont(small);
        ThemeFollow::setColor(amountSubtitle_, QPalette::WindowText, ZyContextExtensions::color54);
        titleLines->addWidget(amountTitle_);
        titleLines->addWidget(amountSubtitle_);
        MyListTile::Options amountTile;
        amountTile.titleWidget = amountTitles;
        amountTile.trailing = amountText_;
        amountTile.showArrow = true;
        amountTile.height = 56;
        amountTile.onTap = run(&SavingBankEditPage::editAmount);
        amountRow_ = new MyListTile(amountTile);
        amountRow_->setObjectName(QStringLiteral("savingEditAmount"));
        second.append(amountRow_);
        increase_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setIncrease(on);
            },
            std::nullopt, working_.increase.value_or(false));
        increase_->setObjectName(QStringLiteral("savingEditIncrease"));
        MyListTile::Options increaseTile;
        increaseTile.title = translate(QStringLiteral("递增"));
        increaseTile.trailing = increase_;
        increaseTile.playSound = false;
        // A tap on the row does the same as the switch. Both go through setIncrease, and refresh
        // then sets the switch to the stored value, so the two cannot disagree.
        increaseTile.onTap = [self] {
            if (self)
                self->setIncrease(!self->working_.increase.value_or(false));
        };
        second.append(new MyListTile(increaseTile));
        auto *timesTitles = new QWidget;
        auto *timesLines = new QVBoxLayout(timesTitles);
        timesLines->setContentsMargins(0, 4, 0, 4);
        timesLines->setSpacing(2);
        timesLines->addWidget(new QLabel(translate(QStringLiteral("存钱次数"))));
        timesSubtitle_ = new QLabel;
        timesSubtitle_->setFont(small);
        ThemeFollow::setColor(timesSubtitle_, QPalette::WindowText, ZyContextExtensions::color54);
        timesLines->addWidget(timesSubtitle_);
        MyListTile::Options timesTile;
        timesTile.titleWidget = timesTitles;
        timesTile.trailing = timesText_;
        timesTile.showArrow = true;
        timesTile.height = 56;
        timesTile.onTap = run(&SavingBankEditPage::editTimes);
        auto *timesRow = new MyListTile(timesTile);
        timesRow->setObjectName(QStringLiteral("savingEditTimes"));
        second.append(timesRow);
    }
    card(second);

    ZyConfirmButton::Options confirm;
    confirm.margin = QMargins(12, 12, 12, 0);
    auto *save = new ZyConfirmButton(translate(isModify() ? QStringLiteral("保 存") : QStringLiteral("添 加")),
                                     run(&SavingBankEditPage::onSave), confirm);
    save->setObjectName(QStringLiteral("savingEditSave"));
    rows->addWidget(save);
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
    // The labels were created empty; this first refresh fills them once all of them exist.
    refresh();
}

// After a save, onSave has already dealt with the pictures, so nothing is left to do here.
// Otherwise, if A and B were uploaded in turn, both are released; the picture the plan came with
// is spared because its stored row still names it.
SavingBankEditPage::~SavingBankEditPage()
{
    if (saved_)
        return;
    // Left without saving: what this edit uploaded is nobody's picture.
    for (const QString &picture : std::as_const(uploaded_))
        if (picture != input_.image.value_or(QString()))
            SavingPlanPictures::release(picture);
}

// Shows the page and returns the stored plan, or nothing when it was closed in another way, such
// as with the back button. The plan is taken by value because a coroutine can outlive the caller's
// own copy.
QCoro::Task<std::optional<SavingBankBean>> SavingBankEditPage::open(QWidget *context, SavingBankBean plan)
{
    ResponsivePushPageBuilder builder = [plan](int, bool, std::function<void()>) -> QWidget * {
        return new SavingBankEditPage(plan);
    };
    const std::optional<QVariant> result
        = co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false, std::nullopt, std::nullopt);
    if (!result || !result->canConvert<SavingBankBean>())
        co_return std::nullopt;
    co_return result->value<SavingBankBean>();
}

// A stored plan has a positive id; a missing id or 0 means the plan is being added. It decides the
// page's title and the wording of the save button.
bool SavingBankEditPage::isModify() const
{
    return input_.savingId.value_or(0) > 0;
}

// Writes working_ to the widgets and is called after each edit. The name is left out on purpose of
// order: it lives in its text field until onSave reads it, so a refresh does not overwrite what is
// being typed.
void SavingBankEditPage::refresh()
{
    logo_->update();
    const QString unit = SavingPlans::timeDesc(working_);
    showValue(startText_, day(working_.startDate));
    if (working_.type == 2) {
        // A type 2 plan stores its end as a number of days in times. Without that number there is
        // no end date, and the row shows the optional hint.
        if (working_.times) {
            showValue(endText_, day(SavingPlans::endDate(working_)));
        } else {
            endText_->setText(translate(QStringLiteral("选填")));
            PageKit::style(endText_, kSavingOptionalValue);
        }
        if (working_.intervalMoney.value_or(0) > 0) {
            showValue(targetText_, NumExtension::numCurrencyWithCode(*working_.intervalMoney));
        } else {
            targetText_->setText(translate(QStringLiteral("选填")));
            PageKit::style(targetText_, kSavingOptionalValue);
        }
    }
    showValue(startMoneyText_, NumExtension::numCurrencyWithCode(working_.startMoney));
    // The rows below do not exist for type 2, and their labels are null.
    if (working_.type == 2)
        return;
    cycleText_->setText(unit);
    const double amount = working_.intervalMoney.value_or(0);
    const bool increasing = working_.increase.value_or(false);
    // An amount of zero counts as not entered yet and is left blank.
    amountText_->setText(amount > 0 ? NumExtension::numCurrencyWithCode(amount) : QString());
    // With 周 as the unit the row reads 每周存, or 第1周存 when the amount grows, because the entered
    // amount is then that of the first deposit only.
    amountTitle_->setText(
        translateArgs(QStringLiteral("%s%s存"), {translate(increasing ? QStringLiteral("第1") : QStringLiteral("每")), unit}));
    const QString amountShown = NumExtension::toStringAsFixedWithoutZero(amount);
    // Explains the growing amounts: with 10 entered the second deposit is 10 * 2 = 20 and the nth
    // is 10 * n. It is hidden unless the increase is on and an amount is known.
    amountSubtitle_->setText(translateArgs(QStringLiteral("第2%s存%s*2,第n%s存%s*n"), {unit, amountShown, unit, amountShown}));
    amountSubtitle_->setVisible(increasing && amount > 0);
    increase_->setValue(increasing);
    timesText_->setText(working_.times ? QString::number(*working_.times) : QString());
    // The count of check-ins with its period: "12周后可存 ¥12,000.00".
    const QString savedAfter = working_.time == 1 ? QStringLiteral("%s天后可存 %s")
        : working_.time == 2                      ? QStringLiteral("%s周后可存 %s")
        : working_.time == 3                      ? QStringLiteral("%s个月后可存 %s")
                                                  : QStringLiteral("%s后可存 %s");
    timesSubtitle_->setText(translateArgs(
        savedAfter,
        {QString::number(working_.times.value_or(0)), NumExtension::numCurrencyWithCode(working_.targetMoney())}));
    // The sentence needs both an amount and a count; while one is missing its text holds a 0, so
    // it is hidden.
    timesSubtitle_->setVisible(amount > 0 && working_.times);
}

QCoro::Task<std::optional<double>> SavingBankEditPage::askNumber(QString title, std::optional<double> def)
{
    NumberDialogRequest request;
    request.title = std::move(title);
    request.def = def;
    co_return co_await showNumberDialog(request);
}

// Picks a picture, has it stored and makes it the plan's logo. The page can be closed during
// either wait, so self is checked after each one before a member is used. Cancelling leaves the
// old logo.
QCoro::Task<> SavingBankEditPage::onImageTap()
{
    QPointer<SavingBankEditPage> self(this);
    PickerImageOptions options;
    options.cropAspectRatio = 1.0;
    options.maxWidth = 256;
    options.pickerTypes = {ImagePickerType::Album, ImagePickerType::Camera, ImagePickerType::Favorite,
                           ImagePickerType::Assets, ImagePickerType::Unsplash};
    const std::optional<QString> picked = co_await pickerImage(this, std::move(options));
    if (!self || !picked || picked->isEmpty())
        co_return;
    const std::optional<QString> stored
        = co_await SavingPlanPictures::storeable(*picked, QSizeF(256, 256), QStringLiteral("saving"));
    if (!self || !stored)
        co_return;
    // When the stored name equals the picked one, nothing new was made by this edit, and the
    // picture must not be released later. Only a differing name goes on the list.
    if (*stored != *picked)
        self->uploaded_.append(*stored);
    self->working_.image = *stored;
    self->refresh();
}

// Only the start changes. For type 2 the end is kept as a number of days, so it moves along with
// the start instead of staying on its date.
QCoro::Task<> SavingBankEditPage::pickStartDate()
{
    QPointer<SavingBankEditPage> self(this);
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(this, working_.startDate, true, false);
    if (!self || !picked)
        co_return;
    self->working_.startDate = picked;
    self->refresh();
}

// Turns the chosen end date into the number of days in times. It returns false and changes nothing
// when the end is not at least one full day after the start's midnight.
bool SavingBankEditPage::applyEndDate(const QDateTime &end)
{
    const QDateTime start = working_.startDate.value_or(end);
    // Counting from midnight keeps the start's time of day out of the result: from the 1st at
    // 15:00 to the 11th at 0:00 is 10 days, whereas counting from 15:00 would give 9 after the
    // division drops the rest. A UTC start gets a UTC midnight, others a local one.
    const QDateTime midnight(start.date(), QTime(0, 0), start.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime);
    const qint64 days = midnight.msecsTo(end) / (24LL * 3600 * 1000);
    if (days <= 0) {
        showToast(translate(QStringLiteral("结束时间错误！")));
        return false;
    }
    working_.times = days;
    refresh();
    return true;
}

QCoro::Task<> SavingBankEditPage::pickEndDate()
{
    QPointer<SavingBankEditPage> self(this);
    // The sheet opens on the current end date, start plus times, or on the day after the start
    // when no end is set. Without a start date it gets no preset.
    const std::optional<QDateTime> from = working_.startDate
        ? std::optional<QDateTime>(working_.startDate->addDays(working_.times.value_or(1)))
        : std::nullopt;
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(this, from, true, false);
    if (self && picked)
        self->applyEndDate(*picked);
}

// Asks for an amount and returns nothing on cancel or for a value that is not usable, so callers
// need only one check. Zero is accepted just for the starting money; a target or a deposit of zero
// would mean nothing.
QCoro::Task<std::optional<double>> SavingBankEditPage::askMoney(QString title, bool zeroAllowed)
{
    const std::optional<double> value = co_await askNumber(std::move(title), std::nullopt);
    // A value outside the row's range leaves the row as it was.
    if (!value || !std::isfinite(*value) || *value < 0 || (!zeroAllowed && *value == 0))
        co_return std::nullopt;
    co_return NumExtension::roundHalfAway(*value);
}

QCoro::Task<> SavingBankEditPage::editStartMoney()
{
    QPointer<SavingBankEditPage> self(this);
    const std::optional<double> value = co_await askMoney(translate(QStringLiteral("起始金额")), true);
    if (!self || !value)
        co_return;
    self->working_.startMoney = *value;
    self->refresh();
}

// For type 2 the target is kept in intervalMoney, the same field that holds the amount of a single
// deposit for the other kind. Code that reads the field has to look at the type.
QCoro::Task<> SavingBankEditPage::editTarget()
{
    QPointer<SavingBankEditPage> self(this);
    const std::optional<double> value = co_await askMoney(translate(QStringLiteral("目标金额")), false);
    if (!self || !value)
        co_return;
    self->working_.intervalMoney = *value;
    self->refresh();
}

QCoro::Task<> SavingBankEditPage::chooseCycle()
{
    QPointer<SavingBankEditPage> self(this);
    QVariantList items;
    // The numbers are what is stored in the plan's time: 1 for daily, 2 for weekly, 3 for monthly.
    // refresh chooses its wording by the same numbers, so the two must be changed together.
    const QList<std::pair<QString, int>> cycles
        = {{QStringLiteral("每天"), 1}, {QStringLiteral("每周"), 2}, {QStringLiteral("每月"), 3}};
    for (const auto &[text, value] : cycles)
        items.append(QVariantMap {{QStringLiteral("title"), translate(text)}, {QStringLiteral("value"), value}});
    const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, translate(QStringLiteral("存钱周期")), items);
    if (!self || !chosen)
        co_return;
    self->working_.time = chosen->toLongLong();
    self->refresh();
}

QCoro::Task<> SavingBankEditPage::editAmount()
{
    QPointer<SavingBankEditPage> self(this);
    // The dialog takes the row's current title, so it asks for the first deposit when the amounts
    // grow and for each deposit when they do not.
    const std::optional<double> value = co_await askMoney(amountTitle_->text(), false);
    if (!self || !value)
        co_return;
    self->working_.intervalMoney = *value;
    self->refresh();
}

QCoro::Task<> SavingBankEditPage::editTimes()
{
    QPointer<SavingBankEditPage> self(this);
    const std::optional<double> value = co_await askNumber(
        SavingPlans::timeDesc(working_) + translate(QStringLiteral("存钱次数")), double(working_.times.value_or(1)));
    // The bound of 1e9 keeps the later conversion to an integer within range and is no limit for
    // the plan: 20000 is accepted here and refused by onSave.
    if (!self || !value || !std::isfinite(*value) || *value <= 0 || *value > 1e9)
        co_return;
    // The fraction is dropped: 2.9 check-ins are 2, 0.5 is 0 (refused at save).
    self->working_.times = qint64(std::floor(*value));
    self->refresh();
}

void SavingBankEditPage::setIncrease(bool increase)
{
    working_.increase = increase;
    refresh();
}

// Whether the edit makes the existing records unusable for the new schedule. New plans and type 2
// plans never count. A changed amount or increase does, and so does a higher number of deposits:
// 12 to 20 is a change, 12 to 8 is not. A missing number counts as 1.
bool SavingBankEditPage::isScheduleChange(const SavingBankBean &input, const SavingBankBean &edited)
{
    if (input.savingId.value_or(0) <= 0 || input.type == 2)
        return false;
    return input.intervalMoney != edited.intervalMoney || input.increase != edited.increase
        || edited.times.value_or(1) > input.times.value_or(1);
}

// Validates in the order the messages should appear, confirms if records would be lost, stores,
// tidies the pictures and closes. A refused check leaves the page open with the edits intact. It
// is started by the button and by the keyboard.
QCoro::Task<> SavingBankEditPage::onSave()
{
    if (saving_ || !ensureRecordPresent(this))
        co_return;
    QPointer<SavingBankEditPage> self(this);
    // The text field is the only place that holds the name until now, so it is read before the
    // checks.
    working_.name = name_->text();
    if (working_.name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入存钱计划名称")));
        co_return;
    }
    if (!working_.image || working_.image->isEmpty()) {
        showToast(translate(QStringLiteral("请设置计划LOGO")));
        co_return;
    }
    // A missing number counts as 0 and is refused here, so the accepted range is 1 to 10000. Type
    // 2 is exempt because its end date is optional.
    if (working_.type != 2 && (working_.times.value_or(0) > kMaxTimes || working_.times.value_or(0) < 1)) {
        showToast(translate(QStringLiteral("请设置合理存钱次数")));
        co_return;
    }
    if (working_.type == 1 && working_.intervalMoney.value_or(0) <= 0) {
        showToast(translate(QStringLiteral("请输入存钱金额")));
        co_return;
    }
    // Set before the first wait, so that a second click or Ctrl+Enter during the confirmation
    // returns at once. Each way out that keeps the page open has to clear it again; after a
    // successful save it stays set while the page closes.
    saving_ = true;
    if (isScheduleChange(input_, working_)) {
        const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
            translate(QStringLiteral("提醒")), translate(QStringLiteral("本次修改会将之前的打卡记录清除，是否继续？")));
        if (!self)
            co_return;
        // The record is checked a second time because the dialog may have been open for a while,
        // and the plan can have been archived or deleted elsewhere in the meantime.
        if (!confirmed.value_or(false) || !ensureRecordPresent(this)) {
            saving_ = false;
            co_return;
        }
        // The records go; the bills they booked stay in the ledger.
        working_.records.clear();
    }
    SavingBankBean stored;
    try {
        // The bean that comes back is what gets returned to the opener. If storing throws, the
        // error is logged, the user is told, and the page stays open for another try.
        stored = SavingBankManager::instance().update(working_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan save"), error);
        showToast(translate(QStringLiteral("保存失败")));
        saving_ = false;
        co_return;
    }
    // Must be set before the page closes, or the destructor would release uploads, among them the
    // logo just stored.
    saved_ = true;
    working_ = stored;
    // The logo the plan had, and any picked in between, are nobody's now,
    // unless another plan shows the same picture.
    QStringList released = uploaded_;
    // With the logo O at the start and A and then B picked, the list is A, B, O. B is the stored
    // picture and is kept, while A and O are released if no plan names them. The question is asked
    // after the update, when this plan's own row no longer names O.
    if (input_.image)
        released.append(*input_.image);
    for (const QString &picture : std::as_const(released))
        if (picture != stored.image.value_or(QString()) && !namedByAPlan(picture))
            SavingPlanPictures::release(picture);
    // The stored plan travels as the route's result, which open converts back for its caller.
    zyPopRoute(this, {}, QVariant::fromValue(stored));
}

// Ctrl with Return or with the keypad's Enter saves, from the keyboard alone. A plain Return is
// not taken, so it keeps its usual meaning in the name field.
void SavingBankEditPage::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() & Qt::ControlModifier) {
        QCoro::Task<> task = onSave();
        Q_UNUSED(task);
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Builds the form that adds or edits one fixed deposit and turns taps on its rows into changes of
 * a FixedDepositEditController. The controller holds the state in two observables, the deposit row
 * and its extra terms, and the cards are drawn from them. A tap handler typically awaits a dialog
 * or sheet, copies the current value, edits the copy and replaces it; the replace queues a rebuild
 * of the three cards. The remark stays outside that cycle, so typing in it rebuilds nothing.
 * Saving goes through the controller's onSave, and the page is left only when a saved row comes
 * back.
 */
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_edit_controller.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/my_list_tile.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/recycle_date_sheet.h"
#include "widgets/text_controller.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_number_input.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QCoro/QCoroTimer>

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

// Up and Down on a stepper's parts step it, as its buttons do.
class StepperKeys : public QObject
{
public:
    // The filter is a QObject child of the input, so the input deletes it and the raw input_
    // pointer can't outlive its target. Callers create it with new and keep no pointer.
    StepperKeys(ZyNumberInput *input, std::function<void(double)> onChanged)
        : QObject(input)
        , input_(input)
        , onChanged_(std::move(onChanged))
    {
        // StrongFocus lets the stepper take the keyboard by Tab as well as by click; without focus
        // it would get no key presses to filter.
        input->setFocusPolicy(Qt::StrongFocus);
        input->installEventFilter(this);
        // Qt sends a key press to the focused widget, which may be an inner part of the stepper,
        // so the parts need the filter as well as the input. Only children that exist now are
        // covered; a part added later would have to be given the filter too.
        for (QWidget *part : input->findChildren<QWidget *>())
            part->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        // The filter computes the new value but doesn't write it into the stepper. It hands the
        // value to the callback, which changes the controller, and the rebuilt card then shows the
        // result.
        onChanged_(key == Qt::Key_Up ? input_->increased() : input_->decreased());
        // True ends the event here; otherwise the focused part or the scroll area around the form
        // could act on the same arrow key. Holding the key repeats the press and so steps again.
        return true;
    }

private:
    ZyNumberInput *input_;
    std::function<void(double)> onChanged_;
};

// Reads the photo list out of the extra's JSON, where it is one comma-separated string: "a,b"
// gives two entries, and "a,,b" gives two as well because empty parts are skipped. An absent key
// or a value that isn't a string gives an empty list.
QStringList photosOf(const FixedDepositExtra &extra)
{
    const nlohmann::ordered_json &json = extra.json();
    // The contains test has to come first: operator[] on a const json object must not be used with
    // a key that isn't there.
    if (!json.contains("photos") || !json["photos"].is_string())
        return {};
    return QString::fromStdString(json["photos"].get<std::string>()).split(u',', Qt::SkipEmptyParts);
}

// Asks the profile at each call, so the row texts and the pickers follow the same setting for
// showing the time of day.
bool billTimeShown()
{
    return DataCenter::instance().profile().get().bill_setting.billTime;
}

} // namespace

// Lays out the fixed parts once (tip, remark, buttons, scaffold) and leaves the cards to
// rebuild(). No deposit means a new one. onClose, when given, takes the place of popping the page
// after a save and also serves as the scaffold's back action.
FixedDepositEditPage::FixedDepositEditPage(std::optional<RecycleBillBean> deposit, int level, bool isDialog,
                                           std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , level_(level)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("FixedDepositEditPage"));
    // Only a stored deposit has a record that can vanish while the editor is open. This must come
    // before the controller is made, because `deposit` is moved from there and its rbid could no
    // longer be relied on.
    if (deposit)
        RecordPresenceWatch::attach(
            this, {QStringLiteral("recycle_bill"), QStringLiteral("rbid"), deposit->rbid.value_or(0)});
    // Ownership goes to the registry and controller_ is a plain pointer to what it holds; the
    // destructor takes the entry out again.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<FixedDepositEditController>(std::move(deposit)));
    remark_ = new TextController(controller_->remark, this);
    // Edits go straight into the controller's remark, a plain string and not an observable, so a
    // keystroke notifies nobody and the field is never rebuilt under the cursor.
    remark_->listen(this, [this](const QString &text) { controller_->remark = text; });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 20);
    column->setSpacing(10);
    // Said for a stored deposit only: its account, amount, start date, term, maturity handling,
    // payout and rate rows are drawn without a tap handler or stepper.
    if (!controller_->isNew()) {
        TipViewOptions tip;
        tip.closable = false;
        column->addWidget(new TipView(translate(QStringLiteral("部分属性不支持修改，如录入错误请删除后重新录入")), tip));
    }
    // rebuild() clears this inner box alone, so the tip, the remark and the save button below keep
    // their widgets and their state.
    auto *cardsBox = new QWidget;
    cards_ = new QVBoxLayout(cardsBox);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(10);
    column->addWidget(cardsBox);

    // The remark lives outside the rebuilt rows, so typing keeps its place.
    auto *remarkBox = new QWidget;
    auto *remarkRow = new QHBoxLayout(remarkBox);
    remarkRow->setContentsMargins(10, 8, 10, 8);
    remarkField_ = new ZyTextField(remark_);
    remarkField_->setObjectName(QStringLiteral("depositRemark"));
    remarkField_->setKeyboardType(ZyTextField::KeyboardType::multiline);
    remarkField_->setMaxLines(3);
    remarkField_->setMinLines(3);
    remarkField_->setHint(translate(QStringLiteral("点击输入备注(选填)")));
    remarkRow->addWidget(remarkField_, 1);
    ZyIconButton::Options fullOptions;
    fullOptions.key = QStringLiteral("depositRemarkFullscreen");
    fullOptions.iconSize = 16;
    auto *full = new ZyIconButton(AppIcon::openInNew,
                                  FormRows::starter(this, &FixedDepositEditPage::onFullscreenRemark), fullOptions);
    full->setAccessibleName(translate(QStringLiteral("点击输入备注...")));
    remarkRow->addWidget(full, 0, Qt::AlignBottom);
    column->addWidget(new ZyCard(remarkBox));

    const QString action = translate(controller_->isNew() ? QStringLiteral("添 加") : QStringLiteral("保 存"));
    auto *bottom = new ZyConfirmButton(action, FormRows::starter(this, &FixedDepositEditPage::save));
    bottom->setObjectName(QStringLiteral("depositSave"));
    column->addSpacing(20);
    column->addWidget(bottom);
    column->addStretch(1);

    auto *scroll = PageKit::scrollingBody(body);

    auto *saveText = new QLabel(translate(QStringLiteral("保存")));
    // A second way to save, in the title bar; it starts the same save() as the button at the
    // bottom of the form.
    auto *saveAction = new ZyTextButton(saveText, FormRows::starter(this, &FixedDepositEditPage::save));
    saveAction->setObjectName(QStringLiteral("depositSaveAction"));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    auto *title = new QLabel(translate(controller_->isNew() ? QStringLiteral("添加定期存款") : QStringLiteral("编辑定期存款")));
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    scaffold.title = title;
    scaffold.actions = {saveAction};
    scaffold.onBack = onClose_;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(scroll, scaffold));

    QPointer<FixedDepositEditPage> self(this);
    // Merges a burst of changes into one rebuild. Choosing an account, for instance, can replace
    // the extra and then the row: the first notification sets rebuildQueued_ and starts the timer,
    // the second returns at once. The delay also means the cards aren't torn down while the
    // handler of a stepper or switch inside them is still running.
    const auto queue = [self] {
        if (!self || self->rebuildQueued_)
            return;
        self->rebuildQueued_ = true;
        // With the page as context object, Qt drops the call if the page is destroyed before the
        // timer fires.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            // Cleared before the rebuild, so that a change arriving during it queues another one
            // instead of being lost.
            self->rebuildQueued_ = false;
            self->rebuild();
        });
    };
    controller_->fixedDeposit.listen(this, [queue](const auto &) { queue(); });
    controller_->extra.listen(this, [queue](const auto &) { queue(); });
    // The first build is made directly, so the cards exist as soon as the constructor returns.
    rebuild();
}

// Takes the controller out only while the registry still holds this page's own one. If another
// editor has registered its controller since, that one must stay.
FixedDepositEditPage::~FixedDepositEditPage()
{
    if (PageControllerRegistry::instance().find<FixedDepositEditController>() == controller_)
        PageControllerRegistry::instance().remove<FixedDepositEditController>();
}

// Rounds by formatting to two decimals and parsing back, which gives the double nearest to the
// printed figure: 3.14159 becomes "3.14" and then 3.14. It also removes the residue of repeated
// 0.01 steps, so 2.3000000000000003 turns back into 2.3.
double FixedDepositEditPage::fixedDepositRateTwoDecimals(double rate)
{
    return QString::number(rate, 'f', 2).toDouble();
}

// Replaces the three cards with new ones read from the controller. Widgets inside them don't
// survive a state change, so nothing may keep a pointer to one; the menus look up their anchor by
// name for that reason.
void FixedDepositEditPage::rebuild()
{
    // The rows are rebuilt whole; the keyboard stays on the row it was on.
    const QWidget *focused = QApplication::focusWidget();
    QString focusName;
    // Focus often sits on an unnamed part inside a row or stepper, so the walk climbs to the
    // nearest ancestor whose name starts with "deposit", such as depositTermStepper. It has to run
    // before the layout is cleared, while the old widgets can still be asked. New focusable
    // controls in the cards need a name with this prefix to keep the keyboard.
    for (const QWidget *w = focused; w && w != this; w = w->parentWidget()) {
        if (w->objectName().startsWith(QLatin1String("deposit"))) {
            focusName = w->objectName();
            break;
        }
    }
    PageKit::clearLayout(cards_);
    cards_->addWidget(card1());
    cards_->addWidget(card2());
    cards_->addWidget(card3());
    if (!focusName.isEmpty()) {
        // The search covers the cards' box only. When the remark had the focus its name is
        // recorded too, but nothing is found here, and the remark keeps the focus it never lost.
        for (QWidget *candidate : cards_->parentWidget()->findChildren<QWidget *>(focusName)) {
            if (!candidate->isHidden() && !candidate->property("deposit_stale").toBool()) {
                // A named widget with the NoFocus policy can't take the keyboard itself, so the
                // next widget in the focus chain gets it instead.
                QWidget *target = candidate->focusPolicy() != Qt::NoFocus ? candidate : candidate->nextInFocusChain();
                target->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

namespace {

} // namespace

// Builds the rows for name, book, account, amount and transfer time. Account and amount get a tap
// handler only for a new deposit; the other three can be changed on a stored one as well.
QWidget *FixedDepositEditPage::card1()
{
    const RecycleBillBean &row = controller_->fixedDeposit.get();
    const FixedDepositExtra &extra = controller_->extra.get();
    const bool isNew = controller_->isNew();
    const std::optional<CashBean> cash = controller_->cash();
    const ThemeColor text87 = ZyContextExtensions::color87;
    QWidget *cashValue = nullptr;
    if (cash) {
        cashValue = new QWidget;
        auto *cashRow = new QHBoxLayout(cashValue);
        cashRow->setContentsMargins(0, 0, 0, 0);
        cashRow->setSpacing(6);
        cashRow->addStretch(1);
        CashIconOptions icon;
        icon.cash = cash;
        icon.size = 20;
        cashRow->addWidget(new CashIcon(icon));
        cashRow->addWidget(PageKit::text(CashDates::nameDesc(*cash), FormRows::valueLook(text87)));
    } else {
        cashValue
            = PageKit::text(translate(QStringLiteral("请选择账户")), FormRows::valueLook(ZyContextExtensions::color54));
    }
    // A zero amount is shown as blank text, not as a figure. Other amounts are formatted with the
    // currency of the chosen account, or with no currency passed while no account is chosen.
    const double amount = extra.amount();
    // Without a stored date the row shows the present time, the same fallback onTransferTimeTap
    // uses to open its picker.
    const QDateTime transfer = extra.date().value_or(Clock::now());
    return FormRows::card({
        FormRows::row(translate(QStringLiteral("名称")),
                      PageKit::text(row.name.value_or(QString()), FormRows::valueLook(text87)),
                      FormRows::starter(this, &FixedDepositEditPage::onNameTap), QStringLiteral("depositNameRow")),
        FormRows::row(
            translate(QStringLiteral("记录账本")),
            PageKit::text(BookManager::instance().bookOf(row.bill.bid.value_or(1)).name, FormRows::valueLook(text87)),
            FormRows::starter(this, &FixedDepositEditPage::onBookTap), QStringLiteral("depositBookRow")),
        FormRows::row(translate(QStringLiteral("转出账户")), cashValue,
                      isNew ? FormRows::starter(this, &FixedDepositEditPage::onCashTap) : nullptr,
                      QStringLiteral("depositCashRow")),
        FormRows::row(translate(QStringLiteral("金额")),
                      PageKit::text(NumExtension::isZero(amount) ? QString()
                                                                 : NumExtension::numCurrencyWithCode(
                                                                     amount, cash ? cash->currency : std::nullopt),
                                    FormRows::valueLook(text87)),
                      isNew ? FormRows::starter(this, &FixedDepositEditPage::onAmountTap) : nullptr,
                      QStringLiteral("depositAmountRow")),
        FormRows::row(translate(QStringLiteral("转出时间")),
                      PageKit::text(formatDate(transfer, billTimeShown()), FormRows::valueLook(text87)),
                      FormRows::starter(this, &FixedDepositEditPage::onTransferTimeTap),
                      QStringLiteral("depositTransferRow")),
    });
}

// Builds the rows for start date, term, maturity handling, payout and rate. On a new deposit they
// hold steppers and tap handlers; on a stored one the same rows carry plain text. Which payout
// rows appear depends on the terms, so a change of terms can add or remove rows.
QWidget *FixedDepositEditPage::card2()
{
    const RecycleBillBean &row = controller_->fixedDeposit.get();
    const FixedDepositExtra &extra = controller_->extra.get();
    const bool isNew = controller_->isNew();
    const ThemeColor text87 = ZyContextExtensions::color87;
    QPointer<FixedDepositEditPage> self(this);
    QList<QWidget *> rows;
    rows << FormRows::row(
        translate(QStringLiteral("起息日期")),
        PageKit::text(formatDate(row.startDate.value_or(Clock::now()), billTimeShown()), FormRows::valueLook(text87)),
        isNew ? FormRows::starter(this, &FixedDepositEditPage::onStartDateTap) : nullptr,
        QStringLiteral("depositStartRow"));

    // The end date is never entered by hand. It is shown beneath the term, without a time of day,
    // and until the row has one a hint says it will be worked out from the start date and the
    // term.
    const QString endText = row.endDate ? translate(QStringLiteral("到期日期")) + u' ' + formatDate(*row.endDate)
                                        : translate(QStringLiteral("根据起息日和期限自动计算"));
    QWidget *termValue = nullptr;
    if (isNew) {
        termValue = new QWidget;
        auto *termRow = new QHBoxLayout(termValue);
        termRow->setContentsMargins(0, 0, 0, 0);
        termRow->setSpacing(6);
        termRow->addStretch(1);
        const int unit = extra.termUnit();
        ZyNumberInputOptions options;
        options.min = 1;
        // The upper limit follows the unit, numbered as in openTermUnitMenu: up to 3650 days for
        // 0, 600 months for 1 and 100 years for 2. The limits are not equal spans, since 600
        // months make 50 years.
        options.max = unit == 0 ? 3650 : unit == 1 ? 600 : 100;
        options.decimals = 0;
        options.integral = true;
        options.calculator = true;
        options.title = translate(QStringLiteral("定期期限"));
        options.subtitle = translate(QStringLiteral("请输入期限"));
        // One callback serves the stepper's own controls and StepperKeys, so mouse and keyboard
        // take the same path. It calls the controller instead of replacing the extra here, because
        // the end date kept in the row depends on the term too.
        const auto setTerm = [self](double value) {
            if (self)
                self->controller_->setTerm(int(value));
        };
        auto *stepper = new ZyNumberInput(extra.term(), setTerm, 1, options);
        stepper->setObjectName(QStringLiteral("depositTermStepper"));
        // Comes after the stepper is built, since StepperKeys puts its filter on the parts it
        // finds at that moment.
        new StepperKeys(stepper, setTerm);
        termRow->addWidget(stepper);
        auto *unitLabel = PageKit::text(DepositSettings::termUnitDesc(extra), FormRows::valueLook(text87));
        // The callback is written before the button exists, so it can't capture it; the button is
        // found by its object name at the click and becomes the menu's anchor. The name set below
        // must match the one looked up here.
        auto *unitButton = new ZyTextButton(unitLabel, [self] {
            if (self)
                self->openTermUnitMenu(self->findChild<QWidget *>(QStringLiteral("depositTermUnit")));
        });
        unitButton->setObjectName(QStringLiteral("depositTermUnit"));
        unitButton->setAccessibleName(translate(QStringLiteral("期限")));
        termRow->addWidget(unitButton);
    } else {
        termValue = PageKit::text(QString::number(extra.term()) + u' ' + DepositSettings::termUnitDesc(extra),
                                  FormRows::valueLook(text87));
    }
    rows << FormRows::row(translate(QStringLiteral("期限")), termValue, nullptr, QStringLiteral("depositTermRow"),
                          endText);

    rows << FormRows::row(translate(QStringLiteral("到期处理")),
                          PageKit::text(DepositSettings::reinvestTypeDesc(extra), FormRows::valueLook(text87)),
                          isNew ? FormRows::starter(this, &FixedDepositEditPage::onReinvestTap) : nullptr,
                          QStringLiteral("depositReinvestRow"));
    const int reinvest = DepositSettings::reinvestType(extra);
    // Type 2 renews principal and interest together, so there is no payout to describe and both
    // payout rows are left out. onReinvestTap sets the method to 0 for this type.
    if (reinvest != 2) {
        rows << FormRows::row(translate(QStringLiteral("派息方式")),
                              PageKit::text(DepositSettings::interestMethodDesc(extra), FormRows::valueLook(text87)),
                              isNew ? FormRows::starter(this, &FixedDepositEditPage::onInterestMethodTap) : nullptr,
                              QStringLiteral("depositMethodRow"));
        // Method 5 is the custom cycle, the last entry in onInterestMethodTap. Its cycle is kept
        // in the row's date, not in the extra, so this text comes from `row`.
        if (DepositSettings::interestMethod(extra) == 5)
            rows << FormRows::row(translate(QStringLiteral("派息周期")),
                                  PageKit::text(RecycleBillOps::title(row.date), FormRows::valueLook(text87)),
                                  isNew ? FormRows::starter(this, &FixedDepositEditPage::onCycleTap) : nullptr,
                                  QStringLiteral("depositCycleRow"));
    }
    QWidget *rateValue = nullptr;
    const double rate = DepositSettings::rate(extra);
    if (isNew) {
        rateValue = new QWidget;
        auto *rateRow = new QHBoxLayout(rateValue);
        rateRow->setContentsMargins(0, 0, 0, 0);
        rateRow->setSpacing(6);
        rateRow->addStretch(1);
        ZyNumberInputOptions options;
        options.min = 0.01;
        options.decimals = 2;
        options.unit = QStringLiteral("%");
        options.calculator = true;
        options.title = translate(QStringLiteral("利率"));
        // Rounds on the way in, as the stepper's starting value is rounded on the way out, so
        // adding 0.01 again and again doesn't build up stray digits. The edit is made on a copy
        // because the replace is what notifies the listeners and gets the card redrawn.
        const auto setRate = [self](double value) {
            if (!self)
                return;
            FixedDepositExtra terms = self->controller_->extra.get();
            DepositSettings::setRate(terms, fixedDepositRateTwoDecimals(value));
            self->controller_->extra.replace(terms);
        };
        auto *stepper = new ZyNumberInput(fixedDepositRateTwoDecimals(rate), setRate, 0.01, options);
        stepper->setObjectName(QStringLiteral("depositRateStepper"));
        new StepperKeys(stepper, setRate);
        rateRow->addWidget(stepper);
        // Finds its anchor by name at the click, like the term unit button above.
        auto *kindButton = new ZyTextButton(
            PageKit::text(DepositSettings::rateTypeDesc(extra), FormRows::valueLook(text87)), [self] {
                if (self)
                    self->openRateTypeMenu(self->findChild<QWidget *>(QStringLiteral("depositRateType")));
            });
        kindButton->setObjectName(QStringLiteral("depositRateType"));
        rateRow->addWidget(kindButton);
    } else {
        rateValue = PageKit::text(DepositSettings::rateTypeDesc(extra) + u' '
                                      + NumExtension::toStringAsFixedWithoutZero(rate) + u'%',
                                  FormRows::valueLook(text87));
    }
    // The rate row shows no arrow: the stepper is its control.
    rows << FormRows::row(
        FormRows::Row {.title = translate(QStringLiteral("利率")),
                       .trailing = rateValue,
                       .onTap = isNew ? FormRows::starter(this, &FixedDepositEditPage::onRateTap) : nullptr,
                       .name = QStringLiteral("depositRateRow"),
                       .arrow = false});
    return FormRows::card(rows);
}

// Builds the rows for counting the deposit in the total and for the photos. Both stay editable on
// a stored deposit, so nothing here asks isNew().
QWidget *FixedDepositEditPage::card3()
{
    const FixedDepositExtra &extra = controller_->extra.get();
    QPointer<FixedDepositEditPage> self(this);
    const nlohmann::ordered_json &json = extra.json();
    // On is the default: only a stored boolean false turns the switch off. An absent key, a null
    // or a value of another type such as the string "false" all read as on.
    const bool reckon = !(json.contains("reckon") && json["reckon"].is_boolean() && !json["reckon"].get<bool>());
    auto *toggle = new ZyCupertinoSwitch(
        QColor(0x34, 0xC7, 0x59),
        [self](bool on) {
            if (!self)
                return;
            FixedDepositExtra terms = self->controller_->extra.get();
            DepositSettings::setReckon(terms, on);
            self->controller_->extra.replace(terms);
        },
        std::nullopt, reckon);
    toggle->setObjectName(QStringLiteral("depositReckonSwitch"));
    toggle->setAccessibleName(translate(QStringLiteral("计入定期总额")));
    const QStringList photos = photosOf(extra);
    // The two branches make different widget classes, and the conditional operator needs one
    // common type, hence the casts to QWidget.
    QWidget *photoValue = photos.isEmpty()
        ? static_cast<QWidget *>(
            PageKit::text(translate(QStringLiteral("无")), FormRows::valueLook(ZyContextExtensions::color54)))
        : static_cast<QWidget *>(new BillPhotoPreview(photos, 30, QStringLiteral("loan_add")));
    // The reminder row is a placeholder: this editor offers no reminder setting.
    auto *reminder = new QWidget;
    reminder->setObjectName(QStringLiteral("depositReminderRow"));
    reminder->setFixedHeight(0);
    auto *toggleBox = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggleBox);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->addStretch(1);
    toggleRow->addWidget(toggle);
    return FormRows::card({reminder,
                           FormRows::row(translate(QStringLiteral("计入定期总额")), toggleBox, nullptr,
                                         QStringLiteral("depositReckonRow"),
                                         translate(QStringLiteral("关闭后，此定期存款金额将不计入定期总额统计"))),
                           FormRows::row(translate(QStringLiteral("图片")), photoValue,
                                         FormRows::starter(this, &FixedDepositEditPage::onPhotosTap),
                                         QStringLiteral("depositPhotosRow"))});
}

// Opens the unit menu at `anchor`, with a check mark on the unit in force when it opened. Both the
// menu and the page are held by QPointer, as either may be gone by the time an entry is tapped.
void FixedDepositEditPage::openTermUnitMenu(QWidget *anchor)
{
    QPointer<FixedDepositEditPage> self(this);
    const int current = controller_->extra.get().termUnit();
    PullDownMenu::open(anchor, [self, current](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> items;
        QPointer<PullDownMenu> guard(menu);
        const QStringList labels = {QStringLiteral("天"), QStringLiteral("月"), QStringLiteral("年")};
        // The position in `labels` is the value passed to setTermUnit, and card2 picks the
        // stepper's limit by the same numbers. Reordering the labels would change the meaning of
        // stored terms.
        for (int unit = 0; unit < labels.size(); ++unit) {
            PullDownMenuCustomItemOptions options;
            options.title = translate(labels.at(unit));
            if (unit == current)
                options.trailing = new ZyIconView(AppIcon::check, 18);
            options.onTap = [self, guard, unit] {
                if (guard)
                    guard->close();
                if (self)
                    self->controller_->setTermUnit(unit);
            };
            auto *item = new PullDownMenuCustomItem(options);
            item->setObjectName(QStringLiteral("depositUnit_%1").arg(unit));
            items << item;
        }
        return items;
    });
}

// Works like the term unit menu, but writes the terms itself: the rate type touches the extra
// only, so no controller method is needed to keep the row in step.
void FixedDepositEditPage::openRateTypeMenu(QWidget *anchor)
{
    QPointer<FixedDepositEditPage> self(this);
    const int current = DepositSettings::rateType(controller_->extra.get());
    PullDownMenu::open(anchor, [self, current](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> items;
        QPointer<PullDownMenu> guard(menu);
        const QStringList labels = {QStringLiteral("年利率"), QStringLiteral("月利率"), QStringLiteral("日利率")};
        // The position is the value stored: 0 for a yearly, 1 for a monthly and 2 for a daily
        // rate. Only this number is set; the handler writes no new rate figure.
        for (int kind = 0; kind < labels.size(); ++kind) {
            PullDownMenuCustomItemOptions options;
            options.title = translate(labels.at(kind));
            if (kind == current)
                options.trailing = new ZyIconView(AppIcon::check, 18);
            options.onTap = [self, guard, kind] {
                if (guard)
                    guard->close();
                if (!self)
                    return;
                FixedDepositExtra terms = self->controller_->extra.get();
                DepositSettings::setRateType(terms, kind);
                self->controller_->extra.replace(terms);
            };
            auto *item = new PullDownMenuCustomItem(options);
            item->setObjectName(QStringLiteral("depositRateType_%1").arg(kind));
            items << item;
        }
        return items;
    });
}

// Shows the pattern the other tap handlers follow. The page may be destroyed while the dialog is
// open, so `self` is taken before the wait and tested before any member is touched. No result
// leaves the name as it was.
QCoro::Task<> FixedDepositEditPage::onNameTap()
{
    QPointer<FixedDepositEditPage> self(this);
    TextFieldDialogOptions options;
    options.defaultText = controller_->fixedDeposit.get().name.value_or(QString());
    const std::optional<QString> name = co_await showTextFieldDialog(
        translate(QStringLiteral("定期名称")), translate(QStringLiteral("点击输入名称...")), options);
    if (!self || !name)
        co_return;
    // Copied after the wait, not before it: a copy taken earlier would put back old values over
    // whatever changed in the row while the dialog was open.
    RecycleBillBean row = controller_->fixedDeposit.get();
    row.name = *name;
    controller_->fixedDeposit.replace(row);
}

// A row without a book counts as book 1, as in card1. Choosing the book already set ends early, so
// no listener is told of a change that isn't one.
QCoro::Task<> FixedDepositEditPage::onBookTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const qint64 current = controller_->fixedDeposit.get().bill.bid.value_or(1);
    const std::optional<BillBookBean> book
        = co_await BookChooseSheet::show(this, ChooseType::local, BookManager::instance().bookOfOrNull(current));
    if (!self || !book || !book->bid || *book->bid == current)
        co_return;
    RecycleBillBean row = controller_->fixedDeposit.get();
    row.bill.bid = book->bid;
    controller_->fixedDeposit.replace(row);
}

// The account's id goes into the extra. If the account belongs to a book, the deposit moves to
// that book as well, replacing an earlier choice in the book row; an account without one leaves
// the book alone.
QCoro::Task<> FixedDepositEditPage::onCashTap()
{
    QPointer<FixedDepositEditPage> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = true;
    const std::optional<CashBean> cash = co_await CashChooseSheet::show(this, inputs);
    if (!self || !cash || !cash->cid)
        co_return;
    FixedDepositExtra terms = controller_->extra.get();
    DepositSettings::setCid(terms, *cash->cid);
    controller_->extra.replace(terms);
    if (cash->bid) {
        RecycleBillBean row = controller_->fixedDeposit.get();
        row.bill.bid = cash->bid;
        controller_->fixedDeposit.replace(row);
    }
}

QCoro::Task<> FixedDepositEditPage::onAmountTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const double amount = controller_->extra.get().amount();
    const std::optional<double> value = co_await showNumberDialog(
        {translate(QStringLiteral("存款金额")), translate(QStringLiteral("点击输入...")),
         NumExtension::isZero(amount) ? std::nullopt : std::optional<double>(amount)});
    if (!self || !value)
        co_return;
    FixedDepositExtra terms = controller_->extra.get();
    DepositSettings::setAmount(terms, NumExtension::roundHalfAway(*value));
    controller_->extra.replace(terms);
}

QCoro::Task<> FixedDepositEditPage::onTransferTimeTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const QDateTime current = controller_->extra.get().date().value_or(Clock::now());
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(this, current, false, billTimeShown());
    // Goes through the controller because the start date follows the transfer time; replacing the
    // extra here would leave the row's dates behind.
    if (self && picked)
        controller_->setTransferTime(*picked);
}

QCoro::Task<> FixedDepositEditPage::onStartDateTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const std::optional<QDateTime> picked = co_await DatePickerSheet::show(
        this, controller_->fixedDeposit.get().startDate.value_or(Clock::now()), false, billTimeShown());
    if (self && picked)
        controller_->setStartDate(*picked);
}

// Offers what happens at maturity; the position in the list is the value stored, from 0 to 2.
// card2 and the check below both test for 2, so the order of the labels is fixed.
QCoro::Task<> FixedDepositEditPage::onReinvestTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const int current = DepositSettings::reinvestType(controller_->extra.get());
    QVariantList items;
    const QStringList labels
        = {QStringLiteral("转入活期账户"), QStringLiteral("本金自动续存"), QStringLiteral("本金和利息一起续存")};
    for (int i = 0; i < labels.size(); ++i)
        items << QVariantMap {{QStringLiteral("title"), translate(labels.at(i))}, {QStringLiteral("value"), i},
                              {QStringLiteral("selected"), i == current}};
    const std::optional<QVariant> chosen
        = co_await showActionSheetDialog(this, translate(QStringLiteral("到期如何处理？")), items);
    if (!self || !chosen)
        co_return;
    FixedDepositExtra terms = controller_->extra.get();
    const int value = chosen->toInt();
    // Both settings change on one copy, so listeners never see them disagree. With quarterly
    // payout (3) in force, choosing 2 here stores type 2 and method 0 in a single replace. Going
    // back to type 0 or 1 later leaves the method at 0; the earlier 3 isn't restored.
    DepositSettings::setReinvestType(terms, value);
    // Principal and interest renewed pays nothing out before maturity.
    if (value == 2 && DepositSettings::interestMethod(terms) != 0)
        DepositSettings::setInterestMethod(terms, 0);
    controller_->extra.replace(terms);
}

// The position is again the stored value, from 0 for one payment at maturity to 5 for a custom
// cycle. Choosing 5 makes the next rebuild add the cycle row, through which onCycleTap can be
// reached.
QCoro::Task<> FixedDepositEditPage::onInterestMethodTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const int current = DepositSettings::interestMethod(controller_->extra.get());
    QVariantList items;
    const QStringList labels = {QStringLiteral("一次性还本付息"), QStringLiteral("按日派息"), QStringLiteral("按月派息"),
                                QStringLiteral("按季度派息"),     QStringLiteral("按年派息"), QStringLiteral("自定义派息周期")};
    for (int i = 0; i < labels.size(); ++i)
        items << QVariantMap {{QStringLiteral("title"), translate(labels.at(i))}, {QStringLiteral("value"), i},
                              {QStringLiteral("selected"), i == current}};
    const std::optional<QVariant> chosen
        = co_await showActionSheetDialog(this, translate(QStringLiteral("派息方式")), items);
    if (!self || !chosen)
        co_return;
    FixedDepositExtra terms = controller_->extra.get();
    DepositSettings::setInterestMethod(terms, chosen->toInt());
    controller_->extra.replace(terms);
}

// Edits the payout cycle, which lives in the row's date. It therefore replaces the row, while the
// neighbouring payout settings replace the extra.
QCoro::Task<> FixedDepositEditPage::onCycleTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const std::optional<RecycleDate> chosen = co_await RecycleDateSheet::show(this, controller_->fixedDeposit.get().date);
    if (!self || !chosen)
        co_return;
    RecycleBillBean row = controller_->fixedDeposit.get();
    row.date = *chosen;
    controller_->fixedDeposit.replace(row);
}

// Serves a tap on the rate row beside the stepper. Unlike the amount dialog it opens empty, not
// with the current rate, and the figure typed is rounded to two decimals as a step is.
QCoro::Task<> FixedDepositEditPage::onRateTap()
{
    QPointer<FixedDepositEditPage> self(this);
    const std::optional<double> value
        = co_await showNumberDialog({translate(QStringLiteral("利率")), translate(QStringLiteral("点击输入...")), std::nullopt});
    if (!self || !value)
        co_return;
    FixedDepositExtra terms = controller_->extra.get();
    DepositSettings::setRate(terms, fixedDepositRateTwoDecimals(*value));
    controller_->extra.replace(terms);
}

QCoro::Task<> FixedDepositEditPage::onPhotosTap()
{
    QPointer<FixedDepositEditPage> self(this);
    // Kept from before the sheet opens, so that the entries it adds can be told from those the
    // deposit already had.
    const QStringList before = photosOf(controller_->extra.get());
    const std::optional<QStringList> chosen = co_await BillImageChooseSheet::show(this, before);
    if (!self || !chosen)
        co_return;
    // What the sheet added from this computer was picked in this edit.
    for (const QString &entry : *chosen) {
        // With "a.jpg" before and "a.jpg" plus an existing local file "b.jpg" after, only "b.jpg"
        // is noted. Entries that contain a colon or don't name an existing file are not noted,
        // though they still go into the list saved below.
        if (!before.contains(entry) && !entry.contains(u':') && QFileInfo(entry).isFile())
            controller_->images().notePickedFile(entry);
    }
    FixedDepositExtra terms = controller_->extra.get();
    // An emptied selection is passed as no value, not as an empty string. The comma used for
    // joining must stay the one photosOf splits on.
    DepositSettings::setPhotos(terms, chosen->isEmpty() ? std::nullopt : std::optional<QString>(chosen->join(u',')));
    controller_->extra.replace(terms);
}

QCoro::Task<> FixedDepositEditPage::onFullscreenRemark()
{
    QPointer<FixedDepositEditPage> self(this);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // The pause gives the event loop time to handle the loss of focus before the dialog opens. The
    // page can be closed meanwhile, so it is tested again before being passed on as the dialog's
    // parent.
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!self)
        co_return;
    const std::optional<QString> text
        = co_await FullscreenInputDialog::show(this, remark_->text(), translate(QStringLiteral("点击输入备注...")));
    // The text goes in through the TextController the field is built on, so the field shows it
    // too; a cancelled dialog leaves the remark unchanged.
    if (self && text)
        remark_->setText(*text);
}

QCoro::Task<> FixedDepositEditPage::save()
{
    // Asked before the controller is involved: if the check fails, nothing is written from here
    // and the page isn't popped.
    if (!ensureRecordPresent(this))
        co_return;
    QPointer<FixedDepositEditPage> self(this);
    const std::optional<RecycleBillBean> saved = co_await controller_->onSave(this);
    // No row means the editor stays open with its input intact, because nothing was stored. A page
    // destroyed during the wait must not reach onClose_ or level_ below, which are its own
    // members.
    if (!self || !saved)
        co_return;
    // Back down to the page that opened the editor; a dialog closes itself.
    if (onClose_)
        onClose_();
    else
        ResponsiveLayoutPush::popReturnAtNominalLevel(this, level_, QVariant::fromValue(*saved));
}

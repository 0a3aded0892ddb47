/*
 * Builds the bill editor's page and links its widgets to a BillEditController, which it adopts
 * from the registry or creates. Input flows one way: the tabs, keypad, tag chips and remark field
 * write the controller's observables, and the listeners set up in the constructor bring the
 * widgets back in line. Those listeners hang on a scope that ends when the dialog closes; the
 * controller then leaves the registry but lives on in the page until the destructor has deleted
 * the views. Closing goes through allowsClose, which asks before unsaved input is lost. Keys typed
 * elsewhere on the page are passed to the keypad.
 */
#include "features/functions/bill_edit/bill_edit_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/record_equality.h"
#include "core/managers/bill_remark_suggestions.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/bill_edit/bill_amount_remark_row.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_parts.h"
#include "features/functions/bill_edit/bill_params_strip.h"
#include "features/functions/bill_edit/bill_transfer_view.h"
#include "widgets/app_icons.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/bill_remark_match_overlay.h"
#include "widgets/dialogs/exchange_rate_dialog.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// A rounded pane in the page background colour, the ground of both columns.
QWidget *editPane(QWidget *parent)
{
    return PageKit::roundedPane(
        12, [](const QWidget *) { return ZyContextExtensions::pageBackgroundColor(); }, parent);
}

// One chosen tag: its icon, its name and a close mark in the tag's colour
// on a tenth of it.
class TagChip : public QWidget
{
public:
    TagChip(QString name, QColor color, QWidget *parent)
        : QWidget(parent)
        , name_(std::move(name))
        , color_(std::move(color))
    {
        setFixedHeight(26);
    }

    // The fixed 52 must match what paintEvent lays out: 8 margin, 14 icon, 4 gap, the name, 4 gap,
    // 14 close mark, 8 margin. A name 40 wide gives 92: icon at 8, name at 26, close mark at 70.
    QSize sizeHint() const override { return {int(std::ceil(nameWidth())) + 14 + 4 + 14 + 4 + 16, 26}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor fill = color_;
        fill.setAlphaF(0.1);
        PageKit::fillRounded(painter, QRectF(rect()), fill, height() / 2.0);
        double left = 8;
        AppIcons::paint(painter, QRectF(left, (height() - 14) / 2.0, 14, 14), AppIcon::localOffer, color_, 14);
        left += 18;
        painter.setFont(nameFont());
        painter.setPen(color_);
        painter.drawText(QRectF(left, 0, nameWidth() + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name_);
        left += nameWidth() + 4;
        AppIcons::paint(painter, QRectF(left, (height() - 14) / 2.0, 14, 14), AppIcon::close, color_, 14);
    }

private:
    QFont nameFont() const
    {
        QFont font = this->font();
        font.setPixelSize(13);
        return font;
    }
    // Measures with the same font that paintEvent draws with; a different one would make the chip
    // too narrow or too wide for its name.
    double nameWidth() const { return QFontMetricsF(nameFont()).horizontalAdvance(name_); }

    QString name_;
    QColor color_;
};

} // namespace

// The start index is clamped, so -1 becomes 0. A move emits `changed` twice, at its start with the
// new index and at its end; `positionChanged` comes for the steps between.
KindTabController::KindTabController(int initialIndex, QObject *parent)
    : QObject(parent)
    , index_(std::clamp(initialIndex, 0, kLength - 1))
    , position_(index_)
{
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        position_ = value.toDouble();
        Q_EMIT positionChanged();
    });
    // The flag falls before `changed` is emitted, because the page ignores the signal while the
    // index is still changing; this second signal is the one that reaches the bill. An animation
    // stopped midway does not emit `finished`, so an interrupted move reports no end.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        position_ = index_;
        changing_ = false;
        Q_EMIT changed();
    });
}

void KindTabController::animateTo(int index)
{
    // index_ becomes the target at once, while position_ travels there. A new target during a move
    // starts from the current position: on the way from 0 to 2, stopped at 0.8 and sent to 1, it
    // runs from 0.8 to 1 without a jump.
    index = std::clamp(index, 0, kLength - 1);
    if (index == index_ && !changing_)
        return;
    animation_->stop();
    index_ = index;
    changing_ = true;
    animation_->setStartValue(position_);
    animation_->setEndValue(double(index));
    Q_EMIT changed();
    animation_->start();
}

// The order of the steps counts: the panes read the controller and the tab index while they are
// built, so both must exist first. The listeners come after the widgets they refresh.
BillEditPage::BillEditPage(BillEditPageArgs args, QWidget *parent)
    : QWidget(parent)
    , args_(std::move(args))
{
    setObjectName(QStringLiteral("billEditPage"));
    // A click on the page where no control takes the keyboard gives it to
    // the keypad (focusInEvent), so typed digits reach the amount; the page
    // itself is no Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    // 1. The remark overlay is none and the expand button hidden (members).
    // 2. The controller: adopted from the opener, or built and registered,
    //    which starts it before the page goes on.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // A controller found in the registry keeps its own bill and settings; of the page's arguments
    // only the invoice id is still passed on to it.
    if (BillEditController *adopted = registry.find<BillEditController>()) {
        ctl_ = adopted;
        if (args_.initialInvoiceId)
            ctl_->applyInitialInvoiceId(*args_.initialInvoiceId);
    } else {
        ctl_ = &registry.put(std::make_unique<BillEditController>(
            args_.bill, args_.copy, args_.initialBillTime, args_.initialInvoiceId, args_.pinCash, args_.pinIncome));
    }

    // What a new bill opened with (a recognised receipt brings an amount):
    // only what is typed over it is asked about on leaving.
    openedExpress_ = ctl_->keyboardController().express;
    openedRemark_ = ctl_->remarkController().get();

    // 3. The tabs start on the controller's kind.
    tabController_ = new KindTabController(ctl_->tabIndex().get(), this);
    // Runs at the start and at the end of a move. The visible page switches at the start; the
    // controller hears of the new tab at the end, through tabControllerListener.
    tabListener_ = connect(tabController_, &KindTabController::changed, this, [this] {
        typePages_->setCurrentIndex(tabController_->index());
        tabControllerListener();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(8);
    column->addWidget(buildTitleBar());
    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(buildTypePane(), 1);
    columns->addWidget(buildRightPane(), 1);
    column->addLayout(columns, 1);

    // What the page hears from the controller, the managers and the
    // profile stops when its dialog closes: the page may outlive it by its
    // closing motion, when a sync reloads the books.
    QObject *listeners = zyDialogListenerScope(this);
    // When the scope ends, the controller is taken out of the registry, so another editor can
    // register its own while this page is still finishing its closing motion.
    listenersWatch_ = connect(listeners, &QObject::destroyed, this, [this] { releaseController(); });
    // 4. A kind set from code moves the tabs, only when it differs.
    ctl_->tabIndex().listen(listeners, [this](int tab) {
        // The comparison ends the circle: a tab moved by the user sets tabIndex, which would
        // otherwise start the move again from here.
        if (tabController_ && tabController_->index() != tab)
            tabController_->animateTo(tab);
    });
    // Runs on each change of the bill, even a single digit, so the three functions compare first
    // and return when nothing they show has changed.
    ctl_->bill().listen(listeners, [this](const BillBean &) {
        refreshKindSwitch();
        refreshKeyboardOptions();
        rebuildTypeWidgets();
    });
    ctl_->book().listen(listeners, [this](const BillBookBean &) { rebuildTypeWidgets(); });
    connect(&BillTypeManager::instance().observableTypes(), &ObservableBase::changed, listeners, [this] {
        // The key holds the book's type list and settings, not the type records themselves.
        // Without clearing it, a type that was merely renamed would keep its old look.
        typeWidgetsKey_.clear();
        rebuildTypeWidgets();
    });
    ctl_->selectedTags().listen(listeners, [this](const QList<TagBean> &) { rebuildTagChips(); });
    // 5. Any profile change rebuilds the page.
    profileSub_ = connect(&DataCenter::instance().profile(), &ObservableBase::changed, listeners,
                          [this] { rebuildForProfile(); });
    // 6. The on-screen keyboard going away takes the remark's focus with it.
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        keyboardSub_ = connect(input, &QInputMethod::visibleChanged, listeners,
                               [this, input] { onKeyboardVisibility(input->isVisible()); });
    }
    // 7. The remark's expand button follows its text.
    remarkListener_ = connect(&ctl_->remarkController(), &ObservableBase::changed, listeners, [this] {
        remarkField_->setTextFromCode(ctl_->remarkController().get());
        updateRemarkExpandButton();
    });
    // The controller leaves the page with its result: the saved bill, or
    // the mark of a deleted one.
    connect(ctl_, &BillEditController::closeRequested, this,
            [this](const QVariant &result) { closeZyDialog(this, result); });
    // The dialog's close button, Escape and the barrier ask the page first.
    setZyDialogDismissGuard(this, [self = QPointer<BillEditPage>(this)]() -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return true; }();
        if (self->matchOverlay_) {
            self->hideOverlay();
            return []() -> QCoro::Task<bool> { co_return false; }();
        }
        return self->allowsClose();
    });
    updateTabOrder();
    // 8. Once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { updateRemarkExpandButton(); });
}

void BillEditPage::updateTabOrder()
{
    // May be called while the page is still being built, by the tag chips or the parameter strip.
    // It returns until the keypad and the close button exist, and the constructor calls it once
    // more at the end.
    if (!keyboard_ || !closeButton_)
        return;
    // Title, types, then the right pane top to bottom, the keypad and the
    // close button last; hidden parts drop out of the walk by themselves.
    QList<QWidget *> order {kindSwitch_, typeWidgets_[0]->canvas(), typeWidgets_[1]->canvas()};
    // Index 2 of the stack is the transfer view. The cast leaves its stops out if another widget
    // stands there.
    if (auto *transfer = qobject_cast<BillTransferView *>(typePages_->widget(2)))
        order << transfer->outCard() << transfer->swapButton() << transfer->inCard() << transfer->feeFromCashOption()
              << transfer->feeFromAmountOption();
    order << tagChips() << amountRow_->expandButton() << remarkField_ << amountRow_->amountLine()
          << amountRow_->hintPill();
    if (paramsStrip_)
        order << paramsStrip_->tabStops();
    order << keyboard_ << closeButton_;
    // Qt takes the order in pairs, each starting where the last one ended: A, B, C becomes (A, B)
    // and (B, C). Leaving one pair out would break the chain.
    for (qsizetype index = 1; index < order.size(); ++index)
        setTabOrder(order.at(index - 1), order.at(index));
}

QWidget *BillEditPage::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("billEditTitleBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    ZySlidingControlOptions switchOptions;
    switchOptions.fixedWidth = 72;
    switchOptions.height = 34;
    const QList<std::pair<qint64, std::optional<QString>>> segments {
        {2, translate(QStringLiteral("支出"))},
        {1, translate(QStringLiteral("收入"))},
        {3, translate(QStringLiteral("转账"))},
    };
    // The switch writes only the tab, not the bill: the controller's tab listener sets the kind,
    // and the bill's listener brings the switch in line. The values are bill kinds, so 2 goes to
    // tab 0, 1 to tab 1 and 3 to tab 2.
    kindSwitch_ = ZySlidingControl::create<qint64>(
        kindSwitchValue(ctl_->bill().get().income),
        [this](const qint64 &kind) {
            ctl_->tabIndex().set(kind == 1 ? 1 : kind == 3 ? 2 : 0);
        },
        segments, switchOptions, bar);
    kindSwitch_->setObjectName(QStringLiteral("billKindSwitch"));
    ZyIconButtonOptions closeOptions;
    closeOptions.key = QStringLiteral("billEditClose");
    closeButton_ = new ZyIconButton(
        AppIcon::close, [this] { tryClose(); }, closeOptions, bar);
    closeButton_->setToolTip(translate(QStringLiteral("关闭")));
    // An empty widget as large as the close button on the opposite side, so the switch between the
    // two equal stretches sits in the centre of the bar.
    auto *balance = new QWidget(bar);
    balance->setFixedSize(closeButton_->sizeHint());
    row->addWidget(balance);
    row->addStretch(1);
    row->addWidget(kindSwitch_);
    row->addStretch(1);
    row->addWidget(closeButton_);
    return bar;
}

QWidget *BillEditPage::buildTypePane()
{
    auto *pane = editPane(this);
    pane->setObjectName(QStringLiteral("billTypePane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(4, 8, 4, 8);
    typePages_ = new QStackedWidget(pane);
    typePages_->setObjectName(QStringLiteral("billTypePages"));
    // The order in which pages are added is their tab index: 0 expense, 1 income, then the
    // transfer view as 2. The tab controller and updateTabOrder rely on it.
    for (int tab = 0; tab < 2; ++tab) {
        typeWidgets_[tab] = new BillEditTypeWidget(BillEditTypeOptions {}, typePages_);
        typeWidgets_[tab]->setObjectName(tab == 0 ? QStringLiteral("payoutTypes") : QStringLiteral("incomeTypes"));
        typePages_->addWidget(typeWidgets_[tab]);
    }
    typePages_->addWidget(createBillTransferView(*ctl_, typePages_));
    typePages_->setCurrentIndex(tabController_->index());
    column->addWidget(typePages_);
    // Fills the grids now, because the listeners on the bill and the book are connected only after
    // the panes are built.
    rebuildTypeWidgets();
    return pane;
}

QWidget *BillEditPage::buildRightPane()
{
    auto *pane = editPane(this);
    pane->setObjectName(QStringLiteral("billInputPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);

    tagChipsBox_ = new QWidget;
    auto *chips = new QHBoxLayout(tagChipsBox_);
    chips->setContentsMargins(12, 2, 12, 2);
    chips->setSpacing(6);
    QScrollArea *strip = PageKit::scrollingBody(tagChipsBox_, PageKit::Sideways::scrolled);
    strip->setObjectName(QStringLiteral("billTagsStrip"));
    // The chips are the stops, not the strip around them.
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(34);
    tagsStrip_ = strip;
    column->addWidget(tagsStrip_);

    amountRow_ = new BillAmountRemarkRow(*ctl_, showExpandButton_, pane);
    remarkField_ = amountRow_->remarkField();
    // Ties the controller's focus node to this field; the destructor detaches it before the field
    // is deleted, since the controller lives longer than the field.
    ctl_->remarkFocusNode().attach(remarkField_);
    remarkField_->setTextFromCode(ctl_->remarkController().get());
    remarkField_->installEventFilter(this);
    // Field and controller write to each other. The comparison stops the circle: text that came
    // from the controller is equal already and is not sent back.
    connect(remarkField_, &BillRemarkEdit::textChanged, this, [this] {
        const QString text = remarkField_->toPlainText();
        if (text != ctl_->remarkController().get())
            ctl_->remarkController().set(text);
    });
    connect(remarkField_, &BillRemarkEdit::editedByUser, this, [this] {
        // The editor tells of the edit before the text reaches the controller.
        ctl_->remarkController().set(remarkField_->toPlainText());
        // Suggestions open only for the user's own edits and only if the profile's historyRemark
        // is on; text set from code does not pass through here.
        if (DataCenter::instance().profile().get().bill_setting.historyRemark)
            onRemarkInput();
    });
    // The returned task is dropped on purpose: a QCoro coroutine runs on without it, and the
    // controller reports a successful save through closeRequested.
    connect(remarkField_, &BillRemarkEdit::submitted, this, [this] { ctl_->onSaveBill(this); });
    // Enter on the amount saves, as on the keypad and in the remark; Space
    // still opens its currency.
    amountLine_ = amountRow_->amountLine();
    amountLine_->installEventFilter(this);
    connect(amountRow_, &BillAmountRemarkRow::expandTapped, this, [this] { onExpandTap(); });
    connect(amountRow_, &BillAmountRemarkRow::hintTapped, this, [this] { onHintTap(); });
    column->addWidget(amountRow_);

    QWidget *params = createBillParamsStrip(*ctl_, pane);
    params->setObjectName(params->objectName().isEmpty() ? QStringLiteral("billParamsStrip") : params->objectName());
    // Null if the factory returns another kind of widget; it is then still shown, but its parts
    // are left out of the Tab order.
    paramsStrip_ = qobject_cast<BillParamsStrip *>(params);
    if (paramsStrip_)
        connect(paramsStrip_, &BillParamsStrip::tabStopsChanged, this, [this] { updateTabOrder(); });
    column->addWidget(params);
    column->addStretch(1);

    // Must be set before keyboardOptions, which reads it. Auto mode is passed only at this first
    // build; a later change of options switches it off.
    keyboardIsEdit_ = ctl_->isModify();
    keyboard_ = new BillKeyboardWidget(ctl_->keyboardController(), keyboardOptions(ctl_->isAutoMode()), pane);
    keyboard_->setObjectName(QStringLiteral("billKeyboard"));
    // The keypad paints no mark of its own: a ring round it shows that Tab
    // brought the computer's keys to it.
    keyboard_->installEventFilter(this);
    // The ring needs both conditions: the keypad has the focus, and the focus came by keyboard, as
    // recorded in eventFilter. After a mouse click no ring is drawn.
    new FocusRingOverlay(
        keyboard_, [this] { return keyboard_ && keyboard_->hasFocus() && keypadFocusByKeyboard_; },
        BillKeyboardWidget::kKeyRadius);
    column->addWidget(keyboard_);

    rebuildTagChips();
    return pane;
}

BillEditPage::~BillEditPage()
{
    // Goes first, so that the end of the listener scope can no longer call releaseController on a
    // page that is being destroyed.
    disconnect(listenersWatch_);
    hideOverlay();
    if (ctl_)
        ctl_->remarkFocusNode().detach(remarkField_);
    // The views hold on to the controller's keypad link and notifiers: they
    // go before it does.
    disconnect(tabListener_);
    // Deleted by hand, because ~QWidget would delete the children only after this body, when the
    // controller is already gone. Only direct children are listed: the deeper ones go with their
    // parents, and listing them as well would delete them twice.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    remarkField_ = nullptr;
    keyboard_ = nullptr;
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // Three cases: the page owns the controller since its dialog closed, and disposes of it; the
    // controller is still registered, and is removed; or the registry holds another editor's
    // controller, which is left alone.
    if (releasedCtl_)
        PageControllerRegistry::dispose(std::move(releasedCtl_));
    else if (registry.find<BillEditController>() == ctl_)
        registry.remove<BillEditController>();
    ctl_ = nullptr;
    disconnect(profileSub_);
    disconnect(keyboardSub_);
    profileSub_ = {};
    keyboardSub_ = {};
    disconnect(tabListener_);
    disconnect(remarkListener_);
    delete tabController_;
    tabController_ = nullptr;
}

QCoro::Task<std::optional<BillBean>> BillEditPage::show(QWidget *context, BillEditPageArgs args)
{
    // Only a BillBean counts as an answer. Closing without saving and the mark of a deleted bill,
    // which has another type, both give none; a caller that must tell them apart uses
    // showForResult.
    const std::optional<QVariant> result = co_await showForResult(context, std::move(args));
    // The page closes its dialog with the bill it saved.
    if (result && result->userType() == qMetaTypeId<BillBean>())
        co_return result->value<BillBean>();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QVariant>> BillEditPage::showForResult(QWidget *context, BillEditPageArgs args)
{
    // The controller is registered before the page is made, so the constructor adopts it. One that
    // is already there is kept, and the arguments for a new one are then ignored.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (!registry.isRegistered<BillEditController>())
        registry.put(std::make_unique<BillEditController>(args.bill, args.copy, args.initialBillTime,
                                                          args.initialInvoiceId, args.pinCash, args.pinIncome));
    // Set before the arguments move into the page, since the page reads its dialog's box through
    // this key. The options then point at the key inside page->args_, not at the emptied local, so
    // the pointer holds as long as the page does.
    args.dialogBarrierHostKey = ZyDialogKey();
    auto *page = new BillEditPage(std::move(args));
    const SizeLimits desktop = DesktopDialogWidget::instance().desktop();
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.contentDialogKey = &*page->args_.dialogBarrierHostKey;
    SizeLimits limits;
    // Minimum and maximum are the same, which fixes the dialog's size at 1.3 times the desktop
    // limits: a maximum width of 800 gives 1040.
    limits.maxWidth = desktop.maxWidth * 1.3;
    limits.maxHeight = desktop.maxHeight * 1.3;
    limits.minWidth = limits.maxWidth;
    limits.minHeight = limits.maxHeight;
    options.constraints = limits;
    co_return co_await showZyDialog(context, page, options);
}

void BillEditPage::releaseController()
{
    // Moves the ownership from the registry to the page. ctl_ goes on pointing to the same object,
    // so widgets that still paint during the closing motion keep a live controller. If another
    // controller is registered by now, nothing is taken.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (ctl_ && registry.find<BillEditController>() == ctl_)
        releasedCtl_ = registry.release<BillEditController>();
}

void BillEditPage::tabControllerListener()
{
    // Waits for the end of the move, so the bill's kind changes once and not at the start of an
    // animation that may yet be redirected.
    if (tabController_->indexIsChanging())
        return;
    if (tabController_->index() != ctl_->tabIndex().get())
        ctl_->tabIndex().set(tabController_->index());
}

double BillEditPage::amountOfExpression(const QString &express)
{
    // An expression without a value, or with one that is infinite or not a number, counts as 0, so
    // only finite amounts reach the bill.
    const std::optional<double> value = StringExt::calculate(express);
    return value && std::isfinite(*value) ? *value : 0.0;
}

qint64 BillEditPage::kindSwitchValue(std::optional<qint64> income)
{
    // Kinds 1 to 3 pass unchanged; none, 0, 4 or anything beyond selects expense (2), so the
    // switch has a segment to show for any bill.
    return income && *income < 4 && *income > 0 ? *income : 2;
}

QTextEdit *BillEditPage::remarkField() const
{
    return remarkField_;
}

QList<QWidget *> BillEditPage::tagChips() const
{
    QList<QWidget *> chips;
    // The gesture detectors around the chips take the focus, not the painted chips inside them, so
    // only direct children of that type are collected.
    for (QWidget *chip : tagChipsBox_->findChildren<ZyGestureDetector *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!chip->isHidden())
            chips.append(chip);
    }
    return chips;
}

BillEditTypeWidget *BillEditPage::typeWidget(int tab) const
{
    return tab == 0 || tab == 1 ? typeWidgets_[tab] : nullptr;
}

void BillEditPage::refreshKindSwitch()
{
    const QVariant value = QVariant::fromValue(kindSwitchValue(ctl_->bill().get().income));
    if (kindSwitch_->value() != value)
        kindSwitch_->setValue(value);
}

void BillEditPage::refreshKeyboardOptions()
{
    // The keypad's options change only when the bill gains or loses its id, for instance when the
    // editor goes on to a next, new bill. Other changes of the bill end here.
    if (ctl_->isModify() == keyboardIsEdit_)
        return;
    keyboardIsEdit_ = ctl_->isModify();
    keyboard_->setOptions(keyboardOptions(false));
}

// The callbacks hold the page's `this`, and the destructor deletes the keypad before the
// controller they call. onAgain serves new and stored bills alike; the controller decides which
// action applies.
BillKeyboardOptions BillEditPage::keyboardOptions(bool autoMode)
{
    BillKeyboardOptions options;
    options.isEdit = keyboardIsEdit_;
    options.autoMode = autoMode;
    options.onSave = [this] { ctl_->onSaveBill(this); };
    options.onAgain = [this] { ctl_->onAgainOrDel(this); };
    options.onChanged = [this](const QString &express) { onExpressChanged(express); };
    options.onError = [this] { ctl_->expressShake(); };
    options.keyFilter = [this](const QString &key) { return keyFilter(key); };
    return options;
}

void BillEditPage::rebuildTypeWidgets()
{
    // The bill may change before the grids exist; there is nothing to fill then.
    if (!typeWidgets_[0])
        return;
    const BillBookBean &book = ctl_->book().get();
    const qint64 tid = ctl_->bill().get().tid.value_or(0);
    const PcSetting desktop = DataCenter::instance().profile().get().ext_setting.pcSetting.value_or(PcSetting {});
    QWidget *host = args_.dialogBarrierHostKey ? args_.dialogBarrierHostKey->widget() : nullptr;
    // The book's own category list is in it: a category added while the
    // editor is open (from its settings tile) shows at once.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
                            .arg(book.bid.value_or(-1))
                            .arg(book.sBid.value_or(QString()))
                            .arg(book.types.value_or(QString()))
                            .arg(tid)
                            .arg(desktop.typeChooseStyle)
                            .arg(desktop.recentUse)
                            .arg(desktop.typeFontSize)
                            .arg(quintptr(host));
    if (key == typeWidgetsKey_)
        return;
    typeWidgetsKey_ = key;
    for (int tab = 0; tab < 2; ++tab) {
        BillEditTypeOptions options;
        options.income = tab == 0 ? 2 : 1;
        options.types = tab == 0 ? book.payoutTypesOrAll() : book.incomeTypesOrAll();
        options.selectedTid = tid;
        options.onChanged = [this](std::optional<qint64> chosen) { ctl_->onTypeChanged(chosen); };
        options.typeChooseStyle = desktop.typeChooseStyle;
        options.showRecent = desktop.recentUse;
        options.typeFontSize = desktop.typeFontSize;
        options.showCustom = true;
        options.book = book;
        options.dialogBarrierHost = host;
        typeWidgets_[tab]->setOptions(options);
    }
}

void BillEditPage::rebuildTagChips()
{
    // The row is rebuilt on each change of the selection, which keeps the captured index true:
    // with A, B, C, a tap on B removes index 1, and C is then built again as index 1.
    const QList<TagBean> tags = ctl_->selectedTags().get();
    auto *chips = static_cast<QHBoxLayout *>(tagChipsBox_->layout());
    PageKit::clearLayout(chips);
    for (int index = 0; index < tags.size(); ++index) {
        const TagBean &tag = tags.at(index);
        const QColor color = tag.color.value_or(ZyContextExtensions::tintColor(this));
        auto *chip = new TagChip(tag.name, color, tagChipsBox_);
        auto *tap = new ZyGestureDetector(
            chip,
            [this, index] {
                // Reads the selection at the time of the tap, not the list from the build, and
                // checks the index against it. The touched mark is set before the new selection is
                // announced, so listeners already see it as the user's choice.
                QList<TagBean> remaining = ctl_->selectedTags().get();
                if (index < remaining.size())
                    remaining.removeAt(index);
                ctl_->tagsTouched = true;
                ctl_->selectedTags().set(remaining);
            },
            HitTestBehavior::opaque, tagChipsBox_);
        tap->setFocusRingRadius(13);
        tap->setToolTip(tag.name);
        chips->addWidget(tap);
    }
    chips->addStretch(1);
    // Without tags the strip takes no height. The Tab order is set again because the old chips
    // were in it.
    tagsStrip_->setHidden(tags.isEmpty());
    updateTabOrder();
}

void BillEditPage::onExpressChanged(const QString &express)
{
    // 1. and 2. The amount the expression stands for, told to listeners
    //    even when it did not change.
    const double amount = amountOfExpression(express);
    ctl_->amount().replace(amount);
    // 3. The bill's amounts; a combined payment brings its own discount.
    BillBean edited = ctl_->bill().get();
    const std::optional<PaymentCashGroup> &group = ctl_->paymentCashGroup().get();
    try {
        // Works on a copy, so if setAmount throws, the bill keeps its former amounts and no
        // half-changed one is announced.
        edited.setAmount(amount, group ? group->discount : std::nullopt, false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill amount"), error);
        return;
    }
    // 4. A member split follows a new total.
    if (edited.members && edited.members->members.size() >= 2
        && std::abs(edited.members->total - edited.amount.value_or(0.0)) > 0.000001) {
        try {
            edited.members = edited.members->copyWith(edited.amount.value_or(0.0));
        } catch (const std::exception &error) {
            logError(QStringLiteral("成员金额错误"), error);
        }
    }
    ctl_->bill().replace(edited);
}

std::optional<bool> BillEditPage::keyFilter(const QString &key)
{
    // Without a combined payment the answer is none, which leaves the key to the keypad. With one,
    // the amount is the sum of the accounts' shares, so only the three keys below pass; any other
    // shows a hint and is refused.
    if (!ctl_->paymentCashGroup().get())
        return std::nullopt;
    if (key == QStringLiteral("A") || key == QStringLiteral("S") || key == QStringLiteral("s"))
        return true;
    showToast(translate(QStringLiteral("组合收付款请在账户选择中设置金额")));
    return false;
}

void BillEditPage::tryClose()
{
    // Inside a dialog this starts the dismissal, and the guard set in the constructor asks the
    // question.
    if (requestZyDialogDismiss(this))
        return;
    // Placed straight into a navigator: the same question, then back.
    [](QPointer<BillEditPage> self) -> QCoro::Task<> {
        QCoro::Task<bool> asking = self->allowsClose();
        const bool allowed = co_await asking;
        if (!self || !allowed)
            co_return;
        zyPopRoute(self, [] { logInfo(QStringLiteral("bill_edit_page_1"), QStringLiteral("secure")); });
    }(this);
}

// True means the page may go. For a new bill only a clear yes leaves; for a stored one any answer
// but yes leaves without saving, and yes saves.
QCoro::Task<bool> BillEditPage::allowsClose()
{
    // A new bill, or a stored one as it was: nothing to lose. The remark
    // reaches the bill only when it is saved, so it is compared apart.
    const std::optional<BillBean> &opened = ctl_->initialBill();
    QPointer<BillEditPage> self(this);
    if (!ctl_->isModify()) {
        // A new bill with nothing typed leaves at once; a typed amount or
        // remark is not thrown away without a word.
        const bool typed = ctl_->keyboardController().express != openedExpress_
            || ctl_->remarkController().get().trimmed() != openedRemark_.trimmed();
        if (!typed)
            co_return true;
        QCoro::Task<std::optional<bool>> asking = showAlertDialog(
            translate(QStringLiteral("提示")), translate(QStringLiteral("有未保存的修改，确定要退出吗？")));
        const std::optional<bool> leave = co_await asking;
        // If the page disappeared while the question was open, there is nothing left to keep, so
        // the answer is yes.
        co_return !self || leave == std::optional<bool>(true);
    }
    const bool unchanged = opened && *opened == ctl_->bill().get()
        && opened->remark.value_or(QString()) == ctl_->remarkController().get();
    if (unchanged)
        co_return true;
    QCoro::Task<std::optional<bool>> asking
        = showAlertDialog(translate(QStringLiteral("修改")), translate(QStringLiteral("是否保存修改的内容？")));
    const std::optional<bool> answer = co_await asking;
    if (!self)
        co_return true;
    if (answer != std::optional<bool>(true))
        co_return true;
    // The save leaves the page itself when it succeeds.
    QCoro::Task<bool> saving = ctl_->onSaveBill(this);
    co_await saving;
    // False in either case: after a successful save the controller closes the page itself, and
    // after a failed one the page must stay so that the input is not lost.
    co_return false;
}

void BillEditPage::onKeyboardVisibility(bool visible)
{
    if (visible)
        return;
    ctl_->remarkFocusNode().unfocus();
    hideOverlay();
}

void BillEditPage::rebuildForProfile()
{
    ++profileRebuilds_;
    // Does nothing if the changed profile values are not part of the grids' key. The colours are
    // read while painting, so update() is enough for the background.
    rebuildTypeWidgets();
    amountRow_->refresh();
    update();
}

void BillEditPage::onRemarkInput()
{
    // Builds the suggestions anew for each edit: remarks from the history, and types that fit the
    // text, the bill's kind and the book. Empty text or no match closes them. An error is only
    // logged, so typing can go on.
    const QString text = ctl_->remarkController().get();
    if (text.isEmpty()) {
        hideOverlay();
        return;
    }
    try {
        BillRemarkMatchOptions options = BillRemarkMatchOverlay::optionsFor(text);
        const BillBean &bill = ctl_->bill().get();
        options.types = BillRemarkSuggestions::matchTypes(BillTypeManager::instance().types(), text, bill.income,
                                                          ctl_->book().get());
        if (options.history.isEmpty() && options.types.isEmpty()) {
            hideOverlay();
            return;
        }
        BillRemarkMatchOverlay::anchorAt(options, remarkField_, this);
        options.onHistory = [this](const RemarkHistoryEntry &entry) { onHistoryChosen(entry); };
        options.onType = [this](const BillTypeBean &type) { onTypeChipChosen(type); };
        options.onDismiss = [this] { hideOverlay(); };
        hideOverlay();
        showMatchOverlay(new BillRemarkMatchOverlay(std::move(options), this));
    } catch (const std::exception &error) {
        logError(QStringLiteral("onremarkinput"), error);
    }
}

void BillEditPage::onHistoryChosen(const RemarkHistoryEntry &entry)
{
    // A copy from before onTypeChanged, which may write the bill: the comparison of kinds below
    // needs the old one. A transfer takes only the remark from the entry and keeps its kind.
    const BillBean bill = ctl_->bill().get();
    if (bill.income != BillKind::transfer) {
        ctl_->onTypeChanged(entry.tid);
        const std::optional<BillTypeBean> type
            = entry.tid ? BillTypeManager::instance().typeOf(*entry.tid) : std::nullopt;
        // A type of the other kind moves the tabs along: an income entry chosen on an expense bill
        // sets tab 1.
        if (type && type->income != bill.income)
            ctl_->tabIndex().set(type->income == 2 ? 0 : type->income == 1 ? 1 : 2);
    }
    ctl_->remarkController().set(entry.remark);
    remarkField_->setTextFromCode(entry.remark);
    remarkField_->moveCursor(QTextCursor::End);
    remarkField_->setFocus(Qt::OtherFocusReason);
    TimerSource::current().start(std::chrono::milliseconds(50), this, [this] { hideOverlay(); });
}

void BillEditPage::onTypeChipChosen(const BillTypeBean &type)
{
    // The typed text only served to find the type, so it is cleared, unlike a history entry, whose
    // remark is taken over.
    ctl_->onTypeChanged(type.tid);
    ctl_->remarkController().set(QString());
    hideOverlay();
    remarkField_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> BillEditPage::onHintTap()
{
    const CurrencyBean currency = ctl_->currency();
    const CurrencyBean pay = ctl_->payCurrency();
    // A blank code means the currency is not known; the dialog needs both sides, so the tap does
    // nothing.
    if (currency.code.isEmpty() || pay.code.isEmpty())
        co_return;
    const BillBean bill = ctl_->bill().get();
    QPointer<BillEditPage> self(this);
    QCoro::Task<std::optional<double>> asking = ExchangeRateDialog::show(
        currency, pay, bill.exchangerate, translate(BillAmountRemarkRow::rateDialogTitle(bill)), ctl_->amount().get());
    const std::optional<double> rate = co_await asking;
    if (!self || !rate)
        co_return;
    // The bill is read again after the dialog, because it may have changed while that was open.
    // Writing back the earlier copy would undo those changes; this way only the rate is replaced.
    BillBean edited = ctl_->bill().get();
    edited.exchangerate = *rate;
    ctl_->bill().replace(edited);
}

void BillEditPage::onExpandTap()
{
    // The remark gives up the focus first, and the dialog opens 100 ms later. The timer has the
    // page as its context.
    ctl_->remarkFocusNode().unfocus();
    TimerSource::current().start(std::chrono::milliseconds(100), this, [this] { runExpandDialog(); });
}

QCoro::Task<> BillEditPage::runExpandDialog()
{
    QPointer<BillEditPage> self(this);
    QCoro::Task<std::optional<QString>> asking = FullscreenInputDialog::show(
        this, ctl_->remarkController().get(), translate(QStringLiteral("点击输入备注或分类名")));
    const std::optional<QString> text = co_await asking;
    // No answer means cancelled and leaves the remark alone, while an empty text is a real answer
    // and clears it.
    if (!self || !text)
        co_return;
    ctl_->remarkController().set(*text);
    if (DataCenter::instance().profile().get().bill_setting.historyRemark)
        onRemarkInput();
}

void BillEditPage::showMatchOverlay(QWidget *overlay)
{
    // Only one overlay exists at a time. The match overlay covers the whole page, so its
    // suggestions are placed by anchorAt in page coordinates; any other widget is put directly
    // under the remark field.
    hideOverlay();
    overlay->setParent(this);
    if (!qobject_cast<BillRemarkMatchOverlay *>(overlay))
        overlay->move(remarkField_->mapTo(this, QPoint(0, remarkField_->height())));
    else
        overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    matchOverlay_ = overlay;
}

void BillEditPage::hideOverlay()
{
    if (!matchOverlay_)
        return;
    QWidget *overlay = matchOverlay_;
    // Cleared before hiding, so a call that comes back here meanwhile finds nothing to do. The
    // widget is deleted later, not at once, because the call may come from one of its own
    // callbacks, such as onDismiss.
    matchOverlay_ = nullptr;
    overlay->hide();
    overlay->deleteLater();
}

void BillEditPage::updateRemarkExpandButton()
{
    QPointer<BillEditPage> self = this;
    // Runs on the next turn of the event loop, when the layout has given the field its width; the
    // wanted height depends on where the lines wrap. An invisible field keeps the button as it
    // was.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->remarkField_)
            return;
        BillRemarkEdit *field = self->remarkField_;
        if (!field->isVisible())
            return;
        const std::optional<PcSetting> &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
        const double fontScale = desktop ? desktop->fontScale : 1.0;
        // The limit is the height of about one line and grows with the font scale: 30 at a scale
        // of 1, 34 at 1.25. Anything taller shows the button.
        self->showExpandButton_.set(field->wantedHeight() > 16 * fontScale + 14);
    });
}

void BillEditPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted so that the key does not travel on to a parent widget. As in the guard, the
        // first press closes the suggestions and the next one asks to leave.
        event->accept();
        if (matchOverlay_)
            hideOverlay();
        else
            tryClose();
        return;
    }
    // Digits and operators typed while another control of the page has the
    // focus (an account card, a type, a strip button) still go to the amount.
    if (keyboard_ && keyboard_->handleHardwareKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Watches three widgets: Enter on the amount line, the focus reason of the keypad, and resizing
// and the Down key on the remark. True swallows the event; where the filter only takes note, the
// event goes on to its widget.
bool BillEditPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && amountLine_ && watched == amountLine_) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric block carries the keypad modifier, so that one is masked out; with
        // Shift, Ctrl or Alt the key is not treated as a save.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // The keypad works out a pending sum before it saves; a keypad
            // that is folded away saves the amount as it stands.
            if (!keyboard_ || !keyboard_->handleHardwareKey(key))
                ctl_->onSaveBill(this);
            return true;
        }
    }
    // Recorded before the keypad handles the event itself, so the ring's condition already has the
    // right value when it is painted.
    if (watched == keyboard_ && event->type() == QEvent::FocusIn)
        keypadFocusByKeyboard_ = FocusRing::isKeyboardReason(static_cast<QFocusEvent *>(event)->reason());
    if (watched == remarkField_) {
        // A new width wraps the remark differently, so the need for the expand button may change
        // without a change of the text.
        if (event->type() == QEvent::Resize)
            updateRemarkExpandButton();
        // Down from the remark walks into the suggestions.
        if (event->type() == QEvent::KeyPress && matchOverlay_
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
            // Only the match overlay has rows to walk into. History comes before the types, so
            // Down lands on the first remark, or on the first type if there is no history; with
            // neither, the key stays with the field.
            if (auto *overlay = qobject_cast<BillRemarkMatchOverlay *>(matchOverlay_)) {
                const QList<QWidget *> items = overlay->historyRows() + overlay->typeChips();
                if (!items.isEmpty()) {
                    items.first()->setFocus(Qt::TabFocusReason);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BillEditPage::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Passes the original reason on, so a click on the page does not count as keyboard focus and
    // draws no ring. A hidden keypad is not given the focus.
    if (keyboard_ && keyboard_->isVisible())
        keyboard_->setFocus(event->reason());
}

// The first fill in the constructor may have found no dialog box. Its pointer is part of the
// grids' key, so this call fills them again when it has changed and otherwise returns at once.
void BillEditPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The dialog's box exists now: the type grids dim their pop-up to it.
    rebuildTypeWidgets();
}

void BillEditPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::backgroundColor());
}

/*
 * Builds the dialog that applies a shared theme to a book, and drives a ThemeShareApplyController
 * from its buttons. The controller holds all shared state: the rows write their ticks into its
 * observables, and a change in progress, ticks, done flags or book comes back through one signal
 * to refresh(), which redraws the rows, buttons and book tile. A run starts in start(), which may
 * first ask whether to save the present setup, and then hands over to applyAll(). The progress
 * code decides almost everything else: what the buttons say and do, whether the dialog may close,
 * and which state each row shows.
 */
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "widgets/theme_follow.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_hooks.h"
#include "features/home/home_shell_controller.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kApplyRowHeight = 56;
constexpr int kApplyCheckSize = 22;
constexpr int kApplyStateSize = 20;

// A small turning arc in the accent colour while a part runs.
class ThemeApplySpinner : public QWidget
{
public:
    // `onTint`: drawn on the accent colour, in the colour that reads there.
    explicit ThemeApplySpinner(QWidget *parent = nullptr, bool onTint = false)
        : QWidget(parent)
        , onTint_(onTint)
    {
        setFixedSize(kApplyStateSize, kApplyStateSize);
        // At 30 degrees every 50 ms, a full turn takes 12 ticks, or 600 ms.
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the widget is visible, so a hidden spinner causes no wakeups or
    // repaints. Callers just show and hide it; there is no separate start call.
    void showEvent(QShowEvent *) override { timer_.start(); }
    void hideEvent(QHideEvent *) override { timer_.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(onTint_ ? ZyContextExtensions::blackOrWhiteOnTintColor(this) : ZyContextExtensions::tintColor(this), 2,
                 Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, hence the factor 16
        // and the minus sign that makes a growing angle_ turn clockwise. The span of 270 leaves a
        // quarter of the circle open. The inset of 2 keeps the 2 px pen inside the widget.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
    bool onTint_;
};

// A button's label, wide enough for the longest of its texts.
// Wide enough for the longest of the texts the label switches between, so
// the buttons keep their width.
void fitWidest(QLabel *label, const QStringList &texts)
{
    // Measures with the font the label has now, so the label's text look must be set before this
    // is called.
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    label->setMinimumWidth(widest + 8);
}

} // namespace

// One part of the theme: its check box, title, second line and state.
class ThemeShareApplyDialog::OptionRow : public QWidget
{
public:
    // The owner is kept in its own pointer because the dialog later moves the row into a card
    // widget, after which parentWidget() is no longer the dialog.
    OptionRow(ThemeShareApplyDialog *owner, int step, QString title, QString subtitle, QString idleText)
        : QWidget(owner)
        , owner_(owner)
        , step_(step)
        , title_(std::move(title))
        , subtitle_(std::move(subtitle))
        , idleText_(std::move(idleText))
        , spinner_(new ThemeApplySpinner(this))
    {
        setFixedHeight(kApplyRowHeight);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title_);
        spinner_->hide();
    }

    // Returns the controller's own observable rather than a copy, so toggle() writes straight into
    // what applyAll() works with. Any step other than kLayout and kTypes falls through to the
    // settings tick, so a new step needs its own branch here and in stepDone().
    Observable<bool> &option() const
    {
        ThemeShareApplyController &controller = owner_->controller();
        return step_ == ThemeShareApplyController::kLayout ? controller.applyLayoutOn
            : step_ == ThemeShareApplyController::kTypes   ? controller.applyTypesOn
                                                           : controller.applySettingsOn;
    }
    bool stepDone() const
    {
        ThemeShareApplyController &controller = owner_->controller();
        return (step_ == ThemeShareApplyController::kLayout      ? controller.layoutDone
                    : step_ == ThemeShareApplyController::kTypes ? controller.typesDone
                                                                 : controller.settingsDone)
            .get();
    }
    RowState state() const { return stateOf(step_, owner_->controller().progress.get(), option().get(), stepDone()); }

    // Ticks are frozen at kDone because stateOf() combines the tick with the done flag: unticking
    // a finished row would turn its green check into a red cross. Setting the option needs no
    // repaint here, since the dialog listens to it and refreshes every row.
    void toggle()
    {
        if (owner_->controller().progress.get() == ThemeShareApplyController::kDone)
            return;
        option().set(!option().get());
    }

    void refresh()
    {
        const RowState now = state();
        spinner_->setVisible(now == RowState::running);
        // The spinner is not in a layout, so it is placed by hand over the box where paintEvent()
        // draws the result icons. In a row 360 wide it lands at x = 328, y = 18.
        spinner_->move(width() - 12 - kApplyStateSize, (height() - kApplyStateSize) / 2);
        update();
    }

protected:
    // The spinner's place depends on the row's width, so it must be worked out again on each
    // resize.
    void resizeEvent(QResizeEvent *) override { refresh(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const bool on = option().get();
        if (hasFocus()) {
            QPainterPath focus;
            focus.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.drawPath(focus);
        }
        // An unticked row is drawn at half strength, text included. The focus ring is painted
        // before this so that it stays at full strength.
        painter.setOpacity(on ? 1.0 : 0.5);
        AppIcons::paint(painter, QRectF(12, (height() - kApplyCheckSize) / 2.0, kApplyCheckSize, kApplyCheckSize),
                        on ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank,
                        on ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color38(this),
                        kApplyCheckSize);
        const double textLeft = 12 + kApplyCheckSize + 10;
        // Keeps 60 px free at the right for the idle text or state icon. In a row 360 wide the
        // text runs from 44 to 288, and longer titles are elided.
        const double textRight = width() - 12 - 60;
        QFont titleFont = font();
        titleFont.setPixelSize(15);
        QFont smallFont = font();
        smallFont.setPixelSize(11);
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF smallMetrics(smallFont);
        // Title and second line are centred as one block; without a subtitle the title alone is
        // centred.
        const double block = titleMetrics.height() + (subtitle_.isEmpty() ? 0 : smallMetrics.height() + 2);
        double y = (height() - block) / 2;
        painter.setFont(titleFont);
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(QRectF(textLeft, y, textRight - textLeft, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title_, Qt::ElideRight, textRight - textLeft));
        y += titleMetrics.height() + 2;
        if (!subtitle_.isEmpty()) {
            painter.setFont(smallFont);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRectF(textLeft, y, textRight - textLeft, smallMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             smallMetrics.elidedText(subtitle_, Qt::ElideRight, textRight - textLeft));
        }
        const QRectF stateBox(width() - 12 - kApplyStateSize, (height() - kApplyStateSize) / 2.0, kApplyStateSize,
                              kApplyStateSize);
        switch (state()) {
        case RowState::idle:
            painter.setFont(smallFont);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRectF(width() - 12 - 60, 0, 60, height()), Qt::AlignRight | Qt::AlignVCenter, idleText_);
            break;
        // Nothing is painted here because the spinner child covers this spot while the step runs.
        case RowState::running:
            break;
        case RowState::succeeded:
            // Undoes the dimming of an unticked row, so the outcome icon is always at full
            // strength.
            painter.setOpacity(1.0);
            AppIcons::paint(painter, stateBox, AppIcon::checkCircle, QColor::fromRgba(0xFF4CAF50), kApplyStateSize);
            break;
        case RowState::failed:
            painter.setOpacity(1.0);
            AppIcons::paint(painter, stateBox, AppIcon::cancel, QColor::fromRgba(0xFFF44336), kApplyStateSize);
            break;
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The row receives the release even when the pointer has left it, so dragging off before
        // letting go cancels the click.
        if (rect().contains(event->position().toPoint()))
            toggle();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space) {
            toggle();
            return;
        }
        // The base class ignores the key, which lets it travel on to the parent widgets;
        // swallowing it here would cut them off from other keys while a row has focus.
        QWidget::keyPressEvent(event);
    }

private:
    ThemeShareApplyDialog *owner_;
    int step_;
    QString title_;
    QString subtitle_;
    QString idleText_;
    ThemeApplySpinner *spinner_;
};

// Relies on the step codes rising in the order the steps run. With code 2, step 1 is past and
// shows its outcome, step 2 is running and step 3 is idle. At kIdle every step is still ahead, and
// at kDone every step is past. A past step whose tick is off also counts as failed, so the red
// cross means "not applied", not only "went wrong".
ThemeShareApplyDialog::RowState ThemeShareApplyDialog::stateOf(int step, int code, bool optionOn, bool stepDone)
{
    if (code == step)
        return RowState::running;
    if (step >= code)
        return RowState::idle;
    return optionOn && stepDone ? RowState::succeeded : RowState::failed;
}

ThemeShareApplyDialog::ThemeShareApplyDialog(ThemeShareBean theme, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<ThemeShareApplyController>(1, std::move(theme)))
{
    // start() asks through this member instead of calling the dialog directly, so another function
    // can be put in its place.
    askToSave = [](QString title, QString message, AlertDialogOptions options) {
        return showAlertDialog(std::move(title), std::move(message), std::move(options));
    };
    // The theme argument has been moved into the controller by now, so everything below must read
    // the controller's copy.
    const ThemeShareBean &shown = controller_->theme;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 18, 16, 16);
    layout->setSpacing(12);

    auto *title = new QLabel(translate(QStringLiteral("一键应用主题")), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    PageKit::style(title, PageKit::TextLook {.size = 17, .weight = QFont::Bold});
    layout->addWidget(title);

    // With fewer than two books there is nothing to choose, so the row is left out and the target
    // stays at the controller's starting book id, 1. refresh() tests bookTileSlot_ for this case.
    if (BookManager::instance().allBooks().size() >= 2) {
        auto *row = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 0, 4, 0);
        auto *label = new QLabel(translate(QStringLiteral("目标账本")), row);
        label->setTextFormat(Qt::PlainText);
        rowLayout->addWidget(label, 1);
        auto *slot = new QWidget(row);
        bookTileSlot_ = new QHBoxLayout(slot);
        bookTileSlot_->setContentsMargins(0, 0, 0, 0);
        auto *chooser = new ZyCupertinoButton(slot, [this] { chooseBook(); });
        chooser->setFocusPolicy(Qt::StrongFocus);
        chooser->setAccessibleName(translate(QStringLiteral("目标账本")));
        rowLayout->addWidget(chooser);
        bookRow_ = chooser;
        layout->addWidget(row);
    }

    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("themeApplyOptions"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 4, 0, 4);
    cardLayout->setSpacing(0);
    // Rows are created with the dialog as parent, which their constructor needs as owner, and then
    // moved into the card. Only OptionRow objects may go into rows_, because refresh() casts its
    // entries without a check.
    const auto addRow = [&](int step, const QString &rowTitle, const QString &subtitle, const QString &idle) {
        auto *row = new OptionRow(this, step, rowTitle, subtitle, idle);
        row->setParent(card);
        cardLayout->addWidget(row);
        rows_.append(row);
    };
    addRow(ThemeShareApplyController::kLayout, translate(QStringLiteral("首页布局")), QString(), QString());
    // The layout row is always there, while types and settings get a row only if the theme carries
    // any.
    if (shown.billTypeCount() > 0)
        addRow(ThemeShareApplyController::kTypes, translate(QStringLiteral("分类")),
               translate(QStringLiteral("遇同级同名分类时，将使用分享的分类图标进行替换")),
               translateArgs(QStringLiteral("%s个"), {QString::number(shown.billTypeCount())}));
    if (!shown.settingsEmpty())
        addRow(ThemeShareApplyController::kSettings, translate(QStringLiteral("APP设置")),
               translate(QStringLiteral("其他的APP配置项将重置为默认值")),
               translateArgs(QStringLiteral("%s项"), {QString::number(shown.settings->size())}));
    layout->addWidget(card);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    leftLabel_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 15, .weight = QFont::Bold, .alignment = Qt::AlignCenter}, this);
    fitWidest(leftLabel_, {translate(QStringLiteral("取消")), translate(QStringLiteral("关闭"))});
    ZyCupertinoButtonOptions leftOptions;
    leftOptions.color = ZyContextExtensions::buttonBackground(this);
    left_ = new ZyCupertinoButton(
        leftLabel_,
        [this] {
            if (canClose())
                closeZyDialog(this);
        },
        leftOptions, this);
    left_->setFocusPolicy(Qt::StrongFocus);
    rightLabel_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 15, .weight = QFont::Bold, .alignment = Qt::AlignCenter}, this);
    fitWidest(rightLabel_, {translate(QStringLiteral("应用")), translate(QStringLiteral("返回首页"))});
    // The spinner sits in the middle of the label, which is empty meanwhile.
    auto *spinnerRow = new QHBoxLayout(rightLabel_);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ThemeApplySpinner(rightLabel_, true);
    spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
    ZyCupertinoButtonOptions rightOptions;
    rightOptions.color = ZyContextExtensions::tintColor(this);
    right_ = new ZyCupertinoButton(
        rightLabel_,
        [this] {
            // Between kIdle and kDone a press does nothing: the button stays enabled during a run,
            // unlike the left one, and this check alone holds back a second start.
            const int code = controller_->progress.get();
            if (code == ThemeShareApplyController::kIdle)
                start();
            else if (code == ThemeShareApplyController::kDone)
                backHome();
        },
        rightOptions, this);
    right_->setFocusPolicy(Qt::StrongFocus);
    setZyDialogDefaultButton(right_);
    buttons->addWidget(left_, 1);
    buttons->addWidget(right_, 1);
    layout->addLayout(buttons);

    // One slot serves all of these, so a newly added observable that affects the look must be
    // listed here or the dialog will show stale state. Using the dialog as receiver ends the
    // connections with it.
    for (ObservableBase *value : std::initializer_list<ObservableBase *> {
             &controller_->progress, &controller_->applyLayoutOn, &controller_->applyTypesOn,
             &controller_->applySettingsOn, &controller_->layoutDone, &controller_->typesDone,
             &controller_->settingsDone, &controller_->bookId})
        connect(value, &ObservableBase::changed, this, &ThemeShareApplyDialog::refresh);
    // Puts ways of closing other than the left button under the same rule, so the dialog is not
    // dismissed in the middle of a run.
    setZyDialogDismissGuard(this, [this]() -> QCoro::Task<bool> { co_return canClose(); });
    // The button labels were created empty and the book tile not at all; this first call fills
    // them in.
    refresh();
}

// Defined here, where the controller is a complete type, which the unique_ptr needs in order to
// delete it.
ThemeShareApplyDialog::~ThemeShareApplyDialog() = default;

// True before a run and after it, false at codes 1 to 3. Closing halfway would take away the
// controller, which the dialog owns, while applyAll() is still working on it.
bool ThemeShareApplyDialog::canClose() const
{
    const int code = controller_->progress.get();
    return code == ThemeShareApplyController::kIdle || code == ThemeShareApplyController::kDone;
}

QString ThemeShareApplyDialog::leftText() const
{
    return translate(controller_->progress.get() == ThemeShareApplyController::kDone ? QStringLiteral("关闭")
                                                                                     : QStringLiteral("取消"));
}

QString ThemeShareApplyDialog::rightText() const
{
    const int code = controller_->progress.get();
    if (code == ThemeShareApplyController::kIdle)
        return translate(QStringLiteral("应用"));
    if (code == ThemeShareApplyController::kDone)
        return translate(QStringLiteral("返回首页"));
    // Empty during a run, since the spinner sits inside this label and would otherwise overlap the
    // text.
    return QString();
}

void ThemeShareApplyDialog::refresh()
{
    const bool running = !canClose();
    leftLabel_->setText(leftText());
    rightLabel_->setText(rightText());
    spinner_->setVisible(running);
    left_->setEnabled(!running);
    ThemeFollow::setColor(rightLabel_, QPalette::WindowText, ZyContextExtensions::blackOrWhiteOnTintColor);
    // Starts from the label's current palette so that only the text colour changes. The colour is
    // picked anew each time because it also signals whether the button is enabled.
    QPalette plain = leftLabel_->palette();
    plain.setColor(QPalette::WindowText,
                   running ? ZyContextExtensions::color38(this) : ZyContextExtensions::color87(this));
    leftLabel_->setPalette(plain);
    for (QWidget *row : std::as_const(rows_))
        static_cast<OptionRow *>(row)->refresh();
    if (bookTileSlot_) {
        // The tile is rebuilt from controller_->book() on each refresh, not only when the book
        // changes, so no pointer to it should be kept elsewhere.
        PageKit::clearLayout(bookTileSlot_);
        bookTileSlot_->addWidget(new BookForTile(controller_->book()));
    }
}

QCoro::Task<> ThemeShareApplyDialog::chooseBook()
{
    // The dialog may be destroyed while the sheet is open. After the await, self must be tested
    // before any member is touched.
    QPointer<ThemeShareApplyDialog> self(this);
    if (!canClose())
        co_return;
    const std::optional<BillBookBean> chosen
        = co_await BookChooseSheet::show(this, ChooseType::allAll, controller_->book());
    if (!self || !chosen)
        co_return;
    // A choice without an id becomes 0, which the controller reads as the all-books book.
    const qint64 id = chosen->bid.value_or(0);
    if (id != controller_->bookId.get())
        controller_->bookId.set(id);
}

// Leads to one of three ends: a run, a stop with a toast, or a detour to the saved themes. The
// last two leave progress at kIdle, so the button can be pressed again.
QCoro::Task<> ThemeShareApplyDialog::start()
{
    QPointer<ThemeShareApplyDialog> self(this);
    if (controller_->progress.get() != ThemeShareApplyController::kIdle)
        co_return;
    const ThemeShareHooks &hooks = themeShareHooks();
    KVManager &store = KVManager::instance();
    const QString key = QString::fromLatin1(kMyThemesKey);
    // Stored text that yields no themes counts the same as a missing key, so a list emptied by the
    // user brings the question back.
    const bool nothingSaved = !store.contain(key)
        || ThemeShareBean::themesFromZipString(store.read<QString>(key).value_or(QString())).isEmpty();
    // Without an openMyThemes hook there is nowhere to send the user for saving, so the question
    // is skipped.
    if (hooks.openMyThemes && nothingSaved) {
        AlertDialogOptions options;
        options.okText = translate(QStringLiteral("前往保存"));
        options.cancelText = translate(QStringLiteral("不用了"));
        options.tipText = translate(QStringLiteral("如果不保存，应用新主题后将无法恢复到之前的状态"));
        const std::optional<bool> answer
            = co_await askToSave(translate(QStringLiteral("提示")),
                                 translate(QStringLiteral("是否要保存当前正在使用的主题、分类和APP设置？")), options);
        if (!self)
            co_return;
        // The answer has three values: none means the question was dismissed and stops everything,
        // true goes off to save, and false carries on with applying.
        if (!answer) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
        if (*answer) {
            co_await hooks.openMyThemes(this);
            // Saving does not lead on into applying; the user comes back and presses the button
            // again. Nothing after the await touches the dialog, so self needs no further test.
            co_return;
        }
    }
    if (!controller_->applyLayoutOn.get() && !controller_->applyTypesOn.get() && !controller_->applySettingsOn.get()) {
        showToast(translate(QStringLiteral("请选择要应用的配置")));
        co_return;
    }
    co_await controller_->applyAll();
}

void ThemeShareApplyDialog::backHome()
{
    // What follows uses only app-wide objects and no member of the dialog, so it does not depend
    // on the dialog still being open.
    closeZyDialog(this);
    leaveToHome();
}

void ThemeShareApplyDialog::leaveToHome()
{
    if (AppNavigator *navigator = AppNavigator::global()) {
        // Pops until home is on top or one route is left. With home, A and B stacked, it pops
        // twice.
        while (navigator->routeStack().size() > 1 && navigator->currentRoute() != AppPages::kHome) {
            // A refused pop leaves the stack as it was, so without this exit the loop would never
            // end.
            if (!navigator->pop())
                break;
        }
    }
    // Home may have been left on another tab, so reaching the route is not enough; the overview
    // tab is selected as well.
    if (HomeShellController *shell = HomeShellController::find())
        shell->changeTab(Shell::AppPage::overview);
}

QCoro::Task<> ThemeShareApplyDialog::show(ThemeShareBean theme, QWidget *context)
{
    if (!context)
        context = zyRootContext();
    auto *view = new ThemeShareApplyDialog(std::move(theme));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    // Takes 90% of the context's width, capped at kMaxWidth: a context 300 wide gives 270 if the
    // cap is larger. The context can still be null after the fallback, and then the cap itself is
    // used.
    const double width = context ? std::min<double>(kMaxWidth, context->width() * 0.9) : kMaxWidth;
    // Equal lower and upper limits fix the width, while the height is free to follow the number of
    // rows.
    options.constraints = SizeLimits {width, width, 0, std::numeric_limits<double>::infinity()};
    co_await showZyDialog(context, view, options);
}

/*
 * Shows a transfer bill as two account cards with a swap button between them and, while there is a
 * fee, a choice of where the fee comes from. The view keeps no copy of the bill: clicks write to
 * the controller's observable values, their change signals queue one rebuild(), and rebuild()
 * pushes the new state into the widgets. The cards and buttons therefore only paint what they were
 * given and report clicks. Choosing an account is a coroutine that waits for a chooser, so it has
 * to check that the view still exists before it goes on. Books of type 1 take no transfers: they
 * lock the whole content, and the account actions return early for them too.
 */
#include "features/functions/bill_edit/bill_transfer_view.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/cash_amount_visibility.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_parts.h"
#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/auto_size_label.h"
#include "widgets/bill_param_rules.h"
#include "widgets/bill_params_button.h"
#include "widgets/cash_icon.h"
#include "widgets/focus_ring.h"
#include "widgets/lock_container.h"
#include "widgets/page_kit/page_body.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double kTransferCardRadius = 12;
constexpr double kSwapSize = 40;

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so both
// are tested.
bool isEnterOrSpace(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

// Works on a copy of `base`, so the family and the other attributes stay while the pixel size
// replaces whatever size was set.
QFont pixelFont(const QFont &base, int pixelSize, int weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A round button holding one icon, on the page's card colour with a soft
// ring; Enter and Space press it like a click.
class TransferSwapButton : public BillEditKeyButton
{
public:
    TransferSwapButton(AppIcon icon, QWidget *parent)
        : BillEditKeyButton(parent)
        , icon_(icon)
    {
        setFixedSize(int(kSwapSize), int(kSwapSize));
        // The button paints an icon and has no text, so a screen reader needs this name.
        setAccessibleName(translate(QStringLiteral("交换")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the one-pixel ring and its smoothing inside the widget, where they are
        // not cut off.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool dark = ZyContextExtensions::isDarkAt(this);
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.setBrush(dark ? QColor::fromRgb(0x2C2C2C) : QColor(Qt::white));
        painter.drawEllipse(box);
        // The pressed look is a second translucent ellipse over the first, so it works on both the
        // light and the dark fill.
        if (isDown()) {
            painter.setBrush(ZyContextExtensions::color12(this));
            painter.drawEllipse(box);
        }
        AppIcons::paint(painter, box, icon_, ZyContextExtensions::foregroundColor(this), 22);
        if (showsFocusRing()) {
            QPainterPath outline;
            outline.addEllipse(box);
            FocusRing::paint(painter, outline, this);
        }
    }

private:
    AppIcon icon_;
};

// One choice of the fee source: a radio mark and its text, in the primary
// colour while marked and dimmed otherwise.
class RadioOption : public BillEditKeyButton
{
public:
    RadioOption(const QString &text, QWidget *parent)
        : BillEditKeyButton(parent)
    {
        setText(text);
        setCheckable(true);
        // The two options are kept exclusive by rebuild(), which sets both marks from the same
        // flag, and not by Qt.
        setAutoExclusive(false);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(pixelFont(font(), 13));
        // 20 for the mark (2 margin and 18 icon), a gap of 4, the text, and 8 to spare; the text
        // thus starts at 24, as in paintEvent(). A text 52 wide gives 84 by 30. The measuring font
        // has normal weight while a marked option is drawn semi-bold, so the spare room also has
        // to take that extra width.
        return {20 + 4 + metrics.horizontalAdvance(text()) + 8, 30};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color
            = isChecked() ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color38(this);
        AppIcons::paint(painter, QRectF(2, (height() - 18) / 2.0, 18, 18),
                        isChecked() ? AppIcon::radioButtonChecked : AppIcon::radioButtonUnchecked, color, 18);
        painter.setFont(pixelFont(font(), 13, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(color);
        painter.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (showsFocusRing()) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
            FocusRing::paint(painter, outline, this);
        }
    }

    // The controller holds the state: a click only asks for the flip.
    void nextCheckState() override { }
};

QColor accountColor(const CashBean &cash)
{
    // The cast keeps the low 32 bits, which fromArgb() takes as the colour with its alpha.
    return ColorExt::fromArgb(quint32(CashDates::backgroundColor(cash)));
}

} // namespace

// ---- BillTransferCashCard ----

BillTransferCashCard::BillTransferCashCard(QString title, QWidget *parent)
    : KeyboardFocusShown(parent)
    , title_(std::move(title))
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus where it was, so the keys
    // typed next still reach the amount and Enter still saves.
    setFocusPolicy(Qt::TabFocus);
    // Together with the fixed vertical policy and sizeHint() this holds the card at `kHeight`,
    // while its width follows the layout.
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title_);
}

void BillTransferCashCard::setContent(const std::optional<CashBean> &cash, const QString &amountText, bool showBalance)
{
    cash_ = cash;
    amountText_ = amountText;
    showBalance_ = showBalance;
    // Comes after the assignments above because nameLine() reads `cash_` and `showBalance_`. A
    // card without an account is described by its title and the amount.
    setAccessibleDescription(nameLine() + QLatin1Char(' ') + amountText_);
    update();
}

// The first line of the card: the title while no account is chosen, otherwise the account's name.
// With balances hidden the brackets go too, so nothing hints at a left-out figure.
QString BillTransferCashCard::nameLine() const
{
    if (!cash_)
        return title_;
    QString line = cash_->name;
    if (showBalance_)
        line += QLatin1Char('(') + NumExtension::numCurrencyWithCode(cash_->balance(), cash_->currency)
            + QLatin1Char(')');
    return line;
}

// Empty for anything but a credit account; paintEvent() takes an empty result as "no such line"
// and closes the gap.
QString BillTransferCashCard::creditLine() const
{
    if (!cash_ || !cash_->isCredit)
        return {};
    return translate(QStringLiteral("[信用卡]")) + QLatin1Char(' ') + CashDates::tipText(*cash_);
}

// Empty when there is no account, no number or a blank number, which paintEvent() treats like an
// empty creditLine().
QString BillTransferCashCard::cardNoLine() const
{
    if (!cash_ || !cash_->cardNo || cash_->cardNo->isEmpty())
        return {};
    return BillParamRules::formatCardNo(*cash_->cardNo);
}

QSize BillTransferCashCard::sizeHint() const
{
    return {360, kHeight};
}

void BillTransferCashCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(box, kTransferCardRadius, kTransferCardRadius);
    const bool dark = ZyContextExtensions::isDarkAt(this);

    // The clip rounds the corners of the fill and cuts the large icon. It is undone by restore()
    // before the border, the texts and the focus ring are drawn, so that the clip doesn't shave
    // the strokes along the outline.
    painter.save();
    painter.setClipPath(outline);
    if (cash_) {
        const QColor base = accountColor(*cash_);
        // Both ends keep the account's hue: the start gets saturation 0.7, the end lightness 0.3.
        // A base with saturation 0.4 and lightness 0.5 runs from 0.7/0.5 to 0.4/0.3. A base darker
        // than 0.3 gets lighter towards the end.
        QColor from = base.toHsl();
        from.setHslF(from.hslHueF(), 0.7, from.lightnessF(), from.alphaF());
        QColor to = base.toHsl();
        to.setHslF(to.hslHueF(), to.hslSaturationF(), 0.3, to.alphaF());
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, from.toRgb());
        gradient.setColorAt(1, to.toRgb());
        painter.fillRect(box, gradient);
        // The large faint icon at the right edge, partly cut off.
        painter.setOpacity(0.16);
        CashIconOptions faint;
        faint.cash = cash_;
        // For a box 100 high the icon is 110 wide and starts 75 before the right edge, so 35 fall
        // outside it; it begins 10 below the top and loses 20 at the bottom.
        faint.size = box.height() * 1.1;
        faint.color = QColor(Qt::white);
        CashIcon::paint(
            painter,
            QRectF(box.right() - box.height() * 0.75, box.top() + box.height() * 0.1, *faint.size, *faint.size), faint);
        painter.setOpacity(1);
    } else {
        painter.fillRect(box, dark ? ZyContextExtensions::color12(this) : QColor(Qt::white));
    }
    painter.restore();
    // Only the empty card in the light theme, which is plain white, gets a border; the other cards
    // stand out by their fill.
    if (!cash_ && !dark) {
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

    // The icon in its white circle, or the dimmed placeholder.
    const double iconBox = 40;
    const QRectF iconRect(box.left() + 16, box.center().y() - iconBox / 2, iconBox, iconBox);
    CashIconOptions icon;
    icon.size = 26;
    if (cash_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(iconRect);
        // Insetting the 40-pixel circle by 7 on each side leaves 26, the icon size set above.
        icon.cash = cash_;
        CashIcon::paint(painter, iconRect.adjusted(7, 7, -7, -7), icon);
    } else {
        painter.setOpacity(0.4);
        icon.color = ZyContextExtensions::color54(this);
        CashIcon::paint(painter, iconRect.adjusted(4, 4, -4, -4), icon);
        painter.setOpacity(1);
    }

    // Two thirds of the rest for the account's lines, one third for the amount.
    const double left = iconRect.right() + 12;
    // `rest` is what remains between the icon and the right margin. In a widget 360 wide the box
    // runs from 1 to 359, the text starts at 69 and 274 remain: about 183 for the lines and 91 for
    // the amount.
    const double rest = box.right() - 16 - left;
    const QRectF textColumn(left, box.top(), rest * 2 / 3, box.height());
    const QRectF amountColumn(textColumn.right(), box.top(), rest / 3, box.height());
    const QColor textColor = cash_ ? QColor(Qt::white) : ZyContextExtensions::color87(this);

    QStringList lines {nameLine()};
    if (!creditLine().isEmpty())
        lines << creditLine();
    if (!cardNoLine().isEmpty())
        lines << cardNoLine();
    const QFont nameFont = pixelFont(font(), 15, QFont::DemiBold);
    const QFont smallFont = pixelFont(font(), 11);
    const double lineGap = 3;
    // The height of the whole block, added up first so that the one to three lines can be centred
    // as a group.
    double total = QFontMetricsF(nameFont).height();
    for (int i = 1; i < lines.size(); ++i)
        total += lineGap + QFontMetricsF(smallFont).height();
    double y = box.center().y() - total / 2;
    for (int i = 0; i < lines.size(); ++i) {
        QFont lineFont = i == 0 ? nameFont : smallFont;
        if (i == 2 || (i == 1 && lines.size() == 2 && !cardNoLine().isEmpty()))
            lineFont.setPixelSize(AutoSizeLabel::fittingPixelSize(lines[i], lineFont, 11, 8, textColumn.width()));
        // Uses the unshrunk font, as the sum in `total` does; a smaller card number would
        // otherwise pull the block off centre.
        const double height = QFontMetricsF(i == 0 ? nameFont : smallFont).height();
        painter.setFont(lineFont);
        QColor color = textColor;
        if (i > 0)
            color.setAlphaF(0.8);
        painter.setPen(color);
        // Catches what is still too wide, such as a long account name, which is never shrunk.
        const QString shown = QFontMetricsF(lineFont).elidedText(lines[i], Qt::ElideRight, textColumn.width());
        painter.drawText(QRectF(textColumn.left(), y, textColumn.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                         shown);
        y += height + lineGap;
    }

    QFont amountFont = AppTheme::instance().numberStyle();
    amountFont.setWeight(QFont::DemiBold);
    // A long amount shrinks first, and is elided below only if it still doesn't fit its column.
    amountFont.setPixelSize(AutoSizeLabel::fittingPixelSize(amountText_, amountFont, 20, 9, amountColumn.width()));
    painter.setFont(amountFont);
    painter.setPen(textColor);
    painter.drawText(amountColumn, Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetricsF(amountFont).elidedText(amountText_, Qt::ElideRight, amountColumn.width()));

    if (keyboardFocused())
        FocusRing::paint(painter, outline, this);
}

void BillTransferCashCard::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the card and released outside it chooses nothing.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void BillTransferCashCard::keyPressEvent(QKeyEvent *event)
{
    if (isEnterOrSpace(event)) {
        Q_EMIT tapped();
        // Returning here leaves the event accepted, so the key doesn't travel on to the parent as
        // well. Other keys go to QWidget, which ignores them and so lets the parent have them.
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- BillTransferView ----

BillTransferView::BillTransferView(BillEditController &controller, QWidget *parent)
    : QWidget(parent)
    , ctl_(controller)
    , alive_(&controller)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    cards_ = new QWidget(content);
    auto *cardColumn = new QVBoxLayout(cards_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(12);
    out_ = new BillTransferCashCard(translate(QStringLiteral("转出账户")), cards_);
    out_->setObjectName(QStringLiteral("transferOutCard"));
    in_ = new BillTransferCashCard(translate(QStringLiteral("转入账户")), cards_);
    in_->setObjectName(QStringLiteral("transferInCard"));
    cardColumn->addWidget(out_);
    cardColumn->addWidget(in_);
    // A child of `cards_` but in no layout: it lies over both cards, and placeSwap() alone
    // positions it.
    auto *swap = new TransferSwapButton(AppIcon::swapVert, cards_);
    swap->setObjectName(QStringLiteral("transferSwapButton"));
    swap_ = swap;
    column->addWidget(cards_);

    feeRow_ = new QWidget(content);
    auto *feeLayout = new QHBoxLayout(feeRow_);
    feeLayout->setContentsMargins(4, 0, 4, 0);
    feeLayout->setSpacing(12);
    auto *feeLabel = new QLabel(translate(QStringLiteral("手续费从哪扣")), feeRow_);
    feeLabel->setFont(pixelFont(feeLabel->font(), 13));
    ThemeFollow::setColor(feeLabel, QPalette::WindowText, ZyContextExtensions::color54);
    feeLayout->addWidget(feeLabel);
    feeLayout->addStretch(1);
    feeFromCash_ = new RadioOption(translate(QStringLiteral("转出账户")), feeRow_);
    feeFromAmount_ = new RadioOption(translate(QStringLiteral("转账金额")), feeRow_);
    feeLayout->addWidget(feeFromCash_);
    feeLayout->addWidget(feeFromAmount_);
    column->addWidget(feeRow_);
    column->addStretch(1);

    QScrollArea *scroll = PageKit::scrollingBody(content);
    // The cards are the stops, not the area that scrolls them.
    scroll->setFocusPolicy(Qt::NoFocus);

    LockContainerOptions lockOptions;
    lockOptions.text = translate(QStringLiteral("AA和共享账本不允许记录转账"));
    lock_ = new LockContainer(scroll, lockOptions, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(lock_);

    // The swap button follows the cards wherever the layout puts them.
    out_->installEventFilter(this);
    in_->installEventFilter(this);

    // Each call links one widget behind the previous one, so the calls must stay in this order.
    // Without them the swap button, created after both cards, would come after the incoming one.
    setTabOrder(out_, swap_);
    setTabOrder(swap_, in_);
    setTabOrder(in_, feeFromCash_);
    setTabOrder(feeFromCash_, feeFromAmount_);

    // The returned task is dropped and the coroutine runs on by itself, which is why chooseSide()
    // guards against the view being gone.
    connect(out_, &BillTransferCashCard::tapped, this, [this] { chooseOut(); });
    connect(in_, &BillTransferCashCard::tapped, this, [this] { chooseIn(); });
    connect(swap_, &QAbstractButton::clicked, this, [this] { swapCash(); });
    connect(feeFromCash_, &QAbstractButton::clicked, this, [this] { toggleFeeSource(); });
    connect(feeFromAmount_, &QAbstractButton::clicked, this, [this] { toggleFeeSource(); });

    // Every value the view reads rebuilds it, once per turn of the loop.
    const auto queue = [this] { runOncePerTurn(this, rebuildQueued_, [this] { rebuild(); }); };
    // The values hold different types; their common base lets one loop connect them all. A value
    // newly read in rebuild() has to be added here, or its changes won't show.
    for (ObservableBase *value : std::initializer_list<ObservableBase *> {
             &ctl_.bill(), &ctl_.book(), &ctl_.amount(), &ctl_.cash(), &ctl_.toCash(), &ctl_.feeAmount(),
             &ctl_.feeFromAmount(), &DataCenter::instance().profile()})
        connect(value, &ObservableBase::changed, this, queue);
    // The switch for hiding amounts lives in the key-value store and not in an observable value,
    // so it needs its own connection; other keys are ignored.
    connect(&KeyValueStore::instance(), &KeyValueStore::keyChanged, this, [queue](const QString &key) {
        if (key == QLatin1String(CashAmountVisibility::kStorageCashShowAmountFlag))
            queue();
    });
    // The connections above only report later changes, so the first state is filled in directly.
    rebuild();
}

BillTransferView::~BillTransferView() = default;

void BillTransferView::rebuild()
{
    // `ctl_` is a plain reference and can't tell when the controller is destroyed; `alive_` turns
    // null then, and a rebuild still queued must stop here.
    if (!alive_)
        return;
    const BillBean &bill = ctl_.bill().get();
    const double fee = ctl_.feeAmount().get();
    const bool feeFromAmount = ctl_.feeFromAmount().get();
    const BillParamRules::TransferAmounts amounts
        = BillParamRules::transferAmounts(bill, ctl_.amount().get(), fee, feeFromAmount, ctl_.currencyEnable());
    // The overview's hide-amounts switch decides for every balance shown.
    const bool showBalance = CashAmountVisibility::isShown();
    out_->setContent(ctl_.cash().get(),
                     QStringLiteral("-") + NumExtension::numCurrencyWithCode(amounts.out, amounts.outCode),
                     showBalance);
    in_->setContent(ctl_.toCash().get(),
                    QStringLiteral("+") + NumExtension::numCurrencyWithCode(amounts.in, amounts.inCode), showBalance);
    feeRow_->setVisible(fee > 0);
    // setChecked() doesn't emit clicked(), so setting the marks here can't call toggleFeeSource()
    // again.
    feeFromCash_->setChecked(!feeFromAmount);
    feeFromAmount_->setChecked(feeFromAmount);
    feeFromCash_->update();
    feeFromAmount_->update();
    lock_->setLocked(ctl_.book().get().bookType == 1);
    placeSwap();
}

void BillTransferView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSwap();
}

// The layout can move or resize the cards without the view itself changing size, so resizeEvent()
// alone is not enough. The events are only watched and still reach the cards.
bool BillTransferView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == out_ || watched == in_) && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeSwap();
    return QWidget::eventFilter(watched, event);
}

void BillTransferView::placeSwap()
{
    // Centred over the gap between the two cards.
    const QRect upper = out_->geometry();
    const QRect lower = in_->geometry();
    // Both rectangles are in the coordinates of `cards_`, which is also the button's parent. If
    // the upper card covered 0 to 99 and the lower one began at 112, the centre would be 105 and
    // the 40-pixel button would start at 85.
    const int centreY = (upper.bottom() + lower.top()) / 2;
    swap_->move(upper.center().x() - swap_->width() / 2, centreY - swap_->height() / 2);
    // Keeps the button above the cards it overlaps, so that it is drawn over them and gets the
    // clicks.
    swap_->raise();
}

QCoro::Task<> BillTransferView::chooseOut()
{
    return chooseSide(true);
}

QCoro::Task<> BillTransferView::chooseIn()
{
    return chooseSide(false);
}

QCoro::Task<> BillTransferView::chooseSide(bool outgoing)
{
    const BillBookBean book = ctl_.book().get();
    if (book.bookType == 1)
        co_return;
    // The outgoing side keeps to the book; the incoming one only in a
    // shared book.
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = !book.isShare();
    // In a book with bid 7 the outgoing side asks for 7. The incoming side asks for 7 only if the
    // book is shared, and otherwise for 0.
    inputs.bid = outgoing || book.isShare() ? book.bid.value_or(0) : 0;
    inputs.mustChoose = false;
    const auto &choose = BillEditPartsServices::instance().chooseTransferCash;
    if (!choose)
        co_return;
    // The view may be destroyed while the chooser is open, so `self` has to be tested after the
    // wait before any member is used.
    QPointer<BillTransferView> self(this);
    QCoro::Task<std::optional<CashBean>> chooser = choose(this, inputs);
    const std::optional<CashBean> chosen = co_await chooser;
    if (!self || !chosen)
        co_return;
    // Read after the wait, so the comparison uses the other side as it is now. Accounts without an
    // id never count as the same.
    const std::optional<CashBean> &other = outgoing ? ctl_.toCash().get() : ctl_.cash().get();
    if (chosen->cid && other && other->cid == chosen->cid) {
        showToast(translate(QStringLiteral("转入转出不能为同一个账户")));
        co_return;
    }
    // Also copied only after the wait, so changes made to the bill in the meantime are not
    // overwritten. `side` refers into this copy, and nothing reaches the controller until
    // replace().
    BillBean edited = ctl_.bill().get();
    std::optional<qint64> &side = outgoing ? edited.cid : edited.toCid;
    if (outgoing) {
        // An answer without an id empties the outgoing side, and the bill's `cid` is cleared to
        // match below.
        ctl_.cash().set(chosen->cid ? chosen : std::nullopt);
        ctl_.cashTouched = true;
    } else {
        ctl_.toCash().set(chosen);
    }
    // With the same id the account shown has been refreshed above, but the bill needs neither
    // replacing nor a reload.
    if (side == chosen->cid)
        co_return;
    side = chosen->cid;
    ctl_.bill().replace(edited);
    QCoro::Task<> reload = ctl_.reloadCash();
    // Nothing of the view is used after this wait, so `self` needs no second test.
    co_await reload;
}

QCoro::Task<> BillTransferView::swapCash()
{
    if (ctl_.book().get().bookType == 1)
        co_return;
    // Copies, not references: the first set() below would otherwise change the value still needed
    // for the other side.
    const std::optional<CashBean> from = ctl_.cash().get();
    const std::optional<CashBean> to = ctl_.toCash().get();
    BillBean edited = ctl_.bill().get();
    // Ids 3 and 8 become 8 and 3. An empty side moves as well: with only the outgoing account 3
    // set, `cid` becomes empty and `toCid` 3.
    edited.cid = to ? to->cid : std::nullopt;
    edited.toCid = from ? from->cid : std::nullopt;
    ctl_.cash().set(to);
    ctl_.toCash().set(from);
    ctl_.bill().replace(edited);
    QCoro::Task<> reload = ctl_.reloadCash();
    co_await reload;
}

void BillTransferView::toggleFeeSource()
{
    // Both options call this, so a click on either one flips the flag, the marked one included.
    // The marks themselves move in the rebuild that the change queues.
    ctl_.feeFromAmount().set(!ctl_.feeFromAmount().get());
}

QWidget *createBillTransferView(BillEditController &controller, QWidget *parent)
{
    // The view belongs to `parent` as usual in Qt. It keeps a reference to `controller`, which
    // must therefore outlive any click on the view.
    return new BillTransferView(controller, parent);
}

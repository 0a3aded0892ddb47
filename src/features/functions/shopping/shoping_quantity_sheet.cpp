/*
 * Edits one shopping entry in a dialog body and hands the result back to the awaiting caller.
 * show() builds the widget, wraps it in a dialog and suspends until that closes. Meanwhile the
 * price travels from its line edit into amountNotifier, and the quantity lives in
 * quantityNotifier, which the input and the number pad share. confirmSave() parses both texts,
 * writes them into the private copy, emits it through confirmed and then closes with answer 1, an
 * order show() depends on when it reads the stored copy.
 */
#include "features/functions/shopping/shoping_quantity_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/unit_sheet.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_entry.h"
#include "widgets/number_input.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFrame *quantityDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    return line;
}

// The layout makes the row the parent of `trailing`, so the caller needn't delete it.
QWidget *quantityRow(const QString &title, QWidget *trailing)
{
    auto *row = new QWidget;
    row->setMinimumHeight(48);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(new QLabel(title));
    layout->addStretch();
    layout->addWidget(trailing);
    return row;
}

} // namespace

// Splitting at the points gives one piece more than there are points: "1.2" gives two and passes,
// "1.2." gives three and falls back to the old text. Empty text gives one piece and passes.
QString ShopingQuantitySheet::formatEditUpdate(const QString &oldText, const QString &newText)
{
    return newText.split(u'.').size() <= 2 ? newText : oldText;
}

// A missing price starts as empty text, whereas a missing quantity starts as "1", so confirming an
// untouched entry saves a quantity of 1.
ShopingQuantitySheet::ShopingQuantitySheet(ShoppingBean entry, QWidget *parent)
    : QWidget(parent)
    , shopping_(entry.copy())
{
    setObjectName(QStringLiteral("ShopingQuantitySheet"));
    amountNotifier.set(shopping_.price ? NumExtension::toStringAsFixedWithoutZero(*shopping_.price, 3) : QString());
    quantityNotifier.set(shopping_.quantity ? NumExtension::toStringAsFixedWithoutZero(*shopping_.quantity, 6)
                                            : QStringLiteral("1"));
    acceptedPrice_ = amountNotifier.get();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("ShoppingQuantityCard"));
    // The object name in the selector keeps the background on the card; the labels and dividers
    // inside are QFrames too and would otherwise take it.
    ThemeFollow::setStyleSheet(card, [=](const QWidget *place) {
        return QStringLiteral("QFrame#ShoppingQuantityCard { background: %1; border-radius: 8px; }")
            .arg(ZyContextExtensions::secondaryBackgroundColor(place).name(QColor::HexArgb));
    });
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    priceField_ = new QLineEdit(acceptedPrice_);
    priceField_->setObjectName(QStringLiteral("ShoppingPriceField"));
    priceField_->setPlaceholderText(translate(QStringLiteral("点击输入单价")));
    priceField_->setAlignment(Qt::AlignRight);
    priceField_->setFrame(false);
    priceField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    NumberEntry::selectAllOnFocus(priceField_);
    // textEdited fires for typing but not for setText, so putting the kept text back doesn't run
    // this handler again.
    connect(priceField_, &QLineEdit::textEdited, this, [this](const QString &typed) {
        static const QRegularExpression notAllowed(QStringLiteral("[^0-9.]"));
        QString filtered = typed;
        filtered.remove(notAllowed);
        const QString kept = formatEditUpdate(acceptedPrice_, filtered);
        if (kept != typed) {
            // Moves the cursor back by what was dropped: typing a second point after "1.2" gives
            // length 4 with the cursor at 4, and the kept length of 3 puts it at 3. The clamp
            // covers a result outside the kept text.
            const int cursor = priceField_->cursorPosition() - int(typed.size() - kept.size());
            priceField_->setText(kept);
            priceField_->setCursorPosition(std::clamp(cursor, 0, int(kept.size())));
        }
        acceptedPrice_ = kept;
        amountNotifier.set(kept);
    });
    rows->addWidget(quantityRow(translate(QStringLiteral("商品单价")), priceField_));
    rows->addWidget(quantityDivider());

    NumberCustomInputOptions quantityOptions;
    quantityOptions.value = &quantityNotifier;
    quantityOptions.displayBuilder = NumberCustomInput::textDisplay();
    quantityInput_ = new NumberCustomInput(quantityOptions);
    quantityInput_->setObjectName(QStringLiteral("ShoppingQuantityInput"));
    quantityInput_->setMinimumWidth(120);
    rows->addWidget(quantityRow(translate(QStringLiteral("购买数量")), quantityInput_));
    rows->addWidget(quantityDivider());

    unitLabel_ = new QLabel(shopping_.unit ? translate(*shopping_.unit) : QString());
    unitLabel_->setObjectName(QStringLiteral("ShoppingUnitLabel"));
    auto *unitButton = new QPushButton;
    unitButton->setObjectName(QStringLiteral("ShoppingUnitRow"));
    unitButton->setFlat(true);
    unitButton->setCursor(Qt::PointingHandCursor);
    unitButton->setMinimumHeight(48);
    unitButton->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto *unitRow = new QHBoxLayout(unitButton);
    unitRow->setContentsMargins(16, 0, 16, 0);
    unitRow->addWidget(new QLabel(translate(QStringLiteral("规格"))));
    unitRow->addStretch();
    unitRow->addWidget(unitLabel_);
    connect(unitButton, &QPushButton::clicked, this, [this] {
        // The task object may go at once: the coroutine has already started and finishes by
        // itself.
        QCoro::Task<> choosing = chooseUnit();
        Q_UNUSED(choosing);
    });
    rows->addWidget(unitButton);
    column->addWidget(card);

    // The pad under the sheet, while the quantity has the focus.
    keyboard_ = new NumericKeyboard(quantityNotifier);
    keyboard_->setObjectName(QStringLiteral("ShoppingQuantityKeyboard"));
    keyboard_->setMinimumHeight(248);
    keyboard_->setVisible(false);
    column->addWidget(keyboard_);
    column->addStretch();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus that goes nowhere or outside the sheet leaves the pad as it was, so switching
        // windows doesn't make it jump.
        if (!now || !isAncestorOf(now))
            return;
        // Focus inside the pad counts as quantity focus, or the pad would hide itself when one of
        // its keys takes the focus.
        keyboard_->setVisible(now == quantityInput_ || quantityInput_->isAncestorOf(now) || keyboard_->isAncestorOf(now));
    });
    // Deferred to the event loop, because show() passes the sheet to its dialog only after the
    // constructor returns.
    QTimer::singleShot(0, priceField_, [field = QPointer<QLineEdit>(priceField_)] {
        if (field)
            field->setFocus();
    });
}

QCoro::Task<> ShopingQuantitySheet::chooseUnit()
{
    // The sheet can be destroyed while the unit sheet is open, so `self` is tested before members
    // are touched again.
    const QPointer<ShopingQuantitySheet> self = this;
    const std::optional<QString> unit = co_await showUnitSheet(this, shopping_.unit);
    if (!self)
        co_return;
    // A dismissed unit sheet clears the unit.
    shopping_.unit = unit;
    unitLabel_->setText(unit ? translate(*unit) : QString());
}

// Parses both texts before it writes either, so a bad quantity leaves the stored price untouched
// too. Empty text is valid and saves no value.
bool ShopingQuantitySheet::confirmSave()
{
    const QString price = amountNotifier.get();
    const QString quantity = quantityNotifier.get();
    const std::optional<double> priceValue = price.isEmpty() ? std::nullopt : StringExt::calculate(price);
    if (!price.isEmpty() && !priceValue) {
        showToast(translate(QStringLiteral("请输入正确的金额")));
        return false;
    }
    const std::optional<double> quantityValue = quantity.isEmpty() ? std::nullopt : StringExt::calculate(quantity);
    if (!quantity.isEmpty() && !quantityValue) {
        showToast(translate(QStringLiteral("请输入正确的数量")));
        return false;
    }
    shopping_.price = priceValue;
    shopping_.quantity = quantityValue;
    Q_EMIT confirmed(shopping_);
    closeZyDialog(this, 1);
    return true;
}

void ShopingQuantitySheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirmSave();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<ShoppingBean>> ShopingQuantitySheet::show(QWidget *context, ShoppingBean entry)
{
    auto *sheet = new ShopingQuantitySheet(std::move(entry));
    QPointer<ShopingQuantitySheet> guard(sheet);
    // Held by both the coroutine and the connected lambda, so the copy doesn't depend on the sheet
    // still existing when the dialog's answer arrives.
    auto confirmed = std::make_shared<std::optional<ShoppingBean>>();
    QObject::connect(sheet, &ShopingQuantitySheet::confirmed, sheet,
                     [confirmed](const ShoppingBean &copy) { *confirmed = copy; });
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("商品详情"));
    ZyDialogStyle style;
    style.bodyPadding = QMargins();
    options.contentDialogStyle = style;
    // The button goes to the dialog, not the sheet, so the callback checks that the sheet still
    // lives.
    auto *clear = new ZyIconButton(AppIcon::clear, [guard] {
        if (guard)
            closeZyDialog(guard, 2);
    });
    clear->setObjectName(QStringLiteral("ShoppingQuantityClear"));
    clear->setAccessibleName(translate(QStringLiteral("清除")));
    options.leading = clear;
    auto *confirm = new ZyTextButton(new QLabel(translate(QStringLiteral("确定"))), [guard] {
        if (guard)
            guard->confirmSave();
    });
    confirm->setObjectName(QStringLiteral("ShoppingQuantityConfirm"));
    options.actions = {confirm};
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, std::move(options));
    if (!answer)
        co_return std::nullopt;
    // Answer 2 comes from the clear button and yields a default entry; answer 1 comes from
    // confirmSave(), which has filled `confirmed` by then.
    if (answer->toInt() == 2)
        co_return ShoppingBean {};
    co_return *confirmed;
}

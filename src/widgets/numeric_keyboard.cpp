/*
 * Turns taps on the screen keys and presses on a hardware keyboard into edits of one text value.
 * Both routes meet in onKeyTap() and onKeyLongPress(), which get the new text and give it to
 * updateValue(), where the value is written and the owner told. The layout string decides both
 * which buttons stand in the grid and which typed characters are taken. A theme change builds the
 * keys anew, and that also picks up the current key order.
 */
#include "widgets/numeric_keyboard.h"

#include "widgets/number_entry.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "platform/haptics.h"
#include "widgets/focus_ring.h"
#include "widgets/number_entry.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Characters with a meaning in the layout string: the blank becomes an empty cell and C the key
// with the backspace icon.
constexpr QChar kBlank = u' ';
constexpr QChar kClear = u'C';
constexpr QChar kPoint = u'.';
// A desktop window has no system bar over its bottom edge.
constexpr int kBottomInset = 0;
// Has to fit the twelve characters of layoutText() at three a row, as the preferred height is
// worked out from it.
constexpr int kGridRows = 4;

ZyButtonStyle keyStyle()
{
    // The colours are read when a key is made, which is why the keys are built again when the
    // theme changes.
    const StandardThemeData &theme = AppTheme::instance().installed();
    ZyButtonStyle style;
    style.restFill = theme.card;
    style.text = theme.largeBodyText;
    style.padding = QMargins();
    style.shape = ZyButtonStyle::Shape::rounded;
    style.radius = NumericKeyboard::kKeyRadius;
    return style;
}

QFont keyFont()
{
    QFont font = AppTheme::instance().numberStyle();
    font.setPixelSize(24);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

NumericKeyboard::NumericKeyboard(Observable<QString> &value, Options options, QWidget *parent)
    : QWidget(parent)
    , value_(value)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottomInset);
    column->setSpacing(0);
    if (options_.header) {
        auto *strip = new QWidget;
        strip->setFixedHeight(kHeaderHeight);
        auto *stripLayout = new QVBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the header a child of the strip, so it is deleted with the keypad.
        stripLayout->addWidget(options_.header);
        column->addWidget(strip);
    }
    keys_ = new QWidget;
    column->addWidget(keys_);
    focusRing_ = new FocusRingOverlay(
        this, [this] { return hasFocus() && focusVisible_; }, kKeyRadius);
    buildKeys();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { buildKeys(); });
}

QString NumericKeyboard::layoutText(int dialpad, bool hideDot)
{
    // Read row by row: 2 puts 789 at the top, any other number 123. A hidden point is replaced by
    // a blank instead of removed, so that 0 and C keep their cells.
    QString text = dialpad == 2 ? QStringLiteral("789456123.0C") : QStringLiteral("123456789.0C");
    if (hideDot)
        text.replace(kPoint, kBlank);
    return text;
}

int NumericKeyboard::preferredHeight() const
{
    return kGridRows * kKeyHeight + options_.padding.top() + options_.padding.bottom()
        + (options_.header ? kHeaderHeight : 0) + kBottomInset;
}

QSize NumericKeyboard::sizeHint() const
{
    return QSize(360, preferredHeight());
}

QSize NumericKeyboard::minimumSizeHint() const
{
    return QSize(3 * (kKeyMargin * 2 + 24) + options_.padding.left() + options_.padding.right(), preferredHeight());
}

void NumericKeyboard::buildKeys()
{
    // The key order is the bill settings' at the time the keys are built.
    layout_ = layoutText(DataCenter::instance().profile().get().bill_setting.dialpad, options_.hideDot);
    // Direct children only: deleting a button deletes the label inside it, and a list that held
    // the label too would delete it twice.
    const QList<QWidget *> old = keys_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : old)
        delete child;
    // A widget takes no second layout while it has one, so the old grid must go before the new one
    // is made.
    delete grid_;
    grid_ = new QGridLayout(keys_);
    grid_->setContentsMargins(options_.padding + QMargins(kKeyMargin, kKeyMargin, kKeyMargin, kKeyMargin));
    // With key height H and margin m, four keys of H - 2m, three gaps of 2m and m at both ends add
    // up to 4H, the sum preferredHeight() counts on.
    grid_->setSpacing(2 * kKeyMargin);
    for (int column = 0; column < 3; ++column)
        grid_->setColumnStretch(column, 1);
    // Index 10, for example, lands in row 3, column 1, which is the 0 in both layouts.
    for (int index = 0; index < layout_.size(); ++index)
        grid_->addWidget(buildButton(layout_[index]), index / 3, index % 3);
}

QWidget *NumericKeyboard::buildButton(QChar character)
{
    const int keyHeight = kKeyHeight - 2 * kKeyMargin;
    // The empty widget has the height of a key and holds the cell open.
    if (character == kBlank) {
        auto *empty = new QWidget(keys_);
        empty->setFixedHeight(keyHeight);
        return empty;
    }
    QWidget *label = nullptr;
    if (character == kClear) {
        label = new ZyIconView(AppIcon::backspace, 20);
    } else {
        auto *text = new QLabel(QString(character));
        text->setFont(keyFont());
        ThemeFollow::useNumberFont(text);
        text->setAlignment(Qt::AlignCenter);
        label = text;
    }
    ZyTextButton::Options options;
    options.style = keyStyle();
    options.height = keyHeight;
    // Set on all keys, though only C changes the text on a long press; the others just give the
    // tick.
    options.onLongPress = [this, character] { onKeyLongPress(character); };
    auto *button = new ZyTextButton(
        label, [this, character] { onKeyTap(character); }, options, keys_);
    button->setFixedHeight(keyHeight);
    // The width hint is ignored so that the equal column stretches alone share out the width.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // key() finds a button by this name, such as key_7, so the two must be changed together.
    button->setObjectName(QStringLiteral("key_") + character);
    return button;
}

ZyTextButton *NumericKeyboard::key(QChar character) const
{
    if (character == kBlank)
        return nullptr;
    // Gives null for a point that is hidden, since no button was made for it.
    return keys_->findChild<ZyTextButton *>(QStringLiteral("key_") + character, Qt::FindDirectChildrenOnly);
}

void NumericKeyboard::tick() const
{
    if (DataCenter::instance().profile().get().bill_setting.vibrate)
        Haptics::current().lightImpact();
}

void NumericKeyboard::onKeyTap(QChar character)
{
    tick();
    // A value the field shows selected is replaced, as typing on the
    // keyboard does.
    const QString text = value_.get();
    // Must be read before updateValue(), which clears the selection.
    const bool selected = NumberEntry::isSelected(value_);
    if (character == kClear) {
        // Erasing from an empty text writes nothing and does not call the owner.
        if (!text.isEmpty())
            updateValue(NumberEntry::erased(text, selected));
        return;
    }
    updateValue(NumberEntry::typed(text, selected, character));
}

void NumericKeyboard::onKeyLongPress(QChar character)
{
    tick();
    if (character == kClear)
        updateValue(QString());
}

// The selection is cleared before the text is replaced, so whoever reads the value on its change
// finds the new text unselected. The callback comes last and runs from a local copy, so it does
// not depend on options_ while it runs.
void NumericKeyboard::updateValue(const QString &text)
{
    NumberEntry::setSelected(value_, false, false);
    value_.replace(text);
    // The callback may rebuild the sheet around the keypad.
    if (const std::function<void(const QString &)> onChanged = options_.onChanged)
        onChanged(text);
}

void NumericKeyboard::keyPressEvent(QKeyEvent *event)
{
    // Keys of the number pad carry a modifier of their own, which would make the comparisons below
    // fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    const int pressed = event->key();
    if (NumberEntry::isSelectAll(*event)) {
        event->accept();
        NumberEntry::setSelected(value_, true);
        return;
    }
    // Backspace acts as a tap on C, and with Ctrl as a long press on it, which clears the whole
    // text.
    if (pressed == Qt::Key_Backspace && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
        event->accept();
        if (modifiers == Qt::ControlModifier)
            onKeyLongPress(kClear);
        else
            onKeyTap(kClear);
        return;
    }
    std::optional<QChar> typed;
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        const QString text = event->text();
        const QChar first = text.isEmpty() ? QChar() : text.front();
        // The typed character is tried first and the key code second: a press of Key_7 whose text
        // is no plain digit still gives 7. All the separators end up as a point.
        if (first >= u'0' && first <= u'9')
            typed = first;
        else if (pressed >= Qt::Key_0 && pressed <= Qt::Key_9)
            typed = QChar(u'0' + (pressed - Qt::Key_0));
        else if (first == u'.' || first == u',' || first == u'，' || first == u'。' || pressed == Qt::Key_Period
                 || pressed == Qt::Key_Comma)
            typed = kPoint;
    }
    // Only what the keys on screen offer: no point while it is hidden.
    if (!typed || !layout_.contains(*typed)) {
        // The base class leaves the event ignored, so that the parent can still use the key.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    onKeyTap(*typed);
}

void NumericKeyboard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The reason is known only in this event, so the answer is stored for the ring's condition to
    // read later.
    focusVisible_ = FocusRing::isKeyboardReason(event->reason());
    focusRing_->update();
}

void NumericKeyboard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // focusVisible_ keeps its value here; the ring's condition also asks hasFocus(), and the next
    // focus-in sets the flag anew.
    focusRing_->update();
}

void NumericKeyboard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}

/*
 * Edits an amount expression through on-screen keys and hardware key presses, which meet in
 * onKeyTap as one-character key codes. That method asks the filter, changes a copy of the
 * controller's text and hands it to setExpress, which stores it and tells the owner. The widget
 * shows one face at a time: an empty place while the system's on-screen keyboard is up, a
 * collapsed save bar, the plain pad or the calculator. State changes set a flag and call rebuild,
 * which makes the new face from scratch and drops the old one, so pointers to keys last only as
 * long as their face.
 */
#include "widgets/bill_keyboard_widget.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "platform/haptics.h"
#include "widgets/animation/fading_picture.h"
#include "widgets/app_icons.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kGap = 6;
// Key codes share one character space with the digits and signs that are typed into the
// expression, so a new code must not be a character that an amount can contain. The same character
// picks the label in buildKey, the action in onKeyTap and the object name that key() looks up.
constexpr QChar kClear = u'C';
constexpr QChar kToggle = u'|';
constexpr QChar kSplit = u'#';
constexpr QChar kAgain = u'A';
constexpr QChar kEquals = u'=';

// Read afresh on each call, so a changed vibrate setting counts from the next tap; calc and
// dialpad shape the face and take effect with the next rebuild.
const BillSetting &billSetting()
{
    return DataCenter::instance().profile().get().bill_setting;
}

bool isPlusOrMinus(QChar c)
{
    return c == u'+' || c == u'-';
}

QColor keyFill(const QWidget *place)
{
    return ZyContextExtensions::isDarkAt(place) ? QColor(0, 0, 0, 90) : QColor(0xF0, 0xF0, 0xF2);
}

// The colours are worked out once, for the place given, and stored in the style. Keys already
// built keep them, which is why the keyboard rebuilds on a theme change.
ZyButtonStyle keyStyle(const QWidget *place, bool primary)
{
    ZyButtonStyle style;
    style.restFill = primary ? ZyContextExtensions::tintColor(place) : keyFill(place);
    style.text = primary ? ZyContextExtensions::blackOrWhiteOnTintColor(place) : ZyContextExtensions::color87(place);
    style.padding = QMargins();
    style.shape = ZyButtonStyle::Shape::rounded;
    style.radius = BillKeyboardWidget::kKeyRadius;
    return style;
}

// Whether the window's focus sits in a field that takes typed text.
bool isTextInputFocused()
{
    QWidget *focused = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focused))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(focused))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
        return !plain->isReadOnly();
    return false;
}


} // namespace

// collapsed_ reads the member options_ because the parameter has been moved from by then; this
// needs options_ to be declared before collapsed_ in the class.
BillKeyboardWidget::BillKeyboardWidget(BillKeyboardController &controller, Options options, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , options_(std::move(options))
    , collapsed_(options_.autoMode)
{
    setObjectName(QStringLiteral("BillKeyboardWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        keyboardVisible_ = input->isVisible();
        connect(input, &QInputMethod::visibleChanged, this, [this, input] {
            keyboardVisible_ = input->isVisible();
            rebuild();
        });
    }
    // The controller keeps a lambda that captures this widget, so the destructor has to take it
    // back.
    controller_.restoreFocus = [this] { restoreHardwareKeyboardFocus(); };
    connect(&DataCenter::instance().profile(), &ObservableBase::changed, this, [this] { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    rebuild();
}

BillKeyboardWidget::~BillKeyboardWidget()
{
    controller_.restoreFocus = nullptr;
}

// Of the options, only isEdit changes a key's label ("删除" or "再记"). The callbacks and the filter
// are read from options_ at the moment of a tap, so new ones work without a rebuild.
void BillKeyboardWidget::setOptions(Options options)
{
    const bool faceChanges = options.isEdit != options_.isEdit;
    options_ = std::move(options);
    if (faceChanges)
        rebuild();
}

// Twelve codes for three columns, read row by row. Dialpad 2 puts 789 on top, any other value 123;
// the last row is A, 0 and the point in both.
QString BillKeyboardWidget::padKeys(int dialpad)
{
    return dialpad == 2 ? QStringLiteral("789456123A0.") : QStringLiteral("123456789A0.");
}

// Three codes fill the height of four rows because S is two rows tall. With calc on, the middle
// key opens the calculator; otherwise it is the split plus and minus key.
QString BillKeyboardWidget::padSideKeys(bool calc)
{
    return calc ? QStringLiteral("C|S") : QStringLiteral("C#S");
}

// Sixteen codes for four columns, so each fourth character, such as "(" or "*", lands in the
// right-hand column.
QString BillKeyboardWidget::calculatorKeys(int dialpad)
{
    return dialpad == 2 ? QStringLiteral("789(456*123+.0C-") : QStringLiteral("123(456*789+.0C-");
}

// Four keys beside four rows leave no room for the tall S. The small s stands for a save key of
// one row, and onKeyTap treats both alike.
QString BillKeyboardWidget::calculatorSideKeys()
{
    return QStringLiteral(")/=s");
}

std::optional<QChar> BillKeyboardWidget::mapHardwareKeyToBillKey(const QKeyEvent &event)
{
    const int code = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (code) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return u'S';
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return kClear;
    case Qt::Key_ParenLeft:
        return u'(';
    case Qt::Key_ParenRight:
        return u')';
    case Qt::Key_Period:
        return u'.';
    default:
        break;
    }
    // The keypad is read by key code, not by text, so that its comma can mean the decimal point. A
    // comma from the main keys falls through to the text test below and is refused.
    if (keypad) {
        switch (code) {
        case Qt::Key_Plus:
            return u'+';
        case Qt::Key_Minus:
            return u'-';
        case Qt::Key_Asterisk:
            return u'*';
        case Qt::Key_Slash:
            return u'/';
        case Qt::Key_Comma: // the decimal key of keypads that write a comma
            return u'.';
        default:
            if (code >= Qt::Key_0 && code <= Qt::Key_9)
                return QChar(u'0' + (code - Qt::Key_0));
        }
    }
    // Main-row digits and shifted signs arrive here as text, whatever keys the layout puts them
    // on. Keys without text, such as Shift alone, give nothing.
    const QString typed = event.text();
    if (typed.size() != 1)
        return std::nullopt;
    const QChar c = typed.front();
    if (c == u'。')
        return u'.';
    if (c == u'（')
        return u'(';
    if (c == u'）')
        return u')';
    // The list leaves out letters, "=", "|" and "#", so typing "C" or "A" cannot set off the key
    // that has this code.
    if (QStringLiteral("0123456789.+-*/()").contains(c))
        return c;
    return std::nullopt;
}

void BillKeyboardWidget::tick() const
{
    if (billSetting().vibrate)
        Haptics::current().lightImpact();
}

// Only an answer equal to false refuses a key. An empty optional differs from false and lets the
// key through, as does having no filter.
bool BillKeyboardWidget::keyAllowed(QChar key) const
{
    if (!options_.keyFilter)
        return true;
    return options_.keyFilter(QString(key)) != std::optional<bool>(false);
}

// The feedback comes before the filter, so a refused key still ticks. The filter sees the save,
// again and toggle codes as well as the typed characters. Each key that passes ends in setExpress,
// so onChanged also runs when the text stays the same.
void BillKeyboardWidget::onKeyTap(QChar key)
{
    tick();
    if (!keyAllowed(key))
        return;
    QString express = controller_.express;
    if (key == kClear) {
        if (!express.isEmpty())
            express.chop(1);
    } else if (key == kToggle) {
        setCalculator(true);
    } else if (key == kAgain) {
        if (options_.onAgain)
            options_.onAgain();
    } else if (key.toUpper() == u'S') {
        if (options_.onSave)
            options_.onSave();
    } else if (key == kEquals) {
        // Only this copy loses a trailing sign: "5+3-" is checked as "5+3" while the stored text
        // stays "5+3-". An empty text skips the check, and the calculator closes whether or not
        // the check succeeds.
        QString trimmed = express;
        if (!trimmed.isEmpty() && isPlusOrMinus(trimmed.back()))
            trimmed.chop(1);
        if (!trimmed.isEmpty() && !StringExt::calculate(trimmed)) {
            showToast(translate(QStringLiteral("计算表达式错误")));
            if (options_.onError)
                options_.onError();
        }
        setCalculator(false);
    } else {
        // A second plus or minus replaces the first: "12+" followed by "-" becomes "12-". Other
        // signs are appended as they come.
        if (!express.isEmpty() && isPlusOrMinus(express.back()) && isPlusOrMinus(key))
            express.chop(1);
        express.append(key);
    }
    setExpress(express);
}

void BillKeyboardWidget::onKeyLongPress(QChar key)
{
    tick();
    // A held C clears as much as many taps would, so it asks the same filter:
    // a combined payment's amount stays out of reach either way.
    if (key == kClear && keyAllowed(kClear))
        setExpress(QString());
}

void BillKeyboardWidget::setExpress(const QString &text)
{
    // Stored before the callback runs, so an onChanged handler that reads the controller finds the
    // new text there.
    controller_.express = text;
    if (options_.onChanged)
        options_.onChanged(text);
    update();
}

void BillKeyboardWidget::setCalculator(bool calculator)
{
    // Without this test, asking for the mode already shown would rebuild and fade between two
    // equal faces.
    if (calculator == isCalculator_)
        return;
    isCalculator_ = calculator;
    rebuild();
}

// Must run while the old face still has its size and place, since both the picture and its
// geometry are taken from it. A hidden or empty keyboard changes face without a fade.
void BillKeyboardWidget::crossFade(QWidget *from)
{
    if (!from || !isVisible() || from->size().isEmpty())
        return;
    // A snapshot of the face that goes, fading out over the one that comes.
    auto *snapshot = FadingPicture::fadeOut(from->grab(), this, kFadeMs);
    snapshot->setGeometry(from->geometry());
    snapshot->show();
    snapshot->raise();
}

void BillKeyboardWidget::rebuild()
{
    QWidget *old = face_;
    QWidget *fresh = nullptr;
    // Both pointers lead into the face about to go. They are cleared here and set again only by
    // buildSaveBar, so they are null while another face shows.
    saveBarSave_ = nullptr;
    saveBarOpen_ = nullptr;
    // The order of the tests is a ranking: the on-screen keyboard wins over the collapsed bar, and
    // the bar over the pad and calculator. The flags passed over keep their values and count again
    // once the higher one is cleared.
    if (keyboardVisible_) {
        // Room for the on-screen keyboard, which covers the keypad's place.
        fresh = new QWidget(this);
        const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
        fresh->setFixedHeight(qRound(keyboard.height()));
    } else if (collapsed_) {
        fresh = buildSaveBar();
    } else {
        fresh = isCalculator_ ? buildCalculator() : buildPad();
    }
    stack_->addWidget(fresh);
    stack_->setCurrentWidget(fresh);
    face_ = fresh;
    if (old) {
        crossFade(old);
        stack_->removeWidget(old);
        old->hide();
        // A rebuild is often started by a tap on a key of this very face, whose handler is still
        // running, so the face may be deleted only after control returns to the event loop.
        old->deleteLater();
    }
    setFixedHeight(fresh->sizeHint().height());
    updateGeometry();
}

QWidget *BillKeyboardWidget::buildKey(QChar character, QWidget *parent, int height, bool onCalculator)
{
    QWidget *label = nullptr;
    const bool primary = character == u'S' || character == u's';
    if (character.isDigit() || character == u'.') {
        label = PageKit::text(
            QString(character),
            PageKit::TextLook {.size = 24, .weight = QFont::Bold, .numberFont = true, .alignment = Qt::AlignCenter});
    } else if (character == kClear) {
        label = new ZyIconView(AppIcon::backspace, 20);
    } else if (character == kToggle) {
        label = new ZyIconView(AppIcon::calculate, 30);
    } else if (character == kAgain) {
        label = PageKit::text(translate(options_.isEdit ? QStringLiteral("删除") : QStringLiteral("再记")),
                              PageKit::TextLook {.size = 16, .alignment = Qt::AlignCenter});
    } else if (character == u'S') {
        label = PageKit::text(translate(QStringLiteral("保\n存")),
                              PageKit::TextLook {.size = 16, .alignment = Qt::AlignCenter});
    } else if (character == u's') {
        label = PageKit::text(translate(QStringLiteral("保存")),
                              PageKit::TextLook {.size = 16, .alignment = Qt::AlignCenter});
    } else if (onCalculator && character == u'+') {
        label = new ZyIconView(AppIcon::add, 24);
    } else if (onCalculator && character == u'-') {
        label = new ZyIconView(AppIcon::remove, 24);
    } else if (onCalculator && character == u'*') {
        // The close icon's cross serves as the multiplication sign.
        label = new ZyIconView(AppIcon::close, 24);
    } else if (character == u'/') {
        label = PageKit::text(QStringLiteral("÷"), PageKit::TextLook {.size = 28, .alignment = Qt::AlignCenter});
    } else if (character == kEquals) {
        label = PageKit::text(QStringLiteral("="), PageKit::TextLook {.size = 28, .alignment = Qt::AlignCenter});
    } else {
        label = PageKit::text(QString(character), PageKit::TextLook {.size = 24, .alignment = Qt::AlignCenter});
    }
    // A key's text lets the press through to the key.
    if (auto *text = qobject_cast<QLabel *>(label))
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (primary)
        ThemeFollow::setStyleSheet(label, [=](const QWidget *place) {
            return QStringLiteral("color: %1").arg(ZyContextExtensions::blackOrWhiteOnTintColor(place).name());
        });
    ZyTextButton::Options options;
    options.style = keyStyle(this, primary);
    options.height = height;
    options.onLongPress = [this, character] { onKeyLongPress(character); };
    auto *button = new ZyTextButton(
        label, [this, character] { onKeyTap(character); }, options, parent);
    button->setFixedHeight(height);
    // With its size hint ignored, a long label cannot widen its column; the layout alone sets the
    // key widths.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Tapping a key must not move the focus onto it, as hardware keys are read by the keyboard
    // widget itself.
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QStringLiteral("key_") + character);
    return button;
}

QWidget *BillKeyboardWidget::buildSplitKey(QWidget *parent)
{
    // One key face with two halves; holding either half opens the calculator.
    auto *key = new QWidget(parent);
    key->setObjectName(QStringLiteral("key_#"));
    key->setFixedHeight(kKeyHeight - kGap);
    auto *row = new QHBoxLayout(key);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Builds one half. A tap types its sign through onKeyTap, filter included; a hold only
    // switches the face and types nothing.
    const auto half = [this, key](QChar sign) {
        ZyTextButton::Options options;
        ZyButtonStyle style = keyStyle(this, false);
        options.style = style;
        options.height = kKeyHeight - kGap;
        options.onLongPress = [this] {
            tick();
            setCalculator(true);
        };
        auto *button = new ZyTextButton(
            PageKit::text(QString(sign), PageKit::TextLook {.size = 20, .alignment = Qt::AlignCenter}),
            [this, sign] { onKeyTap(sign); }, options, key);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setObjectName(QStringLiteral("half_") + sign);
        return button;
    };
    row->addWidget(half(u'+'), 1);
    auto *line = new QWidget(key);
    line->setFixedWidth(1);
    ThemeFollow::setStyleSheet(line, [=](const QWidget *place) {
        return QStringLiteral("background: %1").arg(ZyContextExtensions::color12(place).name(QColor::HexArgb));
    });
    row->addWidget(line);
    row->addWidget(half(u'-'), 1);
    return key;
}

// Lays keys out row by row, with the side keys in a column on the right. The side column has
// stretch 1, so a gridStretch of 4 gives the grid four fifths of the width left after margins and
// gap.
QWidget *BillKeyboardWidget::buildFace(const QString &keys, int columns, const QString &sideKeys, bool onCalculator,
                                       int gridStretch)
{
    auto *face = new QWidget(this);
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(kGap, kGap, kGap, kGap);
    row->setSpacing(kGap);
    auto *gridHost = new QWidget(face);
    auto *grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kGap);
    for (int i = 0; i < keys.size(); ++i)
        grid->addWidget(buildKey(keys[i], gridHost, kKeyHeight - kGap, onCalculator), i / columns, i % columns);
    auto *side = new QWidget(face);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    for (const QChar character : sideKeys) {
        if (character == kSplit)
            column->addWidget(buildSplitKey(side));
        else
            column->addWidget(buildKey(character, side,
                                       character == u'S' ? 2 * kKeyHeight - kGap : kKeyHeight - kGap, onCalculator));
    }
    row->addWidget(gridHost, gridStretch);
    row->addWidget(side, 1);
    return face;
}

QWidget *BillKeyboardWidget::buildPad()
{
    const bool calc = billSetting().calc;
    // Four fifths for the digits beside the calculator toggle, three
    // quarters beside the wider split key.
    return buildFace(padKeys(billSetting().dialpad), 3, padSideKeys(calc), false, calc ? 4 : 3);
}

QWidget *BillKeyboardWidget::buildCalculator()
{
    // Four columns in four fifths: the side keys are as wide as the others.
    return buildFace(calculatorKeys(billSetting().dialpad), 4, calculatorSideKeys(), true, 4);
}

QWidget *BillKeyboardWidget::buildSaveBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kGap, kGap, kGap, kGap);
    row->setSpacing(kGap);
    ZyTextButton::Options openOptions;
    openOptions.style = keyStyle(this, false);
    openOptions.height = kKeyHeight - kGap;
    openOptions.width = kKeyHeight;
    auto *open = new ZyTextButton(
        new ZyIconView(AppIcon::keyboard, 26),
        [this] {
            // The flag has to change before rebuild, which reads it to choose the face. The focus
            // is then asked for so that hardware keys, refused while collapsed, reach the keypad
            // at once.
            collapsed_ = false;
            rebuild();
            setFocus(Qt::OtherFocusReason);
        },
        openOptions, bar);
    open->setFixedSize(kKeyHeight + 14, kKeyHeight - kGap);
    open->setFocusPolicy(Qt::NoFocus);
    open->setObjectName(QStringLiteral("saveBarOpen"));
    ZyTextButton::Options saveOptions;
    saveOptions.style = keyStyle(this, true);
    saveOptions.height = kKeyHeight - kGap;
    QLabel *saveText
        = PageKit::text(translate(QStringLiteral("保 存")),
                        PageKit::TextLook {.size = 16, .weight = QFont::Bold, .alignment = Qt::AlignCenter});
    saveText->setAttribute(Qt::WA_TransparentForMouseEvents);
    ThemeFollow::setStyleSheet(saveText, [=](const QWidget *place) {
        return QStringLiteral("color: %1").arg(ZyContextExtensions::blackOrWhiteOnTintColor(place).name());
    });
    auto *save = new ZyTextButton(
        saveText,
        [this] {
            if (options_.onSave)
                options_.onSave();
        },
        saveOptions, bar);
    save->setFixedHeight(kKeyHeight - kGap);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    save->setFocusPolicy(Qt::NoFocus);
    save->setObjectName(QStringLiteral("saveBarSave"));
    row->addWidget(open);
    row->addWidget(save, 1);
    saveBarSave_ = save;
    saveBarOpen_ = open;
    return bar;
}

// Searches the current face only, since a replaced face can remain a child of the widget until its
// deferred deletion. Gives null for a code the face lacks, and also for "#", whose key is a plain
// QWidget holding two buttons.
ZyTextButton *BillKeyboardWidget::key(QChar character) const
{
    if (!face_)
        return nullptr;
    return face_->findChild<ZyTextButton *>(QStringLiteral("key_") + character);
}

ZyTextButton *BillKeyboardWidget::saveBarSave() const
{
    return saveBarSave_;
}

ZyTextButton *BillKeyboardWidget::saveBarOpen() const
{
    return saveBarOpen_;
}

// Finds a half only on the pad with the split key; on other faces the result is null.
ZyTextButton *BillKeyboardWidget::splitHalf(QChar sign) const
{
    if (!face_)
        return nullptr;
    return face_->findChild<ZyTextButton *>(QStringLiteral("half_") + sign);
}

QSize BillKeyboardWidget::sizeHint() const
{
    // Before there is a face, the height is that of four rows: four keys of kKeyHeight - kGap,
    // three gaps between them and two margins, together 4 * kKeyHeight + kGap.
    return QSize(400, face_ ? face_->sizeHint().height() : 4 * kKeyHeight + kGap);
}

// Returns true for each key that maps to a code, even if the filter then refuses it, so a refused
// digit is not passed on to a parent. While a text field has the focus, its keys are left alone.
bool BillKeyboardWidget::handleHardwareKey(QKeyEvent *event)
{
    if (keyboardVisible_ || collapsed_)
        return false;
    if (isTextInputFocused())
        return false;
    const std::optional<QChar> key = mapHardwareKeyToBillKey(*event);
    if (!key)
        return false;
    onKeyTap(*key);
    return true;
}

void BillKeyboardWidget::keyPressEvent(QKeyEvent *event)
{
    // Presses and repeats alone: holding Backspace keeps deleting.
    if (handleHardwareKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BillKeyboardWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is asked for on the first show only, so a later show does not take it from a field the
    // user has chosen.
    if (focusAsked_)
        return;
    focusAsked_ = true;
    // Waits for the event loop so the show can finish first. With this as the context object, the
    // call is dropped if the widget is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

void BillKeyboardWidget::restoreHardwareKeyboardFocus()
{
    if (keyboardVisible_ || collapsed_)
        return;
    QTimer::singleShot(0, this, [this] {
        // Tested again because the on-screen keyboard may have come up, or the focus may have
        // arrived, between the request and this call.
        if (!keyboardVisible_ && !collapsed_ && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

void BillKeyboardWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}

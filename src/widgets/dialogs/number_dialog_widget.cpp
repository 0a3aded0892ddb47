/*
 * Shows a keypad for entering one number, as a dialog or inside a pop-over. The whole state is one
 * text, entry_: keypad buttons and physical keys both change it through append and removeLast, and
 * the display reads it back from the dialog when it measures or paints. The text becomes a number
 * when liveResult or confirm evaluates it. confirm and cancel both end in answer, which calls the
 * result callback if there is one and otherwise closes the dialog. Button fills are pushed in by
 * refreshColors on theme, show and parent changes, while texts and icons look up their colour as
 * they paint.
 */
#include "widgets/dialogs/number_dialog_widget.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"
#include "widgets/number_entry.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kCardRadius = 20;
constexpr int kSideSpacing = 12;
// Counted once for a key's own side, so the gap between two keys is twice this, 4 pixels, and the
// keypad's outer margin at the sides is 12 + 2 = 14.
constexpr int kKeyMargin = 2;
constexpr double kKeyRadius = 8;
constexpr int kKeyTextSize = 20;
constexpr int kTitleRowHeight = 50;
constexpr int kTitleSize = 18;
constexpr int kDisplayPadding = 16;
// With 16 pixels of padding above and below, text up to 48 pixels high fits before the display has
// to grow.
constexpr int kDisplayMinimumHeight = 80;
constexpr double kDisplayRadius = 10;
constexpr int kPlaceholderSize = 18;
constexpr int kEntrySize = 28;
constexpr int kResultSize = 14;
constexpr int kResultRight = 20;
constexpr int kResultBottom = 16;
constexpr int kButtonGap = 8;

// Serves as the key's name for key() and as the test for the erasing key in buildKeypad. It is not
// drawn: that key's face paints an icon.
const QString kBackspaceLabel = QStringLiteral("⌫");

using ColorAt = std::function<QColor(const QWidget *)>;

// The fill of the keys and of the display: the page background, which sets
// them off from the card, or the platform's button grey where the page and
// the card are of one colour (the dark theme's black), as the keys would
// vanish otherwise.
QColor keyFillAt(const QWidget *place)
{
    const StandardThemeData theme = standardThemeAt(place);
    return theme.pageBackground == theme.cardFill ? ZyContextExtensions::buttonBackground(place) : theme.pageBackground;
}

// The platform's plain grey and its secondary fill, the look of a cancel
// button that should not draw the eye.
QColor systemGrey(const QWidget *)
{
    return QColor(142, 142, 147);
}

QColor secondarySystemFill(const QWidget *place)
{
    // fromRgba reads alpha from the top byte, so both fills are the same grey, at 82 of 255 in the
    // dark appearance and 41 of 255 in the light one. Being translucent, they take on the colour
    // of the card beneath.
    return ZyContextExtensions::isDarkAt(place) ? QColor::fromRgba(0x52787880) : QColor::fromRgba(0x29787880);
}

// Knows the four ASCII forms alone. The signs × and ÷ have to be turned into * and / before they
// reach the entry, which buildKeypad and characterOf both do.
bool isOperator(QChar character)
{
    return character == u'+' || character == u'-' || character == u'*' || character == u'/';
}

// The face of a button: one line of text, or an icon, centred in the colour
// its place gives when it is painted, so a button follows the appearance it
// stands in.
class ButtonFace : public QWidget
{
public:
    ButtonFace(QString text, std::optional<AppIcon> icon, QFont font, ColorAt color)
        : text_(std::move(text))
        , icon_(icon)
        , color_(std::move(color))
    {
        // The face covers the button it stands in, so clicks have to pass through it to the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(font);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // An icon is as wide as the font's pixel size, so the font has to be set in pixels; Qt
        // gives -1 for a font set in points.
        const double width = icon_ ? font().pixelSize() : metrics.horizontalAdvance(text_);
        // Rounded up with 2 pixels to spare, because paintEvent elides whatever is wider than the
        // widget. A label 30.4 pixels wide asks for 33; rounded down to 30 it would lose its end
        // to an ellipsis.
        return QSize(int(std::ceil(width)) + 2, int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looked up on each paint and not stored, so after a change of appearance a repaint is
        // enough.
        const QColor color = color_(this);
        if (icon_) {
            AppIcons::paint(painter, QRectF(rect()), *icon_, color, font().pixelSize());
            return;
        }
        painter.setPen(color);
        painter.drawText(QRectF(rect()), Qt::AlignCenter,
                         QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    std::optional<AppIcon> icon_;
    ColorAt color_;
};

// The heading: one centred line in a row of its own height.
class TitleLine : public QWidget
{
public:
    explicit TitleLine(QString text)
        : text_(std::move(text))
    {
        QFont heading = styledFont(AppTheme::instance().numberStyle(), kTitleSize, QFont::Bold);
        setFont(heading);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))), kTitleRowHeight);
    }
    // The zero width lets a long heading shrink and be elided in paintEvent, where its full text
    // width would otherwise keep the card from getting narrower.
    QSize minimumSizeHint() const override { return QSize(0, kTitleRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(ZyContextExtensions::color87(this));
        const QRectF line = QRectF(rect()).adjusted(kSideSpacing, 0, -kSideSpacing, 0);
        painter.drawText(line, Qt::AlignCenter, QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, line.width()));
    }

private:
    QString text_;
};

// The display: the entry (or the placeholder while it is empty) centred and,
// for a calculator, the live result in its lower right corner. A long entry
// wraps and the display grows with it; an entry that would run into the
// result moves above it.
class EntryDisplay : public QWidget
{
public:
    // The display keeps a plain pointer to the dialog and no copy of the entry. The dialog
    // contains the display and so outlives it, and whoever changes the entry has to see to it that
    // refresh is called.
    EntryDisplay(const NumberDialogWidget *owner, QString placeholder, std::function<void()> onPress)
        : owner_(owner)
        , placeholder_(std::move(placeholder))
        , onPress_(std::move(onPress))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }
    // Uses the same layoutFor as paintEvent, so the height asked for and the lines painted cannot
    // disagree.
    int heightForWidth(int width) const override { return layoutFor(width).height; }

    QSize sizeHint() const override
    {
        const int width = NumberDialogWidget::kCardWidth - 2 * kSideSpacing;
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(2 * kDisplayPadding, kDisplayMinimumHeight); }

    void refresh()
    {
        // A changed entry may wrap onto another line or push the result down, so the new height
        // has to be asked for as well as the repaint.
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        PageKit::fillRounded(painter, QRectF(rect()), keyFillAt(this), kDisplayRadius);

        const Layout layout = layoutFor(width());
        painter.setFont(layout.font);
        // The selection goes down before the text so that it lies behind it, and it covers the
        // measured bounds of the text, not the whole display.
        if (owner_->isEntrySelected())
            NumberEntry::paintSelection(
                painter, QFontMetricsF(layout.font).boundingRect(QRectF(layout.text), kTextFlags, layout.shown), this);
        painter.setPen(owner_->entry().get().isEmpty() ? ZyContextExtensions::placeholderTextColor(this)
                                                       : ZyContextExtensions::color87(this));
        painter.drawText(layout.text, kTextFlags, layout.shown);
        if (layout.result.isEmpty())
            return;
        painter.setFont(resultFont());
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(layout.resultBox, Qt::AlignRight | Qt::AlignBottom, layout.result);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The base class leaves the press unaccepted, so it still travels on to the widgets around
        // the display.
        QWidget::mousePressEvent(event);
        onPress_();
    }

private:
    // Measuring and drawing have to share these flags, or the lines would break in different
    // places. Breaking anywhere is needed because a long number has no spaces to break at.
    static constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWrapAnywhere;
    // Between an entry moved up and the result under it.
    static constexpr int kResultGap = 4;

    struct Layout
    {
        QFont font;
        QString shown;
        QRect text;
        QString result;
        QRect resultBox;
        int height = kDisplayMinimumHeight;
    };

    QFont resultFont() const { return styledFont(font(), kResultSize); }

    // Works out fonts, rectangles and height for one width without changing the widget. The entry
    // is first centred alone; if it would touch the result in the corner, the height is computed
    // again for the two stacked.
    Layout layoutFor(int width) const
    {
        Layout layout;
        const QString &entry = owner_->entry().get();
        layout.font
            = entry.isEmpty() ? styledFont(font(), kPlaceholderSize) : styledFont(font(), kEntrySize, QFont::Bold);
        layout.shown = entry.isEmpty() ? placeholder_ : entry;
        // At least 1, so that a display narrower than its own padding still gives the measuring a
        // usable rectangle.
        const int textWidth = std::max(1, width - 2 * kDisplayPadding);
        // The height of 100000 leaves wrapping unlimited downwards. Centring puts the text halfway
        // down that tall rectangle, so of the outcome just the size is of use, not the position.
        const QRect block
            = QFontMetrics(layout.font).boundingRect(QRect(0, 0, textWidth, 100000), kTextFlags, layout.shown);
        layout.height = std::max(kDisplayMinimumHeight, block.height() + 2 * kDisplayPadding);
        layout.text = QRect(kDisplayPadding, kDisplayPadding, textWidth, layout.height - 2 * kDisplayPadding);
        layout.result = owner_->liveResult();
        if (layout.result.isEmpty())
            return layout;

        const QFontMetrics resultMetrics(resultFont());
        const QSize resultSize(resultMetrics.horizontalAdvance(layout.result), resultMetrics.height());
        // A function of the height, because the result hangs from the bottom edge: it is needed
        // once to test for a collision and once more after the height may have grown.
        const auto resultAt = [&](int height) {
            return QRect(
                QPoint(width - kResultRight - resultSize.width(), height - kResultBottom - resultSize.height()),
                resultSize);
        };
        // The place the text really takes up, narrower than layout.text, so a short entry beside
        // the result is not mistaken for a collision.
        const QRect centred(QPoint((width - block.width()) / 2, (layout.height - block.height()) / 2), block.size());
        // Taking an entry 33 pixels high and a result 16 high: the display is 80, the entry spans
        // 23 to 56 and the result starts at 48. If they also meet sideways, the height becomes 16
        // + 33 + 4 + 16 + 16 = 85, the entry starts at 16 and the result at 53, 4 pixels below it.
        if (centred.intersects(resultAt(layout.height))) {
            layout.height
                = std::max(kDisplayMinimumHeight,
                           kDisplayPadding + block.height() + kResultGap + resultSize.height() + kResultBottom);
            layout.text = QRect(kDisplayPadding, kDisplayPadding, textWidth, block.height());
        }
        layout.resultBox = resultAt(layout.height);
        return layout;
    }

    const NumberDialogWidget *owner_;
    QString placeholder_;
    std::function<void()> onPress_;
};

// Shared by the keypad keys and the two buttons at the bottom. The fill starts out transparent;
// the real one comes from refreshColors, so a button made here has to be reached by that method
// too.
ZyCupertinoButton *filledButton(ButtonFace *face, std::function<void()> onPressed, double radius)
{
    ZyCupertinoButton::Options look;
    look.padding = QMargins(8, 0, 8, 0);
    look.color = QColor(Qt::transparent);
    look.borderRadius = CornerRadii::circular(radius);
    auto *button = new ZyCupertinoButton(face, std::move(onPressed), look);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

NumberDialogWidget::NumberDialogWidget(const NumberDialogRequest &request, ResultCallback onResult, QWidget *parent)
    : QWidget(parent)
    , isCalculator_(request.calcutelate)
    , onResult_(std::move(onResult))
    , entry_(request.def ? NumExtension::toStringAsFixedWithoutZero(*request.def, request.digit) : QString())
    , focusNode_(new FocusNode(this))
{
    setObjectName(QStringLiteral("NumberDialogWidget"));
    focusNode_->setObjectName(QStringLiteral("NumberDialogWidget"));
    // The value it opens with stands selected, so typing replaces it.
    NumberEntry::setSelected(entry_, true);
    // A click on the card's free space keeps the keys typing here; Tab
    // moves among the buttons only.
    setFocusPolicy(Qt::ClickFocus);
    focusNode_->attach(this);
    // As wide as the card where there is room, narrower where there is not.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!request.title.isEmpty())
        column->addWidget(new TitleLine(request.title));

    // A click on the number puts the caret after it, to add to it.
    auto *display = new EntryDisplay(this, request.placeholder, [this] { NumberEntry::setSelected(entry_, false); });
    // The display reads entry_ through this dialog, so it can be built here, where entry_ already
    // holds the start value.
    display->setObjectName(QStringLiteral("NumberDisplay"));
    auto *displayRow = new QVBoxLayout;
    displayRow->setContentsMargins(kSideSpacing, kSideSpacing, kSideSpacing, kSideSpacing);
    displayRow->addWidget(display);
    column->addLayout(displayRow);
    // Listening to the entry covers every way it can change, so append and removeLast need not
    // know of the display.
    entry_.listen(display, [display](const QString &) { display->refresh(); });

    auto *keypad = new QWidget;
    buildKeypad(keypad);
    column->addWidget(keypad);

    const QFont buttonFont = styledFont(font(), AppTheme::instance().installed().iosBodySize);
    cancel_ = filledButton(
        new ButtonFace(translate(QStringLiteral("取消")), std::nullopt, buttonFont, systemGrey), [this] { cancel(); },
        kKeyRadius);
    cancel_->setObjectName(QStringLiteral("DialogCancelButton"));
    ok_ = filledButton(
        new ButtonFace(translate(QStringLiteral("确定")), std::nullopt, buttonFont,
                       [](const QWidget *) { return QColor(Qt::white); }),
        [this] { confirm(); }, kKeyRadius);
    ok_->setObjectName(QStringLiteral("DialogConfirmButton"));
    setZyDialogDefaultButton(ok_);
    // A stray click beside the card keeps what was typed.
    setZyDialogEditedContent(this, [this, start = entry_.get()] { return entry_.get() != start; });
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(kSideSpacing, kButtonGap, kSideSpacing, kSideSpacing);
    buttons->setSpacing(kButtonGap);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(ok_, 1);
    column->addLayout(buttons);

    ZyCard::Options card;
    card.borderRadius = CornerRadii::all(kCardRadius);
    auto *box = new ZyCard(body, card);
    box->setObjectName(QStringLiteral("NumberDialogCard"));
    // The card fills the width it is given up to kCardWidth and becomes narrower where there is
    // less.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    box->setMaximumWidth(kCardWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);

    // The buttons hold their fill as a plain colour, so a new theme has to be pushed into them.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &NumberDialogWidget::refreshColors);
    // Comes after both buttons and the keypad are built, as it uses cancel_ and ok_ without a null
    // check.
    refreshColors();
}

NumberDialogWidget::~NumberDialogWidget() = default;

void NumberDialogWidget::buildKeypad(QWidget *keypad)
{
    auto *grid = new QGridLayout(keypad);
    grid->setContentsMargins(kSideSpacing + kKeyMargin, kKeyMargin, kSideSpacing + kKeyMargin, kKeyMargin);
    grid->setSpacing(2 * kKeyMargin);
    // The operators stand in the last column, so leaving that column out turns the calculator into
    // a plain keypad with the other twelve keys unchanged.
    const QStringList rows[] = {
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("÷")},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("×")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("+")},
        {QStringLiteral("0"), QStringLiteral("."), kBackspaceLabel, QStringLiteral("-")},
    };
    const int columns = isCalculator_ ? 4 : 3;
    const QFont keyFont = styledFont(font(), kKeyTextSize, QFont::DemiBold);
    const ColorAt keyText = [](const QWidget *place) { return ZyContextExtensions::color87(place); };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString label = rows[row].at(column);
            const bool isBackspace = label == kBackspaceLabel;
            // The minus key shows the minus sign, as wide as its neighbours'
            // signs; it types the hyphen the expression reads.
            const QString shown = label == QStringLiteral("-") ? QStringLiteral("−") : label;
            auto *face = new ButtonFace(shown, isBackspace ? std::optional(AppIcon::backspace) : std::nullopt, keyFont,
                                        keyText);
            // The keypad types the operators as the expression writes them.
            const QChar typed = label == QStringLiteral("÷") ? u'/'
                : label == QStringLiteral("×")               ? u'*'
                                                             : label.front();
            // The key goes through append and removeLast just as a physical key does, so replacing
            // a selected entry works alike for both. For the backspace key the typed character is
            // not used.
            ZyCupertinoButton *button = filledButton(
                face,
                [this, isBackspace, typed] {
                    if (isBackspace)
                        removeLast();
                    else
                        append(typed);
                },
                kKeyRadius);
            button->setFixedHeight(kKeyHeight);
            button->setObjectName(QStringLiteral("NumberKey"));
            grid->addWidget(button, row, column);
            // Recorded under its label and not under what it shows or types: the minus key is
            // found as the hyphen, the times key as ×. refreshColors also finds the keys through
            // this list.
            keys_.append(Key {label, button});
        }
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
}

QString NumberDialogWidget::liveResult() const
{
    const QString &text = entry_.get();
    // A bare number needs no result, as it would merely repeat the entry. The test looks for an
    // operator anywhere, so an entry such as "-5" counts as a calculation.
    if (!isCalculator_ || std::none_of(text.begin(), text.end(), isOperator))
        return QString();
    const std::optional<double> value = StringExt::calculate(text);
    return value ? QStringLiteral("= ") + roundTripText(*value) : QString();
}

// Compares with the labels in buildKeypad. Without calculator mode the operator keys are not
// built, so asking for "÷" gives null there.
ZyCupertinoButton *NumberDialogWidget::key(const QString &label) const
{
    for (const Key &key : keys_) {
        if (key.label == label)
            return key.button;
    }
    return nullptr;
}

void NumberDialogWidget::confirm()
{
    // The entry is evaluated here also without calculator mode, so both modes share one check of
    // what counts as a number.
    const std::optional<double> value = StringExt::calculate(entry_.get());
    if (!value) {
        showToast(translate(QStringLiteral("请输入正确金额")));
        return;
    }
    answer(value);
}

void NumberDialogWidget::cancel()
{
    answer(std::nullopt);
}

void NumberDialogWidget::answer(std::optional<double> value)
{
    // Calling through a copy keeps the function alive if the callback deletes this view and
    // onResult_ with it. For the same reason nothing after the call may touch a member.
    if (onResult_) {
        // The pop-over may remove this view from within the callback.
        const ResultCallback report = onResult_;
        report(value);
        return;
    }
    closeZyDialog(this, value ? std::optional<QVariant>(*value) : std::nullopt);
}

QString NumberDialogWidget::roundTripText(double value)
{
    // NaN and the infinities are answered first, as they have no digits for the steps below to
    // work on.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Plain digits between a millionth and 1e21, powers of ten beyond.
    const double magnitude = std::abs(value);
    // Zero is excluded by name, since it lies below 1e-6 and would otherwise be written with an
    // exponent.
    const bool exponential = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
    // Large enough for both forms: plain notation is limited to 21 digits before the point, or a
    // few zeros and some 17 digits after it, plus a sign.
    char digits[64];
    const std::to_chars_result written = std::to_chars(
        digits, digits + sizeof digits, value, exponential ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(digits, int(written.ptr - digits));
    if (exponential) {
        // Drops zeros that pad the exponent but leaves its last digit. "e+21" does not match, as
        // no zero follows its sign.
        static const QRegularExpression paddedExponent(QStringLiteral("e([+-])0+(\\d)"));
        text.replace(paddedExponent, QStringLiteral("e\\1\\2"));
    } else if (!text.contains(u'.')) {
        text += QStringLiteral(".0");
    }
    return text;
}

// The width is fixed at that of the card, which the Maximum size policy turns into an upper limit.
// The height is worked out for that width because the display wraps.
QSize NumberDialogWidget::sizeHint() const
{
    const int height = hasHeightForWidth() ? heightForWidth(kCardWidth) : QWidget::sizeHint().height();
    return QSize(kCardWidth, height);
}

bool NumberDialogWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (!focusAsked_) {
            // Asked once the first frame is out, when the view sits where it
            // will stay (a dialog takes the focus for itself while opening).
            focusAsked_ = true;
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    focusNode_->requestFocus();
            });
        }
        break;
    case QEvent::Show:
    case QEvent::ParentChange:
        // The colours depend on where the widget stands, so moving it to another parent can change
        // them without any change of theme.
        refreshColors();
        break;
    default:
        break;
    }
    // Reached in each case, as the branches above merely add to the normal handling.
    return QWidget::event(event);
}

void NumberDialogWidget::refreshColors()
{
    for (const Key &key : std::as_const(keys_))
        key.button->setColor(keyFillAt(this));
    cancel_->setColor(secondarySystemFill(this));
    ok_->setColor(ZyContextExtensions::foregroundColor(this));
}

// Handles the editing and closing keys first, then selection and caret keys, then characters. An
// accepted key stops here; the rest go to the base class, which lets them travel on to the parent.
void NumberDialogWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        confirm();
        return;
    case Qt::Key_Escape:
        // Accepted before cancel runs, so the window around the keypad does not act on the same
        // Escape again.
        event->accept();
        cancel();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        event->accept();
        removeLast();
        return;
    default:
        break;
    }
    if (NumberEntry::isSelectAll(*event) || NumberEntry::isCaretMove(*event)) {
        event->accept();
        // Selecting all and moving the caret are the two ways to switch the selection: the first
        // sets it, so the next character replaces the entry, the second clears it, so the next one
        // is added.
        NumberEntry::setSelected(entry_, NumberEntry::isSelectAll(*event));
        return;
    }
    if (const std::optional<QChar> character = characterOf(event)) {
        event->accept();
        append(*character);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Asks what the key typed first and falls back on the key code. Without calculator mode a typed
// "+" passes through both parts unmatched and gives none.
std::optional<QChar> NumberDialogWidget::characterOf(const QKeyEvent *event) const
{
    if (const QString text = event->text(); !text.isEmpty()) {
        const QChar typed = text.front();
        if (typed >= u'0' && typed <= u'9')
            return typed;
        // Commas and the full-width Chinese marks all count as the decimal point, so the entry
        // holds just one form of it; a comma therefore cannot group thousands.
        if (typed == u'.' || typed == u',' || typed == u'。' || typed == u'，')
            return QChar(u'.');
        if (isCalculator_) {
            if (isOperator(typed))
                return typed;
            if (typed == u'×')
                return QChar(u'*');
            if (typed == u'÷')
                return QChar(u'/');
        }
    }
    // Keys that type nothing themselves (or something else) still count by
    // what they are, on the main block and on the number pad alike.
    const int key = event->key();
    // The digit key codes are consecutive, so the distance from Key_0 is the digit: Key_7 gives
    // '0' + 7, which is '7'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QChar(u'0' + (key - Qt::Key_0));
    if (key == Qt::Key_Period || key == Qt::Key_Comma)
        return QChar(u'.');
    if (!isCalculator_)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Plus:
        return QChar(u'+');
    case Qt::Key_Minus:
        return QChar(u'-');
    case Qt::Key_Asterisk:
        return QChar(u'*');
    case Qt::Key_Slash:
        return QChar(u'/');
    default:
        return std::nullopt;
    }
}

bool NumberDialogWidget::isEntrySelected() const
{
    return NumberEntry::isSelected(entry_);
}

void NumberDialogWidget::append(QChar character)
{
    NumberEntry::type(entry_, character);
}

void NumberDialogWidget::removeLast()
{
    NumberEntry::erase(entry_);
}

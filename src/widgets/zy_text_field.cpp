/*
 * Runs a text entry field around a Qt editor, a line edit for one line or a text edit for several,
 * between a prefix and a suffix slot. The controller holds the text: a user edit goes through
 * editorEdited() to the controller and then to the change callback, and a controller change
 * returns through handleTextChanged() into the editor. syncing_ marks text the field writes
 * itself, so that it isn't taken for a user edit. Setters store their value and reapply what
 * depends on it; setMaxLines() may also swap the editor, after which buildEditor() applies the
 * stored settings to the new one.
 */
#include "widgets/zy_text_field.h"

#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/field_clear_button.h"
#include "widgets/focus_node.h"
#include "widgets/number_entry.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/place_theme.h"
#include "widgets/text_controller.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QStyleHints>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// The row look is exactly this high for one line and at least this high
// for more; the outlined look's icon slots are at least this square.
constexpr int kRowHeight = 44;
constexpr int kIconSlot = 44;
constexpr int kOutlinedContentPadding = 8;
constexpr int kDefaultTextSize = 14;
constexpr double kCaretWidth = 2;
// QLineEdit keeps one pixel above and below its text.
constexpr int kLineEditVerticalMargin = 1;
// The clear button's box and glyph.
constexpr int kClearWidth = 36;
constexpr int kClearHeight = 44;
constexpr double kClearIconSize = 18;

const QColor kLightFill = QColor::fromRgba(0xFFEEEEEE);
const QColor kClearGrey = QColor::fromRgba(0xFF9E9E9E);

// Qt's editors draw their text cursor by inverting what lies under it, which
// no colour setting reaches; this style hides it so that the field can draw
// its own in the cursor colour.
class CaretlessStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Shared by the line edits, because setStyle() doesn't take ownership. The application owns it,
// and the QPointer turns null if the application object is destroyed, so that a later one gets a
// new style.
QStyle *caretlessStyle()
{
    static QPointer<CaretlessStyle> style;
    if (!style) {
        style = new CaretlessStyle;
        style->setParent(qApp);
    }
    return style;
}

// The blinking of the drawn text cursor: on at once after every move or
// edit, then toggled at the platform's flash rate while the editor is
// focused.
class Caret
{
public:
    explicit Caret(QWidget *editor)
        : editor_(editor)
    {
        // A Caret is a member of the editor it repaints, so the timer dies with the editor and
        // can't fire into a deleted one.
        QObject::connect(&timer_, &QTimer::timeout, editor, [this] {
            blinkOn_ = !blinkOn_;
            editor_->update();
        });
    }

    // The flash time covers a whole on and off cycle, so the timer runs at half of it: 1000 ms
    // toggles every 500. At zero or below no timer is started here and the cursor stays lit.
    void restart()
    {
        blinkOn_ = true;
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        if (editor_->hasFocus() && flash > 0)
            timer_.start(flash / 2);
        editor_->update();
    }

    // Left lit, so that a forced cursor stays visible without focus.
    void stop()
    {
        timer_.stop();
        blinkOn_ = true;
        editor_->update();
    }

    // Forcing stands in for the focus only; a disabled editor shows no cursor either way.
    bool isShown() const { return blinkOn_ && editor_->isEnabled() && (editor_->hasFocus() || forced_); }
    void setForced(bool forced)
    {
        forced_ = forced;
        editor_->update();
    }

    QColor color;

    void paint(QPainter &painter, const QRectF &bar) const
    {
        painter.save();
        PageKit::fillRounded(painter, bar, color, kCaretWidth / 2);
        painter.restore();
    }

private:
    QWidget *editor_;
    QTimer timer_;
    bool blinkOn_ = true;
    bool forced_ = false;
};

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

class FieldLineEdit : public QLineEdit
{
public:
    explicit FieldLineEdit(QWidget *parent)
        : QLineEdit(parent)
        , caret_(this)
    {
        setFrame(false);
        setStyle(caretlessStyle());
        setAttribute(Qt::WA_MacShowFocusRect, false);
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { caret_.restart(); });
        // Needed beside the cursor signal: deleting forward changes the text without moving the
        // cursor.
        connect(this, &QLineEdit::textChanged, this, [this] { caret_.restart(); });
        connect(this, &QLineEdit::selectionChanged, this, [this] { update(); });
    }

    Caret &caret() { return caret_; }
    std::function<void()> onEnter;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        if (!caret_.isShown() || hasSelectedText() || isReadOnly())
            return;
        // The control's cursor box reaches 5 pixels left of the cursor and
        // one line plus a pixel down.
        const QRect box = cursorRect();
        QPainter painter(this);
        // With the box starting at 10 the cursor stands at 15, and the bar of 2 spans 14 to 16.
        caret_.paint(painter, QRectF(box.left() + 5 - kCaretWidth / 2, box.top(), kCaretWidth, box.height() - 1));
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Handled here, Enter doesn't get to QLineEdit, so returnPressed isn't emitted and the
        // validator has no say: text it calls only intermediate is submitted too.
        if (isEnterKey(event) && onEnter) {
            event->accept();
            onEnter();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        caret_.restart();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        caret_.stop();
    }

private:
    Caret caret_;
};

class FieldTextEdit : public QTextEdit
{
public:
    explicit FieldTextEdit(QWidget *parent)
        : QTextEdit(parent)
        , caret_(this)
    {
        setFrameShape(QFrame::NoFrame);
        setAcceptRichText(false);
        setTabChangesFocus(true);
        // Width 0 hides Qt's own cursor here, as CaretlessStyle does for the line edit.
        setCursorWidth(0);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without the document margin the laid-out height is a plain sum of lines, comparable with
        // the multiples of lineHeightOf() in textEditHeight().
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        viewport()->setCursor(Qt::IBeamCursor);
        connect(this, &QTextEdit::cursorPositionChanged, this, [this] { caret_.restart(); });
        connect(this, &QTextEdit::selectionChanged, this, [this] { viewport()->update(); });
    }

    Caret &caret() { return caret_; }
    std::function<void()> onEnter;

    void setContentPadding(const QMargins &padding) { setViewportMargins(padding); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTextEdit::paintEvent(event);
        if (!caret_.isShown() || textCursor().hasSelection() || isReadOnly())
            return;
        // In viewport coordinates, like the painter below; unlike the line edit's box this one
        // starts at the cursor, so there is no shift of 5.
        const QRect box = cursorRect();
        QPainter painter(viewport());
        caret_.paint(painter, QRectF(box.left() - kCaretWidth / 2, box.top(), kCaretWidth, box.height()));
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Shift+Enter always breaks the line, also where Enter submits.
        if (isEnterKey(event) && onEnter && !(event->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            onEnter();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QTextEdit::focusInEvent(event);
        caret_.restart();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QTextEdit::focusOutEvent(event);
        caret_.stop();
    }

private:
    Caret caret_;
};

// Every filter of the field has to let an edit through; the keyboard kinds
// for numbers add a filter of their own, as there is no on-screen keypad on
// the desktop to keep letters out.
class FieldFilter : public QValidator
{
public:
    explicit FieldFilter(QObject *parent)
        : QValidator(parent)
    {
    }

    // The field doesn't own these validators; one deleted meanwhile turns null here and is
    // skipped.
    QList<QPointer<QValidator>> formatters;
    QRegularExpression pattern;

    // The pattern sees the text first, before a formatter may rewrite it; each formatter then gets
    // the text and cursor as the one before left them. One refusal settles it. Otherwise the
    // weakest answer wins, as Intermediate is ordered below Acceptable: one Intermediate among
    // Acceptables gives Intermediate.
    State validate(QString &input, int &position) const override
    {
        State state = Acceptable;
        if (!pattern.pattern().isEmpty() && !pattern.match(input).hasMatch())
            return Invalid;
        for (const QPointer<QValidator> &formatter : formatters) {
            if (!formatter)
                continue;
            const State next = formatter->validate(input, position);
            if (next == Invalid)
                return Invalid;
            state = std::min(state, next);
        }
        return state;
    }

    void fixup(QString &input) const override
    {
        for (const QPointer<QValidator> &formatter : formatters) {
            if (formatter)
                formatter->fixup(input);
        }
    }
};

// A dynamic_cast because the editor classes carry no Q_OBJECT, which qobject_cast needs. A null
// editor or the other kind gives null, and callers choose their branch by that.
FieldLineEdit *asLineEdit(QWidget *editor)
{
    return dynamic_cast<FieldLineEdit *>(editor);
}

FieldTextEdit *asTextEdit(QWidget *editor)
{
    return dynamic_cast<FieldTextEdit *>(editor);
}

// Measured through a text document rather than font metrics, so that it agrees with the layout of
// the text edit whose lines it is multiplied for.
double lineHeightOf(const QFont &font)
{
    QTextDocument probe;
    probe.setDefaultFont(font);
    probe.setDocumentMargin(0);
    probe.setPlainText(QStringLiteral("x"));
    return probe.size().height();
}

} // namespace

ZyTextField::ZyTextField(TextController *controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
{
    // Checked in debug builds only; the rest of the field copes with no controller, treating the
    // text as empty.
    Q_ASSERT(controller);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    filter_ = new FieldFilter(this);
    row_ = new QHBoxLayout(this);
    row_->setSpacing(0);
    const auto makeSlot = [this] {
        auto *slot = new QWidget(this);
        slot->setCursor(Qt::ArrowCursor);
        auto *layout = new QHBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setAlignment(Qt::AlignCenter);
        return slot;
    };
    prefixSlot_ = makeSlot();
    suffixSlot_ = makeSlot();
    FieldClearButton::Look clearLook;
    clearLook.icon = AppIcon::cancel;
    clearLook.iconSize = kClearIconSize;
    clearLook.color = [](const QWidget *place, bool lit) {
        if (!lit)
            return kClearGrey;
        return ZyContextExtensions::isDarkAt(place) ? kClearGrey.lighter(125) : kClearGrey.darker(125);
    };
    clearButton_ = new FieldClearButton([this] { clear(); }, QSize(kClearWidth, kClearHeight), clearLook, suffixSlot_);
    suffixSlot_->layout()->addWidget(clearButton_);
    row_->addWidget(prefixSlot_, 0, Qt::AlignVCenter);
    row_->addWidget(suffixSlot_, 0, Qt::AlignVCenter);

    // The editor has to exist before the focus node is attached to it and before rebuildRow()
    // aligns and measures it. The slots come first, as the editor is inserted between them.
    buildEditor();
    if (controller_)
        connect(controller_, &ObservableBase::changed, this, &ZyTextField::handleTextChanged);
    focusNode_ = new FocusNode(this);
    ownsFocusNode_ = true;
    listenToFocusNode();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        applyEditorLook();
        update();
    });
    rebuildRow();
}

ZyTextField::~ZyTextField()
{
    // Detaches the node while the editor still exists; the editor is a child and goes only in the
    // QWidget destructor.
    stopListeningToFocusNode();
    if (ownsFocusNode_)
        delete focusNode_;
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
}

QString ZyTextField::text() const
{
    return controller_ ? controller_->text() : QString();
}

// Switching the controller loads its text into the editor without calling onChanged. A null
// controller empties the field.
void ZyTextField::setController(TextController *controller)
{
    if (controller == controller_)
        return;
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_)
        connect(controller_, &ObservableBase::changed, this, &ZyTextField::handleTextChanged);
    handleTextChanged();
}

void ZyTextField::setFocusNode(FocusNode *focusNode)
{
    // The node in use handed back (the field's own one included) changes
    // nothing; deleting it here would leave the owner a dangling pointer.
    if (focusNode == configuredFocusNode_ || (focusNode && focusNode == focusNode_))
        return;
    stopListeningToFocusNode();
    // Only a node the field made is the field's to delete.
    if (ownsFocusNode_)
        delete focusNode_;
    configuredFocusNode_ = focusNode;
    ownsFocusNode_ = !focusNode;
    focusNode_ = focusNode ? focusNode : new FocusNode(this);
    listenToFocusNode();
}

void ZyTextField::listenToFocusNode()
{
    connect(focusNode_, &FocusNode::focusChanged, this, &ZyTextField::handleFocusChanged);
    if (!ownsFocusNode_) {
        // An owner that deletes its node before the field leaves the field
        // with one of its own rather than with nothing.
        FocusNode *node = focusNode_;
        connect(node, &QObject::destroyed, this, [this, node] {
            if (focusNode_ != node)
                return;
            configuredFocusNode_ = nullptr;
            focusNode_ = new FocusNode(this);
            ownsFocusNode_ = true;
            listenToFocusNode();
        });
    }
    focusNode_->attach(editor_);
    // The signal reports later changes only, so the node's present state is read once by hand.
    handleFocusChanged();
}

void ZyTextField::stopListeningToFocusNode()
{
    if (!focusNode_)
        return;
    // Disconnected first, so that a focus change caused by detaching doesn't reach the field.
    disconnect(focusNode_, nullptr, this, nullptr);
    focusNode_->detach(editor_);
}

// Also runs for the field's own edits, as they pass through the controller; the editor then holds
// the text already and is left alone. The height of a single line doesn't depend on its text.
void ZyTextField::handleTextChanged()
{
    syncEditorText();
    updateSuffix();
    if (isMultiLine())
        updateHeight();
    update();
}

void ZyTextField::handleFocusChanged()
{
    hasFocus_ = focusNode_ && focusNode_->hasFocus();
    updateSuffix();
    update();
}

void ZyTextField::setHint(const QString &hint)
{
    hint_ = hint;
    applyEditorLook();
}

void ZyTextField::setOnChanged(std::function<void(const QString &)> onChanged)
{
    onChanged_ = std::move(onChanged);
}

void ZyTextField::setOnSubmitted(std::function<void(const QString &)> onSubmitted)
{
    onSubmitted_ = std::move(onSubmitted);
}

void ZyTextField::setKeyboardType(std::optional<KeyboardType> keyboardType)
{
    keyboardType_ = keyboardType;
    applyEditorBehaviour();
}

void ZyTextField::setTextInputAction(TextInputAction action)
{
    textInputAction_ = action;
    applyEditorBehaviour();
}

void ZyTextField::setTextAlign(Qt::Alignment horizontal)
{
    textAlign_ = horizontal & Qt::AlignHorizontal_Mask;
    applyEditorLook();
}

void ZyTextField::setTextStyle(const std::optional<TextStyleData> &style)
{
    textStyle_ = style;
    applyEditorLook();
    updateHeight();
}

void ZyTextField::setMaxLines(int maxLines)
{
    // The editor is swapped only when isMultiLine() changes its answer, since a new one loses the
    // cursor position, the selection and the undo history.
    const bool wasMultiLine = isMultiLine();
    maxLines_ = std::max(1, maxLines);
    if (wasMultiLine != isMultiLine())
        buildEditor();
    rebuildRow();
}

void ZyTextField::setMinLines(std::optional<int> minLines)
{
    minLines_ = minLines;
    updateHeight();
}

void ZyTextField::setInputFormatters(const QList<QValidator *> &formatters)
{
    formatters_.clear();
    for (QValidator *formatter : formatters)
        formatters_.append(formatter);
    applyEditorBehaviour();
}

void ZyTextField::setAutofocus(bool autofocus)
{
    autofocus_ = autofocus;
}

void ZyTextField::setCursorColor(const std::optional<QColor> &color)
{
    cursorColor_ = color;
    applyEditorLook();
}

void ZyTextField::setPrefix(QWidget *prefix)
{
    if (prefix == prefix_)
        return;
    // The field owns its prefix: the old one is deleted, and the new one becomes a child of the
    // slot when added to its layout. Null just removes it. setSuffix() works the same way.
    delete prefix_;
    prefix_ = prefix;
    if (prefix_)
        prefixSlot_->layout()->addWidget(prefix_);
    rebuildRow();
}

void ZyTextField::setSuffix(QWidget *suffix)
{
    if (suffix == suffix_)
        return;
    delete suffix_;
    suffix_ = suffix;
    if (suffix_)
        suffixSlot_->layout()->addWidget(suffix_);
    rebuildRow();
}

void ZyTextField::setShowClear(bool showClear)
{
    showClear_ = showClear;
    rebuildRow();
}

void ZyTextField::setDecorationMode(bool decorationMode)
{
    decorationMode_ = decorationMode;
    rebuildRow();
}

void ZyTextField::setDecoration(const std::optional<ZyTextFieldDecoration> &decoration)
{
    decoration_ = decoration;
    update();
}

void ZyTextField::setBackgroundColor(const std::optional<QColor> &color)
{
    backgroundColor_ = color;
    update();
}

void ZyTextField::setBorderRadius(const std::optional<CornerRadii> &radius)
{
    borderRadius_ = radius;
    update();
}

void ZyTextField::setContentPadding(const std::optional<QMargins> &padding)
{
    contentPadding_ = padding;
    rebuildRow();
}

void ZyTextField::setPadding(const QMargins &padding)
{
    padding_ = padding;
    rebuildRow();
}

void ZyTextField::setMargin(const QMargins &margin)
{
    margin_ = margin;
    rebuildRow();
}

// Shows the focused look without taking the focus. The flag is kept because a swapped editor has a
// new caret, for which buildEditor() calls this again.
void ZyTextField::showFocusedForPreview()
{
    previewFocused_ = true;
    if (auto *line = asLineEdit(editor_))
        line->caret().setForced(true);
    else if (auto *multi = asTextEdit(editor_))
        multi->caret().setForced(true);
    updateSuffix();
}

// A decoration wins outright: one without a colour makes the field transparent, even when a
// background colour has been set.
QColor ZyTextField::backgroundColor() const
{
    if (decoration_)
        return decoration_->color.value_or(QColor(Qt::transparent));
    if (backgroundColor_)
        return *backgroundColor_;
    return ZyContextExtensions::isDarkAt(this) ? standardThemeAt(this).card : kLightFill;
}

// Direction-dependent corners come back as default radii here; paintEvent() resolves them for the
// row look.
CornerRadii ZyTextField::borderRadius() const
{
    if (decoration_) {
        if (const auto *plain = std::get_if<CornerRadii>(&decoration_->corners))
            return *plain;
        return {};
    }
    return borderRadius_.value_or(CornerRadii::all(100));
}

QMargins ZyTextField::effectiveContentPadding() const
{
    if (contentPadding_)
        return *contentPadding_;
    if (decorationMode_)
        return QMargins(kOutlinedContentPadding, kOutlinedContentPadding, kOutlinedContentPadding,
                        kOutlinedContentPadding);
    return {};
}

ZyTextField::KeyboardType ZyTextField::effectiveKeyboardType() const
{
    return keyboardType_.value_or(isMultiLine() ? KeyboardType::multiline : KeyboardType::text);
}

QFont ZyTextField::textFont() const
{
    if (textStyle_)
        return textStyle_->font();
    TextStyleData body;
    body.size = kDefaultTextSize;
    body.family = standardThemeAt(this).fontFamily;
    return body.font();
}

QColor ZyTextField::textColor() const
{
    if (textStyle_ && textStyle_->color.isValid())
        return textStyle_->color;
    return ZyContextExtensions::color87(this);
}

void ZyTextField::buildEditor()
{
    QWidget *old = editor_;
    // Read before detaching and deleting, after which it could no longer be told; the new editor
    // takes the focus over at the end.
    const bool hadFocus = old && old->hasFocus();
    if (old && focusNode_)
        focusNode_->detach(old);
    if (isMultiLine()) {
        auto *multi = new FieldTextEdit(this);
        // textChanged also fires when the program sets the text, hence the guard. The line edit's
        // textEdited below comes only from the user and needs none.
        connect(multi, &QTextEdit::textChanged, this, [this, multi] {
            if (!syncing_)
                editorEdited(multi->toPlainText());
        });
        // Typing and rewrapping can both change the document's size, and the field grows or
        // shrinks with it.
        connect(multi->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateHeight(); });
        editor_ = multi;
    } else {
        auto *line = new FieldLineEdit(this);
        connect(line, &QLineEdit::textEdited, this, [this](const QString &text) { editorEdited(text); });
        editor_ = line;
    }
    if (old) {
        // The layout hands back the item it held the old editor in.
        delete row_->replaceWidget(old, editor_);
        delete old;
    } else {
        row_->insertWidget(1, editor_, 1);
    }
    // A layout shows a child added to a visible parent only later; the
    // focus may have to move in at once.
    editor_->show();
    setFocusProxy(editor_);
    applyEditorLook();
    applyEditorBehaviour();
    syncEditorText();
    if (previewFocused_)
        showFocusedForPreview();
    // During construction there is no node yet; the constructor attaches it in
    // listenToFocusNode().
    if (focusNode_) {
        focusNode_->attach(editor_);
        if (hadFocus)
            focusNode_->requestFocus();
    }
}

// The colours are resolved for the widget's place and copied into the editor, so this has to run
// again after a change of theme, parent or enabled state.
void ZyTextField::applyEditorLook()
{
    if (!editor_)
        return;
    const QColor text = textColor();
    const QColor disabledText = ZyContextExtensions::color38(this);
    const StandardThemeData theme = standardThemeAt(this);
    const QColor hint = theme.hintText.value_or(QColor(255, 255, 255, 153));
    QPalette palette = editor_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::PlaceholderText, disabled ? disabledText : hint);
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Highlight, theme.selection);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    editor_->setPalette(palette);
    editor_->setFont(textFont());
    const QColor caret = cursorColor_.value_or(ZyContextExtensions::foregroundColor(this));
    const QMargins content = effectiveContentPadding();
    if (auto *line = asLineEdit(editor_)) {
        line->setPlaceholderText(hint_);
        line->setAlignment(textAlign_ | Qt::AlignVCenter);
        line->setTextMargins(content);
        line->caret().color = caret;
    } else if (auto *multi = asTextEdit(editor_)) {
        multi->setPlaceholderText(hint_);
        multi->viewport()->setPalette(palette);
        // Changes a copy of the present option, which keeps its other settings, such as the wrap
        // mode.
        QTextOption option = multi->document()->defaultTextOption();
        option.setAlignment(textAlign_);
        multi->document()->setDefaultTextOption(option);
        multi->setContentPadding(content);
        multi->caret().color = caret;
    }
    editor_->update();
}

void ZyTextField::applyEditorBehaviour()
{
    if (!editor_)
        return;
    // The hints only advise an input method; for number and decimal the pattern is what keeps
    // other characters out. Phone, email and url have hints alone.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText;
    QString pattern;
    switch (effectiveKeyboardType()) {
    case KeyboardType::text:
    case KeyboardType::multiline:
        break;
    case KeyboardType::number:
        hints |= Qt::ImhDigitsOnly;
        // The star accepts the empty text, or the field could not be cleared by hand.
        pattern = QStringLiteral("^[0-9]*$");
        break;
    case KeyboardType::decimal:
        hints |= Qt::ImhFormattedNumbersOnly;
        // Lets half-typed numbers pass: "12.", ".5" and a lone "." match, "1.2.3" doesn't.
        pattern = QStringLiteral("^[0-9]*\\.?[0-9]*$");
        break;
    case KeyboardType::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::email:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::url:
        hints |= Qt::ImhUrlCharactersOnly;
        break;
    }
    editor_->setInputMethodHints(hints);
    auto *filter = static_cast<FieldFilter *>(filter_);
    filter->formatters = formatters_;
    filter->pattern = QRegularExpression(pattern);

    // A multi-line field breaks lines on Enter unless an action was chosen.
    const bool submitsOnEnter = !isMultiLine() || textInputAction_ != TextInputAction::unspecified;
    const auto onEnter = submitsOnEnter ? std::function<void()>([this] { submit(); }) : std::function<void()>();
    if (auto *line = asLineEdit(editor_)) {
        // With nothing to filter the line edit gets no validator at all. A text edit has no such
        // setting, and editorEdited() consults the filter for it.
        const bool filtered = !pattern.isEmpty() || !formatters_.isEmpty();
        line->setValidator(filtered ? filter_ : nullptr);
        line->onEnter = onEnter;
        const KeyboardType type = effectiveKeyboardType();
        if (type == KeyboardType::number || type == KeyboardType::decimal)
            NumberEntry::selectAllOnFocus(line);
    } else if (auto *multi = asTextEdit(editor_)) {
        multi->onEnter = onEnter;
    }
}

void ZyTextField::syncEditorText()
{
    // Setting equal text again would move the cursor and clear the undo history, hence the
    // comparisons below. The text noted as accepted is what editorEdited() goes back to.
    const QString wanted = text();
    lastAcceptedText_ = wanted;
    syncing_ = true;
    if (auto *line = asLineEdit(editor_)) {
        if (line->text() != wanted)
            line->setText(wanted);
    } else if (auto *multi = asTextEdit(editor_)) {
        if (multi->toPlainText() != wanted)
            multi->setPlainText(wanted);
    }
    syncing_ = false;
}

void ZyTextField::editorEdited(const QString &edited)
{
    QString accepted = edited;
    if (auto *multi = asTextEdit(editor_)) {
        // A text edit has no validator of its own: an edit a filter refuses
        // is taken back here, the cursor staying where it was.
        int position = multi->textCursor().position();
        if (filter_->validate(accepted, position) == QValidator::Invalid) {
            // How much longer the refused text is than the accepted one. Typing x after 12 gives
            // length 3 against 2 and position 3, so the cursor returns to 2; for a refused
            // deletion the difference is negative and the cursor moves forward.
            const int back = int(edited.size()) - int(lastAcceptedText_.size());
            syncing_ = true;
            multi->setPlainText(lastAcceptedText_);
            QTextCursor cursor = multi->textCursor();
            cursor.setPosition(std::clamp(position - back, 0, int(lastAcceptedText_.size())));
            multi->setTextCursor(cursor);
            syncing_ = false;
            return;
        }
        if (accepted != edited) {
            syncing_ = true;
            multi->setPlainText(accepted);
            syncing_ = false;
        }
    }
    lastAcceptedText_ = accepted;
    // The controller is told before the callback, so a callback that asks for text() gets the new
    // value.
    if (controller_)
        controller_->setText(accepted);
    if (onChanged_)
        onChanged_(accepted);
}

void ZyTextField::submit()
{
    // The callback may delete the field, for instance by closing its page; the pointer is then
    // null and no member may be touched.
    const QPointer<ZyTextField> self(this);
    if (onSubmitted_)
        onSubmitted_(text());
    if (!self)
        return;
    if (textInputAction_ == TextInputAction::next)
        focusNextChild();
    else
        focusNode_->unfocus();
}

// A change the program makes through the controller doesn't reach onChanged by itself, so it is
// called here, with the empty text.
void ZyTextField::clear()
{
    if (controller_)
        controller_->clear();
    if (onChanged_)
        onChanged_(QString());
}

// Tells whether the slot can show at some time, not whether it does now. boxHeight() uses it so
// that the outlined field doesn't jump in height when the clear button appears.
bool ZyTextField::canShowTrailingSlot() const
{
    return !suffix_.isNull() || showClear_;
}

void ZyTextField::rebuildRow()
{
    // The padding belongs to the row look only; the outlined look keeps just the margin here.
    row_->setContentsMargins(decorationMode_ ? margin_ : margin_ + padding_);
    const int slot = decorationMode_ ? kIconSlot : 0;
    prefixSlot_->setMinimumSize(slot, slot);
    suffixSlot_->setMinimumSize(slot, slot);
    prefixSlot_->setVisible(!prefix_.isNull());
    // A text edit has a fixed height of its own and is centred in the row; a line edit fills it.
    row_->setAlignment(editor_, isMultiLine() ? Qt::AlignVCenter : Qt::Alignment());
    // The content padding depends on the decoration mode, so the look is reapplied. updateSuffix()
    // comes before updateHeight(), which reads which slots are hidden.
    applyEditorLook();
    updateSuffix();
    updateHeight();
    update();
}

void ZyTextField::updateSuffix()
{
    const bool focused = hasFocus_ || previewFocused_;
    // The clear button takes the suffix's place while the field is focused and holds text;
    // otherwise the suffix is back.
    const bool showsClear = showClear_ && focused && !text().isEmpty();
    clearButton_->setVisible(showsClear);
    if (suffix_)
        suffix_->setVisible(!showsClear);
    suffixSlot_->setVisible(showsClear || !suffix_.isNull());
}

int ZyTextField::textEditHeight() const
{
    const auto *multi = asTextEdit(editor_);
    const QMargins content = effectiveContentPadding();
    const double line = lineHeightOf(textFont());
    // A minimum above the maximum is cut to it: 5 with at most 3 lines gives 3. setMaxLines()
    // keeps the upper bound at 1 or more, as std::clamp needs ordered bounds.
    const int fewest = std::clamp(minLines_.value_or(1), 1, maxLines_);
    double laidOut = multi->document()->size().height();
    if (!multi->isVisible() || laidOut <= 0) {
        // The editor lays its text out only once it is shown; until then the
        // lines are counted at the width the row will give it, so that the
        // first layout already has the right height.
        const QMargins row = row_->contentsMargins();
        double width = this->width() - row.left() - row.right() - content.left() - content.right();
        // isHidden() rather than isVisible(), which is false for every child until the window is
        // shown.
        if (!prefixSlot_->isHidden())
            width -= prefixSlot_->sizeHint().width();
        if (!suffixSlot_->isHidden())
            width -= suffixSlot_->sizeHint().width();
        const std::unique_ptr<QTextDocument> probe(multi->document()->clone());
        // A negative width would mean no wrapping to the document, so at least 1 is passed.
        probe->setTextWidth(std::max(1.0, width));
        laidOut = probe->size().height();
    }
    const double shown = std::clamp(laidOut, fewest * line, maxLines_ * line);
    return int(std::ceil(shown)) + content.top() + content.bottom();
}

int ZyTextField::boxHeight() const
{
    int textHeight = 0;
    if (asTextEdit(editor_)) {
        textHeight = textEditHeight();
    } else {
        const QMargins content = effectiveContentPadding();
        // A font 17 high with the outlined padding of 8 makes 17 + 2 + 16 = 35, which the last
        // line raises to 44 when there is a slot for an icon.
        textHeight = QFontMetrics(textFont()).height() + 2 * kLineEditVerticalMargin + content.top() + content.bottom();
    }
    if (!decorationMode_)
        return isMultiLine() ? std::max(kRowHeight, textHeight + padding_.top() + padding_.bottom()) : kRowHeight;
    const bool hasSlot = !prefix_.isNull() || canShowTrailingSlot();
    return std::max(textHeight, hasSlot ? kIconSlot : 0);
}

void ZyTextField::updateHeight()
{
    if (auto *multi = asTextEdit(editor_)) {
        multi->setFixedHeight(textEditHeight());
    } else if (editor_) {
        editor_->setMinimumHeight(0);
        editor_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    const int height = boxHeight() + margin_.top() + margin_.bottom();
    // Skipping an unchanged height ends the round in which fixing the height brings a
    // resizeEvent() that calls this method again.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

QSize ZyTextField::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), boxHeight() + margin_.top() + margin_.bottom());
}

QSize ZyTextField::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), boxHeight() + margin_.top() + margin_.bottom());
}

void ZyTextField::paintEvent(QPaintEvent *)
{
    const QColor fill = backgroundColor();
    if (fill.alpha() == 0)
        return;
    CornerRadii corners = borderRadius();
    // The row look paints the owner's decoration as given, reading-direction
    // corners included; only the outlined look is limited to plain radii.
    if (!decorationMode_ && decoration_) {
        if (const auto *directional = std::get_if<DirectionalCornerRadii>(&decoration_->corners))
            corners = directional->resolve(layoutDirection());
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin lies outside the fill, the padding inside it.
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(margin_));
    painter.fillPath(corners.path(box), fill);
}

void ZyTextField::mousePressEvent(QMouseEvent *event)
{
    // The capsule around the text belongs to the field: a press there puts
    // the cursor in the editor.
    if (event->button() == Qt::LeftButton && editor_->isEnabled()) {
        editor_->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZyTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width rewraps the text, which can change the number of lines.
    if (isMultiLine())
        updateHeight();
}

void ZyTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus; showing the field again later leaves the focus where it
    // is.
    if (autofocus_ && !autofocusDone_) {
        autofocusDone_ = true;
        focusNode_->requestFocus();
    }
}

void ZyTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Corners are resolved at each paint, so a new direction needs only a repaint, while the
    // editor's colours are copies and have to be set again.
    if (event->type() == QEvent::EnabledChange)
        applyEditorLook();
    else if (event->type() == QEvent::LayoutDirectionChange)
        update();
}

bool ZyTextField::event(QEvent *event)
{
    // A move under a subtree of the other appearance changes the colours.
    if (event->type() == QEvent::ParentChange)
        applyEditorLook();
    return QWidget::event(event);
}

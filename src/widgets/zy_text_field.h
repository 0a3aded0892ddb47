#pragma once

#include "app/app_theme.h"
#include "widgets/corner_radii.h"
#include "widgets/text_controller.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class FieldClearButton;
class FocusNode;
class QHBoxLayout;
class QValidator;

// What the owner of a field may paint behind its text in place of the plain
// fill: a colour (none: nothing) and corners.
struct ZyTextFieldDecoration
{
    std::optional<QColor> color;
    // Corners named by the reading direction are not plain per-corner radii:
    // the outlined look cannot follow them and shows square corners.
    std::variant<CornerRadii, DirectionalCornerRadii> corners;
};

// The application's text input: one line or several, a hint, a clear button
// while it is focused and holds text, optional views before and after the
// text, and two looks: a filled capsule row (the default) and an outlined
// form field. The text lives in a TextController that the caller owns; the
// focus lives in a FocusNode that the caller may pass and keep, else the
// field makes one and deletes it with itself.
class ZyTextField : public QWidget
{
    Q_OBJECT
public:
    enum class KeyboardType { text, multiline, number, decimal, phone, email, url };
    enum class TextInputAction { unspecified, done, search, next };

    explicit ZyTextField(TextController *controller, QWidget *parent = nullptr);
    ~ZyTextField() override;

    TextController *controller() const { return controller_; }
    // The owner's next controller; the field follows its text from now on.
    void setController(TextController *controller);
    // The owner's focus node, or none for one made and owned by the field.
    void setFocusNode(FocusNode *focusNode);
    // The node in use: the owner's, or the field's own.
    FocusNode *focusNode() const { return focusNode_; }
    bool isFocused() const { return hasFocus_; }

    void setHint(const QString &hint);
    // Every edit, and an empty text when the clear button empties the field.
    void setOnChanged(std::function<void(const QString &)> onChanged);
    // Enter (in a multi-line field only with an action other than a new line).
    void setOnSubmitted(std::function<void(const QString &)> onSubmitted);
    // None: plain text for one line, multi-line text for more.
    void setKeyboardType(std::optional<KeyboardType> keyboardType);
    void setTextInputAction(TextInputAction action);
    void setTextAlign(Qt::Alignment horizontal);
    // None: the theme's body text at 14 in the 87 % text colour.
    void setTextStyle(const std::optional<TextStyleData> &style);
    void setMaxLines(int maxLines);
    void setMinLines(std::optional<int> minLines);
    // Every filter must let an edit through; the owner keeps the filters.
    void setInputFormatters(const QList<QValidator *> &formatters);
    void setAutofocus(bool autofocus);
    // None: the accent foreground colour.
    void setCursorColor(const std::optional<QColor> &color);
    // The field takes the views over; the one they replace is deleted.
    void setPrefix(QWidget *prefix);
    void setSuffix(QWidget *suffix);
    void setShowClear(bool showClear);
    void setDecorationMode(bool decorationMode);
    void setDecoration(const std::optional<ZyTextFieldDecoration> &decoration);
    void setBackgroundColor(const std::optional<QColor> &color);
    void setBorderRadius(const std::optional<CornerRadii> &radius);
    // None: nothing in the row look, 8 on every side in the outlined look.
    void setContentPadding(const std::optional<QMargins> &padding);
    void setPadding(const QMargins &padding);
    void setMargin(const QMargins &margin);

    // The editor the text is typed into (a line or a text edit).
    QWidget *editor() const { return editor_; }
    QString text() const;
    // Gallery pictures: the field drawn as if it held the focus.
    void showFocusedForPreview();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool isMultiLine() const { return maxLines_ > 1; }
    QColor backgroundColor() const;
    CornerRadii borderRadius() const;
    QMargins effectiveContentPadding() const;
    KeyboardType effectiveKeyboardType() const;
    QFont textFont() const;
    QColor textColor() const;

    void handleTextChanged();
    void handleFocusChanged();
    void listenToFocusNode();
    void stopListeningToFocusNode();
    void buildEditor();
    void applyEditorLook();
    void applyEditorBehaviour();
    void applyFormatters();
    void syncEditorText();
    void editorEdited(const QString &text);
    void submit();
    void clear();
    void rebuildRow();
    void updateSuffix();
    void updateHeight();
    int boxHeight() const;
    int textEditHeight() const;
    bool canShowTrailingSlot() const;

    QPointer<TextController> controller_;
    QPointer<FocusNode> configuredFocusNode_;
    FocusNode *focusNode_ = nullptr;
    bool ownsFocusNode_ = false;
    bool hasFocus_ = false;
    bool previewFocused_ = false;
    bool autofocusDone_ = false;
    bool syncing_ = false;

    QString hint_;
    std::function<void(const QString &)> onChanged_;
    std::function<void(const QString &)> onSubmitted_;
    std::optional<KeyboardType> keyboardType_;
    TextInputAction textInputAction_ = TextInputAction::unspecified;
    Qt::Alignment textAlign_ = Qt::AlignLeft;
    std::optional<TextStyleData> textStyle_;
    int maxLines_ = 1;
    std::optional<int> minLines_;
    QList<QPointer<QValidator>> formatters_;
    bool autofocus_ = false;
    std::optional<QColor> cursorColor_;
    bool showClear_ = true;
    bool decorationMode_ = false;
    std::optional<ZyTextFieldDecoration> decoration_;
    std::optional<QColor> backgroundColor_;
    std::optional<CornerRadii> borderRadius_;
    std::optional<QMargins> contentPadding_;
    QMargins padding_;
    QMargins margin_;

    QHBoxLayout *row_ = nullptr;
    QWidget *editor_ = nullptr;
    QWidget *prefixSlot_ = nullptr;
    QWidget *suffixSlot_ = nullptr;
    QPointer<QWidget> prefix_;
    QPointer<QWidget> suffix_;
    FieldClearButton *clearButton_ = nullptr;
    QValidator *filter_ = nullptr;
    QString lastAcceptedText_;
};

#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

// A code typed into a row of cells, one digit a cell: the cell that takes
// the next digit is tinted and shows a cursor bar while the field has the
// focus, empty cells show a bar at their foot, and each digit grows into its
// cell as it is typed. Digits come from the keys (main row and number pad),
// the input method and the clipboard; Backspace removes the last one. While
// an error is set the cells turn red and the error shows under them.
class PinCodeField : public QWidget
{
    Q_OBJECT
public:
    explicit PinCodeField(int length = 4, QWidget *parent = nullptr);

    static constexpr int kCellSize = 50;
    static constexpr int kCellGap = 12;
    static constexpr double kCellRadius = 8;
    static constexpr double kBarWidth = 56;
    static constexpr double kBarHeight = 3;
    static constexpr int kDigitSize = 20;
    static constexpr int kErrorSize = 12;
    static constexpr int kErrorInset = 8;
    static constexpr int kGrowMs = 180;

    int length() const { return length_; }
    QString text() const { return text_; }
    // Keeps the digits of `text`, up to the length.
    void setText(const QString &text);

    QString errorText() const { return errorText_; }
    void setErrorText(const QString &error);
    bool hasError() const { return !errorText_.isEmpty(); }

    // Where cell `index` lies.
    QRectF cellRect(int index) const;
    // The fill of a cell now; transparent for none.
    QColor cellFill(int index) const;
    // The bar under an empty cell; none (invalid) for a filled one.
    QColor barColor(int index) const;

    // Whether the cursor shows: the field has the focus.
    bool showsFocus() const { return hasFocus() || previewFocused_; }
    // Pictures of the gallery: the field as it shows the focus.
    void showFocusForPreview();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Adds the digits of `typed` that still fit; false when none did.
    bool append(const QString &typed);
    void changeText(const QString &text, bool animated);
    QFont digitFont() const;
    QFont errorFont() const;

    int length_;
    QString text_;
    QString errorText_;
    // The cell whose digit is growing, and how far.
    bool previewFocused_ = false;
    int growing_ = -1;
    double growth_ = 1;
    QVariantAnimation *grow_;
};

#pragma once

#include "app/app_theme.h"
#include "widgets/decorated_box.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class ZyCupertinoButton;

struct ZyBottomActionsOptions
{
    // None or empty: no cancel button.
    QString cancelText;
    // None: the cancel button is disabled.
    std::function<void()> onCancel;
    // Takes the place of the cancel button.
    QWidget *left = nullptr;
    // The cancel button takes an equal share of the width rather than
    // its natural width.
    bool expandCancel = false;
    // None: black or white, whichever reads on the tint.
    std::optional<TextStyleData> confirmTextStyle;
    // None: filled with the theme's card colour.
    std::optional<BoxDecoration> decoration;
    QMargins padding {8, 8, 8, 8};
};

// The bar at the foot of sheets and edit pages: a cancel button (or the
// owner's own view) on the left and the confirm button taking the rest of
// the width, 44 high, 8 apart, on the card colour.
class ZyBottomActions : public QWidget
{
    Q_OBJECT
public:
    using Options = ZyBottomActionsOptions;

    explicit ZyBottomActions(const QString &confirmText, std::function<void()> onConfirm = {}, Options options = {},
                             QWidget *parent = nullptr);

    static constexpr int kButtonHeight = 44;

    ZyCupertinoButton *confirmButton() const { return confirm_; }
    // None when there is no cancel button.
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    // The left part: the owner's view, the cancel button or none.
    QWidget *leftPart() const { return left_; }
    BoxDecoration decoration() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshColors();

    Options options_;
    ZyCupertinoButton *confirm_;
    QLabel *confirmLabel_;
    ZyCupertinoButton *cancel_ = nullptr;
    QLabel *cancelLabel_ = nullptr;
    QWidget *left_ = nullptr;
};

#pragma once

// Pieces the dialogs' views are put together from.

#include "widgets/decorated_box.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

#include <QScrollArea>

class QHBoxLayout;
class QStackedWidget;
class QLabel;
class QVBoxLayout;
class ZyGestureDetector;
struct StandardThemeData;

// A rounded card of the theme's surface colour around `child`.
DecoratedBox *surfaceCard(QWidget *child, double radius, const QMargins &margin, const QMargins &padding);

// A rounded card around `child` filled with the theme's `fill` at its place.
DecoratedBox *dialogCard(QWidget *child, QColor StandardThemeData::*fill, double radius, const QMargins &margin,
                         const QMargins &padding = {});

// Lays `body` on a card of the theme's card colour with corners of
// `radius` as the whole of `owner`, for dialogs that draw their own card.
void setDialogCardBody(QWidget *owner, QWidget *body, double radius);

// A dialog without title bar or box of its own, whose view draws its card:
// at most `maxWidth` wide (the card and its margins), as high as it asks.
ZyDialogOptions cardDialogOptions(double maxWidth);

// The plain filled cancel button of the dialogs: the text in black at 54 %
// on a light grey.
ZyCupertinoButton *greyCancelButton(const QString &text, std::function<void()> onPressed, int size);

// The filled OK button of the dialogs: the text in the colour that reads on
// the tint, on the tint of `place`.
ZyCupertinoButton *tintConfirmButton(const QString &text, std::function<void()> onPressed, const QWidget *place);
// A button in the tint colour of `place` with its text in the colour that
// reads on it, at the given size, weight and padding.
ZyCupertinoButton *tintButton(const QString &text, std::function<void()> onPressed, const QWidget *place,
                              int pixelSize, QFont::Weight weight, QMargins padding);

// A picture centred over a name, as the two ends of a transfer dialog show
// what goes and where it goes.
QWidget *iconOverName(QWidget *icon, QLabel *name);

// The top of a dialog that moves bills elsewhere before a delete: `title`,
// `tip`, then what goes (`sourceIcon` over `sourceName`), an arrow and the
// target, a question mark `iconSize` wide until one is chosen, whose tap
// runs `choose`. Added to `column`; the target's parts come back, the tap
// area named `targetObjectName` and the name beside it that with "Name".
struct MoveDialogTarget
{
    QStackedWidget *icon = nullptr;
    QLabel *name = nullptr;
    ZyGestureDetector *area = nullptr;
};
MoveDialogTarget addMoveDialogHead(QVBoxLayout *column, const QString &title, const QString &tip, QWidget *sourceIcon,
                                   const QString &sourceName, double iconSize, std::function<void()> choose,
                                   const QString &targetObjectName);
// The column of a move dialog's card over `body`: padded 16, 12 between parts.
QVBoxLayout *moveDialogColumn(QWidget *body);
// A move dialog's foot in `column`: a grey "取消" that closes `dialog`, then
// `confirm`, sharing the row's width. The cancel button comes back.
QWidget *addMoveDialogFoot(QWidget *dialog, QVBoxLayout *column, QWidget *confirm);
// Shows `chosen` as a move dialog's target in place of `shown`, which then
// holds it; none brings the question mark back.
void setMoveTargetIcon(QStackedWidget *stack, QWidget *&shown, QWidget *chosen);

// Buttons of a row share its width equally.
QHBoxLayout *buttonRow(const QList<QWidget *> &buttons, int gap);

// A column without margins or spacing, laid over `owner`.
QVBoxLayout *bareColumn(QWidget *owner);

// A line one point high in the theme's divider colour, as wide as it is let.
class DialogDivider : public QWidget
{
public:
    explicit DialogDivider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(0, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A round button of `diameter` filled with the page background, its icon of
// `iconSize` in the 87 % text colour.
class RoundIconButton : public ZyIconButton
{
    Q_OBJECT
public:
    RoundIconButton(AppIcon icon, double diameter, double iconSize, std::function<void()> onPressed,
                    QWidget *parent = nullptr);

protected:
    QColor restColor() const override;
    void paintEvent(QPaintEvent *event) override;
};

// Shows `content` as high as it is until the dialog runs out of room, and
// scrolls it from then on.
class FittedScrollArea : public QScrollArea
{
public:
    explicit FittedScrollArea(QWidget *content, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

#pragma once

#include "core/http/response_bean.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;
class TextController;
class ZyTextField;
class MyListTile;
class CodeButton;
class LoginGlyphButton;
class WideButton;
class QVBoxLayout;

// The input pieces the account dialogs share.
namespace AccountFields {

// A 50-high field with round ends on the neutral fill, `glyph` (a code
// point of the icon font, 0 for none) before its text.
ZyTextField *pillField(TextController *controller, const QString &hint, char16_t glyph, QWidget *parent);
// A right-aligned 180-wide field for a settings row; `secret` hides the
// characters behind "•".
ZyTextField *rowField(TextController *controller, const QString &hint, bool secret, QWidget *parent);
// A settings row titled `title` that holds `field` at its end.
MyListTile *fieldRow(const QString &title, ZyTextField *field);
QLineEdit *lineEditOf(ZyTextField *field);
// Shows or hides the characters of a secret field.
void setSecretShown(ZyTextField *field, bool shown);
// The eye at the end of a secret field: flips between shown and hidden.
LoginGlyphButton *eyeToggle(ZyTextField *field, QWidget *parent);
// The page's 44-high confirm button named `objectName`, its dialog's default
// button (Enter presses it); a press runs `onConfirm`.
WideButton *confirmButton(const QString &source, const QString &objectName, std::function<void()> onConfirm,
                          QWidget *page);
// Makes `field` take a four-digit code and puts the code button named
// `objectName`, whose tap runs `onPress`, at its end.
CodeButton *codeFieldButton(ZyTextField *field, const QString &objectName, std::function<void()> onPress,
                            QWidget *parent);
// The page's column (16 at the sides, 8 above): a card of `fields` with
// `link` at the right end under it; the caller adds the rest.
QVBoxLayout *formColumn(QWidget *page, const QList<QWidget *> &fields, QWidget *link);
// Takes the keyboard from any field inside `scope`.
void dropFocus(QWidget *scope);
// One request of an account page under the loading overlay, `busy` set while
// it runs. Gives the successful answer; none when the server refused (its
// message shown) or the page closed meanwhile.
QCoro::Task<std::optional<ResponseBean>> send(QWidget *page, bool &busy,
                                              std::function<QCoro::Task<ResponseBean>()> request);

} // namespace AccountFields

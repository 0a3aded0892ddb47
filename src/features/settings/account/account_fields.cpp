#include "features/settings/account/account_fields.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/auth/login/login_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/text_controller.h"
#include "widgets/zy_card.h"
#include "widgets/zy_text_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace AccountFields {

QLineEdit *lineEditOf(ZyTextField *field)
{
    return qobject_cast<QLineEdit *>(field->editor());
}

ZyTextField *pillField(TextController *controller, const QString &hint, char16_t glyph, QWidget *parent)
{
    auto *field = new ZyTextField(controller, parent);
    field->setHint(translate(hint));
    field->setFixedHeight(50);
    field->setBorderRadius(CornerRadii::all(25));
    field->setBackgroundColor(isLoginDark() ? AppTheme::instance().installed().card : QColor(0xF0, 0xF0, 0xF0));
    if (glyph) {
        QLabel *prefix = PageKit::text(QString(QChar(glyph)),
                                       PageKit::TextLook {.size = 20,
                                                          .weight = -1,
                                                          .color = [](const QWidget *) { return fieldGlyphColor(); },
                                                          .iconFont = true,
                                                          .alignment = Qt::AlignCenter},
                                       field);
        prefix->setFixedWidth(40);
        field->setPrefix(prefix);
    } else {
        field->setContentPadding(QMargins(20, 0, 0, 0));
    }
    return field;
}

ZyTextField *rowField(TextController *controller, const QString &hint, bool secret, QWidget *parent)
{
    auto *field = new ZyTextField(controller, parent);
    field->setHint(translate(hint));
    field->setTextAlign(Qt::AlignRight);
    field->setFixedWidth(180);
    field->setShowClear(false);
    if (secret)
        setSecretShown(field, false);
    return field;
}

MyListTile *fieldRow(const QString &title, ZyTextField *field)
{
    MyListTileOptions options;
    options.title = translate(title);
    options.trailing = field;
    options.margin = QMargins();
    auto *row = new MyListTile(options);
    row->setAccessibleName(options.title);
    return row;
}

void setSecretShown(ZyTextField *field, bool shown)
{
    if (QLineEdit *edit = lineEditOf(field)) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        // Hidden characters read as "•" whatever the style's own mark is.
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; background: transparent; border: none; padding: 0; }"));
    }
}

LoginGlyphButton *eyeToggle(ZyTextField *field, QWidget *parent)
{
    auto shown = std::make_shared<bool>(false);
    auto *eye = new LoginGlyphButton(AppIcon::visibilityOff, {}, parent);
    QPointer<LoginGlyphButton> guard(eye);
    eye->setOnTap([field, shown, guard] {
        *shown = !*shown;
        setSecretShown(field, *shown);
        if (guard)
            guard->setIcon(*shown ? AppIcon::visibility : AppIcon::visibilityOff);
    });
    eye->setFixedSize(40, 40);
    eye->setObjectName(QStringLiteral("PasswordEye"));
    return eye;
}

QVBoxLayout *formColumn(QWidget *page, const QList<QWidget *> &fields, QWidget *link)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);
    column->addWidget(SettingSheetRows::card(fields));
    auto *linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 6, 4, 6);
    linkRow->addStretch();
    linkRow->addWidget(link);
    column->addLayout(linkRow);
    return column;
}

void dropFocus(QWidget *scope)
{
    if (QWidget *focus = QApplication::focusWidget(); focus && scope->isAncestorOf(focus))
        focus->clearFocus();
}

WideButton *confirmButton(const QString &source, const QString &objectName, std::function<void()> onConfirm,
                          QWidget *page)
{
    auto *button = new WideButton(source, std::move(onConfirm), page);
    button->setObjectName(objectName);
    button->setFixedHeight(44);
    setZyDialogDefaultButton(button);
    return button;
}

QCoro::Task<std::optional<ResponseBean>> send(QWidget *page, bool &busy,
                                              std::function<QCoro::Task<ResponseBean>()> request)
{
    busy = true;
    QPointer<QWidget> self(page);
    LoadingGuard loading;
    const ResponseBean answer = co_await request();
    loading.hide();
    if (!self)
        co_return std::nullopt;
    busy = false;
    if (!answer.success()) {
        showToast(answer.msg);
        co_return std::nullopt;
    }
    co_return answer;
}

CodeButton *codeFieldButton(ZyTextField *field, const QString &objectName, std::function<void()> onPress,
                            QWidget *parent)
{
    field->setKeyboardType(ZyTextField::KeyboardType::number);
    lineEditOf(field)->setMaxLength(4);
    auto *button = new CodeButton(std::move(onPress), parent);
    button->setObjectName(objectName);
    field->setSuffix(button);
    return button;
}

} // namespace AccountFields

#include "widgets/dialogs/full_screen_input_dialog.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "common/translation_service.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/place_theme.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

FullscreenInputDialog::FullscreenInputDialog(const QString &initialText, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , controller_(new TextController(initialText, this))
{
    setObjectName(QStringLiteral("FullscreenInputDialog"));
    // As wide as the dialog lets it, and as high as its content even with a
    // growing field inside.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QVBoxLayout *column = bareColumn(this);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(15, 20, 10, 0);
    top->setSpacing(0);
    close_ = new RoundIconButton(AppIcon::keyboardArrowDown, 24, 16, [this] { finish(); });
    close_->setObjectName(QStringLiteral("FullscreenInputClose"));
    top->addWidget(close_, 0, Qt::AlignTop);
    top->addStretch(1);
    ZyTextButton::Options okLook;
    okLook.style = AppButtonStyle::instance().commonBackground();
    ok_ = new ZyTextButton(
        new QLabel(translate(QStringLiteral("确定"))), [this] { finish(); }, okLook);
    ok_->setObjectName(QStringLiteral("FullscreenInputOk"));
    top->addWidget(ok_, 0, Qt::AlignTop);
    column->addLayout(top);

    field_ = new ZyTextField(controller_);
    field_->setObjectName(QStringLiteral("FullscreenInputField"));
    field_->setHint(hint);
    field_->setKeyboardType(ZyTextField::KeyboardType::multiline);
    field_->setMinLines(kMinLines);
    // The field grows with its text; the dialog's height bounds it, and past
    // that the text scrolls inside it.
    field_->setMaxLines(std::numeric_limits<int>::max() / 2);
    field_->setBackgroundColor(QColor(Qt::transparent));
    field_->setShowClear(false);
    field_->setContentPadding(QMargins(15, 20, 15, 20));
    column->addWidget(field_);
}

FullscreenInputDialog::~FullscreenInputDialog() = default;

QString FullscreenInputDialog::text() const
{
    return controller_->text();
}

void FullscreenInputDialog::finish()
{
    closeZyDialog(this, text());
}

QCoro::Task<std::optional<QString>> FullscreenInputDialog::show(QWidget *context, QString initialText, QString hint)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = QColor::fromRgba(0x44000000);
    options.barrierDismissible = false;
    // The card colour rather than the plain background, which in the dark
    // theme is the page's own black and would leave the box without an edge.
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new FullscreenInputDialog(initialText, hint), std::move(options));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

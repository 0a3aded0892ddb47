/*
 * Builds the form for one user-defined currency, checks what was typed and hands the finished bean
 * back as the dialog's answer. show() opens the form and waits; the constructor copies the given
 * currency into working_, which then carries the logo, while the texts are read from their fields
 * at save. onSave runs check(), uploads a logo made here, builds the result and closes the dialog
 * with it. A local logo travels as "file:" plus its path and counts only while that path equals
 * madeIcon_. The coroutines hold a QPointer, since the dialog can be destroyed while they wait.
 */
#include "features/functions/currency/custom_currency_edit_dialog.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/num_extension.h"
#include "common/own_image_files.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/image_apis.h"
#include "core/managers/cash_manager.h"
#include "core/managers/custom_currency_manager.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/picker_image.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_image.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Tells a local path in working_.icon from a web address: "file:/tmp/a.png" means /tmp/a.png once
// mid() has cut the prefix off.
const QString kFilePrefix = QStringLiteral("file:");

// The field has no parent yet; the row's layout in formRow gives it one and with it an owner.
QLineEdit *formField(const QString &hint)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(false);
    field->setMinimumHeight(40);
    return field;
}

// A disabled row disables caption and field together. The code row uses this when a currency is
// modified, so its code stays as it was.
QWidget *formRow(const QString &label, QLineEdit *field, bool enabled = true)
{
    auto *row = new QWidget;
    row->setMinimumHeight(50);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(15, 0, 15, 0);
    auto *caption = new QLabel(label);
    caption->setEnabled(enabled);
    line->addWidget(caption);
    line->addWidget(field, 1);
    field->setEnabled(enabled);
    return row;
}

// Long press (held half a second) clears the logo; Delete does the same
// from the keyboard.
class LongPressFilter : public QObject
{
public:
    LongPressFilter(QObject *parent, std::function<void()> onLongPress)
        : QObject(parent)
        , onLongPress_(std::move(onLongPress))
    {
        timer_.setSingleShot(true);
        timer_.setInterval(500);
        // fired_ is set before the callback runs, so the mouse release that follows is known to
        // end a long press.
        connect(&timer_, &QTimer::timeout, this, [this] {
            fired_ = true;
            onLongPress_();
        });
    }

protected:
    // Returning true keeps the event from the button. A release after 200 ms stops the timer and
    // passes through as an ordinary tap; one after 700 ms finds fired_ set by the timer and is
    // withheld, so clearing the logo doesn't also open the picker.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            fired_ = false;
            timer_.start();
            return false;
        case QEvent::MouseButtonRelease:
            timer_.stop();
            // A long press is no tap as well.
            return fired_;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
                onLongPress_();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    std::function<void()> onLongPress_;
    QTimer timer_;
    bool fired_ = false;
};

} // namespace

// With a currency the form modifies, without one it adds. check() makes no exception for the
// currency being modified, so takenCodes must not hold its own code or no save would pass.
CustomCurrencyEditDialog::CustomCurrencyEditDialog(QStringList takenCodes, std::optional<CurrencyBean> currency,
                                                   QWidget *parent)
    : QWidget(parent)
    , takenCodes_(std::move(takenCodes))
    , modify_(currency.has_value())
{
    setObjectName(QStringLiteral("CustomCurrencyEditDialog"));
    setFixedWidth(400);
    const QString base = CashManager::baseCurrency();
    if (currency) {
        working_.code = currency->code;
        working_.id = currency->id;
        working_.name = currency->name;
        // A "file:" logo was never made by this dialog: it names whatever
        // a backup said, so it counts as none.
        working_.icon = currency->icon.startsWith(kFilePrefix) ? QString() : currency->icon;
        working_.unit = currency->unit;
        working_.letter = currency->letter;
        working_.pinyin = currency->pinyin;
        working_.updateTime = currency->updateTime;
        // A rate the user stored against the base currency wins; the bean's own rate is only the
        // fallback.
        working_.rate
            = CustomCurrencyManager::instance().customExchangerate(base, currency->code).value_or(currency->rate);
        // Remembered so that onSave can delete the old picture from the server once the logo has
        // changed. An icon that doesn't start this way leaves the optional empty, and nothing is
        // deleted.
        if (currency->icon.startsWith(QLatin1String("https:/")))
            earlierRemoteLogo_ = currency->icon;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    logo_ = new ZyImage({});
    logo_->setFixedSize(88, 88);
    auto *logoButton = new ZyCupertinoButton(logo_, [this] {
        // The pointer is a parameter, not a capture: parameters are copied into the coroutine's
        // frame, while captures die with the temporary lambda at the end of this statement. The
        // task runs on although its handle is dropped.
        [](QPointer<CustomCurrencyEditDialog> self) -> QCoro::Task<> {
            if (self)
                co_await self->onImageTap();
        }(this);
    });
    logoButton->setObjectName(QStringLiteral("CustomCurrencyLogoButton"));
    logoButton->installEventFilter(new LongPressFilter(logoButton, [this] { clearIcon(); }));
    logoButton_ = logoButton;
    column->addWidget(logoButton, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(translate(QStringLiteral("点击修改 Logo")));
    hint->setFont(styledFont(hint->font(), 12));
    ThemeFollow::setColor(hint, QPalette::WindowText,
                          [](const QWidget *) { return ZyContextExtensions::color54(nullptr); });
    column->addWidget(hint, 0, Qt::AlignHCenter);

    name_ = formField(translate(QStringLiteral("输入币种名称...")));
    code_ = formField(translateArgs(QStringLiteral("如%s"), {QStringLiteral("CNY、USD")}));
    unit_ = formField(translateArgs(QStringLiteral("如%s"), {QStringLiteral("¥、$")}));
    rate_ = formField(translateArgs(QStringLiteral("1%s可兑换的金额"), {base}));
    // The texts are set before textChanged is connected, so filling the form triggers no redraw;
    // the constructor draws the logo once at its end.
    name_->setText(working_.name);
    code_->setText(working_.code);
    unit_->setText(working_.unit);
    rate_->setText(NumExtension::toStringAsFixedWithoutZero(working_.rate, 6));
    // The logo's text is the name, so each edit of the name has to redraw it.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString &text) {
        working_.name = text.trimmed();
        refreshLogo();
    });
    // Enter walks from name to code, unit and rate and then saves. When modifying, the code field
    // is disabled and can't take the focus, so it is skipped.
    connect(name_, &QLineEdit::returnPressed, this, [this] { (modify_ ? unit_ : code_)->setFocus(); });
    connect(code_, &QLineEdit::returnPressed, this, [this] { unit_->setFocus(); });
    connect(unit_, &QLineEdit::returnPressed, this, [this] { rate_->setFocus(); });
    connect(rate_, &QLineEdit::returnPressed, this, [this] {
        [](QPointer<CustomCurrencyEditDialog> self) -> QCoro::Task<> {
            if (self)
                co_await self->onSave();
        }(this);
    });

    auto *fields = new QWidget;
    auto *rows = new QVBoxLayout(fields);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(formRow(translate(QStringLiteral("名称")), name_));
    rows->addWidget(new DividerLine);
    rows->addWidget(formRow(translate(QStringLiteral("代码")), code_, !modify_));
    rows->addWidget(new DividerLine);
    rows->addWidget(formRow(translate(QStringLiteral("符号")), unit_));
    rows->addWidget(new DividerLine);
    rows->addWidget(formRow(translate(QStringLiteral("汇率")), rate_));
    column->addWidget(new ZyCard(fields));

    auto *buttons = new QHBoxLayout;
    ZyConfirmButtonOptions cancelLook;
    cancelLook.color = ZyContextExtensions::color12(nullptr);
    auto *cancel = new ZyConfirmButton(translate(QStringLiteral("取消")), [this] { closeZyDialog(this); }, cancelLook);
    cancel->setObjectName(QStringLiteral("CustomCurrencyCancel"));
    auto *save = new ZyConfirmButton(translate(QStringLiteral("保存")), [this] {
        [](QPointer<CustomCurrencyEditDialog> self) -> QCoro::Task<> {
            if (self)
                co_await self->onSave();
        }(this);
    });
    save->setObjectName(QStringLiteral("CustomCurrencySave"));
    save_ = save;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    refreshLogo();
}

// Each comma becomes a point: "1,5" gives 1.5, but "1,234.5" turns into "1.234.5", which is no
// number and gives none. The sign and size aren't judged here, and "inf" or "nan" come through as
// values; check() deals with those.
std::optional<double> CustomCurrencyEditDialog::readRate(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Static and free of widgets: it sees only the typed texts and stops at the first failure, so the
// user gets one message at a time.
std::optional<CustomCurrencyFieldError> CustomCurrencyEditDialog::check(const CustomCurrencyFields &fields,
                                                                        const QStringList &takenCodes)
{
    using Field = CustomCurrencyFieldError::Field;
    // The same trimming and upper-casing is done when the result is built, so the code tested is
    // the code handed back: " usd " becomes "USD" in both places.
    const QString code = fields.code.trimmed().toUpper();
    if (code.isEmpty())
        return CustomCurrencyFieldError {QStringLiteral("请输入币种代码"), Field::code};
    // Static, so the pattern is compiled on the first call only. "A" is too short and "US-D" has a
    // character outside the set; "MY_COIN1" passes.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9_]{2,12}$"));
    if (!pattern.match(code).hasMatch())
        return CustomCurrencyFieldError {QStringLiteral("币种代码仅支持2-12位字母、数字或下划线")};
    // Both sides are compared in upper case, so typing "usd" clashes with a taken "Usd".
    for (const QString &taken : takenCodes) {
        if (taken.toUpper() == code)
            return CustomCurrencyFieldError {QStringLiteral("币种代码已存在")};
    }
    if (fields.name.trimmed().isEmpty())
        return CustomCurrencyFieldError {QStringLiteral("请输入币种名称"), Field::name};
    if (fields.unit.trimmed().isEmpty())
        return CustomCurrencyFieldError {QStringLiteral("请输入币种符号"), Field::unit};
    const std::optional<double> rate = readRate(fields.rate);
    // The finite test isn't covered by the comparison: NaN <= 0 is false, so a typed "nan" would
    // otherwise pass.
    if (!rate || !std::isfinite(*rate) || *rate <= 0)
        return CustomCurrencyFieldError {QStringLiteral("请输入有效汇率"), Field::rate};
    return std::nullopt;
}

// Hands the logo view its text and, if there is one, its picture. It must run after each change of
// working_.icon or of the name.
void CustomCurrencyEditDialog::refreshLogo()
{
    ZyImageOptions options;
    options.width = 88;
    options.height = 88;
    const QString name = name_ ? name_->text().trimmed() : working_.name;
    options.text = name.isEmpty() ? translate(QStringLiteral("币")) : name;
    if (working_.icon.startsWith(kFilePrefix)) {
        // Our own icon file, shown inline: the image view opens no bare path.
        const QString path = working_.icon.mid(kFilePrefix.size());
        QFile file(path);
        // If the path isn't the one made here, isn't an own file or can't be opened, options.image
        // stays unset and only the text is handed on.
        if (path == madeIcon_ && OwnImageFiles::isOwn(path) && file.open(QIODevice::ReadOnly))
            options.image = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64());
    } else if (working_.icon.startsWith(QLatin1String("http://")) || working_.icon.startsWith(QLatin1String("https://"))) {
        options.image = working_.icon;
    }
    logo_->setOptions(options);
}

// Replacing an icon deletes the file of the previous one, so only the latest stays tracked. The
// comparison matters when the same path comes in twice: without it the file about to be shown
// would be deleted.
void CustomCurrencyEditDialog::useMadeIcon(const QString &path)
{
    if (!madeIcon_.isEmpty() && madeIcon_ != path)
        OwnImageFiles::removeOwn(madeIcon_);
    madeIcon_ = path;
    working_.icon = kFilePrefix + path;
    refreshLogo();
}

// Only the reference goes: madeIcon_ keeps its path, so a later useMadeIcon still removes that
// file. Saving with an empty icon also makes onSave delete an earlier remote logo.
void CustomCurrencyEditDialog::clearIcon()
{
    if (working_.icon.isEmpty())
        return;
    working_.icon.clear();
    refreshLogo();
}

QCoro::Task<> CustomCurrencyEditDialog::onImageTap()
{
    const QPointer<CustomCurrencyEditDialog> self(this);
    const std::optional<QString> picked = co_await pickerImage(this, squarePickerOptions({ImagePickerType::Album}));
    if (!self || !picked || picked->isEmpty())
        co_return;
    std::optional<QString> icon;
    try {
        // Compressing can throw; the optional then stays empty, the user sees the message and the
        // current logo is kept.
        icon = FileUtil::compressIcon(*picked);
    } catch (const AppException &error) {
        showToast(translate(error.message()));
    }
    // The picked file was only the source of the icon, so it goes whether or not compressing
    // worked.
    OwnImageFiles::removeOwn(*picked);
    if (self && icon)
        useMadeIcon(*icon);
}

QCoro::Task<> CustomCurrencyEditDialog::onSave()
{
    // The save button and Enter in the rate field both lead here. While an upload is awaited a
    // second call ends at once, so each exit that leaves the dialog open after this flag is set
    // must reset it, or saving would stay blocked.
    if (saving_)
        co_return;
    const CustomCurrencyFields fields {code_->text(), name_->text(), unit_->text(), rate_->text()};
    if (const std::optional<CustomCurrencyFieldError> error = check(fields, takenCodes_)) {
        showToast(translate(error->message));
        using Field = CustomCurrencyFieldError::Field;
        // Errors with Field::none give no target, and the focus stays where it is.
        QLineEdit *focus = error->focus == Field::code   ? code_
                           : error->focus == Field::name ? name_
                           : error->focus == Field::unit ? unit_
                           : error->focus == Field::rate ? rate_
                                                         : nullptr;
        if (focus)
            focus->setFocus();
        co_return;
    }
    const QPointer<CustomCurrencyEditDialog> self(this);
    saving_ = true;
    QString logo = working_.icon;
    if (logo.startsWith(kFilePrefix)) {
        const QString path = logo.mid(kFilePrefix.size());
        // Only the icon this dialog made goes to the server.
        if (path != madeIcon_ || !OwnImageFiles::isOwn(path)) {
            logo.clear();
        } else {
            LoadingGuard loading;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                loading.hide();
                saving_ = false;
                showToast(translate(QStringLiteral("图片处理失败")));
                co_return;
            }
            const QString address = co_await Apis::uploadImage(file.readAll(), QStringLiteral("currency"),
                                                                QStringLiteral("png"));
            // The loading mark is taken down before the dialog is looked at, so it goes even if
            // the dialog was destroyed during the upload. Past this point members may be touched
            // only if self still holds.
            loading.hide();
            if (!self)
                co_return;
            if (address.isEmpty()) {
                saving_ = false;
                showToast(translate(QStringLiteral("图片上传失败")));
                co_return;
            }
            // The local file goes only after the server has given an address. After a failed
            // upload it is still there, and another press on save sends it again.
            OwnImageFiles::removeOwn(path);
            madeIcon_.clear();
            logo = address;
            working_.icon = address;
        }
    }
    // The comparison is with the final logo: an unchanged address keeps its picture, a replaced or
    // cleared one has it deleted. A failed upload has already returned above, so it can't cost the
    // old logo. The deletion isn't awaited and doesn't delay closing.
    if (earlierRemoteLogo_ && *earlierRemoteLogo_ != logo) {
        QCoro::Task<> deleting = Apis::deleteImage(*earlierRemoteLogo_);
        Q_UNUSED(deleting);
    }
    CurrencyBean made;
    made.code = fields.code.trimmed().toUpper();
    made.id = working_.id;
    made.name = fields.name.trimmed();
    made.unit = fields.unit.trimmed();
    made.icon = logo;
    // Derived rather than typed: code "USD" gives the letter "U", and pinyin is simply the name.
    made.letter = made.code.left(1);
    made.pinyin = made.name;
    // check() accepted this very text, so readRate has a value to dereference.
    made.rate = *readRate(fields.rate);
    made.updateTime = Clock::nowMSecsSinceEpoch();
    result_ = CustomCurrencyEditResult {made, made.rate};
    saving_ = false;
    closeZyDialog(this, QVariant::fromValue(*result_));
}

QCoro::Task<std::optional<CustomCurrencyEditResult>> CustomCurrencyEditDialog::show(QStringList takenCodes,
                                                                                    std::optional<CurrencyBean> currency)
{
    QWidget *context = zyRootContext();
    if (!context)
        co_return std::nullopt;
    // Read before currency is moved into the dialog, as the title below still needs it.
    const bool modify = currency.has_value();
    auto *dialog = new CustomCurrencyEditDialog(std::move(takenCodes), std::move(currency));
    const QPointer<CustomCurrencyEditDialog> guard(dialog);
    ZyDialogOptions options;
    options.title = translate(modify ? QStringLiteral("编辑自定义币种") : QStringLiteral("添加自定义币种"));
    options.constraints = SizeLimits {400, 400, 0, 720};
    // The task is kept and awaited later: the dialog is already opening when the name field gets
    // the focus. The guard covers a dialog that was destroyed before that.
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, dialog, std::move(options));
    if (guard)
        guard->nameField()->setFocus();
    const std::optional<QVariant> answer = co_await shown;
    // Cancel closes without a value, so a missing answer or one of another type means nothing was
    // saved.
    if (!answer || !answer->canConvert<CustomCurrencyEditResult>())
        co_return std::nullopt;
    co_return answer->value<CustomCurrencyEditResult>();
}

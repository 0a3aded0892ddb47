/*
 * Lets the user type one attribute name and value, or start from a pair already stored on an item.
 * The constructor reads the history once and builds the chips, the two fields and the buttons from
 * it. A chip press goes through chooseHistory(), which fills the fields, and confirm() closes the
 * dialog with both texts. show() waits on that dialog and unpacks the result, so it and confirm()
 * must agree on a list of exactly two strings, name first. Nothing here writes to the database.
 */
#include "features/functions/item/asset_custom_field_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/item_form_rows.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// Reads the `extra` text of the assets that have one and leaves the parsing and counting to
// customFieldHistoryOf(). A failure is logged and gives an empty list, so the sheet still opens
// and simply has no chips.
QList<CustomFieldItem> AssetCustomFieldSheet::loadHistory()
{
    try {
        QStringList extras;
        // NULL and empty texts are dropped in the query, so what reaches the parser has content.
        for (const SqlRow &row : dbInstance().database().rawQuery(
                 QStringLiteral("SELECT extra FROM assets WHERE extra IS NOT NULL AND extra != ''")))
            if (const std::optional<QString> text = row.optText(QStringLiteral("extra")))
                extras << *text;
        return customFieldHistoryOf(extras);
    } catch (const std::exception &error) {
        logError(QStringLiteral("custom field history"), error);
        return {};
    }
}

AssetCustomFieldSheet::AssetCustomFieldSheet(const QString &name, const QString &value, QWidget *parent)
    : QWidget(parent)
    , history_(loadHistory())
{
    setObjectName(QStringLiteral("AssetCustomFieldSheet"));
    // The button callbacks hold this QPointer, which turns null when the sheet is destroyed, so a
    // late press does nothing.
    QPointer<AssetCustomFieldSheet> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *title = PageKit::text(translate(QStringLiteral("自定义属性")),
                                PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // With no history the caption and the chip strip are left out together, and the fields follow
    // the title directly.
    if (!history_.isEmpty()) {
        column->addWidget(PageKit::text(translate(QStringLiteral("常用属性")),
                                        PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54}));
        auto *chips = new QWidget;
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(6);
        for (const CustomFieldItem &entry : history_) {
            // The count is shown from two uses upwards: "Color" used three times reads "Color  3",
            // used once just "Color".
            const QString text
                = entry.count > 1 ? QStringLiteral("%1  %2").arg(entry.name).arg(entry.count) : entry.name;
            QLabel *face = PageKit::text(text, PageKit::TextLook {.size = 13});
            face->setObjectName(QStringLiteral("CustomFieldChipFace"));
            face->setFixedHeight(28);
            face->setStyleSheet(QStringLiteral(
                "#CustomFieldChipFace { background: rgba(128,128,128,45); border-radius: 8px; padding: 0 10px; }"));
            // `entry` is captured by value because the callback runs long after the loop and must
            // keep its own name and value.
            auto *chip = new ZyCupertinoButton(face, [self, entry] {
                if (self)
                    self->chooseHistory(entry);
            });
            chip->setObjectName(QStringLiteral("CustomFieldChip"));
            // The accessible name leaves the count out, so assistive tools announce the attribute
            // alone.
            chip->setAccessibleName(entry.name);
            chipRow->addWidget(chip);
        }
        chipRow->addStretch(1);
        auto *scroller = PageKit::scrollingBody(chips);
        // The strip must keep its natural width to scroll sideways instead of being squeezed into
        // the sheet. A scroll area that does not resize its widget leaves the sizing to us, hence
        // adjustSize() before the height is taken from the size hint.
        scroller->setWidgetResizable(false);
        chips->adjustSize();
        scroller->setFixedHeight(chips->sizeHint().height() + 4);
        scroller->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        column->addWidget(scroller);
    }
    // Builds one prefilled field and adds it to the column, so the order of the calls is the order
    // on screen. The hint doubles as the accessible name, since the field has no label of its own.
    const auto field = [&](const QString &text, const char *hint) {
        auto *edit = new QLineEdit(text);
        edit->setPlaceholderText(translate(QString::fromUtf8(hint)));
        edit->setAccessibleName(translate(QString::fromUtf8(hint)));
        edit->setMinimumHeight(40);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(128,128,128,28); border: none; "
                                           "border-radius: 10px; padding: 0 10px; }"));
        column->addWidget(edit);
        return edit;
    };
    name_ = field(name, "属性名");
    value_ = field(value, "属性值");
    name_->setObjectName(QStringLiteral("CustomFieldName"));
    value_->setObjectName(QStringLiteral("CustomFieldValue"));
    // Enter in the value field does the same as the confirm button and passes the same checks.
    connect(value_, &QLineEdit::returnPressed, this, [this] { confirm(); });
    auto *buttons = new QHBoxLayout;
    auto *cancel = new ZyCupertinoButton(
        PageKit::text(translate(QStringLiteral("取消")), PageKit::TextLook {.size = 15}), [self] {
            // Closing without a value is what makes show() complete with none.
            if (self)
                closeZyDialog(self);
        });
    auto *ok
        = new ZyCupertinoButton(PageKit::text(translate(QStringLiteral("确定")),
                                              PageKit::TextLook {.size = 15, .color = ZyContextExtensions::tintColor}),
                                [self] {
                                    if (self)
                                        self->confirm();
                                });
    ok->setObjectName(QStringLiteral("CustomFieldConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    column->addLayout(buttons);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// Completes with the confirmed pair, or with none for every other way the dialog ends.
QCoro::Task<std::optional<QPair<QString, QString>>> AssetCustomFieldSheet::show(QWidget *context, QString name,
                                                                                QString value)
{
    auto *sheet = new AssetCustomFieldSheet(name, value);
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, std::numeric_limits<double>::infinity()};
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    // Anything but two strings counts as no answer, which also keeps the at(0) and at(1) below
    // within range.
    if (!result || result->toStringList().size() != 2)
        co_return std::nullopt;
    const QStringList pair = result->toStringList();
    co_return QPair<QString, QString>(pair.at(0), pair.at(1));
}

// Replaces whatever was typed in both fields but does not confirm. Focus goes to the value, so it
// can be changed at once and accepted with Enter.
void AssetCustomFieldSheet::chooseHistory(const CustomFieldItem &entry)
{
    name_->setText(entry.name);
    value_->setText(entry.value);
    value_->setFocus();
}

// Both texts are required: if either is empty a toast appears and the sheet stays open with its
// input. Otherwise they are handed on as typed, without trimming.
void AssetCustomFieldSheet::confirm()
{
    if (name_->text().isEmpty() || value_->text().isEmpty()) {
        showToast(translate(QStringLiteral("请输入完整的信息")));
        return;
    }
    closeZyDialog(this, QVariant(QStringList {name_->text(), value_->text()}));
}

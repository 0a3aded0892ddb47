/*
 * Builds the rows, remark box and frame of the asset editors and carries out their saves. A page
 * makes its column with `body`, fills it with rows it also registers in `Titled`, and closes it
 * with `mountFrame`, which wires two buttons to one save function. That save can send pictures
 * with `sendPhotos` and then store the record with `writeAsset`; both report failure as false
 * after showing a toast, so the caller can stop there.
 */
#include "features/functions/item/item_form_rows.h"

#include "app/zy_context_extensions.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/editor_leave.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ItemFormRows {

QWidget *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &subtitle)
{
    MyListTileOptions options;
    options.title = title;
    options.subtitle = subtitle;
    options.trailing = trailing;
    options.onTap = std::move(onTap);
    // Asks `options.onTap`, as the parameter was moved from just above. A row with an empty tap
    // function therefore shows no arrow.
    options.showArrow = bool(options.onTap);
    options.color = QColor(Qt::transparent);
    auto *tile = new MyListTile(options);
    tile->setObjectName(QStringLiteral("ItemFormRow"));
    tile->setAccessibleName(title);
    return tile;
}

QCoro::Task<std::optional<int>> chooseBillLink(QWidget *context, bool linked)
{
    const auto entry = [](const char *title, int value) {
        return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))},
                            {QStringLiteral("value"), value}};
    };
    QVariantList entries;
    if (linked)
        entries << entry("查看账单", 4);
    entries << entry("新建账单", 1) << entry("选择已有账单", 2) << entry("取消关联", 3);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("关联账单")), entries);
    // A dismissed sheet stays distinct from choice 3, which removes the link, so callers must not
    // treat the two alike.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toInt();
}

QWidget *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,40);"));
    return line;
}

QLabel *linkedBill(std::optional<qint64> rid, const ThemeColor &color,
                   std::unique_ptr<WatchedQuery<std::optional<BillBean>>> &query, const QString &logWhat)
{
    QLabel *linked = PageKit::text(QString(), PageKit::TextLook {.size = 15, .color = color});
    // A missing id, 0 and negative ids all count as no bill, and the empty label is returned
    // without starting a query.
    if (rid.value_or(0) < 1)
        return linked;
    try {
        // The caller owns the query through this reference and must keep it for as long as the
        // label should follow the bill.
        query = BillController::instance().billOfAsStream(*rid);
        // The query can outlive the label when rows are rebuilt, so the callback checks a guarded
        // pointer before writing to it.
        QPointer<QLabel> target(linked);
        query->listen(linked, [target](const std::optional<BillBean> &bill) {
            if (target)
                target->setText(bill ? translate(QStringLiteral("已关联")) : QString());
        });
    } catch (const std::exception &error) {
        logError(logWhat, error);
    }
    return linked;
}

QPlainTextEdit *remarkField(const QString &text, const QString &objectName, std::optional<int> pixelSize)
{
    auto *remark = new QPlainTextEdit(text);
    remark->setObjectName(objectName);
    remark->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    remark->setAccessibleName(translate(QStringLiteral("备注")));
    if (pixelSize)
        remark->setFont(styledFont(remark->font(), *pixelSize));
    // Room for three lines plus 16 pixels: a line spacing of 20 gives 3 * 20 + 16 = 76. The font
    // must be set before this, or the height would fit the old size.
    remark->setFixedHeight(QFontMetrics(remark->font()).lineSpacing() * 3 + 16);
    // Tab moves on to the next field instead of putting a tab character into the text.
    remark->setTabChangesFocus(true);
    remark->setFrameShape(QFrame::NoFrame);
    remark->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    return remark;
}

QStringList Titled::titles() const
{
    QStringList titles;
    for (const auto &[title, row] : rows_)
        titles << title;
    return titles;
}

QWidget *Titled::named(const QString &title) const
{
    // The list holds plain pointers, so the owner has to clear it when it deletes the rows; the
    // null check does not notice a deleted widget.
    for (const auto &[name, row] : rows_)
        if (name == title && row)
            return row;
    return nullptr;
}

QString Titled::value(const QString &title) const
{
    QWidget *row = named(title);
    if (!row)
        return QString();
    QStringList texts;
    // Searches nested children too. A row titled "价格" with the labels "价格", "12" and "元" reads as
    // "12 元"; a label whose text equals the title is left out wherever it stands.
    for (const QLabel *shown : row->findChildren<QLabel *>())
        if (shown->text() != title && !shown->text().isEmpty())
            texts << shown->text();
    return texts.join(QLatin1Char(' '));
}

QString Titled::focused() const
{
    // Looks at the row widget itself, so focus inside a child field of the row is not reported.
    for (const auto &[title, row] : rows_)
        if (row && row->hasFocus())
            return title;
    return QString();
}

void Titled::refocus(const QString &title) const
{
    if (title.isEmpty())
        return;
    // Looks the row up again by title, because the widget that had the focus may have been
    // replaced. Nothing happens if the title is no longer shown.
    if (QWidget *row = named(title))
        row->setFocus();
}

QCoro::Task<bool> sendPhotos(BillImageMixin &images, std::optional<QString> &photos, QStringList paths,
                             std::optional<QStringList> initial, QString tag)
{
    try {
        // `photos` is assigned after the upload has finished, so a failed upload leaves its former
        // value. Exceptions other than `AppException` pass on to whoever awaits the task.
        photos = co_await images.uploadImages(std::move(paths), std::move(initial), std::nullopt, std::move(tag));
    } catch (const AppException &error) {
        showToast(translate(error.message()));
        co_return false;
    }
    co_return true;
}

bool writeAsset(AssetBean &record, const QString &what, const std::function<void()> &alongside)
{
    try {
        const AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
        // `alongside` runs after the record is written, so it can already use the id of a new
        // record. An exception from it leaves the transaction as a failure of the whole save and
        // ends in the catch below.
        dbInstance().database().transaction([&] {
            if (!record.aid)
                record.aid = dao.insertFn(record);
            else
                dao.updateFn(record);
            if (alongside)
                alongside();
        });
    } catch (const std::exception &error) {
        logError(what, error);
        showToast(translate(QStringLiteral("保存失败")));
        return false;
    }
    return true;
}

} // namespace ItemFormRows

AssetEditorPage::AssetEditorPage(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
{
}

void AssetEditorPage::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves without saving.
    if (event->key() == Qt::Key_Escape && close_) {
        // The event is not touched after this call, which may take the page down. Without a close
        // function Escape goes to the base class, which lets it travel on to the parent.
        close_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AssetEditorPage::mousePressEvent(QMouseEvent *event)
{
    clearFieldFocus({name_, remark_});
    QWidget::mousePressEvent(event);
}

std::function<void()> AssetEditorPage::backAction()
{
    // The button may fire after the page is gone, so the action holds a guarded pointer and then
    // does nothing.
    return [self = QPointer<AssetEditorPage>(this)] {
        if (self && self->close_)
            self->close_();
    };
}

void AssetEditorPage::mountFrame(QWidget *body, QVBoxLayout *column, bool inDialog, bool modify, const Frame &frame,
                                 const std::function<void()> &save)
{
    // Call this once, after the cards have been added: the confirm button goes below whatever the
    // column holds by now.
    column->addSpacing(20);
    auto *confirm = new ZyConfirmButton(translate(modify ? QStringLiteral("保 存") : QStringLiteral("添 加")), save);
    confirm->setObjectName(frame.stem + QStringLiteral("Confirm"));
    column->addWidget(confirm, 0, Qt::AlignHCenter);
    column->addSpacing(frame.tail);
    column->addStretch(1);

    auto *title = PageKit::text(frame.title, PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    auto *action = new ZyTextButton(PageKit::text(frame.action, PageKit::TextLook {.size = 15}), save);
    action->setObjectName(frame.stem + QStringLiteral("SaveAction"));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = inDialog;
    scaffold.title = title;
    scaffold.actions = {action};
    scaffold.onBack = backAction();
    // This becomes the page's own layout, and a widget accepts just one, so a second call would
    // not lay the page out again.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(PageKit::scrollingBody(body), scaffold));
}

QWidget *AssetEditorPage::body(bool inDialog, QVBoxLayout *&column)
{
    auto *body = new QWidget;
    column = new QVBoxLayout(body);
    // The side margins come to 8 on a page and 8 + 8 = 16 in a dialog.
    const int side = inDialog ? 8 : 0;
    column->setContentsMargins(8 + side, 8, 8 + side, 0);
    column->setSpacing(10);
    return body;
}

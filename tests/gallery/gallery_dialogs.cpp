// Dialogs over a small window: each form and size rule of the modal dialog,
// the standard dialogs and the bottom sheet, as they stand once opened.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/important_reminder_dialog.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/my_list_tile.h"
#include "widgets/text_controller.h"
#include "widgets/zy_bottom_sheet.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

// Dialog contents wrap at the width the dialog gives them.
QLabel *wrappedLabel(const QString &value, int size = 14)
{
    QLabel *label = galleryLabel(value, size);
    // With wrapping on, the label's height follows from its width, so long texts grow downwards
    // instead of widening the dialog.
    label->setWordWrap(true);
    return label;
}

// Rows of a form; `fill` lets them sit at the top of a page that is higher.
QWidget *formRows(const QList<QPair<QString, QString>> &entries, bool expanding = true, bool fill = false)
{
    // Each entry becomes one tile with the title on the left and the value as its trailing widget.
    // The column has no parent yet; the dialog it is handed to takes it over.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    for (const auto &[title, value] : entries) {
        MyListTile::Options row;
        row.title = title;
        // A fresh label for each row, since a widget can sit in one place only.
        row.trailing = wrappedLabel(value);
        layout->addWidget(new MyListTile(row));
    }
    // The stretch takes up the spare height; without it a tall page would spread the rows apart.
    if (fill)
        layout->addStretch();
    // Expanding asks for all the width on offer. Callers that pass false keep the default policy
    // and so the form's preferred width.
    if (expanding)
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return column;
}

// Registers the window pairs in the order they appear here. Each lambda must open its dialogs
// before it returns: galleryWindowWith sets the overlay host only around that call, and the
// dialogs that are given no window depend on it. Afterwards it settles every open route, and
// leaveOpen drops the tasks without waiting for an answer.
const bool dialogsRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Title bar: default rule and fixed400x70"),
        QStringLiteral("title, close button, one action"),
        [](QWidget *window) {
            ZyDialogOptions options;
            options.title = QStringLiteral("编辑账户");
            // The action does nothing when pressed; it is there to show its place in the title
            // bar.
            options.actions = {new ZyAppbarTextButton(wrappedLabel(QStringLiteral("保存"), 15), [] {})};
            leaveOpen(showZyDialog(window,
                                   formRows({{QStringLiteral("名称"), QStringLiteral("现金")},
                                             {QStringLiteral("余额"), QStringLiteral("1,200.00")},
                                             {QStringLiteral("币种"), QStringLiteral("CNY")}}),
                                   options));
        },
        QStringLiteral("fixed400x70 with short content"),
        [](QWidget *window) {
            ZyDialogOptions options;
            options.title = QStringLiteral("选择周期");
            // A single row that does not expand, so the size in the picture comes from the
            // constraint type and not from the content.
            options.constraintsType = ZyDialogConstraintsType::fixed400x70;
            leaveOpen(
                showZyDialog(window, formRows({{QStringLiteral("每月"), QStringLiteral("1 日")}}, false), options));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Bare box and full-window page"),
        QStringLiteral("bare box, corners 10"),
        [](QWidget *window) {
            ZyDialogOptions options;
            options.showHeader = false;
            auto *content = wrappedLabel(QStringLiteral("没有标题栏的对话框：内容直接贴着圆角为 10 的框。"), 15);
            // With no title bar and no inset from the dialog, the label's own margins keep the
            // text off the rounded edges.
            content->setContentsMargins(20, 20, 20, 20);
            leaveOpen(showZyDialog(window, content, options));
        },
        QStringLiteral("fullscreen with its title bar"),
        [](QWidget *window) {
            ZyDialogOptions options;
            // The form below is passed fill as true, so its three rows stay at the top of the
            // full-height page.
            options.fullscreen = true;
            options.title = QStringLiteral("账单详情");
            leaveOpen(showZyDialog(window,
                                   formRows({{QStringLiteral("金额"), QStringLiteral("-36.50")},
                                             {QStringLiteral("分类"), QStringLiteral("餐饮")},
                                             {QStringLiteral("账户"), QStringLiteral("现金")}},
                                            true, true),
                                   options));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Alert and tip"),
        QStringLiteral("alert with tip line and countdown switch"),
        [](QWidget *) {
            // Shows the optional parts together: the tip line under the message and a confirm
            // button that counts down from 5 seconds.
            AlertDialogOptions options;
            options.tipText = QStringLiteral("账本中的账单会一并删除");
            options.confirmSeconds = 5;
            options.dialogKey = QStringLiteral("gallery_alert_countdown");
            leaveOpen(
                showAlertDialog(QStringLiteral("删除账本"), QStringLiteral("删除后无法恢复，确定删除吗？"), options));
        },
        QStringLiteral("tip with the service button"),
        [](QWidget *) {
            TipDialogOptions options;
            options.showService = true;
            leaveOpen(showTipDialog(QStringLiteral("提示"), QStringLiteral("缺少访问存储权限，请前往设置开启后重试"),
                                    options));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Alert with tick box and action sheet"),
        QStringLiteral("alert with tick box, confirm button focused"),
        [](QWidget *window) {
            // The dialog comes first, because its confirm button is then looked up by object name
            // among the window's children. If no such button is found, the sample simply appears
            // without the focus mark.
            leaveOpen(showAlertCheckDialog(QStringLiteral("删除分类"), QStringLiteral("确定删除该分类吗？"),
                                           QStringLiteral("同时删除该分类下的账单")));
            // The confirm button as the keyboard shows it.
            if (auto *confirm = window->findChild<ZyTapSurface *>(QStringLiteral("DialogConfirmButton")))
                confirm->showFocusedForPreview();
        },
        QStringLiteral("action sheet"),
        [](QWidget *window) {
            // Entries can be plain strings or a map that adds a colour, a tip and a value. The
            // value 2 is this entry's own index, counted from zero after the two strings.
            const QVariantMap destructive {{QStringLiteral("title"), QStringLiteral("删除")},
                                           {QStringLiteral("color"), AppTheme::googleRed()},
                                           {QStringLiteral("tip"), QStringLiteral("删除后不可恢复")},
                                           {QStringLiteral("value"), 2}};
            leaveOpen(showActionSheetDialog(window, QStringLiteral("更多操作"),
                                            {QStringLiteral("编辑"), QStringLiteral("复制"), destructive}));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Yes/no setting and bottom sheet"), QStringLiteral("bool dialog"),
        [](QWidget *) { leaveOpen(showBoolDialog(QStringLiteral("隐藏金额"), true)); },
        QStringLiteral("bottom sheet, at most 70 % high"),
        [](QWidget *) {
            // The sheet builds its content through this function. By the caption it may take 70 %
            // of the window's 480 px, which is 336 px.
            leaveOpen(showZyBottomSheet([](QWidget *) -> QWidget * {
                return formRows({{QStringLiteral("人民币"), QStringLiteral("CNY")},
                                 {QStringLiteral("美元"), QStringLiteral("USD")},
                                 {QStringLiteral("欧元"), QStringLiteral("EUR")},
                                 {QStringLiteral("日元"), QStringLiteral("JPY")},
                                 {QStringLiteral("英镑"), QStringLiteral("GBP")}});
            }));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Common dialog and two stacked dialogs"),
        QStringLiteral("common dialog"),
        [](QWidget *window) {
            // The sheet brings its own background: it fills itself with the pop-up colour, and
            // fill keeps the two rows at the top.
            QWidget *sheet = formRows(
                {{QStringLiteral("标签"), QStringLiteral("旅行")}, {QStringLiteral("成员"), QStringLiteral("自己")}},
                true, true);
            sheet->setContentsMargins(0, 12, 0, 0);
            sheet->setAutoFillBackground(true);
            QPalette palette = sheet->palette();
            // Asked for without a widget, as the sheet is not inside any window yet.
            palette.setColor(QPalette::Window, ZyContextExtensions::popupBackgroundColor(nullptr));
            sheet->setPalette(palette);
            leaveOpen(showCommonDialog(sheet, window));
        },
        QStringLiteral("a confirmation over a dialog"),
        [](QWidget *window) {
            ZyDialogOptions options;
            options.title = QStringLiteral("编辑分类");
            // The order makes the stack: the dialog opened second lies on top. Both are settled
            // afterwards, since galleryWindowWith goes through all routes and not just the
            // topmost.
            leaveOpen(showZyDialog(window, formRows({{QStringLiteral("名称"), QStringLiteral("餐饮")}}), options));
            leaveOpen(showAlertDialog(QStringLiteral("放弃修改？"), QStringLiteral("修改尚未保存")));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Text-field dialog"), QStringLiteral("one line, expand button"),
        [](QWidget *) {
            // The default text fills the single line, and the expand button is switched on beside
            // it.
            TextFieldDialogOptions options;
            options.defaultText = QStringLiteral("午餐");
            options.showExpandButton = true;
            leaveOpen(showTextFieldDialog(QStringLiteral("备注"), QStringLiteral("点击输入备注..."), options));
        },
        QStringLiteral("three lines, empty with its placeholder"),
        [](QWidget *) {
            // No default text is set, so the placeholder shows in the three-line field.
            TextFieldDialogOptions options;
            options.maxLines = 3;
            leaveOpen(showTextFieldDialog(QStringLiteral("重命名"), QStringLiteral("请输入名称"), options));
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Retype-to-confirm and reorder"),
        QStringLiteral("retype-to-confirm, half typed"),
        [](QWidget *window) {
            leaveOpen(ImportantReminderDialog::show(QStringLiteral("注销后，账号中的所有数据将被永久删除且无法恢复。"),
                                                    QStringLiteral("我确认注销账号"), QStringLiteral("注销账号")));
            // The dialog's view exists only once show has been called. The text set is the first
            // three of the phrase's seven characters, so the two do not match yet.
            if (auto *view = window->findChild<ImportantReminderDialog *>())
                view->controller()->setText(QStringLiteral("我确认"));
        },
        QStringLiteral("reorder, the second row lifted"),
        [](QWidget *window) {
            // Four names, so the lifted row has neighbours both above and below it.
            const QStringList books {QStringLiteral("日常账本"), QStringLiteral("旅行"), QStringLiteral("装修"),
                                     QStringLiteral("宝宝")};
            leaveOpen(ReorderDialog<QString>::show(
                window, books, [](QWidget *, const QString &name, int) { return wrappedLabel(name, 15); }));
            // Rows count from zero: index 1 is the second book, 旅行.
            if (auto *list = window->findChild<ReorderListView *>())
                list->rowAt(1)->setLifted(true);
        });
    addGalleryWindowPair(
        QStringLiteral("dialogs"), QStringLiteral("Large remark editor"), QStringLiteral("empty, with its hint"),
        [](QWidget *window) {
            leaveOpen(FullscreenInputDialog::show(window, QString(), QStringLiteral("点击输入备注...")));
        },
        QStringLiteral("with a remark"),
        [](QWidget *window) {
            // The line break in the remark makes the editor show more than one line.
            leaveOpen(FullscreenInputDialog::show(window, QStringLiteral("周末和朋友聚餐，AA 制。\n下次记得带优惠券。"),
                                                  QStringLiteral("点击输入备注...")));
        });
    return true;
}();

} // namespace

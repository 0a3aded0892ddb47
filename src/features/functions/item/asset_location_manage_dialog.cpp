/*
 * Shows the stored locations level by level, lets the user rename places, and writes all the
 * renames together at the end. `renaming_` holds the position in the tree and the edited names,
 * and refresh() redraws the panel from it after each step or accepted rename. renameNode() changes
 * that state alone; finish() is where the store is written. The dialog then closes with the
 * applied renames, which show() passes to its caller.
 */
#include "features/functions/item/asset_location_manage_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/item/asset_location_rows.h"
#include "features/functions/item/asset_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/tip_view.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Lets a QVariant carry the renames from finish() to show().
Q_DECLARE_METATYPE(LocationRenames)

int AssetLocationManageDialog::listHeight(int windowHeight)
{
    // Takes 42 percent of the window height within fixed bounds: 800 gives 336, while 400 is
    // raised to 220 and 1200 is held at 420.
    return std::clamp(int(windowHeight * 0.42), 220, 420);
}

AssetLocationManageDialog::AssetLocationManageDialog(const QStringList &locations, int windowHeight, QWidget *parent)
    : QWidget(parent)
    , renaming_(locations)
{
    setObjectName(QStringLiteral("AssetLocationManageDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(PageKit::text(translate(QStringLiteral("位置管理")),
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignLeft,
                                                       .wrap = true}),
                      1);
    // The button and panel callbacks share this guard, which becomes null once the dialog is
    // destroyed.
    QPointer<AssetLocationManageDialog> self(this);
    done_ = new ZyCupertinoButton(new QLabel(translate(QStringLiteral("完成"))), [self] {
        if (self)
            self->finish();
    });
    done_->setObjectName(QStringLiteral("LocationManageDone"));
    header->addWidget(done_);
    column->addLayout(header);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("asset_location_manage_level_tip");
    column->addWidget(new TipView(
        translate(QStringLiteral("与选择存储位置相同：按层级进入文件夹，在每一层列表中重命名同级节点。")), tip));

    panel_ = new LocationLevelPanel(int(AppIcon::edit), 160);
    QScrollArea *scroll = PageKit::scrollingBody(panel_, PageKit::Sideways::scrolled);
    column->addWidget(scroll);
    // Room the dialog is given beyond its parts goes below them.
    column->addStretch(1);
    // The panel only reports presses. Each callback moves the walk or starts a rename, and the
    // screen changes when refresh() runs afterwards.
    panel_->onChip = [self](int index) {
        if (!self)
            return;
        self->renaming_.walk().goTo(index);
        self->refresh();
    };
    panel_->onRow = [self](const HierarchyNodePtr &node) {
        // The view is rebuilt only if open() reports success; going up below follows the same
        // rule.
        if (self && self->renaming_.walk().open(node))
            self->refresh();
    };
    panel_->onLink = [self](const HierarchyNodePtr &node) {
        // The node is named by its stored path, which stays its key even after its shown name has
        // been edited.
        if (self)
            self->renameNode(node->path);
    };
    panel_->onUp = [self] {
        if (self && self->renaming_.walk().up())
            self->refresh();
    };
    setDialogCardBody(this, body, 16);
    // As tall as its parts, not as the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    refresh();
    // The list box follows the window's height.
    scroll->setFixedHeight(listHeight(windowHeight));
    scroll->setObjectName(QStringLiteral("LocationManageList"));
}

// Rebuilds the chips and rows in full from the walk, so it must follow every change of position or
// name. The labels come from `renaming_` and not from the nodes, because the tree itself is built
// from the stored paths.
void AssetLocationManageDialog::refresh()
{
    LocationLevelWalk &walk = renaming_.walk();
    const bool any = !walk.roots().isEmpty();
    panel_->setPathCardVisible(any);
    QStringList labels;
    for (const QString &entry : walk.breadcrumb())
        labels.append(renaming_.displayNameOf(entry));
    panel_->setChips(labels);
    QList<LocationLevelPanel::Row> rows;
    // With no locations at all the path card is hidden and the panel gets an empty row list.
    if (any) {
        for (const HierarchyNodePtr &node : walk.level())
            rows.append({node, renaming_.displayName(*node), false, translate(QStringLiteral("重命名"))});
    }
    panel_->setRows(rows);
}

// Prompts with the current name and does nothing if `renaming_` has none for the path. A cancelled
// prompt changes nothing; a refused name brings a toast and leaves the view as it was.
QCoro::Task<> AssetLocationManageDialog::renameNode(const QString &path)
{
    const std::optional<QString> current = renaming_.currentName(path);
    if (!current)
        co_return;
    QPointer<AssetLocationManageDialog> self(this);
    TextFieldDialogOptions options;
    options.defaultText = *current;
    const std::optional<QString> answer = co_await showTextFieldDialog(
        translate(QStringLiteral("重命名位置")), translate(QStringLiteral("请输入位置名称")), options);
    // The dialog may be destroyed while the prompt is open, so `self` has to be tested before any
    // member is used.
    if (!self || !answer)
        co_return;
    if (const std::optional<QString> refused = renaming_.rename(path, *answer)) {
        showToast(translate(*refused));
        co_return;
    }
    refresh();
}

// Checks the names, stores the changes and closes, in that order. A refusal or a failed write
// shows a toast and leaves the dialog open with its edits.
void AssetLocationManageDialog::finish()
{
    // A second press while one runs would rewrite rows the first has moved.
    if (finishing_)
        return;
    if (const std::optional<QString> refused = renaming_.finishRefusal()) {
        showToast(translate(*refused));
        return;
    }
    const LocationRenames renames = renaming_.renames();
    // With nothing renamed the store is not called, and the dialog closes with an empty list.
    if (!renames.isEmpty()) {
        finishing_ = true;
        try {
            AssetValueStore::applyLocationRenames(renames);
        } catch (const std::exception &error) {
            // Cleared on failure so that the button works again for another try. After a success
            // it stays set, as the dialog is closing.
            finishing_ = false;
            logError(QStringLiteral("AssetLocationManageDialog: renaming locations"), error);
            showToast(translate(QStringLiteral("保存失败")));
            return;
        }
    }
    closeZyDialog(this, QVariant::fromValue(renames));
}

// An empty list means finished without changes, while none means the dialog was dismissed, so
// callers can tell the two apart.
QCoro::Task<std::optional<LocationRenames>> AssetLocationManageDialog::show(QWidget *context,
                                                                            const QStringList &locations)
{
    // The list height is fixed at construction from the window's height then, with 800 standing in
    // when there is no context or window.
    auto *dialog
        = new AssetLocationManageDialog(locations, context && context->window() ? context->window()->height() : 800);
    ZyDialogOptions options = cardDialogOptions(kWidth);
    // The dialog draws its own header with the title and the done button.
    options.showHeader = false;
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    if (!answer || !answer->canConvert<LocationRenames>())
        co_return std::nullopt;
    co_return answer->value<LocationRenames>();
}

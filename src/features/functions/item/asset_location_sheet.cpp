/*
 * Runs the two dialogs that answer with a storage location: one picks from the tree of known
 * places, the other takes a typed path. The sheet keeps its state in a LocationChoice; taps and
 * keys from the panel change that state, and refresh() then redraws chips and rows from it. A
 * dialog ends through closeZyDialog, whose value openView turns into a path, an empty text for "no
 * location", or none. The sheet can open the manage dialog and the typing dialog on top of itself,
 * so its coroutines check that it still exists after each wait.
 */
#include "features/functions/item/asset_location_sheet.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/item/asset_location_manage_dialog.h"
#include "features/functions/item/asset_location_rows.h"
#include "features/functions/item/asset_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

// A filled button has white content on `color`; the other kind has content in `color` on a pale,
// mostly transparent shade of it. The text stays available as the accessible name because the
// button itself only holds a composed widget.
ZyCupertinoButton *labelledButton(AppIcon icon, const QString &text, const QColor &color, bool filled,
                                  std::function<void()> onTap)
{
    auto *body = new QWidget;
    auto *line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // This stretch and the one after the label share the spare width, which keeps icon and text
    // together in the middle.
    line->addStretch(1);
    line->addWidget(new ZyIconView(icon, 18, filled ? QColor(Qt::white) : color));
    auto *label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, filled ? QColor(Qt::white) : color);
    label->setPalette(palette);
    line->addWidget(label);
    line->addStretch(1);
    ZyCupertinoButtonOptions options;
    options.padding = QMargins(12, 10, 12, 10);
    options.color = filled ? color : color.lighter(185);
    if (!filled)
        options.color->setAlpha(60);
    auto *button = new ZyCupertinoButton(body, std::move(onTap), options);
    button->setAccessibleName(text);
    return button;
}

ZyDialogOptions sheetDialogOptions(const QWidget *context)
{
    ZyDialogOptions options = cardDialogOptions(AssetLocationSheet::kWidth);
    options.showHeader = false;
    // Without a context the window counts as 800 high, which gives a limit of 640; a window of
    // 1000 gives 800.
    const double windowHeight = context && context->window() ? context->window()->height() : 800;
    options.constraints = SizeLimits {0, double(AssetLocationSheet::kWidth), 0, windowHeight * 0.8};
    return options;
}

// Both forms open as the modal dialog: the nested navigator's page form
// cannot hand a value back yet.
QCoro::Task<std::optional<QString>> openView(QWidget *context, bool useZyDialog, std::function<QWidget *()> build)
{
    // The builder runs once, when the dialog is about to be shown.
    Q_UNUSED(useZyDialog);
    const std::optional<QVariant> answer = co_await showZyDialog(context, build(), sheetDialogOptions(context));
    // None and an invalid value both mean dismissed. A variant holding an empty string is still
    // valid, so the reset button's answer passes this test and comes out as an empty text,
    // distinct from none.
    if (!answer || !answer->isValid())
        co_return std::nullopt;
    co_return answer->toString();
}

} // namespace

// Builds the widgets once; what changes later is redrawn by refresh(). With onlySelect the custom
// button is not created, so customButton() then returns null.
AssetLocationSheet::AssetLocationSheet(const QStringList &locations, const std::optional<QString> &currentPath,
                                       bool onlySelect, QWidget *parent)
    : QWidget(parent)
    , choice_(locations, currentPath)
{
    setObjectName(QStringLiteral("AssetLocationSheet"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    // The callbacks hold this guarded pointer instead of `this`, so a call that comes after the
    // sheet is gone does nothing.
    QPointer<AssetLocationSheet> self(this);

    auto *header = new QHBoxLayout;
    // The void return type drops the task that manage() returns: the tap does not wait for the
    // dialog, and the coroutine carries on by itself. The custom button below does the same with
    // typeLocation().
    manage_ = new ZyCupertinoButton(new ZyIconView(AppIcon::edit, 22, ZyContextExtensions::color87),
                                    [self]() -> void {
                                        if (self)
                                            self->manage();
                                    },
                                    {QMargins(4, 4, 4, 4)});
    manage_->setAccessibleName(translate(QStringLiteral("位置管理")));
    manage_->setObjectName(QStringLiteral("LocationManage"));
    header->addWidget(manage_);
    header->addWidget(PageKit::text(translate(QStringLiteral("选择存储位置")),
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignHCenter,
                                                       .wrap = true}),
                      1);
    // Closes with an empty text, which callers of show() receive as "no location". Closing without
    // a value would read as dismissed.
    reset_ = new ZyCupertinoButton(new QLabel(translate(QStringLiteral("重置"))), [self] {
        if (self)
            closeZyDialog(self, QString());
    });
    reset_->setObjectName(QStringLiteral("LocationReset"));
    header->addWidget(reset_);
    column->addLayout(header);

    panel_ = new LocationLevelPanel(int(AppIcon::place), 200);
    QScrollArea *scroll = PageKit::scrollingBody(panel_, PageKit::Sideways::scrolled);
    // Keeps room for several rows, so the sheet does not shrink to nothing on a level with one
    // short row.
    scroll->setMinimumHeight(280);
    column->addWidget(scroll, 1);
    // Each handler changes the choice first and redraws afterwards, since refresh() reads
    // everything from choice_.
    panel_->onChip = [self](int index) {
        if (!self)
            return;
        self->choice_.walk().goTo(index);
        self->refresh();
    };
    panel_->onRow = [self](const HierarchyNodePtr &node) {
        if (!self)
            return;
        // Depending on the node this opens a level or selects a leaf, so chips and check marks may
        // both change.
        self->choice_.tap(node);
        self->refresh();
    };
    panel_->onUp = [self] {
        // up() returns false at the top level, where nothing has changed and no redraw is needed.
        if (self && self->choice_.walk().up())
            self->refresh();
    };

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    const QColor tint = ZyContextExtensions::tintColor(this);
    if (!onlySelect) {
        custom_ = labelledButton(AppIcon::add, translate(QStringLiteral("自定义位置")), tint, false,
                                 [self]() -> void {
                                     if (self)
                                         self->typeLocation();
                                 });
        custom_->setObjectName(QStringLiteral("LocationCustom"));
        actions->addWidget(custom_, 1);
    }
    confirm_ = labelledButton(AppIcon::check, translate(QStringLiteral("确认选择")), tint, true, [self] {
        if (!self)
            return;
        // When nothing was chosen, the sheet closes without a value and show() completes with
        // none, not with an empty text.
        const std::optional<QString> chosen = self->choice_.confirmed();
        closeZyDialog(self, chosen ? std::optional<QVariant>(*chosen) : std::nullopt);
    });
    confirm_->setObjectName(QStringLiteral("LocationConfirm"));
    actions->addWidget(confirm_, 1);
    column->addLayout(actions);
    setDialogCardBody(this, body, 16);
    // The first fill needs panel_ and choice_ in place, and opens on the level that lists the
    // current path if that path is known.
    refresh();
}

// Redraws the panel from choice_ and changes no state, so it can be called after any step.
void AssetLocationSheet::refresh()
{
    const LocationLevelWalk &walk = choice_.walk();
    QStringList labels;
    // Breadcrumb entries are full paths, and a chip shows the last piece: A/B gives B. Without a
    // slash lastIndexOf returns -1, so the text is taken from 0 and stays whole.
    for (const QString &entry : walk.breadcrumb())
        labels.append(entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1));
    panel_->setChips(labels);
    QList<LocationLevelPanel::Row> rows;
    // The selection is tested for a value before it is compared, as there may be none. The empty
    // link text leaves out the rename link.
    for (const HierarchyNodePtr &node : walk.level())
        rows.append({node, node->name, choice_.selected() && node->path == *choice_.selected(), QString()});
    panel_->setRows(rows);
}

// Opens the rename dialog over the sheet and then carries the current choice over to the new
// names. The sheet stays open whatever the outcome.
QCoro::Task<> AssetLocationSheet::manage()
{
    QPointer<AssetLocationSheet> self(this);
    const std::optional<LocationRenames> renames = co_await AssetLocationManageDialog::show(this, choice_.locations());
    // The sheet may have been closed during the wait, so `self` is tested before any member is
    // touched. A dismissed dialog or an empty set of renames leaves the choice as it was.
    if (!self || !renames || renames->isEmpty())
        co_return;
    try {
        // The list is read again because the paths held in choice_ predate the renames. This
        // happens before choice_ is changed, so an exception here leaves the old state complete.
        const QStringList fresh = AssetValueStore::knownLocations();
        if (!self)
            co_return;
        choice_.followRenames(fresh, *renames);
        refresh();
    } catch (const std::exception &) {
        // The rows are rewritten already; the sheet keeps what it showed.
    }
}

// Starts from the level now shown: customBase() ends with "/", which makes the typing dialog treat
// it as a base and not as text to edit.
QCoro::Task<> AssetLocationSheet::typeLocation()
{
    QPointer<AssetLocationSheet> self(this);
    const std::optional<QString> typed = co_await showCustomLocationDialog(this, choice_.customBase());
    // A cancelled dialog or a blank answer returns to the sheet, which stays open for another try.
    if (!self || !typed || typed->trimmed().isEmpty())
        co_return;
    // The typed path is the answer of the sheet as well, so one confirmation closes both dialogs.
    closeZyDialog(self, *typed);
}

QCoro::Task<std::optional<QString>> AssetLocationSheet::show(QWidget *context, Options options)
{
    const QStringList locations = AssetValueStore::knownLocations();
    // With no known location there is nothing to pick, so the typing dialog opens directly,
    // starting from the current path. With onlySelect the sheet opens all the same and shows its
    // empty level.
    if (locations.isEmpty() && !options.onlySelect)
        co_return co_await showCustomLocationDialog(context, options.currentPath.value_or(QString()),
                                                    options.useZyDialog);
    const std::optional<QString> current = options.currentPath;
    const bool onlySelect = options.onlySelect;
    // The builder owns copies of its arguments and so does not depend on this coroutine's locals.
    co_return co_await openView(context, options.useZyDialog, [locations, current, onlySelect] {
        return new AssetLocationSheet(locations, current, onlySelect);
    });
}

CustomLocationDialog::CustomLocationDialog(const QString &initial, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomLocationDialog"));
    // An initial text ending in "/" becomes the base and the field starts empty; other text goes
    // into the field for editing, with no base.
    const auto [base, start] = CustomLocationInput::split(initial);
    base_ = base;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    column->addWidget(PageKit::text(translate(QStringLiteral("自定义位置")),
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignHCenter,
                                                       .wrap = true}));

    lines_.append(translate(QStringLiteral("• 使用 `/` 分隔层级，如：次卧/衣柜/上层")));
    // The two lines on relative and absolute input matter only with a base; without one, both
    // kinds of input resolve the same way.
    if (!base_.isEmpty()) {
        lines_.append(translate(QStringLiteral("• 不输入 `/` 开头表示相对当前路径")));
        lines_.append(translate(QStringLiteral("• 输入 `/` 开头表示绝对路径")));
    }
    auto *help = new QWidget;
    auto *helpColumn = new QVBoxLayout(help);
    helpColumn->setContentsMargins(12, 10, 12, 10);
    helpColumn->setSpacing(4);
    auto *helpHeader = new QHBoxLayout;
    helpHeader->addWidget(new ZyIconView(AppIcon::infoOutline, 18, ZyContextExtensions::tintColor));
    helpHeader->addWidget(PageKit::text(translate(QStringLiteral("输入说明")),
                                        PageKit::TextLook {.size = 14,
                                                           .weight = QFont::DemiBold,
                                                           .color = ZyContextExtensions::color87,
                                                           .alignment = Qt::AlignLeft,
                                                           .wrap = true}),
                          1);
    helpColumn->addLayout(helpHeader);
    for (const QString &line : lines_)
        helpColumn->addWidget(PageKit::text(line,
                                            PageKit::TextLook {.size = 13,
                                                               .weight = QFont::Normal,
                                                               .color = ZyContextExtensions::color54,
                                                               .alignment = Qt::AlignLeft,
                                                               .wrap = true}));
    column->addWidget(dialogCard(help, &StandardThemeData::canvas, 10, {}));

    field_ = new QLineEdit(start);
    field_->setPlaceholderText(translate(QStringLiteral("请输入位置路径")));
    field_->setAccessibleName(translate(QStringLiteral("自定义位置")));
    field_->setMinimumHeight(40);
    column->addWidget(field_);
    preview_ = new QLabel;
    // The label repeats what the user types, so it must not be read as rich text: a name such as
    // <b> has to appear literally.
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    column->addWidget(preview_);

    QPointer<CustomLocationDialog> self(this);
    cancel_ = greyCancelButton(translate(QStringLiteral("取消")), [self] {
        if (self)
            closeZyDialog(self);
    }, 15);
    auto *okLabel = new QLabel(translate(QStringLiteral("确定")));
    okLabel->setAlignment(Qt::AlignCenter);
    ZyCupertinoButtonOptions okOptions;
    okOptions.color = ZyContextExtensions::tintColor(this);
    ok_ = new ZyCupertinoButton(okLabel, [self] {
        if (self)
            self->confirm();
    }, okOptions);
    column->addLayout(buttonRow({cancel_, ok_}, 12));
    // Connected after the field received its start text, so that text sends no signal here; the
    // direct updatePreview() call below covers it.
    connect(field_, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { confirm(); });
    setDialogCardBody(this, body, 16);
    updatePreview();
    field_->setFocus();
}

// With the base A and the input B the preview shows A/B. It stays hidden without a base, and also
// while the input resolves to nothing.
void CustomLocationDialog::updatePreview()
{
    const QString value = CustomLocationInput::resolve(base_, field_->text());
    preview_->setVisible(!value.isEmpty() && !base_.isEmpty());
    preview_->setText(translate(QStringLiteral("实际路径：")) + value);
}

// Runs for the button and for the Return key. Blank input brings a message and keeps the dialog
// open; otherwise the answer is resolved by the same function as the preview, so the two agree.
void CustomLocationDialog::confirm()
{
    if (field_->text().trimmed().isEmpty()) {
        showToast(translate(QStringLiteral("请输入位置路径")));
        return;
    }
    closeZyDialog(this, CustomLocationInput::resolve(base_, field_->text()));
}

QCoro::Task<std::optional<QString>> showCustomLocationDialog(QWidget *context, const QString &initial,
                                                             bool useZyDialog)
{
    co_return co_await openView(context, useZyDialog, [initial] { return new CustomLocationDialog(initial); });
}

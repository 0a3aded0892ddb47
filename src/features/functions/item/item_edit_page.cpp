/*
 * Builds the item editor's widget tree and keeps it in step with an ItemEditController that the
 * page registers for its own lifetime. The constructor makes the lasting widgets once (name, type
 * button, photo grid, note), while rebuildRows() refills the price, link and extra cards from the
 * controller's item. Control runs in a circle: a tap or edit calls the controller, a change to the
 * item emits its signal, and that signal rebuilds the rows. The static openers push the page as a
 * page or dialog, and open() returns a copy of the item only when the page closes with a true
 * result.
 */
#include "features/functions/item/item_edit_page.h"

#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "features/functions/item/item_edit_controller.h"
#include "features/functions/item/item_form_rows.h"
#include "features/functions/item/validity_period_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/editor_leave.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_number_input.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The grey "选填" of an empty optional value.
const PageKit::TextLook kItemOptionalHint {.size = 14, .color = ZyContextExtensions::color54};

} // namespace

// ---- ItemEditPage ----

ItemEditPage::ItemEditPage(AssetBean item, QList<ItemGroup> specialItemGroups, bool inDialog,
                           std::function<void()> close, QWidget *parent)
    : AssetEditorPage(std::move(close), parent)
{
    setObjectName(QStringLiteral("ItemEditPage"));
    // This reads `item.aid`, so it has to stay above the line that moves `item` into the
    // controller. A new item has no aid and is watched under 0.
    RecordPresenceWatch::attach(
        this, {QStringLiteral("assets"), QStringLiteral("aid"), item.aid.value_or(0), {}, {QStringLiteral("del")}});
    // Under a tag of its own: a closing editor still paints while the next
    // one opens, so the next must not replace its controller.
    controllerTag_ = QStringLiteral("item_edit_") + QString::number(qHash(quintptr(this)));
    // The registry takes the controller over; `controller_` is only a plain pointer to it, usable
    // until the destructor removes the tag.
    controller_ = &PageControllerRegistry::instance().put(
        controllerTag_, std::make_unique<ItemEditController>(std::move(item), std::move(specialItemGroups)));
    // Callbacks and coroutines below can run after the page is gone. They hold this QPointer,
    // which turns null when the page is destroyed, and test it before touching a member.
    QPointer<ItemEditPage> self(this);
    // Taken once, before a save can give a new item its aid, so the title chosen below stays the
    // same while the page is open.
    const bool modify = controller_->isModify();

    QVBoxLayout *column = nullptr;
    // `column` is filled in by this call; the cards appear in the order they are added to it
    // afterwards.
    QWidget *body = AssetEditorPage::body(inDialog, column);

    // Name, type and photos.
    auto *first = new QWidget;
    auto *firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(12, 8, 12, 12);
    firstColumn->setSpacing(10);
    auto *nameLine = new QHBoxLayout;
    name_ = new QLineEdit(controller_->item.get().name);
    name_->setObjectName(QStringLiteral("ItemEditName"));
    name_->setPlaceholderText(translate(QStringLiteral("点击输入名称...")));
    name_->setAccessibleName(translate(QStringLiteral("物品名称")));
    name_->setFrame(false);
    name_->setFont(styledFont(name_->font(), 18, QFont::DemiBold));
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited fires for the user's typing but not for setText(), so the name that rebuildRows()
    // writes into the field is not sent back to the controller.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString &text) { controller_->setName(text); });
    // Return only gives up the focus and saves nothing. Without focus the field can again be
    // overwritten by rebuildRows().
    connect(name_, &QLineEdit::returnPressed, name_, [this] { name_->clearFocus(); });
    nameLine->addWidget(name_, 1);
    typeLabel_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 14, .weight = QFont::DemiBold, .color = ZyContextExtensions::tintColor});
    auto *typeButton = new ZyCupertinoButton(typeLabel_, [self] {
        if (!self)
            return;
        ItemEditController *c = self->controller_;
        QVariantList entries;
        // The current type is found by its translated name, not its number, so groups whose names
        // translate to the same text would both be tinted.
        const QString current = translate(c->item.get().typeName());
        const QList<ItemGroup> groups = c->groups();
        for (int index = 0; index < groups.size(); ++index) {
            QVariantMap entry {{QStringLiteral("title"), translate(groups.at(index).name)},
                               {QStringLiteral("value"), index}};
            if (translate(groups.at(index).name) == current)
                entry.insert(QStringLiteral("color"), ZyContextExtensions::tintColor(self));
            entries << entry;
        }
        // The custom entry carries -1 because the values from 0 upwards are positions in `groups`.
        entries << QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("自定义"))},
                                {QStringLiteral("value"), -1}};
        // The coroutine lambda captures nothing and takes its data as parameters. Parameters are
        // copied into the coroutine's frame, whereas captures would die with this temporary lambda
        // at the first suspension. The copied `groups` also keeps the indexes matching the entries
        // on show, even if the controller's list changes meanwhile.
        [](QPointer<ItemEditPage> page, QVariantList entries, QList<ItemGroup> groups) -> QCoro::Task<> {
            const std::optional<QVariant> answer
                = co_await showActionSheetDialog(page, translate(QStringLiteral("物品类型")), entries);
            // The page may have been destroyed while the sheet was open, and a sheet left without
            // a choice gives no valid value; either way the type stays as it is.
            if (!page || !answer || !answer->isValid())
                co_return;
            const int index = answer->toInt();
            // With five groups, 0 to 4 pick one of them; -1 fails the range test and becomes a
            // group with an empty name and type 0, which is how the custom choice reaches
            // onGroupChanged().
            const ItemGroup group = index >= 0 && index < groups.size() ? groups.at(index) : ItemGroup {QString(), 0};
            co_await page->controller_->onGroupChanged(group);
        }(self, entries, groups);
    });
    typeButton->setObjectName(QStringLiteral("ItemEditType"));
    typeButton_ = typeButton;
    nameLine->addWidget(typeButton);
    firstColumn->addLayout(nameLine);
    // The grid works on the controller directly. Photos are an observable of their own, so
    // rebuildRows() leaves them alone.
    grid_ = new ItemPhotoGrid(controller_);
    firstColumn->addWidget(grid_);
    dragHint_ = PageKit::text(translate(QStringLiteral("长按拖动可调整图片顺序")),
                              PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
    dragHint_->setObjectName(QStringLiteral("ItemEditDragHint"));
    firstColumn->addWidget(dragHint_);
    column->addWidget(new ZyCard(first));

    // Adds an empty card and points the given member at its row layout. The card and layout last
    // as long as the page; rebuildRows() replaces only what the layout holds.
    const auto card = [&](QVBoxLayout *&rows) {
        auto *holder = new QWidget;
        rows = new QVBoxLayout(holder);
        rows->setContentsMargins(0, 4, 0, 4);
        rows->setSpacing(0);
        auto *shown = new ZyCard(holder);
        column->addWidget(shown);
        return shown;
    };
    card(priceRows_);
    card(linkRows_);

    // The note, inside the links card's column below its rows.
    auto *noteHolder = new QWidget;
    auto *noteColumn = new QVBoxLayout(noteHolder);
    noteColumn->setContentsMargins(12, 4, 12, 8);
    auto *noteHead = new QHBoxLayout;
    noteHead->addWidget(PageKit::text(translate(QStringLiteral("备注")), PageKit::TextLook {.size = 15}));
    noteHead->addStretch(1);
    ZyIconButtonOptions expandOptions;
    expandOptions.iconSize = 18;
    auto *expand = new ZyIconButton(
        AppIcon::openInNew,
        [self] {
            if (!self)
                return;
            self->remark_->clearFocus();
            // The page is the timer's context object, so Qt drops the call if the page is
            // destroyed within these 100 ms.
            QTimer::singleShot(100, self, [self] {
                [](QPointer<ItemEditPage> page) -> QCoro::Task<> {
                    const std::optional<QString> text = co_await FullscreenInputDialog::show(
                        page, page->remark_->toPlainText(), translate(QStringLiteral("点击输入备注...")));
                    // A cancelled dialog returns no text and leaves the note alone, while an
                    // accepted empty text clears it. setPlainText() emits textChanged, and through
                    // that connection the controller learns the new note.
                    if (page && text)
                        page->remark_->setPlainText(*text);
                }(self);
            });
        },
        expandOptions);
    expand->setObjectName(QStringLiteral("ItemEditRemarkExpand"));
    noteHead->addWidget(expand);
    noteColumn->addLayout(noteHead);
    remark_ = ItemFormRows::remarkField(controller_->item.get().remark.value_or(QString()),
                                        QStringLiteral("ItemEditRemark"));
    // Unlike the name's textEdited, textChanged also fires when code sets the text. Connecting
    // after the field got its first text keeps that filling from counting as an edit, and
    // rebuildRows() must not write to this field, or the two would call each other.
    connect(remark_, &QPlainTextEdit::textChanged, this, [this] { controller_->setRemark(remark_->toPlainText()); });
    noteColumn->addWidget(remark_);
    column->addWidget(new ZyCard(noteHolder));

    // Only this card is kept in a member, because rebuildRows() shows or hides it by item type. It
    // has to be set before the first rebuildRows() below.
    extraCard_ = card(extraRows_);

    mountFrame(body, column, inDialog, modify,
               {.title = translate(modify ? QStringLiteral("编辑物品") : QStringLiteral("添加物品")),
                .action = translate(QStringLiteral("保存")),
                .stem = QStringLiteral("ItemEdit"),
                .tail = 60},
               editorSaveAction(this));

    // Any change of the item, however small, rebuilds the rows of all three cards, so a controller
    // operation needs no call of its own to refresh the page.
    connect(&controller_->item, &ObservableBase::changed, this, [this] { rebuildRows(); });
    connect(&controller_->photos, &ObservableBase::changed, this,
            [this] { dragHint_->setVisible(controller_->photos.get().size() >= 2); });
    // The signals report later changes only, so the hint and the rows are set once by hand here.
    // Fewer than two photos leave nothing to reorder.
    dragHint_->setVisible(controller_->photos.get().size() >= 2);
    rebuildRows();
    name_->setFocus();
}

ItemEditPage::~ItemEditPage()
{
    // The query goes first, while the label it serves still exists. Child widgets are deleted by
    // the QWidget base after this body, so they outlive the registry entry and must not use the
    // controller while being destroyed.
    billQuery_.reset();
    PageControllerRegistry::instance().remove(controllerTag_);
}

QCoro::Task<std::optional<AssetBean>> ItemEditPage::open(QWidget *context, AssetBean item,
                                                         QList<ItemGroup> specialItemGroups)
{
    // Shared between the page's connection, which writes it, and this coroutine, which reads it
    // after the page has closed and its controller may be gone.
    auto saved = std::make_shared<std::optional<AssetBean>>();
    ResponsivePushPageBuilder builder
        = [item, specialItemGroups, saved](int, bool isDialog, std::function<void()> close) -> QWidget * {
        auto *page = new ItemEditPage(item, specialItemGroups, isDialog, std::move(close));
        // A new item is kept only once it has an aid. An existing one has its aid from the start,
        // so unsaved edits are copied too: rename item 12 and leave without saving, and `saved`
        // holds the new name. The result test below is what keeps such a copy from being returned.
        QObject::connect(&page->controller_->item, &ObservableBase::changed, page, [page, saved] {
            if (page->controller_->item.get().aid)
                *saved = page->controller_->item.get().copy();
        });
        return page;
    };
    const std::optional<QVariant> result = co_await ResponsiveLayoutPush::pushOrShowResult(
        context, std::move(builder), true, ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
    if (!result || !result->toBool())
        co_return std::nullopt;
    co_return *saved;
}

QCoro::Task<> ItemEditPage::show(QWidget *context, qint64 type, std::optional<QString> typeName)
{
    QList<ItemGroup> groups;
    // The groups are optional: without a manager, or when it throws, the editor still opens with
    // an empty list. The item that open() returns is dropped here.
    if (auto *manager = PageControllerRegistry::instance().find<ItemManagerController>()) {
        try {
            groups = manager->specialItemGroups();
        } catch (const std::exception &error) {
            logError(QStringLiteral("item editor groups"), error);
        }
    }
    co_await open(context, ItemEditController::newItem(type, typeName), groups);
}

QCoro::Task<> ItemEditPage::show(QWidget *context)
{
    qint64 type = 4;
    std::optional<QString> name;
    // The name is read only for type 4. A manager on type 6 leads to show(context, 6, no name);
    // with no manager, or after an exception, type 4 without a name is passed on.
    if (auto *manager = PageControllerRegistry::instance().find<ItemManagerController>()) {
        try {
            type = manager->currentAssetType();
            if (type == 4)
                name = manager->currentAssetTypeName();
        } catch (const std::exception &error) {
            logError(QStringLiteral("item editor type"), error);
            type = 4;
        }
    }
    co_await show(context, type, name);
}

// Destroys and recreates the row widgets from the controller's present state, so no pointer to a
// row may be kept across a call. The name field and type button are updated in place, and the note
// is not touched.
void ItemEditPage::rebuildRows()
{
    QPointer<ItemEditPage> self(this);
    ItemEditController *c = controller_;
    // `record` is a copy for this pass, but `values` refers to the controller's own object.
    // Callbacks that run later must ask the controller again instead of holding on to it.
    const AssetBean record = c->item.get();
    const AssetExtra &values = c->extra();
    // Read at each theme switch: the editor stays open across one.
    const ThemeColor dim = ZyContextExtensions::color54;
    typeLabel_->setText(translate(record.typeName()) + QStringLiteral(" ▾"));
    typeButton_->setAccessibleName(translate(record.typeName()));
    // While the field has focus the user's text leads; setText() at that point would throw the
    // cursor to the end in the middle of typing.
    if (name_->text() != record.name && !name_->hasFocus())
        name_->setText(record.name);
    // Must be read before the rows are cleared, since the focused widget is destroyed with them.
    // The last line of this method hands it back to the new rows.
    const QString focusedRow = rows_.focused();
    rows_.clear();

    const auto tap = ItemFormRows::stepTap(this, &ItemEditPage::controller_);
    // Besides adding the row, this registers it in `rows_` under its title, which the focus
    // handling depends on. An empty `onTap`, as for the quantity, leaves the input to the widgets
    // inside the row.
    const auto add = [&](QVBoxLayout *into, const QString &title, QWidget *trailing, std::function<void()> onTap,
                         const QString &subtitle = QString()) {
        QWidget *tile = ItemFormRows::row(title, trailing, std::move(onTap), subtitle);
        into->addWidget(tile);
        rows_.add(title, tile);
        return tile;
    };
    // A missing text and an empty one look the same: both show the optional hint.
    const auto valueOr = [&](const std::optional<QString> &text) -> QWidget * {
        if (text && !text->isEmpty()) {
            QLabel *shown = PageKit::text(*text, PageKit::TextLook {.size = 15, .color = dim});
            shown->setMaximumWidth(220);
            return shown;
        }
        return PageKit::text(translate(QStringLiteral("选填")), kItemOptionalHint);
    };

    // Price and stock.
    PageKit::clearLayout(priceRows_);
    add(priceRows_, translate(QStringLiteral("价格")),
        PageKit::text(NumExtension::numCurrencyWithCode(record.totalCost),
                      PageKit::TextLook {.size = 15, .weight = QFont::DemiBold}),
        tap([](ItemEditController *ctl, QWidget *) { return ctl->onPriceTap(); }));
    auto *quantity = new QWidget;
    auto *quantityLine = new QHBoxLayout(quantity);
    quantityLine->setContentsMargins(0, 0, 0, 0);
    ZyNumberInputOptions stepper;
    stepper.min = 1;
    stepper.decimals = 6;
    stepper.calculator = true;
    quantityLine->addWidget(new ZyNumberInput(
        record.quantity,
        [self](double value) {
            if (self)
                self->controller_->setQuantity(value);
        },
        1, stepper));
    auto *unit = new ZyCupertinoButton(
        PageKit::text(translate(values.unit()) + QStringLiteral(" ▾"), PageKit::TextLook {.size = 15, .color = dim}),
        tap([](ItemEditController *ctl, QWidget *page) { return ctl->onUnitTap(page); }));
    unit->setObjectName(QStringLiteral("ItemEditUnit"));
    unit->setAccessibleName(translate(values.unit()));
    quantityLine->addWidget(unit);
    add(priceRows_, translate(QStringLiteral("数量")), quantity, {});
    // An item without a date shows today's date, but nothing is written to the item until the user
    // picks one.
    add(priceRows_, translate(QStringLiteral("购入日期")),
        PageKit::text(formatDate(record.date.value_or(QDateTime::currentDateTime())),
                      PageKit::TextLook {.size = 15, .color = dim}),
        tap([](ItemEditController *ctl, QWidget *page) { return ctl->onDateTap(page); }));
    add(priceRows_, translate(QStringLiteral("购入渠道")), valueOr(record.channel),
        tap([](ItemEditController *ctl, QWidget *) { return ctl->onChannelTap(); }));
    add(priceRows_, translate(QStringLiteral("物品分类")), valueOr(record.subcategory),
        tap([](ItemEditController *ctl, QWidget *) { return ctl->onSubcategoryTap(); }));
    if (record.type != 5)
        add(priceRows_, translate(QStringLiteral("存储位置")), valueOr(record.location),
            tap([](ItemEditController *ctl, QWidget *page) { return ctl->onLocationTap(page); }));

    // Links and targets.
    PageKit::clearLayout(linkRows_);
    // The previous query served the label that has just been cleared. It is dropped before
    // linkedBill() is handed `billQuery_` for the new label.
    billQuery_.reset();
    QLabel *linked = ItemFormRows::linkedBill(record.rid, dim, billQuery_, QStringLiteral("item linked bill"));
    linked->setObjectName(QStringLiteral("ItemEditBillLinked"));
    add(linkRows_, translate(QStringLiteral("关联账单")), linked,
        tap([](ItemEditController *ctl, QWidget *page) { return ctl->onAttachBillTap(page); }));
    add(linkRows_, translate(QStringLiteral("均值计算")),
        PageKit::text(values.avgModeDesc(), PageKit::TextLook {.size = 15, .color = dim}),
        tap([](ItemEditController *ctl, QWidget *page) { return ctl->onAvgModeTap(page); }));
    add(linkRows_, translate(QStringLiteral("目标成本")),
        PageKit::text(values.targetModeDesc(), PageKit::TextLook {.size = 15, .color = dim}),
        tap([](ItemEditController *ctl, QWidget *page) { return ctl->onTargetModeTap(page); }));
    linkRows_->addWidget(ItemFormRows::divider());
    add(linkRows_, translate(QStringLiteral("快速使用")),
        PageKit::text(values.quickUseModeDesc(), PageKit::TextLook {.size = 15, .color = dim}),
        tap([](ItemEditController *ctl, QWidget *page) { return ctl->onQuickUseTap(page); }));
    // The step row exists only in quick use mode 1, so changing the mode adds or removes it at the
    // next rebuild.
    if (values.quickUseMode() == 1) {
        linkRows_->addWidget(ItemFormRows::divider());
        add(linkRows_, translate(QStringLiteral("快速使用扣减数量")),
            PageKit::text(NumExtension::toStringAsFixedWithoutZero(values.quickUseStep(), 6) + translate(values.unit()),
                          PageKit::TextLook {.size = 15, .color = dim}),
            tap([](ItemEditController *ctl, QWidget *) { return ctl->onQuickUseStepTap(); }));
    }
    // Modes 1 and 3 share one stored amount and one tap handler and differ only in the title, per
    // day or per use. Mode 2 shows a number of days instead; other modes add no row.
    const int target = values.targetMode();
    if (target == 1 || target == 3)
        add(linkRows_, translate(target == 1 ? QStringLiteral("目标日均") : QStringLiteral("目标次均")),
            PageKit::text(NumExtension::numCurrencyWithCode(values.targetAmount()),
                          PageKit::TextLook {.size = 15, .color = dim}),
            tap([](ItemEditController *ctl, QWidget *) { return ctl->onTargetAmountTap(); }));
    if (target == 2)
        add(linkRows_, translate(QStringLiteral("目标天数")),
            PageKit::text(translateArgs(QStringLiteral("%s天"), {QString::number(values.targetDays())}),
                          PageKit::TextLook {.size = 15, .color = dim}),
            tap([](ItemEditController *ctl, QWidget *) { return ctl->onTargetDaysTap(); }));

    // The type's validity and custom fields.
    PageKit::clearLayout(extraRows_);
    // Looked up afresh at each rebuild, so a change of type swaps the labels or drops the validity
    // rows at once.
    const ItemTypeForm form = ItemTypeForm::of(record.type);
    // A set date gets a remove button beside it that runs `clear`; without a date there is only
    // the hint and `clear` is discarded. The row's own tap is separate and still opens the choice
    // of a date.
    const auto dated = [&](const std::optional<QDateTime> &date, std::function<void()> clear) -> QWidget * {
        if (!date)
            return PageKit::text(translate(QStringLiteral("选填")), kItemOptionalHint);
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(PageKit::text(formatDate(*date), PageKit::TextLook {.size = 15, .color = dim}));
        ZyIconButtonOptions small;
        small.iconSize = 16;
        small.color = QColor(0xE5, 0x39, 0x35);
        auto *remove = new ZyIconButton(AppIcon::removeCircle, std::move(clear), small);
        remove->setObjectName(QStringLiteral("ItemEditClearDate"));
        remove->setAccessibleName(translate(QStringLiteral("删除")));
        line->addWidget(remove);
        return holder;
    };
    // The validity has no date fields of its own here: the item's `createTime` is shown as its
    // start and `updateTime` as its end. Code that treats these two as row timestamps would change
    // what the user sees.
    if (form.hasValidity()) {
        add(extraRows_, form.validFromLabel,
            dated(record.createTime,
                  [self] {
                      if (self)
                          self->controller_->clearValidFrom();
                  }),
            tap([](ItemEditController *ctl, QWidget *page) { return ctl->onValidFromTap(page); }));
        QString note;
        // Only a period that can be read adds a note to the label. A count of 12 gives "（有效期12"
        // followed by the unit's name and the closing bracket.
        if (const std::optional<PeriodParts> parts = PeriodParts::read(values.period().value_or(QString())))
            note = QStringLiteral("（") + translate(QStringLiteral("有效期")) + QString::number(parts->count)
                + ValidityPeriodDialog::unitName(parts->unit) + QStringLiteral("）");
        add(extraRows_, form.validToLabel + note,
            dated(record.updateTime,
                  [self] {
                      if (self)
                          self->controller_->clearValidTo();
                  }),
            tap([](ItemEditController *ctl, QWidget *page) { return ctl->onValidToTap(page); }));
    }
    for (const QPair<QString, QString> &field : c->customFieldRows()) {
        // Copied because the callbacks below run long after the loop, when the temporary list
        // behind `field` is gone.
        const QString name = field.first;
        const QString value = field.second;
        const bool preset = c->isPresetField(name);
        QWidget *shown = valueOr(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        QWidget *tile = add(extraRows_, name, shown, [self, name, value, preset] {
            if (!self)
                return;
            // The tap handler cannot wait for a coroutine. Destroying a QCoro task does not cancel
            // it, so the dialog goes on after this local variable ends.
            QCoro::Task<> editing = self->controller_->onCustomFieldTap(self, name, value, preset);
            Q_UNUSED(editing);
        });
        // Presets cannot be removed, so only stored fields get the button.
        if (!preset) {
            ZyIconButtonOptions small;
            small.iconSize = 16;
            small.color = QColor(0xE5, 0x39, 0x35);
            auto *remove = new ZyIconButton(
                AppIcon::removeCircle,
                [self, name] {
                    if (self)
                        self->controller_->onCustomFieldDelete(name);
                },
                small);
            remove->setObjectName(QStringLiteral("ItemEditRemoveField"));
            remove->setAccessibleName(translate(QStringLiteral("删除")) + QLatin1Char(' ') + name);
            auto *line = new QHBoxLayout;
            line->setContentsMargins(4, 0, 0, 0);
            line->setSpacing(0);
            // The tile was already added as a row of its own, so it is taken out and placed behind
            // the remove button. removeWidget() neither deletes it nor touches its entry in
            // `rows_`. The column now holds nested layouts as well as widgets, and clearing it has
            // to cover both.
            extraRows_->removeWidget(tile);
            line->addWidget(remove);
            line->addWidget(tile, 1);
            extraRows_->addLayout(line);
        }
    }
    auto *addField
        = new ZyCupertinoButton(PageKit::text(QStringLiteral("+ ") + translate(QStringLiteral("添加其他属性")),
                                              PageKit::TextLook {.size = 14, .color = ZyContextExtensions::tintColor}),
                                [self] {
                                    if (self) {
                                        // Adding uses the same handler as editing: an empty name
                                        // and value, not marked as a preset, stand for a field
                                        // that does not exist yet.
                                        QCoro::Task<> adding
                                            = self->controller_->onCustomFieldTap(self, QString(), QString(), false);
                                        Q_UNUSED(adding);
                                    }
                                });
    addField->setObjectName(QStringLiteral("ItemEditAddField"));
    addField->setAccessibleName(translate(QStringLiteral("添加其他属性")));
    extraRows_->addWidget(addField, 0, Qt::AlignHCenter);
    extraRows_->addSpacing(6);
    // Shown for type 2 and types 4 to 8; type 3, for example, hides the card. The rows are built
    // either way, so a change of type only has to switch the visibility.
    extraCard_->setVisible(record.type == 2 || (record.type >= 4 && record.type <= 8));

    // Has to come last, because the row to focus must already be registered under its title.
    rows_.refocus(focusedRow);
}

// Leaves validation, storage and closing to the shared editor helper, which gets the controller
// and the close callback. A true result from that close is what makes open() return the item.
QCoro::Task<> ItemEditPage::save()
{
    return saveAndLeaveEditor(this, controller_, close_);
}

/*
 * Offers a list of texts as wrapping chips in a sheet and answers with the chosen ones as a string
 * list. Callers enter through show(), which opens either a plain text dialog or the sheet and
 * turns the closing value into an optional list, none meaning dismissed. With single choice a tap
 * closes the sheet at once; with multiple choice taps edit selected_ and the confirm button closes
 * with it. Changes to options_ or selected_ reach the screen through rebuildChips(), which
 * recreates the chips and the confirm text. Renaming stored values runs through a replaceable
 * manager shared by the sheets, after which the options are reloaded.
 */
#include "widgets/sheet/option_choose_sheet.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/cell_navigation.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_tap_surface.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Being a function-local static, the manager exists from its first use, so it can be set before
// any sheet is built. It starts empty, and onManageRename() tests for that.
OptionChooseSheet::RenameManager &renameManager()
{
    static OptionChooseSheet::RenameManager manager;
    return manager;
}

// One chip: an option (ticked or not) or the add chip.
class OptionChip : public ZyTapSurface
{
public:
    enum class Kind { option, add };

    OptionChip(Kind kind, QString text, bool ticked, std::function<void()> onTap, QWidget *parent = nullptr)
        : ZyTapSurface(WithoutAction::inert, parent)
        , kind_(kind)
        , text_(std::move(text))
        , ticked_(ticked)
    {
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(text_);
        // Maximum lets the layout squeeze a chip below its hint but not stretch it; paintEvent()
        // elides the text when that happens.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    static constexpr double kMinWidth = 60;
    static constexpr double kSidePadding = 16;
    static constexpr double kTopPadding = 8;
    static constexpr double kRadius = 8;

    // Text, icon with its gap of 4, and 16 on both sides, held between 60 and 320. A text 40 wide
    // gives 40 + 32 = 72 unticked and 40 + 20 + 32 = 92 ticked; one 20 wide gives 52 and is raised
    // to 60.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont());
        const double icon = iconSize();
        const double content = metrics.horizontalAdvance(text_) + (icon > 0 ? icon + 4 : 0);
        const double width = std::max(kMinWidth, content + 2 * kSidePadding);
        return {int(std::ceil(std::min(width, 320.0))), int(std::ceil(metrics.height() + 2 * kTopPadding))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel border on whole pixels; on the bare rect it
        // would straddle two and be cut at the edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor tint = ZyContextExtensions::tintColor(this);
        QColor fill;
        QColor border;
        QColor ink;
        // The add chip is tested first, so its ticked flag has no effect on the colours.
        switch (kind_ == Kind::add ? 0 : (ticked_ ? 1 : 2)) {
        case 0:
            fill = Qt::transparent;
            border = tint;
            ink = ZyContextExtensions::foregroundColor(this);
            break;
        case 1:
            fill = tint;
            border = tint;
            ink = ZyContextExtensions::blackOrWhiteOnTintColor(this);
            break;
        default:
            fill = standardThemeAt(this).pageBackground;
            border = standardThemeAt(this).dividerLine;
            ink = ZyContextExtensions::color87(this);
            break;
        }
        QPainterPath shape;
        shape.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(shape, fill);
        if (isPressed() || isHovered()) {
            // The wash takes the text colour, so it shows on both filled and transparent chips. It
            // lies under the border and text, and pressed wins over hovered.
            QColor wash = ink;
            wash.setAlphaF(isPressed() ? 0.12 : 0.06);
            painter.fillPath(shape, wash);
        }
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
        const QFontMetricsF metrics(textFont());
        const double icon = iconSize();
        // The room left for text uses the actual width, not the hint: a ticked chip 320 wide
        // leaves 320 - 32 - 20 = 268. Must count the icon and gap as sizeHint() does, or texts
        // would be cut too early.
        const double textWidth
            = std::min(metrics.horizontalAdvance(text_), width() - 2 * kSidePadding - (icon > 0 ? icon + 4 : 0));
        // Centres icon and text as one block, which matters for chips widened to the minimum: 60
        // wide with a text of 20 starts at x = 20.
        double x = (width() - textWidth - (icon > 0 ? icon + 4 : 0)) / 2;
        if (icon > 0) {
            const AppIcon mark = kind_ == Kind::add ? AppIcon::add : AppIcon::check;
            AppIcons::paint(painter, QRectF(x, (height() - icon) / 2, icon, icon), mark, ink, icon);
            x += icon + 4;
        }
        painter.setFont(textFont());
        painter.setPen(ink);
        // The extra pixel keeps a text that just fits from being elided through rounding.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text_, Qt::ElideRight, textWidth + 1));
        if (showsFocus()) {
            QPainterPath outline;
            outline.addRoundedRect(frame.adjusted(-1, -1, 1, 1), kRadius + 1, kRadius + 1);
            FocusRing::paint(painter, outline, this);
        }
    }

private:
    // 0 means no icon; sizeHint() and paintEvent() then drop the gap of 4 as well.
    double iconSize() const
    {
        if (kind_ == Kind::add)
            return 18;
        return ticked_ ? 16 : 0;
    }
    // Measuring and painting share this font, so the hint matches what is drawn.
    QFont textFont() const
    {
        QFont font = this->font();
        font.setPixelSize(14);
        return font;
    }

    Kind kind_;
    QString text_;
    bool ticked_;
};

// Made outside the coroutine, whose frame would otherwise hold the lambda.
std::function<QWidget *(QWidget *)> optionSheetBuilder(OptionChooseSheetInputs inputs)
{
    return [inputs = std::move(inputs)](QWidget *) -> QWidget * { return new OptionChooseSheet(inputs); };
}

} // namespace

QString optionRenameColumnName(OptionRenameColumn column)
{
    switch (column) {
    case OptionRenameColumn::channel:
        return QStringLiteral("channel");
    case OptionRenameColumn::subcategory:
        return QStringLiteral("subcategory");
    }
    // Reached only by a value that matches neither case.
    return QStringLiteral("subcategory");
}

// options_ and selected_ are read from inputs_, so inputs_ has to be declared before them in the
// class. They are working copies that taps and reloads change; no preselection becomes an empty
// list.
OptionChooseSheet::OptionChooseSheet(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , options_(inputs_.options)
    , selected_(inputs_.selected.value_or(QStringList()))
{
    setObjectName(QStringLiteral("optionChooseSheet"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = bareColumn(this);

    CustomCupertinoPageBar::Options bar;
    bar.title = inputs_.title;
    if (offersRenaming()) {
        ZyIconButton::Options look;
        look.iconSize = 22;
        look.color = ZyContextExtensions::foregroundColor;
        auto *manage = new ZyIconButton(
            AppIcon::edit,
            [this] {
                // A QCoro task starts running when called, and dropping the task object does not
                // cancel it, so nothing has to keep it here.
                QCoro::Task<> managing = onManageRename();
                Q_UNUSED(managing);
            },
            look);
        manage->setObjectName(QStringLiteral("optionChooseManage"));
        manage->setAccessibleName(translate(QStringLiteral("管理")));
        manage_ = manage;
        bar.leading = manage;
    } else {
        auto *close = new ZyBackButton([this] { closeZyDialog(this); });
        close->setObjectName(QStringLiteral("optionChooseClose"));
        bar.leading = close;
    }
    auto *label = new QLabel(translate(QStringLiteral("重置")));
    auto *resetButton = new ZyTextButton(label, [this] { reset(); });
    resetButton->setObjectName(QStringLiteral("optionChooseReset"));
    reset_ = resetButton;
    bar.trailing = resetButton;
    column->addWidget(new CustomCupertinoPageBar(bar));

    // Owned by the sheet: without options it is only kept out of sight.
    chipsHolder_ = new QWidget(this);
    chipsHolder_->setMinimumHeight(100);
    new WrapLayout(chipsHolder_, 10, 10);
    if (inputs_.allowAdd || !options_.isEmpty()) {
        auto *scroll = new FittedScrollArea(chipsHolder_);
        column->addWidget(
            dialogCard(scroll, &StandardThemeData::card, 8, QMargins(8, 0, 8, 8), QMargins(16, 16, 16, 16)), 1);
    } else {
        chipsHolder_->hide();
        EmptyView::Options empty;
        empty.height = 240;
        empty.padding = QMargins(0, 40, 0, 40);
        column->addWidget(dialogCard(new EmptyView(empty), &StandardThemeData::card, 8, QMargins(8, 0, 8, 8)), 1);
    }
    // Only multiple choice has a confirm button; confirm_ stays null otherwise and has to be
    // tested before use.
    if (inputs_.multiple) {
        auto *footer = new QWidget;
        footer->setObjectName(QStringLiteral("optionChooseFooter"));
        auto *footerColumn = bareColumn(footer);
        footerColumn->addWidget(new DialogDivider);
        ZyConfirmButton::Options look;
        look.margin = QMargins(12, 24, 12, 16);
        confirm_ = new ZyConfirmButton(
            confirmText(), [this] { confirm(); }, look);
        confirm_->setObjectName(QStringLiteral("optionChooseConfirm"));
        footerColumn->addWidget(confirm_);
        column->addWidget(footer);
        setZyDialogDefaultButton(confirm_->button());
    }
    // Comes last because it needs the holder's layout and, for multiple choice, the confirm label.
    rebuildChips();
}

// Takes the inputs by value because the coroutine can outlive the caller's arguments. With no
// options but adding allowed there is nothing to choose, so it asks for a text directly and
// answers with a list of that one text.
QCoro::Task<std::optional<QStringList>> OptionChooseSheet::show(Inputs inputs)
{
    if (inputs.options.isEmpty() && inputs.allowAdd) {
        const std::optional<QString> text
            = co_await showTextFieldDialog(inputs.title, translate(QStringLiteral("请输入...")));
        if (!text)
            co_return std::nullopt;
        co_return QStringList {*text};
    }
    const std::optional<QVariant> answer = co_await showZyBottomSheet(optionSheetBuilder(std::move(inputs)));
    // An answer that is no string list counts as dismissed.
    if (!answer || !answer->canConvert<QStringList>())
        co_return std::nullopt;
    co_return answer->toStringList();
}

void OptionChooseSheet::setRenameManager(RenameManager manager)
{
    renameManager() = std::move(manager);
}

// Shows the count once something is selected: three selected texts give "确定 (3)".
QString OptionChooseSheet::confirmText() const
{
    if (selected_.isEmpty())
        return translate(QStringLiteral("确 定"));
    return translateArgs(QStringLiteral("确定 (%s)"), {QString::number(selected_.size())});
}

// Needs both the column to rename in and a way to read the options back, since the list shown
// would be stale after a rename.
bool OptionChooseSheet::offersRenaming() const
{
    return inputs_.manageRenameColumn.has_value() && bool(inputs_.reloadOptionsFromDb);
}

void OptionChooseSheet::rebuildChips()
{
    // The focus is noted by position before the chips are cleared, because the rebuilt chips are
    // new widgets and the old pointers can't be used afterwards.
    QWidget *focused = QApplication::focusWidget();
    int focusedIndex = -1;
    for (int index = 0; index < chips_.size(); ++index) {
        if (chips_.at(index) == focused)
            focusedIndex = index;
    }
    const bool addFocused = addChip_ && addChip_ == focused;
    QLayout *layout = chipsHolder_->layout();
    PageKit::clearLayout(layout);
    chips_.clear();
    addChip_ = nullptr;
    for (const QString &option : std::as_const(options_)) {
        // Ticks appear only with multiple choice, so a preselected text is not marked in a
        // single-choice sheet. The tap captures its own copy of the text, as options_ may be
        // replaced later.
        auto *chip = new OptionChip(OptionChip::Kind::option, option, inputs_.multiple && selected_.contains(option),
                                    [this, option] { tapOption(option); });
        chip->setObjectName(QStringLiteral("optionChip"));
        layout->addWidget(chip);
        chips_.append(chip);
    }
    if (inputs_.allowAdd) {
        auto *add = new OptionChip(OptionChip::Kind::add, translate(QStringLiteral("添加")), false, [this] {
            QCoro::Task<> adding = tapAdd();
            Q_UNUSED(adding);
        });
        add->setObjectName(QStringLiteral("optionChipAdd"));
        layout->addWidget(add);
        addChip_ = add;
    }
    if (confirm_)
        confirm_->label()->setText(confirmText());
    // Puts the focus back on the same position, which after a reload may hold another text. If the
    // list shrank, say from 5 to 3 with position 4 focused, no chip is focused here.
    if (focusedIndex >= 0 && focusedIndex < chips_.size())
        chips_.at(focusedIndex)->setFocus(Qt::TabFocusReason);
    else if (addFocused && addChip_)
        addChip_->setFocus(Qt::TabFocusReason);
    chipsHolder_->updateGeometry();
}

void OptionChooseSheet::tapOption(const QString &option)
{
    if (!inputs_.multiple) {
        closeZyDialog(this, QVariant(QStringList {option}));
        return;
    }
    // Toggles: removeOne() reports false when the text was absent, and it is then appended. From
    // a, b a tap on a leaves b, and a second tap gives b, a, so the answer follows tap order
    // rather than option order.
    if (!selected_.removeOne(option))
        selected_.append(option);
    QPointer<OptionChooseSheet> self(this);
    // The tapped chip is rebuilt; not under its own tap.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->rebuildChips();
        },
        Qt::QueuedConnection);
}

// The sheet may be gone by the time the text dialog answers, hence the guarded pointer. The answer
// is the typed text alone, whichever mode the sheet is in; cancelling the dialog leaves the sheet
// open.
QCoro::Task<> OptionChooseSheet::tapAdd()
{
    QPointer<OptionChooseSheet> self(this);
    const std::optional<QString> text
        = co_await showTextFieldDialog(translate(QStringLiteral("添加")), translate(QStringLiteral("请输入")));
    if (!self || !text)
        co_return;
    closeZyDialog(self, QVariant(QStringList {*text}));
}

// Answers with a list holding one null string, which callers can tell from a dismissal (none) and
// from confirming without a selection (an empty list).
void OptionChooseSheet::reset()
{
    closeZyDialog(this, QVariant(QStringList {QString()}));
}

void OptionChooseSheet::confirm()
{
    closeZyDialog(this, QVariant(selected_));
}

// Runs rename, then selection update, then reload. The sheet can be closed during either wait, so
// self is tested after each one before members are touched. A failed rename or a dismissed manager
// ends it before the reload; an empty rename map still reloads.
QCoro::Task<> OptionChooseSheet::onManageRename()
{
    if (!offersRenaming())
        co_return;
    QPointer<OptionChooseSheet> self(this);
    RenameManager &manage = renameManager();
    std::optional<QMap<QString, QString>> renames;
    if (!manage) {
        logInfo(QStringLiteral("renaming stored values is not available"), QStringLiteral("OptionChooseSheet"));
        showToast(translate(QStringLiteral("暂不支持批量重命名")));
        co_return;
    }
    try {
        renames = co_await manage(this, *inputs_.manageRenameColumn, inputs_.title, options_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("option rename"), error);
        co_return;
    }
    if (!self || !renames)
        co_return;
    if (!renames->isEmpty()) {
        if (inputs_.onBatchRenamed)
            inputs_.onBatchRenamed(*renames);
        // Has to precede the reload, whose filter would otherwise drop the old names. With a
        // renamed to b, a selection of a, c becomes b, c; texts not in the map keep their value.
        for (QString &text : selected_)
            text = renames->value(text, text);
        rebuildChips();
    }
    QStringList reloaded;
    try {
        reloaded = co_await inputs_.reloadOptionsFromDb();
    } catch (const std::exception &error) {
        logError(QStringLiteral("option reload"), error);
        co_return;
    }
    if (!self)
        co_return;
    options_ = reloaded;
    // Keeps the selection within the new options, so confirm() can't answer with a text that has
    // vanished from the list.
    selected_.removeIf([&](const QString &text) { return !options_.contains(text); });
    rebuildChips();
}

// Moves the focus between chips by their drawn positions, as rows depend on wrapping. Keys with
// modifiers and other keys go to the base class.
void OptionChooseSheet::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_Home || key == Qt::Key_End;
    if (arrow && event->modifiers() == Qt::NoModifier) {
        // The add chip goes last, so an index means the same chip in all and in cells. current
        // stays -1 while no chip has the focus.
        QList<ZyTapSurface *> all = chips_;
        if (addChip_)
            all.append(addChip_);
        QList<QRectF> cells;
        int current = -1;
        for (int index = 0; index < all.size(); ++index) {
            cells.append(QRectF(all.at(index)->geometry()));
            if (all.at(index)->hasFocus())
                current = index;
        }
        const int next = CellNavigation::next(cells, current, key);
        if (next >= 0) {
            all.at(next)->setFocus(Qt::TabFocusReason);
            // The cells are in the coordinates of chipsHolder_, the chips' parent, so that widget
            // has to be the one passed along.
            CellNavigation::ensureVisible(chipsHolder_, cells.at(next));
        }
        // Accepted even when there is no next cell, so the key doesn't travel on to a parent
        // widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OptionChooseSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), standardThemeAt(this).pageBackground);
}

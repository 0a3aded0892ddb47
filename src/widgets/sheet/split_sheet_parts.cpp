/*
 * Builds the parts of sheets that show one head bill above a list of others, with buttons to add,
 * remove or cancel. listSheet lays out a whole page from a ListSheet, and showListSheet swaps that
 * page for the one in a column. Whether a remove button is armed is not kept here: the caller
 * passes it in and builds the parts again when it changes. rebuildLater puts such a rebuild off
 * until the running event ends, and disarmBeforeClose ties the armed state to closing the sheet.
 */
#include "widgets/sheet/split_sheet_parts.h"
#include "widgets/theme_follow.h"

#include "app/app_button_style.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/bill_row_block.h"
#include "widgets/sheet/titled_sheet_dialog.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace SplitSheetParts {

namespace {

constexpr QColor kDeleteRed(0xE5, 0x39, 0x35);

double desktopFontScale()
{
    const std::optional<PcSetting> &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return desktop ? desktop->fontScale : 1.0;
}

ZyButtonStyle filledStyle(const QColor &fill, const QColor &text, ZyButtonStyle::Shape shape, int radius)
{
    ZyButtonStyle style;
    style.restFill = fill;
    style.text = text;
    style.shape = shape;
    style.radius = radius;
    return style;
}

} // namespace

QWidget *sectionTitle(const QString &title, const std::optional<Trailing> &trailing, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 12, 4, 4);
    QLabel *name = PageKit::text(title, PageKit::TextLook {.size = 13}, row);
    ThemeFollow::setColor(name, QPalette::WindowText, ZyContextExtensions::color54);
    layout->addWidget(name, 1);
    if (trailing) {
        // The size is cut to a whole number: a scale of 1.25 makes 16.25 and so 16. The title
        // beside it is given a plain 13.
        QLabel *total
            = PageKit::text(trailing->text, PageKit::TextLook {.size = double(int(13 * desktopFontScale()))}, row);
        total->setObjectName(QStringLiteral("splitSheetTotal"));
        QPalette tone = total->palette();
        tone.setColor(QPalette::WindowText, BillRowPainter::toneColor(trailing->tone, row));
        total->setPalette(tone);
        layout->addWidget(total);
    }
    return row;
}

QWidget *addButton(const QString &text, double width, std::function<void()> onTap, QWidget *parent)
{
    auto *label = new QLabel(text);
    ZyTextButtonOptions options;
    const QColor tint = ZyContextExtensions::tintColor(parent);
    // A radius of 20 on a height of 40 rounds the ends fully.
    options.style
        = filledStyle(tint, ZyContextExtensions::blackOrWhiteOnTintColor(parent), ZyButtonStyle::Shape::stadium, 20);
    options.height = 40;
    options.width = width;
    auto *button = new ZyTextButton(label, std::move(onTap), options, parent);
    button->setObjectName(QStringLiteral("splitSheetAdd"));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// One button in two looks: a square with the icon, or, when armed, a wider one with a smaller icon
// and the text. A tap calls `onTap` in both, so the caller must tell from its own state whether it
// arms or acts. The object name differs with the look.
QWidget *armButton(AppIcon icon, const QString &armedText, bool armed, std::function<void()> onTap, QWidget *parent)
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ZyIconView(icon, armed ? 14 : 18, kDeleteRed, content));
    if (armed) {
        QLabel *text = PageKit::text(armedText, PageKit::TextLook {.size = 12}, content);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, kDeleteRed);
        text->setPalette(palette);
        layout->addWidget(text);
    }
    ZyTextButtonOptions options;
    QColor faint = kDeleteRed;
    faint.setAlphaF(0.1);
    options.style = filledStyle(faint, kDeleteRed, ZyButtonStyle::Shape::rounded, 8);
    options.style->padding = QMargins(8, 0, 8, 0);
    options.height = 32;
    options.width = armed ? 80 : 32;
    auto *button = new ZyTextButton(content, std::move(onTap), options, parent);
    button->setObjectName(armed ? QStringLiteral("splitSheetArmed") : QStringLiteral("splitSheetArm"));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QWidget *squareButton(AppIcon icon, bool grey, std::function<void()> onTap, QWidget *parent)
{
    const QColor color = grey ? ZyContextExtensions::color54(parent) : ZyContextExtensions::color87(parent);
    auto *view = new ZyIconView(icon, 18, color);
    ZyTextButtonOptions options;
    options.style = filledStyle(ZyContextExtensions::buttonBackground(parent), color, ZyButtonStyle::Shape::rounded, 8);
    options.height = 32;
    options.width = 32;
    auto *button = new ZyTextButton(view, std::move(onTap), options, parent);
    button->setObjectName(grey ? QStringLiteral("splitSheetCancel") : QStringLiteral("splitSheetSecond"));
    button->setFixedSize(32, 32);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QWidget *divider(QWidget *parent)
{
    return new DividerLine(Qt::Horizontal, parent);
}

// `sheet.head` must be set and `addButton` must point to a variable, as both are used without a
// check. `addBlocks` runs before the return, while `onAdd` is copied into the button.
QWidget *listSheet(const ListSheet &sheet, QWidget **addButton, QWidget *owner)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, 4, 12, 12);
    rows->setSpacing(4);

    rows->addWidget(sectionTitle(sheet.headTitle, sheet.total, body));
    NormalBillCardOptions headOptions = BillRowBlock::sheetRowOptions();
    // The head bill is what the sheet is about: a tap on it opens nothing.
    headOptions.onTap = [](const BillBean &) {};
    rows->addWidget(new BillRowBlock(headOptions, {*sheet.head}, body));

    rows->addWidget(sectionTitle(sheet.listTitle, std::nullopt, body));
    // An unset `addBlocks` stands for an empty list: the button then sits inside the empty view,
    // not below the rows.
    if (!sheet.addBlocks) {
        EmptyViewOptions empty;
        empty.icon.clear();
        empty.title = sheet.emptyTitle;
        // Qualified, because the parameter `addButton` hides the function of that name.
        empty.bottom = SplitSheetParts::addButton(sheet.addText, 150, sheet.onAdd, body);
        *addButton = empty.bottom;
        rows->addWidget(new EmptyView(empty, body));
    } else {
        sheet.addBlocks(rows, body);
        // Four fifths of the sheet, which is a dialog of its own width on
        // the desktop: of the window, the button overflowed it.
        const QWidget *window = owner->window();
        // A window 300 wide, if that is below kTitledSheetWidth, gives a button of 240. An owner
        // not yet placed in a window is its own window(), and its own width counts then.
        const int sheetWidth = std::min(window ? window->width() : kTitledSheetWidth, kTitledSheetWidth);
        *addButton = SplitSheetParts::addButton(sheet.addText, sheetWidth * 0.8, sheet.onAdd, body);
        rows->addSpacing(12);
        rows->addWidget(*addButton, 0, Qt::AlignHCenter);
    }
    rows->addStretch(1);
    // Set only now, since QScrollArea needs the widget's layout to be in place before setWidget().
    scroll->setWidget(body);
    return scroll;
}

void showListSheet(QVBoxLayout *column, QPointer<QWidget> &body, const ListSheet &sheet, QWidget **addButton,
                   QWidget *owner)
{
    // `body` is null on the first call. The old page is deleted only from the event loop, as the
    // call may come from a button on it. Until then both pages stand under `owner` with the same
    // object names, so take the new button from `addButton` rather than by name.
    if (body) {
        column->removeWidget(body);
        body->deleteLater();
    }
    body = listSheet(sheet, addButton, owner);
    column->addWidget(body);
}

ListedButtons addListedBill(QVBoxLayout *rows, const ListedBill &listed, QWidget *parent)
{
    NormalBillCardOptions options = BillRowBlock::sheetRowOptions();
    // The line is drawn below the buttons instead, so that a bill and its buttons read as one
    // entry.
    options.dividerEnable = false;
    if (!listed.dateEnable)
        options.dateEnable = false;
    rows->addWidget(new BillRowBlock(options, {*listed.bill}, parent));
    ListedButtons made;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    made.arm = armButton(listed.armIcon, listed.armedText, listed.armed, listed.onArm, parent);
    buttons->addWidget(made.arm);
    // While armed, the cancel button takes the place of the idle one. An unarmed bill without
    // `idleIcon` gets no second button, and callers must expect a null `second`.
    if (listed.armed)
        made.second = squareButton(AppIcon::close, true, listed.onCancel, parent);
    else if (listed.idleIcon)
        made.second = squareButton(*listed.idleIcon, false, listed.onIdle, parent);
    if (made.second)
        buttons->addWidget(made.second);
    rows->addLayout(buttons);
    rows->addWidget(divider(parent));
    return made;
}

// The returned function may be called from a tap on a widget that `rebuild` deletes, since
// `rebuild` runs only once control is back in the event loop. Three calls before that give one
// rebuild, and copies of the function share `queued`, so their calls merge too.
std::function<void()> rebuildLater(QWidget *sheet, std::function<void()> rebuild)
{
    auto queued = std::make_shared<bool>(false);
    return [sheet = QPointer<QWidget>(sheet), queued, rebuild = std::move(rebuild)] {
        if (!sheet || *queued)
            return;
        *queued = true;
        // The flag is cleared before `rebuild()`, so a call made during it queues another run
        // instead of being lost. With the sheet as context, a queued run is dropped when the sheet
        // is deleted.
        QTimer::singleShot(0, sheet, [queued, rebuild] {
            *queued = false;
            rebuild();
        });
    };
}

// The guard answers the opposite of `disarm`, which must return true only when it had something to
// take back. The first attempt to close then just disarms, and the next one, with nothing armed,
// goes through.
void disarmBeforeClose(QWidget *sheet, std::function<bool()> disarm)
{
    setZyDialogDismissGuard(sheet, [disarm = std::move(disarm)]() -> QCoro::Task<bool> { co_return !disarm(); });
}

} // namespace SplitSheetParts

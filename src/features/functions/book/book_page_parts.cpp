/*
 * Builds the pieces that the pages for creating and editing a book are made of, and runs the
 * questions, pickers and uploads around them. The builders keep no state of their own: they take
 * the page, the current values and callbacks, and hand back a widget or row options for the caller
 * to place. Some also fill a layout pointer passed by reference, into which the caller adds its
 * own rows. The dialog helpers are coroutines whose caller resumes after the user has answered, so
 * those that still need the page afterwards watch it through a QPointer. The remaining helpers act
 * on the book manager's list and on the bills of one book.
 */
#include "features/functions/book/book_page_parts.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/image_apis.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_picker.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A fixed square showing one colour, used as the trailing widget of the colour row. The colour is
// set once at construction, so a changed colour needs a new swatch.
class BookColorSwatch : public QWidget
{
public:
    explicit BookColorSwatch(QColor colour)
        : colour_(colour)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A hairline keeps a colour close to the card's own in sight.
        painter.setPen(QPen(ZyContextExtensions::color54(this), 0.5));
        painter.setBrush(colour_);
        // The inset of 2 turns the 30 by 30 widget into a 26 by 26 square, which leaves room for
        // the outline so that its antialiased edge is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }

private:
    QColor colour_;
};

} // namespace

namespace BookPageParts {

// Hands back two things: the scroll area to place, and through the reference the layout inside it
// that takes the content. Whatever column pointed to before is overwritten.
QScrollArea *scrolledColumn(QVBoxLayout *&column, const QMargins &margins, int spacing)
{
    auto *inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    auto *scroll = PageKit::plainScroll(inner);
    return scroll;
}

// A close callback replaces the default way out entirely. Without one, the page is first tried as
// the content of a dialog, and the route is popped only when closeZyDialog reports false, so the
// same page works both in a dialog and as a pushed page.
void closePage(QWidget *page, const std::function<void()> &close)
{
    if (close) {
        close();
        return;
    }
    if (!closeZyDialog(page))
        zyPopRoute(page);
}

QWidget *colorSwatch(const QColor &color)
{
    return new BookColorSwatch(color);
}

// Tells whether the page may now be left. The arguments are taken by value because the coroutine
// suspends at the dialog, and a reference to a caller's temporary would dangle by the time it
// resumes.
QCoro::Task<bool> mayLeaveAfterAsking(QWidget *page, QString question, QString okText,
                                      std::function<QCoro::Task<bool>()> save)
{
    const QPointer<QWidget> self(page);
    AlertDialogOptions options;
    options.okText = std::move(okText);
    const std::optional<bool> answer
        = co_await showAlertDialog(translate(QStringLiteral("提示")), std::move(question), options);
    // The page can be destroyed while the dialog is open; save must not run then, since it may
    // work on that page.
    if (!self)
        co_return false;
    // Only an answer of true runs save, and a save that returns false keeps the page open so the
    // input is not lost. Any other answer skips save and lets the page go.
    if (answer == true && !co_await save())
        co_return false;
    // Checked again because save is awaited too, and the page may have gone during it.
    co_return bool(self);
}

QCoro::Task<std::optional<QColor>> pickColor(QWidget *context, std::optional<QColor> current,
                                             std::function<void()> onClear)
{
    co_return co_await ColorPickerSheet::show(context, std::move(current), std::move(onClear), false, true);
}

QCoro::Task<std::optional<int>> pickStartDay(QWidget *context, int current)
{
    const QPointer<QWidget> self(context);
    auto *picker = NumberPickerDialog::integer(current, [](int value) {
        // The template is translated first and the number put in afterwards, so the lookup key
        // stays the same for each day.
        return translate(QStringLiteral("%s日")).replace(QStringLiteral("%s"), QString::number(value));
    });
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("每月开始日"));
    options.constraints = SizeLimits {400, 400, 400, 400};
    const std::optional<QVariant> answer = co_await showZyDialog(context, picker, options);
    // An empty result stands for no choice: the context has gone, the dialog closed without an
    // answer, or the answer is not a number. Callers should then keep the day they had.
    if (!self || !answer || !answer->canConvert<int>())
        co_return std::nullopt;
    // Holds the result within the picker's own limits, whatever number the dialog returned.
    co_return std::clamp(answer->toInt(), NumberPickerDialog::kMinimum, NumberPickerDialog::kMaximum);
}

// Builds the bar together with its back and save buttons, and returns the parts a page may want to
// reach later. The prefix gives both buttons object names of their own; a prefix of "book" yields
// "bookBack" and "bookSaveAction".
EditTitleBar editTitleBar(QWidget *page, const QString &objectPrefix, const QString &title, bool modify,
                          std::function<void()> back, std::function<void()> save)
{
    EditTitleBar made;
    auto *backButton = new ZyBackButton(std::move(back));
    backButton->setObjectName(objectPrefix + QStringLiteral("Back"));
    auto *saveText = PageKit::text(
        translate(modify ? QStringLiteral("保存") : QStringLiteral("创建")),
        PageKit::TextLook {.size = 15, .weight = QFont::Medium, .color = ZyContextExtensions::tintColor(page)});
    auto *saveAction = new ZyCupertinoButton(saveText, std::move(save));
    saveAction->setObjectName(objectPrefix + QStringLiteral("SaveAction"));
    made.saveAction = saveAction;
    CustomCupertinoPageBarOptions options;
    options.title = title;
    options.leading = backButton;
    options.trailing = saveAction;
    made.bar = new CustomCupertinoPageBar(options);
    // The bar makes its title label itself, so it is found by its text. The save caption is left
    // out of the search because it would match too if the page's title were the same word. With no
    // match, made.title keeps its initial value.
    for (QLabel *found : made.bar->findChildren<QLabel *>()) {
        if (found != saveText && found->text() == options.title)
            made.title = found;
    }
    return made;
}

QWidget *card(QVBoxLayout *&rows)
{
    auto *body = new QWidget;
    rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    return new ZyCard(body);
}

// Numbers the entries from 1 in the order given: the titles A, B, C get the values 1, 2, 3.
// Reordering the titles at a call site therefore changes what each returned value means there.
QVariantList sheetEntries(const QStringList &titles)
{
    QVariantList entries;
    for (qsizetype index = 0; index < titles.size(); ++index) {
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), translate(titles.at(index)));
        entry.insert(QStringLiteral("value"), int(index + 1));
        entries.append(entry);
    }
    return entries;
}

int typeCount(const std::optional<QString> &types)
{
    if (!types || types->isEmpty())
        return 0;
    // Empty parts do not count, so "3,,5," gives 2 rather than 4.
    return int(types->split(u',', Qt::SkipEmptyParts).size());
}

// Ties the text field to the name in the edited book. The connection keeps a reference to edited,
// which must therefore live as long as the field and the page can still send changes.
QLineEdit *nameField(QWidget *page, const QString &objectName, Observable<BillBookBean> &edited,
                     std::function<void()> afterEdit, std::function<void()> onEnter)
{
    auto *field = new QLineEdit(edited.get().name, page);
    field->setObjectName(objectName);
    field->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setClearButtonEnabled(true);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Connected after the initial text is set, so filling in the existing name does not count as
    // an edit.
    QObject::connect(field, &QLineEdit::textChanged, page,
                     [&edited, afterEdit = std::move(afterEdit)](const QString &text) {
                         BillBookBean book = edited.get();
                         book.name = text;
                         {
                             // The new name is stored without edited sending its signals on each
                             // keystroke; afterEdit is the notice instead. The blocker's scope
                             // ends before that call, so signals raised from afterEdit get
                             // through.
                             QSignalBlocker quiet(&edited);
                             edited.replace(book);
                         }
                         afterEdit();
                     });
    QObject::connect(field, &QLineEdit::returnPressed, page, std::move(onEnter));
    return field;
}

MyListTile *nameRow(QLineEdit *field, QWidget *page)
{
    MyListTileOptions options;
    options.title = translate(QStringLiteral("账本名称"));
    options.trailing = field;
    options.expandTrailing = true;
    options.playSound = false;
    // A tap anywhere on the row puts the cursor in the field. The QPointer makes the tap do
    // nothing once the field is deleted.
    options.onTap = [field = QPointer<QLineEdit>(field)] {
        if (field)
            field->setFocus();
    };
    auto *row = new MyListTile(options, page);
    // Keeps the untranslated title on the row, so it can be recognised in any display language.
    row->setProperty("sourceTitle", QStringLiteral("账本名称"));
    // An explicit hide keeps the row from appearing along with its parent page, so whoever places
    // it has to show it as well.
    row->hide();
    return row;
}

QWidget *coverButton(QWidget *page, const BillBookBean &book, const QString &objectName, const CoverLook &look,
                     std::function<void()> onTap)
{
    BookCoverOptions coverOptions;
    coverOptions.book = book;
    coverOptions.radius = 8;
    coverOptions.width = 80;
    coverOptions.height = 100;
    coverOptions.decoration = look.decoration;
    auto *coverBox = new QWidget;
    // 6 wider and 4 higher than the 80 by 100 cover, so the pencil badge can stick out past the
    // cover's edge without being clipped by the box.
    coverBox->setFixedSize(86, 104);
    auto *cover = new BookCover(coverOptions, coverBox);
    cover->move(0, 0);
    auto *pencil = new QLabel(coverBox);
    // Rendered at the page's device pixel ratio so the icon stays sharp on scaled screens.
    pencil->setPixmap(AppIcons::pixmap(AppIcon::edit, look.pencilSize, Qt::white, page->devicePixelRatioF()));
    // A round badge: the icon and its padding of 2 on each side.
    pencil->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,110); border-radius: %1px; padding: 2px;").arg(look.pencilSize / 2 + 2));
    pencil->move(look.pencilAt);
    auto *button = new ZyCupertinoButton(coverBox, std::move(onTap));
    button->setObjectName(objectName);
    button->setToolTip(translate(QStringLiteral("账本封面")));
    return button;
}

QWidget *aaTitle(QWidget *page, const QString &helpObjectName, std::function<void()> showTip)
{
    auto *title = new QWidget;
    auto *line = new QHBoxLayout(title);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(PageKit::text(
        translate(QStringLiteral("AA账本")),
        PageKit::TextLook {.size = 15, .weight = QFont::Normal, .color = ZyContextExtensions::color87(page)}));
    auto *help = new ZyIconButton(
        AppIcon::helpOutline, std::move(showTip),
        ZyIconButtonOptions {.iconSize = 16, .padding = QMargins(2, 2, 2, 2), .constraints = QSize(24, 24)});
    help->setObjectName(helpObjectName);
    line->addWidget(help);
    // Takes up the spare width, so the help button stays next to the title instead of drifting to
    // the far end.
    line->addStretch(1);
    return title;
}

void showAATip(const TipDialogOptions &options)
{
    // Not awaited, so the caller goes on at once. A QCoro task starts running when called, and
    // dropping its handle does not cancel it, so the tip stays open.
    QCoro::Task<> tip = showTipDialog(
        translate(QStringLiteral("AA账本")),
        translate(QStringLiteral(
            "可用于旅游、聚会、合租等需要AA的记账场景，便于结算。\n当账本为AA账本时付款人、成员为必填项，"
            "其中成员为账单的参与人，结算时根据付款和消费计算各成员的应付或应收")),
        options);
    Q_UNUSED(tip);
}

ZyCupertinoSwitch *aaSwitch(QWidget *page, const QString &objectName, bool on, std::function<void(bool)> onToggle)
{
    auto *made = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(page), std::move(onToggle), std::nullopt, on);
    made->setObjectName(objectName);
    return made;
}

// Lays the cover at the left and an empty column beside it, with a hint below both. The column
// comes back through fields for the caller's rows; it is nested in the card's layout, which owns
// it.
QWidget *coverCard(QWidget *page, QWidget *cover, QVBoxLayout *&fields)
{
    QVBoxLayout *rows = nullptr;
    QWidget *made = card(rows);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(10, 8, 0, 0);
    line->addWidget(cover, 0, Qt::AlignTop);
    fields = new QVBoxLayout;
    fields->setSpacing(0);
    line->addLayout(fields, 1);
    rows->addLayout(line);
    auto *tip = PageKit::text(
        translate(QStringLiteral("Tip:账本组件背景图请在首页布局中重新设置，默认使用封面图代替显示")),
        PageKit::TextLook {.size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54(page)});
    tip->setWordWrap(true);
    tip->setContentsMargins(10, 6, 10, 4);
    rows->addWidget(tip);
    return made;
}

// Sets no title, as with the layout and colour rows below; the caller fills it in before making
// the tile.
MyListTileOptions startDayRow(int startDay, const QColor &valueColor, std::function<void()> onTap)
{
    MyListTileOptions row = actionRow(std::move(onTap));
    row.subtitle = translate(QStringLiteral("每月账单统计开始日"));
    row.trailing
        = PageKit::text(translate(QStringLiteral("%s日")).replace(QStringLiteral("%s"), QString::number(startDay)),
                        PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = valueColor});
    return row;
}

MyListTileOptions layoutRow(bool custom, const QColor &valueColor, std::function<void()> onTap)
{
    MyListTileOptions row = actionRow(std::move(onTap));
    row.trailing = PageKit::text(translate(custom ? QStringLiteral("自定义") : QStringLiteral("默认")),
                                 PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = valueColor});
    return row;
}

MyListTileOptions colorRow(const std::optional<QColor> &colour, const QColor &valueColor, std::function<void()> onTap)
{
    MyListTileOptions row = actionRow(std::move(onTap));
    row.subtitle = translate(QStringLiteral("切换到此账本时将显示此颜色，不设置则使用APP主题色"));
    row.trailing = colour ? colorSwatch(*colour)
                          : PageKit::text(translate(QStringLiteral("未设置")),
                                          PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = valueColor});
    return row;
}

// The common base of the tappable rows: an arrow, the tap callback and an optional title colour.
// The other row builders start from it and add their subtitle or trailing value.
MyListTileOptions actionRow(std::function<void()> onTap, std::optional<QColor> titleColor)
{
    MyListTileOptions row;
    row.showArrow = true;
    row.titleColor = std::move(titleColor);
    row.onTap = std::move(onTap);
    return row;
}

QWidget *saveBar(const QString &objectName, bool modify, std::function<void()> save)
{
    auto *bar
        = new ZyBottomActions(translate(modify ? QStringLiteral("保 存") : QStringLiteral("创 建")), std::move(save));
    bar->setObjectName(objectName);
    return bar;
}

// Finishes only when the dialog has closed. Neither a click outside nor Escape dismisses it, so
// unsaved input is not dropped by accident, and the page has to offer its own way to close.
QCoro::Task<> showInDialog(QWidget *context, QWidget *page, int minimumHeight, int maximumHeight)
{
    page->setMinimumSize(380, minimumHeight);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    options.constraints = SizeLimits {0, 440, 0, double(maximumHeight)};
    co_await showZyDialog(context, page, options);
}

// For a page's key handler: true means Escape was taken and ask has been called, false means the
// event is untouched and should go on to the base class.
bool escapeAsks(QKeyEvent *event, const std::function<void()> &ask)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    ask();
    event->accept();
    return true;
}

QCoro::Task<std::optional<QString>> pickCover(QWidget *page, std::function<void()> reset)
{
    PickerImageOptions options;
    // Width over height, the same shape as the cover button's 80 by 100.
    options.cropAspectRatio = 0.8;
    options.title = translate(QStringLiteral("账本封面"));
    options.onResetCallback = std::move(reset);
    co_return co_await pickerImage(page, std::move(options));
}

// Compresses the picked image and uploads it, returning its address. An empty result means it
// failed and the user has already seen a toast, so the caller needs no message of its own.
QCoro::Task<std::optional<QString>> uploadCover(std::optional<QString> own)
{
    LoadingGuard loading;
    // 384 by 480 keeps the 0.8 ratio of the crop. No picked path ends in the same branch as a
    // failed compression.
    const std::optional<QByteArray> bytes
        = own ? FileUtil::compressImageWithFile(*own, QSizeF(384, 480)) : std::nullopt;
    if (!bytes) {
        loading.hide();
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return std::nullopt;
    }
    const QString address = co_await Apis::uploadImage(*bytes, QStringLiteral("book"));
    // Hidden before the result is checked, so the loading indicator is gone when a failure toast
    // appears.
    loading.hide();
    if (address.isEmpty()) {
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return std::nullopt;
    }
    co_return address;
}

// Brings a changed colour into view at once, for the book now in use only; for another book it
// returns without touching the list.
void showColorOfCurrent(qint64 bid, const std::optional<QColor> &colour)
{
    if (DataCenter::instance().currentBookId().get() != bid)
        return;
    QList<BillBookBean> books = BookManager::instance().books();
    for (BillBookBean &cached : books) {
        if (cached.bid == bid)
            cached.foreColor = colour;
    }
    // The list is replaced before the current book is refreshed, so that those following the
    // current book find the new colour when they look it up. The id itself has not changed, hence
    // refresh rather than setting it.
    BookManager::instance().observableBooks().replace(books);
    DataCenter::instance().currentBookId().refresh();
}

void viewBills(QWidget *context, qint64 bid)
{
    BillQueryFilter filter;
    filter.bids = {bid};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    BillListPage::show(context, filter);
}

// A guard to call before acting on a book's bills. It also tells the user when there are none, so
// the caller can simply stop on false.
bool hasBills(qint64 bid)
{
    if (BookManager::instance().countOfBook(bid) > 0)
        return true;
    showToast(translate(QStringLiteral("账本里还没有账单，无需操作")));
    return false;
}

// Only asks and deletes nothing itself. The name is taken by value because it has to last while
// the dialog is open.
QCoro::Task<bool> confirmDeleteBills(QString name)
{
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定要删除账本 [%s]下的所有账单吗？此操作不可逆！！！"))
            .replace(QStringLiteral("%s"), name));
    // Closing the dialog without an answer gives an empty optional, which counts as a refusal just
    // like false.
    co_return confirmed == true;
}

} // namespace BookPageParts

/*
 * Builds and runs the editor of one account, new or existing, as a page inside a dialog. The edits
 * gather in a working copy and a few observable values beside it (balance, credit limit, unfolded
 * state); a change to one of them queues a rebuild that lays all the rows out anew. The handlers
 * share one pattern: they wait for a sheet or prompt, check that the page still exists, copy the
 * working account, change the copy and put it back. Name and remark stay in their two text fields
 * until the save reads them. The save checks the input, uploads a locally picked icon, hands the
 * account to the controller and closes the page with the result, which the opening call returns to
 * its caller.
 */
#include "features/home/cash/cash_edit_page.h"
#include "widgets/page_kit/clear_layout.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/own_image_files.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/controllers/cash_screens.h"
#include "core/core_settings.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/cash_display.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_edit_values.h"
#include "features/home/cash/cash_group_dialogs.h"
#include "platform/key_value_store.h"
#include "widgets/book_cover.h"
#include "widgets/calendar_date_picker/double_cupertino_picker.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_source_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/cash_icon_choose_sheet.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/currency_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Remembers in the key-value store that the tip about binding an account to a book has been shown.
const QString kBookTipKey = QStringLiteral("cash_edit_book_tip");

// One picker shared by all the editor pages of the process. It is empty until setDayPicker fills
// it, and pickDays takes the built-in dialog as long as it is empty. As a function-local static it
// is made at its first use, whatever the order in which other statics are set up.
CashEditPage::DayPicker &installedDayPicker()
{
    static CashEditPage::DayPicker picker;
    return picker;
}

// The numbered days stop at 28, the last day that February has in every year, so a chosen number
// exists in all months. Later days are covered by the extra month-end entry, which has a code of
// its own.
QList<PickerData<qint64>> monthDayEntries()
{
    QList<PickerData<qint64>> days;
    for (qint64 day = 1; day <= 28; ++day)
        days.append({day, translate(QStringLiteral("%s日")).replace(QStringLiteral("%s"), QString::number(day)), {}});
    days.append({CashEditValues::kMonthEnd, translate(QStringLiteral("月末")), {}});
    return days;
}

// The entries of both wheels: the first wheel picks the kind, the second a number within that
// kind. Kind 0 is a day of the month; kind 1, offered for repayment days, is a count of 1 to 30
// days after the statement day. So 0 and 15 mean the 15th of the month, while 1 and 15 mean
// fifteen days after the statement.
QList<PickerData<qint64>> dayPickerEntries(bool isRepayment)
{
    QList<PickerData<qint64>> entries {{0, translate(QStringLiteral("每月")), monthDayEntries()}};
    if (isRepayment) {
        QList<PickerData<qint64>> counts;
        for (qint64 count = 1; count <= 30; ++count)
            counts.append(
                {count, translate(QStringLiteral("%s天")).replace(QStringLiteral("%s"), QString::number(count)), {}});
        entries.append({1, translate(QStringLiteral("出账日后")), counts});
    }
    return entries;
}

// The two wheels in a dialog with a confirm button: a dismissed picker
// answers none, so nothing is written by closing it.
QCoro::Task<std::optional<QList<qint64>>> showDayPickerDialog(QWidget *context, QString title, bool isRepayment,
                                                              QList<qint64> start)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("CashDayPickerDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    auto *picker = new DoubleCupertinoPicker<qint64>(start, dayPickerEntries(isRepayment), {}, title);
    picker->setMinimumHeight(260);
    column->addWidget(picker);
    // The button's callback looks at this pointer before it touches the picker, because the picker
    // sits inside the box and goes with it.
    QPointer<QWidget> self(box);
    auto *confirm = new ZyConfirmButton(translate(QStringLiteral("确定")), [self, picker] {
        if (!self)
            return;
        // A dialog's answer travels as one QVariant, so the two numbers are packed into a
        // QVariantList here and unpacked after the wait. The type test there has to match this
        // packing: an answer of another type counts as a dismissed dialog.
        QVariantList values;
        for (const qint64 value : picker->values())
            values.append(value);
        closeZyDialog(self, values);
    });
    confirm->setObjectName(QStringLiteral("CashDayPickerConfirm"));
    setZyDialogDefaultButton(confirm->button());
    column->addWidget(confirm);
    setDialogCardBody(box, body, 16);
    const std::optional<QVariant> answer = co_await showZyDialog(context, box, cardDialogOptions(360));
    if (!answer || answer->userType() != QMetaType::QVariantList)
        co_return std::nullopt;
    QList<qint64> values;
    for (const QVariant &value : answer->toList())
        values.append(value.toLongLong());
    co_return values;
}

// An installed picker goes before the built-in dialog and must answer in the same form, the kind
// first and the number second. The arguments are taken by value so that they live in the
// coroutine's own frame while it waits.
QCoro::Task<std::optional<QList<qint64>>> pickDays(QWidget *context, QString title, bool isRepayment,
                                                   QList<qint64> start)
{
    if (installedDayPicker())
        co_return co_await installedDayPicker()(context, title, isRepayment, start);
    co_return co_await showDayPickerDialog(context, title, isRepayment, start);
}

// A row's value at its right end, in the row's own font.
const PageKit::TextLook kCashValue {.size = 0,
                                    .weight = -1,
                                    .color = ZyContextExtensions::color70,
                                    .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                    .name = QStringLiteral("CashEditValue"),
                                    .format = Qt::AutoText};
// A section's title over its card, with 16, 8, 16, 2 margins.
const PageKit::TextLook kCashSectionTitle {.size = 13, .weight = QFont::Medium, .color = ZyContextExtensions::color54};

// Two blanks after each run of four digits that does not end the text.
QString spacedCardNumber(const QString &number)
{
    // "1234567890" becomes "1234  5678  90", and "12345678" becomes "1234  5678" with nothing
    // after its last group. Characters are counted whatever they are, and the result is for
    // display: the stored number stays as it was entered.
    QString spaced;
    for (qsizetype index = 0; index < number.size(); ++index) {
        spaced += number.at(index);
        if ((index + 1) % 4 == 0 && index + 1 < number.size())
            spaced += QStringLiteral("  ");
    }
    return spaced;
}

// Amounts are doubles, so what is left of a calculation, such as 1e-12, must count as zero too.
// The prompts use this to open without a preset number when there is no amount yet.
bool isZeroValue(double value)
{
    return std::abs(value) < 1e-10;
}

// The coloured card at the top: the icon, the colour swatch, the number.
class CashEditHeader : public QWidget
{
public:
    // The header keeps a plain pointer to the page and its buttons call the page's handlers
    // through it. That holds because the page contains the header and so outlives it.
    explicit CashEditHeader(CashEditPage *page)
        : page_(page)
    {
        setObjectName(QStringLiteral("CashEditHeader"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 12);
        auto *top = new QHBoxLayout;
        icon_ = new ImageSourceView(CashDisplay::iconProvider(page->cash().get()), 44);
        auto *iconButton = new ZyCupertinoButton(icon_, [page] { page->onCustomIconTap(); });
        iconButton->setObjectName(QStringLiteral("CashEditIcon"));
        iconButton->setToolTip(translate(QStringLiteral("选择图标")));
        top->addWidget(iconButton);
        top->addStretch(1);
        swatch_ = new QWidget;
        swatch_->setFixedSize(22, 22);
        auto *swatchButton = new ZyCupertinoButton(swatch_, [page] { page->onColorTap(); });
        swatchButton->setObjectName(QStringLiteral("CashEditColor"));
        swatchButton->setToolTip(translate(QStringLiteral("颜色")));
        top->addWidget(swatchButton, 0, Qt::AlignTop);
        column->addLayout(top);
        column->addStretch(1);
        number_ = new QLabel;
        number_->setFont(styledFont(number_->font(), 15, QFont::Medium));
        QPalette palette = number_->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        number_->setPalette(palette);
        auto *numberButton = new ZyCupertinoButton(number_, [page] { page->onCardNoTap(); });
        numberButton->setObjectName(QStringLiteral("CashEditCardNo"));
        column->addWidget(numberButton, 0, Qt::AlignLeft);
        // Comes last because it writes to the icon and the number label made above.
        refresh();
    }

    void refresh()
    {
        const CashBean &cash = page_->cash().get();
        icon_->setSource(CashDisplay::iconProvider(cash));
        const QString cardNo = cash.cardNo.value_or(QString());
        number_->setText((cardNo.isEmpty() ? translate(QStringLiteral("输入卡号（选填）")) : spacedCardNumber(cardNo))
                         + QStringLiteral("  ✎"));
        setFixedHeight(cardNo.isEmpty() ? 120 : 140);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = ColorExt::fromArgb(quint32(CashDates::backgroundColor(page_->cash().get())));
        float hue = 0, saturation = 0, lightness = 0, alpha = 0;
        colour.getHslF(&hue, &saturation, &lightness, &alpha);
        // Both ends keep the hue of the account's colour: the start takes a saturation of 0.7, the
        // end a lightness of 0.3. A colour of hue 0.6, saturation 0.4 and lightness 0.5 thus runs
        // from (0.6, 0.7, 0.5) to (0.6, 0.4, 0.3). A grey has no hue, which Qt gives as -1 and
        // takes back as such, so its gradient stays grey.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor::fromHslF(hue, 0.7f, lightness, alpha));
        gradient.setColorAt(1, QColor::fromHslF(hue, saturation, 0.3f, alpha));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()).adjusted(12, 0, -12, 0), 12, 12);
        // The white circle behind the icon.
        const QRect iconArea = icon_->geometry().translated(icon_->parentWidget()->pos());
        // The icon's geometry is relative to the button around it, so the button's position is
        // added to reach the header's coordinates. This counts on the button being a direct child
        // of the header; another widget in between would shift the circle.
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(iconArea).adjusted(-2, -2, 2, 2));
        // The swatch widget draws nothing itself. It keeps the place and takes the clicks, while
        // the header paints the coloured square underneath it.
        painter.setBrush(colour);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRoundedRect(QRectF(swatch_->geometry().translated(swatch_->parentWidget()->pos())), 4, 4);
    }

private:
    CashEditPage *page_;
    ImageSourceView *icon_ = nullptr;
    QWidget *swatch_ = nullptr;
    QLabel *number_ = nullptr;
};

} // namespace

// Lets the next save start once this one has ended, however it ended.
class CashEditSaveGuard
{
public:
    explicit CashEditSaveGuard(QPointer<CashEditPage> page)
        : page_(std::move(page))
    {
    }
    // Runs when the save's coroutine frame is destroyed, which can be after the page has been
    // closed and deleted; the guarded pointer is null by then and nothing is touched.
    ~CashEditSaveGuard()
    {
        if (page_)
            page_->setProperty("saving", false);
    }

private:
    QPointer<CashEditPage> page_;
};

namespace {

} // namespace

// An account without an id counts as new even though a bean was passed, so a caller can hand over
// a prepared one: a bean holding just a book opens as a creation inside that book. The
// initialisers after start_ still read the parameter, so it has to be copied there and not moved.
CashEditPage::CashEditPage(std::optional<CashBean> cash, int level, QWidget *parent)
    : QWidget(parent)
    , start_(cash)
    , isNew_(!cash || !cash->cid)
    , isShare_(cash && cash->bid && BookManager::instance().bookOf(*cash->bid).isShare())
{
    Q_UNUSED(level)
    setObjectName(QStringLiteral("CashEditPage"));
    // Archived, hidden or moved to another book elsewhere, the account is no
    // longer the one this editor opened.
    if (cash)
        RecordPresenceWatch::attach(this,
                                    {QStringLiteral("cash"),
                                     QStringLiteral("cid"),
                                     cash->cid.value_or(0),
                                     {},
                                     {QStringLiteral("state"), QStringLiteral("bid")}});
    // The copy the page edits. The account as it was opened stays in start_, which the save passes
    // on as the stored state.
    CashBean working;
    if (cash) {
        working = *cash;
    } else {
        working.name = QString();
        working.ctid = 1;
        working.amount = 0;
        working.isCredit = false;
        working.reckon = true;
        working.excludeBudget = false;
    }
    working.billTotal = cash ? cash->billTotal : 0.0;
    cash_.replace(working);
    // The limit is held apart from the account while the page is open, with a missing one read as
    // 0, and is brought together with it again at the save.
    limit_.set(working.creditLimit.value_or(0.0));
    // Read before the page shows: a save must never compare against a
    // balance of 0 that merely had not arrived yet.
    if (!isNew_)
        balance_.set(CashEditValues::balanceValueOf(working, CashManager::instance().billAmount(working.cid)));
    // A new account starts with the extra settings folded unless it came with a book, whose row is
    // in that section and should then be seen.
    if (isNew_)
        expanded_.set(working.bid.has_value());
    else
        expanded_.set(working.excludeBudget == true || working.reckon || !working.remark.value_or(QString()).isEmpty());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPointer<CashEditPage> self(this);
    // Leaving this way answers no account and drops the unsaved edits. A total-assets switch
    // flipped on an existing account has been stored by then and stays.
    auto *back = new ZyBackButton([self] {
        if (self)
            self->close(std::nullopt);
    });
    back->setObjectName(QStringLiteral("CashEditBack"));
    auto *saveText = new QLabel(translate(QStringLiteral("保存")));
    auto *saveAction = new ZyCupertinoButton(saveText, [self] {
        if (self)
            self->onSaveBtn();
    });
    saveAction->setObjectName(QStringLiteral("CashEditSaveAction"));
    CustomCupertinoPageBarOptions bar;
    bar.title = title();
    bar.leading = back;
    bar.trailing = saveAction;
    outer->addWidget(new CustomCupertinoPageBar(bar));

    // The page bar above and the button below are made once; what rebuild clears and fills again
    // is this inner column.
    auto *inner = new QWidget;
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(0, 8, 0, 16);
    content_->setSpacing(6);
    auto *scroll = PageKit::plainScroll(inner);
    outer->addWidget(scroll, 1);

    // Both fields outlive the rebuilds of the rows that show them; the page
    // keeps them while no row does.
    name_ = new QLineEdit(working.name, this);
    // What is typed stays in the field until the save reads it, so typing changes no observed
    // value and causes no rebuild that would disturb the cursor.
    name_->setObjectName(QStringLiteral("CashEditName"));
    name_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_->setFrame(false);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    remark_ = new QPlainTextEdit(working.remark.value_or(QString()), this);
    // While the extra settings are folded the field is a child of the page without a place in its
    // layout, so it must stay hidden or it would be drawn over the page.
    remark_->hide();
    remark_->setObjectName(QStringLiteral("CashEditRemark"));
    remark_->setPlaceholderText(translate(QStringLiteral("点击输入备注...")));
    // Room for three lines of text plus 16 pixels: with a line spacing of 18 the field is 70
    // pixels high.
    remark_->setFixedHeight(3 * remark_->fontMetrics().lineSpacing() + 16);
    // Tab moves on to the next control here; by default a plain text edit would insert a tab
    // character.
    remark_->setTabChangesFocus(true);

    auto *bottom = new ZyBottomActions(translate(isNew_ ? QStringLiteral("创 建") : QStringLiteral("保 存")), [self] {
        if (self)
            self->onSaveBtn();
    });
    save_ = bottom;
    save_->setObjectName(QStringLiteral("CashEditSave"));
    outer->addWidget(bottom);

    // Connected after the first values are set, so that filling the page queues nothing; the
    // direct call below does the first build.
    for (ObservableBase *value : std::initializer_list<ObservableBase *> {&cash_, &balance_, &limit_, &expanded_})
        connect(value, &ObservableBase::changed, this, [this] {
            // Several values change in one step; one rebuild after it.
            if (!rebuildQueued_) {
                rebuildQueued_ = true;
                // Waiting for the event loop lets the handler that made the change return first,
                // so a switch is not torn down inside its own callback. With the page as the
                // timer's context, the call is dropped when the page is gone.
                QTimer::singleShot(0, this, [this] {
                    // Cleared before the rebuild, so that a change made while rebuilding queues
                    // another one instead of being lost.
                    rebuildQueued_ = false;
                    rebuild();
                });
            }
        });
    rebuild();
}

CashEditPage::~CashEditPage() = default;

// Holds for all the editor pages from their next day choice on. Passing an empty picker brings the
// built-in dialog back.
void CashEditPage::setDayPicker(DayPicker picker)
{
    installedDayPicker() = std::move(picker);
}

QString CashEditPage::title() const
{
    if (isShare_)
        return translate(isNew_ ? QStringLiteral("创建共享账户") : QStringLiteral("编辑共享账户"));
    return translate(isNew_ ? QStringLiteral("创建账户") : QStringLiteral("编辑账户"));
}

// Rows are found by the untranslated title that rebuild stored on them, so the lookup does not
// depend on the display language. The amount row has two such titles, one for a debt and one for a
// balance, and answers to the one that fits the account's current kind. The answer holds until the
// next rebuild, which replaces the rows.
MyListTile *CashEditPage::row(const QString &title) const
{
    for (MyListTile *candidate : rows_) {
        if (candidate && candidate->property("sourceTitle").toString() == title)
            return candidate;
    }
    return nullptr;
}

// Replaces all the rows instead of updating them one by one, so what is shown follows from the
// current values alone. Whatever must survive is set aside first: the title of the focused row and
// the two text fields. The widget pointers the page keeps are renewed here, and none taken before
// may be used afterwards.
void CashEditPage::rebuild()
{
    // The focused widget itself will not survive, so its title is noted and the focus given to the
    // new row of that title at the end.
    const QPointer<QWidget> focused = focusWidget();
    const QString focusedTitle = focused ? focused->property("sourceTitle").toString() : QString();
    // Both fields are taken out of their old rows before the layout is cleared; left inside, they
    // would go with those rows and the text in them would be lost.
    name_->setParent(this);
    remark_->setParent(this);
    PageKit::clearLayout(content_);
    rows_.clear();
    const CashBean &cash = cash_.get();
    QPointer<CashEditPage> self(this);
    // Makes a row and puts a divider before it unless it is the first of its card. A row that
    // brings its own title keeps it, as the credit limit row does to add a currency unit; it is
    // still stored under the plain source text, which row() looks for.
    auto addRow = [this](QVBoxLayout *into, const QString &source, MyListTileOptions options) {
        if (options.title.isEmpty() && !options.titleWidget)
            options.title = translate(source);
        auto *tile = new MyListTile(options);
        tile->setProperty("sourceTitle", source);
        tile->setObjectName(QStringLiteral("CashEditRow"));
        rows_.append(tile);
        if (into->count() > 0)
            into->addWidget(new DialogDivider);
        into->addWidget(tile);
        return tile;
    };
    // Makes an empty card and hands its layout back through the reference, so the caller fills the
    // card after it has been created.
    auto card = [](QVBoxLayout *&rows) {
        auto *body = new QWidget;
        rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        return dialogCard(body, &StandardThemeData::card, 12, QMargins(12, 0, 12, 0));
    };
    const QString code = cash.currency.value_or(CashManager::baseCurrency());

    header_ = new CashEditHeader(this);
    content_->addWidget(header_);

    QLabel *basicTitle = PageKit::text(translate(QStringLiteral("基本信息")), kCashSectionTitle);
    basicTitle->setContentsMargins(16, 8, 16, 2);
    content_->addWidget(basicTitle);
    QVBoxLayout *basic = nullptr;
    basicCard_ = card(basic);
    {
        MyListTileOptions nameRow;
        nameRow.trailing = name_;
        nameRow.expandTrailing = true;
        nameRow.playSound = false;
        addRow(basic, QStringLiteral("账户名称"), nameRow);

        MyListTileOptions groupRow;
        const std::optional<CashGroupBean> group = CashDisplay::cashGroup(cash);
        auto *groupValue = new QWidget;
        auto *groupLine = new QHBoxLayout(groupValue);
        groupLine->setContentsMargins(0, 0, 0, 0);
        if (group && group->icon && !group->icon->isEmpty())
            groupLine->addWidget(new ImageSourceView(CashDisplay::iconProvider(*group), 18));
        groupLine->addWidget(PageKit::text(group ? group->name : translate(QStringLiteral("请选择分组")), kCashValue));
        groupRow.trailing = groupValue;
        groupRow.showArrow = true;
        groupRow.onTap = [self] {
            if (self)
                self->onGroupTap();
        };
        addRow(basic, QStringLiteral("分组"), groupRow);

        // An account in a foreign currency shows this row even with the currency setting off;
        // otherwise its currency could be neither seen nor changed here.
        if (coreSettings().currencyEnable() || cash.isNotBaseCurrency()) {
            MyListTileOptions currencyRow;
            const std::optional<CurrencyBean> currency = CashManager::instance().currencyOf(code);
            currencyRow.trailing = PageKit::text(
                currency ? currency->name + QStringLiteral(" (") + currency->code.toUpper() + u')' : QString(),
                kCashValue);
            currencyRow.showArrow = true;
            currencyRow.onTap = [self] {
                if (self)
                    self->onCurrencyTap();
            };
            addRow(basic, QStringLiteral("币种"), currencyRow);
        }

        MyListTileOptions amountRow;
        const QString amountTitle = cash.isCredit ? QStringLiteral("当前欠款") : QStringLiteral("余额");
        amountRow.trailing = PageKit::text(NumExtension::numCurrencyWithCode(balance_.get(), code), kCashValue);
        // The balance of a credit account is the amount owed, so what is left is the limit less
        // the balance: with a limit of 5000 and 1200 owed the line shows 3800. Without a limit
        // there is nothing to subtract from and the line is left out.
        if (cash.isCredit && limit_.get() > 0)
            amountRow.subtitle = translate(QStringLiteral("剩余额度 %s"))
                                     .replace(QStringLiteral("%s"),
                                              NumExtension::numCurrencyWithCode(limit_.get() - balance_.get(), code));
        amountRow.showArrow = true;
        amountRow.onTap = [self] {
            if (self)
                self->onAmountTap();
        };
        addRow(basic, amountTitle, amountRow);

        MyListTileOptions creditRow;
        creditRow.subtitle = translate(QStringLiteral("信用卡、花呗等账户可打开此开关"));
        credit_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setCredit(on);
            },
            std::nullopt, cash.isCredit);
        credit_->setObjectName(QStringLiteral("CashEditCreditSwitch"));
        creditRow.trailing = credit_;
        // A tap anywhere on the row does the same as the switch. It reads the account at the
        // moment of the tap instead of capturing the local reference, which ends with this method.
        creditRow.onTap = [self] {
            if (self)
                self->setCredit(!self->cash_.get().isCredit);
        };
        addRow(basic, QStringLiteral("信贷账户"), creditRow);
    }
    content_->addWidget(basicCard_);

    // The widgets these pointers named went with the cleared layout. For an account that is no
    // credit account no new ones follow, so the pointers must not keep their old values.
    creditSection_ = nullptr;
    sameDay_ = nullptr;
    if (cash.isCredit) {
        auto *section = new QWidget;
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        QLabel *creditTitle = PageKit::text(translate(QStringLiteral("信贷信息")), kCashSectionTitle);
        creditTitle->setContentsMargins(16, 8, 16, 2);
        sectionColumn->addWidget(creditTitle);
        QVBoxLayout *credit = nullptr;
        QWidget *creditCard = card(credit);
        MyListTileOptions limitRow;
        QString limitTitle = translate(QStringLiteral("信用额度")) + u' ';
        if (cash.isNotBaseCurrency())
            limitTitle += u' ' + CashManager::instance().currencyUnit(cash.currency);
        limitRow.title = limitTitle;
        limitRow.trailing = PageKit::text(NumExtension::numCurrencyWithCode(limit_.get(), code), kCashValue);
        limitRow.showArrow = true;
        limitRow.onTap = [self] {
            if (self)
                self->onLimitTap();
        };
        addRow(credit, QStringLiteral("信用额度"), limitRow);

        MyListTileOptions outRow;
        outRow.trailing = PageKit::text(CashDates::outDayDesc(cash), kCashValue);
        outRow.showArrow = true;
        outRow.onTap = [self] {
            if (self)
                self->onOutDayTap();
        };
        // A picker has no entry for "no day", so a long press is the way to unset the day; the
        // repayment row below works the same way.
        outRow.onLongPress = [self] {
            if (self)
                self->clearDay(true);
        };
        addRow(credit, QStringLiteral("出账日"), outRow);

        MyListTileOptions repayRow;
        repayRow.trailing = PageKit::text(CashDates::repayDayDesc(cash), kCashValue);
        repayRow.showArrow = true;
        repayRow.onTap = [self] {
            if (self)
                self->onRepayTap();
        };
        repayRow.onLongPress = [self] {
            if (self)
                self->clearDay(false);
        };
        addRow(credit, QStringLiteral("还款日"), repayRow);

        MyListTileOptions sameDayRow;
        // This switch has no field of its own: it is read from the statement day's code, which is
        // above 100 while the switch is on. A missing statement day is read as 0 and so shows the
        // switch off.
        sameDay_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setSameDay(on);
            },
            std::nullopt, cash.outDay.value_or(0) > 100);
        sameDay_->setObjectName(QStringLiteral("CashEditSameDaySwitch"));
        sameDayRow.trailing = sameDay_;
        sameDayRow.onTap = [self] {
            if (self)
                self->setSameDay(!(self->cash_.get().outDay.value_or(0) > 100));
        };
        addRow(credit, QStringLiteral("出账日账单计入当期"), sameDayRow);
        sectionColumn->addWidget(creditCard);
        creditSection_ = section;
        content_->addWidget(section);
    }

    // Reset for the same reason as the credit section above: one of the two branches below runs,
    // and the pointers of the other must be null. The focus step at the end relies on this to tell
    // whether the extra settings are open.
    moreLine_ = nullptr;
    moreSection_ = nullptr;
    reckon_ = nullptr;
    excludeBudget_ = nullptr;
    if (!expanded_.get()) {
        auto *label = new QLabel(translate(QStringLiteral("更多设置")) + QStringLiteral(" ▾"));
        label->setAlignment(Qt::AlignCenter);
        auto *line = new ZyCupertinoButton(label, [self] {
            if (self)
                self->expandMore();
        });
        line->setObjectName(QStringLiteral("CashEditMore"));
        line->setProperty("sourceTitle", QStringLiteral("更多设置"));
        moreLine_ = line;
        content_->addWidget(line);
    } else {
        auto *section = new QWidget;
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        QLabel *moreTitle = PageKit::text(translate(QStringLiteral("其他设置")), kCashSectionTitle);
        moreTitle->setContentsMargins(16, 8, 16, 2);
        sectionColumn->addWidget(moreTitle);
        QVBoxLayout *more = nullptr;
        QWidget *moreCard = card(more);

        MyListTileOptions bookRow;
        // The book of a shared account is fixed: the row names it but has no arrow and no tap, and
        // onBookTap refuses as well.
        if (!isShare_) {
            bookRow.subtitle = translate(QStringLiteral("设置后仅在指定账本中显示（建议需要多套账时设置）"));
            bookRow.showArrow = true;
            bookRow.onTap = [self] {
                if (self)
                    self->onBookTap();
            };
        }
        auto *bookValue = new QWidget;
        auto *bookLine = new QHBoxLayout(bookValue);
        bookLine->setContentsMargins(0, 0, 0, 0);
        // A book id below 1 is treated like a missing one, here and when the book chooser is
        // opened.
        if (cash.bid.value_or(0) >= 1) {
            const BillBookBean book = BookManager::instance().bookOf(*cash.bid);
            BookCoverOptions cover;
            cover.book = book;
            cover.width = 18;
            cover.height = 22;
            bookLine->addWidget(new BookCover(cover));
            QLabel *name = PageKit::text(book.name, kCashValue);
            // Keeps a long book name from pushing the row's title away: in a window 500 wide the
            // name gets at most 200 pixels. The width is taken at each rebuild and does not follow
            // a later resize.
            name->setMaximumWidth(int(window()->width() * 0.4));
            bookLine->addWidget(name);
        } else {
            bookLine->addWidget(PageKit::text(translate(QStringLiteral("不设置")), kCashValue));
        }
        bookRow.trailing = bookValue;
        addRow(more, QStringLiteral("所属账本"), bookRow);

        MyListTileOptions reckonRow;
        reckon_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setReckon(on);
            },
            std::nullopt, cash.reckon);
        reckon_->setObjectName(QStringLiteral("CashEditReckonSwitch"));
        reckonRow.trailing = reckon_;
        reckonRow.onTap = [self] {
            if (self)
                self->setReckon(!self->cash_.get().reckon);
        };
        addRow(more, QStringLiteral("计入总资产"), reckonRow);

        MyListTileOptions budgetRow;
        budgetRow.subtitle = translate(QStringLiteral("开启后，选择该账户记账时默认将账单设为不计入预算"));
        excludeBudget_ = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->setExcludeBudget(on);
            },
            std::nullopt, cash.excludeBudget == true);
        excludeBudget_->setObjectName(QStringLiteral("CashEditExcludeBudgetSwitch"));
        budgetRow.trailing = excludeBudget_;
        budgetRow.onTap = [self] {
            if (self)
                self->setExcludeBudget(!(self->cash_.get().excludeBudget == true));
        };
        addRow(more, QStringLiteral("不计入预算"), budgetRow);

        MyListTileOptions remarkRow;
        remarkRow.trailing = PageKit::text(QStringLiteral("⇱"), kCashValue);
        remarkRow.onTap = [self] {
            if (self)
                self->onRemarkTap();
        };
        addRow(more, QStringLiteral("备注"), remarkRow);
        more->addWidget(remark_);
        // The constructor hid the field explicitly, and a visible parent does not undo that, so it
        // has to be shown itself.
        remark_->show();
        sectionColumn->addWidget(moreCard);
        moreSection_ = section;
        content_->addWidget(section);
    }
    content_->addStretch(1);
    // Gives the focus to the new row with the old title, so that keyboard use goes on where it
    // was. The line that unfolds the extra settings is gone once it has been used, and then the
    // first row takes the focus.
    if (!focusedTitle.isEmpty()) {
        if (MyListTile *again = row(focusedTitle))
            again->setFocus();
        else if (moreLine_ == nullptr && focusedTitle == QLatin1String("更多设置") && !rows_.isEmpty())
            rows_.first()->setFocus();
    }
}

// Ends the dialog. The account is packed in a QVariant, which show() unpacks; closing without one
// makes show() answer none.
void CashEditPage::close(std::optional<CashBean> result)
{
    if (result)
        zyPopRoute(this, {}, QVariant::fromValue(*result));
    else
        zyPopRoute(this);
}

// On a new account the icon's name also becomes the account's name, replacing what was typed. It
// is written to the text field as well, since the save takes the name from there. An existing
// account keeps its name.
void CashEditPage::applyIcon(const CashIconBean &icon)
{
    CashBean changed = cash_.get();
    changed.customIcon = icon.icon;
    changed.customColor = icon.color;
    if (isNew_ && !icon.name.isEmpty()) {
        changed.name = icon.name;
        name_->setText(icon.name);
    }
    cash_.replace(changed);
}

QCoro::Task<> CashEditPage::onCustomIconTap()
{
    // The page can be closed while the sheet is open. The guarded pointer is therefore made before
    // the wait and tested after it, ahead of any use of a member; the other handlers do the same.
    const QPointer<CashEditPage> self(this);
    const std::optional<CashIconBean> chosen = co_await CashIconChooseSheet::show(this);
    if (self && chosen)
        applyIcon(*chosen);
}

QCoro::Task<> CashEditPage::onColorTap()
{
    const QPointer<CashEditPage> self(this);
    std::optional<QColor> initial;
    if (cash_.get().customColor)
        initial = ColorExt::fromArgb(quint32(*cash_.get().customColor));
    // A reset and a dismissal both come back without a colour, so the callback leaves a mark to
    // tell them apart. The mark is shared with the callback, which keeps it alive for as long as
    // the callback itself exists. A colour that is chosen after all wins over the reset.
    auto reset = std::make_shared<bool>(false);
    const std::function<void()> onReset = [reset] { *reset = true; };
    const std::optional<QColor> chosen = co_await ColorPickerSheet::show(this, initial, onReset, false, true);
    if (!self)
        co_return;
    // Copied after the wait and not before it, so that a change made to the account meanwhile is
    // kept.
    CashBean changed = cash_.get();
    if (chosen)
        changed.customColor = qint64(ColorExt::argb(*chosen));
    else if (*reset)
        changed.customColor = std::nullopt;
    else
        co_return;
    cash_.replace(changed);
}

QCoro::Task<> CashEditPage::onCardNoTap()
{
    const QPointer<CashEditPage> self(this);
    TextFieldDialogOptions options;
    // Opens on the number there is, so that closing the prompt keeps it.
    options.defaultText = cash_.get().cardNo.value_or(QString());
    const QString title = translate(QStringLiteral("卡号"));
    const QString hint = translate(QStringLiteral("请输入账户号"));
    const std::optional<QString> entered = co_await showTextFieldDialog(title, hint, options);
    if (!self || !entered)
        co_return;
    // An empty answer differs from none: it is stored, and the header then shows its hint for
    // entering a number again.
    CashBean changed = cash_.get();
    changed.cardNo = *entered;
    cash_.replace(changed);
}

QCoro::Task<> CashEditPage::onGroupTap()
{
    const QPointer<CashEditPage> self(this);
    const std::optional<CashGroupBean> current = CashDisplay::cashGroup(cash_.get());
    std::optional<BillBookBean> book;
    if (cash_.get().bid)
        book = BookManager::instance().bookOf(*cash_.get().bid);
    const std::optional<CashGroupBean> chosen = co_await showChooseGroup(this, current, book);
    if (!self || !chosen)
        co_return;
    CashBean changed = cash_.get();
    // Both ids are written together, so that no id of the former group stays beside one of the new
    // group.
    changed.ctid = chosen->cgid.value_or(0);
    changed.sCgid = chosen->sCgid;
    cash_.replace(changed);
}

QCoro::Task<> CashEditPage::onCurrencyTap()
{
    const QPointer<CashEditPage> self(this);
    const std::optional<CurrencyBean> chosen = co_await CurrencyChooseSheet::show(this);
    if (!self || !chosen)
        co_return;
    const std::optional<QString> current = cash_.get().currency;
    // The question is asked when a currency is replaced by a different one. A first currency, or
    // the same one picked again, goes through without it.
    if (current && !current->isEmpty() && chosen->code != *current) {
        const QString title = translate(QStringLiteral("提示"));
        const QString message
            = translate(QStringLiteral("切换账户币种，已有的账户账单金额不会按照新币种汇率计算，请悉知！"));
        const QString ok = translate(QStringLiteral("切换"));
        const QString cancel = translate(QStringLiteral("取消"));
        const std::optional<bool> answer = co_await showConfirmDialog(title, message, ok, cancel);
        if (!self)
            co_return;
        // A dismissed question gives no answer at all and counts as a refusal, like the cancel
        // button.
        if (answer != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
    }
    CashBean changed = cash_.get();
    changed.currency = chosen->code;
    cash_.replace(changed);
}

// Changes the page's balance value and not yet the working account, whose amount is set at the
// save. For a credit account the number entered is the debt, as a positive amount.
QCoro::Task<> CashEditPage::onAmountTap()
{
    const QPointer<CashEditPage> self(this);
    NumberDialogRequest request;
    request.title = translate(cash_.get().isCredit ? QStringLiteral("当前欠款") : QStringLiteral("余额"));
    request.placeholder = translate(QStringLiteral("请输入金额..."));
    if (!isZeroValue(balance_.get()))
        request.def = balance_.get();
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (self && entered)
        balance_.set(*entered);
}

// Any number is taken here. The save is what refuses a credit account whose limit is 0 or less, so
// the value can still be corrected before then.
QCoro::Task<> CashEditPage::onLimitTap()
{
    const QPointer<CashEditPage> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("信用额度"));
    request.placeholder = translate(QStringLiteral("请输入金额..."));
    if (!isZeroValue(limit_.get()))
        request.def = limit_.get();
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (self && entered)
        limit_.set(*entered);
}

QCoro::Task<> CashEditPage::onOutDayTap()
{
    const QPointer<CashEditPage> self(this);
    const QString title = translate(QStringLiteral("选择出账日"));
    const std::optional<QList<qint64>> picked
        = co_await pickDays(this, title, false, CashEditValues::outDayPickerStart(cash_.get().outDay));
    // The first number is the kind, which for a statement day has a single value, so the day is
    // the second one. An installed picker may answer with fewer numbers, and reading past them
    // must not happen.
    if (!self || !picked || picked->size() < 2)
        co_return;
    CashBean changed = cash_.get();
    // The former code goes in along with the new day because it also holds the state of the
    // same-day switch.
    changed.outDay = CashEditValues::outDayAfterPicker(changed.outDay, picked->at(1));
    cash_.replace(changed);
}

QCoro::Task<> CashEditPage::onRepayTap()
{
    const QPointer<CashEditPage> self(this);
    const QString title = translate(QStringLiteral("选择还款日"));
    const std::optional<QList<qint64>> picked
        = co_await pickDays(this, title, true, CashEditValues::repayDayPickerStart(cash_.get().repayDay));
    if (!self || !picked || picked->size() < 2)
        co_return;
    CashBean changed = cash_.get();
    // Both numbers count here: 0 and 20 stand for the 20th of the month, 1 and 20 for twenty days
    // after the statement day.
    changed.repayDay = CashEditValues::repayDayAfterPicker(picked->at(0), picked->at(1));
    cash_.replace(changed);
}

// Clearing the statement day also turns the same-day switch off, because that state is part of the
// same number.
void CashEditPage::clearDay(bool statementDay)
{
    CashBean changed = cash_.get();
    (statementDay ? changed.outDay : changed.repayDay) = std::nullopt;
    cash_.replace(changed);
}

// Flips the flag and nothing else. The limit and both days stay in the page while their section is
// away and show again when the switch is turned back. The balance number is not converted: 300
// shown as a balance is shown as a debt of 300 afterwards.
void CashEditPage::setCredit(bool on)
{
    CashBean changed = cash_.get();
    changed.isCredit = on;
    cash_.replace(changed);
}

void CashEditPage::setSameDay(bool on)
{
    CashBean changed = cash_.get();
    changed.outDay = CashEditValues::outDayWithSameDaySwitch(changed.outDay, on);
    cash_.replace(changed);
}

// Unlike the page's other switches, this one takes effect at once on an existing account, without
// waiting for the save. On a new account nothing is stored yet, so it changes the working copy
// alone.
void CashEditPage::setReckon(bool on)
{
    CashBean changed = cash_.get();
    changed.reckon = on;
    cash_.replace(changed);
    if (isNew_)
        return;
    // Only the switch is stored: the rest of the working copy (a picked
    // icon not yet uploaded, unsaved edits) waits for the save.
    std::optional<CashBean> stored = CashManager::instance().cashOfOrNull(changed.cid);
    if (!stored) {
        logInfo(QStringLiteral("the edited account is gone; its total-assets switch is not stored"),
                QStringLiteral("cash"));
        return;
    }
    stored->reckon = on;
    CashManager::instance().updateCash(*stored);
    // The save passes start_ on as the stored state, so it has to follow what was just written;
    // otherwise the switch would look like a change still to be made.
    if (start_)
        start_->reckon = on;
    showToast(translate(on ? QStringLiteral("已设置为计入总资产") : QStringLiteral("已设置为不计入总资产")));
}

// Waits for the save like the other edits, in contrast to setReckon.
void CashEditPage::setExcludeBudget(bool on)
{
    CashBean changed = cash_.get();
    changed.excludeBudget = on;
    cash_.replace(changed);
}

// One way: nothing on the page folds the extra settings again.
void CashEditPage::expandMore()
{
    expanded_.set(true);
}

QCoro::Task<> CashEditPage::onBookTap()
{
    if (isShare_)
        co_return;
    const QPointer<CashEditPage> self(this);
    KeyValueStore &store = KeyValueStore::instance();
    if (!store.hasData(kBookTipKey)) {
        const QString title = translate(QStringLiteral("提示"));
        const QString message = translate(QStringLiteral("所属账本设置之后，该账户只能在所属账本下使用，同时所属的账本"
                                                         "也只能使用他自己下面的账户进行记账，请悉知！"));
        co_await showTipDialog(title, message);
        if (!self)
            co_return;
        // Written after the tip has been closed with the page still there; if the page goes away
        // during the tip, the tip is shown again next time.
        store.write(kBookTipKey, true);
    }
    std::optional<BillBookBean> current;
    if (cash_.get().bid.value_or(0) >= 1)
        current = BookManager::instance().bookOf(*cash_.get().bid);
    const std::optional<BillBookBean> chosen
        = co_await BookChooseSheet::show(this, ChooseType::local, current, {}, true);
    if (!self)
        co_return;
    CashBean changed = cash_.get();
    changed.bid = chosen ? chosen->bid : std::nullopt;
    cash_.replace(changed);
}

QCoro::Task<> CashEditPage::onRemarkTap()
{
    const QPointer<CashEditPage> self(this);
    // Takes the cursor out of the focused field before the full-screen dialog begins editing a
    // copy of the remark.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const std::optional<QString> text = co_await FullscreenInputDialog::show(
        this, remark_->toPlainText(), translate(QStringLiteral("点击输入备注...")));
    // The text goes back into the field, not into the account. A closed dialog without an answer
    // leaves the field as it was.
    if (self && text)
        remark_->setPlainText(*text);
}

// Called by the button in the bar and the one at the bottom. The checks run in order, and one that
// fails ends the save with the page open and the edits kept; true is answered once the account is
// stored and the page is closing.
QCoro::Task<bool> CashEditPage::onSaveBtn()
{
    // The save waits several times for dialogs and the upload, and the buttons stay in reach
    // meanwhile. The mark turns a second tap away while the first save is still running.
    if (property("saving").toBool() || !ensureRecordPresent(this))
        co_return false;
    setProperty("saving", true);
    const QPointer<CashEditPage> self(this);
    // Made after the test above has passed: a rejected second tap must not clear the mark of the
    // running save. As a local of the coroutine it clears the mark on all the returns below.
    const CashEditSaveGuard release(self);

    if (name_->text().isEmpty()) {
        showToast(translate(QStringLiteral("请输入账户名")));
        co_return false;
    }
    if (!cash_.get().customIcon) {
        const QString title = translate(QStringLiteral("提示"));
        const QString message = translate(QStringLiteral("账户还没有设置图标，设置图标可以让页面更漂亮哦！"));
        const QString ok = translate(QStringLiteral("选择图标"));
        const QString cancel = translate(QStringLiteral("取消"));
        const std::optional<bool> answer = co_await showConfirmDialog(title, message, ok, cancel);
        if (!self)
            co_return false;
        if (answer == true) {
            const std::optional<CashIconBean> chosen = co_await CashIconChooseSheet::show(this);
            if (!self)
                co_return false;
            // A dismissed chooser says nothing: the save goes on without an
            // icon, which is no cancellation.
            if (chosen) {
                // Sets icon and colour without going through applyIcon, so the name that was typed
                // is not replaced by the icon's at this point.
                CashBean changed = cash_.get();
                changed.customIcon = chosen->icon;
                changed.customColor = chosen->color;
                cash_.replace(changed);
            }
        }
    }
    // Copied after the icon question, so that an icon chosen there is part of what is saved.
    CashBean working = cash_.get();
    // An icon picked as an image is at first a reference to a local file. It has to be uploaded
    // and replaced by its address before the account is stored.
    if (working.customIcon && working.customIcon->startsWith(QStringLiteral("file:"))) {
        LoadingGuard loading;
        const QString localPath = OwnImageFiles::ownPathOfReference(*working.customIcon);
        QByteArray bytes;
        if (!localPath.isEmpty()) {
            QFile file(localPath);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
        // A reference that leads to no path and a file that cannot be read or is empty end the
        // save alike, before anything is sent.
        if (localPath.isEmpty() || bytes.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return false;
        }
        QString url;
        // The upload is an installed function. Without one the address stays empty, and the save
        // ends just as after a failed upload.
        if (cashImageStore().uploadImage) {
            const QString tag = QStringLiteral("cash");
            url = co_await cashImageStore().uploadImage(bytes, tag);
        }
        if (!self)
            co_return false;
        if (url.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("图片上传失败")));
            co_return false;
        }
        working.customIcon = url;
        OwnImageFiles::removeOwn(localPath);
        loading.hide();
        // The working copy gets the uploaded address straight away. If a later check ends this
        // save, the next try finds the address and not the reference to the local file just
        // removed, and uploads nothing twice.
        cash_.replace(working);
    }
    // The account may have gone while the icon was asked for or sent.
    if (!ensureRecordPresent(this))
        co_return false;
    working.name = name_->text();
    working.amount = balance_.get();
    // The limit of a new account starts at 0, so a credit account cannot be saved before one has
    // been entered. For other accounts the value is not looked at here.
    if (working.isCredit && limit_.get() <= 0) {
        showToast(translate(QStringLiteral("请正确填写总额度")));
        co_return false;
    }
    CashEditValues::applyBalance(working, balance_.get(), limit_.get());
    working.remark = remark_->toPlainText().trimmed();
    // A bean that was opened without an id, such as one prepared with just a book, was never
    // stored. The controller is then told that there is no former state.
    std::optional<CashBean> stored = start_;
    if (stored && !stored->cid)
        stored = std::nullopt;
    // Made with the book chosen on the page, which may differ from the one the account was opened
    // with.
    CashController controller(working.bid);
    // Starts as a copy, so the id read from it below is the account's own unless the controller
    // puts another one in.
    CashBean written = working;
    const bool saved = co_await controller.setCash(working, stored, &written);
    // After a failed save the page stays open with all its edits, ready for another try.
    if (!self || !saved)
        co_return false;
    // A local creation carries its new id now.
    working.cid = written.cid;
    cash_.replace(working);
    close(working);
    co_return true;
}

// Opens the editor and waits for its end: the saved account, or none when it was left without
// saving. Without an account, or with one that has no id, it creates a new one.
QCoro::Task<std::optional<CashBean>> CashEditPage::show(QWidget *context, std::optional<CashBean> cash)
{
    auto *page = new CashEditPage(std::move(cash));
    page->setMinimumSize(380, 600);
    ZyDialogOptions options;
    // The page brings its own bar with back and save, so the dialog's header would be a second
    // one. A click beside the dialog does not close it either, as that would drop the edits.
    options.showHeader = false;
    options.barrierDismissible = false;
    options.constraints = SizeLimits {0, 440, 0, 760};
    const std::optional<QVariant> answer = co_await showZyDialog(context, page, options);
    if (!answer || !answer->canConvert<CashBean>())
        co_return std::nullopt;
    co_return answer->value<CashBean>();
}

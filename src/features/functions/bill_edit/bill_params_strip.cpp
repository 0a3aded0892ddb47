/*
 * Shows a bill's optional parameters as a wrapping row of pills and writes what the user picks
 * back to the edit controller. A change in one of the watched controller values queues a rebuild,
 * which works out the wanted rows and then either builds new pills or only refreshes their looks.
 * A tap opens a pop-up or starts a handler; handlers that edit the bill copy it, change the copy
 * and replace the original, which leads back to the rebuild. Handlers that wait for a dialog must
 * check that the strip still exists before they go on. The table of replaceable choosers is also
 * set up here.
 */
#include "features/functions/bill_edit/bill_params_strip.h"

#include "features/functions/bill_edit/bill_time_popup.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/date_picker_sheet.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_parts.h"
#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/bill_edit/bill_time_popup.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/divider_line.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/pull_down_menu.h"
#include "widgets/sheet/bill_cash_choose_sheet.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_cupertino_switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// The table is created on first use with three default choosers. The others stay empty until
// somebody assigns them through the returned reference, and hasChooser keeps the rows that depend
// on them out of the strip until the next rebuild finds them filled.
BillEditPartsServices &BillEditPartsServices::instance()
{
    static BillEditPartsServices services = [] {
        BillEditPartsServices made;
        made.chooseTransferCash = [](QWidget *context, CashChooseSheet::Inputs inputs) {
            return CashChooseSheet::show(context, std::move(inputs));
        };
        made.chooseBillTime
            = [](QWidget *context, QDateTime start) { return showBillTimePopup(context, std::move(start)); };
        made.choosePaidTime = [](QWidget *context, QDateTime start, bool showTime) {
            return DatePickerSheet::show(context, std::move(start), false, showTime);
        };
        return made;
    }();
    return services;
}

namespace {

constexpr qint64 kExpense = 2;
constexpr qint64 kTransfer = 3;

QString accountCurrencyCode(const CashBean &cash, const BillBean &bill)
{
    // An account without a currency, or with an empty code, counts as being in the bill's base
    // currency.
    return cash.currency && !cash.currency->isEmpty() ? *cash.currency : bill.baseCodeNotNull();
}

// Fixes the size of a pop-up's content: `width` wide, `height` high (or at
// most `maxHeight` high when only that is given).
QWidget *sized(QWidget *content, int width, std::optional<int> height, std::optional<int> maxHeight = std::nullopt)
{
    content->setFixedWidth(width);
    // With neither height given the content keeps its own. The same widget is handed back so that
    // the call can wrap the expression that creates it.
    if (height)
        content->setFixedHeight(*height);
    if (maxHeight)
        content->setMaximumHeight(*maxHeight);
    return content;
}

// One entry of the pay-later menu: the state's name, an optional subtitle
// and a check mark on the current state, in the accent foreground colour.
class BnplMenuEntry : public BillEditKeyButton
{
public:
    BnplMenuEntry(const QString &title, const QString &subtitle, bool current, QWidget *parent = nullptr)
        : BillEditKeyButton(parent)
        , subtitle_(subtitle)
        , current_(current)
    {
        setText(title);
        setAccessibleName(title);
        // The subtitle's box ends at 27 + 16 = 43, so it needs the taller 50 px entry; a lone
        // title is centred in 40 px.
        setFixedHeight(subtitle.isEmpty() ? 40 : 50);
    }

    // The height was fixed in the constructor, so the hint repeats it. The width is the same 150
    // that openBnplMenu gives the menu.
    QSize sizeHint() const override { return {150, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus is shown with the pressed fill here, not with a ring around the entry.
        if (isDown() || (showsFocusRing()))
            painter.fillRect(rect(), ZyContextExtensions::color12(this));
        const QColor color = ZyContextExtensions::foregroundColor(this);
        QFont titleFont = font();
        titleFont.setPixelSize(14);
        titleFont.setWeight(current_ ? QFont::DemiBold : QFont::Normal);
        // The 34 px on the right are kept free for the check mark. At a width of 150 the text ends
        // at 116 and the mark covers 118 to 136. The room is reserved even when no mark is drawn,
        // so titles do not shift.
        const QRectF textBox(14, 0, width() - 14 - 34, height());
        painter.setPen(color);
        painter.setFont(titleFont);
        if (subtitle_.isEmpty()) {
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
        } else {
            painter.drawText(QRectF(textBox.left(), 7, textBox.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, text());
            QFont small = font();
            small.setPixelSize(11);
            painter.setFont(small);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRectF(textBox.left(), 27, textBox.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(small).elidedText(subtitle_, Qt::ElideRight, textBox.width()));
        }
        if (current_)
            AppIcons::paint(painter, QRectF(width() - 32, (height() - 18) / 2.0, 18, 18), AppIcon::check, color, 18);
    }

private:
    QString subtitle_;
    bool current_;
};

// One line of the exclusion pop-up: its text and a switch.
QWidget *switchLine(const QString &text, bool value, std::function<void(bool)> onChanged, ZyCupertinoSwitch **made,
                    QWidget *parent)
{
    // The line owns both the label and the switch. `made` hands the switch to the caller as well,
    // and that pointer is good only as long as the line lives.
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(14, 6, 10, 6);
    auto *label = new QLabel(text, line);
    PageKit::style(label, PageKit::TextLook {.size = 14, .weight = -1});
    layout->addWidget(label, 1);
    auto *toggle = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(parent), std::move(onChanged),
                                         ZyContextExtensions::switchTrackColor(parent), value, line);
    // The switch carries no text of its own, so a screen reader needs the label's text as its
    // name.
    toggle->setAccessibleName(text);
    layout->addWidget(toggle);
    *made = toggle;
    return line;
}

} // namespace

// The order matters: the wrap layout, the divider and the photo button must exist before the first
// rebuild, which uses all three. That first rebuild runs directly, so the pills are there when the
// constructor returns; later ones are queued.
BillParamsStrip::BillParamsStrip(BillEditController &controller, QWidget *parent)
    : QWidget(parent)
    , ctl_(controller)
    , alive_(&controller)
{
    setObjectName(QStringLiteral("billParamsStrip"));
    buttonHeight_ = BillParamRules::buttonHeight(DataCenter::instance().profile().get().bill_setting.menuButtonHeight);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    block_ = new QWidget(this);
    wrap_ = new WrapLayout(block_, 0, 8);
    // The pills wrap inside block_, which takes the spare width and so keeps the divider and the
    // photo button at the end of the row.
    row_->addWidget(block_, 1);
    divider_ = new DividerLine(Qt::Vertical, this);
    divider_->setFixedHeight(30);
    row_->addSpacing(8);
    row_->addWidget(divider_, 0, Qt::AlignVCenter);
    row_->addSpacing(8);
    buildPhotoButton();
    row_->addWidget(photo_, 0, Qt::AlignVCenter);

    // These are the values that decide which rows exist and what they say. The selected tags are
    // not among them because the tag pill's label is fixed. One user action often changes several
    // values, for instance an invoice sets both its id and the bill, and the queue turns that into
    // a single rebuild.
    for (ObservableBase *value : std::initializer_list<ObservableBase *> {
             &DataCenter::instance().profile(), &ctl_.bill(), &ctl_.book(), &ctl_.cash(), &ctl_.paymentCashGroup(),
             &ctl_.feeAmount(), &ctl_.feeFromAmount(), &ctl_.invoiceId()})
        connect(value, &ObservableBase::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

BillParamsStrip::~BillParamsStrip()
{
    // The pay-later menu is closed along with the strip, since its entries can do nothing without
    // it.
    if (bnplMenu_)
        bnplMenu_->close();
}

// Gives null for a row that is not shown at the moment. Pills are replaced whenever the set of
// rows changes, so callers should ask again rather than keep the pointer.
BillParamsButton *BillParamsStrip::button(int row) const
{
    return buttons_.value(row);
}

PullDownMenu *BillParamsStrip::bnplMenu() const
{
    return bnplMenu_;
}

// Only rows built by popupButton have a trigger. Time, member, baoxiao, bnpl and picture handle
// the click themselves and give null here.
ZyArrowPopupTrigger *BillParamsStrip::trigger(BillEditMenu menu) const
{
    return triggers_.value(int(menu));
}

void BillParamsStrip::scheduleRebuild()
{
    // The flag is a member of the strip and the strip is the timer's context, so the two end
    // together as the helper requires.
    runOncePerTurn(this, rebuildQueued_, [this] { rebuild(); });
}

// Tells whether a row can open anything. Rows whose content comes from the service table need
// their entry filled; the rest are served by code in this class. The reimbursement group is tested
// first because it is an extra row with no case in the switch.
bool BillParamsStrip::hasChooser(int row)
{
    const BillEditPartsServices &services = BillEditPartsServices::instance();
    if (row == kReimburseGroupRow)
        return bool(services.reimburseGroupChooser);
    switch (BillEditMenu(row)) {
    case BillEditMenu::fav:
        return bool(services.templateChooser);
    case BillEditMenu::contact:
        return bool(services.contactChooser);
    case BillEditMenu::merchant:
        return bool(services.merchantChooser);
    case BillEditMenu::invoice:
        return bool(services.invoiceLinkPanel);
    default:
        return true;
    }
}

double BillParamsStrip::windowHeight() const
{
    const QWidget *top = window();
    // Pop-up heights are fractions of this value: a window 800 px high gives 320 px at 0.4 and 400
    // px at 0.5.
    return top ? top->height() : 600;
}

// Brings the strip in line with the current profile, book and bill. It compares the wanted rows
// with those on show and touches the widgets as little as possible, so it can run after every
// edit.
void BillParamsStrip::rebuild()
{
    // A queued run may come after the controller has gone, and the reference ctl_ cannot show
    // that, so alive_ is asked before ctl_ is used.
    if (!alive_)
        return;
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    const BillBean &bill = ctl_.bill().get();
    const QList<BillEditMenu> menus = BillParamRules::stripMenus(setting.editMenu, ctl_.book().get(), bill);
    QList<int> rows;
    for (BillEditMenu menu : menus) {
        if (hasChooser(int(menu)))
            rows.append(int(menu));
        // The project pill exists only while the bill is marked reimbursable, and it directly
        // follows the baoxiao pill. With the menus time, baoxiao, tag the rows become time,
        // baoxiao, project, tag; switching the mark off removes the third one, which counts as a
        // change of rows.
        if (menu == BillEditMenu::baoxiao && bill.canReimbursement.value_or(false) && hasChooser(kReimburseGroupRow))
            rows.append(kReimburseGroupRow);
    }
    // This has to come before the looks are made, because the invoice pill's label is taken from
    // invoice_.
    reloadInvoice();
    // With unchanged rows the widgets stay and only their looks are renewed. An open pop-up and
    // the keyboard focus therefore survive an edit such as flipping a switch.
    if (rows != rows_)
        rebuildButtons(rows);
    else
        refreshLooks();

    const int margin = setting.menuMultiLine || ctl_.isAutoMode() ? 6 : 0;
    block_->setContentsMargins(0, margin, 0, margin);
    // The thumbnail and the picture pill stand in for each other: the thumbnail shows only when
    // the menu has no picture entry.
    const bool thumbnail = !menus.contains(BillEditMenu::picture);
    divider_->setVisible(thumbnail);
    photo_->setVisible(thumbnail);
    // The photos are handed over even while the thumbnail is hidden, so it is up to date when it
    // appears. The cast holds because buildPhotoButton puts this very type into photo_.
    static_cast<BillParamsPhotoButton *>(photo_)->setPhotos(bill.photoUrls());
}

// Throws away the pills on show and builds one per requested row, in order. The three containers
// are emptied first because buildRow fills buttons_ and triggers_ again as a side effect.
void BillParamsStrip::rebuildButtons(const QList<int> &rows)
{
    for (const QPointer<QWidget> &widget : std::as_const(rowWidgets_)) {
        if (widget) {
            // Old widgets leave the layout and the screen at once but are deleted only later, so
            // code of theirs that is still running can finish.
            wrap_->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    }
    rowWidgets_.clear();
    buttons_.clear();
    triggers_.clear();
    // The full request is stored, even if a row yields no widget. Otherwise the next comparison in
    // rebuild would differ each time and rebuild everything again.
    rows_ = rows;
    QWidget *previous = nullptr;
    for (int row : rows) {
        QWidget *widget = buildRow(row);
        if (!widget)
            continue;
        wrap_->addWidget(widget);
        rowWidgets_.append(widget);
        // For a pop-up row the pill is made inside the trigger's own builder, so it is looked up
        // in buttons_ instead of being taken from the returned widget, which is the trigger.
        if (BillParamsButton *made = buttons_.value(row)) {
            // Each pill is linked to the one before it and the last one to the photo button. Where
            // the chain joins the rest of the form is left to whoever listens to tabStopsChanged.
            if (previous)
                setTabOrder(previous, made);
            previous = made;
        }
    }
    if (previous)
        setTabOrder(previous, photo_);
    block_->updateGeometry();
    updateGeometry();
    // Nobody can be connected yet when this fires from the constructor, so the creator has to read
    // tabStops itself once.
    Q_EMIT tabStopsChanged();
}

QList<QWidget *> BillParamsStrip::tabStops() const
{
    QList<QWidget *> stops;
    for (int row : rows_) {
        // Rows without a pill are skipped. The photo button is always the last stop in the list,
        // also while it is hidden.
        if (BillParamsButton *made = buttons_.value(row))
            stops.append(made);
    }
    stops.append(photo_);
    return stops;
}

void BillParamsStrip::refreshLooks()
{
    // The map is keyed by row, which is all lookOf needs to work out the new look.
    for (auto it = buttons_.constBegin(); it != buttons_.constEnd(); ++it)
        it.value()->setLook(lookOf(it.key()));
    // New labels can change pill widths and so the line breaks; dropping the layout's cached
    // result makes it wrap again.
    wrap_->invalidate();
}

// Works out a row's look from the current state and changes nothing. Building and refreshing both
// use it, so a pill looks the same whichever path made it. Fields that a case leaves alone keep
// their defaults, which means no icon, no highlight and no check mark.
BillParamsButton::Look BillParamsStrip::lookOf(int row) const
{
    const BillBean &bill = ctl_.bill().get();
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    BillParamsButton::Look look;
    if (row == kReimburseGroupRow) {
        const std::optional<CommonGroupBean> project = CommonGroupManager::instance().groupOf(bill.reimburseGroup);
        look.label
            = BillParamRules::reimburseGroupLabel(project ? std::optional<QString>(project->name) : std::nullopt);
        return look;
    }
    switch (BillEditMenu(row)) {
    case BillEditMenu::fav:
        look.label = translate(QStringLiteral("模板"));
        look.leading = BillParamsLeadings::icon(AppIcon::contentCopy);
        break;
    case BillEditMenu::time:
        look.label = BillParamRules::timeLabel(bill, setting.billTime);
        look.leading = BillParamsLeadings::icon(AppIcon::schedule);
        break;
    case BillEditMenu::book:
        look.label = ctl_.book().get().name;
        look.leading = BillParamsLeadings::icon(AppIcon::book);
        break;
    case BillEditMenu::shouxufei:
        look.label = BillParamRules::feeLabel(bill, ctl_.feeAmount().get(), ctl_.feeFromAmount().get());
        // The money icon marks an unset fee. With a fee above zero the label stands alone.
        if (ctl_.feeAmount().get() <= 0)
            look.leading = BillParamsLeadings::icon(AppIcon::attachMoney);
        break;
    case BillEditMenu::cash: {
        const std::optional<PaymentCashGroup> &group = ctl_.paymentCashGroup().get();
        look.label = BillParamRules::cashLabel(bill, ctl_.cash().get(), group);
        // A combined payment has no single account, so the account icon is used only without a
        // group. The painter keeps its own copy of the icon data and does not reach back into the
        // controller when it draws later.
        if (!group && ctl_.cash().get()) {
            CashIconOptions icon;
            icon.cash = ctl_.cash().get();
            icon.size = BillParamsButton::kLeadingSize;
            look.leading
                = [icon](QPainter &painter, const QRectF &box, const QColor &) { CashIcon::paint(painter, box, icon); };
        }
        break;
    }
    case BillEditMenu::payer:
        look.label = BillParamRules::payerLabel(bill);
        look.leading = BillParamsLeadings::icon(AppIcon::person);
        break;
    case BillEditMenu::member:
        look.label = BillParamRules::memberLabel(bill);
        // With several members the avatar of the first one stands for all; with none a neutral
        // picture takes its place.
        if (bill.members && !bill.members->members.isEmpty()) {
            look.leading = BillParamsLeadings::memberAvatar(bill.members->members.first().mid);
        } else {
            look.leading = [](QPainter &painter, const QRectF &box, const QColor &) {
                AssetPicture::paint(painter, box, QStringLiteral("assets/images/unknow.png"));
            };
        }
        break;
    case BillEditMenu::tag:
        look.label = translate(QStringLiteral("标签"));
        look.leading = BillParamsLeadings::icon(AppIcon::label);
        break;
    case BillEditMenu::baoxiao:
        look.label = BillParamRules::baoxiaoLabel(bill);
        look.highlighted = bill.canReimbursement.value_or(false);
        break;
    case BillEditMenu::invoice:
        look.label = BillParamRules::invoiceLabel(invoice_);
        look.leading = BillParamsLeadings::icon(AppIcon::receipt);
        break;
    case BillEditMenu::bnpl:
        look.label = BillParamRules::bnplLabel(bill);
        look.leading = BillParamsLeadings::icon(AppIcon::accessTime);
        look.highlighted = BillParamRules::isHighlightedBnpl(bill);
        break;
    case BillEditMenu::more:
        look.label = BillParamRules::moreLabel(bill);
        break;
    case BillEditMenu::picture:
        look.label = translate(QStringLiteral("图片"));
        look.highlighted = !bill.photoUrls().isEmpty();
        // The check mark and the image icon exclude each other: a bill with photos gets the
        // highlight and the mark, one without gets the icon.
        look.checkTrailing = look.highlighted;
        if (!look.highlighted)
            look.leading = BillParamsLeadings::icon(AppIcon::image);
        break;
    case BillEditMenu::discount: {
        look.label = BillParamRules::discountLabel(bill, ctl_.paymentCashGroup().get());
        // While a payment group exists its discount alone counts, even when it is empty and the
        // bill has one of its own.
        const std::optional<double> discount
            = ctl_.paymentCashGroup().get() ? ctl_.paymentCashGroup().get()->discount : bill.discount;
        if (!discount || NumExtension::isZero(*discount))
            look.leading = BillParamsLeadings::icon(AppIcon::localOffer);
        break;
    }
    case BillEditMenu::contact: {
        const std::optional<CommonGroupBean> contact = CommonGroupManager::instance().groupOf(bill.contact);
        // A bill without a contact and a contact id that no longer resolves both end up with the
        // general word as label. The merchant pill works the same way.
        look.label = contact ? contact->name : translate(QStringLiteral("联系人"));
        look.leading = BillParamsLeadings::icon(AppIcon::people);
        break;
    }
    case BillEditMenu::merchant: {
        const std::optional<CommonGroupBean> merchant = CommonGroupManager::instance().groupOf(bill.merchantId);
        look.label = merchant ? merchant->name : translate(QStringLiteral("商家"));
        look.leading = BillParamsLeadings::icon(AppIcon::shoppingCart);
        break;
    }
    case BillEditMenu::none:
        break;
    }
    return look;
}

// Makes a pill that runs its own handler on a click and registers it under its row, where
// refreshLooks and the tab order find it.
QWidget *BillParamsStrip::plainButton(int row, std::function<void()> onTap)
{
    auto *made = new BillParamsButton(lookOf(row), buttonHeight_, 3, block_);
    // Row 4, for example, is named billParam4. Both kinds of pill use this scheme, so a row keeps
    // its name whichever way it is built.
    made->setObjectName(QStringLiteral("billParam%1").arg(row));
    connect(made, &QAbstractButton::clicked, this, std::move(onTap));
    buttons_.insert(row, made);
    return made;
}

QWidget *BillParamsStrip::popupButton(int row, std::function<QWidget *(std::function<void()> close)> content,
                                      int padding)
{
    // The trigger gets two functions: one builds the pill that is always on show, the other the
    // pop-up's content together with a `close` callback. Every content function has to deliver a
    // widget, which is why the cases in buildRow return an empty one when they have nothing to
    // offer.
    ZyArrowPopupTriggerOptions options;
    options.popupPadding = QMargins(padding, padding, padding, padding);
    auto *trigger = new ZyArrowPopupTrigger(
        [this, row](QWidget *context, std::function<void()> toggle) {
            auto *made = new BillParamsButton(lookOf(row), buttonHeight_, 2, context);
            made->setObjectName(QStringLiteral("billParam%1").arg(row));
            // The pill itself is the connection's context, so the toggle is let go together with
            // the pill.
            connect(made, &QAbstractButton::clicked, made, [toggle] { toggle(); });
            buttons_.insert(row, made);
            return made;
        },
        [content](QWidget *, std::function<void()> close) { return content(std::move(close)); }, options, block_);
    triggers_.insert(row, trigger);
    return trigger;
}

// Maps a row to its pill and to what the pill opens. Pop-up contents are built in lambdas and so
// read the bill, book and account as they are when the content is made, not when the pill was.
QWidget *BillParamsStrip::buildRow(int row)
{
    BillEditPartsServices &services = BillEditPartsServices::instance();
    if (row == kReimburseGroupRow) {
        return popupButton(
            row,
            [this, &services](std::function<void()> close) -> QWidget * {
                // hasChooser was asked when the row was built, but the table can be changed
                // afterwards, so the entry is checked again before it is called.
                if (!services.reimburseGroupChooser)
                    return new QWidget;
                return sized(services.reimburseGroupChooser(ctl_.bill().get(),
                                                            [this, close](std::optional<CommonGroupBean> project) {
                                                                // The bill is changed before the pop-up closes. That
                                                                // works because a changed bill only queues a
                                                                // rebuild, so the trigger is not torn down
                                                                // underneath the `close` call.
                                                                onReimburseGroupChosen(project);
                                                                close();
                                                            }),
                             400, int(windowHeight() * 0.4));
            },
            0);
    }
    switch (BillEditMenu(row)) {
    case BillEditMenu::fav:
        return popupButton(
            row,
            [this, &services](std::function<void()> close) -> QWidget * {
                if (!services.templateChooser)
                    return new QWidget;
                // The answer may arrive when the strip is already gone. Closing needs no strip;
                // applying the template does, so only that part depends on `self`.
                QPointer<BillParamsStrip> self(this);
                return sized(services.templateChooser(ctl_.bill().get(),
                                                      [self, close](std::optional<TemplateBillBean> chosen) {
                                                          close();
                                                          if (self && chosen)
                                                              self->ctl_.onFavTap(self, *chosen);
                                                      }),
                             400, std::nullopt, int(windowHeight() * 0.4));
            },
            0);
    case BillEditMenu::time:
        // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
        // without its handle. The other handlers that wait are started in the same way.
        return plainButton(row, [this] { chooseTime(); });
    case BillEditMenu::book:
        return popupButton(
            row,
            [this](std::function<void()> close) -> QWidget * {
                BookChooseViewOptions options;
                options.current = ctl_.book().get();
                options.chooseType = ChooseType::all;
                options.onResult = [this, close](const BillBookBean &book) {
                    close();
                    onBookChosen(book);
                };
                return sized(new BookChooseView(options), 320, std::nullopt, int(windowHeight() * 0.5));
            },
            8);
    case BillEditMenu::shouxufei:
        return popupButton(
            row,
            [this](std::function<void()> close) -> QWidget * {
                NumberDialogRequest request;
                request.title = translate(QStringLiteral("点击输入金额"));
                if (ctl_.currencyEnable() && ctl_.cash().get())
                    request.title += QStringLiteral(" (") + accountCurrencyCode(*ctl_.cash().get(), ctl_.bill().get())
                        + QLatin1Char(')');
                // A fee of zero is not passed as a preset, so the pad gets a starting number only
                // when there is a fee to correct.
                if (ctl_.feeAmount().get() > 0)
                    request.def = ctl_.feeAmount().get();
                request.calcutelate = true;
                request.digit = 2;
                return new NumberDialogWidget(request, [this, close](std::optional<double> fee) {
                    close();
                    onFeeEntered(fee);
                });
            },
            8);
    case BillEditMenu::cash:
        return popupButton(
            row,
            [this](std::function<void()> close) -> QWidget * {
                const BillBean &bill = ctl_.bill().get();
                // This is a copy, so setting the currency below does not touch the controller's
                // group. The sheet always receives a group, an empty one if need be, since that is
                // what carries the bill's currency to it. A group with a single payment does not
                // count as combined.
                std::optional<PaymentCashGroup> group = ctl_.paymentCashGroup().get();
                const bool combined = group && group->payments.size() > 1;
                if (!group)
                    group = PaymentCashGroup();
                group->currencyCode = bill.currencyCode;
                QPointer<BillParamsStrip> self(this);
                auto *sheet = new BillCashChooseSheet(bill.bid, bill.income, combined, !ctl_.book().get().isShare(),
                                                      group, false, close, [self, close](const BillCashChoice &choice) {
                                                          close();
                                                          if (self)
                                                              self->ctl_.applyCashResult(choice);
                                                      });
                return sized(sheet, 400, int(windowHeight() * 0.4));
            },
            0);
    case BillEditMenu::payer:
        return popupButton(
            row,
            [this](std::function<void()> close) -> QWidget * {
                const BillBean &bill = ctl_.bill().get();
                MemberChooseSheetOptions options;
                options.single = true;
                // Only a positive id names a member; for anything else the list opens without a
                // selection.
                if (bill.payerMid() > 0)
                    options.selectMids = {bill.payerMid()};
                options.sBid = ctl_.book().get().sBid;
                options.title = translate(QStringLiteral("选择"))
                    + translate(bill.income == kExpense ? QStringLiteral("付款人") : QStringLiteral("收款人"));
                options.mustChoose = ctl_.book().get().bookType == 1;
                options.showBackButton = false;
                options.showTitle = false;
                options.hostPopupCloser = close;
                options.onResult = [this, close](const MemberBean &member) {
                    close();
                    onPayerChosen(member);
                };
                return sized(new MemberChooseSheet(options), 400, std::nullopt, int(windowHeight() * 0.85));
            },
            0);
    case BillEditMenu::member:
        return plainButton(row, [this] { chooseMembers(); });
    case BillEditMenu::tag:
        return popupButton(
            row,
            [this](std::function<void()>) -> QWidget * {
                TagChoosePageOptions options;
                options.sBid = ctl_.book().get().sBid;
                options.tags = ctl_.selectedTags().get();
                options.isInDialog = true;
                options.onResult = [this](const QList<TagBean> &tags) { onTagsChosen(tags); };
                return sized(new TagChoosePage(options), 400, int(windowHeight() * 0.4));
            },
            0);
    case BillEditMenu::baoxiao:
        return plainButton(row, [this] { toggleBaoxiao(); });
    case BillEditMenu::invoice:
        return popupButton(
            row,
            [this, &services](std::function<void()> close) -> QWidget * {
                if (!services.invoiceLinkPanel)
                    return new QWidget;
                QPointer<BillParamsStrip> self(this);
                return sized(services.invoiceLinkPanel(ctl_.bill().get(), invoice_,
                                                       [self, close](std::optional<InvoiceBean> invoice) {
                                                           close();
                                                           if (self)
                                                               self->onInvoiceResult(invoice);
                                                       }),
                             420, std::nullopt, int(windowHeight() * 0.5));
            },
            0);
    case BillEditMenu::bnpl:
        return plainButton(row, [this] { openBnplMenu(); });
    case BillEditMenu::more:
        return popupButton(
            row, [this](std::function<void()>) -> QWidget * { return buildMoreSheet(); }, 0);
    case BillEditMenu::picture:
        return plainButton(row, [this] { ctl_.onImageTap(this); });
    case BillEditMenu::discount:
        return popupButton(
            row,
            [this](std::function<void()> close) -> QWidget * {
                // Within a combined payment the discount belongs to the group, so the separate
                // entry is refused with a hint.
                if (ctl_.paymentCashGroup().get()) {
                    showToast(translate(QStringLiteral("请在组合付款中设置优惠金额")));
                    return new QWidget;
                }
                NumberDialogRequest request;
                request.title = translate(QStringLiteral("优惠金额"));
                if (ctl_.currencyEnable() && ctl_.cash().get())
                    request.title += QStringLiteral(" (") + accountCurrencyCode(*ctl_.cash().get(), ctl_.bill().get())
                        + QLatin1Char(')');
                // The stored discount is passed on as it is, so a bill without one gives the pad
                // no preset.
                request.def = ctl_.bill().get().discount;
                request.calcutelate = true;
                request.digit = 2;
                auto *pad = new NumberDialogWidget(request, [this, close](std::optional<double> discount) {
                    close();
                    ctl_.onDiscountTap(discount);
                });
                pad->setFixedWidth(350);
                return pad;
            },
            0);
    case BillEditMenu::contact:
        return popupButton(
            row,
            [this, &services](std::function<void()> close) -> QWidget * {
                if (!services.contactChooser)
                    return new QWidget;
                return sized(services.contactChooser(ctl_.bill().get(),
                                                     [this, close](std::optional<CommonGroupBean> contact) {
                                                         onContactChosen(contact);
                                                         close();
                                                     }),
                             400, int(windowHeight() * 0.4));
            },
            0);
    case BillEditMenu::merchant:
        return popupButton(
            row,
            [this, &services](std::function<void()> close) -> QWidget * {
                if (!services.merchantChooser)
                    return new QWidget;
                return sized(services.merchantChooser(ctl_.bill().get(),
                                                      [this, close](std::optional<CommonGroupBean> merchant) {
                                                          onMerchantChosen(merchant);
                                                          close();
                                                      }),
                             400, int(windowHeight() * 0.4));
            },
            0);
    case BillEditMenu::none:
        // A null widget tells rebuildButtons to skip the row.
        break;
    }
    return nullptr;
}

// Builds the pop-up with the two exclusion switches. A flip goes through the setters into the
// bill, and the bill's change comes back to the switches through the listener at the end.
QWidget *BillParamsStrip::buildMoreSheet()
{
    auto *sheet = new QWidget;
    sheet->setFixedWidth(200);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const BillBean &bill = ctl_.bill().get();
    ZyCupertinoSwitch *budget = nullptr;
    ZyCupertinoSwitch *statistics = nullptr;
    column->addWidget(switchLine(
        translate(QStringLiteral("不计入预算")), bill.excludeBudget.value_or(false),
        [this](bool value) { setExcludeBudget(value); }, &budget, sheet));
    column->addWidget(new DividerLine(Qt::Horizontal, sheet));
    column->addWidget(switchLine(
        translate(QStringLiteral("不计入收支")), bill.noStatistics.value_or(false),
        [this](bool value) { setNoStatistics(value); }, &statistics, sheet));
    // Both pointers were filled in by switchLine through its output argument, so they are set from
    // here on. The switches belong to the sheet, as does the listener that uses them.
    budget->setObjectName(QStringLiteral("excludeBudgetSwitch"));
    statistics->setObjectName(QStringLiteral("noStatisticsSwitch"));
    // The switches follow the bill while the pop-up is open.
    ctl_.bill().listen(sheet, [budget, statistics](const BillBean &now) {
        budget->setValue(now.excludeBudget.value_or(false));
        statistics->setValue(now.noStatistics.value_or(false));
    });
    return sheet;
}

// Opens the pay-later menu at its pill, or closes it if it is already open, so the pill works as a
// toggle.
void BillParamsStrip::openBnplMenu()
{
    BillParamsButton *anchor = buttons_.value(int(BillEditMenu::bnpl));
    // The pill may be missing because the rows have changed; the menu needs it as its anchor.
    if (!anchor)
        return;
    if (bnplMenu_) {
        bnplMenu_->close();
        return;
    }
    PullDownMenuOptions options;
    options.itemsOrder = PullDownMenuItemsOrder::automatic;
    options.routeTheme.width = 150;
    options.routeTheme.borderRadius = 8;
    QPointer<BillParamsStrip> self(this);
    bnplMenu_ = PullDownMenu::open(
        anchor,
        [self](PullDownMenu *menu) -> QList<QWidget *> {
            if (!self)
                return {};
            const BillBean &bill = self->ctl_.bill().get();
            using BillParamRules::BnplAction;
            QString pendingSubtitle;
            // The subtitles add detail where the bill has it: the planned account's name for a
            // pending payment, the date for a paid one. Entries without a subtitle are drawn in
            // the lower, one-line form.
            if (const std::optional<CashBean> planned = CashManager::instance().cashOfOrNull(bill.bnplPreCid))
                pendingSubtitle = planned->name;
            const QString paidSubtitle = bill.bnplPaidTime ? formatDate(*bill.bnplPaidTime) : QString();
            const struct
            {
                BnplAction action;
                QString title;
                QString subtitle;
            } entries[] = {
                {BnplAction::clear, translate(QStringLiteral("不使用")), QString()},
                {BnplAction::pending, translate(QStringLiteral("待支付")), pendingSubtitle},
                {BnplAction::paid, translate(QStringLiteral("已支付")), paidSubtitle},
            };
            QList<QWidget *> made;
            for (const auto &entry : entries) {
                auto *item
                    = new BnplMenuEntry(entry.title, entry.subtitle, BillParamRules::isBnplState(bill, entry.action));
                // The action is copied out because the table of entries is local, while the click
                // comes long after it is gone.
                const BnplAction action = entry.action;
                QObject::connect(item, &QAbstractButton::clicked, menu, [self, menu, action] {
                    // The menu closes before the action starts, as marking the bill paid opens a
                    // picker of its own.
                    menu->close();
                    if (self)
                        self->onBnplAction(action);
                });
                made.append(item);
            }
            return made;
        },
        options);
}

// Loads the linked invoice only when its id has changed, so the many rebuilds during editing cost
// no database query.
void BillParamsStrip::reloadInvoice()
{
    const std::optional<qint64> id = ctl_.invoiceId().get();
    if (id == loadedInvoiceId_)
        return;
    // The id is noted before the query. If looking up id 7 fails, the error is logged once and
    // later rebuilds with 7 return early; switching to 8 queries again.
    loadedInvoiceId_ = id;
    // Cleared first, so a failed lookup leaves no invoice instead of the previous one.
    invoice_.reset();
    if (!id)
        return;
    try {
        invoice_ = dbInstance().dao<InvoiceDao>().findWithId(*id);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_params_strip"), error);
    }
}

// Unlike the pills this button is made once and survives each change of rows. A click does the
// same as the picture pill.
void BillParamsStrip::buildPhotoButton()
{
    auto *photo = new BillParamsPhotoButton(this);
    photo->setObjectName(QStringLiteral("billParamsPhoto"));
    connect(photo, &QAbstractButton::clicked, this, [this] { ctl_.onImageTap(this); });
    photo_ = photo;
}

// ---- what the rows do with a chooser's answer ----

void BillParamsStrip::onBookChosen(const std::optional<BillBookBean> &book)
{
    // Picking the current book again is no change. A move that the rules refuse shows their reason
    // and leaves the bill as it was; otherwise the controller carries out the switch.
    if (!book || book->bid == ctl_.book().get().bid)
        return;
    if (const std::optional<QString> refusal = BillParamRules::bookChangeRefusal(ctl_.bill().get(), *book)) {
        showToast(*refusal);
        return;
    }
    ctl_.onBookChanged(*book);
}

void BillParamsStrip::onFeeEntered(std::optional<double> fee)
{
    // Leaving the pad without a number counts as zero and so removes the fee. The fee is a value
    // of its own next to the bill and is not written into the bill here.
    ctl_.feeAmount().set(fee.value_or(0.0));
}

void BillParamsStrip::onPayerChosen(const std::optional<MemberBean> &member)
{
    // Handlers work on a copy and hand it back whole, so listeners never see a half-edited bill.
    // The id is stored as text: member 12 becomes "12", a member without an id "0".
    BillBean edited = ctl_.bill().get();
    if (member)
        edited.payer = QString::number(member->mid.value_or(0));
    else
        edited.payer.reset();
    // The flag is raised before the bill is replaced, so whatever the replacement sets off already
    // finds it set.
    if (edited.payer && !edited.payer->isEmpty())
        ctl_.payerTouched = true;
    ctl_.bill().replace(edited);
}

// Lets the user split the bill among members. The amount typed so far is written into the bill
// first, because the sheet divides the bill's amount and not the controller's separate one.
QCoro::Task<> BillParamsStrip::chooseMembers()
{
    BillBean edited = ctl_.bill().get();
    const std::optional<PaymentCashGroup> &group = ctl_.paymentCashGroup().get();
    try {
        // A failure here is only logged, and the sheet then works with whatever amount the bill
        // holds.
        edited.setAmount(ctl_.amount().get(), group ? group->discount : std::nullopt, false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_params_strip"), error);
    }
    // This happens before the sheet opens, so the amount stays in the bill even if the user
    // cancels.
    ctl_.bill().replace(edited);

    std::optional<BillMembers> start = edited.members;
    const BillBookBean &book = ctl_.book().get();
    // In a book of type 1 a bill without members starts with everybody selected; a selection
    // already made is left alone.
    if ((!start || start->members.isEmpty()) && book.bookType == 1) {
        QList<qint64> everyone;
        const QList<MemberBean> members
            = book.isShare() ? MemberManager::instance().members() : MemberManager::instance().locals();
        for (const MemberBean &member : members) {
            // Deleted members and those without an id cannot take a share. For a shared book the
            // list is also narrowed to members of that same book.
            if (!member.mid || member.del.value_or(0) == 1)
                continue;
            if (book.isShare() && member.sBid != book.sBid)
                continue;
            everyone.append(*member.mid);
        }
        start = BillMembers::fromMembers(everyone, edited.amount.value_or(0.0));
    }
    // The strip can be destroyed while the sheet is open, so it is tracked from before the wait
    // and checked straight after it.
    QPointer<BillParamsStrip> self(this);
    QCoro::Task<std::optional<BillMembers>> sheet
        = BillMembersSheet::show(this, book.sBid, edited.income == kTransfer, edited.amount.value_or(0.0), start);
    const std::optional<BillMembers> chosen = co_await sheet;
    if (!self || !chosen)
        co_return;
    onMembersChosen(*chosen);
}

void BillParamsStrip::onMembersChosen(const BillMembers &members)
{
    ctl_.applyMemberResult(members);
}

void BillParamsStrip::onTagsChosen(const QList<TagBean> &tags)
{
    ctl_.selectedTags().set({});
    ctl_.selectedTags().set(tags);
    // An empty selection leaves the flag as it was; only choosing at least one tag sets it.
    if (!tags.isEmpty())
        ctl_.tagsTouched = true;
}

void BillParamsStrip::onContactChosen(const std::optional<CommonGroupBean> &contact)
{
    BillBean edited = ctl_.bill().get();
    // No answer clears the contact. The merchant handler differs: there, no answer leaves the bill
    // as it is.
    edited.contact = contact ? contact->cmgid : std::nullopt;
    ctl_.bill().replace(edited);
}

void BillParamsStrip::onMerchantChosen(const std::optional<CommonGroupBean> &merchant)
{
    if (!merchant)
        return;
    BillBean edited = ctl_.bill().get();
    // Ids start at 1: merchant 5 is stored, while an answer with id 0 or none removes the merchant
    // from the bill.
    if (merchant->cmgid && *merchant->cmgid >= 1)
        edited.merchantId = merchant->cmgid;
    else
        edited.merchantId.reset();
    ctl_.bill().replace(edited);
}

void BillParamsStrip::setExcludeBudget(bool value)
{
    BillBean edited = ctl_.bill().get();
    edited.excludeBudget = value;
    // Records that the user decided this, and does so before the replacement announces the new
    // bill.
    ctl_.excludeBudgetTouched = true;
    ctl_.bill().replace(edited);
}

void BillParamsStrip::setNoStatistics(bool value)
{
    BillBean edited = ctl_.bill().get();
    edited.noStatistics = value;
    ctl_.noStatisticsTouched = true;
    ctl_.bill().replace(edited);
}

void BillParamsStrip::toggleBaoxiao()
{
    BillBean edited = ctl_.bill().get();
    // The rules change the copy in place. They are told whether the user has already set the
    // statistics switch by hand and what the stored preference says.
    BillParamRules::toggleReimbursement(edited, ctl_.noStatisticsTouched,
                                        KVManager::instance().read<bool>(QStringLiteral("kv_baoxiao_reckon_out")));
    ctl_.bill().replace(edited);
}

void BillParamsStrip::onReimburseGroupChosen(const std::optional<CommonGroupBean> &project)
{
    BillBean edited = ctl_.bill().get();
    edited.reimburseGroup = project ? project->cmgid : std::nullopt;
    ctl_.bill().replace(edited);
}

// Moves the bill to another pay-later state. Marking it paid needs an account and a time, asked
// for in that order; the rules then edit a copy of the bill and report whether it counts, whether
// to show a message and whether the payment group has to go.
QCoro::Task<> BillParamsStrip::onBnplAction(BillParamRules::BnplAction action)
{
    using BillParamRules::BnplAction;
    const std::optional<qint64> shown = ctl_.displayCashCid();
    std::optional<QDateTime> paidTime;
    if (action == BnplAction::paid) {
        // Checked before the picker opens, so the user is not asked for a time that could not be
        // used.
        if (!BillParamRules::canMarkPaid(shown)) {
            showToast(translate(QStringLiteral("请先选择账户")));
            co_return;
        }
        const auto &choose = BillEditPartsServices::instance().choosePaidTime;
        if (!choose)
            co_return;
        const BillBean &bill = ctl_.bill().get();
        QPointer<BillParamsStrip> self(this);
        QCoro::Task<std::optional<QDateTime>> picker
            = choose(this, bill.bnplPaidTime.value_or(QDateTime::currentDateTime()),
                     DataCenter::instance().profile().get().bill_setting.billTime);
        paidTime = co_await picker;
        if (!self || !paidTime)
            co_return;
    }
    // A new copy is taken after the picker closes. The bill may have changed in the meantime, and
    // an older copy would undo that.
    BillBean edited = ctl_.bill().get();
    const BillParamRules::BnplOutcome outcome = BillParamRules::applyBnpl(edited, action, shown, paidTime);
    // The message is shown whether or not the change was accepted; only an accepted one gets past
    // the next check.
    if (!outcome.toast.isEmpty())
        showToast(outcome.toast);
    if (!outcome.applied)
        co_return;
    ctl_.bill().replace(edited);
    if (outcome.dropsPaymentGroup)
        ctl_.paymentCashGroup().set(std::nullopt);
    // The earlier pointer lives only inside the paid branch, so this second wait needs its own.
    // The strip is checked again because ctl_ is reached through it.
    QPointer<BillParamsStrip> self(this);
    QCoro::Task<> reload = ctl_.reloadCash();
    co_await reload;
    if (self)
        ctl_.bill().refresh();
}

// Handles three answers: none changes nothing, an invoice without a usable id removes the link,
// and any other is linked. Linking also takes over the invoice's merchant and, if the bill has no
// amount yet, its currency and amount.
QCoro::Task<> BillParamsStrip::onInvoiceResult(std::optional<InvoiceBean> invoice)
{
    if (!invoice)
        co_return;
    if (!invoice->invId || *invoice->invId == 0) {
        ctl_.invoiceId().set(std::nullopt);
        co_return;
    }
    ctl_.invoiceId().set(invoice->invId);
    BillBean edited = ctl_.bill().get();
    // The merchant is taken over as it is, so an invoice without one clears the bill's.
    edited.merchantId = invoice->merchantId;
    ctl_.bill().replace(edited);

    const double invoiceAmount = invoice->amount.value_or(0.0);
    // An amount the user has entered is never overwritten. An invoice of 58.5 fills a bill that
    // stands at 0, while a bill at 20 keeps its 20.
    if (NumExtension::isZero(invoiceAmount) || !NumExtension::isZero(edited.realAmount()))
        co_return;
    QPointer<BillParamsStrip> self(this);
    const QString currency = invoice->currency.value_or(QString()).trimmed();
    // The currency is settled and its rate loaded before the amount is set below, so that the
    // amount is worked out with the right rate. Transfers and combined payments keep their own
    // currencies.
    if (ctl_.currencyEnable() && edited.income != kTransfer && !ctl_.paymentCashGroup().get() && !currency.isEmpty()) {
        edited.currencyCode = currency;
        ctl_.bill().replace(edited);
        // The controller asks for the pair's rate and keeps it in its cache.
        QCoro::Task<> reload = ctl_.reloadCash(true);
        co_await reload;
        if (!self)
            co_return;
    }
    // The number and the typed expression are two separate values and must be set together, or
    // they would disagree.
    ctl_.amount().set(invoiceAmount);
    ctl_.setExpress(NumExtension::toStringAsFixedWithoutZero(invoiceAmount));
    // Copied anew, because the bill may have changed while the rate was loading.
    edited = ctl_.bill().get();
    const std::optional<PaymentCashGroup> &group = ctl_.paymentCashGroup().get();
    try {
        edited.setAmount(invoiceAmount, group ? group->discount : std::nullopt, false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill_params_strip"), error);
    }
    // Shares that no longer add up to the amount are worked out again. Two members at 0 each
    // against 58.5 are off by 58.5 and get redone; a gap of up to 1e-6 passes as rounding. A
    // single member is left alone.
    if (edited.members && edited.members->members.size() > 1
        && std::abs(edited.members->sumAmount() - edited.amount.value_or(0.0)) > 1e-6) {
        try {
            edited.members = edited.members->copyWith(edited.amount.value_or(0.0));
        } catch (const std::exception &error) {
            logError(QStringLiteral("成员金额错误"), error);
        }
    }
    ctl_.bill().replace(edited);
}

// Asks for the bill's time and stores it. A bill without a time offers the current one as the
// start.
QCoro::Task<> BillParamsStrip::chooseTime()
{
    const auto &choose = BillEditPartsServices::instance().chooseBillTime;
    if (!choose)
        co_return;
    QPointer<BillParamsStrip> self(this);
    // The pop-up opens next to the time pill.
    QWidget *anchor = buttons_.value(int(BillEditMenu::time), nullptr);
    // Without a time pill the strip itself serves as the anchor.
    if (!anchor)
        anchor = this;
    QCoro::Task<std::optional<QDateTime>> picker
        = choose(anchor, ctl_.bill().get().billTime.value_or(DateTimeUtils::now()));
    const std::optional<QDateTime> chosen = co_await picker;
    if (!self || !chosen)
        co_return;
    // The bill is copied after the wait, not before it, so edits made while the pop-up was open
    // are kept.
    BillBean edited = ctl_.bill().get();
    edited.billTime = chosen;
    ctl_.bill().replace(edited);
}

// Hands the strip out as a plain widget. A given parent owns it; without one the caller does. The
// controller is kept by reference, so it must stay alive while the strip is in use.
QWidget *createBillParamsStrip(BillEditController &controller, QWidget *parent)
{
    return new BillParamsStrip(controller, parent);
}

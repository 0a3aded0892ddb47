/*
 * Builds the rows of a bill form as widgets that read one shared observable bill and redraw when
 * it signals a change or the theme switches. A row formats its value through small helpers such as
 * enteredAmount, shownTags and dateText, and sends a tap to a handler instead of changing the bill
 * itself. Whatever then alters the bill makes it signal, and that signal rebuilds the rows, so
 * data runs from tap to handler to bill and back to the screen. Host settings decide which rows,
 * titles, chips and taps a given form offers. The sheets and dialogs are gathered in one shared
 * table of callables, and collection stacks finished rows into a card.
 */
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/beans/json_kinds.h"
#include "core/http/apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_form/time_of_day_dialog.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/exchange_rate_dialog.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/focus_ring.h"
#include "widgets/form_rows.h"
#include "widgets/member_tile.h"
#include "widgets/multi_image.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/bill_members_sheet.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

// Starts from the member defaults and overrides just what differs, so a host without a case keeps
// the defaults. The switch has no default label, which lets a compiler that checks enum switches
// point out a newly added host.
BillFormHostSettings BillFormHostSettings::of(BillFormHost host)
{
    BillFormHostSettings made;
    switch (host) {
    case BillFormHost::installmentTemplate:
        // Read by showsBookRow: with one local book bookWidget returns nullptr, with two the row
        // appears.
        made.bookRowNeedsTwoLocalBooks = true;
        // Read by cashEnabled: the account row loses its tap once the bill has a rid or carries
        // the repayment type.
        made.cashOnlyForNewNonRepayment = true;
        break;
    case BillFormHost::recycleEdit:
        made.splitTotalSetsZeroAmount = true;
        made.bookClearsType = true;
        made.bookClearsCash = true;
        break;
    case BillFormHost::templateEdit:
        made.splitTotalSetsZeroAmount = true;
        made.bookChooseType = ChooseType::all;
        made.bookClearsType = true;
        made.bookClearsCash = true;
        break;
    case BillFormHost::shoppingTemplate:
        // payerWidget then returns its bare tile, with no line under it.
        made.payerDivider = false;
        made.bookClearsCash = true;
        break;
    case BillFormHost::systemBillEdit:
        // Shortens the result of moreChips: an expense gets two chips here instead of three.
        made.moreShowsReimbursable = false;
        made.bookClearsCash = true;
        made.bookRowNeedsTwoLocalBooks = true;
        // typeWidget still shows the type but hands its tile an empty tap callback.
        made.typeChangeable = false;
        break;
    case BillFormHost::loanAdd:
        // Both titles are stored untranslated. formTile translates the row title when the row is
        // built, so translating here would do it twice.
        made.amountTitle = made.amountDialogTitle = QStringLiteral("追加金额");
        break;
    case BillFormHost::loanEdit:
        made.amountTitle = made.amountDialogTitle = QStringLiteral("借款金额");
        break;
    case BillFormHost::loanPay:
        made.amountTitle = made.amountDialogTitle = QStringLiteral("金额");
        break;
    }
    return made;
}

// The table is filled by the lambda on the first call and lives until the program ends. It is
// returned as a mutable reference, so an entry replaced by one caller stays replaced for every
// later user of the table.
BillFormServices &BillFormServices::instance()
{
    static BillFormServices services = [] {
        BillFormServices made;
        made.fullscreenInput = [](QWidget *context, QString text, QString hint) {
            return FullscreenInputDialog::show(context, std::move(text), std::move(hint));
        };
        made.chooseTags = [](QWidget *context, std::optional<QString> sBid,
                             std::function<void(const QList<TagBean> &)> onResult, QList<TagBean> tags) {
            // The leading :: is required. Inside this class the plain name chooseTags finds the
            // member of the same name before the free function.
            return ::chooseTags(context, std::move(sBid), std::move(onResult), std::move(tags));
        };
        made.choosePayer = [](QWidget *context, std::optional<QString> sBid, QList<qint64> selectMids, QString title,
                              bool mustChoose) {
            MemberChooseSheet::ShowOptions options;
            options.sBid = std::move(sBid);
            options.selectMids = std::move(selectMids);
            options.title = std::move(title);
            options.mustChoose = mustChoose;
            return MemberChooseSheet::show(context, std::move(options));
        };
        made.chooseMembers = [](QWidget *context, std::optional<QString> sBid, bool single, double amount) {
            return BillMembersSheet::show(context, std::move(sBid), single, amount);
        };
        made.chooseMerchant = [](QWidget *context, std::optional<qint64> current) {
            return MerchantChooseSheet::show(context, current);
        };
        made.chooseContact = [](QWidget *context, std::optional<qint64> current) {
            return ContactChooseSheet::show(context, current);
        };
        made.choosePhotos = [](QWidget *context, QStringList photos) {
            return BillImageChooseSheet::show(context, std::move(photos));
        };
        made.chooseDate = [](QWidget *context, std::optional<QDateTime> start, bool showTime) {
            // Callers decide whether the time is offered through showTime; the argument before it
            // is fixed to false for every form.
            return DatePickerSheet::show(context, std::move(start), false, showTime);
        };
        made.chooseTimeOfDay = [](QWidget *context, QTime start) { return TimeOfDayDialog::show(context, start); };
        made.chooseType = [](QWidget *context, qint64 income, std::optional<qint64> bid, std::optional<qint64> tid) {
            return BillTypeChooseSheet::show(context, income, bid, false, tid);
        };
        made.chooseBook = [](QWidget *context, ChooseType type, std::optional<BillBookBean> current) {
            return BookChooseSheet::show(context, type, std::move(current));
        };
        made.chooseCash = [](QWidget *context, CashChooseSheet::Inputs inputs) {
            return CashChooseSheet::show(context, std::move(inputs));
        };
        made.chooseCurrency
            = [](QWidget *context, QString code) { return UsedCurrencyChooseSheet::show(context, std::move(code)); };
        // Unlike the other entries this one takes no context widget, so a caller has nothing to
        // keep alive while the dialog is open.
        made.enterRate
            = [](CurrencyBean from, CurrencyBean to, std::optional<double> rate, QString label, double amount) {
                  return ExchangeRateDialog::show(std::move(from), std::move(to), rate, std::move(label), amount);
              };
        return made;
    }();
    return services;
}

namespace {

// Compared with bill.tid in cashEnabled; a bill of this type has its account row locked on hosts
// that set cashOnlyForNewNonRepayment.
constexpr qint64 kRepaymentTid = 498;

// One row of a form: its content built anew from the bill at every signal,
// the keyboard focus carried over to the rebuilt view of the same name.
class BillFormRowSlot : public QWidget
{
public:
    // Runs build once before returning, so whatever the callable captures must already be usable
    // when the slot is created. The watched object is not stored; just the connection refers to
    // it.
    BillFormRowSlot(ObservableBase &watched, std::function<QWidget *()> build, QWidget *parent = nullptr)
        : QWidget(parent)
        , build_(std::move(build))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Passing this as the context object ends the connection when the slot is destroyed, so a
        // later signal cannot reach a dead row.
        connect(&watched, &ObservableBase::changed, this, [this] { rebuild(); });
        // The rows take their value colours from the theme as they are built.
        ThemeFollow::rebuildOnChange(this, [this] { rebuild(); });
        // Has to come after the layout is made, because rebuild reaches it through layout().
        rebuild();
    }

    // Swaps the content in a fixed order: remember the focused name, retire the old view, build
    // the new one, then restore the focus. A null result from build_ is a valid answer and means
    // the row does not apply to the bill at present.
    void rebuild()
    {
        QString focusedName;
        if (content_) {
            // The name is taken before the old content is hidden, since hiding a focused widget
            // moves the focus away. Focus outside this row leaves the name empty, so a rebuild
            // does not pull the focus over from another row.
            QWidget *focused = QApplication::focusWidget();
            if (focused && (focused == content_ || content_->isAncestorOf(focused)))
                focusedName = focused->objectName();
            layout()->removeWidget(content_);
            // Deletion waits for the event loop, so the old view is hidden now to keep it from
            // showing beside the new one.
            content_->hide();
            // A chip's own click may be what signalled the bill.
            content_->deleteLater();
            content_ = nullptr;
        }
        QWidget *made = build_();
        // A hidden slot takes no room in the parent layout, so the rows below close up. It stays
        // connected and reappears as soon as a later build returns a widget.
        setVisible(made != nullptr);
        if (!made)
            return;
        content_ = made;
        layout()->addWidget(made);
        // The match is by object name alone, which is why rows, chips and the currency button
        // carry fixed names. Changing a name between two builds, or focusing a widget without one,
        // means the focus is not restored.
        if (!focusedName.isEmpty()) {
            QWidget *target = made->objectName() == focusedName ? made : made->findChild<QWidget *>(focusedName);
            if (target)
                target->setFocus(Qt::TabFocusReason);
        }
    }

private:
    // Called again for each signal and theme change, so it must not move from its captures or use
    // them up.
    std::function<QWidget *()> build_;
    // Clears itself if the content is destroyed by something else, so rebuild does not touch a
    // dangling pointer.
    QPointer<QWidget> content_;
};

// A row's value: body text at `size` in `color`, named for the focus walk.
PageKit::TextLook valueLook(int size, const ThemeColor &color)
{
    PageKit::TextLook look = PageKit::look(PageKit::TextRole::Body, size, -1, color);
    look.name = QStringLiteral("BillFormValue");
    return look;
}

// Takes over the parts: they become children of the returned box and are deleted with it. The box
// itself has no parent, so the caller must place it in a layout or another widget.
QWidget *hbox(const QList<QWidget *> &parts, int spacing)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *part : parts) {
        part->setParent(box);
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    return box;
}

// A row that reacts to a tap shows the forward arrow unless `arrow` is off.
MyListTile *formTile(const QString &name, const QString &title, QWidget *trailing, std::function<void()> onTap,
                     QString subtitle = {}, bool arrow = true)
{
    // The title is translated here, but the subtitle is used as given, so callers pass finished
    // text such as a rate line. An empty onTap is allowed and is how the type and account rows are
    // locked.
    return FormRows::row({.title = translate(title),
                          .trailing = trailing,
                          .onTap = std::move(onTap),
                          .name = name,
                          .subtitle = std::move(subtitle),
                          .arrow = arrow,
                          .expandTrailing = false});
}

// The widget argument is unused because the colour goes in as a theme function and not as a
// resolved colour. The unnamed parameter lets callers pass their context as they do for the other
// value builders.
QWidget *notSelected(const QWidget *)
{
    return PageKit::text(translate(QStringLiteral("不选择")), valueLook(15, ZyContextExtensions::color54));
}

// A toggle chip of the more row.
class BillFormFlagChip : public QAbstractButton
{
public:
    // The state is fixed at construction. A click does not flip on_; the bill changes, signals,
    // and the row is rebuilt with a new chip showing the new state.
    BillFormFlagChip(const QString &text, bool on, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , on_(on)
    {
        setText(text);
        setAccessibleName(text);
        // Left uncheckable so that Qt keeps no second on/off state beside on_, which could drift
        // from the bill.
        setCheckable(false);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Adds 16 for side padding and, when on, 14 for the tick, made of a 2 pixel gap and a 12 pixel
    // glyph. The sum is at least 50 and rounded up so that no fraction is cut: text 56.3 wide and
    // on gives 86.3, so 87; text 28 wide and off gives 44, so 50.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(chipFont());
        const double width = metrics.horizontalAdvance(text()) + 16 + (on_ ? 14 : 0);
        return {int(std::ceil(std::max(50.0, width))), 28};
    }

protected:
    // Return and Enter click the chip at once. The early return leaves the event accepted, so it
    // does not travel on to a parent that reacts to Enter. Other keys, Space among them, keep the
    // base class behaviour.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    // Draws the chip from the back forwards: wash, text, tick, and the focus ring last so that
    // nothing covers it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink
            = on_ ? ColorExt::darkenColor(ZyContextExtensions::tintColor(this)) : ZyContextExtensions::color38(this);
        // The half pixel inset keeps the antialiased edge inside the widget, where it is not
        // clipped.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath pill;
        pill.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        QColor wash = ink;
        // Pressed wins over hovered, and hovered over idle. All three tint the same ink, so the
        // chip keeps its hue in each state.
        wash.setAlphaF(isDown() ? 0.16 : (underMouse() ? 0.1 : 0.06));
        painter.fillPath(pill, wash);
        painter.setFont(chipFont());
        painter.setPen(ink);
        const QFontMetricsF metrics(chipFont());
        const double textWidth = metrics.horizontalAdvance(text());
        const double content = textWidth + (on_ ? 14 : 0);
        // Text and tick are centred as one block. With width 87 and text 56 the block is 70, so x
        // is 8.5, the tick starts at 66.5 and ends at 78.5, leaving 8.5 on the right as well.
        const double x = (width() - content) / 2;
        // The extra pixel of width gives room for rounding in the text measurement, so the last
        // glyph is not cut off.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (on_)
            AppIcons::paint(painter, QRectF(x + textWidth + 2, (height() - 12) / 2.0, 12, 12), AppIcon::check, ink, 12);
        if (hasFocus() && focusPolicy() != Qt::NoFocus)
            FocusRing::paint(painter, pill, this);
    }

private:
    // sizeHint and paintEvent must measure with the same font, otherwise the text would no longer
    // fit the width that was asked for. Both get it from here.
    QFont chipFont() const
    {
        QFont font = this->font();
        font.setPixelSize(14);
        return font;
    }

    bool on_;
};

// A tag pill of the tags row.
QWidget *tagPill(const TagBean &tag, const QWidget *place)
{
    // A tag without a colour, or with an invalid one, falls back to the tint of the widget it is
    // shown for.
    const QColor color = tag.color && tag.color->isValid() ? *tag.color : ZyContextExtensions::tintColor(place);
    auto *pill = new QWidget;
    pill->setAttribute(Qt::WA_StyledBackground, true);
    QColor fill = color;
    fill.setAlphaF(0.1);
    // HexArgb keeps the alpha in the colour string; the default format of name() drops it and
    // would give a solid pill.
    pill->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 9px;").arg(fill.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(6, 3, 4, 3);
    row->setSpacing(2);
    auto *glyph = new QLabel(pill);
    // Rendered for the screen's pixel ratio so that the glyph stays sharp on scaled displays.
    glyph->setPixmap(AppIcons::pixmap(AppIcon::localOffer, 16, color, pill->devicePixelRatioF()));
    row->addWidget(glyph);
    QLabel *name = PageKit::text(tag.name, valueLook(12, color), pill);
    // The pill's style sheet has no selector and therefore reaches its child labels too. Without
    // this override, and the one on the glyph, the translucent fill would be painted a second time
    // behind them.
    name->setStyleSheet(QStringLiteral("background: transparent;"));
    glyph->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(name);
    return pill;
}

// Covers a missing account as well: the text then comes from a blank bean that has just a name,
// while the icon receives the empty optional and can tell the two cases apart.
QWidget *cashValue(const std::optional<CashBean> &found, const QWidget *)
{
    CashBean shown;
    if (found) {
        shown = *found;
    } else {
        shown.name = translate(QStringLiteral("无账户"));
    }
    CashIconOptions icon;
    icon.cash = found;
    icon.size = 16;
    auto *picture = new CashIcon(icon);
    picture->setFixedSize(16, 16);
    return hbox({picture, PageKit::text(CashDates::nameDesc(shown), valueLook(14, ZyContextExtensions::color87))}, 4);
}

} // namespace

// The host is turned into settings once, here; the row builders then consult settings_ and do not
// need to know which host they serve.
BillTemplateMixin::BillTemplateMixin(BillFormHost host, QObject *parent)
    : QObject(parent)
    , host_(host)
    , settings_(BillFormHostSettings::of(host))
{
}

BillTemplateMixin::~BillTemplateMixin() = default;

// Prefers the amount in the bill's own currency, then the plain amount, then zero. With
// currencyAmount 10 and amount 72 the result is 10; with amount 72 alone it is 72. A
// currencyAmount of 0 that is present still wins, because the fallback tests for presence and not
// for value.
double BillTemplateMixin::enteredAmount(const BillBean &bill)
{
    return bill.currencyAmount.value_or(bill.amount.value_or(0.0));
}

// Feeds the bill's own entered amount and discount back through setAmount so that the figures
// derived from them are worked out again. An exception is logged and goes no further, so the
// caller gets no sign of failure and must not take a normal return as proof of success.
void BillTemplateMixin::recompute(BillBean &bill)
{
    try {
        bill.setAmount(enteredAmount(bill), bill.discount.value_or(0.0), false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("bill form amounts"), error);
    }
}

// An empty result means there is no objection. With multiple currencies switched off, a shared
// bill, or equal bill and pay codes, the rate is not looked at, so a missing one passes. The
// returned text has not been through translate.
std::optional<QString> BillTemplateMixin::rateRefusal(const BillBean &bill)
{
    if (!BillAmountEnvironment::current().multiCurrencyOn() || bill.isShare())
        return std::nullopt;
    if (bill.currencyCodeOrBaseCode() == bill.payCodeOrBaseCode())
        return std::nullopt;
    // Written as !(rate > 0) because a comparison with NaN is false, so NaN is refused along with
    // zero and negatives; isfinite then catches infinity. Between two different currencies 7.2
    // passes, while 0, -1 and a missing rate are refused.
    if (!bill.exchangerate || !(*bill.exchangerate > 0) || !std::isfinite(*bill.exchangerate))
        return QStringLiteral("无效汇率");
    return std::nullopt;
}

// The order of the list is the order of the chips on screen. An income bill gets two chips, an
// expense three where the host allows reimbursement, a transfer or shared bill none, and any other
// kind just the statistics chip. An empty list is what makes the more row vanish.
QList<int> BillTemplateMixin::moreChips(const BillBean &bill) const
{
    if (bill.income == BillKind::transfer || bill.isShare())
        return {};
    QList<int> chips {kChipNoStatistics};
    if (bill.income == BillKind::income || bill.income == BillKind::expense)
        chips.append(kChipExcludeBudget);
    if (bill.income == BillKind::expense && settings_.moreShowsReimbursable)
        chips.append(kChipReimbursable);
    return chips;
}

// Reads a comma separated id list and keeps its order and its duplicates. From "3, x,0,,7" the
// empty piece is skipped, x fails to parse, 0 is below 1, and 3 and 7 remain if TagManager knows
// them. What is dropped here is left out of the view; bill.tags itself is unchanged.
QList<TagBean> BillTemplateMixin::shownTags(const BillBean &bill)
{
    QList<TagBean> found;
    if (!bill.tags)
        return found;
    for (const QString &piece : bill.tags->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (!ok || id < 1)
            continue;
        if (const std::optional<TagBean> tag = TagManager::instance().tagOf(id))
            found.append(*tag);
    }
    return found;
}

// A bill without a book id is shown under book 1.
qint64 BillTemplateMixin::shownBookId(const BillBean &bill)
{
    return bill.bid.value_or(1);
}

// Hosts without the setting show the row whatever the number of books, since the count is not even
// asked for.
bool BillTemplateMixin::showsBookRow() const
{
    return !settings_.bookRowNeedsTwoLocalBooks || BookManager::instance().localBooks().size() >= 2;
}

// On restricted hosts the account can be changed while the bill has no rid and is not of the
// repayment type. An empty tid compares unequal to the constant, so a bill whose type is still
// unset stays editable.
bool BillTemplateMixin::cashEnabled(const BillBean &bill) const
{
    if (!settings_.cashOnlyForNewNonRepayment)
        return true;
    return !bill.rid && bill.tid != kRepaymentTid;
}

// Counts from midnight UTC and not local midnight. An epoch value of 86,400,000 is a whole day and
// gives false; 86,460,000 is one minute later and gives true.
bool BillTemplateMixin::dateShowsTime(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() % 86'400'000 != 0;
}

QString BillTemplateMixin::dateText(const QDateTime &time)
{
    return formatDate(time, dateShowsTime(time));
}

// The conversion to UTC undoes what timeOfDay does, which places the hours and minutes on the UTC
// clock. Read in local time, a stored 14:05 would shift by the zone offset.
QString BillTemplateMixin::timeOfDayText(const std::optional<QDateTime> &time)
{
    if (!time)
        return translate(QStringLiteral("不选择"));
    return time->toUTC().time().toString(QStringLiteral("HH:mm"));
}

// Places the time on the first day of the epoch, counted in UTC: 14:05 becomes 50,400,000 +
// 300,000 = 50,700,000 ms. Seconds are dropped, so 14:05:59 gives the same value. timeOfDayText is
// the matching reader.
QDateTime BillTemplateMixin::timeOfDay(QTime time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.hour()) * 3'600'000 + qint64(time.minute()) * 60'000);
}

// ---- layout ----

QWidget *BillTemplateMixin::collection(const QList<QWidget *> &rows)
{
    // The returned widget has no parent and must be placed by the caller.
    auto *outer = new QWidget;
    auto *column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto *inner = new QWidget;
    auto *innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(0);
    QWidget *previous = nullptr;
    for (QWidget *row : rows) {
        // Null rows are expected: bookWidget returns nullptr when its row does not apply, and
        // callers can pass that result straight in.
        if (!row)
            continue;
        innerColumn->addWidget(row);
        // Chains the rows in list order for the Tab key. It follows addWidget because setTabOrder
        // needs both widgets in the same window, and adding a row is what gives it the common
        // parent.
        if (previous)
            QWidget::setTabOrder(previous, row);
        previous = row;
    }
    column->addWidget(new ZyCard(inner));
    return outer;
}

// Without a divider the row itself comes back, so callers cannot count on a wrapper. The line lies
// beside the row and not in it: a slot that hides its content leaves the line standing. Rows that
// can vanish as a whole, such as the payer, type and rate rows, therefore call this inside their
// build function.
QWidget *BillTemplateMixin::expandDivider(QWidget *row, bool divider)
{
    if (!divider)
        return row;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->setParent(box);
    column->addWidget(row);
    auto *line = new QWidget(box);
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(12, 0, 12, 0);
    lineRow->addWidget(new DividerLine(Qt::Horizontal, line));
    column->addWidget(line);
    // Focus given to the wrapper goes to the row, so code that focuses a row need not know whether
    // it has a divider.
    box->setFocusProxy(row);
    return box;
}

// ---- rows ----

QWidget *BillTemplateMixin::remarkWidget(QWidget *context)
{
    // Not a rebuilding slot, unlike most rows: the editor is created once, so the cursor,
    // selection and undo history survive the signals of the bill. The text lives in
    // remarkTextController and is kept equal to the field in both directions.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("BillFormRemark"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tap can come after the context widget is gone. The guarded pointer is then null instead
    // of dangling; the other rows capture their context in the same way.
    QPointer<QWidget> where(context);
    auto *expand = new QLabel;
    expand->setFixedSize(24, 24);
    expand->setAlignment(Qt::AlignCenter);
    expand->setPixmap(
        AppIcons::pixmap(AppIcon::expandLess, 16, ZyContextExtensions::color87(context), context->devicePixelRatioF()));
    // Its tap opens the full-window editor, so the expand glyph stands in
    // for the arrow.
    column->addWidget(formTile(
        QStringLiteral("BillFormRemarkTitle"), QStringLiteral("备注"), expand, [this, where] { onRemarkExpand(where); },
        {}, false));
    auto *field = new QPlainTextEdit(box);
    field->setObjectName(QStringLiteral("BillFormRemarkField"));
    field->setPlaceholderText(translate(QStringLiteral("点击输入备注...")));
    QFont font = field->font();
    font.setPixelSize(14);
    field->setFont(font);
    // Tab moves to the next row of the form instead of putting a tab character into the remark.
    field->setTabChangesFocus(true);
    // Room for three lines plus 24 pixels: a line spacing of 18.5 gives 79.5, cut to 79.
    field->setFixedHeight(int(QFontMetricsF(font).lineSpacing() * 3 + 24));
    // Filled before the connection below is made, so the first fill does not count as an edit.
    field->setPlainText(remarkTextController.text());
    // Both directions compare before they write, and that ends the loop: typing "ab" sets the
    // controller, and when it reports "ab" back the field already matches. Without the check
    // setPlainText would run on each keystroke and throw the cursor back to the start.
    connect(field, &QPlainTextEdit::textChanged, field, [this, field] {
        if (field->toPlainText() != remarkTextController.text())
            remarkTextController.setText(field->toPlainText());
    });
    remarkTextController.listen(field, [field](const QString &text) {
        if (field->toPlainText() != text)
            field->setPlainText(text);
    });
    auto *fieldBox = new QWidget(box);
    auto *fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(10, 0, 10, 10);
    fieldRow->addWidget(field);
    column->addWidget(fieldBox);
    return box;
}

QWidget *BillTemplateMixin::moreWidget()
{
    // Read once, when the row is made: the divider sits outside the slot, so later signals renew
    // the chips but leave the choice of the line as it was.
    const bool visibleAtBuild = !moreChips(formBill.get()).isEmpty();
    auto *slot = new BillFormRowSlot(formBill, [this]() -> QWidget * {
        const BillBean &bill = formBill.get();
        const QList<int> chips = moreChips(bill);
        if (chips.isEmpty())
            return nullptr;
        auto *wrapBox = new QWidget;
        auto *wrap = new WrapLayout(wrapBox, 8, 8);
        wrap->setAlignment(Qt::AlignRight);
        for (int chip : chips) {
            QString text;
            bool on = false;
            switch (chip) {
            case kChipNoStatistics:
                text = QStringLiteral("不计入收支");
                // An unset flag reads as off, here and for the other two chips.
                on = bill.noStatistics.value_or(false);
                break;
            case kChipExcludeBudget:
                text = QStringLiteral("不计入预算");
                on = bill.excludeBudget.value_or(false);
                break;
            // Stands for the reimbursement chip, the one remaining id that moreChips hands out. A
            // new id needs its own case, or it would appear under this text and state.
            default:
                text = QStringLiteral("报销");
                on = bill.canReimbursement.value_or(false);
                break;
            }
            auto *made = new BillFormFlagChip(translate(text), on, wrapBox);
            // The id is part of the name, so a chip toggled from the keyboard gets the focus back
            // after the rebuild that its own click sets off.
            made->setObjectName(QStringLiteral("BillFormChip%1").arg(chip));
            connect(made, &QAbstractButton::clicked, this, [this, chip] { toggleChip(chip); });
            wrap->addWidget(made);
        }
        // Built without formTile, which fixes expandTrailing to false. There is no onTap either,
        // because the chips take the clicks themselves.
        MyListTileOptions row;
        row.title = translate(QStringLiteral("更多"));
        row.trailing = wrapBox;
        row.expandTrailing = true;
        row.color = QColor(Qt::transparent);
        row.margin = QMargins();
        auto *tile = new MyListTile(row);
        tile->setObjectName(QStringLiteral("BillFormMore"));
        return tile;
    });
    slot->setObjectName(QStringLiteral("BillFormMoreRow"));
    return expandDivider(slot, visibleAtBuild);
}

QWidget *BillTemplateMixin::tagWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 const QList<TagBean> tags = shownTags(formBill.get());
                                                 // Stays null when no tag can be shown, which covers
                                                 // an unset list as well as ids that no longer
                                                 // resolve; the row then has its title and no value.
                                                 QWidget *value = nullptr;
                                                 if (!tags.isEmpty()) {
                                                     value = new QWidget;
                                                     auto *wrap = new WrapLayout(value, 4, 2);
                                                     wrap->setAlignment(Qt::AlignRight);
                                                     value->setContentsMargins(0, 4, 0, 4);
                                                     for (const TagBean &tag : tags)
                                                         wrap->addWidget(tagPill(tag, where));
                                                 }
                                                 MyListTile *tile
                                                     = formTile(QStringLiteral("BillFormTags"), QStringLiteral("标签"),
                                                                value, [this, where] { onTagsTap(where); });
                                                 return tile;
                                             }),
                         true);
}

QWidget *BillTemplateMixin::payerWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    // The divider is added inside the build function, so for a transfer the line disappears
    // together with the row.
    auto *slot = new BillFormRowSlot(formBill, [this, where]() -> QWidget * {
        const BillBean &bill = formBill.get();
        if (bill.income == BillKind::transfer)
            return nullptr;
        QWidget *value = nullptr;
        if (!bill.payer)
            value = notSelected(where);
        else
            value = MultiImage::members(BillMembers::fromMember(bill.payerMid(), 0), 28);
        auto *tile = formTile(QStringLiteral("BillFormPayer"),
                              bill.income == BillKind::expense ? QStringLiteral("付款人") : QStringLiteral("收款人"),
                              value, [this, where] { onPayerTap(where); });
        return expandDivider(tile, settings_.payerDivider);
    });
    return slot;
}

QWidget *BillTemplateMixin::memberWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 const BillBean &bill = formBill.get();
                                                 // The row takes one of two shapes. With members
                                                 // present a MemberTile lets them be edited in place
                                                 // and reports through onMembersChanged; with none, a
                                                 // plain tile opens the chooser through onMembersTap.
                                                 if (bill.members && !bill.members->members.isEmpty()) {
                                                     MemberTileOptions options;
                                                     options.members = *bill.members;
                                                     options.income = bill.income;
                                                     options.editable = true;
                                                     options.expandable = false;
                                                     options.onChanged = [this](std::optional<BillMembers> members) {
                                                         onMembersChanged(std::move(members));
                                                     };
                                                     auto *tile = new MemberTile(options);
                                                     // The same name as the plain tile below, so the
                                                     // focus carries over when the row changes from one
                                                     // shape to the other.
                                                     tile->setObjectName(QStringLiteral("BillFormMembers"));
                                                     return tile;
                                                 }
                                                 return formTile(QStringLiteral("BillFormMembers"),
                                                                 QStringLiteral("成员"), notSelected(where),
                                                                 [this, where] { onMembersTap(where); });
                                             }),
                         true);
}

QWidget *BillTemplateMixin::merchantWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(
        new BillFormRowSlot(formBill,
                            [this, where]() -> QWidget * {
                                // Resolved again on each build; an empty result reads as not
                                // selected.
                                const std::optional<CommonGroupBean> merchant = formBill.get().merchantGroup();
                                QWidget *value = merchant
                                    ? PageKit::text(merchant->name, valueLook(15, ZyContextExtensions::color87(where)))
                                    : notSelected(where);
                                return formTile(QStringLiteral("BillFormMerchant"), QStringLiteral("商家"), value,
                                                [this, where] { onMerchantTap(where); });
                            }),
        true);
}

QWidget *BillTemplateMixin::contactWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 // The bill holds a reference to the contact, not its
                                                 // name, so the group is looked up at each build. If
                                                 // the lookup finds nothing, the row shows the same
                                                 // text as when no contact was picked.
                                                 const std::optional<CommonGroupBean> contact
                                                     = CommonGroupManager::instance().groupOf(formBill.get().contact);
                                                 QWidget *value = contact
                                                     ? PageKit::text(contact->name,
                                                                     valueLook(15, ZyContextExtensions::color87(where)))
                                                     : notSelected(where);
                                                 return formTile(QStringLiteral("BillFormContact"),
                                                                 QStringLiteral("联系人"), value,
                                                                 [this, where] { onContactTap(where); });
                                             }),
                         true);
}

QWidget *BillTemplateMixin::photoWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(
        new BillFormRowSlot(formBill,
                            [this, where]() -> QWidget * {
                                const BillBean &bill = formBill.get();
                                QWidget *value = nullptr;
                                // Unset and empty photos are treated alike, so BillPhotoPreview is
                                // created just for a bill that has something to preview.
                                if (!bill.photos || bill.photos->isEmpty())
                                    value = PageKit::text(translate(QStringLiteral("无")),
                                                          valueLook(15, ZyContextExtensions::color54(where)));
                                else
                                    value = new BillPhotoPreview(bill.photoUrls(), 30, QStringLiteral("loan_add"));
                                return formTile(QStringLiteral("BillFormPhotos"), QStringLiteral("图片"), value,
                                                [this, where] { onPhotoTap(where); });
                            }),
        true);
}

QWidget *BillTemplateMixin::dateWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 const BillBean &bill = formBill.get();
                                                 QWidget *value = nullptr;
                                                 // Without a bill time the value stays null and the
                                                 // row shows its title alone, whereas timeWidget
                                                 // spells out that nothing is selected.
                                                 if (bill.billTime)
                                                     value = PageKit::text(
                                                         dateText(*bill.billTime),
                                                         valueLook(15, ZyContextExtensions::color87(where)));
                                                 return formTile(QStringLiteral("BillFormDate"),
                                                                 QStringLiteral("账单时间"), value,
                                                                 [this, where] { onDateTap(where); });
                                             }),
                         true);
}

QWidget *BillTemplateMixin::timeWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 // Reads the same billTime field as dateWidget but
                                                 // formats it as a bare time of day, so it expects a
                                                 // value of the form that timeOfDay produces. A
                                                 // missing time gets the paler colour that
                                                 // notSelected uses.
                                                 const std::optional<QDateTime> &time = formBill.get().billTime;
                                                 QWidget *value = PageKit::text(
                                                     timeOfDayText(time),
                                                     valueLook(15,
                                                               time ? ZyContextExtensions::color87(where)
                                                                    : ZyContextExtensions::color54(where)));
                                                 return formTile(QStringLiteral("BillFormTime"), QStringLiteral("时分"),
                                                                 value, [this, where] { onTimeTap(where); });
                                             }),
                         true);
}

// The amount row for the form's own bill: the currency can be switched, the divider is on, and the
// titles come from the host settings.
QWidget *BillTemplateMixin::amountWidget(QWidget *context, std::function<void()> onCurrencyChanged)
{
    return amountWidgetFor(context, formBill, true, settings_.amountTitle, true, settings_.amountDialogTitle,
                           std::move(onCurrencyChanged));
}

QWidget *BillTemplateMixin::amountWidgetFor(QWidget *context, Observable<BillBean> &bill, bool currencySwitchable,
                                            QString title, bool divider, QString dialogTitle,
                                            std::function<void()> onCurrencyChanged)
{
    // The row keeps the bill by reference in its callbacks, so the observable passed in must
    // outlive the widget. Everything else is captured by value.
    QPointer<QWidget> where(context);
    QPointer<ObservableBase> watched(&bill);
    // Empty titles fall back to general wording, separately for the row and for the number dialog.
    const QString rowTitle = title.isEmpty() ? QStringLiteral("金额") : title;
    const QString numberTitle = dialogTitle.isEmpty() ? QStringLiteral("账单金额") : dialogTitle;
    auto *slot = new BillFormRowSlot(
        bill, [this, where, &bill, currencySwitchable, rowTitle, numberTitle, onCurrencyChanged]() -> QWidget * {
            const BillBean &shown = bill.get();
            const double entered = enteredAmount(shown);
            const std::optional<CurrencyBean> currency
                = CashManager::instance().currencyOf(shown.currencyCodeOrBaseCode());
            // The value has three shapes. When all these conditions hold, the code stands as its
            // own part before the number. A bill that is not shared but fails another of them, for
            // instance because the currency is unknown, gets number and code as one text. A shared
            // bill gets the bare number.
            const bool currencyPart = BillAmountEnvironment::current().multiCurrencyOn() && currency
                && shown.income != BillKind::transfer && !shown.isShare();
            const QColor ink = ZyContextExtensions::color87(where);
            QWidget *value = nullptr;
            if (currencyPart) {
                QLabel *code = PageKit::text(
                    currency->code, valueLook(15, currencySwitchable ? ZyContextExtensions::tintColor(where) : ink));
                code->setContentsMargins(8, 0, 8, 0);
                QWidget *codePart = code;
                if (currencySwitchable) {
                    // The outer lambda runs at once, so capturing by reference is fine there. The
                    // onTap inside lives as long as the button and therefore copies the context
                    // pointer and the callback.
                    auto *button = new MyListTile([&] {
                        MyListTileOptions look;
                        look.title = currency->code;
                        look.titleColor = ZyContextExtensions::tintColor(where);
                        look.height = 40;
                        look.padding = QMargins(8, 0, 8, 0);
                        look.color = QColor(Qt::transparent);
                        look.margin = QMargins();
                        // Gives the code its own tap inside the row: a press here goes to
                        // onCurrencyTap, a press on the surrounding tile to onAmountTap.
                        look.onTap = [this, where, &bill, onCurrencyChanged] {
                            onCurrencyTap(where, bill, onCurrencyChanged);
                        };
                        return look;
                    }());
                    button->setObjectName(QStringLiteral("BillFormCurrency"));
                    button->setMinimumWidth(40);
                    // The plain label is replaced by the button. It has no parent and is in no
                    // layout yet, so nothing else would delete it.
                    delete code;
                    codePart = button;
                }
                value = hbox({codePart, PageKit::text(NumExtension::formatCurrency(entered), valueLook(15, ink))}, 0);
            } else if (!shown.isShare()) {
                value
                    = PageKit::text(NumExtension::numCurrencyWithCode(entered, shown.currencyCode), valueLook(15, ink));
            } else {
                value = PageKit::text(NumExtension::formatCurrency(entered), valueLook(15, ink));
            }
            return formTile(QStringLiteral("BillFormAmount"), rowTitle, value,
                            [this, &bill, numberTitle] { onAmountTap(bill, numberTitle); });
        });
    Q_UNUSED(watched);
    return expandDivider(slot, divider);
}

// The rate row for the form's own bill, with its divider on.
QWidget *BillTemplateMixin::exchangerateWidget(QWidget *context, std::function<void()> onChanged)
{
    return exchangerateWidgetFor(context, formBill, true, std::move(onChanged));
}

QWidget *BillTemplateMixin::exchangerateWidgetFor(QWidget *context, Observable<BillBean> &bill, bool divider,
                                                  std::function<void()> onChanged)
{
    QPointer<QWidget> where(context);
    // Both the divider and the decision to show the row are made inside the build function, so the
    // row and its line come and go together as currencies change. As in amountWidgetFor, the bill
    // is held by reference and must outlive the row.
    return new BillFormRowSlot(bill, [this, where, &bill, divider, onChanged]() -> QWidget * {
        const BillBean &shown = bill.get();
        const QString base = shown.baseCodeNotNull();
        const QString pay = shown.payCodeOrBaseCode();
        const QString own = shown.currencyCodeOrBaseCode();
        // With base, pay and own code all equal there is nothing to convert. One differing code is
        // enough to show the row, for example own and base CNY with pay USD.
        if (shown.isShare() || (base == pay && pay == own))
            return nullptr;
        // Twelve significant digits without trailing zeros: 7.1 prints as 7.1, and 0.1 + 0.2 as
        // 0.3. A missing rate leaves the subtitle ending after the equals sign.
        const QString rateText = shown.exchangerate ? QString::number(*shown.exchangerate, 'g', 12) : QString();
        auto *value = new QWidget;
        auto *column = new QVBoxLayout(value);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(0);
        QLabel *payLine
            = PageKit::text(QStringLiteral("≈ ") + NumExtension::numCurrencyWithCode(shown.payAmountOrAmount(), pay),
                            valueLook(15, ZyContextExtensions::color87(where)), value);
        payLine->setAlignment(Qt::AlignRight);
        column->addWidget(payLine);
        // The base amount is a second, smaller line, left out when the bill is already in the base
        // currency, where it would repeat the entered amount's currency.
        if (base != own) {
            QLabel *baseLine = PageKit::text(QStringLiteral("≈ ")
                                                 + NumExtension::numCurrencyWithCode(shown.amount.value_or(0.0), base),
                                             valueLook(12, ZyContextExtensions::color54(where)), value);
            baseLine->setAlignment(Qt::AlignRight);
            column->addWidget(baseLine);
        }
        MyListTile *tile = formTile(
            QStringLiteral("BillFormRate"), QStringLiteral("汇率"), value,
            [this, &bill, onChanged] { onRateTap(bill, onChanged); },
            own + QStringLiteral(" -> ") + pay + QStringLiteral(" = ") + rateText);
        return expandDivider(tile, divider);
    });
}

QWidget *BillTemplateMixin::discountWidget()
{
    return expandDivider(
        new BillFormRowSlot(formBill,
                            [this]() -> QWidget * {
                                const BillBean &bill = formBill.get();
                                const double discount = bill.discount.value_or(0.0);
                                QWidget *value = nullptr;
                                // An unset discount counts as zero, and zero leaves the value
                                // empty instead of printing a nought with a currency code.
                                if (!NumExtension::isZero(discount))
                                    value = PageKit::text(
                                        NumExtension::numCurrencyWithCode(discount, bill.discountCode()),
                                        valueLook(15, ZyContextExtensions::color87));
                                return formTile(QStringLiteral("BillFormDiscount"), QStringLiteral("优惠"), value,
                                                [this] { onDiscountTap(); });
                            }),
        true);
}

QWidget *BillTemplateMixin::incomeWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 // Stays empty for a kind outside the three cases.
                                                 // The words are translated here because formTile
                                                 // translates the title and leaves the trailing
                                                 // widget as it is.
                                                 QString text;
                                                 switch (formBill.get().income) {
                                                 case BillKind::income:
                                                     text = translate(QStringLiteral("收入"));
                                                     break;
                                                 case BillKind::expense:
                                                     text = translate(QStringLiteral("支出"));
                                                     break;
                                                 case BillKind::transfer:
                                                     text = translate(QStringLiteral("转账"));
                                                     break;
                                                 default:
                                                     break;
                                                 }
                                                 return formTile(
                                                     QStringLiteral("BillFormIncome"), QStringLiteral("收支类型"),
                                                     PageKit::text(text,
                                                                   valueLook(15, ZyContextExtensions::color87(where))),
                                                     [this] { onIncomeTap(); });
                                             }),
                         true);
}

QWidget *BillTemplateMixin::typeWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    // Returns the slot itself and adds the divider inside, so for a transfer, which shows no type,
    // the line goes as well.
    return new BillFormRowSlot(formBill, [this, where]() -> QWidget * {
        const BillBean &bill = formBill.get();
        if (bill.income == BillKind::transfer)
            return nullptr;
        QWidget *value = nullptr;
        if (bill.tid) {
            const BillTypeBean type = BillTypeManager::instance().typeOfTid(*bill.tid);
            BillTypeIconOptions icon;
            icon.type = type;
            icon.size = 20;
            icon.decoration = 0;
            auto *picture = new BillTypeIcon(icon);
            value = hbox({picture, PageKit::text(type.fullname(), valueLook(15, ZyContextExtensions::color87(where)))},
                         5);
        }
        // Left empty when the host fixes the type: the row still shows icon and name but has no
        // tap action.
        std::function<void()> tap;
        if (settings_.typeChangeable)
            tap = [this, where] { onTypeTap(where); };
        return expandDivider(formTile(QStringLiteral("BillFormType"), QStringLiteral("分类"), value, tap), true);
    });
}

QWidget *BillTemplateMixin::bookWidget(QWidget *context)
{
    // Checked once, when the form is put together. Later signals refresh the book shown but do not
    // add or remove the row.
    if (!showsBookRow())
        return nullptr;
    QPointer<QWidget> where(context);
    return expandDivider(
        new BillFormRowSlot(
            formBill,
            [this, where]() -> QWidget * {
                // Goes through shownBookId, so a bill without a book id shows the name and cover
                // of book 1 and not an empty value.
                const BillBookBean book = BookManager::instance().bookOf(shownBookId(formBill.get()));
                QWidget *picture = BookCover::rowCover(book);
                QWidget *value
                    = hbox({picture, PageKit::text(book.name, valueLook(15, ZyContextExtensions::color87(where)))}, 6);
                return formTile(QStringLiteral("BillFormBook"), QStringLiteral("账本"), value,
                                [this, where] { onBookTap(where); });
            }),
        true);
}

QWidget *BillTemplateMixin::cashWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    return expandDivider(new BillFormRowSlot(formBill,
                                             [this, where]() -> QWidget * {
                                                 const BillBean &bill = formBill.get();
                                                 // A missing account id is looked up as 0; when no
                                                 // account is found, cashValue shows the no-account
                                                 // text.
                                                 const std::optional<CashBean> cash
                                                     = CashManager::instance().cashOfOrNull(bill.cid.value_or(0));
                                                 std::function<void()> tap;
                                                 // Asked again on each build, so a bill that is given
                                                 // the repayment type while the form is open loses
                                                 // the tap at the next signal.
                                                 if (cashEnabled(bill))
                                                     tap = [this, where] { onCashTap(where); };
                                                 return formTile(QStringLiteral("BillFormCash"),
                                                                 bill.income == BillKind::transfer
                                                                     ? QStringLiteral("转出账户")
                                                                     : QStringLiteral("账户"),
                                                                 cashValue(cash, where), tap);
                                             }),
                         true);
}

QWidget *BillTemplateMixin::toCashWidget(QWidget *context)
{
    QPointer<QWidget> where(context);
    // The counterpart of the source account in cashWidget, present for transfers alone. The
    // divider is made inside, so switching the bill to another kind removes row and line together.
    return new BillFormRowSlot(formBill, [this, where]() -> QWidget * {
        const BillBean &bill = formBill.get();
        if (bill.income != BillKind::transfer)
            return nullptr;
        const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.toCid.value_or(0));
        return expandDivider(formTile(QStringLiteral("BillFormToCash"), QStringLiteral("转入账户"),
                                      cashValue(cash, where), [this, where] { onToCashTap(where); }),
                             true);
    });
}

// The button shows an icon without words, so the accessible name is what a screen reader has to
// announce. The returned button has no parent; the dialog that uses it must place it.
QWidget *formDialogAction(AppIcon icon, const QString &key, const QString &accessibleText, std::function<void()> onTap)
{
    ZyIconButtonOptions look;
    look.iconSize = 22;
    look.key = key;
    auto *action = new ZyIconButton(icon, std::move(onTap), look);
    action->setAccessibleName(accessibleText);
    return action;
}

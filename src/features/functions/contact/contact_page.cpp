/*
 * Builds the contact page's widgets once and then keeps them in step with a ContactController.
 * Changes to the contact, loans, bills or totals arrive through listeners and end in
 * refreshContact(), refreshLists() and refreshSummary(), which read the values back from the
 * controller. The selected tab and balanceSwitch_ decide which list and which figures are seen.
 * Loan pages are reached through the hooks, bills and contact edits through coroutines that may
 * outlive the page, so self is a QPointer tested before use. ContactLoanList keeps its rows in a
 * Model and paints them with a Delegate, and both take row heights from Model::heightOf().
 */
#include "features/functions/contact/contact_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/contact_controller.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_statistics.h"
#include "core/managers/kv_manager.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/contact/contact_edit_sheet.h"
#include "features/functions/contact/group_detail_header.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_type_icon.h"
#include "widgets/color_palette.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The values follow the order of the titles given to setTabs() in refreshContact(), so reordering
// the tabs means changing both places.
constexpr int kLoansTab = 0;
constexpr int kBillsTab = 1;
// Amounts are sums of doubles, so a paid-off loan may leave a tiny remainder; anything up to this
// size, such as 0.0000005, counts as zero.
constexpr double kSummaryZero = 0.000001;

bool isNonZero(double value)
{
    return std::abs(value) > kSummaryZero;
}

// A contact whose group has no id yet gets the colour of id 0.
QColor contactTheme(const Contact &contact)
{
    return ColorPalette::staticColorWithId(contact.group().cmgid.value_or(0));
}

// A label that runs an action when clicked.
class ClickLabel : public QLabel
{
public:
    explicit ClickLabel(std::function<void()> onClick)
        : onClick_(std::move(onClick))
    {
        // Hand cursor and strong focus make the label behave like a button for mouse and keyboard.
        // Plain text shows a phone number literally, even with markup characters in it; the
        // summary label switches to rich text afterwards.
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setTextFormat(Qt::PlainText);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onClick_)
            onClick_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // A key that runs the action is not passed on to QLabel, so it stays accepted and does not
        // travel up to the parent. Without an action, the same keys fall through to QLabel.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            && onClick_)
            return onClick_();
        QLabel::keyPressEvent(event);
    }

private:
    std::function<void()> onClick_;
};

} // namespace

ContactPageHooks &ContactPageHooks::instance()
{
    // Built on the first call and shared from then on, so hooks installed through one reference
    // are seen by every page.
    static ContactPageHooks hooks;
    return hooks;
}

// Works from its arguments alone, so it needs no page. With receivable loans of 300 and 200 left
// and a payable one of 120, the loans tab gives first = 500 and second = 120: two parts with the
// switch off, a single balance of 380 with it on. Labels are returned untranslated; summaryText()
// and refreshSummary() translate them.
ContactPage::Summary ContactPage::summaryFor(int tabIndex, const QList<LoanBean> &loans, const SQLIncomeBean &totals,
                                             bool balanceSwitch)
{
    QString firstLabel;
    QString secondLabel;
    double first = 0;
    double second = 0;
    if (tabIndex == kLoansTab) {
        firstLabel = QStringLiteral("应收");
        secondLabel = QStringLiteral("应付");
        for (const LoanBean &loan : loans) {
            // Loans with another type, or none, count on neither side.
            if (loan.loanType == 1)
                first += contactLoanRemain(loan);
            else if (loan.loanType == 2)
                second += contactLoanRemain(loan);
        }
    } else {
        firstLabel = QStringLiteral("收");
        secondLabel = QStringLiteral("支");
        first = totals.income;
        second = totals.payout;
    }
    Summary summary;
    // The balance is added even when it is zero or negative: 100 against 250 shows -150. The
    // separate amounts below appear only when they are positive.
    if (balanceSwitch) {
        summary.parts.append({QStringLiteral("结余"), first - second});
    } else {
        if (first > 0 && isNonZero(first))
            summary.parts.append({firstLabel, first});
        if (second > 0 && isNonZero(second))
            summary.parts.append({secondLabel, second});
    }
    // Tests the two sides, not the balance, so 100 against 100 still has the icon beside a balance
    // of 0. The icon does not depend on the switch position, which keeps it in place when the
    // summary is flipped.
    summary.swapIcon = isNonZero(first) || isNonZero(second);
    return summary;
}

bool ContactPage::isDueSoon(const LoanBean &loan, const QDate &today)
{
    // A loan with no due date, no statistics or nothing left to pay is not marked.
    if (!loan.backDate || !loan.statistics || !isNonZero(contactLoanRemain(loan)))
        return false;
    // Days are counted between local calendar dates, so the time of day plays no part. With today
    // at 10 May, a date of 13 May gives 3 and is due soon, 14 May gives 4 and is not; an overdue 1
    // May gives -9 and therefore counts too.
    return today.daysTo(loan.backDate->toLocalTime().date()) <= 3;
}

ContactPage::ContactPage(const Contact &contact, std::optional<int> level, std::optional<bool> isDialog,
                         std::function<void()> onBack, QWidget *parent)
    : GroupDetailPage(std::move(onBack), parent)
    , controller_(std::make_unique<ContactController>(contact))
    , level_(level)
    , isDialog_(isDialog)
{
    setObjectName(QStringLiteral("ContactPage"));
    setFocusPolicy(Qt::StrongFocus);
    // The switch is stored under one key for all contacts and read here once; a page already open
    // keeps its own copy when another page flips it.
    balanceSwitch_ = KVManager::instance().read<bool>(QString::fromLatin1(kBalanceSwitchKey)).value_or(false);
    // Copied into the callbacks below. It turns null when the page is destroyed, so a late
    // callback does nothing instead of using a dead page.
    QPointer<ContactPage> self(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QVBoxLayout *column = nullptr;
    auto *scroll = PageKit::scrollingColumn(column, QMargins(0, 0, 0, 80), 8);

    header_ = makeHeader([self] {
        if (self) {
            // QCoro starts a coroutine at once and lets it run on after its Task is dropped, so
            // the click handler need not wait for the sheet.
            QCoro::Task<> editing = self->editContact();
            Q_UNUSED(editing);
        }
    });
    column->addWidget(header_);

    // Phone and remark.
    auto *detailsBody = new QWidget;
    auto *detailsColumn = new QVBoxLayout(detailsBody);
    detailsColumn->setContentsMargins(12, 8, 12, 8);
    phoneRow_ = new QWidget;
    auto *phoneLayout = new QHBoxLayout(phoneRow_);
    phoneLayout->setContentsMargins(0, 0, 0, 0);
    phoneLayout->addWidget(PageKit::text(QStringLiteral(" ") + translate(QStringLiteral("联系方式")),
                                         PageKit::TextLook {.size = 14, .weight = QFont::DemiBold}));
    phoneLayout->addStretch(1);
    phone_ = new ClickLabel([self] {
        if (self)
            self->copyPhone();
    });
    phone_->setObjectName(QStringLiteral("ContactPagePhone"));
    phoneLayout->addWidget(phone_);
    auto *copyIcon = PageKit::text(AppIcons::glyph(AppIcon::contentCopy), PageKit::TextLook {.size = 14});
    // The glyph exists in the icon font, so the text font set by PageKit::text() has to be
    // replaced.
    copyIcon->setFont(AppIcons::font(14));
    phoneLayout->addWidget(copyIcon);
    ZyIconButton::Options callOptions;
    callOptions.key = QStringLiteral("ContactPageCall");
    callOptions.color = QColor(0xFF4CAF50);
    auto *call = new ZyIconButton(AppIcon::notifications, [self] {
        if (self)
            self->callPhone();
    }, callOptions);
    call->setAccessibleName(translate(QStringLiteral("拨打电话")));
    phoneLayout->addWidget(call);
    detailsColumn->addWidget(phoneRow_);
    divider_ = new QFrame;
    // divider_ is declared as a QWidget, which has no frame shape; the cast holds because the
    // object was created as a QFrame just above.
    static_cast<QFrame *>(divider_)->setFrameShape(QFrame::HLine);
    detailsColumn->addWidget(divider_);
    remarkRow_ = new QWidget;
    auto *remarkLayout = new QHBoxLayout(remarkRow_);
    remarkLayout->setContentsMargins(0, 4, 0, 4);
    auto *note = PageKit::text(AppIcons::glyph(AppIcon::formatQuote), PageKit::TextLook {.size = 16});
    note->setFont(AppIcons::font(16));
    remarkLayout->addWidget(note, 0, Qt::AlignTop);
    remark_ = PageKit::text(QString(), PageKit::TextLook {.size = 13});
    remark_->setObjectName(QStringLiteral("ContactPageRemark"));
    remark_->setWordWrap(true);
    remarkLayout->addWidget(remark_, 1);
    detailsColumn->addWidget(remarkRow_);
    ZyCardOptions card;
    card.margin = QMargins(8, 0, 8, 0);
    details_ = new ZyCard(detailsBody, card);
    column->addWidget(details_);

    // Tabs and the summary.
    tabs_ = new TabController(2, 0, this);
    auto *tabRow = new QWidget;
    tabRow->setFixedHeight(50);
    auto *tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(8, 0, 8, 0);
    tabBar_ = new ColorfulTabBar(tabs_, {});
    tabBar_->setObjectName(QStringLiteral("ContactPageTabs"));
    tabLayout->addWidget(tabBar_, 1);
    summary_ = new ClickLabel([self] {
        if (self)
            self->flipBalanceSwitch();
    });
    summary_->setObjectName(QStringLiteral("ContactPageSummary"));
    // refreshSummary() writes HTML, which the plain text format set by ClickLabel would show as
    // raw tags.
    summary_->setTextFormat(Qt::RichText);
    tabLayout->addWidget(summary_, 0, Qt::AlignBottom);
    column->addWidget(tabRow);
    connect(tabs_, &TabController::indexChanged, this, [self] {
        if (!self)
            return;
        // The controller learns the new tab first. Both refreshes are needed, since the visible
        // list and the summary's figures each depend on the tab.
        self->controller_->tabIndex.set(self->tabs_->index());
        self->refreshLists();
        self->refreshSummary();
    });

    // The loans' box must be added first, because refreshLists() selects it by index 0. The bill
    // list and the empty card are selected by pointer.
    stack_ = new QStackedWidget;
    loans_ = new ContactLoanList;
    loans_->onTap = [self](const LoanBean &loan) {
        if (!self)
            return;
        // The hook is looked up on each tap, so one installed after the page was built still takes
        // effect.
        if (const auto &open = ContactPageHooks::instance().openLoanDetail) {
            QCoro::Task<> opening = open(self, loan, true);
            Q_UNUSED(opening);
        } else {
            showToast(translate(QStringLiteral("借贷页面暂不可用")));
        }
    };
    stack_->addWidget(GroupDetailPages::listBox(loans_));
    bills_ = new BillListView;
    bills_->setObjectName(QStringLiteral("ContactPageBills"));
    bills_->setKeyboardNavigation(true);
    bills_->setMinimumHeight(420);
    stack_->addWidget(bills_);
    billsEmpty_ = GroupDetailPages::emptyCard();
    billsEmpty_->setObjectName(QStringLiteral("ContactPageEmpty"));
    stack_->addWidget(billsEmpty_);
    column->addWidget(stack_, 1);
    outer->addWidget(scroll);

    add_ = makeAddButton(contactTheme(contact), QStringLiteral("ContactPageAdd"), [self] {
        if (self) {
            QCoro::Task<> adding = self->onAdd();
            Q_UNUSED(adding);
        }
    });
    add_->setAccessibleName(translate(QStringLiteral("添加")));

    // The page is passed to listen() along with each callback. Loans feed both the list and the
    // summary, bills only the list, and totals only the summary.
    ContactController &ctl = *controller_;
    ctl.contact.listen(this, [self](const Contact &) {
        if (self)
            self->refreshContact();
    });
    ctl.loans.listen(this, [self](const auto &) {
        if (self) {
            self->refreshLists();
            self->refreshSummary();
        }
    });
    ctl.bills.listen(this, [self](const auto &) {
        if (self)
            self->refreshLists();
    });
    ctl.totals.listen(this, [self](const auto &) {
        if (self)
            self->refreshSummary();
    });
    // Started after the listeners are in place, so that changes it causes reach them. The three
    // refreshes then fill the widgets from what the controller holds at this moment, without
    // waiting for a change.
    ctl.start();
    refreshContact();
    refreshLists();
    refreshSummary();
}

ContactPage::~ContactPage()
{
    // Runs while the page's members still exist; the controller is freed after this body, and the
    // child widgets later still, by QWidget's destructor.
    controller_->close();
}

// Rebuilds what depends on the contact itself, including the tab titles, because their theme comes
// from the contact's group and may change with it.
void ContactPage::refreshContact()
{
    const Contact &contact = controller_->contact.get();
    const QColor theme = contactTheme(contact);
    GroupDetailHeader::Content content;
    content.id = contact.group().cmgid.value_or(0);
    content.name = contact.group().name;
    content.icon = contact.group().icon;
    content.theme = theme;
    // The pill takes the place of a missing phone number; with a number present, pillText keeps
    // its default.
    if (contact.phone().isEmpty())
        content.pillText = translate(QStringLiteral("联系人"));
    header_->setContent(content);
    const QString phone = contact.phone();
    const QString remark = contact.remark();
    phone_->setText(phone);
    phoneRow_->setVisible(!phone.isEmpty());
    remark_->setText(remark);
    remarkRow_->setVisible(!remark.isEmpty());
    // The line separates the two rows, so it is shown only when both are.
    divider_->setVisible(!phone.isEmpty() && !remark.isEmpty());
    details_->setVisible(showsDetails());
    tabBar_->setTabs(themedTabs({translate(QStringLiteral("借款")), translate(QStringLiteral("往来"))}, theme));
}

bool ContactPage::showsDetails() const
{
    // Asks the contact instead of the widgets, since isVisible() is false for a child as long as
    // the page itself is not shown.
    const Contact &contact = controller_->contact.get();
    return !contact.phone().isEmpty() || !contact.remark().isEmpty();
}

void ContactPage::refreshLists()
{
    const ContactController &ctl = *controller_;
    // Loans are handed over on either tab, so the loan list is current before it is switched to.
    // The bill model is filled only while its tab is selected and there are bills, which is why a
    // tab change must call this method.
    loans_->setLoans(ctl.loans.get());
    if (tabs_->index() == kLoansTab) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (ctl.bills.get().isEmpty()) {
        stack_->setCurrentWidget(billsEmpty_);
        return;
    }
    bills_->billModel()->setBills(ctl.bills.get());
    stack_->setCurrentWidget(bills_);
}

// The plain counterpart of refreshSummary(): same parts in the same order, without markup or icon.
// It serves as the label's accessible name.
QString ContactPage::summaryText() const
{
    const Summary summary = summaryFor(tabs_->index(), controller_->loans.get(), controller_->totals.get(),
                                       balanceSwitch_);
    QStringList parts;
    for (const auto &[label, amount] : summary.parts)
        parts.append(translate(label) + QStringLiteral(" ") + NumExtension::numCurrencyWithCode(amount));
    return parts.join(QStringLiteral("  "));
}

void ContactPage::refreshSummary()
{
    const Summary summary = summaryFor(tabs_->index(), controller_->loans.get(), controller_->totals.get(),
                                       balanceSwitch_);
    const double scale = desktopFontScale();
    QStringList parts;
    for (const auto &[label, amount] : summary.parts) {
        // Sizes are cut to whole pixels: at a scale of 1.25 the label gets 13 (from 13.75) and the
        // amount 17 (from 17.5). Label and amount are escaped because the result is read as HTML.
        parts.append(QStringLiteral("<span style='font-size:%1px'>%2</span> <b style='font-size:%3px'>%4</b>")
                         .arg(int(11 * scale))
                         .arg(translate(label).toHtmlEscaped())
                         .arg(int(14 * scale))
                         .arg(NumExtension::numCurrencyWithCode(amount).toHtmlEscaped()));
    }
    QString html = parts.join(QStringLiteral("&nbsp;&nbsp;"));
    // The glyph needs its own font family inside the span, as the surrounding text uses the
    // label's font.
    if (summary.swapIcon)
        html += QStringLiteral(" <span style=\"font-family:'%1'\">%2</span>")
                    .arg(AppIcons::family(), AppIcons::glyph(AppIcon::swapHoriz));
    summary_->setText(html);
    // Set explicitly so that assistive tools read words and amounts, not tags and an icon glyph.
    summary_->setAccessibleName(summaryText());
}

void ContactPage::flipBalanceSwitch()
{
    // The new state shows at once; the write runs on its own and its result is not examined, so a
    // failed write affects only pages opened later.
    balanceSwitch_ = !balanceSwitch_;
    QCoro::Task<bool> writing = KVManager::instance().write(QString::fromLatin1(kBalanceSwitchKey), balanceSwitch_);
    Q_UNUSED(writing);
    refreshSummary();
}

void ContactPage::copyPhone()
{
    QApplication::clipboard()->setText(controller_->contact.get().phone());
    showToast(translate(QStringLiteral("已复制到剪贴板")));
}

void ContactPage::callPhone()
{
    // The number is trimmed for dialling, and the same trimmed text goes to the clipboard if no
    // dialler could be launched. copyPhone() copies it as stored.
    const QString phone = controller_->contact.get().phone().trimmed();
    if (GroupDetailPages::launchTelephone(phone))
        return;
    QApplication::clipboard()->setText(phone);
    showToast(translate(QStringLiteral("无法跳转，已复制到剪贴板")));
}

QCoro::Task<> ContactPage::onAdd()
{
    QPointer<ContactPage> self(this);
    const qint64 id = controller_->contactId();
    // The bill is tied to the contact and to the current local book before the editor opens.
    // Nothing of the page is used after the wait, so this branch needs no check of self.
    if (tabs_->index() == kBillsTab) {
        BillBean bill;
        bill.contact = id;
        bill.bid = DataCenter::instance().currentLocalBook();
        BillEditPageArgs args;
        args.bill = bill;
        co_await BillEditPage::show(this, std::move(args));
        co_return;
    }
    // The numbers are the loanType values used throughout: 2 for borrowed, 1 for lent. The choice
    // can therefore be stored in the loan unchanged.
    const std::optional<int> choice = co_await showActionSheetDialog(
        translate(QStringLiteral("添加借款")),
        {{translate(QStringLiteral("借入")), 2}, {translate(QStringLiteral("借出")), 1}});
    // The page may have been destroyed while the dialog was open, and choice is empty when nothing
    // was picked; either ends the action.
    if (!self || !choice)
        co_return;
    LoanBean loan;
    // The loan refers to its contact by the id written as text, so contact 42 gives "42", not the
    // contact's displayed name.
    loan.name = QString::number(id);
    loan.loanType = *choice;
    loan.amount = 0;
    loan.reckon = true;
    loan.date = Clock::now();
    if (const auto &open = ContactPageHooks::instance().openLoanEditor)
        co_await open(self, loan);
    else
        showToast(translate(QStringLiteral("借贷页面暂不可用")));
}

QCoro::Task<> ContactPage::editContact()
{
    QPointer<ContactPage> self(this);
    co_await ContactEditSheet::show(this, controller_->contact.get());
    // The page can disappear while the sheet is open, so self is tested before the contact is read
    // again.
    if (self)
        self->refreshContact();
}

QCoro::Task<> ContactPage::show(QWidget *context, Contact contact)
{
    // The page gets no parent, level or back action here; it is handed to showAsDialog(), and this
    // coroutine finishes when that one does.
    co_await GroupDetailPages::showAsDialog(context, new ContactPage(contact, std::nullopt, true));
}

// Holds the loans in a flat list and answers only the accessibility roles. Visible text does not
// pass through data(): the delegate reads the loans directly, so a change in wording has to be
// made in both places.
class ContactLoanList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(loans.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= loans.size())
            return {};
        const LoanBean &loan = loans.at(index.row());
        switch (role) {
        case Qt::AccessibleTextRole:
            return BillTypeManager::instance().typeOfTid(loan.loanType == 1 ? 502 : 501).name.value_or(QString());
        case Qt::AccessibleDescriptionRole: {
            QStringList parts {Loans::desc(loan)};
            const double remain = contactLoanRemain(loan);
            // An outstanding amount is named with its direction. A zero amount reads as settled
            // only if the loan has statistics; without them nothing is said, since zero may just
            // mean not computed. paint() draws the same distinction.
            if (std::abs(remain) > kSummaryZero) {
                const std::optional<QString> code = loan.statistics ? loan.statistics->currency : std::nullopt;
                parts << translate(loan.loanType == 1 ? QStringLiteral("剩余应收") : QStringLiteral("剩余应付"))
                        + QLatin1Char(' ') + NumExtension::numCurrencyWithCode(remain, code);
            } else if (loan.statistics) {
                parts << translate(QStringLiteral("结清"));
            }
            if (loan.remark && !loan.remark->isEmpty())
                parts << *loan.remark;
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }

    static int heightOf(const LoanBean &loan)
    {
        // 68 pixels, or 68 + 36 = 104 with a remark. The delegate's size hint and rowsHeight()
        // both use this, so the widget's height matches the sum of its rows.
        return kRowHeight + (loan.remark && !loan.remark->isEmpty() ? kRemarkHeight : 0);
    }

    void setLoans(QList<LoanBean> next)
    {
        // The swap must lie between begin and end, as views drop their indexes on a reset. The
        // current row is lost with them, and ContactLoanList::setLoans() puts it back.
        beginResetModel();
        loans = std::move(next);
        endResetModel();
    }

    QList<LoanBean> loans;
};

// Paints one loan's row over the list's card, in the list's colours.
class ContactLoanList::Delegate : public QAbstractItemDelegate
{
public:
    explicit Delegate(ContactLoanList *list)
        : QAbstractItemDelegate(list)
        , list_(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Only the height matters; paint() takes the width from the option's rectangle.
        return QSize(0, Model::heightOf(list_->model_->loans.at(index.row())));
    }

    // Vertical positions are relative to the row's top, but horizontal ones count from 0, so rows
    // are expected to start at the viewport's left edge.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ContactLoanList *list = list_;
        const int i = index.row();
        const LoanBean &loan = list->model_->loans.at(i);
        const QRectF r = option.rect;
        const QColor text = ZyContextExtensions::color87(list);
        const QColor secondary = ZyContextExtensions::color54(list);
        const DataCenter &center = DataCenter::instance();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Drawn at the top of each row except the first, which puts a hairline between rows and
        // none at the card's edge.
        if (i > 0)
            painter->fillRect(QRectF(16, r.top(), r.width() - 32, 0.5), ZyContextExtensions::color12(list));
        // The frame appears only while the list has focus, although the current row is remembered
        // without it.
        if (i == list->currentRow() && list->hasFocus()) {
            painter->setPen(QPen(ZyContextExtensions::tintColor(list), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
        }
        const bool lent = loan.loanType == 1;
        BillTypeIconOptions icon;
        icon.type = BillTypeManager::instance().typeOfTid(lent ? 502 : 501);
        icon.size = 24;
        BillTypeIcon::paint(*painter, QRectF(16, r.top() + 14, 24, 24), icon, list);
        QFont nameFont = list->font();
        nameFont.setPixelSize(15);
        painter->setFont(nameFont);
        painter->setPen(text);
        painter->drawText(QRectF(50, r.top() + 10, r.width() / 2, 22), Qt::AlignLeft | Qt::AlignVCenter,
                          icon.type.name.value_or(QString()));
        QFont small = list->font();
        small.setPixelSize(12);
        painter->setFont(small);
        painter->setPen(ContactPage::isDueSoon(loan, Clock::now().date()) ? QColor(Qt::red) : secondary);
        painter->drawText(QRectF(50, r.top() + 34, r.width() / 2, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          Loans::desc(loan));
        const double remain = contactLoanRemain(loan);
        if (std::abs(remain) > kSummaryZero) {
            QFont amountFont = list->font();
            amountFont.setPixelSize(16);
            amountFont.setWeight(QFont::DemiBold);
            painter->setFont(amountFont);
            // The income and payout colours are optional; the normal text colour stands in for a
            // missing one.
            painter->setPen((lent ? center.incomeColor() : center.payoutColor()).value_or(text));
            const std::optional<QString> code = loan.statistics ? loan.statistics->currency : std::nullopt;
            painter->drawText(QRectF(r.width() / 2, r.top() + 8, r.width() / 2 - 16, 24),
                              Qt::AlignRight | Qt::AlignVCenter, NumExtension::numCurrencyWithCode(remain, code));
            painter->setFont(small);
            painter->setPen(secondary);
            painter->drawText(QRectF(r.width() / 2, r.top() + 34, r.width() / 2 - 16, 20),
                              Qt::AlignRight | Qt::AlignVCenter,
                              translate(lent ? QStringLiteral("剩余应收") : QStringLiteral("剩余应付")));
        } else if (loan.statistics) {
            // The settled stamp.
            painter->save();
            const QRectF stamp(r.right() - 56, r.top() + 6, 40, 40);
            // Moving the origin to the stamp's centre before rotating makes it turn about its own
            // middle, so the circle and text use -20 to 20. The inner save and restore keep the
            // rotation away from the remark drawn next.
            painter->translate(stamp.center());
            painter->rotate(-18);
            painter->setPen(QPen(QColor(0xFFE53935), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(QRectF(-20, -20, 40, 40));
            painter->setFont(small);
            painter->drawText(QRectF(-20, -20, 40, 40), Qt::AlignCenter, translate(QStringLiteral("结清")));
            painter->restore();
        }
        if (loan.remark && !loan.remark->isEmpty()) {
            // The box spans 62 to 92 below the row's top, inside the 104 that heightOf() reserves
            // for a row with a remark. In a row 360 wide it is 328 wide, and the text is shortened
            // to 312, matching the 8 pixel inset on both sides.
            const QRectF box(16, r.top() + 62, r.width() - 32, 30);
            QPainterPath remarkPath;
            remarkPath.addRoundedRect(box, 6, 6);
            painter->fillPath(remarkPath, ZyContextExtensions::color12(list));
            painter->setFont(small);
            painter->setPen(secondary);
            painter->drawText(box.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(small).elidedText(*loan.remark, Qt::ElideRight, box.width() - 16));
        }
        painter->restore();
    }

private:
    ContactLoanList *list_;
};

ContactLoanList::ContactLoanList(QWidget *parent)
    : PaintedListView(parent)
    , model_(new Model(this))
{
    setObjectName(QStringLiteral("ContactLoanList"));
    // model_ is already set at this point, which the delegate relies on, as it reads the loans
    // through it. Model and delegate are both children of the list and are deleted with it.
    setRows(model_, new Delegate(this));
    setOpensOnTap(true);
    connect(this, &PaintedListView::rowOpened, this, &ContactLoanList::open);
}

void ContactLoanList::setLoans(QList<LoanBean> loans)
{
    // Read before the reset, which clears it. With row 4 current and three loans arriving, min(4,
    // 2) selects row 2; with none arriving, no row is selected.
    const int current = currentRow();
    model_->setLoans(std::move(loans));
    // The keyboard's row stays where it was, as far as the loans reach.
    if (current >= 0 && count() > 0)
        setCurrentRow(std::min(current, count() - 1));
    // The height follows from the loans, so the layout has to ask for it again.
    updateGeometry();
    viewport()->update();
}

const QList<LoanBean> &ContactLoanList::loans() const
{
    // A reference to the model's own list: its contents change with the next setLoans(), so copy
    // it to keep a snapshot.
    return model_->loans;
}

// The width is ignored because a remark is cut to one line and does not wrap. Three loans, one
// with a remark, give 68 + 104 + 68 = 240.
int ContactLoanList::rowsHeight(int) const
{
    int height = 0;
    for (const LoanBean &loan : model_->loans)
        height += Model::heightOf(loan);
    return height;
}

int ContactLoanList::heightForWidth(int width) const
{
    // With no rows the height would leave no room for the notice, so a fixed one is used;
    // sizeHint() makes the same choice.
    return count() == 0 ? kEmptyHeight : PaintedListView::heightForWidth(width);
}

QSize ContactLoanList::sizeHint() const
{
    return QSize(360, count() == 0 ? kEmptyHeight : rowsHeight(width()));
}

void ContactLoanList::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints, since a widget takes
        // only one active painter at a time. The card goes first so that the rows land on top of
        // it.
        QPainter painter(viewport());
        GroupDetailPages::paintListCard(painter, viewport());
        if (count() == 0) {
            QFont f = font();
            f.setPixelSize(13);
            painter.setFont(f);
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(viewport()->rect(), Qt::AlignCenter, translate(QStringLiteral("暂无数据")));
            return;
        }
    }
    PaintedListView::paintEvent(event);
}

void ContactLoanList::open(int row)
{
    // Rejects a row outside the current loans and does nothing without a handler. The handler gets
    // a reference into the model, so it must copy the loan if it needs it after the loans are
    // replaced.
    if (row >= 0 && row < count() && onTap)
        onTap(model_->loans.at(row));
}

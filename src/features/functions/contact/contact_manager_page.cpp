/*
 * Lists the active contacts by letter with their money totals, lists the archived ones on a page
 * of their own, and supplies the widgets that both kinds of page are built from. Data flows one
 * way: an action changes CommonGroupManager, its observable groups call rebuild, and rebuild fills
 * contacts_ and the list rows in the same order, so that a row number finds its contact. Bill
 * changes take a second path that refreshes only the second lines. Row actions are put off to the
 * next turn of the event loop, and callbacks hold a QPointer since a page may be gone by then.
 */
#include "features/functions/contact/contact_manager_page.h"

#include "common/file_logger.h"
#include "common/index_letter.h"
#include "common/keyed_timers.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/query_subscription.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/contact/contact_edit_sheet.h"
#include "features/functions/contact/contact_page.h"
#include "features/home/home_shell_controller.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/press_feedback.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Amounts no larger than this count as zero, so the rounding rest of a sum of doubles does not
// produce a part of the line.
constexpr double kRowLineZero = 0.000001;

GroupAzRow contactRow(const Contact &contact)
{
    return GroupManagerParts::groupRow(contact.group(), contact.letter());
}

// The second lines of the asked rows, the totals of all of them read
// together.
QStringList contactRowLines(const QList<Contact> &contacts, const QList<int> &rows)
{
    // One line comes back for each asked row, in the asked order. With 3 contacts and rows 0, 5, 2
    // the ids of rows 0 and 2 are queried, and the result is their two lines with an empty one
    // between them.
    QList<qint64> ids;
    for (const int row : rows) {
        if (row >= 0 && row < contacts.size())
            ids.append(contacts.at(row).group().cmgid.value_or(0));
    }
    const QHash<qint64, ContactStatistics> statistics = CashManager::instance().queryContactStatisticsOf(ids);
    QStringList lines;
    for (const int row : rows) {
        if (row < 0 || row >= contacts.size()) {
            lines.append(QString());
            continue;
        }
        const Contact &contact = contacts.at(row);
        // A contact the query returned nothing for gets default statistics here.
        lines.append(contactRowLine(statistics.value(contact.group().cmgid.value_or(0)), contact.remark()));
    }
    return lines;
}

// Lets go of a task whose result nobody waits for. QCoro starts a task when it is called and keeps
// it running without its Task object, so the work goes on to its end.
void runLogged(QCoro::Task<bool> task)
{
    Q_UNUSED(task);
}

} // namespace

// Joins a part for each amount that counts, and falls back to the remark only when there is none.
// The two loan amounts must be positive, whereas payout and income are tested by size alone: with
// loanIn 120, loanOut -5, payout -30 and income 0 the line has two parts, for loanIn and payout.
QString contactRowLine(const ContactStatistics &statistics, const QString &remark)
{
    QStringList parts;
    const auto money = [](const QString &source, double amount) {
        // The text is translated with its %s still in place, since that is the key looked up; the
        // amount goes in afterwards.
        return translate(source).replace(QStringLiteral("%s"), NumExtension::numCurrencyWithCode(amount));
    };
    if (statistics.loanIn > 0 && std::abs(statistics.loanIn) > kRowLineZero)
        parts.append(money(QStringLiteral("应付 %s"), statistics.loanIn));
    if (statistics.loanOut > 0 && std::abs(statistics.loanOut) > kRowLineZero)
        parts.append(money(QStringLiteral("应收 %s"), statistics.loanOut));
    if (std::abs(statistics.payout) > kRowLineZero)
        parts.append(money(QStringLiteral("往来支出 %s"), statistics.payout));
    if (std::abs(statistics.income) > kRowLineZero)
        parts.append(money(QStringLiteral("往来收入 %s"), statistics.income));
    if (parts.isEmpty())
        return remark;
    return parts.join(QStringLiteral("  "));
}

GroupAzRow GroupManagerParts::groupRow(const CommonGroupBean &group, const QString &letter)
{
    GroupAzRow row;
    // A group without an id gets row id 0. The disc colour below is chosen by this id, so a new
    // name or letter does not enter into it.
    row.id = group.cmgid.value_or(0);
    row.letter = letter;
    row.title = group.name;
    row.icon = group.icon;
    row.discColor = ColorPalette::staticColorWithId(row.id);
    return row;
}

// The order is a contract with the onAction handlers: they get the position in this list, take 0
// as archive or restore, and treat any other as delete.
QList<GroupAzAction> GroupManagerParts::archiveActions(bool archived)
{
    return {{archived ? AppIcon::restore : AppIcon::libraryBooks, QColor(0xFF2196F3),
             translate(archived ? QStringLiteral("取消归档") : QStringLiteral("归档"))},
            {AppIcon::deleteIcon, QColor(0xFFF44336), translate(QStringLiteral("删除"))}};
}

QWidget *GroupManagerParts::archiveLink(const QString &text, std::function<void()> onTap)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(12);
    f.setUnderline(true);
    label->setFont(f);
    return new ZyTextButton(label, std::move(onTap));
}

QWidget *GroupManagerParts::emptyBox(const QString &title, const QString &addText, const QString &addName,
                                     std::function<void()> onAdd, QWidget **card)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    EmptyView::Options options;
    options.title = title;
    options.bottom = new ZyTextButton(new QLabel(addText), std::move(onAdd));
    options.bottom->setObjectName(addName);
    auto *made = new ZyCard(new EmptyView(options));
    column->addWidget(made);
    // The stretch takes the spare height, which keeps the card at its own height at the top.
    column->addStretch(1);
    if (card)
        *card = made;
    return box;
}

void GroupManagerParts::scaffold(QWidget *page, QWidget *body, const AdaptiveScaffoldOptions &options)
{
    // Becomes the layout of the page itself, so this must be called once, on a page that has no
    // layout yet.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(body, options));
}

void GroupManagerParts::followGroups(QWidget *page, std::function<void()> rebuild)
{
    // The page is passed as the listener's owner, which ties the callback to its life; callers can
    // therefore capture a plain this.
    CommonGroupManager::instance().observableGroups().listen(
        page, [rebuild = std::move(rebuild)](const auto &) { rebuild(); });
}

// Builds the widgets but asks for no rows: archivedRows is pure virtual and cannot be reached
// while the base class is being constructed. The derived constructor calls follow for that.
ArchivedGroupPage::ArchivedGroupPage(const Frame &frame, QWidget *parent)
    : QWidget(parent)
{
    QPointer<ArchivedGroupPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int side = frame.isDialog ? 8 : 0;
    column->setContentsMargins(side, 0, side, 8);
    TipViewOptions tip;
    tip.dismissKey = frame.tipKey;
    column->addWidget(new TipView(frame.tip, tip));
    list_ = new GroupAzList;
    list_->setObjectName(frame.listName);
    list_->setActions(GroupManagerParts::archiveActions(true));
    list_->onAction = [self](int row, int action) {
        if (!self || row < 0 || row >= self->list_->rows().size())
            return;
        // The id is taken now because the row number may point to another row, or to none, once
        // the timer fires.
        const qint64 id = self->list_->rows().at(row).id;
        // After the press was handled: the list is rebuilt by the outcome.
        QTimer::singleShot(0, self, [self, id, action] {
            if (!self)
                return;
            PressFeedback::playClickSound();
            if (action == 0)
                self->restore(id);
            else
                self->remove(id);
        });
    };
    column->addWidget(list_, 1);
    empty_ = new ZyCard(new EmptyView(EmptyView::Options {}));
    column->addWidget(empty_);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = frame.isDialog;
    PageKit::TextLook title = PageKit::look(PageKit::TextRole::BarTitle);
    title.format = Qt::AutoText;
    scaffold.title = PageKit::text(frame.title, title);
    // A given onBack replaces the closing of the dialog; it does not run in addition to it.
    scaffold.onBack = [self, onBack = frame.onBack] {
        if (onBack)
            onBack();
        else if (self)
            closeZyDialog(self);
    };
    GroupManagerParts::scaffold(this, body, scaffold);
}

// Listens first and then fills the list once by hand, so the page has rows before the first change
// comes. It ends in the derived archivedRows, hence the call from the derived constructor, after
// its members and callbacks are in place.
void ArchivedGroupPage::follow()
{
    GroupManagerParts::followGroups(this, [this] { rebuild(); });
    rebuild();
}

void ArchivedGroupPage::rebuild()
{
    const QList<GroupAzRow> rows = archivedRows();
    list_->setRows(rows, false);
    // Exactly one of the two is visible, the list or the card.
    list_->setVisible(!rows.isEmpty());
    empty_->setVisible(rows.isEmpty());
}

ContactManagerPage::ContactManagerPage(bool embedded, std::optional<int> level, std::optional<bool> isDialog,
                                       std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , embedded_(embedded)
    , level_(level)
    , isDialog_(isDialog)
    , onBack_(std::move(onBack))
{
    setObjectName(QStringLiteral("ContactManagerPage"));
    QPointer<ContactManagerPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // An unset isDialog counts as a dialog for the margins, while the scaffold further down
    // receives the unset value itself.
    const int side = isDialog_.value_or(true) ? 8 : 0;
    column->setContentsMargins(side, 0, side, 8);
    column->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("loan_contact_manager");
    column->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可删除、归档")), tip));

    stack_ = new QStackedWidget;
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("ContactManagerList"));
    list_->setActions(GroupManagerParts::archiveActions(false));
    // The list asks for second lines by row number, so they are read from contacts_ at the time of
    // asking and not stored with the rows.
    list_->subtitlesOf = [self](const QList<int> &rows) {
        return self ? contactRowLines(self->contacts_, rows) : QStringList();
    };
    list_->onTap = [self](int row) {
        if (self && row >= 0 && row < self->contacts_.size())
            self->openContact(self->contacts_.at(row));
    };
    list_->onAction = [self](int row, int action) {
        if (!self || row < 0 || row >= self->contacts_.size())
            return;
        // A copy, since a rebuild before the timer fires replaces contacts_ and would leave a
        // reference dangling.
        const Contact contact = self->contacts_.at(row);
        // After the press was handled: the list is rebuilt by the outcome.
        QTimer::singleShot(0, self, [self, contact, action] {
            if (self)
                runLogged(action == 0 ? self->archive(contact) : self->remove(contact));
        });
    };
    stack_->addWidget(list_);

    // The second page of the stack: index 0 is the list, 1 the empty box. isEmptyShown and rebuild
    // rely on this order.
    stack_->addWidget(GroupManagerParts::emptyBox(
        translate(QStringLiteral("没有找到联系人")), translate(QStringLiteral("添加联系人")),
        QStringLiteral("ContactManagerAdd"),
        [self] {
            if (self) {
                QCoro::Task<> adding = self->addContact();
                Q_UNUSED(adding);
            }
        },
        &empty_));
    column->addWidget(stack_, 1);
    archiveLink_ = GroupManagerParts::archiveLink(translate(QStringLiteral("查看已归档的联系人 >")), [self] {
        if (self) {
            QCoro::Task<> opening = self->openArchived();
            Q_UNUSED(opening);
        }
    });
    archiveLink_->setObjectName(QStringLiteral("ContactManagerArchived"));
    column->addWidget(archiveLink_, 0, Qt::AlignHCenter);

    ZyIconButton::Options addOptions;
    addOptions.key = QStringLiteral("ContactManagerAddAction");
    auto *add = new ZyIconButton(AppIcon::add, [self] {
        if (self) {
            QCoro::Task<> adding = self->addContact();
            Q_UNUSED(adding);
        }
    }, addOptions);
    add->setAccessibleName(translate(QStringLiteral("添加联系人")));
    ZyIconButton::Options searchOptions;
    searchOptions.key = QStringLiteral("ContactManagerSearch");
    auto *search = new ZyIconButton(AppIcon::search, [self] {
        if (self)
            self->searchBills();
    }, searchOptions);
    search->setAccessibleName(translate(QStringLiteral("搜索")));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog_;
    scaffold.title = PageKit::text(translate(QStringLiteral("联系人")), PageKit::TextRole::BarTitle);
    scaffold.actions = {add, search};
    scaffold.showBack = !embedded_;
    scaffold.onBack = [self] {
        if (self)
            self->close();
    };
    GroupManagerParts::scaffold(this, body, scaffold);

    GroupManagerParts::followGroups(this, [this] { rebuild(); });
    // Any change of the bills sets off one rebuild of the rows' totals,
    // 500 ms after the last change of a burst.
    BillsStreamQuery signal;
    // The bills themselves are not used, only the news that something changed, so one bill is
    // enough to ask for.
    signal.limit = 1;
    signal.loadAll = false;
    billSignal_ = std::make_unique<QuerySubscription>();
    billSignal_->follow(BillController::instance().queryBillsAsStream(signal), [self](const auto &) {
        if (!self)
            return;
        // The first delivery is the answer to subscribing and not a change. It only clears the
        // flag, and the later ones pass.
        if (std::exchange(self->firstBillSignal_, false))
            return;
        // Each call under the same key starts the wait again: changes at 0, 200 and 400 ms give
        // one refresh at about 900 ms.
        KeyedTimers::debounce(QString::fromLatin1(kDebounceKey), std::chrono::milliseconds(kDebounceMs), [self] {
            if (!self)
                return;
            ++self->rebuilds_;
            self->list_->refreshSubtitles();
        });
    });
    rebuild();
}

// Drops a refresh that is still waiting. The destructor also has to be defined here, where
// QuerySubscription is a complete type, for the unique_ptr to delete it.
ContactManagerPage::~ContactManagerPage()
{
    KeyedTimers::cancel(QString::fromLatin1(kDebounceKey));
}

bool ContactManagerPage::isEmptyShown() const
{
    return stack_->currentIndex() == 1;
}

// Sorts pairs of letter and position instead of whole contacts, then copies the contacts in that
// order. If the contacts at 0 and 1 have the letters B and A, the pairs (B, 0), (A, 1) become (A,
// 1), (B, 0), and contacts_ starts with the contact from position 1.
void ContactManagerPage::rebuild()
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    const QList<Contact> active = manager.activeContacts();
    // Each name's letter is worked out once, not at every comparison.
    QList<std::pair<QString, qsizetype>> order;
    order.reserve(active.size());
    for (qsizetype i = 0; i < active.size(); ++i)
        order.append({active.at(i).letter(), i});
    sortByIndexLetter(order, [](const std::pair<QString, qsizetype> &entry) { return entry.first; });
    contacts_.clear();
    QList<GroupAzRow> rows;
    rows.reserve(active.size());
    for (const auto &[letter, index] : std::as_const(order)) {
        contacts_.append(active.at(index));
        rows.append(GroupManagerParts::groupRow(active.at(index).group(), letter));
    }
    // Comes after contacts_ is complete, so that second lines the list asks for match the new rows
    // and not the old order.
    list_->setRows(rows);
    stack_->setCurrentIndex(contacts_.isEmpty() ? 1 : 0);
    archiveLink_->setVisible(!manager.archivedContacts().isEmpty());
}

void ContactManagerPage::openContact(const Contact &contact)
{
    QPointer<ContactManagerPage> self(this);
    const qint64 id = contact.group().cmgid.value_or(0);
    ResponsivePushOptions<bool> options;
    // The contact is captured by value: the argument can be an element of contacts_, which the
    // next rebuild replaces while the page is still open.
    options.fallback = [self, contact]() -> QCoro::Task<std::optional<bool>> {
        if (self)
            co_await ContactPage::show(self, contact);
        co_return std::nullopt;
    };
    QCoro::Task<std::optional<bool>> opening = ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [self, contact, id](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            auto onBack = [self, id, close] {
                // Clears the record only if it is still this contact's. If 7 was opened and then
                // 9, going back from 7 must leave 9 recorded, or afterRemoval could no longer
                // close the page of 9.
                if (self && self->openId_ == id) {
                    self->openId_.reset();
                    self->openCloser_ = {};
                }
                if (close)
                    close();
            };
            if (self) {
                // Remembers what is open and how to close it, for afterRemoval. The fallback above
                // leaves both unset.
                self->openId_ = id;
                self->openCloser_ = close;
            }
            auto *page = new ContactPage(contact, level, isDialog, onBack);
            page->setObjectName(QStringLiteral("ContactPage_%1").arg(id));
            return page;
        },
        options);
    Q_UNUSED(opening);
}

// Closes the open page of a contact that was just archived or deleted. With no page open openId_
// is empty, which equals no id, so the call does nothing.
void ContactManagerPage::afterRemoval(qint64 id)
{
    if (openId_ != id)
        return;
    // Both fields are emptied before the closer runs, so code reached from the closing finds no
    // page recorded as open.
    std::function<void()> close = std::exchange(openCloser_, {});
    openId_.reset();
    if (close)
        close();
}

// Contains no wait, so it is finished when the call returns and needs no QPointer. A refusal by
// the manager leaves the open page alone.
QCoro::Task<bool> ContactManagerPage::archive(Contact contact)
{
    const qint64 id = contact.group().cmgid.value_or(0);
    const bool done = CommonGroupManager::instance().archiveGroup(contact.group());
    if (done)
        afterRemoval(id);
    co_return done;
}

QCoro::Task<bool> ContactManagerPage::remove(Contact contact)
{
    QPointer<ContactManagerPage> self(this);
    const qint64 id = contact.group().cmgid.value_or(0);
    // This page may be deleted during the wait, so its fields are touched only after the check
    // below; the outcome is returned either way. The contact is a by-value parameter, which keeps
    // it alive in the coroutine.
    const bool done = co_await CommonGroupManager::instance().deleteContact(contact);
    if (self && done)
        self->afterRemoval(id);
    co_return done;
}

void ContactManagerPage::close()
{
    if (onBack_)
        onBack_();
    else
        closeZyDialog(this);
}

QCoro::Task<> ContactManagerPage::addContact()
{
    QPointer<ContactManagerPage> self(this);
    const std::optional<Contact> added = co_await ContactEditSheet::show(this);
    // Without onAdded_ there is nothing more to do: the new contact reaches the list through the
    // listener on the groups.
    if (!self || !added || !self->onAdded_)
        co_return;
    // A copy: closing may delete this page.
    const std::function<void(const Contact &)> onAdded = self->onAdded_;
    // The manager closes before the choice is handed over, and from here on only locals are used.
    self->close();
    onAdded(*added);
}

void ContactManagerPage::searchBills()
{
    BillQueryFilter filter;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    // The ids come from the manager and not from the rows, and archived contacts are left out of
    // the search.
    for (const Contact &contact : CommonGroupManager::instance().activeContacts())
        filter.contactIds.append(contact.group().cmgid.value_or(0));
    HomeShellController::StatisticsRequest request;
    request.focusSearchBar = true;
    HomeShellController::openStatisticsWithBillQuery(filter, request);
}

QCoro::Task<> ContactManagerPage::openArchived()
{
    QPointer<ContactManagerPage> self(this);
    ResponsivePushOptions<bool> options;
    options.fallback = [self]() -> QCoro::Task<std::optional<bool>> {
        if (self)
            co_await ArchivedContactPage::show(self);
        co_return std::nullopt;
    };
    // Waits for the opening, unlike openContact, which keeps options and the builder alive for as
    // long as they can be needed.
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            return new ArchivedContactPage(level, isDialog, close);
        },
        options);
}

QCoro::Task<> ContactManagerPage::show(QWidget *context, std::function<void(const Contact &)> onAdded)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    auto *page = new ContactManagerPage(false);
    // Set before the dialog appears, so it is in place for the first contact added. An empty
    // function leaves the manager as a plain list.
    page->setOnAdded(std::move(onAdded));
    co_await showZyDialog(context, page, options);
}

ArchivedContactPage::ArchivedContactPage(std::optional<int> level, std::optional<bool> isDialog,
                                         std::function<void()> onBack, QWidget *parent)
    : ArchivedGroupPage({QStringLiteral("_archived_gold_page"), translate(QStringLiteral("列表项侧滑可取消归档、删除")),
                         translate(QStringLiteral("查看已归档的联系人")), QStringLiteral("ArchivedContactList"),
                         isDialog.value_or(true), std::move(onBack)},
                        parent)
{
    Q_UNUSED(level);
    setObjectName(QStringLiteral("ArchivedContactPage"));
    QPointer<ArchivedContactPage> self(this);
    // Must be installed before follow, which fills the list for the first time.
    list()->subtitlesOf = [self](const QList<int> &rows) {
        return self ? contactRowLines(self->contacts_, rows) : QStringList();
    };
    follow();
}

ArchivedContactPage::~ArchivedContactPage() = default;

// Refreshes contacts_ along with the rows, in the manager's order, so that row numbers and
// contactOf refer to what the list shows.
QList<GroupAzRow> ArchivedContactPage::archivedRows()
{
    contacts_ = CommonGroupManager::instance().archivedContacts();
    QList<GroupAzRow> rows;
    for (const Contact &contact : std::as_const(contacts_))
        rows.append(contactRow(contact));
    return rows;
}

std::optional<Contact> ArchivedContactPage::contactOf(qint64 id) const
{
    for (const Contact &contact : contacts_) {
        // Compares an optional with a number, so a contact without an id matches nothing, not even
        // the 0 its row carries.
        if (contact.group().cmgid == id)
            return contact;
    }
    return std::nullopt;
}

void ArchivedContactPage::restore(qint64 id)
{
    // An id that is no longer among the archived contacts is passed over. The list is not touched
    // here; the change of the groups rebuilds it.
    if (const std::optional<Contact> contact = contactOf(id))
        CommonGroupManager::instance().unarchiveGroup(contact->group());
}

void ArchivedContactPage::remove(qint64 id)
{
    // The deletion runs on by itself, and the row goes when the groups report the change.
    if (const std::optional<Contact> contact = contactOf(id))
        runLogged(CommonGroupManager::instance().deleteContact(*contact));
}

QCoro::Task<> ArchivedContactPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new ArchivedContactPage(std::nullopt, true), options);
}

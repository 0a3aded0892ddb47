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

constexpr double kRowLineZero = 0.000001;

QLabel *titleLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(17);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

QWidget *archiveLinkButton(const QString &text, std::function<void()> onTap)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(12);
    f.setUnderline(true);
    label->setFont(f);
    auto *button = new ZyTextButton(label, std::move(onTap));
    return button;
}

GroupAzRow contactRow(const Contact &contact)
{
    GroupAzRow row;
    row.id = contact.group().cmgid.value_or(0);
    row.letter = contact.letter();
    row.title = contact.group().name;
    row.icon = contact.group().icon;
    row.discColor = ColorPalette::staticColorWithId(row.id);
    return row;
}

QList<GroupAzAction> archiveAndDelete(bool archived)
{
    return {{archived ? AppIcon::restore : AppIcon::libraryBooks, QColor(0xFF2196F3),
             translate(archived ? QStringLiteral("取消归档") : QStringLiteral("归档"))},
            {AppIcon::deleteIcon, QColor(0xFFF44336), translate(QStringLiteral("删除"))}};
}

void runLogged(QCoro::Task<bool> task)
{
    Q_UNUSED(task);
}

} // namespace

QString contactRowLine(const ContactStatistics &statistics, const QString &remark)
{
    QStringList parts;
    const auto money = [](const QString &source, double amount) {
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
    const int side = isDialog_.value_or(true) ? 8 : 0;
    column->setContentsMargins(side, 0, side, 8);
    column->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("loan_contact_manager");
    column->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可删除、归档")), tip));

    stack_ = new QStackedWidget;
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("ContactManagerList"));
    list_->setActions(archiveAndDelete(false));
    list_->subtitleOf = [self](int row) -> QString {
        if (!self || row < 0 || row >= self->contacts_.size())
            return {};
        const Contact &contact = self->contacts_.at(row);
        return contactRowLine(CashManager::instance().queryContactStatistics(contact.group().cmgid.value_or(0)),
                              contact.remark());
    };
    list_->onTap = [self](int row) {
        if (self && row >= 0 && row < self->contacts_.size())
            self->openContact(self->contacts_.at(row));
    };
    list_->onAction = [self](int row, int action) {
        if (!self || row < 0 || row >= self->contacts_.size())
            return;
        const Contact contact = self->contacts_.at(row);
        // After the press was handled: the list is rebuilt by the outcome.
        QTimer::singleShot(0, self, [self, contact, action] {
            if (self)
                runLogged(action == 0 ? self->archive(contact) : self->remove(contact));
        });
    };
    stack_->addWidget(list_);

    auto *emptyBox = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    EmptyView::Options emptyOptions;
    emptyOptions.title = translate(QStringLiteral("没有找到联系人"));
    emptyOptions.bottom = new ZyTextButton(new QLabel(translate(QStringLiteral("添加联系人"))), [self] {
        if (self) {
            QCoro::Task<> adding = self->addContact();
            Q_UNUSED(adding);
        }
    });
    emptyOptions.bottom->setObjectName(QStringLiteral("ContactManagerAdd"));
    empty_ = new ZyCard(new EmptyView(emptyOptions));
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    stack_->addWidget(emptyBox);
    column->addWidget(stack_, 1);
    archiveLink_ = archiveLinkButton(translate(QStringLiteral("查看已归档的联系人 >")), [self] {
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
    scaffold.title = titleLabel(translate(QStringLiteral("联系人")));
    scaffold.actions = {add, search};
    scaffold.showBack = !embedded_;
    scaffold.onBack = [self] {
        if (self && self->onBack_)
            self->onBack_();
        else if (self)
            closeZyDialog(self);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(body, scaffold));

    CommonGroupManager::instance().observableGroups().listen(this, [self](const auto &) {
        if (self)
            self->rebuild();
    });
    // Any change of the bills sets off one rebuild of the rows' totals,
    // 500 ms after the last change of a burst.
    BillsStreamQuery signal;
    signal.limit = 1;
    signal.loadAll = false;
    billSignal_ = std::make_unique<QuerySubscription>();
    billSignal_->follow(BillController::instance().queryBillsAsStream(signal), [self](const auto &) {
        if (!self)
            return;
        if (std::exchange(self->firstBillSignal_, false))
            return;
        KeyedTimers::debounce(QString::fromLatin1(kDebounceKey), std::chrono::milliseconds(kDebounceMs), [self] {
            if (!self)
                return;
            ++self->rebuilds_;
            self->list_->refreshSubtitles();
        });
    });
    rebuild();
}

ContactManagerPage::~ContactManagerPage()
{
    KeyedTimers::cancel(QString::fromLatin1(kDebounceKey));
}

bool ContactManagerPage::isEmptyShown() const
{
    return stack_->currentIndex() == 1;
}

void ContactManagerPage::rebuild()
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    contacts_ = manager.activeContacts();
    sortByIndexLetter(contacts_, [](const Contact &c) { return c.letter(); });
    QList<GroupAzRow> rows;
    rows.reserve(contacts_.size());
    for (const Contact &contact : std::as_const(contacts_))
        rows.append(contactRow(contact));
    list_->setRows(rows);
    stack_->setCurrentIndex(contacts_.isEmpty() ? 1 : 0);
    archiveLink_->setVisible(!manager.archivedContacts().isEmpty());
}

void ContactManagerPage::openContact(const Contact &contact)
{
    QPointer<ContactManagerPage> self(this);
    const qint64 id = contact.group().cmgid.value_or(0);
    ResponsivePushOptions<bool> options;
    options.fallback = [self, contact]() -> QCoro::Task<std::optional<bool>> {
        if (self)
            co_await ContactPage::show(self, contact);
        co_return std::nullopt;
    };
    QCoro::Task<std::optional<bool>> opening = ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [self, contact, id](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            auto onBack = [self, id, close] {
                if (self && self->openId_ == id) {
                    self->openId_.reset();
                    self->openCloser_ = {};
                }
                if (close)
                    close();
            };
            if (self) {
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

void ContactManagerPage::afterRemoval(qint64 id)
{
    if (openId_ != id)
        return;
    std::function<void()> close = std::exchange(openCloser_, {});
    openId_.reset();
    if (close)
        close();
}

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
    const bool done = co_await CommonGroupManager::instance().deleteContact(contact);
    if (self && done)
        self->afterRemoval(id);
    co_return done;
}

QCoro::Task<> ContactManagerPage::addContact()
{
    co_await ContactEditSheet::show(this);
}

void ContactManagerPage::searchBills()
{
    BillQueryFilter filter;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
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
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [](int level, bool isDialog, std::function<void()> close) -> QWidget * {
            return new ArchivedContactPage(level, isDialog, close);
        },
        options);
}

QCoro::Task<> ContactManagerPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new ContactManagerPage(false), options);
}

ArchivedContactPage::ArchivedContactPage(std::optional<int> level, std::optional<bool> isDialog,
                                         std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(level);
    setObjectName(QStringLiteral("ArchivedContactPage"));
    QPointer<ArchivedContactPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int side = isDialog.value_or(true) ? 8 : 0;
    column->setContentsMargins(side, 0, side, 8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("_archived_gold_page");
    column->addWidget(new TipView(translate(QStringLiteral("列表项侧滑可取消归档、删除")), tip));
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("ArchivedContactList"));
    list_->setActions(archiveAndDelete(true));
    list_->subtitleOf = [self](int row) -> QString {
        if (!self || row < 0 || row >= self->contacts_.size())
            return {};
        const Contact &contact = self->contacts_.at(row);
        return contactRowLine(CashManager::instance().queryContactStatistics(contact.group().cmgid.value_or(0)),
                              contact.remark());
    };
    list_->onAction = [self](int row, int action) {
        if (!self || row < 0 || row >= self->contacts_.size())
            return;
        const Contact contact = self->contacts_.at(row);
        QTimer::singleShot(0, self, [contact, action] {
            PressFeedback::playClickSound();
            if (action == 0) {
                CommonGroupManager::instance().unarchiveGroup(contact.group());
                return;
            }
            runLogged(CommonGroupManager::instance().deleteContact(contact));
        });
    };
    column->addWidget(list_, 1);
    EmptyView::Options emptyOptions;
    empty_ = new ZyCard(new EmptyView(emptyOptions));
    column->addWidget(empty_);
    column->addStretch(0);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.title = titleLabel(translate(QStringLiteral("查看已归档的联系人")));
    scaffold.onBack = [self, onBack] {
        if (onBack)
            onBack();
        else if (self)
            closeZyDialog(self);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(body, scaffold));
    CommonGroupManager::instance().observableGroups().listen(this, [self](const auto &) {
        if (self)
            self->rebuild();
    });
    rebuild();
}

ArchivedContactPage::~ArchivedContactPage() = default;

void ArchivedContactPage::rebuild()
{
    contacts_ = CommonGroupManager::instance().archivedContacts();
    QList<GroupAzRow> rows;
    for (const Contact &contact : std::as_const(contacts_))
        rows.append(contactRow(contact));
    list_->setRows(rows, false);
    list_->setVisible(!contacts_.isEmpty());
    empty_->setVisible(contacts_.isEmpty());
}

QCoro::Task<> ArchivedContactPage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new ArchivedContactPage(std::nullopt, true), options);
}

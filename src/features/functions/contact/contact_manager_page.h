#pragma once

#include "core/beans/contact.h"
#include "core/managers/cash_statistics.h"
#include "widgets/sheet/group_az_list.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QuerySubscription;
struct AdaptiveScaffoldOptions;

// What the contact and merchant managers share: the page title, a row of a
// contact or merchant, the archive (or restore) and delete actions, and the
// underlined link to the archived ones.
namespace GroupManagerParts {
GroupAzRow groupRow(const CommonGroupBean &group, const QString &letter);
QList<GroupAzAction> archiveActions(bool archived);
QWidget *archiveLink(const QString &text, std::function<void()> onTap);
// What stands for an empty list: `title` on a card, with the text button
// `addText` (named `addName`) running `onAdd`, the spare height below; the
// card comes back in `card` when asked.
QWidget *emptyBox(const QString &title, const QString &addText, const QString &addName, std::function<void()> onAdd,
                  QWidget **card = nullptr);
// `body` under the title bar of `options`, filling `page`.
void scaffold(QWidget *page, QWidget *body, const AdaptiveScaffoldOptions &options);
// Runs `rebuild` after every change of the groups while `page` lives.
void followGroups(QWidget *page, std::function<void()> rebuild);
} // namespace GroupManagerParts

// The frame of the archived contacts and merchants pages: a tip, the list,
// whose first row action restores the row and the second deletes it, an
// empty card when nothing is archived, and the title bar with the way
// back. The page shows its rows again after every change of the groups.
class ArchivedGroupPage : public QWidget
{
    Q_OBJECT
public:
    struct Frame
    {
        QString tipKey;
        QString tip;
        QString title;
        QString listName;
        bool isDialog = true;
        std::function<void()> onBack;
    };

    GroupAzList *list() const { return list_; }

protected:
    ArchivedGroupPage(const Frame &frame, QWidget *parent);
    // Shows the rows now and after every change of the groups; called last
    // by the page's constructor.
    void follow();
    virtual QList<GroupAzRow> archivedRows() = 0;
    // The row's contact or merchant by its id.
    virtual void restore(qint64 id) = 0;
    virtual void remove(qint64 id) = 0;

private:
    void rebuild();

    GroupAzList *list_ = nullptr;
    QWidget *empty_ = nullptr;
};

// The second line of a contact's row: what is owed either way and the bill
// totals with the contact, else the remark.
QString contactRowLine(const ContactStatistics &statistics, const QString &remark);

// Every active contact by letter, each row with its money totals; from here
// contacts are added, opened, archived and deleted, and the archived ones
// reached.
class ContactManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kDebounceKey = "contact_manager";
    static constexpr int kDebounceMs = 500;

    explicit ContactManagerPage(bool embedded = false, std::optional<int> level = std::nullopt,
                                std::optional<bool> isDialog = std::nullopt, std::function<void()> onBack = {},
                                QWidget *parent = nullptr);
    ~ContactManagerPage() override;

    // `onAdded`: the manager was opened to choose a contact, so one added
    // here is the choice: the manager closes and hands it over.
    static QCoro::Task<> show(QWidget *context, std::function<void(const Contact &)> onAdded = {});
    void setOnAdded(std::function<void(const Contact &)> onAdded) { onAdded_ = std::move(onAdded); }

    const QList<Contact> &contacts() const { return contacts_; }
    GroupAzList *list() const { return list_; }
    bool isEmptyShown() const;
    QWidget *archiveButton() const { return archiveLink_; }
    // How often the rows' totals were rebuilt after bill changes.
    int totalsRebuilds() const { return rebuilds_; }
    std::optional<qint64> openContactId() const { return openId_; }

    void openContact(const Contact &contact);
    QCoro::Task<bool> archive(Contact contact);
    QCoro::Task<bool> remove(Contact contact);
    QCoro::Task<> addContact();
    void searchBills();
    QCoro::Task<> openArchived();

private:
    void rebuild();
    void afterRemoval(qint64 id);
    void close();

    bool embedded_;
    std::optional<int> level_;
    std::optional<bool> isDialog_;
    std::function<void()> onBack_;
    std::function<void(const Contact &)> onAdded_;
    QList<Contact> contacts_;
    QStackedWidget *stack_ = nullptr;
    GroupAzList *list_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *archiveLink_ = nullptr;
    std::unique_ptr<QuerySubscription> billSignal_;
    std::optional<qint64> openId_;
    std::function<void()> openCloser_;
    int rebuilds_ = 0;
    bool firstBillSignal_ = true;
};

// The archived contacts: restored or deleted from their rows.
class ArchivedContactPage : public ArchivedGroupPage
{
    Q_OBJECT
public:
    explicit ArchivedContactPage(std::optional<int> level = std::nullopt, std::optional<bool> isDialog = std::nullopt,
                                 std::function<void()> onBack = {}, QWidget *parent = nullptr);
    ~ArchivedContactPage() override;
    static QCoro::Task<> show(QWidget *context);

    const QList<Contact> &contacts() const { return contacts_; }

private:
    QList<GroupAzRow> archivedRows() override;
    void restore(qint64 id) override;
    void remove(qint64 id) override;
    std::optional<Contact> contactOf(qint64 id) const;

    QList<Contact> contacts_;
};

#pragma once

#include "core/beans/contact.h"
#include "core/managers/cash_statistics.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class GroupAzList;
class QStackedWidget;
class QuerySubscription;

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

    static QCoro::Task<> show(QWidget *context);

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

    bool embedded_;
    std::optional<int> level_;
    std::optional<bool> isDialog_;
    std::function<void()> onBack_;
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
class ArchivedContactPage : public QWidget
{
    Q_OBJECT
public:
    explicit ArchivedContactPage(std::optional<int> level = std::nullopt, std::optional<bool> isDialog = std::nullopt,
                                 std::function<void()> onBack = {}, QWidget *parent = nullptr);
    ~ArchivedContactPage() override;
    static QCoro::Task<> show(QWidget *context);

    GroupAzList *list() const { return list_; }
    const QList<Contact> &contacts() const { return contacts_; }

private:
    void rebuild();

    QList<Contact> contacts_;
    GroupAzList *list_ = nullptr;
    QWidget *empty_ = nullptr;
};

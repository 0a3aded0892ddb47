#pragma once

#include "core/db/beans/common_group_bean.h"
#include "features/functions/contact/contact_manager_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class TipView;

// The merchants, in the user's own order (dragged into place) or by letter,
// with the archived ones a link away; here merchants are added, reordered,
// archived, restored and deleted, and a tap opens a merchant's page.
class MerchantManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kViewModeKey = "kv_merchant_view_mode";

    explicit MerchantManagerPage(bool embedded = false, QWidget *parent = nullptr);
    ~MerchantManagerPage() override;

    static QCoro::Task<> show(QWidget *context);

    bool isListMode() const { return listMode_; }
    void setListMode(bool listMode);
    // The merchants as the list shows them now.
    const QList<CommonGroupBean> &shown() const { return shown_; }
    GroupAzList *list() const { return list_; }
    bool isEmptyShown() const;
    QWidget *archiveLink() const { return archiveLink_; }
    QString tipText() const;

    void reorder(int from, int to);
    void openMerchant(const CommonGroupBean &merchant);
    QCoro::Task<bool> archive(CommonGroupBean merchant);
    QCoro::Task<bool> remove(CommonGroupBean merchant);
    QCoro::Task<> addMerchant();
    QCoro::Task<> openArchived();

private:
    void rebuild();
    void openViewMenu();

    bool embedded_;
    bool listMode_ = false;
    QList<CommonGroupBean> shown_;
    QStackedWidget *stack_ = nullptr;
    GroupAzList *list_ = nullptr;
    QWidget *archiveLink_ = nullptr;
    QWidget *menuButton_ = nullptr;
    QWidget *tipHolder_ = nullptr;
};

// The archived merchants: restored or deleted from their rows.
class ArchivedMerchantPage : public ArchivedGroupPage
{
    Q_OBJECT
public:
    explicit ArchivedMerchantPage(bool isDialog, std::function<void()> onBack = {}, QWidget *parent = nullptr);
    const QList<CommonGroupBean> &merchants() const { return merchants_; }

private:
    QList<GroupAzRow> archivedRows() override;
    void restore(qint64 id) override;
    void remove(qint64 id) override;
    std::optional<CommonGroupBean> merchantOf(qint64 id) const;

    QList<CommonGroupBean> merchants_;
};

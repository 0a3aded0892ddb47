#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MyListTile;
class QVBoxLayout;
class ZyCupertinoSwitch;
struct SQLIncomeBean;
template<class T> class WatchedQuery;

// The settings of the all-books view (book id 0): whether it is offered,
// its cover and text colour, kept in the profile's extra settings until
// saved, and its home layout, which its editor stores at once.
class AllBookSettingPage : public QWidget
{
    Q_OBJECT
public:
    // `close` leaves the page the way it was opened; without one it leaves
    // its dialog or its route.
    explicit AllBookSettingPage(std::function<void()> close = {}, bool isDialog = true, QWidget *parent = nullptr);
    ~AllBookSettingPage() override;

    // The page in a dialog without header that a click beside it leaves open.
    static QCoro::Task<> show(QWidget *context);
    // As a page of the responsive layout around `context`, else as `show`.
    static QCoro::Task<> pushOrShow(QWidget *context);

    bool entryOn() const { return entryOn_; }
    void setEntryOn(bool on);
    const BillBookBean &book() const { return book_.get(); }
    bool changed() const;
    // A picture the user picked on this page: the only file its save reads,
    // uploads, copies or deletes.
    void setPickedCover(const QString &path);
    // A cover that was not picked here (a web picture's address, say): the
    // save keeps it only as an https address, and never reads it as a file.
    void setCoverReference(const QString &reference);
    void resetCover();
    void setForeColor(std::optional<QColor> color);

    QCoro::Task<bool> onSaveBtn();
    QCoro::Task<> saveAndClose();
    QCoro::Task<> onBack();
    QCoro::Task<> onCoverTap();
    QCoro::Task<> onColorTap();
    QCoro::Task<> onLayoutTap();

    ZyCupertinoSwitch *entrySwitch() const { return switch_; }
    // A row by its untranslated title; none when not shown.
    MyListTile *row(const QString &title) const;
    QWidget *preview() const { return preview_; }
    QWidget *saveAction() const { return saveAction_; }
    // The preview's figures over every book.
    qint64 count() const { return count_; }
    double income() const { return income_; }
    double payout() const { return payout_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void closePage();
    // The stored picture value a new cover becomes; none to store no
    // picture, an error text when it cannot be stored.
    QCoro::Task<std::optional<std::optional<QString>>> newCoverValue(std::optional<QString> cover);

    std::function<void()> close_;
    bool isDialog_ = true;
    bool entryOn_ = true;
    bool busy_ = false;
    Observable<BillBookBean> book_;
    std::optional<QString> pickedCover_;
    qint64 count_ = 0;
    double income_ = 0;
    double payout_ = 0;
    std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> totals_;

    QVBoxLayout *content_ = nullptr;
    ZyCupertinoSwitch *switch_ = nullptr;
    QWidget *preview_ = nullptr;
    QWidget *saveAction_ = nullptr;
    QList<MyListTile *> rows_;
};

#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class MyListTile;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ZyCupertinoSwitch;

// Where the book edit page leads outside the books feature. The home layout
// editor installs itself here; until then "自定义布局" logs and says it is
// not available.
struct BookEditHooks
{
    // Opens the home layout editor of book `bid`, which stores the layout.
    std::function<QCoro::Task<>(QWidget *context, qint64 bid)> openHomeEditor;
};
BookEditHooks &bookEditHooks();

// Creates a personal book or edits one: name, cover, theme colour, AA mode,
// month start day, home layout and linked bill types on a working copy that
// only the save stores; for an existing book also its bills (view, move,
// delete all), the AA settlement, archiving and deleting.
class BookEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit BookEditPage(std::optional<BillBookBean> book, std::function<void()> close = {},
                          QWidget *parent = nullptr);
    ~BookEditPage() override;

    // The page inside a dialog without header; completes with none once it
    // closes.
    static QCoro::Task<std::optional<BillBookBean>> show(std::optional<BillBookBean> book, QWidget *context);

    bool isModify() const;
    bool changed() const;
    Observable<BillBookBean> &edited() { return edited_; }
    const std::optional<BillBookBean> &opening() const { return opening_; }
    QString title() const;

    QLineEdit *nameField() const { return name_; }
    ZyCupertinoSwitch *aaSwitch() const { return aa_; }
    QWidget *saveAction() const { return saveAction_; }
    QWidget *bottomBar() const { return bottom_; }
    QWidget *coverButton() const { return cover_; }
    // A row by its untranslated title; none when not shown.
    MyListTile *row(const QString &title) const;
    QWidget *archiveButton() const { return archive_; }
    QWidget *deleteButton() const { return delete_; }

    // A picture the user picked in this edit; the only local file the save
    // reads, uploads and deletes.
    void setPickedCover(const QString &path);
    void setAA(bool on);

    QCoro::Task<bool> onSave();
    QCoro::Task<> saveAndClose();
    QCoro::Task<> maybeConfirmDismissBeforePop();
    QCoro::Task<> onImageTap();
    QCoro::Task<> onColorTap();
    QCoro::Task<> onStartDayTap();
    QCoro::Task<> onLayoutTap();
    QCoro::Task<> onTypesTap();
    void onViewBills();
    QCoro::Task<> onMoveBills();
    QCoro::Task<> onDeleteBills();
    QCoro::Task<> onChangeBookDel(std::optional<qint64> del);
    QCoro::Task<> onDelete();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void updateSaveControls();
    void closeAfterDone();
    void editBook(const std::function<void(BillBookBean &)> &change);

    std::optional<BillBookBean> opening_;
    Observable<BillBookBean> edited_;
    std::function<void()> close_;
    std::optional<QString> pickedCover_;
    bool busy_ = false;
    bool rebuildQueued_ = false;

    QVBoxLayout *content_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLineEdit *name_ = nullptr;
    ZyCupertinoSwitch *aa_ = nullptr;
    QWidget *saveAction_ = nullptr;
    QWidget *bottom_ = nullptr;
    QWidget *cover_ = nullptr;
    QWidget *archive_ = nullptr;
    QWidget *delete_ = nullptr;
    QList<MyListTile *> rows_;
};

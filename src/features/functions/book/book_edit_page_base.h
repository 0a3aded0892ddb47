#pragma once

#include "common/observable.h"
#include "common/queued_once.h"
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

// What the personal and the shared book edit pages share: the working copy
// that only the save stores, the title bar with its save action, the
// scrolled column each rebuild fills again, the name field and its row, the
// bottom save bar, and the theme colour and month start day pickers. Each
// page says what it shows, what counts as changed and how it saves.
class BookEditPageBase : public QWidget
{
    Q_OBJECT
public:
    ~BookEditPageBase() override;

    bool isModify() const;
    virtual bool changed() const = 0;
    virtual QString title() const = 0;
    Observable<BillBookBean> &edited() { return edited_; }
    const std::optional<BillBookBean> &opening() const { return opening_; }

    QLineEdit *nameField() const { return name_; }
    ZyCupertinoSwitch *aaSwitch() const { return aa_; }
    QWidget *saveAction() const { return saveAction_; }
    QWidget *bottomBar() const { return bottom_; }
    QWidget *coverButton() const { return cover_; }
    // A row by its untranslated title; none when not shown.
    MyListTile *row(const QString &title) const;

    // A picture the user picked in this edit; the only local file the save
    // reads, uploads and deletes.
    void setPickedCover(const QString &path);

    // One save at a time, and only with a name: the page then stores `book`,
    // the working copy with the field's name. True once it is stored.
    QCoro::Task<bool> onSave();
    QCoro::Task<> saveAndClose();
    virtual QCoro::Task<> maybeConfirmDismissBeforePop() = 0;
    QCoro::Task<> onColorTap();
    // Picks a cover picture, or clears the cover when the picker says so.
    QCoro::Task<> onImageTap();
    QCoro::Task<> onStartDayTap();

protected:
    BookEditPageBase(std::optional<BillBookBean> book, std::function<void()> close, QWidget *parent);

    // The frame around the column, its views named `<objectPrefix>…`; the
    // page's constructor calls it before its first rebuild.
    void buildFrame(const QString &objectPrefix);
    void keyPressEvent(QKeyEvent *event) override;
    virtual void rebuild() = 0;
    virtual QCoro::Task<bool> store(BillBookBean book) = 0;
    void scheduleRebuild();
    void updateSaveControls();
    void closeAfterDone();
    void editBook(const std::function<void(BillBookBean &)> &change);
    // Takes the name row out of the column before a rebuild clears it, and
    // puts it back at the top of `fields`.
    void keepNameRow();
    void showNameRow(QVBoxLayout *fields);

    std::optional<BillBookBean> opening_;
    Observable<BillBookBean> edited_;
    std::function<void()> close_;
    std::optional<QString> pickedCover_;
    bool busy_ = false;
    QueuedOnce rebuildLater_ {this, [this] { rebuild(); }};

    QVBoxLayout *content_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLineEdit *name_ = nullptr;
    MyListTile *nameTile_ = nullptr;
    ZyCupertinoSwitch *aa_ = nullptr;
    QWidget *saveAction_ = nullptr;
    QWidget *bottom_ = nullptr;
    QWidget *cover_ = nullptr;
    QList<MyListTile *> rows_;
};

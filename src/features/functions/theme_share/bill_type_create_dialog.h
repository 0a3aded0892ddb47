#pragma once

#include "common/observable.h"
#include "core/beans/theme_share_records.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/choose_type.h"

#include <QByteArray>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BillTypeNameFields;
class QLineEdit;
class QVBoxLayout;
class ZyCupertinoSwitch;
class ZySlidingControl;

// Turns an icon found in the category market into a new bill type of a
// book: the kind, the book (when shared books exist), the parent, the icon,
// the name and the flags, then the type is written to the local table or
// sent with the shared book's whole type list. A disabled local twin is
// offered for restoring instead of a duplicate.
class BillTypeCreateDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShareTidLength = 10;

    BillTypeCreateDialog(std::optional<qint64> bid, ThemeBillTypeIconBean icon, QWidget *parent = nullptr);
    ~BillTypeCreateDialog() override;

    // Opens the dialog as a bottom sheet; completes when it closes.
    static QCoro::Task<> show(QWidget *context, std::optional<qint64> bid, ThemeBillTypeIconBean icon);

    // A search hit as the dialog may take it: its icon only when it is data
    // (an https address, one built-in icon name or a bounded inline
    // picture), never a file; its name bounded.
    static ThemeBillTypeIconBean checkedHit(ThemeBillTypeIconBean hit);

    Observable<BillTypeBean> &type() { return type_; }
    const Observable<BillTypeBean> &type() const { return type_; }
    const Observable<qint64> &bookId() const { return bookId_; }
    bool isNameEdited() const;
    bool isSharedBook() const;
    // "不计入预算" is offered for expense types of a local book.
    bool showsNoBudgetRow() const;
    // The parent row's text: "无" or the parent's short name.
    QString parentText() const;
    // The book row's name: the book's, "个人账本" for a local one.
    QString bookText() const;

    QLineEdit *nameField() const { return nameField_; }
    ZySlidingControl *kindControl() const { return kindControl_; }
    QWidget *bookRow() const { return bookRow_; }
    QWidget *parentRow() const { return parentRow_; }
    QWidget *iconBox() const { return iconBox_; }
    QWidget *addButton() const { return addButton_; }
    ZyCupertinoSwitch *useWordSwitch() const { return useWordSwitch_; }
    QWidget *noBudgetRow() const { return noBudgetRow_; }
    ZyCupertinoSwitch *noBudgetSwitch() const { return noBudgetSwitch_; }

    // The kind segment: sets the kind and clears the parent.
    void setIncome(qint64 income);
    QCoro::Task<> chooseBook();
    QCoro::Task<> chooseParent();
    QCoro::Task<> onImageTap();
    // The icon chooser's answer: {"icon", "name", "useWord"}, {"icon"}, none.
    void applyChosenIcon(const std::optional<QVariantMap> &icon);
    QCoro::Task<> onSaveBtn();
    // Uploads an icon file the chooser made in this dialog; true to go on.
    QCoro::Task<bool> uploadIconIfNeed();

    // What the dialog reaches outside; the defaults are the real choosers,
    // the confirmation dialog and the picture upload, tests put their own in.
    std::function<QCoro::Task<std::optional<BillBookBean>>(QWidget *context, ChooseType type,
                                                           std::optional<BillBookBean> current)>
        bookChooser;
    std::function<QCoro::Task<std::optional<BillTypeBean>>(QWidget *context, qint64 income, std::optional<qint64> bid)>
        parentChooser;
    std::function<QCoro::Task<std::optional<bool>>(QString title, QString message, QString okText)> confirm;
    std::function<QCoro::Task<QString>(QByteArray bytes, QString tag)> uploader;
    std::function<void(QWidget *chooserContext, std::function<void(std::optional<QVariantMap>)> answer)> iconChooser;

Q_SIGNALS:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildLayout();
    QWidget *buildFirstCard();
    QWidget *buildSection();
    void setFather(std::optional<qint64> fatherTid);
    void refreshRows();
    void closeDialog();
    QCoro::Task<> saveShared(BillTypeBean type);
    void saveLocal(BillTypeBean type);

    Observable<BillTypeBean> type_;
    Observable<qint64> bookId_ {1};
    bool saving_ = false;
    // "file:" icons the icon chooser made during this dialog; only these are
    // ever uploaded or deleted here.
    QSet<QString> madeIcons_;
    BillTypeNameFields *nameFields_ = nullptr;
    QLineEdit *nameField_ = nullptr;
    ZySlidingControl *kindControl_ = nullptr;
    QWidget *bookRow_ = nullptr;
    QWidget *bookBadge_ = nullptr;
    QWidget *parentRow_ = nullptr;
    QWidget *parentBadge_ = nullptr;
    QWidget *iconBox_ = nullptr;
    QWidget *addButton_ = nullptr;
    ZyCupertinoSwitch *useWordSwitch_ = nullptr;
    QWidget *noBudgetRow_ = nullptr;
    ZyCupertinoSwitch *noBudgetSwitch_ = nullptr;
};

#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"

#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillTypeNameFields;
class QLineEdit;
class ZyCupertinoSwitch;

struct BillTypeEditArgs
{
    // The book the dialog works for: it decides the shared-book mode, and a
    // local book's category list takes in a saved type.
    std::optional<qint64> bid;
    // The parent of a new sub-type, or of the modified type.
    std::optional<BillTypeBean> father;
    // The kind of a new top-level type.
    std::optional<qint64> income;
    // The type to modify; none for a new one.
    std::optional<BillTypeBean> type;
};

// Creates or changes one bill type: its icon (a picture or the first
// character of its name), its name and, for local expense types, whether it
// stays out of budgets. A local type is written here; a shared book's type
// is only prepared (its picture uploaded) and handed back for the caller to
// store. Picture files are handled with care: only an icon file that the
// icon chooser made during this dialog is uploaded and then deleted; any
// other "file:" icon (from a theme or a shared book) stays as it is.
class BillTypeEditDialog : public QWidget
{
    Q_OBJECT
public:
    using Args = BillTypeEditArgs;

    explicit BillTypeEditDialog(Args args, QWidget *parent = nullptr);
    ~BillTypeEditDialog() override;

    // Completes with the saved type, or nothing when the dialog was closed.
    static QCoro::Task<std::optional<BillTypeBean>> show(QWidget *context, Args args);
    // "编辑分类" with a type, else "添加一级分类" or "添加二级分类".
    static QString dialogTitle(const std::optional<BillTypeBean> &father, const std::optional<BillTypeBean> &type);

    Observable<BillTypeBean> &type() { return type_; }
    bool isModify() const { return type_.get().tid.has_value(); }
    bool isSharedBook() const { return sharedBook_; }
    bool showsNoBudgetRow() const;
    QLineEdit *nameField() const { return nameField_; }
    ZyCupertinoSwitch *useWordSwitch() const { return useWordSwitch_; }
    ZyCupertinoSwitch *noBudgetSwitch() const { return noBudgetSwitch_; }

    // Opens the icon chooser and takes its answer.
    QCoro::Task<> onImageTap();
    // The icon chooser's answer: {"icon", "name", "useWord"}, {"icon"}, or none.
    void applyChosenIcon(const std::optional<QVariantMap> &icon);
    // Checks, uploads and saves; closes the dialog with the type when done.
    QCoro::Task<> onSaveBtn();

    // What the dialog closed with (also when it was shown outside a dialog).
    const std::optional<BillTypeBean> &result() const { return result_; }

Q_SIGNALS:
    void closedWith(const BillTypeBean &type);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildLayout();
    // A switch that sets one flag of the working copy.
    ZyCupertinoSwitch *flagSwitch(void (*setFlag)(BillTypeBean &, bool), bool value);
    // Uploads the icon file this dialog's chooser made; false, with the
    // toast shown, when it cannot. Any other icon is left as it is.
    QCoro::Task<bool> uploadMadeIcon(BillTypeBean &type);
    void closeWith(const BillTypeBean &type);

    Args args_;
    Observable<BillTypeBean> type_;
    bool sharedBook_ = false;
    std::optional<QString> firstIcon_;
    // "file:" references the icon chooser made during this dialog and that
    // are still local files.
    QSet<QString> madeIcons_;
    std::optional<BillTypeBean> result_;
    bool saving_ = false;
    BillTypeNameFields *nameFields_ = nullptr;
    QWidget *iconBox_ = nullptr;
    QLineEdit *nameField_ = nullptr;
    ZyCupertinoSwitch *useWordSwitch_ = nullptr;
    ZyCupertinoSwitch *noBudgetSwitch_ = nullptr;
};

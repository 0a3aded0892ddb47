#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class ZyCupertinoSwitch;

// The part the bill-type dialogs share: the 80 × 80 icon box (the type's
// icon, or the question mark over "点击选择"), the name field and the switch
// that makes the first character the icon, all over the dialog's working
// copy of the type. A click, Enter or Space on the box runs `onIconTap`.
class BillTypeNameFields : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString nameTitle;
        // The box on the card colour with a faint shadow; else on the pop-up
        // colour.
        bool raisedBox = false;
    };

    BillTypeNameFields(Observable<BillTypeBean> &type, std::function<void()> onIconTap, Options options,
                       QWidget *parent = nullptr);

    QWidget *iconBox() const { return iconBox_; }
    QLineEdit *nameField() const { return nameField_; }
    ZyCupertinoSwitch *useWordSwitch() const { return useWordSwitch_; }
    // The user has typed in the name field.
    bool isNameEdited() const { return nameEdited_; }
    // The box and the switch as the working copy has them now.
    void refresh();

private:
    Observable<BillTypeBean> &type_;
    bool nameEdited_ = false;
    QWidget *iconBox_ = nullptr;
    QLineEdit *nameField_ = nullptr;
    ZyCupertinoSwitch *useWordSwitch_ = nullptr;
};

// Uploads the icon file behind a "file:" reference in the picture store
// under the tag "type" and deletes the file once it is up: the address, or
// none with "图片处理失败" or "图片上传失败" shown. Callers hand in only
// references of files the icon chooser made in their own dialog.
QCoro::Task<std::optional<QString>> uploadChosenTypeIcon(QString reference,
                                                         std::function<QCoro::Task<QString>(QByteArray)> upload);

// What the dialogs that add or edit a bill type (the type manager's and the
// theme market's) do alike: taking the icon chooser's answer, checking the
// type before it is saved, the place of a new type, and the picture files a
// dialog made and no saved type took. Where the dialogs differ (which
// chosen name a type takes, which types count as parents) each says so
// itself.
namespace BillTypeDialogRules {

bool hasIcon(const BillTypeBean &type);

// Deletes a picture file the icon chooser made; a failure is logged under
// `logTag`.
void removeMadeIcon(const QString &reference, const QString &logTag);

// The icon chooser's answer put into `type`: letter or picture, and the
// picture. A picture file the chooser put into the picture store during the
// dialog joins `madeIcons`: only those are ever uploaded or deleted. Gives
// whether the answer is a letter icon.
bool takeChosenIcon(BillTypeBean &type, const QVariantMap &icon, QSet<QString> &madeIcons);

// Why `type` cannot be saved yet, as the untranslated toast text ("请选择分类图标",
// "请输入分类名称"), or none.
std::optional<QString> missingField(const BillTypeBean &type);

// The sort count of a new type: after the parents (the types with an id that
// `isParent` accepts) for a top-level type, after its father's sub-types for
// a sub-type.
qint64 newTypeCount(const BillTypeBean &type, const std::function<bool(const BillTypeBean &)> &isParent);

// A stopped type of the same name brought back with what the dialog set:
// its icon, father, time made and extensions.
BillTypeBean revived(const BillTypeBean &stopped, const BillTypeBean &set);

} // namespace BillTypeDialogRules

#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"

#include <QByteArray>
#include <QString>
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

#pragma once

#include "common/backup_prompts.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class TextController;
class ZyCupertinoButton;
class ZyTextButton;
class ZyTextField;

// The typed confirmation before one side of the cloud backup overwrites the
// other: the server's backup and this computer's data side by side, and a
// phrase the user types (or fills in with "一键输入") before "确 认" takes.
// Only its own buttons close it.
class AutoBackConfirmSheet : public QWidget
{
    Q_OBJECT
public:
    explicit AutoBackConfirmSheet(BackupConfirmRequest request, QWidget *parent = nullptr);

    // True only for the right phrase and "确 认"; false for "取 消" and
    // when there is no window to show it in.
    static QCoro::Task<bool> show(BackupConfirmRequest request);

    static constexpr int kMaxWidth = 400;

    qint64 localBillCount() const { return localBillCount_; }
    QLabel *localCount() const { return localLine_; }
    QWidget *serverCard() const { return serverCard_; }
    ZyTextField *field() const { return field_; }
    ZyTextButton *fillButton() const { return fill_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    ZyCupertinoButton *confirmButton() const { return confirm_; }

    void onConfirm(const QString &typed);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setLocalBillCount(qint64 count);

    BackupConfirmRequest request_;
    qint64 localBillCount_ = 0;
    TextController *input_;
    QLabel *localLine_ = nullptr;
    QWidget *serverCard_ = nullptr;
    ZyTextField *field_ = nullptr;
    ZyTextButton *fill_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
    ZyCupertinoButton *confirm_ = nullptr;
};

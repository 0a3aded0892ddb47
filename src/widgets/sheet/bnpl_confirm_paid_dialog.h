#pragma once

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class MyListTile;

// Asks for the time a pay-later bill was really paid: the time row opens
// the date picker; "确认支付" closes with the time, "取消" with none. The
// barrier does not dismiss it.
class BnplConfirmPaidDialog : public QWidget
{
    Q_OBJECT
public:
    explicit BnplConfirmPaidDialog(QDateTime bnplPaidTime, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QDateTime>> show(QWidget *context, QDateTime bnplPaidTime);

    const QDateTime &paidTime() const { return paidTime_; }
    void setPaidTime(const QDateTime &time);
    QCoro::Task<> pickTime();
    void confirm();
    void cancel();

    static constexpr double kMaxWidth = 360;

private:
    QString timeText() const;

    QDateTime paidTime_;
    MyListTile *timeRow_ = nullptr;
    QWidget *rowSlot_ = nullptr;
};

#pragma once

#include "core/db/beans/member_settlement.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// How a member of a settlement shows: a member the member cache does not
// know is "？" with the default picture.
namespace SettleMembers {
QString nameOf(qint64 mid);
QString imageOf(qint64 mid);
} // namespace SettleMembers

// The plan of a settlement: one row per transfer (payer, amount over
// "支付" and an arrow, receiver), or "无需结算" when nobody owes anybody.
class SettlePlanCard : public QWidget
{
    Q_OBJECT
public:
    // Colours are those of `place`, the page the card is built for.
    SettlePlanCard(QList<MemberPayment> payments, const QWidget *place, QWidget *parent = nullptr);

    const QList<MemberPayment> &payments() const { return payments_; }

private:
    QList<MemberPayment> payments_;
};

// Renders the plan card at the screen's pixel ratio into "<epoch ms>.png"
// in the private temporary folder and hands it to the share sheet; says
// "分享失败" when no picture can be made (no card, or one not on screen).
// The share button over a plan: "SettleShare", read out as "分享".
QWidget *settleShareButton(std::function<void()> onShare);

QCoro::Task<bool> shareSettlePlanPicture(QWidget *card, QWidget *origin, QStringList texts, QString subject);

#pragma once

#include "core/db/beans/valid_period.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;
class ZySlidingControl;

// Sets the end of an item's validity: a specific date (mode 1), or a period
// from a start date (mode 0). Works on a copy until "确 定".
class ValidityPeriodDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 350;
    static constexpr int kRadius = 20;

    ValidityPeriodDialog(ValidPeriod period, QString defaultPeriod, QString validToLabel, QString periodLabel,
                         QWidget *parent = nullptr);
    // The confirmed period; none when closed otherwise.
    static QCoro::Task<std::optional<ValidPeriod>> show(QWidget *context, ValidPeriod period, QString defaultPeriod,
                                                        QString validToLabel, QString periodLabel);

    int mode() const { return mode_; }
    const ValidPeriod &period() const { return period_; }
    // The period text the editor shows: the working one, else the default.
    QString shownPeriod() const;
    // The preview line of mode 0; empty in mode 1.
    QString previewText() const;
    void setMode(int mode);
    void setValidFrom(const QDateTime &date);
    void setValidTo(const QDateTime &date);
    void setCount(int count);
    void setUnit(int unit);
    // The translated word of a period unit (1 days, 2 months, 3 years);
    // empty for any other.
    static QString unitName(int unit);
    // Closes with the result, or says what is missing and stays.
    void confirm();
    ZySlidingControl *modeSwitch() const { return modeSwitch_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QCoro::Task<> pickDate(bool start);
    QCoro::Task<> pickUnit();

    ValidPeriod period_;
    QString defaultPeriod_;
    QString validToLabel_;
    QString periodLabel_;
    int mode_ = 1;
    ZySlidingControl *modeSwitch_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
};

#pragma once

#include "core/beans/profile/bill_setting.h"
#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

// The style and the frame in which every category icon is drawn: three
// frames and five styles, each shown on the same eight sample categories,
// stored in the profile on save.
class IconStyleSheet : public QWidget
{
    Q_OBJECT
public:
    explicit IconStyleSheet(QWidget *parent = nullptr);

    int decoration() const { return decoration_; }
    IconStyle style() const { return style_; }
    const QList<BillTypeBean> &samples() const { return samples_; }
    void chooseDecoration(int decoration);
    void chooseStyle(IconStyle style);
    // Stores the choice and waits for the synchronisation: closes on
    // success; otherwise a toast and the sheet stays (the profile keeps the
    // choice). True when it closed.
    QCoro::Task<bool> onSave();

    // The width of one style card for an available width: as many cards of
    // at least 150 as fit, filling the width (one card when none fits).
    static int cardWidth(int availableWidth);
    static constexpr int kSampleCount = 8;

    static QCoro::Task<> show(QWidget *context);

private:
    void rebuild();

    QList<BillTypeBean> samples_;
    int decoration_ = 0;
    IconStyle style_ = IconStyle::lineal;
    QVBoxLayout *column_ = nullptr;
    QWidget *body_ = nullptr;
};

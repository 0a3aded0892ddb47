#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class NumberWheel;
class QLabel;

// Wheels side by side, each an equal share of the width, on one grey band
// that marks their middle rows and runs across all of them, rounded at its
// outer ends only. A separator (the ":" of a time) may stand over the gap
// between two wheels. The wheels should not paint bands of their own.
class PickerWheelRow : public QWidget
{
    Q_OBJECT
public:
    explicit PickerWheelRow(QList<NumberWheel *> wheels, QString separator = QString(), QWidget *parent = nullptr);

    // The band across the wheels, in this view's coordinates.
    QRectF bandRect() const;
    // The band's fill at this place: the grey of the light or dark theme.
    QColor bandColor() const;
    const QList<NumberWheel *> &wheels() const { return wheels_; }

    static constexpr double kBandRadius = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<NumberWheel *> wheels_;
    QString separator_;
};

// The title row of the wheel pickers shown in dialogs: the title in the
// title-bar style at the left, the close mark (which closes the dialog) at
// the right.
QWidget *pickerTitleRow(const QString &title, QWidget *parent = nullptr);

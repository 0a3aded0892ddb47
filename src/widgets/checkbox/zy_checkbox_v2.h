#pragma once

#include <QString>
#include <QWidget>

// The small square checkbox with a label, lit up under the pointer. It has
// no tap action of its own: the owner wraps it in its own tap area, so
// presses pass through it to that area.
class ZyCheckboxV2 : public QWidget
{
    Q_OBJECT
public:
    ZyCheckboxV2(const QString &label, bool value, QWidget *parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString &label);
    bool value() const { return value_; }
    void setValue(bool value);
    bool isPointerOver() const { return pointerOver_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    QString label_;
    bool value_;
    bool pointerOver_ = false;
};

#pragma once

#include <QLabel>

// The line a page shows once when it left bills out of its figures because
// their stored money cannot be read ("N 笔账单金额无法读取，未计入"); hidden
// while there are none.
class LeftOutNote : public QLabel
{
    Q_OBJECT
public:
    explicit LeftOutNote(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return count_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyInk();

    int count_ = 0;
};

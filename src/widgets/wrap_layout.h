#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in reading order, left to right, starting a new row
// whenever the next item would pass the right edge; as high as its rows.
class WrapLayout : public QLayout
{
    Q_OBJECT
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacing = 0, int runSpacing = 0);
    ~WrapLayout() override;

    // Between items in a row, and between rows.
    int spacing() const override { return spacing_; }
    void setSpacing(int spacing) override;
    int runSpacing() const { return runSpacing_; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (when `apply`) and gives the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> items_;
    int spacing_;
    int runSpacing_;
};

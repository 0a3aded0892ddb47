#pragma once

#include <QColor>

#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

// One line of a summary tip: a label on the left, its value on the right.
struct TipSummaryRow
{
    QString label; // translated
    QString value;
    // None: the text colour.
    std::optional<QColor> color;

    bool operator==(const TipSummaryRow &) const = default;
};

// The content of a summary tip: its lines, a dashed rule and the result
// line in bold, in a column of a fixed width; a long value wraps inside the
// room its label leaves.
class TipSummaryView : public QWidget
{
public:
    TipSummaryView(QList<TipSummaryRow> rows, TipSummaryRow result, int width, QWidget *parent = nullptr);

    const QList<TipSummaryRow> &rows() const { return rows_; }
    const TipSummaryRow &result() const { return result_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;
    QFont valueFont(bool strong) const;
    double valueWidth(const TipSummaryRow &row) const;
    QStringList valueLines(const TipSummaryRow &row, bool strong) const;
    double rowHeight(const TipSummaryRow &row, bool strong) const;
    double paintRow(QPainter &painter, double top, const TipSummaryRow &row, bool strong) const;

    QList<TipSummaryRow> rows_;
    TipSummaryRow result_;
    int width_;
};

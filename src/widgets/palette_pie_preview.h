#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QPieSeries;

// One slice of the palette preview, as the pie charts hold their items.
struct PalettePreviewSlice
{
    qint64 id = 0;
    QString name;
    double value = 0;
    qint64 count = 0;
    double percentage = 0;
    QColor color;
};

// The pie of the chart palette sheet: the slices with outside labels on
// their lines, on a background of the sheet's choice, without animation.
class PalettePiePreview : public QWidget
{
    Q_OBJECT
public:
    explicit PalettePiePreview(QWidget *parent = nullptr);

    void setSlices(const QList<PalettePreviewSlice> &slices);
    void setBackground(const QColor &color);
    // The colours the pie shows now, slice by slice.
    QList<QColor> sliceColors() const;
    QStringList sliceLabels() const;

    static constexpr int kHeight = 230;

private:
    QChartView *view_ = nullptr;
    QChart *chart_ = nullptr;
    QPieSeries *series_ = nullptr;
};

/*
 * Draws a pie of palette slices with outside labels in a fixed-height widget that lets mouse input
 * pass through. The constructor builds one chart, series and view, which later calls refill or
 * recolour. setSlices takes its border colour from the chart's background, so setBackground should
 * come first; a later change of background leaves the borders of existing slices as they were.
 * sliceColors and sliceLabels read back from the series, in the order the slices were given.
 */
#include "widgets/palette_pie_preview.h"

#include "app/zy_context_extensions.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace {

// A fraction of 1: a slice of 0.034 goes unlabelled, one of 0.035 shows its label.
constexpr double kMinLabelledShare = 0.035;

} // namespace

PalettePiePreview::PalettePiePreview(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->hide();
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->setBackgroundRoundness(0);
    series_ = new QPieSeries;
    series_->setPieSize(0.58);
    chart_->addSeries(series_);
    view_ = new QChartView(chart_);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(view_);
    setFixedHeight(kHeight);
}

void PalettePiePreview::setBackground(const QColor &color)
{
    chart_->setBackgroundBrush(color);
    chart_->setBackgroundPen(Qt::NoPen);
    view_->setBackgroundBrush(color);
}

void PalettePiePreview::setSlices(const QList<PalettePreviewSlice> &slices)
{
    // Clearing the series deletes its slices, so no QPieSlice pointer may be kept across calls.
    series_->clear();
    const QColor label = ZyContextExtensions::color70(this);
    QFont font = this->font();
    font.setPixelSize(11);
    for (const PalettePreviewSlice &item : slices) {
        auto *slice = new QPieSlice(QStringLiteral("%1 %2%").arg(item.name).arg(item.percentage * 100, 0, 'f', 1),
                                    item.value);
        slice->setColor(item.color);
        slice->setBorderColor(chart_->backgroundBrush().color());
        slice->setBorderWidth(1);
        // The thinnest slices would stack their labels on each other.
        slice->setLabelVisible(item.percentage >= kMinLabelledShare);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        // Labelled slices below 0.06 get a longer arm, which gives their crowded labels more room.
        slice->setLabelArmLengthFactor(item.percentage < 0.06 ? 0.32 : 0.18);
        slice->setLabelColor(label);
        slice->setLabelFont(font);
        slice->setLabelBrush(label);
        series_->append(slice);
    }
}

QList<QColor> PalettePiePreview::sliceColors() const
{
    QList<QColor> colors;
    for (QPieSlice *slice : series_->slices())
        colors.append(slice->color());
    return colors;
}

QStringList PalettePiePreview::sliceLabels() const
{
    QStringList labels;
    for (QPieSlice *slice : series_->slices())
        labels.append(slice->label());
    return labels;
}

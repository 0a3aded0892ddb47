#include "widgets/color_palette_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/styled_font.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kStripColors = 10;

void paintPaletteCard(QPainter &painter, const QRectF &cell, const ColorPalette &palette, bool selected,
                      const QWidget *place)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ZyContextExtensions::foregroundColor(place);
    const QRectF card = cell.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(selected ? accent : ZyContextExtensions::color12(place), 1.5));
    painter.setBrush(standardThemeAt(place).card);
    painter.drawRoundedRect(card, 8, 8);

    const QRectF inner = card.adjusted(10, 8, -10, -10);
    QFont font;
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::Bold : QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString name = translate(palette.name);
    const double nameWidth = std::min(metrics.horizontalAdvance(name), inner.width() - (selected ? 20 : 0));
    painter.setFont(font);
    QColor text = ZyContextExtensions::color87(place);
    painter.setPen(selected ? accent : text);
    const QRectF nameBox(inner.left(), inner.top(), nameWidth + 1, metrics.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(name, Qt::ElideRight, nameWidth + 1));
    if (selected)
        AppIcons::paint(painter, QRectF(nameBox.right() + 4, nameBox.top(), 16, nameBox.height()),
                        AppIcon::checkCircle, accent, 16);

    const int count = int(std::min<qsizetype>(palette.colors.size(), kStripColors));
    if (count == 0)
        return;
    const double stripTop = inner.bottom() - 20;
    const double blockWidth = (inner.width() - (count - 1)) / count;
    QPainterPath strip;
    strip.addRoundedRect(QRectF(inner.left(), stripTop, inner.width(), 20), 4, 4);
    painter.save();
    painter.setClipPath(strip);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i)
        painter.fillRect(QRectF(inner.left() + i * (blockWidth + 1), stripTop, blockWidth, 20), palette.colors[i]);
    painter.restore();
}

} // namespace

ColorPalette ColorPaletteSheet::cardPalette(int index)
{
    if (index == ColorPalette::kGradientIndex)
        return ColorPalette::gradientPalette(kStripColors);
    const QList<ColorPalette> &palettes = ColorPalette::gPalettes();
    const qsizetype count = palettes.size();
    return palettes.at(((index % count) + count) % count);
}

QList<PalettePreviewSlice> ColorPaletteSheet::generateMockPieData(const ColorPalette &palette)
{
    static const double values[] = {30, 25, 20, 15, 12, 8, 7, 5, 3, 1.5};
    static const char16_t *names[] = {u"书籍", u"旅行", u"餐饮", u"数码", u"培训",
                                      u"飞机", u"火车", u"汽车", u"加油", u"美妆"};
    QList<PalettePreviewSlice> slices;
    double sum = 0;
    for (const double value : values)
        sum += std::abs(value);
    for (int i = 0; i < 10; ++i) {
        PalettePreviewSlice slice;
        slice.id = i + 1;
        slice.name = translate(QString::fromUtf16(names[i]));
        slice.value = values[i];
        slice.count = 0;
        slice.percentage = std::abs(values[i]) / sum;
        if (!palette.colors.isEmpty())
            slice.color = palette.colors.at(i % palette.colors.size());
        slices.append(slice);
    }
    return slices;
}

ColorPaletteSheet::ColorPaletteSheet(int palette, QWidget *parent)
    : QWidget(parent)
    , selectedIndex_(palette)
{
    setObjectName(QStringLiteral("ColorPaletteSheet"));
    setAutoFillBackground(true);
    QPalette look = this->palette();
    look.setColor(QPalette::Window, standardThemeAt(this).card);
    setPalette(look);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    preview_ = new PalettePiePreview;
    preview_->setObjectName(QStringLiteral("PalettePreview"));
    preview_->setBackground(standardThemeAt(this).card);
    column->addWidget(preview_);

    QList<ChooserGrid::Item> items;
    for (const ColorPalette &entry : ColorPalette::gPalettes())
        items.append({translate(entry.name), QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = kCardMinWidth;
    layout.cellHeight = kCardHeight;
    layout.mainSpacing = 8;
    layout.crossSpacing = 8;
    layout.padding = QMargins(12, 12, 12, 12);
    grid_ = new ChooserGrid(
        items, layout,
        [this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
            paintPaletteCard(painter, cell, cardPalette(index), index == selectedIndex_, this);
        },
        [this](int index) { select(index); });
    grid_->setObjectName(QStringLiteral("PaletteGrid"));
    // The keyboard moves the choice itself, as in a group of radio buttons;
    // Enter goes on to "保存".
    grid_->setEnterPicks(false);
    connect(grid_, &ChooserGrid::focusedItemChanged, this, [this](int index) {
        if (index >= 0)
            select(index);
    });
    QWidget *scroll = grid_->inScrollArea();
    grid_->scrollArea()->viewport()->setAutoFillBackground(false);
    scroll->setMinimumHeight(grid_->heightForWidth(400));
    // The keyboard starts from the palette in force.
    grid_->setFocusedItem(selectedIndex_);
    column->addWidget(scroll, 1);
    refreshPreview();
}

ColorPalette ColorPaletteSheet::previewPalette() const
{
    return cardPalette(selectedIndex_);
}

void ColorPaletteSheet::select(int index)
{
    if (index < 0 || index >= ColorPalette::gPalettes().size() || index == selectedIndex_)
        return;
    selectedIndex_ = index;
    grid_->refresh();
    refreshPreview();
}

void ColorPaletteSheet::refreshPreview()
{
    preview_->setSlices(generateMockPieData(previewPalette()));
}

void ColorPaletteSheet::onSave()
{
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.app_setting.palette = selectedIndex_;
    center.profile().set(profile);
    // Not waited for: the upload tells its own failure.
    QCoro::Task<bool> syncing = center.profileSync().syncProfile();
    Q_UNUSED(syncing);
    closeZyDialog(this);
    showToast(translate(QStringLiteral("设置已生效")));
}

QCoro::Task<> ColorPaletteSheet::show(QWidget *context, int palette)
{
    auto *sheet = new ColorPaletteSheet(palette);
    QPointer<ColorPaletteSheet> key = sheet;
    auto *label = new QLabel(translate(QStringLiteral("保存")));
    label->setFont(styledFont(label->font(), 16, QFont::DemiBold));
    ZyTextButton::Options look;
    ZyButtonStyle style = ZyTextButton::defaultStyle();
    style.text = ZyContextExtensions::foregroundColor(context);
    look.style = style;
    auto *save = new ZyTextButton(
        label,
        [key] {
            if (key)
                key->onSave();
        },
        look);
    save->setObjectName(QStringLiteral("PaletteSave"));
    setZyDialogDefaultButton(save);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("图表配色"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.actions.append(save);
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, sheet, options);
    co_await dialog;
}

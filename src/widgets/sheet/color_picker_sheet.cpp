#include "widgets/sheet/color_picker_sheet.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/kv_manager.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

const QString kRecentKey = QStringLiteral("kv_recently_colors");

ChooserGrid *swatchGrid(const QList<QColor> *colors, const QColor *current, std::function<void(int)> onPick)
{
    QList<ChooserGrid::Item> items;
    for (const QColor &color : *colors)
        items.append({ColorPickerView::hexOf(color, true), QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = 40;
    layout.cellHeight = 40;
    layout.mainSpacing = 2;
    layout.padding = QMargins(12, 0, 12, 0);
    auto *grid = new ChooserGrid(items, layout, {}, std::move(onPick));
    grid->setPainter([colors, current, grid](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
        const QRectF disc(cell.center().x() - 14, cell.center().y() - 14, 28, 28);
        painter.setPen(QPen(ZyContextExtensions::color12(grid), 1));
        painter.setBrush(colors->at(index));
        painter.drawEllipse(disc);
        if (ColorExt::argb(colors->at(index)) == ColorExt::argb(*current)) {
            painter.setPen(QPen(ZyContextExtensions::foregroundColor(grid), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(disc.adjusted(-4, -4, 4, 4));
        }
    });
    grid->setTakesFocusOnShow(false);
    return grid;
}

QLabel *sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(styledFont(label->font(), 12, QFont::Medium));
    label->setContentsMargins(16, 4, 16, 0);
    return label;
}

} // namespace

QList<QColor> ColorPickerView::presetColors()
{
    static const QRgb values[] = {0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4,
                                  0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107,
                                  0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF9E9E9E, 0xFF607D8B, 0xFF000000, 0xFFFFFFFF};
    QList<QColor> colors;
    for (const QRgb value : values)
        colors.append(QColor::fromRgba(value));
    return colors;
}

QList<QColor> ColorPickerView::recentColors()
{
    const std::optional<QString> text = KVManager::instance().read(kRecentKey);
    QList<QColor> colors;
    if (!text)
        return colors;
    const nlohmann::json list = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!list.is_array())
        return colors;
    for (const nlohmann::json &entry : list) {
        if (entry.is_number_integer() && colors.size() < kRecentLimit)
            colors.append(ColorExt::fromArgb(quint32(entry.get<qint64>())));
    }
    return colors;
}

QList<quint32> ColorPickerView::withRecent(const QList<quint32> &recent, quint32 color)
{
    QList<quint32> result {color};
    for (const quint32 earlier : recent) {
        if (result.size() >= kRecentLimit)
            break;
        if (!result.contains(earlier))
            result.append(earlier);
    }
    return result;
}

std::optional<QColor> ColorPickerView::parseHex(const QString &text, bool enableAlpha)
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString digits = match.captured(1);
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    QColor color = digits.size() == 6 ? ColorExt::fromArgb(0xFF000000u | value) : ColorExt::fromArgb(value);
    if (!enableAlpha)
        color.setAlpha(255);
    return color;
}

QString ColorPickerView::hexOf(const QColor &color, bool enableAlpha)
{
    return QStringLiteral("#")
        + QString::number(ColorExt::argb(color) & (enableAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu), 16)
              .rightJustified(enableAlpha ? 8 : 6, QLatin1Char('0'))
              .toUpper();
}

ColorPickerView::ColorPickerView(std::optional<QColor> initial, std::function<void()> reset, bool enableAlpha,
                                 QWidget *parent)
    : QWidget(parent)
    , color_(initial.value_or(ZyContextExtensions::tintColor(nullptr)))
    , reset_(std::move(reset))
    , enableAlpha_(enableAlpha)
    , presetColors_(presetColors())
    , recentColors_(recentColors())
{
    setObjectName(QStringLiteral("ColorPickerView"));
    if (!enableAlpha_)
        color_.setAlpha(255);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 8);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(84, 0, 16, 0);
    hex_ = new QLineEdit(hexOf(color_, enableAlpha_));
    hex_->setObjectName(QStringLiteral("ColorHexField"));
    hex_->setFont(AppTheme::instance().numberStyle());
    hex_->setMaxLength(9);
    hex_->setFrame(false);
    hex_->setMinimumHeight(36);
    hex_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 0 10px;"
                                       " color: %2; }")
                            .arg(ZyContextExtensions::color12(nullptr).name(QColor::HexArgb),
                                 ZyContextExtensions::color87(nullptr).name(QColor::HexArgb)));
    connect(hex_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const std::optional<QColor> parsed = parseHex(text, enableAlpha_)) {
            color_ = *parsed;
            if (alpha_)
                alpha_->setValue(color_.alpha());
            presets_->refresh();
            if (recent_)
                recent_->refresh();
            update();
        }
    });
    top->addWidget(hex_);
    column->addLayout(top);
    swatch_ = QRectF(16, 16, 56, 36);

    presets_ = swatchGrid(&presetColors_, &color_, [this](int index) {
        QColor picked = presetColors_.at(index);
        if (enableAlpha_)
            picked.setAlpha(color_.alpha());
        setColor(picked);
    });
    presets_->setObjectName(QStringLiteral("ColorPresets"));
    column->addWidget(presets_);

    if (!recentColors_.isEmpty()) {
        column->addWidget(sectionLabel(translate(QStringLiteral("最近使用"))));
        recent_ = swatchGrid(&recentColors_, &color_, [this](int index) { setColor(recentColors_.at(index)); });
        recent_->setObjectName(QStringLiteral("ColorRecent"));
        column->addWidget(recent_);
    }
    if (enableAlpha_) {
        alpha_ = new QSlider(Qt::Horizontal);
        alpha_->setObjectName(QStringLiteral("ColorAlphaSlider"));
        alpha_->setRange(0, 255);
        alpha_->setValue(color_.alpha());
        alpha_->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                           "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
                           "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; border-radius: 8px;"
                           " background: %2; }")
                .arg(ZyContextExtensions::color12(nullptr).name(QColor::HexArgb),
                     ZyContextExtensions::foregroundColor(nullptr).name(QColor::HexArgb)));
        connect(alpha_, &QSlider::valueChanged, this, [this](int value) {
            color_.setAlpha(value);
            hex_->setText(hexOf(color_, true));
            update();
        });
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(alpha_);
        column->addLayout(row);
    }
    column->addStretch(1);
    ZyBottomActions::Options bottom;
    bottom.cancelText = translate(QStringLiteral("重置"));
    bottom.onCancel = [this] { this->reset(); };
    auto *actions = new ZyBottomActions(
        translate(QStringLiteral("确定")), [this] { confirm(); }, bottom);
    setZyDialogDefaultButton(actions->confirmButton());
    column->addWidget(actions);
}

void ColorPickerView::setColor(const QColor &color)
{
    color_ = color;
    if (!enableAlpha_)
        color_.setAlpha(255);
    hex_->setText(hexOf(color_, enableAlpha_));
    if (alpha_)
        alpha_->setValue(color_.alpha());
    presets_->refresh();
    if (recent_)
        recent_->refresh();
    update();
}

void ColorPickerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChooserPanel(painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A checkerboard under the swatch shows the colour's opacity.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(swatch_, 8, 8);
    painter.setClipPath(clip);
    for (int x = 0; x < swatch_.width(); x += 6) {
        for (int y = 0; y < swatch_.height(); y += 6)
            painter.fillRect(QRectF(swatch_.left() + x, swatch_.top() + y, 6, 6),
                             ((x + y) / 6) % 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
    }
    painter.fillRect(swatch_, color_);
    painter.restore();
    painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(swatch_, 8, 8);
}

void ColorPickerView::confirm()
{
    QList<quint32> recent;
    for (const QColor &color : recentColors())
        recent.append(ColorExt::argb(color));
    nlohmann::json list = nlohmann::json::array();
    for (const quint32 value : withRecent(recent, ColorExt::argb(color_)))
        list.push_back(qint64(value));
    QCoro::Task<bool> writing = KVManager::instance().write(kRecentKey, QString::fromStdString(list.dump()));
    Q_UNUSED(writing);
    closeZyDialog(this, QVariant::fromValue(color_));
}

void ColorPickerView::reset()
{
    const std::function<void()> action = reset_;
    closeZyDialog(this);
    if (action)
        action();
    showToast(translate(QStringLiteral("已重置")));
}

QCoro::Task<std::optional<QColor>> ColorPickerSheet::show(QWidget *context, std::optional<QColor> initial,
                                                          std::function<void()> reset, bool enableAlpha,
                                                          bool isWholeDialog)
{
    auto *view = new ColorPickerView(initial, std::move(reset), enableAlpha);
    std::optional<QVariant> result;
    if (isWholeDialog) {
        ZyDialogOptions options;
        options.showHeader = false;
        QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, view, options);
        result = co_await dialog;
    } else {
        QCoro::Task<std::optional<QVariant>> dialog = showCommonDialog(view, context);
        result = co_await dialog;
    }
    if (!result || result->userType() != QMetaType::QColor)
        co_return std::nullopt;
    co_return result->value<QColor>();
}

/*
 * Lets the user choose a colour from presets, recent colours, a wheel, shades or a hex field,
 * optionally with an alpha. Two colours carry the state: selected_ is the base that gives the
 * shades and the check marks, hueColor_ the final colour that the hex field shows and confirm()
 * returns. Picks from the presets, the recent colours and the hex field pass through
 * onColorChanged(), and each change ends in refreshViews(), which brings the widgets in line with
 * the two colours. ColorPickerSheet::show() wraps the view in a dialog and waits for its result.
 */
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/managers/kv_manager.h"
#include "widgets/app_icons.h"
#include "widgets/checkerboard.h"
#include "widgets/color_wheel.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/material_swatches.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_sliding_control.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

const QString kRecentKey = QStringLiteral("kv_recently_colors");

QColor opaqueOf(const QColor &color)
{
    return QColor::fromRgb(color.red(), color.green(), color.blue());
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// The tick is black on light fills and white on dark ones, judged by Qt's weighted grey: pure
// yellow gives 215 and gets black, pure blue gives 39 and gets white.
void paintCheck(QPainter &painter, const QRectF &box, const QColor &fill)
{
    const bool light = qGray(fill.rgb()) > 160;
    painter.setPen(QPen(light ? Qt::black : Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = box.center();
    QPainterPath tick;
    tick.moveTo(c + QPointF(-7, 0));
    tick.lineTo(c + QPointF(-2, 5));
    tick.lineTo(c + QPointF(7, -5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

// A grid of 40 × 40 squares of the given colours; `checked` says which
// square carries the check mark.
ChooserGrid *squareGrid(const QList<QColor> *colors, std::function<bool(int)> checked, std::function<void(int)> onPick)
{
    QList<ChooserGrid::Item> items;
    for (const QColor &color : *colors)
        items.append({ColorPickerView::hexOf(color), QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = 44;
    layout.cellHeight = 44;
    layout.mainSpacing = 0;
    layout.padding = QMargins(8, 8, 8, 8);
    auto *grid = new ChooserGrid(items, layout, {}, std::move(onPick));
    // Set after construction because the lambda needs the grid's own pointer for the theme
    // colours.
    grid->setPainter(
        [colors, checked, grid](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState state) {
            // Cells grow to fill the width, so the square is centred in its cell and keeps its
            // size of 40.
            const QRectF square(cell.center().x() - 20, cell.center().y() - 20, 40, 40);
            painter.setPen(state.focused ? QPen(ZyContextExtensions::foregroundColor(grid), 2)
                                         : QPen(ZyContextExtensions::color12(grid), 1));
            painter.setBrush(colors->at(index));
            painter.drawRoundedRect(square, 8, 8);
            if (checked(index))
                paintCheck(painter, square, colors->at(index));
        });
    // Takes back what the ChooserGrid constructor turns on, so that showing the picker does not
    // move the keyboard into this grid.
    grid->setTakesFocusOnShow(false);
    return grid;
}

} // namespace

// One colour for each swatch, in the order of the primaries. The preset grid uses its item index
// to find the swatch again, so nothing may be skipped or sorted here.
QList<QColor> ColorPickerView::presetColors()
{
    QList<QColor> colors;
    for (const MaterialSwatch &swatch : MaterialSwatches::primaries())
        colors.append(swatch.main);
    return colors;
}

QList<QColor> ColorPickerView::recentColors()
{
    const std::optional<QString> text = KVManager::instance().read(kRecentKey);
    QList<QColor> colors;
    if (!text)
        return colors;
    // Parsing without exceptions turns broken text into a value that is no array, and the result
    // is then an empty list.
    const nlohmann::json list = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!list.is_array())
        return colors;
    for (const nlohmann::json &entry : list) {
        // Entries are read as 64 bits because an opaque colour such as 0xFF000000 is 4278190080,
        // too large for a signed 32-bit number. Entries that are not integers are skipped.
        if (entry.is_number_integer() && colors.size() < kRecentLimit)
            colors.append(ColorExt::fromArgb(quint32(entry.get<qint64>())));
    }
    return colors;
}

QList<quint32> ColorPickerView::withRecent(const QList<quint32> &recent, quint32 color)
{
    // The cut comes before the repeats go: a colour moved to the front out
    // of a full list leaves one place empty.
    const QList<quint32> front = (QList<quint32> {color} + recent).mid(0, kRecentLimit);
    QList<quint32> result;
    for (const quint32 value : front) {
        if (!result.contains(value))
            result.append(value);
    }
    return result;
}

// Falls back to opaque black for empty, overlong or unreadable text. Three digits are doubled, so
// "F80" becomes FF8800. Shorter or longer input is filled from the left: "12" becomes 000012 with
// alpha FF.
QColor ColorPickerView::parseHex(const QString &text)
{
    const QColor black = ColorExt::fromArgb(0xFF000000u);
    if (text.isEmpty() || text.size() > 200)
        return black;
    QString digits = text;
    digits.remove(u'#').remove(u' ').remove(QStringLiteral("0x"));
    if (digits.isEmpty())
        return black;
    if (digits.size() == 3) {
        QString doubled;
        for (const QChar digit : digits)
            doubled += QString(2, digit);
        digits = doubled;
    }
    // First zeros up to six digits, then F up to eight, so that a missing alpha means opaque.
    // Longer text keeps its last eight digits.
    digits = digits.rightJustified(6, u'0').rightJustified(8, u'F');
    bool ok = false;
    const quint32 value = digits.right(8).toUInt(&ok, 16);
    return ok ? ColorExt::fromArgb(value) : black;
}

QString ColorPickerView::hexOf(const QColor &color)
{
    // The mask drops the alpha, and the padding keeps leading zeros: blue 10 alone gives "00000A".
    return QString::number(ColorExt::argb(color) & 0x00FFFFFFu, 16).rightJustified(6, u'0').toUpper();
}

// Gives the part of the hex number that stands before the six digits of the field: alpha 128 gives
// "0x80". Without alpha editing it is "0xFF" whatever the value passed.
QString ColorPickerView::prefixOf(int alpha, bool enableAlpha)
{
    return QStringLiteral("0x")
        + (enableAlpha ? QString::number(alpha, 16).rightJustified(2, u'0').toUpper() : QStringLiteral("FF"));
}

// Writes all eight digits with the alpha first, so red at alpha 128 becomes "0x80FF0000".
QString ColorPickerView::copiedTextOf(const QColor &base)
{
    return QStringLiteral("0x") + QString::number(ColorExt::argb(base), 16).rightJustified(8, u'0').toUpper();
}

ColorPickerView::ColorPickerView(ColorPickerOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , presetColors_(presetColors())
{
    setObjectName(QStringLiteral("ColorPickerView"));
    const QColor initial = options_.initialColor.value_or(ZyContextExtensions::tintColor(nullptr));
    selected_ = initial;
    hueColor_ = initial;
    alpha_ = initial.alpha();
    // Both colours start opaque when the alpha cannot be edited, so a translucent initial colour
    // does not show through in the result.
    if (!options_.enableAlpha) {
        selected_.setAlpha(255);
        hueColor_.setAlpha(255);
    }
    // Read directly so that the grid has its colours from the start; the query set up at the end
    // of the constructor reports later changes.
    recent_ = recentColors();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 8);
    column->setSpacing(8);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(16, 0, 8, 0);
    fieldRow->setSpacing(6);
    prefix_ = new QLabel;
    prefix_->setObjectName(QStringLiteral("ColorHexPrefix"));
    prefix_->setFont(AppTheme::instance().numberStyle());
    ThemeFollow::useNumberFont(prefix_);
    fieldRow->addWidget(prefix_);
    hex_ = new QLineEdit(hexOf(hueColor_));
    hex_->setObjectName(QStringLiteral("ColorHexField"));
    hex_->setFont(AppTheme::instance().numberStyle());
    ThemeFollow::useNumberFont(hex_);
    hex_->setPlaceholderText(QStringLiteral("Eg. 7F7F7F"));
    hex_->setFrame(false);
    hex_->setMinimumHeight(36);
    hex_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), hex_));
    ThemeFollow::setStyleSheet(hex_, [=](const QWidget *) {
        return QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 0 10px;"
                              " color: %2; }")
            .arg(ZyContextExtensions::color12(nullptr).name(QColor::HexArgb),
                 ZyContextExtensions::color87(nullptr).name(QColor::HexArgb));
    });
    // textEdited fires for the user's edits only, so the setText() in onColorChanged() does not
    // call back here. The field is rewritten to six digits after each key, and new digits push in
    // from the right: "F" becomes "00000F", and a following "A" makes "00000FA", which reads as
    // 0000FA. opaqueOf() drops the alpha that a seventh or eighth digit would set.
    connect(hex_, &QLineEdit::textEdited, this,
            [this](const QString &text) { onColorChanged(opaqueOf(parseHex(text.toUpper()))); });
    fieldRow->addWidget(hex_, 1);
    auto *copy = new ZyCupertinoButton(new ZyIconView(AppIcon::contentCopy, 20, ZyContextExtensions::color70),
                                       [this] { copyHex(); });
    copy->setObjectName(QStringLiteral("ColorCopy"));
    copy->setToolTip(translate(QStringLiteral("复制")));
    fieldRow->addWidget(copy);
    auto *close = new ZyCupertinoButton(new ZyIconView(AppIcon::close, 22, ZyContextExtensions::color70),
                                        [this] { closeView(); });
    close->setObjectName(QStringLiteral("ColorClose"));
    close->setFixedSize(44, 44);
    fieldRow->addWidget(close);
    column->addLayout(fieldRow);

    auto *panelsRow = new QHBoxLayout;
    panelsRow->setContentsMargins(12, 0, 12, 0);
    panelsRow->setSpacing(8);

    auto *leftBody = new QWidget;
    auto *left = new QVBoxLayout(leftBody);
    left->setContentsMargins(0, 8, 0, 8);
    ZySlidingControlOptions sliding;
    sliding.fixedWidth = 80;
    sliding.height = 30;
    // The numbers are page indexes in panelStack_, not the order on screen: the wheel, number 2,
    // is shown before the recent colours, number 1.
    panels_ = ZySlidingControl::create<int>(
        0, [this](const int &panel) { setPanel(panel); },
        {{0, translate(QStringLiteral("标准"))},
         {2, translate(QStringLiteral("调色盘"))},
         {1, translate(QStringLiteral("最近使用"))}},
        sliding);
    left->addWidget(panels_, 0, Qt::AlignHCenter);
    // The pages are added in the order presets, recent colours, wheel. setPanel() uses the panel's
    // number as the index, so another order would open the wrong page.
    panelStack_ = new QStackedWidget;
    panelStack_->setFixedHeight(220);
    // A preset is checked when its swatch contains the base colour, so any shade of a swatch marks
    // that swatch, not just its main colour.
    presets_ = squareGrid(
        &presetColors_, [this](int index) { return MaterialSwatches::primaries().at(index).contains(selected_); },
        [this](int index) {
            const MaterialSwatch &swatch = MaterialSwatches::primaries().at(index);
            // Takes shade 500, or 200 if the swatch has no 500, or black if it has neither.
            onColorChanged(swatch.shade(500).value_or(swatch.shade(200).value_or(QColor(Qt::black))));
        });
    presets_->setObjectName(QStringLiteral("ColorPresets"));
    panelStack_->addWidget(presets_->inScrollArea());
    // recent_ is a member, so its address stays valid when setRecent() puts new colours into it.
    // The comparison includes the alpha, so the same colour at another alpha is not checked.
    recentGrid_ = squareGrid(
        &recent_, [this](int index) { return ColorExt::argb(recent_.at(index)) == ColorExt::argb(selected_); },
        [this](int index) { onColorChanged(recent_.at(index)); });
    recentGrid_->setObjectName(QStringLiteral("ColorRecent"));
    // Holds the grid as page 0 and the empty notice as page 1. refreshViews() finds this stack as
    // the parent of recentEmpty_, so the notice has to stay a direct page of it.
    auto *recentPage = new QStackedWidget;
    recentPage->addWidget(recentGrid_->inScrollArea());
    EmptyView::Options empty;
    empty.title = translate(QStringLiteral("还没有使用过的颜色"));
    empty.iconWidth = 80;
    recentEmpty_ = new EmptyView(empty);
    recentPage->addWidget(recentEmpty_);
    panelStack_->addWidget(recentPage);
    // A pick on the wheel sets both colours, so a shade chosen before gives way and the shade grid
    // is rebuilt around the new base.
    wheel_ = new ColorWheel(opaqueOf(selected_), [this](const QColor &picked) {
        selected_ = withAlpha(picked, alpha_);
        hueColor_ = selected_;
        hex_->setText(hexOf(hueColor_));
        refreshViews();
    });
    panelStack_->addWidget(wheel_);
    left->addWidget(panelStack_);
    panelsRow->addWidget(dialogCard(leftBody, &StandardThemeData::card, 12, {}), 3);

    auto *rightBody = new QWidget;
    auto *right = new QVBoxLayout(rightBody);
    right->setContentsMargins(0, 8, 0, 8);
    auto *shadeTitle = new QLabel(translate(QStringLiteral("色度")));
    shadeTitle->setAlignment(Qt::AlignCenter);
    shadeTitle->setFixedHeight(30);
    right->addWidget(shadeTitle);
    ChooserGridLayout shadeLayout;
    shadeLayout.fixedColumns = 2;
    shadeLayout.cellHeight = 40;
    shadeLayout.mainSpacing = 4;
    shadeLayout.crossSpacing = 4;
    shadeLayout.padding = QMargins(6, 0, 6, 0);
    // Starts empty and gets its items from refreshViews(). A pick passes only the final colour, so
    // the base and with it the row of shades stay as they are.
    shadeGrid_ = new ChooserGrid({}, shadeLayout, {},
                                 [this](int index) { onColorChanged(std::nullopt, shades_.value(index)); });
    shadeGrid_->setObjectName(QStringLiteral("ColorShades"));
    shadeGrid_->setTakesFocusOnShow(false);
    shadeGrid_->setPainter([this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState state) {
        const QRectF box = cell.adjusted(1, 1, -1, -1);
        const QColor shade = shades_.at(index);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.save();
        painter.setClipPath(path);
        // The checkerboard goes under the shade, so that a low alpha can be seen.
        if (options_.enableAlpha) {
            paintCheckerboard(painter, box, CheckerboardColors::grey());
            painter.fillRect(box, withAlpha(shade, alpha_));
        } else {
            painter.fillRect(box, shade);
        }
        // Ends the clip before the border is drawn, since the clip would cut off the outer half of
        // the pen.
        painter.restore();
        // Compared without alpha, so the chosen shade stays marked while the slider moves.
        const bool isFinal = opaqueOf(shade).rgba() == opaqueOf(hueColor_).rgba();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(isFinal || state.focused ? QPen(ZyContextExtensions::tintColor(shadeGrid_), 2)
                                                : QPen(ZyContextExtensions::color24(shadeGrid_), 1));
        painter.drawRoundedRect(box, 6, 6);
    });
    right->addWidget(shadeGrid_);
    right->addStretch(1);
    auto *rightCard = dialogCard(rightBody, &StandardThemeData::card, 12, {});
    rightCard->setFixedHeight(220 + 30 + 16 + 30);
    panelsRow->addWidget(rightCard, 1);
    column->addLayout(panelsRow);

    // The slider and its text exist only in this case, which is why refreshViews() tests
    // alphaText_ before using it.
    if (options_.enableAlpha) {
        auto *alphaRow = new QHBoxLayout;
        alphaRow->setContentsMargins(16, 0, 16, 0);
        alphaRow->addWidget(new QLabel(translate(QStringLiteral("透明度"))));
        alphaSlider_ = new QSlider(Qt::Horizontal);
        alphaSlider_->setObjectName(QStringLiteral("ColorAlphaSlider"));
        alphaSlider_->setRange(0, 255);
        // Set before the signal is connected, so that the starting value does not run
        // onAlphaChanged() while the view is still being built.
        alphaSlider_->setValue(alpha_);
        ThemeFollow::setStyleSheet(alphaSlider_, [=](const QWidget *) {
            return QStringLiteral(
                       "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::sub-page:horizontal { border-radius: 2px; background: %2; }"
                       "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0; border-radius: 9px;"
                       " background: white; border: 1px solid %1; }")
                .arg(ZyContextExtensions::color24(nullptr).name(QColor::HexArgb),
                     ZyContextExtensions::tintColor(nullptr).name(QColor::HexArgb));
        });
        connect(alphaSlider_, &QSlider::valueChanged, this, [this](int value) { onAlphaChanged(value); });
        alphaRow->addWidget(alphaSlider_, 1);
        alphaText_ = new QLabel;
        alphaText_->setMinimumWidth(40);
        alphaRow->addWidget(alphaText_);
        column->addLayout(alphaRow);
    }
    column->addStretch(1);
    ZyBottomActions::Options bottom;
    bottom.cancelText = translate(QStringLiteral("重置"));
    bottom.onCancel = [this] { reset(); };
    auto *actions = new ZyBottomActions(
        translate(QStringLiteral("确定")), [this] { confirm(); }, bottom);
    setZyDialogDefaultButton(actions->confirmButton());
    column->addWidget(actions);

    recentQuery_ = KVManager::instance().readListSteam(kRecentKey, [](const nlohmann::ordered_json &entry) {
        return entry.is_number_integer() ? entry.get<qint64>() : qint64(0);
    });
    // Set up after the widgets, because the callback ends in refreshViews(), which uses almost all
    // of them.
    recentQuery_->listen(this, [this](const QList<qint64> &values) {
        QList<QColor> colors;
        for (const qint64 value : values) {
            if (colors.size() < kRecentLimit)
                colors.append(ColorExt::fromArgb(quint32(value)));
        }
        setRecent(colors);
    });
    refreshViews();
}

ColorPickerView::~ColorPickerView() = default;

void ColorPickerView::setRecent(QList<QColor> recent)
{
    // The colours are replaced before the items, because the grid's painter reads recent_ by item
    // index and both must have the same length when it next paints.
    recent_ = std::move(recent);
    QList<ChooserGrid::Item> items;
    for (const QColor &color : recent_)
        items.append({hexOf(color), QString()});
    recentGrid_->setItems(items);
    refreshViews();
}

// Expects all widgets to exist, so the constructor calls it last. It reads the state and writes
// only shades_ and the widgets, so calling it again does no harm.
void ColorPickerView::refreshViews()
{
    prefix_->setText(prefixOf(alpha_, options_.enableAlpha));
    // The shades come from the base, not from the final colour. shades_ must be replaced together
    // with the grid's items, since the shade painter uses their index in it.
    shades_ = MaterialSwatches::shadesFor(selected_).shades;
    QList<ChooserGrid::Item> items;
    for (const QColor &shade : shades_)
        items.append({hexOf(shade), QString()});
    shadeGrid_->setItems(items);
    presets_->refresh();
    recentGrid_->refresh();
    shadeGrid_->refresh();
    if (auto *recentPage = qobject_cast<QStackedWidget *>(recentEmpty_->parentWidget()))
        recentPage->setCurrentIndex(recent_.isEmpty() ? 1 : 0);
    if (alphaText_)
        alphaText_->setText(QString::number(int(alpha_ / 255.0 * 100)) + u'%');
    update();
}

void ColorPickerView::setPanel(int panel)
{
    panel_ = panel;
    panels_->setValue(panel);
    // The stack holds standard, recent, wheel in the panels' numbering.
    panelStack_->setCurrentIndex(panel);
    // onColorChanged() does not tell the wheel about new colours, so the wheel catches up when its
    // panel opens. It is given the colour without alpha.
    if (panel == 2)
        wheel_->setColor(opaqueOf(selected_));
}

// A new base also becomes the final colour, while hueColor alone changes only the final one. If
// both are given, hueColor wins for the result. The alpha of the arguments is ignored in favour of
// the slider's, or of 255 when the alpha cannot be edited.
void ColorPickerView::onColorChanged(std::optional<QColor> select, std::optional<QColor> hueColor)
{
    const int alpha = options_.enableAlpha ? alpha_ : 255;
    if (select) {
        selected_ = withAlpha(*select, alpha);
        hueColor_ = selected_;
    }
    if (hueColor)
        hueColor_ = withAlpha(*hueColor, alpha);
    hex_->setText(hexOf(hueColor_));
    refreshViews();
}

void ColorPickerView::onAlphaChanged(int alpha)
{
    alpha_ = alpha;
    hueColor_.setAlpha(alpha);
    refreshViews();
}

void ColorPickerView::copyHex()
{
    QGuiApplication::clipboard()->setText(copiedTextOf(selected_));
    showToast(translate(QStringLiteral("已复制到剪贴板")));
}

// With onClose set, closing is left entirely to that callback.
void ColorPickerView::closeView()
{
    if (options_.onClose)
        options_.onClose();
    else
        closeZyDialog(this);
}

// Stores the final colour at the front of the recent list, then hands it over. With onConfirm set
// the callback receives it and closing is left to the caller; otherwise it becomes the dialog's
// result, which show() unpacks.
void ColorPickerView::confirm()
{
    QList<quint32> recent;
    for (const QColor &color : recent_)
        recent.append(ColorExt::argb(color));
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Stored as 64 bits so that opaque colours stay positive numbers, as recentColors() expects.
    for (const quint32 value : withRecent(recent, ColorExt::argb(hueColor_)))
        list.push_back(qint64(value));
    // The write is not awaited: a QCoro task starts running when it is called, so the picker goes
    // on without its result.
    QCoro::Task<bool> writing = KVManager::instance().writeList(kRecentKey, std::move(list));
    Q_UNUSED(writing);
    if (options_.onConfirm)
        options_.onConfirm(hueColor_);
    else
        closeZyDialog(this, QVariant::fromValue(hueColor_));
}

void ColorPickerView::reset()
{
    // Copied first, since closing may destroy this view and options_ with it. No member is used
    // after the close.
    const std::function<void()> action = options_.onReset;
    closeZyDialog(this);
    if (action)
        action();
    showToast(translate(QStringLiteral("已重置")));
}

// Leaves onConfirm and onClose unset, so the view closes the dialog itself and the chosen colour
// comes back as the dialog's result.
QCoro::Task<std::optional<QColor>> ColorPickerSheet::show(QWidget *context, std::optional<QColor> initial,
                                                          std::function<void()> reset, bool enableAlpha,
                                                          bool isWholeDialog)
{
    ColorPickerOptions options;
    options.initialColor = initial;
    options.onReset = std::move(reset);
    options.enableAlpha = enableAlpha;
    auto *view = new ColorPickerView(std::move(options));
    std::optional<QVariant> result;
    if (isWholeDialog) {
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        dialog.constraints = SizeLimits {0, 460, 0, 640};
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, view, dialog);
        result = co_await shown;
    } else {
        QCoro::Task<std::optional<QVariant>> shown = showCommonDialog(view, context);
        result = co_await shown;
    }
    // A dialog closed without a colour gives no result or one of another type; both reach the
    // caller as none, which is how cancelling differs from choosing a colour.
    if (!result || result->userType() != QMetaType::QColor)
        co_return std::nullopt;
    co_return result->value<QColor>();
}

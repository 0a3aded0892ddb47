/*
 * Builds the keypad settings page and runs it as a dialog that yields the picked digit order.
 * Switches and key previews write through `SettingSheetRows::changeProfile`, and a profile
 * listener calls `refresh`, which copies the stored settings back into the controls. The profile
 * is thus the only source of what is shown, and no setter touches a control directly. Picking an
 * order stores it first and then closes the dialog, whose result `show` unpacks for its caller.
 */
#include "widgets/sheet/dialpad_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_ink_well.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One digit order as a 3-column keypad in a frame that shows whether it is
// the stored order.
class DialpadPreview : public QWidget
{
public:
    explicit DialpadPreview(int order)
        : order_(order)
    {
        setMinimumSize(150, 170);
    }
    // Only the frame colour depends on this flag; `update` queues the repaint that shows it.
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }
    bool isChosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StandardThemeData theme = standardThemeAt(this);
        // The pen is 2 wide and centred on its path, so insetting the rectangle by 1 keeps the
        // whole stroke inside the widget.
        painter.setPen(QPen(chosen_ ? ZyContextExtensions::tintColor(this) : theme.divider, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
        const QString keys = DialpadSheet::gridText(order_);
        constexpr double gap = 8;
        // The tighter direction decides the size. At the minimum 150 by 170 the inner area is 126
        // by 146: height would allow (146 - 24) / 4 = 30.5, width allows (126 - 16) / 3 / 1.5 =
        // about 24.4, so cells are about 36.7 by 24.4 and the grid is centred in the spare height.
        const QRectF inner = QRectF(rect()).adjusted(12, 12, -12, -12);
        // Cells 1.5 times as wide as high, as large as the frame allows.
        const double cellHeight = std::min((inner.height() - 3 * gap) / 4, (inner.width() - 2 * gap) / 3 / 1.5);
        const double cellWidth = cellHeight * 1.5;
        const double left = inner.center().x() - (3 * cellWidth + 2 * gap) / 2;
        const double top = inner.center().y() - (4 * cellHeight + 3 * gap) / 2;
        QFont font = styledFont(this->font(), 18, QFont::Bold);
        painter.setFont(font);
        // The index gives the cell: column `i % 3`, row `i / 3`. The 0 is at index 10, so it lands
        // in column 1 of row 3, with the blanks on either side left undrawn.
        for (int i = 0; i < keys.size(); ++i) {
            if (keys[i] == u' ')
                continue;
            const QRectF cell(left + (i % 3) * (cellWidth + gap), top + (i / 3) * (cellHeight + gap), cellWidth,
                              cellHeight);
            // Set again for each cell because the digit below switches the painter to the text
            // colour.
            painter.setPen(QPen(theme.divider, 1));
            painter.drawRoundedRect(cell, 4, 4);
            painter.setPen(ZyContextExtensions::color87(this));
            painter.drawText(cell, Qt::AlignCenter, keys.mid(i, 1));
        }
    }

private:
    int order_;
    bool chosen_ = false;
};

} // namespace

DialpadSheet::DialpadSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dialpadSheet"));
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(8);
    column->addWidget(new TipView(translate(QStringLiteral("可根据自己的习惯设置数字键盘样式"))));
    // The row builders receive the addresses of `calc_` and `vibrate_`; `refresh` dereferences
    // both, so the rows must be built before it first runs.
    column->addWidget(SettingSheetRows::card(
        {SettingSheetRows::switchRow(translate(QStringLiteral("计算器")),
                                     translate(QStringLiteral("开启后键盘的+/-按钮将替换为计算器入口")), setting.calc,
                                     [this](bool on) { setCalc(on); }, QStringLiteral("calcRow"), &calc_),
         SettingSheetRows::switchRow(translate(QStringLiteral("按键震动")), {}, setting.vibrate,
                                     [this](bool on) { setVibrate(on); }, QStringLiteral("vibrateRow"), &vibrate_)}));
    auto *orders = new QWidget;
    auto *orderColumn = new QVBoxLayout(orders);
    orderColumn->setContentsMargins(12, 10, 12, 12);
    auto *title = new QLabel(translate(QStringLiteral("数字键顺序")));
    title->setFont(styledFont(title->font(), 14, QFont::DemiBold));
    orderColumn->addWidget(title);
    auto *previews = new QHBoxLayout;
    previews->setSpacing(12);
    // Position in `previews_` stands for the order: index 0 is order 1, index 1 is order 2.
    // `refresh` and `framedOrder` both rely on this sequence.
    for (const int order : {1, 2}) {
        auto *preview = new DialpadPreview(order);
        ZyInkWellOptions look;
        look.borderRadius = CornerRadii::circular(15);
        auto *well = new ZyInkWell(preview, [this, order] { chooseOrder(order); }, look);
        well->setObjectName(QStringLiteral("dialpadOrder_%1").arg(order));
        // `simplified` trims the trailing blank, so order 1 reads "123456789 0" after the title.
        well->setAccessibleName(title->text() + QStringLiteral(" ") + gridText(order).simplified());
        previews->addWidget(well, 1);
        previews_.append(preview);
    }
    orderColumn->addLayout(previews);
    ZyCardOptions look;
    look.margin = QMargins(8, 4, 8, 4);
    column->addWidget(new ZyCard(orders, look));
    column->addStretch(1);
    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { refresh(); });
    // Previews start unframed, so this call marks the stored order before any change is reported.
    refresh();
}

QString DialpadSheet::gridText(int order)
{
    // Twelve characters fill 3 columns by 4 rows, so the blanks around 0 must stay. Any order
    // other than 2 gives the layout starting with 123.
    return order == 2 ? QStringLiteral("789456123 0 ") : QStringLiteral("123456789 0 ");
}

// Reads the frames themselves, not the profile. Returns 0 when neither is framed, which happens
// when the stored value is neither 1 nor 2.
int DialpadSheet::framedOrder() const
{
    for (int i = 0; i < previews_.size(); ++i) {
        if (static_cast<DialpadPreview *>(previews_[i])->isChosen())
            return i + 1;
    }
    return 0;
}

void DialpadSheet::refresh()
{
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    calc_->setValue(setting.calc);
    vibrate_->setValue(setting.vibrate);
    for (int i = 0; i < previews_.size(); ++i)
        static_cast<DialpadPreview *>(previews_[i])->setChosen(setting.dialpad == (i == 0 ? 1 : 2));
}

void DialpadSheet::setCalc(bool on)
{
    SettingSheetRows::changeProfile([on](ProfileBean &profile) { profile.bill_setting.calc = on; });
}

void DialpadSheet::setVibrate(bool on)
{
    SettingSheetRows::changeProfile([on](ProfileBean &profile) { profile.bill_setting.vibrate = on; });
}

void DialpadSheet::chooseOrder(int order)
{
    // Stored before closing, so the choice is kept even if the caller ignores the dialog's result.
    // Tapping the order already framed takes the same path and closes too.
    SettingSheetRows::changeProfile([order](ProfileBean &profile) { profile.bill_setting.dialpad = order; });
    closeZyDialog(this, order);
}

QCoro::Task<std::optional<int>> DialpadSheet::show(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("数字键盘样式"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The colour comes from `context`, as the sheet is created without a parent.
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, new DialpadSheet, options);
    const std::optional<QVariant> result = co_await dialog;
    // No value means the dialog ended without a choice; switches changed meanwhile remain stored,
    // since they don't wait for this result.
    if (!result)
        co_return std::nullopt;
    // `toInt` returns 0 on failure, so the flag is what separates a real order from a result that
    // isn't a number.
    bool isNumber = false;
    const int order = result->toInt(&isNumber);
    if (!isNumber)
        co_return std::nullopt;
    co_return order;
}

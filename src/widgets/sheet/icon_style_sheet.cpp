/*
 * Lets the user pick an icon decoration and an icon style from live samples and saves both to the
 * profile. decoration_ and style_ hold the pending choice; a tap changes one of them and rebuild
 * lays out the whole content again from the two. The profile is written in onSave alone, so
 * closing the sheet otherwise drops the choice. The samples are drawn by lot once per sheet, so
 * they stay the same across rebuilds. show puts the sheet into a dialog with its close and save
 * buttons.
 */
#include "widgets/sheet/icon_style_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/bill_type_icon_catalogue.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_ink_well.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QList<IconStyle> kIconStyles {IconStyle::lineal, IconStyle::flat, IconStyle::outline, IconStyle::threeD,
                                    IconStyle::filled};

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// One style's card: the samples in that style in a frame that shows
// whether the style is the chosen one, and its title under them.
class IconStyleCard : public QWidget
{
public:
    IconStyleCard(IconStyle style, bool chosen, int decoration, const QList<BillTypeBean> &samples)
        : chosen_(chosen)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 10, 8, 8);
        column->setSpacing(6);
        auto *grid = new QGridLayout;
        grid->setSpacing(4);
        const double inset = style == IconStyle::threeD ? 0 : 4;
        for (int i = 0; i < samples.size(); ++i) {
            BillTypeIconOptions options;
            options.type = samples[i];
            options.size = 30;
            options.insets = QMarginsF(inset, inset, inset, inset);
            options.iconStyle = style;
            options.decoration = decoration;
            grid->addWidget(new BillTypeIcon(options), i / 4, i % 4, Qt::AlignCenter);
        }
        column->addLayout(grid);
        auto *title = new QLabel(translate(iconStyleTitle(style)));
        title->setAlignment(Qt::AlignCenter);
        title->setFont(styledFont(title->font(), 12, chosen ? QFont::DemiBold : QFont::Normal));
        if (chosen)
            setTextColor(title, ZyContextExtensions::tintColor(this));
        column->addWidget(title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = chosen_ ? 2 : 1;
        painter.setPen(QPen(chosen_ ? ZyContextExtensions::tintColor(this) : standardThemeAt(this).divider, width));
        painter.setBrush(Qt::NoBrush);
        // A pen is drawn centred on its path, so the frame moves in by half its width; otherwise
        // the outer half would be cut off at the widget's edge. The chosen card's pen of 2 moves
        // in by 1, the others' by 0.5.
        const double half = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 8, 8);
    }

private:
    bool chosen_;
};

// The style cards in rows of equal cards filling the width.
class IconStyleWrap : public QWidget
{
public:
    void addCard(QWidget *card)
    {
        // The wrap owns the card from here on. Cards go in before the wrap is shown, so they
        // appear together with it.
        card->setParent(this);
        cards_.append(card);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Measures and places with the same loop: heightForWidth passes false and moves nothing,
    // resizeEvent passes true. Keeping both in one method makes the height promised to the layout
    // equal the height used.
    int place(int width, bool apply) const
    {
        const int cardWidth = IconStyleSheet::cardWidth(width);
        const int perRow = std::max(1, width / std::max(1, cardWidth));
        int y = 0;
        int rowHeight = 0;
        for (int i = 0; i < cards_.size(); ++i) {
            if (i > 0 && i % perRow == 0) {
                // A row is as high as its tallest card. Heights of 90, 100 and 80 with two cards
                // to a row put the third card at y = 100 and give 180 in all.
                y += rowHeight;
                rowHeight = 0;
            }
            const int height = cards_[i]->sizeHint().height();
            if (apply)
                cards_[i]->setGeometry((i % perRow) * cardWidth, y, cardWidth, height);
            rowHeight = std::max(rowHeight, height);
        }
        return y + rowHeight;
    }

    QList<QWidget *> cards_;
};

QList<BillTypeBean> randomSamples()
{
    // A copy, so the shuffle leaves the catalogue's own table alone.
    QList<BillTypeIconCatalogue::Entry> table = BillTypeIconCatalogue::builtInTable();
    std::shuffle(table.begin(), table.end(), *QRandomGenerator::global());
    QList<BillTypeBean> samples;
    for (const BillTypeIconCatalogue::Entry &entry : table.mid(0, IconStyleSheet::kSampleCount)) {
        BillTypeBean type;
        type.name = entry.name;
        type.icon = entry.icon;
        samples.append(type);
    }
    return samples;
}

} // namespace

IconStyleSheet::IconStyleSheet(QWidget *parent)
    : QWidget(parent)
    , samples_(randomSamples())
{
    setObjectName(QStringLiteral("iconStyleSheet"));
    const ProfileBean &profile = DataCenter::instance().profile().get();
    decoration_ = profile.icon_decoration;
    style_ = DataCenter::instance().iconStyle();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = SettingSheetRows::scrollArea();
    body_ = new QWidget;
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(12, 0, 12, 15);
    column_->setSpacing(6);
    // QScrollArea wants the widget's layout in place before setWidget, which is why column_ is
    // made first.
    scroll->setWidget(body_);
    outer->addWidget(scroll);
    rebuild();
}

int IconStyleSheet::cardWidth(int availableWidth)
{
    // Cards are at least 150 wide where there is room for one, and share the rest evenly: 400
    // gives two of 200, 480 three of 160, and 100 a single card of 100.
    const int perRow = std::max(1, availableWidth / 150);
    return availableWidth / perRow;
}

void IconStyleSheet::chooseDecoration(int decoration)
{
    if (decoration == decoration_)
        return;
    decoration_ = decoration;
    // All is rebuilt, not just the decoration row, since the style cards draw their samples with
    // the decoration too.
    rebuild();
}

void IconStyleSheet::chooseStyle(IconStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    rebuild();
}

void IconStyleSheet::rebuild()
{
    // The keyboard stays on the entry of the same name.
    const QString focused = SettingSheetRows::focusedName(this);
    // focused has to be read before this line, which takes the old entries away.
    PageKit::clearLayout(column_);
    QList<QWidget *> made;
    column_->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("装饰"))));
    auto *decorations = new QWidget;
    auto *line = new QHBoxLayout(decorations);
    line->setContentsMargins(6, 6, 6, 6);
    BillTypeBean sample;
    sample.name = QStringLiteral("数码");
    sample.icon = QStringLiteral("shuma");
    for (const int decoration : {0, 1, 2}) {
        const bool chosen = decoration == decoration_;
        auto *entry = new QWidget;
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(6, 4, 6, 4);
        BillTypeIconOptions icon;
        icon.type = sample;
        icon.size = 40;
        icon.decoration = decoration;
        // Entry 0 is never drawn as selected; when chosen, its bold, tinted name shows it.
        icon.selected = chosen && decoration != 0;
        row->addWidget(new BillTypeIcon(icon));
        auto *name = new QLabel(translate(ProfileBean::iconDecorationName(decoration)));
        name->setFont(styledFont(name->font(), 14, chosen ? QFont::DemiBold : QFont::Normal));
        if (chosen)
            setTextColor(name, ZyContextExtensions::tintColor(this));
        row->addWidget(name);
        ZyInkWellOptions look;
        look.borderRadius = CornerRadii::circular(8);
        auto *well = new ZyInkWell(entry, [this, decoration] { chooseDecoration(decoration); }, look);
        // The name depends on the entry and not on the choice, so the new widget carries the name
        // of the one it replaces.
        well->setObjectName(QStringLiteral("decoration_%1").arg(decoration));
        well->setAccessibleName(name->text());
        line->addWidget(well, 1);
        made.append(well);
    }
    ZyCardOptions cardLook;
    cardLook.margin = QMargins();
    column_->addWidget(new ZyCard(decorations, cardLook));
    column_->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("风格"))));
    auto *wrap = new IconStyleWrap;
    for (const IconStyle style : kIconStyles) {
        ZyInkWellOptions look;
        look.borderRadius = CornerRadii::circular(8);
        auto *card = new IconStyleCard(style, style == style_, decoration_, samples_);
        auto *well = new ZyInkWell(card, [this, style] { chooseStyle(style); }, look);
        well->setObjectName(QStringLiteral("style_") + iconStyleStoredName(style));
        well->setAccessibleName(translate(iconStyleTitle(style)));
        well->setContentsMargins(3, 3, 3, 3);
        wrap->addCard(well);
        made.append(well);
    }
    column_->addWidget(wrap);
    column_->addStretch(1);
    SettingSheetRows::refocus(made, focused);
}

QCoro::Task<bool> IconStyleSheet::onSave()
{
    // The sheet can be destroyed while the sync is awaited; the pointer then turns null and no
    // member may be touched.
    QPointer<IconStyleSheet> self(this);
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.icon_decoration = decoration_;
    profile.icon_style = style_;
    // syncProfile takes no argument, so the new values have to be in the profile before it starts.
    center.profile().replace(profile);
    const bool synced = co_await center.profileSync().syncProfile();
    // false here says that the sheet is gone, whatever the sync gave.
    if (!self)
        co_return false;
    if (!synced) {
        // A failed sync leaves the sheet open, so the user can press save again.
        showToast(translate(QStringLiteral("设置失败，请重新再试")));
        co_return false;
    }
    closeZyDialog(this);
    co_return true;
}

QCoro::Task<> IconStyleSheet::show(QWidget *context)
{
    auto *sheet = new IconStyleSheet;
    // The button callbacks hold this guarded pointer and do nothing once the sheet is deleted.
    QPointer<IconStyleSheet> key = sheet;
    ZyIconButtonOptions look;
    look.constraints = QSize(40, 40);
    auto *close = new ZyIconButton(
        AppIcon::close,
        [key] {
            if (key)
                closeZyDialog(key);
        },
        look);
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    auto *save = new ZyIconButton(
        AppIcon::done,
        [key] {
            if (key)
                key->onSave();
        },
        look);
    save->setObjectName(QStringLiteral("iconStyleSave"));
    save->setAccessibleName(translate(QStringLiteral("保存")));
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("图标样式"));
    options.constraints = SizeLimits {400, 400, 0, std::numeric_limits<double>::infinity()};
    options.leading = close;
    options.actions.append(save);
    // Taken from context because the sheet has no parent yet and so no place of its own in a
    // window.
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, sheet, options);
    // The dialog's value is not used, since saving happens in onSave.
    co_await dialog;
}

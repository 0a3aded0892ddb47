/*
 * Shows the category layouts as live sample pages and writes the user's choices to the profile.
 * The recent switch and the font size are written as soon as they change, while the layout is just
 * the page in view until `onSave` writes it and closes the dialog. Profile changes come back
 * through a listener to `refresh`, which sets the rows, grids and dots anew, so the setters leave
 * the widgets alone. The sample category picked in a grid stays in the sheet. An event filter on
 * the pages turns a sideways drag into a page change.
 */
#include "widgets/sheet/type_choose_setting_sheet.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/profile/bill_setting.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/place_theme.h"
#include "app/app_theme.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_ink_well.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kLayoutCount = 3;

PcSetting pcSettingOfProfile()
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    // The profile may hold no PC settings yet; `copy` is then handed a null pointer, so callers
    // need no test of their own.
    return PcSetting::copy(profile.ext_setting.pcSetting ? &*profile.ext_setting.pcSetting : nullptr);
}

// The mark of one page under the pages: stretched and tinted while shown.
class PageDot : public QWidget
{
public:
    PageDot() { setFixedSize(22, 14); }
    void setCurrent(bool current)
    {
        current_ = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(current_ ? ZyContextExtensions::tintColor(this) : standardThemeAt(this).divider);
        // The widget keeps its width of 22 in both states, so the dots do not shift when the page
        // turns: the mark runs from 2 to 20 while current and from 8 to 14 otherwise.
        const double width = current_ ? 18 : 6;
        painter.drawRoundedRect(QRectF((this->width() - width) / 2, 4, width, 6), 3, 3);
    }

private:
    bool current_ = false;
};

} // namespace

TypeChooseSettingSheet::TypeChooseSettingSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("typeChooseSettingSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // The categories are read once, when the sheet is built: live ones with an income of 2. A
    // later change of the categories does not reach an open sheet.
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (!type.del && type.income == 2)
            types_.append(type);
    }
    const PcSetting setting = pcSettingOfProfile();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("type_choose_setting_sheet");
    column->addWidget(new TipView(translate(QStringLiteral("可以点击分类试试效果，挑选适合自己的选择方式吧~")), tip));

    BillTypeBean recentIcon;
    recentIcon.name = QStringLiteral("最近");
    recentIcon.icon = QStringLiteral("recent");
    BillTypeIconOptions iconLook;
    iconLook.type = recentIcon;
    iconLook.size = 24;
    auto *recent = SettingSheetRows::switchRow(translate(QStringLiteral("最近使用")), {}, setting.recentUse,
                                               [this](bool on) { setRecentUse(on); },
                                               QStringLiteral("recentUseRow"), &recentSwitch_,
                                               new BillTypeIcon(iconLook));
    fontSizeText_ = SettingSheetRows::trailingText({});
    auto *fontSize = SettingSheetRows::valueRow(translate(QStringLiteral("字体大小")), {}, fontSizeText_,
                                                [this] { chooseFontSize(); }, QStringLiteral("fontSizeRow"));
    column->addWidget(SettingSheetRows::card({recent, fontSize}));

    pages_ = new QStackedWidget;
    // A page's index is also its layout's number. Grid, caption, dot and the saved
    // `typeChooseStyle` all count on this order, so pages cannot be reordered without converting
    // the stored value.
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        // Created without options; `refresh` at the end of the constructor gives each grid its
        // categories and layout.
        auto *grid = new BillEditTypeWidget({});
        grid->setMinimumHeight(260);
        grids_.append(grid);
        ZyCardOptions look;
        look.margin = QMargins(2, 2, 2, 2);
        pageColumn->addWidget(new ZyCard(grid, look), 1);
        auto *caption = new QLabel(QStringLiteral(" — ") + SettingSheetRows::titleAt(BillSetting::typeChooseStyleTitles(), layout)
                                   + QStringLiteral(" — "));
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(styledFont(caption->font(), 13, QFont::DemiBold));
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, QColor(0x8a, 0x8a, 0x8a));
        caption->setPalette(palette);
        pageColumn->addWidget(caption);
        pages_->addWidget(page);
    }
    column->addWidget(pages_, 1);

    auto *dots = new QHBoxLayout;
    dots->addStretch(1);
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        auto *dot = new PageDot;
        ZyInkWellOptions look;
        look.borderRadius = CornerRadii::circular(7);
        auto *well = new ZyInkWell(dot, [this, layout] { setCurrentPage(layout); }, look);
        well->setObjectName(QStringLiteral("pageDot_%1").arg(layout));
        well->setAccessibleName(SettingSheetRows::titleAt(BillSetting::typeChooseStyleTitles(), layout));
        dots_.append(dot);
        dots->addWidget(well);
    }
    dots->addStretch(1);
    column->addLayout(dots);
    auto *confirm = new ZyConfirmButton(translate(QStringLiteral("确 定")), [this] { onSave(); });
    confirm->setObjectName(QStringLiteral("typeChooseConfirm"));
    column->addWidget(confirm);

    // A stored number outside 0 to 2 opens the nearest page, so 7 shows page 2. The page is set
    // before the first `refresh`, which marks the dot of the current page.
    pages_->setCurrentIndex(std::clamp(setting.typeChooseStyle, 0, kLayoutCount - 1));
    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { refresh(); });
    refresh();
}

int TypeChooseSettingSheet::currentPage() const
{
    return pages_->currentIndex();
}

void TypeChooseSettingSheet::setCurrentPage(int page)
{
    pages_->setCurrentIndex(std::clamp(page, 0, kLayoutCount - 1));
    // Needed even though the grids stay the same: `refresh` is what moves the mark to the dot of
    // the new page.
    refresh();
}

void TypeChooseSettingSheet::keyPressEvent(QKeyEvent *event)
{
    // The pages turn with the arrow keys as with a swipe, and stop at the ends.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        setCurrentPage(currentPage() + (event->key() == Qt::Key_Left ? -1 : 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tells a swipe from a click. The press notes its place, the moves decide whether it is a swipe,
// and the release turns the page. Presses and moves are passed on, so a plain click still picks a
// category; only the release that ends a swipe is held back.
bool TypeChooseSettingSheet::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Global coordinates, because the filter sits on many nested parts and each reports
        // positions from its own corner.
        pressAt_ = static_cast<QMouseEvent *>(event)->globalPosition();
        swiping_ = false;
        break;
    case QEvent::MouseMove:
        if (pressAt_) {
            const QPointF moved = static_cast<QMouseEvent *>(event)->globalPosition() - *pressAt_;
            // The drag must go far enough and more sideways than up or down: 40 across and 60 down
            // does not count. Once it has counted it stays a swipe until the release, even if the
            // mouse comes back.
            swiping_ = swiping_ || (std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > std::abs(moved.y()));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (pressAt_ && swiping_) {
            const double moved = static_cast<QMouseEvent *>(event)->globalPosition().x() - pressAt_->x();
            pressAt_.reset();
            swiping_ = false;
            // The direction is taken from press to release and not from how the drag began: ending
            // left of the press shows the next page, otherwise the one before. `setCurrentPage`
            // stops at both ends.
            setCurrentPage(currentPage() + (moved < 0 ? 1 : -1));
            // The drag picks no category.
            return true;
        }
        pressAt_.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Brings all widgets in line with the profile, the current page and the sample category. It runs
// after each change of any of these, so it must not write to the profile itself, or the listener
// would call it again.
void TypeChooseSettingSheet::refresh()
{
    const PcSetting setting = pcSettingOfProfile();
    recentSwitch_->setValue(setting.recentUse);
    // The row shows whole numbers only: a size of 12.5 reads as 12, while the grids below get the
    // full value.
    fontSizeText_->setText(QString::number(int(setting.typeFontSize)));
    for (int layout = 0; layout < grids_.size(); ++layout) {
        BillEditTypeOptions options;
        options.types = types_;
        options.income = 2;
        options.typeChooseStyle = layout;
        options.showRecent = setting.recentUse;
        options.typeFontSize = setting.typeFontSize;
        options.selectedTid = sampleTid_;
        // All grids share one sample category, so a pick in one is marked in the others too. A
        // report of the category already marked is dropped, which keeps a grid from setting off
        // one refresh after another.
        options.onChanged = [this](std::optional<qint64> tid) {
            if (!tid || *tid == sampleTid_)
                return;
            sampleTid_ = *tid;
            refresh();
        };
        grids_[layout]->setOptions(options);
    }
    for (int i = 0; i < dots_.size(); ++i)
        static_cast<PageDot *>(dots_[i])->setCurrent(i == currentPage());
    // The grids may have made new parts; each takes the filter once.
    pages_->installEventFilter(this);
    for (QWidget *part : pages_->findChildren<QWidget *>())
        part->installEventFilter(this);
}

// Changes a copy of the PC settings and stores it back whole, so the settings that `change` leaves
// alone keep their values and a profile without any gains an entry. `change` is held by reference,
// so `changeProfile` has to run the lambda before it returns.
void TypeChooseSettingSheet::changePcSetting(const std::function<void(PcSetting &)> &change)
{
    SettingSheetRows::changeProfile([&change](ProfileBean &profile) {
        PcSetting setting = PcSetting::copy(profile.ext_setting.pcSetting ? &*profile.ext_setting.pcSetting : nullptr);
        change(setting);
        profile.ext_setting.pcSetting = setting;
    });
}

void TypeChooseSettingSheet::setRecentUse(bool on)
{
    // The switch is not set here; the listener on the profile brings the new value to it and to
    // the grids.
    changePcSetting([on](PcSetting &setting) { setting.recentUse = on; });
}

bool TypeChooseSettingSheet::acceptsFontSize(double size)
{
    // Both ends are allowed: 8 and 18 pass, 7.9 and 18.5 do not.
    return size >= 8 && size <= 18;
}

QCoro::Task<> TypeChooseSettingSheet::chooseFontSize()
{
    QPointer<TypeChooseSettingSheet> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("分类字体大小"));
    request.placeholder = translate(QStringLiteral("数值范围（8～18）"));
    request.def = pcSettingOfProfile().typeFontSize;
    QCoro::Task<std::optional<double>> asking = showNumberDialog(request);
    const std::optional<double> size = co_await asking;
    // The sheet can be gone by the time the number dialog ends, so the guard is tested before any
    // member is used. No number means the dialog was cancelled, and the size stays as it was.
    if (!self || !size)
        co_return;
    if (!acceptsFontSize(*size)) {
        showToast(translate(QStringLiteral("数值无效，字体大小范围为 8 ～ 18")));
        co_return;
    }
    const double chosen = *size;
    changePcSetting([chosen](PcSetting &setting) { setting.typeFontSize = chosen; });
}

// The only place that stores the layout. Closing the dialog another way leaves the stored layout
// as it was, but a changed switch or font size has been written already.
void TypeChooseSettingSheet::onSave()
{
    const int page = currentPage();
    changePcSetting([page](PcSetting &setting) { setting.typeChooseStyle = page; });
    closeZyDialog(this);
}

QCoro::Task<> TypeChooseSettingSheet::show(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("分类选择方式"));
    options.constraints = SizeLimits {400, 400, 0, std::numeric_limits<double>::infinity()};
    options.backgroundColor = standardThemeAt(context).card;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, new TypeChooseSettingSheet, options);
    // The answer is not read, because whatever was chosen is already in the profile when the
    // dialog closes.
    co_await dialog;
}

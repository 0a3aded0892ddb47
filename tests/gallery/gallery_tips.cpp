// The hint band of management pages and the count-down confirm button of
// warning dialogs, each in its states.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/count_down_button.h"
#include "widgets/text_styles.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Width given to galleryOnPage() for each of the bands below. It is also written out in the
// picture's title, so the two have to change together.
constexpr int kBandWidth = 420;

// The options come in by value and are moved on, so a caller can prepare a set and hand it over;
// leaving them out gives a band with the defaults of TipView::Options.
TipView *band(const QString &text, TipView::Options options = {})
{
    return new TipView(text, std::move(options));
}

// The backup reminder's action in place of the close icon: an icon and a
// short text in the foreground colour.
QWidget *backupAction()
{
    const QColor foreground = ZyContextExtensions::foregroundColor(nullptr);
    auto *action = new QWidget;
    auto *layout = new QHBoxLayout(action);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new ZyIconView(AppIcon::backup, 18, foreground));
    auto *label = new QLabel(QStringLiteral("立即备份"));
    TextStyleData style = smallBodyStyle(nullptr);
    label->setFont(fontOfStyle(style, label->font()));
    // WindowText is the palette role a QLabel draws its text with. The icon above received the
    // same colour, which keeps the two parts of the action alike.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, foreground);
    label->setPalette(palette);
    layout->addWidget(label);
    return action;
}

// The widgets are made inside the lambda and not at namespace scope, because this object is
// constructed during static initialisation, when there is no QApplication yet and a QWidget cannot
// be created.
const GalleryRegistration tipViews(QStringLiteral("tips"), QStringLiteral("TipView, 420 wide"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QString swipe = QStringLiteral("侧滑列表项可以修改、删除或排序");

    // A pointer state cannot be had in a still picture, so it is forced on the close control. Each
    // state needs a band of its own, since a widget can sit in one row only.
    auto *hovered = band(swipe);
    hovered->closeControl()->showHoveredForPreview();
    auto *focused = band(swipe);
    focused->closeControl()->showFocusedForPreview();

    TipView::Options fixed;
    fixed.closable = false;
    TipView::Options green;
    green.color = AppTheme::googleGreen();
    TipView::Options backup;
    backup.color = ZyContextExtensions::foregroundColor(nullptr);
    // The options carry a plain widget pointer, and a widget has one parent at a time. This set
    // therefore serves a single band; a second one needs another backupAction(). The same goes for
    // the icon below.
    backup.closeWidget = backupAction();
    TipView::Options withIcon;
    withIcon.icon = new ZyIconView(AppIcon::info, 18, AppTheme::googleBlue());
    withIcon.color = AppTheme::googleBlue();

    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("closable"), band(swipe)},
        {QStringLiteral("close hovered"), hovered},
        {QStringLiteral("close focused"), focused},
        {QStringLiteral("not closable, wrapped"),
         band(QStringLiteral("切换本位币需要将现有包含币种信息的账单重新计算为目标本位币金额（不会影响账户余额），"
                             "以下是转换汇率，您也可以点击自定义设置"),
              fixed)},
        {QStringLiteral("two lines, custom colour"),
         band(QStringLiteral("长按拖动标签或分组进行排序\n点击标签或分组可进行修改、删除等操作"), green)},
        {QStringLiteral("action view in place of the close icon"),
         band(QStringLiteral("数据为本地存储，请注意备份或打开自动备份"), backup)},
        {QStringLiteral("own icon"), band(QStringLiteral("长按列表项可批量编辑"), withIcon)},
    };
    // One galleryRow() per band puts the bands under each other instead of side by side.
    for (const auto &[caption, tip] : rows)
        layout->addWidget(galleryRow({{caption, galleryOnPage(tip, kBandWidth)}}));
    return column;
});

// The default action is a callable that does nothing, which is not the same as an empty
// std::function: the "no action" picture passes {} to get the empty one.
CountDownButton *countDown(
    int seconds, std::function<void()> action = [] {})
{
    auto *button = new CountDownButton(QStringLiteral("确定"), std::move(action), seconds);
    button->setFixedSize(140, 44);
    return button;
}

const GalleryRegistration countDowns(QStringLiteral("tips"), QStringLiteral("CountDownButton, 140 × 44"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // The forced states use 0 seconds, so that they are seen on a button that is not counting.
    auto *hovered = countDown(0);
    hovered->showHoveredForPreview();
    auto *pressed = countDown(0);
    pressed->showPressedForPreview();
    auto *focused = countDown(0);
    focused->showFocusedForPreview();
    layout->addWidget(galleryRow({{QStringLiteral("idle"), countDown(0)},
                                  {QStringLiteral("hover"), hovered},
                                  {QStringLiteral("pressed"), pressed},
                                  {QStringLiteral("focus"), focused}}));
    layout->addWidget(galleryRow({{QStringLiteral("counting, 5 s"), countDown(5)},
                                  {QStringLiteral("counting, 12 s"), countDown(12)},
                                  {QStringLiteral("no action"), countDown(0, {})}}));

    // The button row of a warning dialog: Cancel, 12, then the count-down
    // taking the rest.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    ZyCupertinoButton::Options cancelLook;
    // No padding around the label, as the button's size comes from the row: a fixed height of 40
    // and a share of the width.
    cancelLook.padding = QMargins();
    cancelLook.color = ZyContextExtensions::buttonBackground(nullptr);
    auto *cancelLabel = new QLabel(QStringLiteral("取消"));
    ZyTapSurface::setTextColors(cancelLabel, ZyContextExtensions::color87(nullptr),
                                ZyContextExtensions::color38(nullptr));
    auto *cancel = new ZyCupertinoButton(
        cancelLabel, [] {}, cancelLook);
    auto *ok = new CountDownButton(
        QStringLiteral("继续"), [] {}, 5);
    // The casts give both list elements one type. The range of a for loop cannot be deduced from a
    // braced list that mixes CountDownButton and ZyCupertinoButton pointers.
    for (ZyCupertinoButton *button : {static_cast<ZyCupertinoButton *>(cancel), static_cast<ZyCupertinoButton *>(ok)}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(40);
        // Both buttons have stretch 1 and an expanding policy, so they share the width evenly: in
        // a row of 350 with a gap of 12, that is (350 - 12) / 2 = 169 each.
        rowLayout->addWidget(button, 1);
    }
    layout->addWidget(galleryRow({{QStringLiteral("in a 350 dialog row"), galleryOnPage(row, 350)}}));
    return column;
});

} // namespace

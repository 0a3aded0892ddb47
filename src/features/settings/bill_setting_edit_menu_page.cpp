/*
 * Builds the page that edits the bill editor's option buttons on copies of the stored settings, so
 * nothing reaches the profile before onSave runs. The options are split over two lists, shown and
 * hidden, and hideMenu and showMenu move one between them. Changes to either list end in
 * rebuildLists, which throws the rows away and creates them anew, while layout, height and colour
 * go through refreshValues. A row reports a finished drag or an Alt+arrow key as a position, and
 * both routes meet in moveMenu. Rows know their position only from the moment they were built, so
 * the lists must not change without a rebuild.
 */
#include "features/settings/bill_setting_edit_menu_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/my_list_tile.h"
#include "widgets/place_theme.h"
#include "widgets/press_feedback.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Walks the enum by its integer values, so the options have to stay contiguous between fav and
// merchant. An option numbered outside that range would not be offered among the hidden ones when
// it is missing from the stored list.
QList<BillEditMenu> everyMenu()
{
    QList<BillEditMenu> menus;
    for (int value = int(BillEditMenu::fav); value <= int(BillEditMenu::merchant); ++value)
        menus.append(BillEditMenu(value));
    return menus;
}

QString menuName(BillEditMenu menu)
{
    return translate(billEditMenuInfo(menu).value(QStringLiteral("name")));
}

// An empty description is returned without asking for a translation, and the row's constructor
// leaves out the second label for it.
QString menuDescription(BillEditMenu menu)
{
    const QString description = billEditMenuInfo(menu).value(QStringLiteral("desc"));
    return description.isEmpty() ? QString() : translate(description);
}

// The swatch of a chosen button colour.
class ColorSwatch : public QWidget
{
public:
    explicit ColorSwatch(const QColor &color)
        : color_(color)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(standardThemeAt(this).divider, 1));
        painter.setBrush(color_);
        // A one pixel pen is centred on its path, so the outline is pulled in by half a pixel: in
        // the 30 by 30 swatch it runs from 0.5 to 29.5 and the border is not cut off at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QColor color_;
};

} // namespace

// One shown option: the remove button, the name and description, and the
// handle that drags it. Alt with the up or down arrow moves it by the
// keyboard while the row has the focus.
class EditMenuRow : public TintFocusFrame
{
public:
    EditMenuRow(BillSettingEditMenuPage *page, BillEditMenu menu, int index)
        : TintFocusFrame(2)
        , page_(page)
        , index_(index)
    {
        setObjectName(QStringLiteral("editMenuRow_%1").arg(int(menu)));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(menuName(menu));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(6, 4, 6, 4);
        ZyIconButtonOptions look;
        look.color = SettingSheetRows::kRemoveRed;
        look.iconSize = 22;
        look.key = QStringLiteral("removeMenu_%1").arg(int(menu));
        auto *remove = new ZyIconButton(
            AppIcon::removeCircle, [page, menu] { page->hideMenu(menu); }, look);
        remove->setAccessibleName(translate(QStringLiteral("移除")) + u' ' + menuName(menu));
        line->addWidget(remove);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(menuName(menu));
        name->setFont(styledFont(name->font(), 15));
        texts->addWidget(name);
        const QString description = menuDescription(menu);
        if (!description.isEmpty()) {
            auto *sub = SettingSheetRows::trailingText(description);
            sub->setWordWrap(true);
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        handle_ = new ZyIconView(AppIcon::dragHandle, 22);
        handle_->setObjectName(QStringLiteral("dragHandle_%1").arg(int(menu)));
        handle_->setCursor(Qt::OpenHandCursor);
        // The handle has no drag logic of its own; the row watches its mouse events in
        // eventFilter.
        handle_->installEventFilter(this);
        line->addWidget(handle_);
    }

    QWidget *handle() const { return handle_; }

protected:
    // A drag is only a left press and its release on the handle; nothing moves on screen in
    // between. Qt keeps sending mouse events to the widget that was pressed, so the release
    // arrives here even when the pointer is over another row by then.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != handle_)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            dragging_ = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            if (dragging_)
                handle_->setCursor(Qt::ClosedHandCursor);
            // Only a left press is consumed. With another button dragging_ is false, the event
            // takes its normal path and the later release is ignored as well.
            return dragging_;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            handle_->setCursor(Qt::OpenHandCursor);
            // Taken in screen coordinates because the drop usually lies outside this handle, and
            // dropRow compares it with the screen positions of the other rows.
            const int globalY = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
            // The page rebuilds its rows; the drop runs once this row is done.
            QPointer<BillSettingEditMenuPage> page = page_;
            // Copied out so that the queued call does not need this row to exist any more.
            const int from = index_;
            QMetaObject::invokeMethod(
                page_,
                [page, from, globalY] {
                    if (page)
                        page->dropRow(from, globalY);
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // The target is a position to insert before, counted in the list as it stands. In a list
        // of four, row 1 goes up with target 0 and down with target 3, because target 2 would be
        // its own place. Row 0 going up gives -1 and row 3 going down gives 5, and both are
        // ignored. The key is consumed even then, so it does not go on to the base class.
        if (event->modifiers() & Qt::AltModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            const int to = event->key() == Qt::Key_Up ? index_ - 1 : index_ + 2;
            if (to >= 0 && to <= page_->menus().size() && to != index_ && to != index_ + 1)
                page_->moveMenu(index_, to);
            return;
        }
        TintFocusFrame::keyPressEvent(event);
    }

private:
    BillSettingEditMenuPage *page_;
    // Position in the page's shown list when the row was built. It is not updated; rebuildLists
    // replaces the row instead.
    int index_;
    QWidget *handle_ = nullptr;
    bool dragging_ = false;
};

BillSettingEditMenuPage::BillSettingEditMenuPage(bool inPanel, QWidget *parent)
    : QWidget(parent)
    , inPanel_(inPanel)
{
    setObjectName(QStringLiteral("billSettingEditMenuPage"));
    const BillSetting &setting = DataCenter::instance().profile().get().bill_setting;
    menus_ = setting.editMenu;
    // The placeholder value gets no row, and because onSave writes this list back, it also drops
    // out of the stored setting.
    menus_.removeAll(BillEditMenu::none);
    multiLine_ = setting.menuMultiLine;
    buttonHeight_ = setting.menuButtonHeight;
    buttonColor_ = setting.menuColor;
    // The hidden options are not stored; they are whatever the shown list lacks, in enum order.
    // From here on each known option is in one of the two lists, and hideMenu and showMenu keep it
    // so.
    for (const BillEditMenu menu : everyMenu()) {
        if (!menus_.contains(menu))
            disableMenus_.append(menu);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("记账选项"));
    if (!inPanel_)
        bar.leading = new ZyBackButton([this] { zyPopRoute(this); });
    auto *saveLabel = new QLabel(translate(QStringLiteral("保存")));
    saveLabel->setFont(styledFont(saveLabel->font(), 15, QFont::DemiBold));
    auto *save = new ZyTextButton(saveLabel, [this] { onSave(); });
    save->setObjectName(QStringLiteral("editMenuSaveAction"));
    bar.trailing = save;
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *scroll = SettingSheetRows::scrollArea();
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 12);
    rows->setSpacing(4);

    layoutControl_ = ZySlidingControl::create<bool>(
        multiLine_, [this](const bool &value) { setMultiLine(value); },
        {{false, translate(QStringLiteral("单行"))}, {true, translate(QStringLiteral("多行"))}},
        ZySlidingControlOptions {50, 30, false, 5});
    layoutControl_->setObjectName(QStringLiteral("menuLayoutControl"));
    MyListTileOptions layoutRow;
    layoutRow.title = translate(QStringLiteral("选项布局"));
    layoutRow.trailing = layoutControl_;
    layoutRow.color = QColor(Qt::transparent);
    layoutRow.margin = QMargins();
    heightText_ = SettingSheetRows::trailingText({});
    // A holder of its own, since the value inside changes between a colour swatch and a text and
    // refreshValues replaces the whole widget.
    auto *colorCell = new QWidget;
    colorHolder_ = new QVBoxLayout(colorCell);
    colorHolder_->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(SettingSheetRows::card({
        new MyListTile(layoutRow),
        SettingSheetRows::valueRow(
            translate(QStringLiteral("按钮高度")), {}, heightText_, [this] { chooseButtonHeight(); },
            QStringLiteral("buttonHeightRow")),
        SettingSheetRows::valueRow(
            translate(QStringLiteral("按钮颜色")), {}, colorCell, [this] { chooseButtonColor(); },
            QStringLiteral("buttonColorRow")),
    }));

    rows->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("显示选项（拖动可排序）"))));
    auto *shown = new QWidget;
    shownColumn_ = new QVBoxLayout(shown);
    shownColumn_->setContentsMargins(0, 0, 0, 0);
    shownColumn_->setSpacing(0);
    ZyCardOptions look;
    look.margin = QMargins(8, 4, 8, 4);
    rows->addWidget(new ZyCard(shown, look));
    EmptyViewOptions empty;
    emptyView_ = new EmptyView(empty);
    emptyView_->setObjectName(QStringLiteral("editMenuEmpty"));
    // Added first and kept for the page's lifetime as the last item of this column; rebuildLists
    // relies on that when it inserts rows at count() - 1.
    shownColumn_->addWidget(emptyView_);

    hiddenSection_ = new QWidget;
    auto *hiddenOuter = new QVBoxLayout(hiddenSection_);
    hiddenOuter->setContentsMargins(0, 0, 0, 0);
    hiddenOuter->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("已隐藏选项"))));
    auto *hidden = new QWidget;
    hiddenColumn_ = new QVBoxLayout(hidden);
    hiddenColumn_->setContentsMargins(0, 0, 0, 0);
    hiddenColumn_->setSpacing(0);
    hiddenOuter->addWidget(new ZyCard(hidden, look));
    rows->addWidget(hiddenSection_);

    ZyConfirmButtonOptions confirmLook;
    confirmLook.height = 44;
    confirmLook.margin = QMargins(12, 12, 12, 0);
    auto *confirm = new ZyConfirmButton(
        translate(QStringLiteral("保 存")), [this] { onSave(); }, confirmLook);
    confirm->setObjectName(QStringLiteral("editMenuSave"));
    rows->addWidget(confirm);
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // Both calls use the controls and columns created above without null checks, so they have to
    // stay at the end of the constructor.
    refreshValues();
    rebuildLists();
}

// The fraction is cut off before the limits apply: 26.9 gives 26, 19.9 becomes 19 and is raised to
// 20, and 60 is lowered to 48.
int BillSettingEditMenuPage::buttonHeightFrom(double value)
{
    return std::clamp(int(value), 20, 48);
}

void BillSettingEditMenuPage::setMultiLine(bool multiLine)
{
    multiLine_ = multiLine;
    refreshValues();
}

// An option that is not shown is ignored, which keeps it from entering the hidden list twice. A
// newly hidden option goes last there and takes its enum order only when the page is built again.
void BillSettingEditMenuPage::hideMenu(BillEditMenu menu)
{
    if (!menus_.removeOne(menu))
        return;
    disableMenus_.append(menu);
    rebuildLists();
}

// Runs from a queued call of the hidden row's switch, so the option may already have been moved; a
// second call finds nothing to remove and returns.
void BillSettingEditMenuPage::showMenu(BillEditMenu menu)
{
    if (!disableMenus_.removeOne(menu))
        return;
    menus_.append(menu);
    rebuildLists();
}

// Positions out of range are ignored. A target equal to from or from + 1 leaves the order alone
// but would still click and rebuild, which is why the callers filter those out first.
void BillSettingEditMenuPage::moveMenu(int from, int to)
{
    if (from < 0 || from >= menus_.size() || to < 0 || to > menus_.size())
        return;
    PressFeedback::playClickSound();
    const BillEditMenu menu = menus_.takeAt(from);
    // Taking the option out shifts everything behind it one place forward, so a move down needs
    // one less. With A B C D, moving 0 to 2 takes A and inserts it at 1, giving B A C D; moving 3
    // to 1 inserts D at 1 unchanged, giving A D B C.
    menus_.insert(from < to ? to - 1 : to, menu);
    rebuildLists();
    // The keyboard stays on the moved row.
    const QString name = QStringLiteral("editMenuRow_%1").arg(int(menu));
    for (int i = 0; i < shownColumn_->count(); ++i) {
        QWidget *row = shownColumn_->itemAt(i)->widget();
        if (row && row->objectName() == name) {
            // The row is brand new, and a layout shows a widget added to a visible parent only
            // later, from the event loop. Showing it here lets the focus request meet a visible
            // widget.
            row->show();
            row->setFocus(Qt::TabFocusReason);
        }
    }
}

// With row middles at 100, 140 and 180, row 0 dropped at 150 stops at the third row, so the target
// is 2 and it ends up second. A drop below all the middles keeps the list's length as target and
// puts the row last.
void BillSettingEditMenuPage::dropRow(int from, int globalY)
{
    // The drop lands before the first row whose middle lies below it.
    int to = int(menus_.size());
    int index = 0;
    for (int i = 0; i < shownColumn_->count(); ++i) {
        // The column also holds divider lines and the empty view. Skipping them makes index count
        // options only, so it matches positions in the shown list and not in the layout.
        auto *row = dynamic_cast<EditMenuRow *>(shownColumn_->itemAt(i)->widget());
        if (!row)
            continue;
        const int middle = row->mapToGlobal(QPoint(0, row->height() / 2)).y();
        if (globalY < middle) {
            to = index;
            break;
        }
        ++index;
    }
    // Before itself and before its successor are both the row's present place, so such a drop
    // makes no sound and no rebuild.
    if (to != from && to != from + 1)
        moveMenu(from, to);
}

QCoro::Task<> BillSettingEditMenuPage::chooseButtonHeight()
{
    // The page can be destroyed while the dialog is open, so the guard is tested after the wait,
    // before a member is touched. No value leaves the height as it was.
    QPointer<BillSettingEditMenuPage> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("按钮高度"));
    request.placeholder = translate(QStringLiteral("数值范围（20～48）"));
    request.def = buttonHeight_;
    QCoro::Task<std::optional<double>> asking = showNumberDialog(request);
    const std::optional<double> value = co_await asking;
    if (!self || !value)
        co_return;
    buttonHeight_ = buttonHeightFrom(*value);
    refreshValues();
}

QCoro::Task<> BillSettingEditMenuPage::chooseButtonColor()
{
    QPointer<BillSettingEditMenuPage> self(this);
    // The colour can also be cleared through the callback while this coroutine still waits. If the
    // sheet then returns no colour, the reset stays in place.
    QCoro::Task<std::optional<QColor>> picking = ColorPickerSheet::show(
        this, buttonColor_,
        [self] {
            if (self)
                self->resetButtonColor();
        },
        false, true);
    const std::optional<QColor> color = co_await picking;
    if (!self || !color)
        co_return;
    buttonColor_ = color;
    refreshValues();
}

// No colour means that the buttons follow the theme; refreshValues then shows the text for that in
// place of a swatch.
void BillSettingEditMenuPage::resetButtonColor()
{
    buttonColor_.reset();
    refreshValues();
}

void BillSettingEditMenuPage::onSave()
{
    LoadingGuard loading;
    // Only these four fields are written, leaving the other bill settings as they are. The hidden
    // list is not saved, since the constructor derives it from the shown one.
    SettingSheetRows::changeProfile([this](ProfileBean &profile) {
        BillSetting &setting = profile.bill_setting;
        setting.menuMultiLine = multiLine_;
        setting.menuButtonHeight = buttonHeight_;
        setting.editMenu = menus_;
        setting.menuColor = buttonColor_;
    });
    loading.hide();
    // Inside the settings panel there is nothing to go back to.
    if (!inPanel_)
        zyPopRoute(this);
}

void BillSettingEditMenuPage::refreshValues()
{
    layoutControl_->setValue(QVariant::fromValue(multiLine_));
    heightText_->setText(QString::number(buttonHeight_));
    // Replaced on each refresh, even if only the height changed, because the old widget may be of
    // the other kind. The old one has to leave the holder first, or two values would stand side by
    // side.
    if (colorValue_) {
        colorHolder_->removeWidget(colorValue_);
        SettingSheetRows::discard(colorValue_);
    }
    if (buttonColor_)
        colorValue_ = new ColorSwatch(*buttonColor_);
    else
        colorValue_ = SettingSheetRows::trailingText(translate(QStringLiteral("跟随主题色")));
    colorValue_->setObjectName(QStringLiteral("buttonColorValue"));
    colorHolder_->addWidget(colorValue_);
}

void BillSettingEditMenuPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The empty view is a third of the window's width high but at least 60: a window of 900 gives
    // 300, one of 150 gives 60.
    if (QWidget *top = window())
        emptyView_->setFixedHeight(std::max(60, top->width() / 3));
}

void BillSettingEditMenuPage::rebuildLists()
{
    for (QVBoxLayout *rows : {shownColumn_, hiddenColumn_}) {
        // Goes backwards because takeAt moves the later items forward. The layout item is deleted
        // here, while its widget is handed to discard.
        for (int i = rows->count() - 1; i >= 0; --i) {
            QWidget *widget = rows->itemAt(i)->widget();
            if (widget == emptyView_)
                continue;
            delete rows->takeAt(i);
            SettingSheetRows::discard(widget);
        }
    }
    for (int i = 0; i < menus_.size(); ++i) {
        // Inserting before the last item keeps the empty view at the end. Three options give row,
        // line, row, line, row, empty view, with no line after the last row.
        if (i > 0)
            shownColumn_->insertWidget(shownColumn_->count() - 1, new DividerLine);
        shownColumn_->insertWidget(shownColumn_->count() - 1, new EditMenuRow(this, menus_[i], i));
    }
    emptyView_->setVisible(menus_.isEmpty());
    hiddenSection_->setVisible(!disableMenus_.isEmpty());
    for (int i = 0; i < disableMenus_.size(); ++i) {
        const BillEditMenu menu = disableMenus_[i];
        if (i > 0)
            hiddenColumn_->addWidget(new DividerLine);
        hiddenColumn_->addWidget(SettingSheetRows::switchRow(
            menuName(menu), menuDescription(menu), false,
            [this, menu](bool on) {
                // The call is queued because showMenu rebuilds the lists and discards this very
                // switch, which is still handling the tap. Only turning on matters, as the switch
                // is created in the off position.
                if (on)
                    QMetaObject::invokeMethod(
                        this, [this, menu] { showMenu(menu); }, Qt::QueuedConnection);
            },
            QStringLiteral("hiddenMenu_%1").arg(int(menu))));
    }
}

/*
 * Drives the icon sheet from a few state flags and one redraw step: each handler changes the flags
 * or lists, then calls rebuild(), which empties the body and draws it again from that state. The
 * constructor lays out the search row and body, then starts loadData(), which waits for the
 * server's groups before any icon is drawn. A tap on an icon and the user's own picture both run
 * through onIconTap() and end in finish(). Code that resumes after a wait checks first that the
 * view still exists.
 */
#include "widgets/sheet/bill_type_icon_choose_view.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/text_controller.h"
#include "widgets/type_list_parts.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

// One icon of the sheet: the picture 30 high over its name, shrunk to fit
// one line.
class IconSheetCell : public FocusTapTarget
{
public:
    IconSheetCell(BillTypeIconCatalogue::Entry entry, std::function<void()> onTap)
        : FocusTapTarget(std::move(onTap))
        , entry_(std::move(entry))
    {
        // The sizes are double constants in the view's header, hence the casts to int; the drawing
        // below relies on the resulting 60 by 78 cell.
        setFixedSize(int(BillTypeIconChooseView::kCellWidth), int(BillTypeIconChooseView::kCellHeight));
        setToolTip(entry_.name);
    }

protected:
    void paintContent(QPainter &painter) override
    {
        BillTypeIconOptions look;
        look.type.icon = entry_.icon;
        look.type.name = entry_.name;
        look.size = 30;
        look.decoration = 0;
        // With a width of 60 the picture starts at x 15 and fills y 14 to 44; the name then starts
        // at y 50 and has 18 pixels, ending at 68 within the 78 high cell.
        const QRectF box((width() - 30) / 2.0, 14, 30, 30);
        BillTypeIcon::paintIcon(painter, box, look, this);
        QFont font = this->font();
        font.setPixelSize(12);
        // Steps down from 12 pixels one at a time until the name fits in 56 (width 60 less 4),
        // stopping at 8. A name still too wide at 8 is cut with an ellipsis by the draw call
        // below.
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(entry_.name) > width() - 4)
            font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color87(this));
        painter.drawText(QRectF(2, box.bottom() + 6, width() - 4, 18), Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(font).elidedText(entry_.name, Qt::ElideRight, width() - 4));
    }

private:
    BillTypeIconCatalogue::Entry entry_;
};

// A group title down the left: white on the primary colour when current.
class IconGroupButton : public FocusTapTarget
{
public:
    IconGroupButton(QString name, bool current, std::function<void()> onTap)
        : FocusTapTarget(std::move(onTap))
        , name_(std::move(name))
        , current_(current)
    {
        setFixedSize(int(BillTypeIconChooseView::kGroupColumnWidth), 36);
    }

protected:
    void paintContent(QPainter &painter) override
    {
        if (current_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::instance().tintColor());
            // The highlight is inset by 2 on each side, so a 60 by 36 button shows a 56 by 32
            // block, which leaves a gap between neighbours although the column has no spacing.
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(current_ ? AppTheme::nearlyWhite() : ZyContextExtensions::color54(this));
        painter.drawText(rect(), Qt::AlignCenter, QFontMetrics(font).elidedText(name_, Qt::ElideRight, width() - 6));
    }

private:
    QString name_;
    bool current_;
};

// Wraps `content` in a frameless area that scrolls only vertically. The area takes ownership of
// the content and resizes it to its own width, which is what makes the icon grid wrap instead of
// running off to the right.
QScrollArea *iconSheetScroll(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace

BillTypeIconChooseView::BillTypeIconChooseView(std::function<void(QVariantMap)> choose, QWidget *parent)
    : QWidget(parent)
    , choose_(std::move(choose))
    , search_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("BillTypeIconChooseView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *top = new QWidget;
    top->setFixedHeight(44);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    field_ = new ZyTextField(search_);
    field_->setObjectName(QStringLiteral("IconSearchField"));
    field_->setHint(translate(QStringLiteral("如：餐饮、早餐等")));
    field_->setTextInputAction(ZyTextField::TextInputAction::search);
    field_->setMaxLines(1);
    // Typing does not search; it only brings up the button. Emptying the field while results are
    // shown leaves the search at once and returns to the groups. The handler uses searchButton_,
    // which is created further down, so it must not run before the constructor has got that far.
    field_->setOnChanged([this](const QString &text) {
        if (!text.isEmpty()) {
            showSearchButton_ = true;
        } else if (searching_) {
            searching_ = false;
            rebuild();
        }
        searchButton_->setVisible(showSearchButton_);
    });
    field_->setOnSubmitted([this](const QString &text) { triggerSearch(text); });
    row->addWidget(field_, 1);
    auto *searchLabel = new QLabel(translate(QStringLiteral("搜索")));
    // Focus moves from the field to the view before the search runs with the text the controller
    // holds.
    searchButton_ = new ZyTextButton(searchLabel, [this] {
        setFocus();
        triggerSearch(search_->text());
    });
    searchButton_->setObjectName(QStringLiteral("IconSearchButton"));
    searchButton_->setVisible(false);
    row->addWidget(searchButton_);
    auto *custom = new QWidget;
    auto *customRow = new QHBoxLayout(custom);
    customRow->setContentsMargins(4, 0, 4, 0);
    customRow->setSpacing(4);
    customRow->addWidget(new ZyIconView(AppIcon::image, 18, ZyContextExtensions::color87));
    customRow->addWidget(new QLabel(translate(QStringLiteral("自定义"))));
    // A missing icon is the signal for onIconTap() to ask for the user's own picture.
    customButton_ = new ZyTextButton(custom, [this] { onIconTap(std::nullopt); });
    customButton_->setObjectName(QStringLiteral("IconCustomButton"));
    row->addWidget(customButton_);
    column->addWidget(top);
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);
    setMinimumSize(360, 420);
    // Must stay last: loadData() calls rebuild() before its first wait, and that needs
    // bodyLayout_.
    loadData();
}

BillTypeIconChooseView::~BillTypeIconChooseView() = default;

QList<QWidget *> BillTypeIconChooseView::iconCells() const
{
    // The pointers hold only until the next rebuild(), which replaces the cells.
    return cells_;
}

QWidget *BillTypeIconChooseView::groupButton(const QString &name) const
{
    // Gives null for an unknown name, and also while loading or showing results, since group
    // buttons exist only in the group view.
    return groupButtons_.value(name);
}

QCoro::Task<> BillTypeIconChooseView::loadData()
{
    // The view can be destroyed while the request is under way, so the code after the wait must
    // check this pointer before touching a member.
    QPointer<BillTypeIconChooseView> self(this);
    loading_ = true;
    iconGroups_.clear();
    iconGroups_.append(BillTypeIconCatalogue::builtInGroup());
    // Shows the progress indicator: the built-in group is already in the list, but loading_ takes
    // precedence in rebuild().
    rebuild();
    const nlohmann::ordered_json online = co_await BillTypeManager::instance().onlineTypes();
    if (!self)
        co_return;
    // Appended after the built-in group, which therefore stays first and is the one shown by
    // default.
    iconGroups_.append(BillTypeIconCatalogue::downloadedGroups(online));
    loading_ = false;
    rebuild();
}

void BillTypeIconChooseView::setCurrentGroup(const QString &name)
{
    currentGroup_ = name;
    rebuild();
}

QCoro::Task<> BillTypeIconChooseView::triggerSearch(QString text)
{
    const QString keyword = text.trimmed();
    // Cleared before the keyword is checked, so that submitting blanks ends a running search and
    // brings back the groups.
    searching_ = false;
    if (keyword.isEmpty()) {
        rebuild();
        co_return;
    }
    // The results are worked out once and kept; rebuild() only draws them. During loading they are
    // stored but stay hidden behind the progress indicator until loadData() finishes.
    searchResults_ = BillTypeIconCatalogue::search(iconGroups_, keyword);
    searching_ = true;
    // The button stays hidden until the field reports a new, non-empty text.
    showSearchButton_ = false;
    searchButton_->setVisible(false);
    rebuild();
}

void BillTypeIconChooseView::finish(const QVariantMap &icon)
{
    // An empty std::function throws when called, hence the test. The callback runs before the
    // dialog is closed, so the caller has the choice by the time the sheet goes.
    if (choose_)
        choose_(icon);
    closeZyDialog(this, icon);
}

QCoro::Task<> BillTypeIconChooseView::onIconTap(std::optional<QString> icon, std::optional<QString> name)
{
    if (icon) {
        // Only a pick from the lists carries "name" and "useWord"; the own picture at the end of
        // this method sends "icon" alone, so receivers must cope with both shapes.
        finish({{QStringLiteral("icon"), *icon},
                {QStringLiteral("name"), name.value_or(QString())},
                {QStringLiteral("useWord"), false}});
        co_return;
    }
    QPointer<BillTypeIconChooseView> self(this);
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album, ImagePickerType::Favorite};
    options.pickTypeIcon = true;
    options.maxWidth = 80;
    options.maxHeight = 80;
    const std::optional<QString> picked = co_await pickerImage(this, std::move(options));
    // Nothing picked, or an empty reference, leaves the sheet open and unchanged.
    if (!self || !picked || picked->isEmpty())
        co_return;
    QString reference = *picked;
    // A reference that starts with "https:/" is used as it stands. Anything else is treated as a
    // local file, which has to be compressed and stored first.
    if (!reference.startsWith(QLatin1String("https:/"))) {
        // Declared outside the try block so that an exception and an empty result from
        // compressIcon() both end in the same failure message below.
        std::optional<QString> compressed;
        try {
            compressed = FileUtil::compressIcon(reference);
        } catch (const std::exception &error) {
            logError(QStringLiteral("BillTypeIconChooseSheet compress"), error);
        }
        logInfo(QStringLiteral("compress path:") + compressed.value_or(QString()),
                QStringLiteral("BillTypeIconChooseSheet"));
        if (!compressed) {
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return;
        }
        // The icon lives in the picture store, where the type editor takes
        // "file:" references from; the temporary copy goes.
        try {
            reference = FileUtil::moveFileToDocumentDir(*compressed);
            FileUtil::deleteFile(*compressed);
        } catch (const std::exception &error) {
            logError(QStringLiteral("BillTypeIconChooseSheet store"), error);
            // An exception from either call leaves an empty reference, so it meets the same check
            // as a move that returned nothing, and finish() is never reached with an empty icon.
            reference.clear();
        }
        if (reference.isEmpty()) {
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return;
        }
    }
    finish({{QStringLiteral("icon"), reference}});
}

// Draws exactly one of four states, tested in this order: loading, search results, no groups,
// group view. The order matters because loading_ and searching_ can both be true.
void BillTypeIconChooseView::rebuild()
{
    // Both lookups are emptied together with the layout, so that iconCells() and groupButton() do
    // not hand out widgets of the previous state.
    cells_.clear();
    groupButtons_.clear();
    PageKit::clearLayout(bodyLayout_);
    if (loading_) {
        auto *progress = new ZyProgressIndicator;
        progress->setObjectName(QStringLiteral("IconSheetLoading"));
        bodyLayout_->addWidget(progress, 0, Qt::AlignCenter);
        return;
    }
    if (searching_) {
        bodyLayout_->addWidget(searchResults_.isEmpty() ? buildEmptyCard() : buildGrid(searchResults_));
        return;
    }
    if (iconGroups_.isEmpty()) {
        bodyLayout_->addWidget(buildEmptyCard());
        return;
    }
    // The first group becomes the remembered choice; a name set earlier through setCurrentGroup()
    // is kept.
    if (currentGroup_.isEmpty())
        currentGroup_ = iconGroups_.first().name;
    auto *library = new QWidget;
    auto *row = new QHBoxLayout(library);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *groups = new QWidget;
    auto *groupColumn = new QVBoxLayout(groups);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(0);
    // Starts at the first group, so a current name that matches no group still shows icons, though
    // no title is highlighted. The pointer refers into iconGroups_, which must not change before
    // buildGrid() has read it.
    const BillTypeIconCatalogue::Group *shown = &iconGroups_.first();
    for (const BillTypeIconCatalogue::Group &group : std::as_const(iconGroups_)) {
        const bool current = group.name == currentGroup_;
        if (current)
            shown = &group;
        // The name is captured by value because the button outlives this loop.
        auto *button = new IconGroupButton(group.name, current, [this, name = group.name] { setCurrentGroup(name); });
        groupColumn->addWidget(button);
        groupButtons_.insert(group.name, button);
    }
    // The stretch takes up the spare height and keeps a short list of titles at the top.
    groupColumn->addStretch();
    auto *groupArea = iconSheetScroll(groups);
    groupArea->setFixedWidth(int(kGroupColumnWidth) + 4);
    row->addWidget(groupArea);
    row->addWidget(buildGrid(shown->subs), 1);
    bodyLayout_->addWidget(library);
}

QWidget *BillTypeIconChooseView::buildGrid(const QList<BillTypeIconCatalogue::Entry> &entries)
{
    auto *grid = new QWidget;
    auto *wrap = new WrapLayout(grid, 4, 0);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const BillTypeIconCatalogue::Entry &entry : entries) {
        // Each cell's handler owns a copy of its entry, so it does not depend on `entries`, which
        // may be replaced by a later search or load.
        auto *cell = new IconSheetCell(entry, [this, entry] { onIconTap(entry.icon, entry.name); });
        cell->setObjectName(QStringLiteral("IconCell_") + entry.icon);
        wrap->addWidget(cell);
        // Only appends, so it relies on rebuild() having emptied cells_ beforehand; the order is
        // that of `entries`.
        cells_.append(cell);
    }
    return iconSheetScroll(grid);
}

// Stands in for the grid when there is nothing to list, and offers the same own-picture route as
// the button at the top through the underlined link.
QWidget *BillTypeIconChooseView::buildEmptyCard()
{
    QLabel *link = PageKit::text(translate(QStringLiteral(" 自定义分类图标 ")),
                                 PageKit::TextLook {.size = 14,
                                                    .weight = QFont::Normal,
                                                    .color = AppTheme::instance().readableTint(),
                                                    .alignment = Qt::AlignHCenter,
                                                    .wrap = true});
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    auto *tap = new ZyGestureDetector(link, [this] { onIconTap(std::nullopt); });
    tap->setObjectName(QStringLiteral("IconEmptyCustomLink"));
    EmptyViewOptions empty;
    empty.bottom = tap;
    return new EmptyView(empty);
}

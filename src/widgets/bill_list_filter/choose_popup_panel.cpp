/*
 * Builds the frame around a choice sheet and switches its header between two pages of a stacked
 * widget: page 0 with reset, search and title, page 1 with the search field. Text typed in the
 * field goes through searchChanged() to the sheet, which does the narrowing; the panel itself
 * keeps no list. Reset and confirm run the callbacks handed to the constructor. The panel owns the
 * text and focus objects and the field borrows them, which fixes the order of teardown.
 */
#include "widgets/bill_list_filter/choose_popup_panel.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/bill_list_filter/filter_controls.h"
#include "widgets/divider_line.h"
#include "widgets/focus_node.h"
#include "widgets/search_bar_widget.h"
#include "widgets/styled_font.h"
#include "widgets/text_controller.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

ZyIconButton *choosePanelCloseButton(std::function<void()> onTap)
{
    ZyIconButtonOptions options;
    options.iconSize = 16;
    options.constraints = QSize(28, 28);
    options.padding = QMargins(4, 4, 4, 4);
    return new ZyIconButton(AppIcon::close, std::move(onTap), options);
}

} // namespace

// `sheet` must not be null: it becomes a child of the panel, which from then on deletes it, and
// its height limits are set here.
ChoosePopupPanel::ChoosePopupPanel(QString title, FilterChooseSheet *sheet, std::function<void()> onReset,
                                   std::function<void()> onConfirm, int width, QWidget *parent)
    : QWidget(parent)
    , sheet_(sheet)
    , searchText_(std::make_unique<TextController>())
    , searchFocus_(std::make_unique<FocusNode>())
{
    setObjectName(QStringLiteral("ChoosePopupPanel"));
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QStackedWidget(this);
    header_->setFixedHeight(kHeaderHeight);

    auto *normal = new QWidget;
    auto *normalRow = new QHBoxLayout(normal);
    normalRow->setContentsMargins(6, 0, 0, 0);
    normalRow->setSpacing(2);
    // The search button reuses this look with another icon, so the weight set here holds for both.
    FilterIconLabelButton::Look look;
    look.icon = AppIcon::refresh;
    look.weight = 400;
    reset_ = new FilterIconLabelButton(translate(QStringLiteral("重置")), look, std::move(onReset));
    reset_->setObjectName(QStringLiteral("PanelReset"));
    normalRow->addWidget(reset_);
    look.icon = AppIcon::search;
    searchButton_ = new FilterIconLabelButton(translate(QStringLiteral("查询")), look, [this] { enterSearchMode(); });
    searchButton_->setObjectName(QStringLiteral("PanelSearch"));
    normalRow->addWidget(searchButton_);
    normalRow->addStretch(1);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("PanelTitle"));
    titleLabel->setFont(styledFont(font(), 13, QFont::DemiBold));
    normalRow->addWidget(titleLabel);
    normalRow->addStretch(1);
    header_->addWidget(normal);

    auto *searching = new QWidget;
    auto *searchRow = new QHBoxLayout(searching);
    searchRow->setContentsMargins(8, 0, 0, 0);
    searchRow->setSpacing(4);
    SearchBarWidgetOptions searchOptions;
    searchOptions.placeholder = translate(QStringLiteral("查询"));
    searchOptions.size = QSize(width, 30);
    // The field gets plain pointers; the panel's unique_ptr members stay the owners.
    searchOptions.controller = searchText_.get();
    searchOptions.focusNode = searchFocus_.get();
    searchOptions.onChanged = [this](const QString &text) { searchChanged(text); };
    search_ = new SearchBarWidget(searchOptions);
    search_->setObjectName(QStringLiteral("PanelSearchField"));
    searchRow->addWidget(search_, 1);
    auto *leave = choosePanelCloseButton([this] { leaveSearchMode(); });
    leave->setObjectName(QStringLiteral("PanelSearchClose"));
    searchRow->addWidget(leave);
    header_->addWidget(searching);

    // The confirm button sits beside the stacked header, not on one of its pages, so it stays in
    // place in both modes.
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 6, 0);
    headerRow->setSpacing(0);
    headerRow->addWidget(header_, 1);
    ZyTextButtonOptions confirmOptions;
    confirmOptions.height = 28;
    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    confirm_ = new ZyTextButton(confirmLabel, std::move(onConfirm), confirmOptions);
    confirm_->setObjectName(QStringLiteral("PanelConfirm"));
    headerRow->addWidget(confirm_);
    column->addLayout(headerRow);
    column->addWidget(new DividerLine(Qt::Horizontal, this));

    sheet->setParent(this);
    sheet->setMinimumHeight(kMinContentHeight);
    sheet->setMaximumHeight(kMaxContentHeight);
    column->addWidget(sheet, 1);
}

ChoosePopupPanel::~ChoosePopupPanel()
{
    // The field leaves its focus node and text before they go.
    delete search_;
}

QString ChoosePopupPanel::searchText() const
{
    return searchText_->text();
}

void ChoosePopupPanel::enterSearchMode()
{
    searchMode_ = true;
    header_->setCurrentIndex(1);
    QPointer<ChoosePopupPanel> self(this);
    // The focus moves on the next turn of the event loop, after the page swap. If search mode was
    // left in the meantime, the check keeps the focus from going to a field on the hidden page.
    QTimer::singleShot(0, this, [self] {
        if (self && self->searchMode_)
            self->search_->editor()->setFocus(Qt::TabFocusReason);
    });
}

// Clears the sheet's filter with an explicit searchChanged(), so the full list comes back whether
// or not clearing the text reports a change. The focus returns to the button that opened the
// search.
void ChoosePopupPanel::leaveSearchMode()
{
    searchMode_ = false;
    searchText_->clear();
    searchChanged(QString());
    header_->setCurrentIndex(0);
    searchButton_->setFocus(Qt::TabFocusReason);
}

void ChoosePopupPanel::searchChanged(const QString &text)
{
    // The sheet is held by a QPointer, so text that arrives after its deletion is dropped.
    if (sheet_)
        sheet_->setSearchText(text);
}

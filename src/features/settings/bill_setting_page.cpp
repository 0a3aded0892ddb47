#include "features/settings/bill_setting_page.h"

#include "common/translation_service.h"
#include "features/home/home_shell_controller.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSettingListWidth = 280;

} // namespace

BillSettingPage::BillSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billSettingPage"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 8, 8, 8);
    row_->setSpacing(0);
    auto *list = new QWidget;
    list->setFixedWidth(kSettingListWidth);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(translate(QStringLiteral("个性化")));
    QFont font = title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setContentsMargins(8, 8, 8, 8);
    column->addWidget(title);
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    for (const PersonalizationMenu menu : {PersonalizationMenu::color, PersonalizationMenu::font,
                                           PersonalizationMenu::appearance, PersonalizationMenu::audio,
                                           PersonalizationMenu::language}) {
        MyListTileOptions options;
        options.title = personalizationMenuTitle(menu);
        options.showArrow = true;
        options.onTap = [this, menu] { openMenu(menu); };
        auto *tile = new MyListTile(options);
        tile->setObjectName(QStringLiteral("settingRow_") + personalizationMenuKey(menu));
        rowsColumn->addWidget(tile);
    }
    column->addWidget(new ZyCard(rows));
    column->addStretch(1);
    row_->addWidget(list);
    row_->addStretch(1);
    takePendingMenuKey();
}

BillSettingPage::~BillSettingPage() = default;

void BillSettingPage::openMenu(PersonalizationMenu menu)
{
    menu_.set(menu);
    if (editor_)
        return;
    editor_ = new PersonalizationMorePage(std::nullopt, menu_, [this] { closeEditor(); }, this);
    // Replaces the stretch: the editor takes the rest of the row.
    delete row_->takeAt(1);
    row_->addWidget(editor_, 1);
}

void BillSettingPage::closeEditor()
{
    if (!editor_)
        return;
    editor_->hide();
    editor_->deleteLater();
    row_->removeWidget(editor_);
    editor_ = nullptr;
    row_->addStretch(1);
}

void BillSettingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takePendingMenuKey();
}

void BillSettingPage::takePendingMenuKey()
{
    HomeShellController *shell = HomeShellController::find();
    if (!shell)
        return;
    const std::optional<QString> key = shell->pendingPersonalizationMenuKey.get();
    if (!key)
        return;
    shell->pendingPersonalizationMenuKey.set(std::nullopt);
    if (const std::optional<PersonalizationMenu> menu = personalizationMenuFromKey(key))
        openMenu(*menu);
}

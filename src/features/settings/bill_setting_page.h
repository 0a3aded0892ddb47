#pragma once

#include "common/observable.h"
#include "features/home/more/personalization_more_page.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

// The settings of the look and feel: a list of the personalization menus
// whose rows open the personalization page beside it, on the menu of the
// row. A pending menu key left by another page (the language entry of the
// settings) opens that menu when the page is shown.
class BillSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit BillSettingPage(QWidget *parent = nullptr);
    ~BillSettingPage() override;

    Observable<PersonalizationMenu> &menu() { return menu_; }
    // The personalization page while it is open.
    PersonalizationMorePage *editor() const { return editor_; }
    void openMenu(PersonalizationMenu menu);
    void closeEditor();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takePendingMenuKey();

    Observable<PersonalizationMenu> menu_ {PersonalizationMenu::color};
    QHBoxLayout *row_ = nullptr;
    QPointer<PersonalizationMorePage> editor_;
};

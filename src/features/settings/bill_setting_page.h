#pragma once

#include "common/observable.h"
#include "core/beans/profile/bill_setting.h"
#include "features/home/more/personalization_more_page.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class HomeShellController;
class MyListTile;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class ZyCupertinoSwitch;

// The bill display and entry preferences of the settings panel's "更多":
// the personalization menus (which open the personalization page beside the
// list), the style sheets, the chart palette, the sidebar pins, and the
// switches of the bill settings. Every change takes effect at once; the page
// has no save action.
class BillSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit BillSettingPage(QWidget *parent = nullptr);
    ~BillSettingPage() override;

    static constexpr const char *kReceiptEntranceKey = "kv_receipt_entrance";

    Observable<PersonalizationMenu> &menu() { return menu_; }
    Observable<bool> &receiptEntrance() { return receiptEntrance_; }
    bool isEditorOpen() const { return editor_ != nullptr; }
    // The personalization page while it is open.
    PersonalizationMorePage *editor() const { return editor_; }
    void openMenu(PersonalizationMenu menu);
    void closeEditor();

    // The row actions, as a click runs them.
    QCoro::Task<> chooseAmountGroupStyle();
    void setReceiptEntrance(bool on);

    // The trailing text of "图标样式": the frame's name, ", ", the style's key.
    static QString iconStyleSummary(int decoration, IconStyle style);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildList();
    void refreshValues();
    void takePendingMenuKey();
    // After the frame: the main window learns whether the editor is open.
    void syncShellEditorFlag();
    void changeBillSetting(const std::function<void(BillSetting &)> &change);

    Observable<PersonalizationMenu> menu_ {PersonalizationMenu::color};
    Observable<bool> receiptEntrance_ {false};
    QHBoxLayout *row_ = nullptr;
    QScrollArea *list_ = nullptr;
    QPointer<PersonalizationMorePage> editor_;
    // The main window's controller when the page was made; gone first when
    // the window closes.
    QPointer<HomeShellController> shell_;
    QMap<PersonalizationMenu, MyListTile *> menuRows_;
    QLabel *iconStyleText_ = nullptr;
    QLabel *typeChooseText_ = nullptr;
    QLabel *billStyleText_ = nullptr;
    QLabel *amountGroupText_ = nullptr;
    QWidget *paletteStrip_ = nullptr;
    QMap<QString, ZyCupertinoSwitch *> switches_;
};

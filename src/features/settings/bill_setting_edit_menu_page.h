#pragma once

#include "core/beans/profile/bill_setting.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QVBoxLayout;
class ZySlidingControl;

// Which option buttons the bill editor shows, in which order, in one row or
// several, how high and in which colour. The edits stay on the page until
// "保存" writes them to the bill settings.
class BillSettingEditMenuPage : public QWidget
{
    Q_OBJECT
public:
    // `inPanel`: shown inside the settings panel, without a back button.
    explicit BillSettingEditMenuPage(bool inPanel = false, QWidget *parent = nullptr);

    const QList<BillEditMenu> &menus() const { return menus_; }
    const QList<BillEditMenu> &disableMenus() const { return disableMenus_; }
    bool multiLine() const { return multiLine_; }
    int buttonHeight() const { return buttonHeight_; }
    std::optional<QColor> buttonColor() const { return buttonColor_; }

    void setMultiLine(bool multiLine);
    void hideMenu(BillEditMenu menu);
    // Turned on again: the option goes last among the shown ones.
    void showMenu(BillEditMenu menu);
    // Moves the shown option at `from` to before the one at `to` (positions
    // of the list as it stands, `to` may be its length).
    void moveMenu(int from, int to);
    QCoro::Task<> chooseButtonHeight();
    QCoro::Task<> chooseButtonColor();
    void resetButtonColor();
    void onSave();

    // The height an entered value gives: whole points, held to 20..48.
    static int buttonHeightFrom(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildLists();
    void refreshValues();
    // The drag of a row by its handle ends over `globalY`.
    void dropRow(int from, int globalY);
    friend class EditMenuRow;

    bool inPanel_;
    QList<BillEditMenu> menus_;
    QList<BillEditMenu> disableMenus_;
    bool multiLine_ = false;
    int buttonHeight_ = 26;
    std::optional<QColor> buttonColor_;
    ZySlidingControl *layoutControl_ = nullptr;
    QLabel *heightText_ = nullptr;
    QWidget *colorValue_ = nullptr;
    QVBoxLayout *colorHolder_ = nullptr;
    QVBoxLayout *shownColumn_ = nullptr;
    QWidget *hiddenSection_ = nullptr;
    QVBoxLayout *hiddenColumn_ = nullptr;
    QWidget *emptyView_ = nullptr;
};

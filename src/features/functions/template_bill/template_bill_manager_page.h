#pragma once

#include "core/db/beans/template_bill_bean.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QVBoxLayout;
class ReorderListView;
class ZyCupertinoSwitch;
template<class T> class WatchedQuery;

// Lists, reorders and deletes the templates and opens their editor; its
// "记账模板" switch puts the bill editor's "模板" entry on or off. In edit
// mode each row has its remove and edit buttons and a drag handle (the
// arrow keys move the row whose handle has the keyboard).
class TemplateBillManagerPage : public QWidget
{
    Q_OBJECT
public:
    // `embedded`: shown inside the settings page, without a back button.
    explicit TemplateBillManagerPage(bool embedded = false, QWidget *parent = nullptr);
    ~TemplateBillManagerPage() override;

    const QList<TemplateBillBean> &templates() const { return templates_; }
    bool isEditMode() const { return editMode_; }
    void setEditMode(bool on);
    ZyCupertinoSwitch *favSwitch() const { return favSwitch_; }
    ReorderListView *reorderList() const { return reorderList_; }
    // The rows' cards outside edit mode, in order.
    QList<QWidget *> cards() const;

    // Whether the bill editor's menu holds its "模板" entry.
    static bool favEnabled();
    QCoro::Task<> setFavEnabled(bool on);
    QCoro::Task<> onAddBtn();
    QCoro::Task<> openEditor(int index);
    // Asks first; true when the template was deleted.
    QCoro::Task<bool> onDeleteTap(int index);
    // Moves a template as a drop does and stores the new order.
    void moveTemplate(int from, int to);

private:
    void showTemplates(const QList<TemplateBillBean> &templates);
    void rebuildList();
    QWidget *buildRow(int index);

    bool embedded_;
    bool editMode_ = false;
    std::unique_ptr<WatchedQuery<QList<TemplateBillBean>>> query_;
    QList<TemplateBillBean> templates_;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *listHolder_ = nullptr;
    ReorderListView *reorderList_ = nullptr;
    ZyCupertinoSwitch *favSwitch_ = nullptr;
    QWidget *editToggle_ = nullptr;
    QWidget *editDone_ = nullptr;
};

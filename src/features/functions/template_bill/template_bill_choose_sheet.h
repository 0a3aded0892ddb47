#pragma once

#include "core/db/beans/template_bill_bean.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class EmptyView;
class QScrollArea;
class ZyDynamicSizeGridView;
template<class T> class WatchedQuery;

// Every template as a tile in a grid (columns of about 100 wide, tiles 125
// high), following the table; a tap hands the template to `onSelect`. With
// no template, an empty view whose "创建模板" runs `onBeforeCreate` and then
// opens the editor on a new template.
class TemplateBillChooseSheet : public QWidget
{
    Q_OBJECT
public:
    TemplateBillChooseSheet(std::function<void(const TemplateBillBean &)> onSelect,
                            std::function<void()> onBeforeCreate, QWidget *parent = nullptr);
    ~TemplateBillChooseSheet() override;

    const QList<TemplateBillBean> &templates() const { return templates_; }
    ZyDynamicSizeGridView *grid() const { return grid_; }
    EmptyView *emptyView() const { return empty_; }
    // The tiles built so far, in order.
    QList<QWidget *> tiles() const;

    void select(int index);
    void openTemplateEdit();

private:
    void showTemplates(const QList<TemplateBillBean> &templates);

    std::function<void(const TemplateBillBean &)> onSelect_;
    std::function<void()> onBeforeCreate_;
    std::unique_ptr<WatchedQuery<QList<TemplateBillBean>>> query_;
    QList<TemplateBillBean> templates_;
    QScrollArea *scroll_ = nullptr;
    ZyDynamicSizeGridView *grid_ = nullptr;
    EmptyView *empty_ = nullptr;
};

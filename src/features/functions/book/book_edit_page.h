#pragma once

#include "features/functions/book/book_edit_page_base.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Where the book edit page leads outside the books feature. The home layout
// editor installs itself here; until then "自定义布局" logs and says it is
// not available.
struct BookEditHooks
{
    // Opens the home layout editor of book `bid`, which stores the layout.
    std::function<QCoro::Task<>(QWidget *context, qint64 bid)> openHomeEditor;
};
BookEditHooks &bookEditHooks();

// Creates a personal book or edits one: name, cover, theme colour, AA mode,
// month start day, home layout and linked bill types on a working copy that
// only the save stores; for an existing book also its bills (view, move,
// delete all), the AA settlement, archiving and deleting.
class BookEditPage : public BookEditPageBase
{
    Q_OBJECT
public:
    explicit BookEditPage(std::optional<BillBookBean> book, std::function<void()> close = {},
                          QWidget *parent = nullptr);
    ~BookEditPage() override;

    // The page inside a dialog without header; completes with none once it
    // closes.
    static QCoro::Task<std::optional<BillBookBean>> show(std::optional<BillBookBean> book, QWidget *context);

    bool changed() const override;
    QString title() const override;

    QWidget *archiveButton() const { return archive_; }
    QWidget *deleteButton() const { return delete_; }

    void setAA(bool on);

    QCoro::Task<> maybeConfirmDismissBeforePop() override;
    QCoro::Task<> onLayoutTap();
    QCoro::Task<> onTypesTap();
    void onViewBills();
    QCoro::Task<> onMoveBills();
    QCoro::Task<> onDeleteBills();
    QCoro::Task<> onChangeBookDel(std::optional<qint64> del);
    QCoro::Task<> onDelete();

private:
    void rebuild() override;
    QCoro::Task<bool> store(BillBookBean book) override;

    QWidget *archive_ = nullptr;
    QWidget *delete_ = nullptr;
};

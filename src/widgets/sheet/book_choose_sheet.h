#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/choose_type.h"

#include <QList>
#include <QMargins>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChooserGrid;
class EmptyView;

// The parameters of a BookChooseView.
struct BookChooseViewOptions
{
    std::optional<BillBookBean> current;
    ChooseType chooseType = ChooseType::local;
    QList<qint64> excludeBids;
    // Around the grid.
    QMargins insets {8, 0, 8, 0};
    // Beats closing the dialog with the tapped book.
    std::function<void(const BillBookBean &)> onResult;
    double minHeight = 0;
};

// The body of the book choosers: the books of a kind less the excluded
// ones, as 80-wide covers over their names (the current one on a wash of
// the primary colour, its name in it), or the empty view 220 high.
class BookChooseView : public QWidget
{
    Q_OBJECT
public:
    using Options = BookChooseViewOptions;
    explicit BookChooseView(Options options, QWidget *parent = nullptr);

    const QList<BillBookBean> &books() const { return books_; }
    // None when the empty view shows.
    ChooserGrid *grid() const { return grid_; }
    EmptyView *emptyView() const { return empty_; }

    static constexpr double kCellWidth = 80;
    static constexpr double kCellRatio = 0.67;
    static constexpr double kEmptyHeight = 220;

private:
    void choose(const BillBookBean &book);

    Options options_;
    QList<BillBookBean> books_;
    ChooserGrid *grid_ = nullptr;
    EmptyView *empty_ = nullptr;
};

// The general book chooser: a dialog 400 wide titled "选择账本". Completes
// with the tapped book; none when closed, and none for "重置" (offered with
// `reset`), which callers take as "no book".
class BookChooseSheet
{
public:
    static QCoro::Task<std::optional<BillBookBean>> show(QWidget *context, ChooseType chooseType,
                                                         std::optional<BillBookBean> curr = std::nullopt,
                                                         QList<qint64> excludeBids = {}, bool reset = false);
};

// The responsive page area at a few widths (one column with the page in the
// dialog, two and three columns) and the scaffold's shells.
#include "gallery.h"

#include "app/zy_context_extensions.h"
#include "widgets/my_list_tile.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>

namespace {

// The room a sample stands in; the scope fills it and its dialog shows over
// it, centred on a barrier, as the window's dialog would.
class DialogStage : public QWidget
{
public:
    explicit DialogStage(QSize size) { setFixedSize(size); }
    ~DialogStage() override
    {
        // The scope goes first, closing its dialog and answering its pages;
        // their callers resume here rather than never.
        delete scope_.data();
        // Delivers the queued calls addressed to the application object now, while the stage still
        // exists. Other kinds of events stay in the queue.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }

    // The scope takes the stage's full rectangle once; the stage has a fixed size, so no resize
    // handling is needed.
    void setScope(ResponsiveLayoutScope *scope)
    {
        scope_ = scope;
        scope->setParent(this);
        scope->setGeometry(rect());
    }

private:
    // Guarded, so that if the scope is deleted earlier the pointer turns null and the destructor's
    // delete does nothing.
    QPointer<ResponsiveLayoutScope> scope_;
};

// State shared by a dialog and the coroutine that waits for it. Both hold it through a shared_ptr,
// so either side may end first.
struct PendingDialog
{
    bool closed = false;
    std::coroutine_handle<> waiter;
};

// Awaits the end of a dialog. If it has already closed, await_ready skips the suspension;
// otherwise the handle is stored for StageDialog's destructor to resume. There is room for one
// waiter. The plain pointer is valid because the awaiting coroutine holds a shared_ptr across the
// wait.
struct DialogClosing
{
    PendingDialog *pending;
    bool await_ready() { return pending->closed; }
    void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
    void await_resume() { }
};

// The stand-in dialog: the barrier over the stage and the box with the
// content in the middle, sized by the dialog's rule.
class StageDialog : public QWidget
{
public:
    StageDialog(QWidget *stage, QWidget *content, const ZyDialogOptions &options,
                std::shared_ptr<PendingDialog> pending)
        : QWidget(stage)
        , content_(content)
        , options_(options)
        , pending_(std::move(pending))
    {
        setGeometry(stage->rect());
        content->setParent(this);
        // Default limits are 400 wide and 100 less than the stage's height, so 360 on a stage of
        // 460; the max stops a very low stage from giving a negative height. Limits from the
        // listenable win over fixed ones and are read once, so later changes do not resize this
        // dialog.
        SizeLimits limits;
        limits.maxWidth = 400;
        limits.maxHeight = std::max(0, stage->height() - 100);
        if (options.constraintsListenable && options.constraintsListenable->get())
            limits = *options.constraintsListenable->get();
        else if (options.constraints)
            limits = *options.constraints;
        // The content's size hint is brought within the limits and the box centred. A hint 500
        // wide under the default limit becomes 400, and on a stage 900 wide the box starts at (900
        // - 400) / 2 = 250. std::clamp requires that each minimum not exceed its maximum.
        const QSize wanted = content->sizeHint();
        const int width = int(std::clamp(double(wanted.width()), limits.minWidth, limits.maxWidth));
        const int height = int(std::clamp(double(wanted.height()), limits.minHeight, limits.maxHeight));
        box_ = QRect((stage->width() - width) / 2, (stage->height() - height) / 2, width, height);
        content->setGeometry(box_);
        // setParent hides a widget, so the content needs its own show(). The dialog is then raised
        // to lie over the scope, its sibling on the stage.
        content->show();
        show();
        raise();
    }
    // Closing a dialog means deleting it. `closed` is set first, so that a later await does not
    // suspend, and the handle is taken out before it is resumed, so it cannot run twice. The
    // waiter continues inside this destructor, while `pending_` still keeps the shared state
    // alive.
    ~StageDialog() override
    {
        pending_->closed = true;
        if (const std::coroutine_handle<> waiter = std::exchange(pending_->waiter, {}))
            waiter.resume();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The barrier covers the whole stage and the rounded box is painted over it, behind the
        // content. Colours given in the options take precedence over the theme's.
        painter.fillRect(rect(), options_.barrierColor.value_or(ZyContextExtensions::barrierColor(this)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(options_.backgroundColor.value_or(ZyContextExtensions::backgroundColor()));
        painter.drawRoundedRect(QRectF(box_), 10, 10);
    }

private:
    QPointer<QWidget> content_;
    ZyDialogOptions options_;
    std::shared_ptr<PendingDialog> pending_;
    QRect box_;
};

// Opens `content` on the nearest stage above `context` and finishes when the dialog is deleted.
// The result is nullopt in either case; values passed on closing are not carried back.
QCoro::Task<std::optional<QVariant>> showOnStage(QWidget *context, QWidget *content, ZyDialogOptions options)
{
    QWidget *stage = context;
    while (stage && !dynamic_cast<DialogStage *>(stage))
        stage = stage->parentWidget();
    if (!stage) {
        // Without a stage nothing takes `content` as a child, so it is deleted here instead of
        // being leaked.
        delete content;
        co_return std::nullopt;
    }
    auto pending = std::make_shared<PendingDialog>();
    // The stage owns the dialog as its parent, and closeOnStage or the stage's own destruction
    // ends it.
    new StageDialog(stage, content, options, pending);
    co_await DialogClosing {pending.get()};
    co_return std::nullopt;
}

// Climbs from `inside`, itself included, to the first StageDialog and deletes it, which also
// resumes its waiter. `inside` may be part of that dialog and gone afterwards, so the function
// returns at once. It answers false when no dialog encloses the widget, and ignores the result
// argument.
bool closeOnStage(QWidget *inside, std::optional<QVariant>)
{
    for (QWidget *widget = inside; widget; widget = widget->parentWidget()) {
        if (auto *dialog = dynamic_cast<StageDialog *>(widget)) {
            delete dialog;
            return true;
        }
    }
    return false;
}

QLabel *titleText(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZyContextExtensions::color87(nullptr));
    label->setPalette(palette);
    return label;
}

// Rows on one card, with room around it as pages give their lists.
QWidget *rowsOnCard(const QList<MyListTile::Options> &rows)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const MyListTile::Options &options : rows)
        layout->addWidget(new MyListTile(options));
    auto *body = new QWidget;
    auto *around = new QVBoxLayout(body);
    around->setContentsMargins(12, 12, 12, 12);
    ZyCard::Options card;
    around->addWidget(new ZyCard(column, card));
    // Takes up the spare height, so the card stays at the top at its own height.
    around->addStretch();
    return body;
}

QWidget *valueText(const QString &text)
{
    auto *label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZyContextExtensions::color54(nullptr));
    label->setPalette(palette);
    return label;
}

// Has the signature that the push expects of a page builder, which is why `level` is accepted
// though unused. The layout says whether the page stands in a dialog, and its `close` becomes the
// back action.
QWidget *bookPage(int level, bool isDialog, std::function<void()> close)
{
    Q_UNUSED(level);
    AdaptiveScaffoldOptions options;
    options.isDialog = isDialog;
    options.title = titleText(QStringLiteral("日常账本"));
    options.onBack = std::move(close);
    return new AdaptiveScaffold(
        rowsOnCard({
            {.title = QStringLiteral("成员"),
             .icon = AppIcon::people,
             .trailing = valueText(QStringLiteral("3 人")),
             .showArrow = true,
             .onTap = [] {}},
            {.title = QStringLiteral("分类"),
             .icon = AppIcon::label,
             .trailing = valueText(QStringLiteral("24 个")),
             .showArrow = true,
             .onTap = [] {}},
            {.title = QStringLiteral("预算"), .icon = AppIcon::pieChart, .showArrow = true, .onTap = [] {}},
        }),
        options);
}

// The second page builder, pushed from the book page in the three-column sample. Its rows have no
// tap action or arrow, only values.
QWidget *budgetPage(int level, bool isDialog, std::function<void()> close)
{
    Q_UNUSED(level);
    AdaptiveScaffoldOptions options;
    options.isDialog = isDialog;
    options.title = titleText(QStringLiteral("预算"));
    options.onBack = std::move(close);
    return new AdaptiveScaffold(rowsOnCard({
                                    {.title = QStringLiteral("月预算"),
                                     .subtitle = QStringLiteral("已用 62%"),
                                     .trailing = valueText(QStringLiteral("5,000.00"))},
                                    {.title = QStringLiteral("年预算"),
                                     .subtitle = QStringLiteral("已用 18%"),
                                     .trailing = valueText(QStringLiteral("60,000.00"))},
                                }),
                                options);
}

// The root of the scope: no back button, as there is nothing before it. The selected row bears the
// same name as the page that bookPage builds.
QWidget *booksRoot(QWidget *context)
{
    AdaptiveScaffoldOptions options;
    options.isDialog = false;
    options.showBack = false;
    options.title = titleText(QStringLiteral("账本"));
    auto *root = new AdaptiveScaffold(
        rowsOnCard({
            {.title = QStringLiteral("日常账本"),
             .icon = AppIcon::book,
             .showArrow = true,
             .onTap = [] {},
             .selected = true},
            {.title = QStringLiteral("旅行账本"), .icon = AppIcon::book, .showArrow = true, .onTap = [] {}},
            {.title = QStringLiteral("装修账本"), .icon = AppIcon::book, .showArrow = true, .onTap = [] {}},
        }),
        options, context);
    return root;
}

// A scope `width` wide with the books root and `depth` pages opened from it.
QWidget *scopeSample(int width, int depth)
{
    // Routes dialogs to the stage functions above. It has to happen before the first push, which
    // may need a dialog when the width allows only one column.
    setResponsiveDialogOpener({&showOnStage, &closeOnStage});
    auto *stage = new DialogStage(QSize(width, 460));
    ResponsiveLayoutScopeOptions options;
    options.roots = {&booksRoot};
    options.minColumns = 2;
    auto *scope = new ResponsiveLayoutScope(options);
    stage->setScope(scope);
    // Lays the columns out now, so that the root page exists and the number of columns is known
    // before anything is pushed.
    scope->relayout();
    QWidget *from = scope->rootPage(0);
    const ResponsivePushPageBuilder builders[] = {&bookPage, &budgetPage};
    // Each page is opened from the one before it: with depth 2 the book page comes from the root
    // and the budget page from the book page. pageAt must therefore find the new page straight
    // after the push. `depth` may not exceed the two builders; the samples use 0 to 2.
    for (int level = 0; level < depth; ++level) {
        ResponsiveLayoutPush::pushOrShow<QVariant>(from, builders[level]);
        from = scope->state().pageAt(level);
    }
    return stage;
}

const GalleryRegistration oneColumn(QStringLiteral("responsive"),
                                    QStringLiteral("600 wide: one column, the opened page in the dialog"),
                                    [] { return scopeSample(600, 1); });
const GalleryRegistration twoColumns(QStringLiteral("responsive"), QStringLiteral("900 wide: two columns"),
                                     [] { return scopeSample(900, 1); });
const GalleryRegistration threeColumns(QStringLiteral("responsive"), QStringLiteral("1120 wide: three columns"),
                                       [] { return scopeSample(1120, 2); });
const GalleryRegistration blankColumn(QStringLiteral("responsive"),
                                      QStringLiteral("900 wide, nothing opened: padded with a blank column"),
                                      [] { return scopeSample(900, 0); });

// A scaffold on a backdrop that shows where its corners are cut.
QWidget *onBackdrop(AdaptiveScaffold *scaffold, QSize size)
{
    class Backdrop : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), ZyContextExtensions::barrierColor(this));
        }
    };
    auto *backdrop = new Backdrop;
    // The extra 24 leaves 12 on each side: a scaffold of 260 by 200 stands on a backdrop of 284 by
    // 224.
    backdrop->setFixedSize(size + QSize(24, 24));
    scaffold->setParent(backdrop);
    // Shrink-wrapped, the card is only as tall as its content.
    if (scaffold->shell() == AdaptiveScaffold::Shell::shrinkWrapDialog)
        size.setHeight(std::min(size.height(), scaffold->sizeHint().height()));
    // The position is fixed at the top left margin, so a shrink-wrapped card leaves its unused
    // height as backdrop below it.
    scaffold->setGeometry(QRect(QPoint(12, 12), size));
    return backdrop;
}

// `isDialog` has three states: true and false choose the form, while nullopt leaves the choice to
// the scaffold.
AdaptiveScaffold *shellSample(std::optional<bool> isDialog, bool shrinkWrap, bool outerTitleBar)
{
    AdaptiveScaffoldOptions options;
    options.isDialog = isDialog;
    options.shrinkWrap = shrinkWrap;
    options.usesOuterTitleBar = outerTitleBar;
    options.title = titleText(QStringLiteral("预算"));
    return new AdaptiveScaffold(
        rowsOnCard({{.title = QStringLiteral("月预算"), .trailing = valueText(QStringLiteral("5,000.00"))}}), options);
}

// Each sample differs from the others in just these three flags; title, row and size are the same,
// so what varies in the picture comes from the shell.
const GalleryRegistration shells(QStringLiteral("responsive"), QStringLiteral("Scaffold shells"), [] {
    const QSize size(260, 200);
    return galleryRow({
        {QStringLiteral("window column"), onBackdrop(shellSample(false, false, false), size)},
        {QStringLiteral("dialog (no flag)"), onBackdrop(shellSample(std::nullopt, false, false), size)},
        {QStringLiteral("dialog, shrink-wrapped"), onBackdrop(shellSample(true, true, false), size)},
        {QStringLiteral("under the dialog's title bar"), onBackdrop(shellSample(true, false, true), size)},
    });
});

} // namespace

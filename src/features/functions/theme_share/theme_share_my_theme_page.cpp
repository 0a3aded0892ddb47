/*
 * Shows the stored themes as a grid that follows one key of the key-value store. A value from the
 * stream passes through applyStored(), which replaces themes_ and switches between the grid and
 * the empty card. Deleting writes a new list to the store instead of changing themes_, so the page
 * changes once the stream reports that write; saving and opening go through the openers in
 * themeSharePages(). Row numbers from the grid index themes_, so the two have to keep the same
 * order.
 */
#include "features/functions/theme_share/theme_share_my_theme_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/http/apis.h"
#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/press_feedback.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_end.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr double kEmptyHeight = 360;
} // namespace

ThemeShareMyThemePage::ThemeShareMyThemePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themeShareMyThemePage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    imageDeleter = [](QStringList addresses) { return Apis::batchDeleteImage(std::move(addresses)); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(themeSharePageBar(QStringLiteral("我的主题")));
    const ThemeShareGridScroll parts = themeShareColumnScroll();
    scroll_ = parts.scroll;
    QVBoxLayout *inner = parts.column;
    grid_ = new ThemeShareGridView;
    grid_->setColumns(kColumns);
    ThemeShareGridView::Look look;
    look.saved = true;
    grid_->setLook(look);
    inner->addWidget(grid_);
    connect(grid_, &ThemeShareGridView::cellActivated, this,
            [this](int row) { PressFeedback::tap(startingTask([this, row] { return openEntry(row); })); });
    connect(grid_, &ThemeShareGridView::deleteTapped, this,
            [this](int row) { PressFeedback::tap(startingTask([this, row] { return deleteEntry(row); })); });
    end_ = new ZyEnd;
    inner->addWidget(end_);
    auto *save = themeShareTintButton(
        QStringLiteral("保存我的主题"), [this] { onShareBtn(); }, this);
    save->setObjectName(QStringLiteral("themeShareSaveMyTheme"));
    save_ = save;
    EmptyViewOptions emptyLook;
    emptyLook.bottom = save;
    emptyLook.height = kEmptyHeight;
    empty_ = new ZyCard(new EmptyView(emptyLook));
    inner->addWidget(empty_);
    inner->addStretch(1);
    column->addWidget(scroll_, 1);

    ZyFloatingActionButtonOptions floatingLook;
    floatingLook.backgroundColor = ZyContextExtensions::tintColor(this);
    auto *floating = new ZyFloatingActionButton(
        AppIcon::add, [this] { onShareBtn(); }, floatingLook, this);
    floating->setObjectName(QStringLiteral("themeShareMyThemeAdd"));
    floating->setAccessibleName(translate(QStringLiteral("保存我的主题")));
    floating_ = floating;

    // Starts in the empty state, so the page is consistent before the stream's first value and
    // also when opening the stream throws.
    applyStored(std::nullopt);
    try {
        stream_ = KVManager::instance().readStream(QString::fromLatin1(kMyThemesKey));
        QPointer<ThemeShareMyThemePage> self(this);
        stream_->listen(this, [self](const std::optional<QString> &stored) {
            if (self)
                self->applyStored(stored);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("my themes stream"), error);
    }
}

ThemeShareMyThemePage::~ThemeShareMyThemePage() = default;

QCoro::Task<> ThemeShareMyThemePage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    co_await showZyDialog(context, new ThemeShareMyThemePage, options);
}

// Ids count down to 0 at the end of the list: removing index 1 from four entries with ids 3, 2, 1,
// 0 leaves three, renumbered 2, 1, 0. An index out of range removes nothing, but the ids are still
// rewritten. The list is taken by value, so the caller's copy stays as it was.
QList<ThemeShareBean> ThemeShareMyThemePage::withoutEntry(QList<ThemeShareBean> themes, qsizetype index)
{
    if (index >= 0 && index < themes.size())
        themes.removeAt(index);
    const qsizetype count = themes.size();
    for (qsizetype i = 0; i < count; ++i)
        themes[i].id = count - 1 - i;
    return themes;
}

QStringList ThemeShareMyThemePage::picturesToDelete(const ThemeShareBean &theme)
{
    QStringList addresses;
    if (!theme.previewImages)
        return addresses;
    for (const QString &picture : *theme.previewImages) {
        const QUrl url(picture);
        if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            addresses.append(picture);
    }
    return addresses;
}

void ThemeShareMyThemePage::applyStored(const std::optional<QString> &stored)
{
    // No value and an empty string both mean an empty list, so the decoder is only given text.
    themes_ = stored && !stored->isEmpty() ? ThemeShareBean::themesFromZipString(*stored) : QList<ThemeShareBean> {};
    // The list is rewritten whole; its ids are renumbered on every write.
    grid_->setThemes({});
    grid_->setThemes(themes_);
    const bool empty = themes_.isEmpty();
    grid_->setVisible(!empty);
    end_->setVisible(!empty);
    empty_->setVisible(empty);
}

void ThemeShareMyThemePage::onShareBtn()
{
    const auto &compose = themeSharePages().resourceEdit;
    if (!compose) {
        logInfo(QStringLiteral("no theme composing page"), themeShareTag());
        return;
    }
    // Not waited for: a saved theme reaches the grid through the store.
    QCoro::Task<std::optional<bool>> saving = compose(this, false);
    Q_UNUSED(saving);
}

QCoro::Task<> ThemeShareMyThemePage::openEntry(qsizetype index)
{
    if (index < 0 || index >= themes_.size())
        co_return;
    // The opener takes the theme by value, so a rewrite of themes_ while the detail page is open
    // leaves its entry intact.
    const auto &open = themeSharePages().detail;
    if (!open) {
        logInfo(QStringLiteral("no theme detail page"), themeShareTag());
        co_return;
    }
    // A deletion there rewrites the list, which the grid follows.
    co_await open(this, themes_[index], false, std::nullopt);
}

QCoro::Task<> ThemeShareMyThemePage::deleteEntry(qsizetype index)
{
    QPointer<ThemeShareMyThemePage> self(this);
    const std::optional<bool> confirmed = co_await showAlertDialog(translate(QStringLiteral("提示")),
                                                                   translate(QStringLiteral("确定要删除这个主题吗？")));
    // Checked after the dialog, not before: while it was open the page may have closed or the
    // stream may have replaced themes_ with a shorter list. A dismissed dialog and a refusal both
    // end here.
    if (!self || !confirmed || !*confirmed || index < 0 || index >= themes_.size())
        co_return;
    const QStringList pictures = picturesToDelete(themes_[index]);
    // Started without waiting, so a slow picture deletion does not hold back the list write.
    if (!pictures.isEmpty() && imageDeleter) {
        QCoro::Task<> removing = imageDeleter(pictures);
        Q_UNUSED(removing);
    }
    // Built from the list as it stands after the dialog; themes_ itself changes only in
    // applyStored().
    const QList<ThemeShareBean> left = withoutEntry(themes_, index);
    co_await KVManager::instance().write(QString::fromLatin1(kMyThemesKey), ThemeShareBean::themesToZipString(left));
}

void ThemeShareMyThemePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is in no layout, so it has to be placed again on every resize.
    placeFloatingButton(floating_, this);
}

void ThemeShareMyThemePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        zyPopRoute(this);
        return;
    }
    // With no cells the key goes on to the base class instead of moving focus to a hidden grid.
    if (event->key() == Qt::Key_Down && grid_->count() > 0) {
        grid_->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Shows one announcement in a web view with a back button and a spinner floating above it. The
 * constructor builds the layers and starts load(), which reads the packaged template, asks the
 * server for the record, has AnnounceTemplate fill one into the other and hands the result to the
 * web view. loadState_ links the two halves: load() sets it and the listener shows or hides the
 * spinner.
 */
#include "features/settings/announce_html_page.h"

#include "features/settings/announce_template.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "platform/web_view.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_progress_indicator.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QUrl>
#include <QShortcut>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

AnnounceHtmlPage::AnnounceHtmlPage(const QString &announceId, QWidget *parent)
    : QWidget(parent)
    , view_(new WebViewWidget(this))
{
    setObjectName(QStringLiteral("AnnounceHtmlPage"));
    auto *stack = new QStackedLayout;
    stack->setStackingMode(QStackedLayout::StackAll);
    auto *overlay = new QWidget(this);
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto *overlayColumn = new QVBoxLayout(overlay);
    overlayColumn->setContentsMargins(8, 8, 8, 8);
    ZyIconButtonOptions backOptions;
    auto *back = new ZyIconButton(AppIcon::arrowBack, [this] { closeZyDialog(this); }, backOptions);
    back->setObjectName(QStringLiteral("AnnounceBack"));
    back->setAccessibleName(translate(QStringLiteral("返回")));
    back->setStyleSheet(QStringLiteral("background: white; border-radius: 20px;"));
    back_ = back;
    auto *spinner = new ZyProgressIndicator;
    spinner->setFixedSize(60, 60);
    spinner_ = spinner;
    overlayColumn->addWidget(back_, 0, Qt::AlignLeft | Qt::AlignTop);
    overlayColumn->addStretch();
    overlayColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    overlayColumn->addStretch();
    stack->addWidget(view_);
    stack->addWidget(overlay);
    // The first widget added is the stack's current one and lies on top, so the overlay must be
    // raised to keep the back button and the spinner above the web view.
    overlay->raise();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stack);
    // The web view takes the keys; Escape still leaves the page.
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] { closeZyDialog(this); },
                                Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(leave);
    loadState_.listen(this, [this](int state) { spinner_->setVisible(state == loading); });
    // The listener is in place before load() starts, because the coroutine runs at once up to its
    // first wait and goes on after its task object is dropped.
    QCoro::Task<> loadingNow = load(announceId);
    Q_UNUSED(loadingNow);
}

void AnnounceHtmlPage::open(QWidget *context, const QString &announceId)
{
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showFullscreenDialogHeader = false;
    options.showHeader = false;
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new AnnounceHtmlPage(announceId), std::move(options));
    Q_UNUSED(shown);
}

// The id is taken by value because the coroutine outlives the constructor's reference argument.
QCoro::Task<> AnnounceHtmlPage::load(QString announceId)
{
    QFile file(QStringLiteral(":/assets/htmls/announce.html"));
    const QString html = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QPointer<AnnounceHtmlPage> self(this);
    const ResponseBean answer = co_await Apis::announceDetail(announceId.toLongLong());
    // The page may have been closed during the request, so no member is touched before this check.
    if (!self)
        co_return;
    if (!answer.success() || !answer.data.is_object()) {
        showToast(answer.msg);
        loadState_.set(failed);
        co_return;
    }
    const QString page = AnnounceTemplate::fill(html, answer.data, DataCenter::instance().languageCode(), QDateTime::currentDateTime());
    // An unreadable template gives an empty page here just as an oversized one does; both count as
    // failed.
    if (page.isEmpty()) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
        loadState_.set(failed);
        co_return;
    }
    // The selector matches the object name set in the constructor, and only text that passed the
    // colour check enters the style sheet.
    if (const std::optional<QString> color = AnnounceTemplate::checkedColor(AnnounceTemplate::text(answer.data, "bg_color")))
        setStyleSheet(QStringLiteral("#AnnounceHtmlPage { background: %1; }").arg(*color));
    html_ = page;
    loadState_.set(shown);
    view_->loadHtml(page);
}

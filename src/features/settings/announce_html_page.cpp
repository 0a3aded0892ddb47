#include "features/settings/announce_html_page.h"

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

namespace {

QString announceText(const nlohmann::ordered_json &record, const char *key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Only an https picture, percent-encoded so that it stays inside the quoted
// CSS url().
QString announceImage(const QString &text)
{
    const QUrl url(text.trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded))
        .replace(QLatin1Char('"'), QStringLiteral("%22"))
        .replace(QLatin1Char('\''), QStringLiteral("%27"))
        .replace(QLatin1Char('('), QStringLiteral("%28"))
        .replace(QLatin1Char(')'), QStringLiteral("%29"))
        .replace(QLatin1Char('\\'), QStringLiteral("%5C"));
}

} // namespace

std::optional<QString> AnnounceHtmlPage::checkedColor(const QString &text)
{
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const QString trimmed = text.trimmed();
    if (!colour.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

QString AnnounceHtmlPage::fillTemplate(const QString &html, const nlohmann::ordered_json &record,
                                       const QString &languageCode, const QDateTime &now)
{
    const QString title = announceText(record, "announce_title").toHtmlEscaped();
    const QString content = announceText(record, "content");
    const QString color = checkedColor(announceText(record, "bg_color")).value_or(QStringLiteral("#fff"));
    const QString image = announceImage(announceText(record, "bg_img"));
    QDateTime date = QDateTime::fromString(announceText(record, "date"), Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(announceText(record, "date"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!date.isValid())
        date = now;
    const QString dateText = formatDateSkeleton(date.date(), QStringLiteral("yMMMd"), languageCode).toHtmlEscaped();

    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(TITLE|CONTENT|BGCOLOR|BGIMAGE|EXTRA_JS|DATE)\\}\\}"));
    QString out;
    out.reserve(html.size() + content.size());
    QSet<QString> filled;
    qsizetype at = 0;
    // One pass over the template: a value that holds a placeholder's text
    // stays as it is.
    for (auto it = placeholder.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(html).mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(1);
        if (name != QLatin1String("TITLE") && filled.contains(name)) {
            out += match.captured(0);
            continue;
        }
        filled.insert(name);
        if (name == QLatin1String("TITLE"))
            out += title;
        else if (name == QLatin1String("CONTENT"))
            out += content;
        else if (name == QLatin1String("BGCOLOR"))
            out += color;
        else if (name == QLatin1String("BGIMAGE"))
            out += image;
        else if (name == QLatin1String("DATE"))
            out += dateText;
        // The extra script never runs: the template's policy forbids
        // scripts and the placeholder stays empty.
    }
    out += QStringView(html).mid(at);
    if (out.toUtf8().size() >= kMaxPageBytes)
        return QString();
    return out;
}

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
    overlay->raise();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stack);
    // The web view takes the keys; Escape still leaves the page.
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] { closeZyDialog(this); },
                                Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(leave);
    loadState_.listen(this, [this](int state) { spinner_->setVisible(state == loading); });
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

QCoro::Task<> AnnounceHtmlPage::load(QString announceId)
{
    QFile file(QStringLiteral(":/assets/htmls/announce.html"));
    const QString html = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QPointer<AnnounceHtmlPage> self(this);
    const ResponseBean answer = co_await Apis::announceDetail(announceId.toLongLong());
    if (!self)
        co_return;
    if (!answer.success() || !answer.data.is_object()) {
        showToast(answer.msg);
        loadState_.set(failed);
        co_return;
    }
    const QString page = fillTemplate(html, answer.data, DataCenter::instance().languageCode(), QDateTime::currentDateTime());
    if (page.isEmpty()) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
        loadState_.set(failed);
        co_return;
    }
    if (const std::optional<QString> color = checkedColor(announceText(answer.data, "bg_color")))
        setStyleSheet(QStringLiteral("#AnnounceHtmlPage { background: %1; }").arg(*color));
    html_ = page;
    loadState_.set(shown);
    view_->loadHtml(page);
}

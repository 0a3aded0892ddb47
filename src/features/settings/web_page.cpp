/*
 * Shows a web address in an embedded view below a bar with a back button and a title. The
 * constructor wires the view's signals and then loads whatever addressToLoad() picks. Progress
 * runs from the view's percent signal into progress_, whose listener shows, places and repaints
 * the thin bar. Links that the view reports as outside ones go through handOn() to another
 * program, while the back button and Escape both end in closeZyDialog().
 */
#include "features/settings/web_page.h"

#include "app/zy_context_extensions.h"
#include "common/app_settings.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "features/auth/login/login_parts.h"
#include "platform/scheme_handlers.h"
#include "platform/web_view.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Material "headset_mic".
constexpr char16_t kContactGlyph = 0xe311;

// Requires http or https and a host, so "about:blank", "file:" URLs, relative addresses and an
// empty QUrl are all refused.
bool isLoadableWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
           && !url.host().isEmpty();
}

// The thin bar over the view's top edge.
class WebPageProgressBar : public QWidget
{
public:
    // Keeps a reference to the progress and reads it when painting, so a new value shows only
    // after somebody calls update().
    explicit WebPageProgressBar(Observable<double> &progress, QWidget *parent)
        : QWidget(parent)
        , progress_(progress)
    {
        setFixedHeight(2);
        // Clicks on the strip the bar covers go through to the page below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // At width 400 a progress of 0.25 fills 100 pixels; the clamp keeps values outside 0 to 1
        // from drawing a negative or overlong bar.
        painter.fillRect(QRectF(0, 0, width() * std::clamp(progress_.get(), 0.0, 1.0), height()),
                         ZyContextExtensions::tintColor(this));
    }

private:
    Observable<double> &progress_;
};

} // namespace

const QString WebPage::kUserAgent = QStringLiteral(
    "Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/16.6 Mobile/15E148 Safari/604.1");

WebPage::WebPage(const QUrl &uri, const QString &title, bool showContact, QWidget *parent)
    : QWidget(parent)
    , view_(new WebViewWidget(this, kUserAgent))
{
    setObjectName(QStringLiteral("WebPage"));
    bar_ = new QWidget(this);
    bar_->setFixedHeight(50);
    auto *row = new QHBoxLayout(bar_);
    row->setContentsMargins(8, 0, 8, 0);
    auto *back = new ZyBackButton([this] { closeZyDialog(this); });
    back->setObjectName(QStringLiteral("WebPageBack"));
    back_ = back;
    title_ = PageKit::text(title,
                           PageKit::TextLook {.size = 17,
                                              .weight = QFont::DemiBold,
                                              .color = ZyContextExtensions::color87,
                                              .alignment = Qt::AlignCenter,
                                              .wrap = true});
    // Plain text shows a title with angle brackets as written; QLabel would otherwise guess
    // whether it is rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(QStringLiteral("WebPageTitle"));
    row->addWidget(back_);
    row->addWidget(title_, 1);
    if (showContact) {
        auto *contact = new LoginGlyphButton(AppIcon::helpOutline, [this] { openContactUsPage(this); }, bar_);
        contact->setObjectName(QStringLiteral("WebPageContact"));
        contact->setAccessibleName(translate(QStringLiteral("联系我们")));
        contact->setFixedSize(40, 40);
        contact_ = contact;
        row->addWidget(contact_);
    } else {
        // A gap as wide as the back button balances the row, so the title stays centred without
        // the contact button.
        row->addSpacing(back_->sizeHint().width());
    }

    // The bar is a child of the view and sits in no layout, so it covers the page's top edge
    // without taking height from it. The listener below has to set its geometry itself.
    auto *progressBar = new WebPageProgressBar(progress_, view_);
    progressBar->setObjectName(QStringLiteral("WebPageProgress"));
    // progress_ starts at 1.0, which counts as finished, so the bar starts hidden.
    progressBar->hide();
    progress_.listen(this, [this, progressBar](double) {
        progressBar->setVisible(isProgressShown());
        progressBar->setGeometry(0, 0, view_->width(), 2);
        // The bar shares its parent with whatever children the view has, and raising it keeps it
        // above them.
        progressBar->raise();
        progressBar->update();
    });
    // The web view takes the keys; Escape still leaves the page.
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, [this] { closeZyDialog(this); },
                                Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(leave);
    view_->setOutsideSchemes({QStringLiteral("xhsdiscover")});
    // Turns percent into a fraction: 45 becomes 0.45, and 100 becomes 1.0, at which
    // isProgressShown() turns false and the bar disappears.
    connect(view_, &WebViewWidget::loadProgress, this, [this](int percent) { progress_.set(percent / 100.0); });
    connect(view_, &WebViewWidget::outsideLinkRequested, this, [this](const QUrl &url) { handOn(url); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar_);
    column->addWidget(view_, 1);

    // Loading comes last, when the progress and link signals are already connected, so none of
    // their early reports is missed. If there is no usable address the view stays empty and a log
    // line is the only sign.
    const QUrl address = addressToLoad(uri);
    if (address.isEmpty())
        logInfo(QStringLiteral("WebPage: nothing to load"));
    else
        view_->loadUrl(address);
}

void WebPage::open(QWidget *context, const QUrl &uri, const QString &title, bool showContact)
{
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showFullscreenDialogHeader = false;
    options.showHeader = false;
    // Dropping a QCoro task does not cancel it: the dialog stays open, and the caller is not told
    // when it closes.
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new WebPage(uri, title, showContact), std::move(options));
    Q_UNUSED(shown);
}

QUrl WebPage::addressToLoad(const QUrl &uri)
{
    if (isLoadableWebAddress(uri))
        return uri;
    // The setting gets the same test as `uri`. If it fails too, the empty QUrl tells the
    // constructor to load nothing.
    const QUrl website(AppSettings::instance().value(QStringLiteral("website_url")));
    return isLoadableWebAddress(website) ? website : QUrl();
}

bool WebPage::isProgressShown() const
{
    return progress_.get() >= 0 && progress_.get() < 1;
}

// Only the scheme is logged when no program takes the link, not the link itself.
void WebPage::handOn(const QUrl &url)
{
    // The page stays where it is; the link goes to its own program, if the
    // desktop names one.
    if (!SchemeHandlers::openWithHandler(url))
        logInfo(QStringLiteral("WebPage: no program for a %1 link").arg(url.scheme()));
}

/*
 * A scrolling timeline of released versions is fetched page by page and redrawn from scratch
 * whenever its state changes. loadMore() appends one fetched page to versions_, and rebuild()
 * turns that list, the loading flag and the running version code into rows plus a spinner or
 * footer. Scroll bar signals, and a check queued after each load, lead to loadWhenNearTheEnd(),
 * which asks for the next page while little content is left below the viewport. loading_ keeps
 * fetches from overlapping, and hasMore_ ends them for good once a page comes back short.
 */
#include "features/settings/app_version_history_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "features/auth/auth_text_scale.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/markdown_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_progress_indicator.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QColor historyTextColor(double share)
{
    QColor base = AppTheme::instance().isAppAppearanceDark() ? QColor(Qt::white) : QColor(Qt::black);
    base.setAlphaF(share);
    return base;
}

QColor historyAccent()
{
    return ColorExt::darkenColor(AppTheme::instance().tintColor());
}

// Marks the newest entry, unless that entry is also the running version: then the accent colour
// wins.
const QColor kHistoryGreen(0x4c, 0xaf, 0x50);

// The dot and the dashed line of one timeline row.
class VersionTimelineNode : public QWidget
{
public:
    // Only the width is fixed. The height follows the row, so the line below the dot grows with
    // the length of the notes.
    VersionTimelineNode(QColor dot, bool lineAbove, bool lineBelow, QWidget *parent)
        : QWidget(parent)
        , dot_(dot)
        , above_(lineAbove)
        , below_(lineBelow)
    {
        setFixedWidth(20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double x = width() / 2.0;
        const double dotY = 10;
        QColor line = AppTheme::instance().installed().divider;
        // Replaces whatever alpha the theme's divider colour has; it does not multiply it.
        line.setAlphaF(0.72);
        QPen dashes(line, 1);
        // Dash lengths count in pen widths. With the pen 1 wide this gives 4 pixels drawn and 4
        // left open.
        dashes.setDashPattern({4, 4});
        painter.setPen(dashes);
        // The line segments stop at the dot's edge: with its centre at 10 and a radius of 4, the
        // upper one runs from 0 to 6 and the lower one from 14 to the row's bottom.
        if (above_)
            painter.drawLine(QPointF(x, 0), QPointF(x, dotY - 4));
        if (below_)
            painter.drawLine(QPointF(x, dotY + 4), QPointF(x, height()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot_);
        painter.drawEllipse(QPointF(x, dotY), 4, 4);
    }

private:
    QColor dot_;
    bool above_;
    bool below_;
};

} // namespace

// An empty fetcher falls back to the real API call, so callers can pass their own source of pages.
AppVersionHistoryPage::AppVersionHistoryPage(PageFetcher fetcher, QWidget *parent)
    : QWidget(parent)
    , fetcher_(fetcher ? std::move(fetcher) : PageFetcher([](int page) { return Apis::appVersions(page); }))
{
    setObjectName(QStringLiteral("AppVersionHistoryPage"));
    // The page needs keyboard focus for keyPressEvent() to receive the scrolling keys.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("版本记录"));
    bar.leading = new ZyBackButton;
    column->addWidget(new CustomCupertinoPageBar(bar, this));
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(16, 16, 16, 16);
    listLayout_->setSpacing(22);
    scroll_ = PageKit::plainScroll(list_);
    column->addWidget(scroll_, 1);
    // Both signals are needed: the value changes when the user scrolls, the range when the content
    // or the window changes height.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadWhenNearTheEnd(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { loadWhenNearTheEnd(); });
    // A build number that does not parse becomes 0, and then no row is marked as current. This
    // call already rebuilds, so list_ and listLayout_ must exist before it.
    setRunningVersionCode(parseDecimalInteger(DataCenter::instance().getPackageInfo().buildNumber).value_or(0));
    rebuild();
    // The first page is requested from the event loop, after construction. Having this as context
    // drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A QCoro task starts at once and runs on after its Task object is gone, so the local may
        // go out of scope while the fetch is pending.
        QCoro::Task<> loading = loadMore();
        Q_UNUSED(loading);
    });
}

// Returns the index of the row to mark as current, or nothing when the list is empty or the
// running code is below 1.
std::optional<qsizetype> AppVersionHistoryPage::visibleCurrentVersion(const QList<Version> &versions, qint64 running)
{
    if (versions.isEmpty() || running < 1)
        return std::nullopt;
    // An exact match is sought through the whole list first, so that an older entry standing
    // earlier cannot win over it.
    for (qsizetype i = 0; i < versions.size(); ++i) {
        if (versions[i].versionCode == running)
            return i;
    }
    // Otherwise the first entry not newer than the running code is taken. With codes 110, 104, 100
    // and running 105, that is index 1. Codes below 1 are passed over.
    for (qsizetype i = 0; i < versions.size(); ++i) {
        if (versions[i].versionCode >= 1 && versions[i].versionCode <= running)
            return i;
    }
    return std::nullopt;
}

QDate AppVersionHistoryPage::releaseDateOf(qint64 releaseTime)
{
    // A missing or negative time is shown as today's date; other values are seconds since the
    // epoch, turned into a local date.
    if (releaseTime <= 0)
        return QDate::currentDate();
    return QDateTime::fromSecsSinceEpoch(releaseTime).date();
}

// The order of the tests matters: an empty list has its own message, and the closing line appears
// only when no further page can come.
QString AppVersionHistoryPage::footerText() const
{
    if (loading_)
        return QString();
    if (versions_.isEmpty())
        return translate(QStringLiteral("暂无版本记录"));
    if (hasMore_)
        return QString();
    return translate(QStringLiteral("没有更多了"));
}

void AppVersionHistoryPage::setRunningVersionCode(qint64 code)
{
    runningVersionCode_ = code;
    rebuild();
}

QCoro::Task<> AppVersionHistoryPage::loadMore()
{
    if (loading_ || !hasMore_)
        co_return;
    // The page may be destroyed while the coroutine is suspended. The guarded pointer then turns
    // null, and no member may be touched after the await before it is tested.
    QPointer<AppVersionHistoryPage> self(this);
    loading_ = true;
    rebuild();
    QList<Version> answer;
    try {
        QCoro::Task<QList<Version>> fetching = fetcher_(page_);
        answer = co_await fetching;
    } catch (const std::exception &) {
        // A failed fetch counts as an empty page, so it also clears hasMore_ below and ends the
        // paging.
        answer.clear();
    }
    // An answer after the page closed is dropped.
    if (!self)
        co_return;
    versions_.append(answer);
    ++page_;
    // A page shorter than kPageSize is the last one. If the total is an exact multiple of it, one
    // more, empty page is fetched to find the end.
    hasMore_ = answer.size() >= kPageSize;
    loading_ = false;
    rebuild();
    // Checked again once the event loop runs: if the rows do not fill the viewport there is
    // nothing to scroll, and pages go on loading until they do or the list ends.
    QTimer::singleShot(0, this, [this] { loadWhenNearTheEnd(); });
}

void AppVersionHistoryPage::loadWhenNearTheEnd()
{
    // From the list's own height: the scroll range follows it only once the
    // layout ran.
    const int contentHeight = std::max(list_->sizeHint().height(), list_->height());
    // The pixels still hidden below the viewport: content of 1500, a viewport of 600 and a scroll
    // value of 700 leave 200.
    const int below = contentHeight - scroll_->viewport()->height() - scroll_->verticalScrollBar()->value();
    // The test for an empty list leaves the first page to the constructor's timer, since signals
    // may arrive before any version is there.
    if (below < kLoadMoreDistance && !loading_ && hasMore_ && !versions_.isEmpty()) {
        QCoro::Task<> loading = loadMore();
        Q_UNUSED(loading);
    }
}

void AppVersionHistoryPage::rebuild()
{
    PageKit::clearLayout(listLayout_);
    const QColor accent = historyAccent();
    const std::optional<qsizetype> current = visibleCurrentVersion(versions_, runningVersionCode_);
    const double scale = authTextScale();
    for (qsizetype i = 0; i < versions_.size(); ++i) {
        const Version &version = versions_[i];
        // An empty optional never equals an index, so without a current version this is false for
        // each row.
        const bool isCurrent = current == i;
        const bool isLatest = i == 0;
        auto *row = new QWidget(list_);
        row->setObjectName(QStringLiteral("VersionTimelineItem"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);

        const QDate day = releaseDateOf(version.releaseTime);
        auto *date = new QWidget(row);
        auto *dateColumn = new QVBoxLayout(date);
        dateColumn->setContentsMargins(0, 0, 0, 0);
        dateColumn->setSpacing(2);
        const QColor dateColor = isCurrent ? accent : historyTextColor(0.87);
        auto *monthDay = PageKit::text(
            QString(),
            PageKit::TextLook {
                .size = double(14 * scale), .weight = QFont::Normal, .color = dateColor, .inPoints = true},
            date);
        monthDay->setTextFormat(Qt::RichText);
        // Only the month gets the larger size; the rest keeps the label's own font. 5 August reads
        // "8 / 5" with a large 8.
        monthDay->setText(QStringLiteral("<span style=\"font-size:%1pt\">%2</span> / %3")
                              .arg(20 * scale)
                              .arg(day.month())
                              .arg(day.day()));
        monthDay->setObjectName(QStringLiteral("VersionDate"));
        monthDay->setAlignment(Qt::AlignRight);
        auto *year = PageKit::text(QString::number(day.year()),
                                   PageKit::TextLook {.size = double(12 * scale),
                                                      .weight = QFont::DemiBold,
                                                      .color = isCurrent ? accent : historyTextColor(0.54),
                                                      .inPoints = true},
                                   date);
        QFont yearFont = year->font();
        yearFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        year->setFont(yearFont);
        year->setAlignment(Qt::AlignRight);
        dateColumn->addWidget(monthDay);
        dateColumn->addWidget(year);
        dateColumn->addStretch();
        // Every row's date column is as wide as the widest date can be, so the
        // timeline's dots and cards stand in one line down the page.
        QFont dayFont = monthDay->font();
        dayFont.setPointSizeF(20 * scale);
        // Measured in two parts because the month and the day use different font sizes.
        const int widestDate = QFontMetrics(dayFont).horizontalAdvance(QStringLiteral("12"))
            + QFontMetrics(monthDay->font()).horizontalAdvance(QStringLiteral(" / 30")) + 4;
        date->setFixedWidth(widestDate);
        rowLayout->addWidget(date, 18);

        const QColor dot = isCurrent ? accent : isLatest ? kHistoryGreen : QColor(0x9e, 0x9e, 0x9e);
        // The first row has no line above and the last none below, so a single version shows just
        // its dot.
        rowLayout->addWidget(new VersionTimelineNode(dot, !isLatest, i + 1 < versions_.size(), row));

        auto *right = new QWidget(row);
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(0, 0, 0, 0);
        rightColumn->setSpacing(6);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(6);
        const QColor nameColor = isCurrent ? accent : isLatest ? kHistoryGreen : historyTextColor(0.54);
        auto *name = PageKit::text(
            QStringLiteral("v") + version.versionName,
            PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .color = nameColor, .inPoints = true}, right);
        name->setObjectName(QStringLiteral("VersionName"));
        heading->addWidget(name);
        const auto tag = [&](const QString &text, QColor color, const char *objectName) {
            auto *label = PageKit::text(
                translate(text),
                PageKit::TextLook {.size = 10, .weight = QFont::DemiBold, .color = color, .inPoints = true}, right);
            label->setObjectName(QString::fromLatin1(objectName));
            heading->addWidget(label);
        };
        // A row can be both current and latest. It then carries both tags, while its dot and name
        // take the accent colour.
        if (isCurrent)
            tag(QStringLiteral("当前"), accent, "VersionCurrentTag");
        if (isLatest)
            tag(QStringLiteral("最新"), kHistoryGreen, "VersionLatestTag");
        heading->addStretch();
        rightColumn->addLayout(heading);

        auto *card = new QWidget(right);
        card->setObjectName(QStringLiteral("VersionContentCard"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        // The current card is a faint wash of the accent colour; the others use the theme's card
        // colour.
        QColor fill = isCurrent ? accent : AppTheme::instance().installed().card;
        if (isCurrent)
            fill.setAlphaF(0.08);
        QColor outline = accent;
        // Other cards get a fully transparent outline instead of none, so the 1px border takes the
        // same room on each card.
        outline.setAlphaF(isCurrent ? 0.18 : 0.0);
        // The colours are written with alpha first, which a plain colour name would lose: an
        // opacity of 0.08 becomes #14 followed by red, green and blue. Selecting by object name
        // keeps the style off the card's children.
        card->setStyleSheet(QStringLiteral("#VersionContentCard { background: %1; border: 1px solid %2;"
                                           " border-radius: 8px; }")
                                .arg(fill.name(QColor::HexArgb), outline.name(QColor::HexArgb)));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 10, 12, 10);
        if (!version.title.isEmpty())
            cardColumn->addWidget(PageKit::text(
                version.title,
                PageKit::TextLook {
                    .size = 15, .weight = QFont::DemiBold, .color = historyTextColor(0.87), .inPoints = true},
                card));
        // The plain notes serve only as a fallback, and they too pass through the Markdown view.
        const QString notes = version.releaseNotes.isEmpty() ? version.releaseNotesPlain : version.releaseNotes;
        if (!notes.isEmpty()) {
            auto *view = new MarkdownView(card);
            view->setObjectName(QStringLiteral("VersionNotes"));
            view->setMarkdownText(notes, historyTextColor(0.70));
            // The notes do not scroll by themselves; the view is fitted to its text and the page
            // scrolls as a whole.
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->fitHeightToText(16, QWIDGETSIZE_MAX);
            cardColumn->addWidget(view);
        }
        rightColumn->addWidget(card);
        rowLayout->addWidget(right, 82);
        listLayout_->addWidget(row);
    }
    if (loading_) {
        // A page is on its way: the common spinner, centred.
        auto *spinner = new ZyProgressIndicator(QString(), list_);
        spinner->setObjectName(QStringLiteral("VersionLoading"));
        listLayout_->addWidget(spinner, 0, Qt::AlignHCenter);
        // The stretch keeps a short list at the top. The spinner takes the footer's place, hence
        // the early return.
        listLayout_->addStretch();
        return;
    }
    const QString footer = footerText();
    auto *footerLabel = PageKit::text(footer,
                                      PageKit::TextLook {.size = double(versions_.isEmpty() ? 14 : 12),
                                                         .weight = QFont::Normal,
                                                         .color = historyTextColor(0.38),
                                                         .inPoints = true},
                                      list_);
    footerLabel->setObjectName(QStringLiteral("VersionFooter"));
    footerLabel->setAlignment(Qt::AlignCenter);
    // With no versions the label is tall, so the message stands clear of the page bar; below rows
    // it is a thin line, kept even when its text is empty.
    footerLabel->setMinimumHeight(versions_.isEmpty() ? 160 : 16);
    listLayout_->addWidget(footerLabel);
    listLayout_->addStretch();
}

void AppVersionHistoryPage::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = scroll_->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Down:
        // The scroll bar clamps values to its range, so no bounds check is needed. Moving it emits
        // valueChanged, so keys load further pages just as the mouse does.
        bar->setValue(bar->value() + bar->singleStep() * 3);
        return;
    case Qt::Key_Up:
        bar->setValue(bar->value() - bar->singleStep() * 3);
        return;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + bar->pageStep());
        return;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep());
        return;
    default:
        // Other keys go to the base class, which leaves them unaccepted so that they can reach the
        // parent widget.
        QWidget::keyPressEvent(event);
    }
}

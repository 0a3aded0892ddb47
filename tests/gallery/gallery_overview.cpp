// The overview page of the main window with the server's notice and the
// backup reminder over its two root columns, and the notice strip in its
// states.
#include "gallery.h"

#include "app/data_center.h"
#include "app/version_check.h"
#include "core/controllers/user_controller.h"
#include "features/home/overview/marquee_text.h"
#include "features/home/overview/notice_bar.h"
#include "features/home/overview/overview_page.h"
#include "widgets/zy_gesture_detector.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Shows the overview page for a signed-in user and, apart from it, a column of notice strips.
// sampleNotice makes the notices for both. SignedInWithNotice writes to the shared DataCenter
// before it builds the page and clears the notice and the sign-in when destroyed, while the strips
// from bar get their notice directly. Both replace the marquee's time source with a fixed one, so
// that the moving text stands at a known place in the picture.
constexpr int kBarWidth = 420;

NoticeBean sampleNotice(std::optional<QString> bgColor, bool withLink, bool pin = true)
{
    NoticeBean notice;
    notice.show = true;
    notice.pin = pin;
    notice.title = QStringLiteral("公告");
    notice.text = QStringLiteral("新版本已上线：账单支持批量编辑，统计页新增年度对比，欢迎更新体验");
    // The colour is passed on as unparsed text, which lets a sample hand in a value that is no
    // readable colour; nullopt means that the notice has no colour of its own.
    notice.bgColor = std::move(bgColor);
    if (withLink)
        notice.url = QStringLiteral("https://example.com/notice");
    return notice;
}

// Signs a user in and publishes a notice for as long as the sample stands,
// then puts the state back after the page is gone, so that no other sample
// sees it.
class SignedInWithNotice : public QWidget
{
public:
    // The order matters: the user is signed in before the profile is read and changed, and the
    // page is built last so that it finds profile and notice in place from the start. The profile
    // is copied, altered and put back whole; with auto_backup off the backup reminder shows.
    explicit SignedInWithNotice(const NoticeBean &notice)
    {
        gallerySignIn(1);
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.auto_backup = false;
        DataCenter::instance().profile().replace(profile);
        DataCenter::instance().versionCheck().notice().replace(notice);
        page_ = new OverviewPage(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page_);
        if (NoticeBar *bar = page_->noticeBar())
            bar->marquee()->setTimeSource([] { return qint64(0); });
    }
    ~SignedInWithNotice() override
    {
        // Left to Qt, the page would be deleted only after this body, in the base destructor, and
        // would still be there to react while the notice is taken away and the user signed out.
        // The QPointer is null if the page has already gone, and deleting null does nothing.
        delete page_.data();
        DataCenter::instance().versionCheck().notice().replace(std::nullopt);
        gallerySignIn(0);
    }

private:
    QPointer<OverviewPage> page_;
};

const GalleryRegistration page(QStringLiteral("overview"),
                               QStringLiteral("OverviewPage, 1100 × 520: pinned notice in its own colour with a "
                                              "link, the backup reminder, the two root columns (not installed)"),
                               [] {
                                   // Eight digits put the alpha first: 0x33 is 51 of 255, so the
                                   // blue is 20 % opaque.
                                   auto *sample
                                       = new SignedInWithNotice(sampleNotice(QStringLiteral("#332196F3"), true));
                                   sample->setFixedSize(1100, 520);
                                   return sample;
                               });

NoticeBar *bar(const NoticeBean &notice, qint64 atMs = 0)
{
    auto *strip = new NoticeBar(notice, [] {});
    strip->setFixedWidth(kBarWidth);
    // The time is captured by value because the strip asks for it after this function has
    // returned. At 1500 ms the text stands 75 points along, which is 50 points a second.
    strip->marquee()->setTimeSource([atMs] { return atMs; });
    return strip;
}

const GalleryRegistration bars(QStringLiteral("overview"), QStringLiteral("NoticeBar, 420 wide"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *hovered = bar(sampleNotice(std::nullopt, true));
    hovered->tapArea()->showHoveredForPreview();
    auto *pressed = bar(sampleNotice(std::nullopt, true));
    pressed->tapArea()->showPressedForPreview();
    auto *focused = bar(sampleNotice(std::nullopt, true));
    focused->tapArea()->showFocusedForPreview();
    NoticeBean untitled = sampleNotice(std::nullopt, false);
    // The optional itself is emptied here, not set to an empty string; this is the case in which
    // the strip uses its fallback text.
    untitled.text.reset();

    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("no colour of its own: the tint at 10 %, no link"), bar(sampleNotice(std::nullopt, false))},
        {QStringLiteral("with a link: the arrow"), bar(sampleNotice(std::nullopt, true))},
        {QStringLiteral("hovered"), hovered},
        {QStringLiteral("pressed"), pressed},
        {QStringLiteral("focused"), focused},
        {QStringLiteral("1.5 s into a pass (75 points along)"), bar(sampleNotice(std::nullopt, true), 1500)},
        {QStringLiteral("80FF0000: half-transparent red"), bar(sampleNotice(QStringLiteral("80FF0000"), true))},
        {QStringLiteral("#0F0: opaque green"), bar(sampleNotice(QStringLiteral("#0F0"), false))},
        {QStringLiteral("unreadable colour: black, light text"), bar(sampleNotice(QStringLiteral("blue"), true))},
        {QStringLiteral("no text: the fallback text"), bar(untitled)},
    };
    // Adding a row to the layout makes it a child of the column, so deleting the column frees the
    // rows too.
    for (const auto &[caption, strip] : rows)
        layout->addWidget(galleryRow({{caption, strip}}));
    return column;
});

} // namespace

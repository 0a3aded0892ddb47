#include "features/functions/theme_share/theme_share_detail_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "core/http/apis_theme_share.h"
#include "core/http/response_bean.h"
#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_bill_type_page.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_like.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "widgets/app_icons.h"
#include "widgets/carousel_view.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/guided_tour.h"
#include "widgets/like_button.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"
#include "widgets/theme_share_user_share_card.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_bottom_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace {

using Json = nlohmann::ordered_json;

constexpr double kDetailPageAspect = 9.0 / 16.0;
constexpr double kDetailViewportFraction = 0.8;
constexpr double kDetailEnlarge = 0.25;
constexpr int kDetailOverlayInset = 12;
constexpr int kDetailBackDiameter = 36;

void setDetailTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// One preview of the carousel: the picture in a card outlined in the
// divider colour.
QWidget *detailPreviewPage(const QString &address)
{
    ZyImageOptions options;
    options.image = address;
    options.defaultImage = QStringLiteral("assets/images/picture_break.png");
    options.borderRadius = CornerRadii::all(8);
    auto *picture = new ZyImage(options);
    picture->setAccessibleName(address);
    return new DecoratedBox(picture, [](const QWidget *place) {
        BoxDecoration decoration;
        decoration.fill = ZyCard::themeAt(place).card;
        decoration.border = ZyCard::themeAt(place).divider;
        decoration.shadowColor = Qt::transparent;
        return decoration;
    });
}

// The review stamp in the corner of the pictures.
class DetailStamp : public QWidget
{
public:
    explicit DetailStamp(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(ThemeShareDetailPage::kStampSize, ThemeShareDetailPage::kStampSize);
    }
    void setStatus(qint64 status)
    {
        status_ = status;
        setAccessibleName(ThemeShareUserShareCard::stampAsset(status));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintTintedPicture(painter, QRectF(rect()), ThemeShareUserShareCard::stampAsset(status_),
                           ThemeShareUserShareCard::stampColor(status_));
    }

private:
    qint64 status_ = 0;
};

// The theme's title, broken to the width it gets, at most three lines, the
// last cut with an ellipsis.
class DetailTitle : public QWidget
{
public:
    explicit DetailTitle(QWidget *parent)
        : QWidget(parent)
    {
        setFont(styledFont(font(), 14));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void setText(const QString &text)
    {
        text_ = text;
        setToolTip(text);
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(brokenLines(text_, font(), std::max(1, width), ThemeShareDetailPage::kTitleLines).size()
                   * lineHeight(font()));
    }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(ZyContextExtensions::color87(this));
        double y = 0;
        for (const QString &line : brokenLines(text_, font(), width(), ThemeShareDetailPage::kTitleLines)) {
            painter.drawText(QRectF(0, y, width(), lineHeight(font())), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight(font());
        }
    }

private:
    QString text_;
};

// A pill of the review panel or of the category sheet.
ZyCupertinoButton *detailPillButton(const QString &text, const QColor &fill, const QColor &textColor,
                                    std::function<void()> onPressed, QWidget *parent)
{
    auto *label = PageKit::text(QString(), PageKit::TextLook {.size = 13, .weight = QFont::Bold}, parent);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    setDetailTextColor(label, textColor);
    ZyCupertinoButtonOptions options;
    options.color = fill;
    options.padding = QMargins(14, 6, 14, 6);
    options.borderRadius = CornerRadii::circular(16);
    auto *button = new ZyCupertinoButton(label, std::move(onPressed), options, parent);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(text);
    button->setMinimumSize(0, 32);
    return button;
}

// Opens a theme page through the start-up table; an entry not installed
// only logs.
template<class Entry, class... Args>
QCoro::Task<> openDetailThroughTable(const Entry &entry, const char *name, Args... args)
{
    if (!entry) {
        logInfo(QStringLiteral("no page installed for ") + QLatin1String(name), QStringLiteral("ThemeShare"));
        co_return;
    }
    co_await entry(args...);
}

} // namespace

// The carousel with the buttons and marks over it.
class ThemeShareDetailPage::PictureArea : public QWidget
{
public:
    explicit PictureArea(ThemeShareDetailPage *page)
        : QWidget(page)
        , page_(page)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void resizeEvent(QResizeEvent *) override { page_->placeOverlays(); }

private:
    ThemeShareDetailPage *page_;
};

ThemeShareDetailPage::ThemeShareDetailPage(ThemeShareBean theme, bool remote,
                                           std::optional<QList<ThemeShareCategory>> categories, QWidget *parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , remote_(remote)
{
    setObjectName(QLatin1String(kTourScope));
    confirm = [](QString title, QString message) { return showAlertDialog(std::move(title), std::move(message)); };
    chooseCategories = [this](QList<ThemeShareCategory> offered, std::optional<QSet<qint64>> selected) {
        return ThemeShareCategoryChooseSheet::show(this, std::move(offered), std::move(selected));
    };
    chooseReason = [this](QString title, QStringList reasons) -> QCoro::Task<std::optional<int>> {
        QVariantList items;
        for (const QString &reason : reasons)
            items.append(reason);
        ActionSheetDialogOptions options;
        options.style = DialogTextStyle {12, std::nullopt, std::nullopt};
        const std::optional<QVariant> chosen = co_await showActionSheetDialog(this, title, items, options);
        if (!chosen)
            co_return std::nullopt;
        co_return chosen->toInt();
    };
    typeReason = [](QString title) { return showTextFieldDialog(std::move(title), QString()); };
    imageDeleter = [](QStringList addresses) { Apis::batchDeleteImage(std::move(addresses)); };

    UserController &users = UserController::instance();
    isStaff_ = users.isStaff();
    if (remote_) {
        categories_ = std::move(categories);
        isMine_ = theme_.user && users.logined() && theme_.user->uid == users.uid();
    } else {
        const ProfileBean &profile = DataCenter::instance().profile().get();
        theme_.user
            = ThemeShareUser {profile.nickname.value_or(QString()), profile.avatar.value_or(QString()), users.uid()};
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pictureArea_ = new PictureArea(this);
    CarouselView::Options carousel;
    carousel.aspectRatio = kDetailPageAspect;
    carousel.viewportFraction = kDetailViewportFraction;
    carousel.enlarge = kDetailEnlarge;
    carousel.animationMs = kSlideMs;
    carousel_ = new CarouselView(carousel, pictureArea_);
    carousel_->setAccessibleName(translate(QStringLiteral("主题资源")));
    connect(carousel_, &CarouselView::currentChanged, this, [this] { scheduleAutoplay(); });
    back_ = new RoundIconButton(
        AppIcon::arrowBack, kDetailBackDiameter, 20, [this] { closeZyDialog(this); }, pictureArea_);
    back_->setAccessibleName(translate(QStringLiteral("返回")));
    back_->setFocusPolicy(Qt::StrongFocus);
    stamp_ = new DetailStamp(pictureArea_);
    layout->addWidget(pictureArea_, 1);

    // The bar under the pictures: author, contents, title and actions.
    auto *bottom = new QWidget;
    auto *column = new QVBoxLayout(bottom);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(8);
    auto *authorRow = new QHBoxLayout;
    authorRow->setSpacing(10);
    ZyImageOptions avatar;
    avatar.width = kAvatarSize;
    avatar.height = kAvatarSize;
    avatar.defaultImage = QStringLiteral("assets/images/def_user.png");
    avatar_ = new ZyImage(avatar, bottom);
    avatar_->setFixedSize(kAvatarSize, kAvatarSize);
    authorRow->addWidget(avatar_);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    name_ = PageKit::text(QString(), PageKit::TextLook {.size = 15, .weight = QFont::Bold}, bottom);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    contents_ = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::Normal}, bottom);
    contents_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name_);
    names->addWidget(contents_);
    authorRow->addLayout(names, 1);
    if (remote_) {
        auto *notice = new QWidget(bottom);
        auto *noticeRow = new QHBoxLayout(notice);
        noticeRow->setContentsMargins(0, 0, 0, 0);
        noticeRow->setSpacing(2);
        auto *icon = new QLabel(notice);
        icon->setPixmap(
            AppIcons::pixmap(AppIcon::infoOutline, 14, ZyContextExtensions::color54(this), devicePixelRatioF()));
        auto *text = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::Normal}, notice);
        text->setText(translate(QStringLiteral("版权声明")));
        noticeRow->addWidget(icon);
        noticeRow->addWidget(text);
        auto *button = new ZyTextButton(
            notice, [this] { showCopyright(); }, {}, bottom);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(translate(QStringLiteral("版权声明")));
        copyright_ = button;
        authorRow->addWidget(button);
    }
    column->addLayout(authorRow);
    title_ = new DetailTitle(bottom);
    column->addWidget(title_);

    auto *left = new QWidget;
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(6);
    const QColor red = AppTheme::googleRed();
    if (remote_) {
        like_ = new LikeButton(left);
        like_->setCountPlacement(LikeButton::CountPlacement::below);
        like_->setFocusPolicy(Qt::StrongFocus);
        likeLink_ = new ThemeShareLikeLink(like_, &theme_, this);
        connect(likeLink_, &ThemeShareLikeLink::liked, this, &ThemeShareDetailPage::themeChanged);
        leftRow->addWidget(like_);
        if (isMine_) {
            ZyBottomActionButtonOptions options;
            options.color = red;
            withdraw_ = new ZyBottomActionButton(
                AppIcon::deleteOutline, translate(QStringLiteral("取消分享")), [this] { withdraw(); }, options, left);
            leftRow->addWidget(withdraw_);
        }
    } else {
        ZyBottomActionButtonOptions options;
        options.color = red;
        delete_ = new ZyBottomActionButton(
            AppIcon::deleteOutline, translate(QStringLiteral("删除主题")), [this] { deleteLocal(); }, options, left);
        leftRow->addWidget(delete_);
    }
    resource_ = new ZyBottomActionButton(
        AppIcon::tune, translate(QStringLiteral("主题资源")), [this] { openResources(); }, {}, left);
    leftRow->addWidget(resource_);
    for (QWidget *button : {withdraw_, delete_, resource_}) {
        if (button)
            button->setFocusPolicy(Qt::StrongFocus);
    }
    ZyBottomActionsOptions actions;
    actions.left = left;
    actions.padding = QMargins(0, 8, 0, 8);
    // The bar lies on the bottom card, which paints the surface.
    BoxDecoration bare;
    bare.fill = Qt::transparent;
    bare.shadowColor = Qt::transparent;
    actions.decoration = bare;
    actions_ = new ZyBottomActions(
        translate(remote_ ? QStringLiteral("一键应用主题") : QStringLiteral("恢复我的主题")), [this] { applyTheme(); },
        actions, bottom);
    actions_->confirmButton()->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(actions_);
    auto *card = new ZyCard(bottom,
                            ZyCardOptions {.margin = QMargins(0, 0, 0, 0), .borderRadius = CornerRadii {12, 12, 0, 0}});
    card->setParent(this);
    layout->addWidget(card);

    tour_ = new GuidedTour(this, QLatin1String(kTourKey), this);
    tour_->addStep(resource_, translate(QStringLiteral("点这里，可自主选择应用主题的资源")));

    if (remote_) {
        fetchTheme();
        if ((!categories_ || categories_->isEmpty()) && isStaff_) {
            QPointer<ThemeShareDetailPage> self(this);
            [](QPointer<ThemeShareDetailPage> self) -> QCoro::Task<> {
                std::optional<QList<ThemeShareCategory>> loaded = co_await ApisThemeShare::queryCategories();
                if (self)
                    self->categories_ = std::move(loaded);
            }(self);
        }
    }
    buildBody();
    buildApprove();
    refreshBottom();
}

ThemeShareDetailPage::~ThemeShareDetailPage()
{
    if (autoplay_)
        TimerSource::current().cancel(autoplay_);
}

QCoro::Task<bool> ThemeShareDetailPage::show(QWidget *context, ThemeShareBean theme, bool remote,
                                             std::optional<QList<ThemeShareCategory>> categories)
{
    if (!context)
        context = zyRootContext();
    auto *page = new ThemeShareDetailPage(std::move(theme), remote, std::move(categories));
    ZyDialogOptions options;
    options.showHeader = false;
    const double height = context ? context->height() * 0.9 : 720;
    const double width = std::min(460.0, context ? context->width() * 0.9 : 460.0);
    options.constraints = SizeLimits {width, width, height, height};
    const std::optional<QVariant> result = co_await showZyDialog(context, page, options);
    co_return result && result->toBool();
}

QStringList ThemeShareDetailPage::reviewReasons()
{
    // Shown as they are: the review is done in Chinese.
    return {
        QStringLiteral("已有的类似内容风向，缺乏差异化"),
        QStringLiteral("图片或布局可能侵犯用户隐私或安全"),
        QStringLiteral("布局中使用的某些元素受到版权保护，未获得合法授权"),
        QStringLiteral("过于拥挤或视觉元素过于繁杂"),
        QStringLiteral("布局图片资源缺失，可调整布局后重新分享"),
        QStringLiteral("其他原因"),
        QStringLiteral("自定义"),
    };
}

QWidget *ThemeShareDetailPage::stamp() const
{
    return stamp_->isVisibleTo(const_cast<ThemeShareDetailPage *>(this)) ? stamp_ : nullptr;
}

QString ThemeShareDetailPage::reviewLine() const
{
    return reviewLabel_ ? reviewLabel_->text() : QString();
}

QStringList ThemeShareDetailPage::reviewActions() const
{
    QStringList labels;
    if (!reviewPills_)
        return labels;
    for (int index = 0; index < reviewPills_->count(); ++index) {
        if (QWidget *pill = reviewPills_->itemAt(index)->widget())
            labels.append(pill->accessibleName());
    }
    return labels;
}

QWidget *ThemeShareDetailPage::reviewButton(const QString &label) const
{
    if (!reviewPills_)
        return nullptr;
    for (int index = 0; index < reviewPills_->count(); ++index) {
        QWidget *pill = reviewPills_->itemAt(index)->widget();
        if (pill && pill->accessibleName() == label)
            return pill;
    }
    return nullptr;
}

QString ThemeShareDetailPage::authorName() const
{
    return name_->text();
}

QString ThemeShareDetailPage::contentsText() const
{
    return contents_->text();
}

QString ThemeShareDetailPage::titleText() const
{
    return theme_.title.value_or(QString());
}

void ThemeShareDetailPage::setTheme(ThemeShareBean theme)
{
    // The author of a local theme is the user, whatever the copy says.
    if (!remote_)
        theme.user = theme_.user;
    theme_ = std::move(theme);
    buildBody();
    buildApprove();
    refreshBottom();
    Q_EMIT themeChanged();
}

void ThemeShareDetailPage::buildBody()
{
    const QStringList pictures = theme_.previewImages.value_or(QList<QString>());
    const std::optional<QList<ThemeShareBillType>> types
        = theme_.hasBillTypes ? std::optional(theme_.billTypes.value_or(QList<ThemeShareBillType>())) : std::nullopt;
    if (!carousel_->pages().isEmpty() && pictures == shownPictures_ && types == shownTypes_)
        return;
    shownPictures_ = pictures;
    shownTypes_ = types;
    QList<QWidget *> pages;
    for (const QString &address : pictures)
        pages.append(detailPreviewPage(address));
    if (types)
        pages.append(new ThemeShareBillTypePage(*types));
    carousel_->setPages(pages, std::min<int>(carousel_->currentIndex(), std::max<int>(0, int(pages.size()) - 1)));
    scheduleAutoplay();
}

void ThemeShareDetailPage::scheduleAutoplay()
{
    TimerSource &timers = TimerSource::current();
    if (autoplay_)
        timers.cancel(autoplay_);
    autoplay_ = 0;
    // Stops at the last page: the carousel does not wrap.
    if (carousel_->currentIndex() + 1 >= carousel_->pages().size())
        return;
    autoplay_ = timers.start(std::chrono::milliseconds(kAutoplayMs), this, [this] {
        autoplay_ = 0;
        carousel_->next();
    });
}

void ThemeShareDetailPage::buildApprove()
{
    const bool shown = isStaff_ && remote_;
    stamp_->setVisible(remote_ && (isMine_ || isStaff_));
    static_cast<DetailStamp *>(stamp_)->setStatus(theme_.status);
    if (!shown)
        return;
    if (!review_) {
        review_ = new QWidget(pictureArea_);
        auto *column = new QVBoxLayout(review_);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(6);
        reviewLabel_ = PageKit::text(QString(), PageKit::TextLook {.size = 12, .weight = QFont::Normal}, review_);
        reviewLabel_->setAlignment(Qt::AlignCenter);
        setDetailTextColor(reviewLabel_, Qt::white);
        column->addWidget(reviewLabel_);
        reviewPills_ = new QHBoxLayout;
        reviewPills_->setSpacing(8);
        column->addLayout(reviewPills_);
        review_->setAutoFillBackground(true);
        QPalette palette = review_->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 140));
        review_->setPalette(palette);
    }
    reviewLabel_->setText(QStringLiteral("用户ID: ")
                          + (theme_.user ? QString::number(theme_.user->uid) : QStringLiteral("null"))
                          + QStringLiteral(", 主题ID: ") + QString::number(theme_.id));
    PageKit::clearLayout(reviewPills_);
    const QColor orange = QColor::fromRgba(0xFFFF9800);
    const QColor green = AppTheme::googleGreen();
    const QColor red = AppTheme::googleRed();
    const auto add = [&](const QString &text, const QColor &fill, std::function<void()> action) {
        reviewPills_->addWidget(detailPillButton(translate(text), fill, Qt::white, std::move(action), review_));
    };
    add(QStringLiteral("图册"), orange, [this] { setMainImage(); });
    if (theme_.status == ThemeShareBean::kUnderReview)
        add(QStringLiteral("同意"), green, [this] { agree(); });
    if (theme_.status == ThemeShareBean::kPublished && !theme_.onlyBillTypes)
        add(QStringLiteral("分类"), green, [this] { changeCategories(); });
    if (theme_.status == ThemeShareBean::kUnderReview)
        add(QStringLiteral("拒绝"), red, [this] { reject(); });
    else if (theme_.status == ThemeShareBean::kPublished)
        add(QStringLiteral("下架"), red, [this] { reject(); });
    review_->adjustSize();
    placeOverlays();
}

void ThemeShareDetailPage::refreshBottom()
{
    const QString name = theme_.user ? theme_.user->name : QString();
    name_->setText(name.isEmpty() ? QStringLiteral("?") : name);
    ZyImageOptions avatar = avatar_->options();
    avatar.image = theme_.user ? std::optional(theme_.user->avatar) : std::nullopt;
    avatar_->setOptions(avatar);

    QStringList parts;
    if (theme_.layout && !theme_.layout->isEmpty())
        parts.append(translate(QStringLiteral("布局")));
    if (!theme_.settingsEmpty())
        parts.append(translateArgs(QStringLiteral(" %s 项配置"), {QString::number(theme_.settings->size())}));
    if (theme_.billTypeCount() > 0)
        parts.append(translateArgs(QStringLiteral(" %s 个分类"), {QString::number(theme_.billTypeCount())}));
    contents_->setText(parts.isEmpty() ? QString()
                                       : translateArgs(QStringLiteral("含%s"), {parts.join(QLatin1Char(','))}));
    contents_->setVisible(!parts.isEmpty());
    setDetailTextColor(contents_, ZyContextExtensions::color54(this));

    const QString title = titleText();
    title_->setVisible(!title.isEmpty());
    static_cast<DetailTitle *>(title_)->setText(title);
    if (likeLink_)
        likeLink_->show();
}

void ThemeShareDetailPage::placeOverlays()
{
    const QRect area = pictureArea_->rect();
    // As wide as lets the middle page keep 9:16 in the height there is.
    const QRect pages = area.adjusted(0, kDetailOverlayInset, 0, -kDetailOverlayInset);
    const int width
        = std::min(pages.width(), int(std::floor(pages.height() * kDetailPageAspect / kDetailViewportFraction)));
    carousel_->setGeometry(pages.x() + (pages.width() - width) / 2, pages.y(), width, pages.height());
    back_->move(kDetailOverlayInset, kDetailOverlayInset);
    back_->raise();
    stamp_->move(area.width() - kDetailOverlayInset - kStampSize, kDetailOverlayInset);
    stamp_->raise();
    if (review_) {
        const QSize size = review_->sizeHint().boundedTo(QSize(area.width() - 2 * kDetailOverlayInset, area.height()));
        review_->resize(size);
        review_->move((area.width() - size.width()) / 2, area.height() - kDetailOverlayInset - size.height());
        review_->raise();
    }
}

void ThemeShareDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (tourAsked_ || !remote_)
        return;
    tourAsked_ = true;
    // A moment after the page settles, so the highlight finds its place.
    TimerSource::current().start(std::chrono::milliseconds(kTourDelayMs), this, [this] {
        if (isVisible())
            tour_->start();
    });
}

void ThemeShareDetailPage::keyPressEvent(QKeyEvent *event)
{
    // The arrows page the carousel wherever the keyboard is on the page.
    if (event->key() == Qt::Key_Left) {
        carousel_->previous();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        carousel_->next();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ThemeShareDetailPage::finish(bool result)
{
    closeZyDialog(this, result ? std::optional<QVariant>(true) : std::nullopt);
}

QCoro::Task<> ThemeShareDetailPage::fetchTheme()
{
    QPointer<ThemeShareDetailPage> self(this);
    const qint64 id = theme_.id;
    const ResponseBean answer = co_await ApisThemeShare::themeDetail(id);
    if (!self)
        co_return;
    if (answer.success() && answer.data.is_object()) {
        try {
            setTheme(ThemeShareBean::fromJson(answer.data));
            co_return;
        } catch (const std::exception &error) {
            logError(QStringLiteral("themeDetail"), error);
        }
    }
    showToast(translate(QStringLiteral("主题不存在或已被下架")));
    finish(false);
}

QCoro::Task<> ThemeShareDetailPage::onLike()
{
    if (likeLink_)
        co_await likeLink_->toggle();
}

QCoro::Task<> ThemeShareDetailPage::withdraw()
{
    QPointer<ThemeShareDetailPage> self(this);
    const std::optional<bool> sure
        = co_await confirm(translate(QStringLiteral("取消分享")), translate(QStringLiteral("确定要删除这个分享吗？")));
    if (!self || !sure.value_or(false))
        co_return;
    ThemeShareController shares(ThemeShareSourceType::myShare);
    const bool deleted = co_await shares.deleteTheme(theme_);
    shares.dispose();
    if (self && deleted)
        finish(true);
}

QCoro::Task<> ThemeShareDetailPage::deleteLocal()
{
    QPointer<ThemeShareDetailPage> self(this);
    const std::optional<bool> sure
        = co_await confirm(translate(QStringLiteral("提示")), translate(QStringLiteral("确定要删除这个主题吗？")));
    if (!self || !sure.value_or(false))
        co_return;
    KVManager &store = KVManager::instance();
    const QString key = QLatin1String(kMyThemesKey);
    QList<ThemeShareBean> themes = ThemeShareBean::themesFromZipString(store.read<QString>(key).value_or(QString()));
    const qint64 id = theme_.id;
    themes.removeIf([id](const ThemeShareBean &saved) { return saved.id == id; });
    // The ids count down from the front, so the newest keeps the highest.
    for (qsizetype index = 0; index < themes.size(); ++index)
        themes[index].id = themes.size() - 1 - index;
    // A restored list can name pictures anywhere; only the theme's own web
    // pictures are deleted.
    QStringList uploaded;
    for (const QString &address : theme_.previewImages.value_or(QList<QString>())) {
        if (address.startsWith(QLatin1String("https://")))
            uploaded.append(address);
    }
    if (!uploaded.isEmpty())
        imageDeleter(uploaded);
    co_await store.write(key, ThemeShareBean::themesToZipString(themes));
    if (self)
        finish(true);
}

QCoro::Task<> ThemeShareDetailPage::openResources()
{
    const ThemeSharePages &pages = themeSharePages();
    if (theme_.onlyBillTypes)
        co_await openDetailThroughTable(pages.billTypeDetail, "billTypeDetail", static_cast<QWidget *>(this), theme_);
    else
        co_await openDetailThroughTable(pages.resource, "resource", static_cast<QWidget *>(this), theme_);
}

QCoro::Task<> ThemeShareDetailPage::applyTheme()
{
    co_await ThemeShareApplyDialog::show(theme_, this);
}

QCoro::Task<> ThemeShareDetailPage::showCopyright()
{
    TipDialogOptions options;
    options.isMdText = true;
    options.showService = true;
    options.maxDialogWidth = 500;
    options.maxDialogHeight = 500;
    co_await showTipDialog(translate(QStringLiteral("版权声明")), translate(QStringLiteral("copyright")), options);
}

QList<ThemeShareCategory> ThemeShareDetailPage::offeredCategories() const
{
    QList<ThemeShareCategory> offered;
    for (const ThemeShareCategory &category : categories_.value_or(QList<ThemeShareCategory>())) {
        // The market's pseudo tabs ("全部" 0, "最新" −1) are no categories.
        if (category.id > 0)
            offered.append(category);
    }
    return offered;
}

QCoro::Task<std::optional<QList<qint64>>> ThemeShareDetailPage::askCategories()
{
    QPointer<ThemeShareDetailPage> self(this);
    std::optional<QSet<qint64>> current;
    if (theme_.categories && !theme_.categories->isEmpty())
        current = QSet<qint64>(theme_.categories->begin(), theme_.categories->end());
    const QList<ThemeShareCategory> offered = offeredCategories();
    const std::optional<QSet<qint64>> chosen = co_await chooseCategories(offered, current);
    if (!self || !chosen || chosen->isEmpty())
        co_return std::nullopt;
    // In the offered order, then any kept id the sheet could not offer.
    QList<qint64> ids;
    for (const ThemeShareCategory &category : offered) {
        if (chosen->contains(category.id))
            ids.append(category.id);
    }
    QList<qint64> rest(chosen->begin(), chosen->end());
    std::sort(rest.begin(), rest.end());
    for (const qint64 id : rest) {
        if (!ids.contains(id))
            ids.append(id);
    }
    co_return ids;
}

QCoro::Task<> ThemeShareDetailPage::agree()
{
    QPointer<ThemeShareDetailPage> self(this);
    QList<qint64> ids;
    if (!theme_.onlyBillTypes) {
        const std::optional<QList<qint64>> chosen = co_await askCategories();
        if (!self)
            co_return;
        if (!chosen) {
            showToast(QStringLiteral("请选择主题分类"));
            co_return;
        }
        ids = *chosen;
    }
    const bool ok = co_await ApisThemeShare::adminAgree(theme_.id, ids);
    if (!self || !ok)
        co_return;
    ThemeShareBean agreed = theme_;
    agreed.status = ThemeShareBean::kPublished;
    agreed.categories = ids;
    setTheme(std::move(agreed));
    showToast(theme_.onlyBillTypes ? QStringLiteral("分类审核通过") : QStringLiteral("主题审核通过"));
}

QCoro::Task<> ThemeShareDetailPage::changeCategories()
{
    QPointer<ThemeShareDetailPage> self(this);
    const std::optional<QList<qint64>> chosen = co_await askCategories();
    if (!self)
        co_return;
    if (!chosen) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    const bool ok = co_await ApisThemeShare::adminChangeCategories(theme_.id, *chosen);
    if (!self || !ok)
        co_return;
    ThemeShareBean changed = theme_;
    changed.status = ThemeShareBean::kPublished;
    changed.categories = *chosen;
    setTheme(std::move(changed));
    showToast(QStringLiteral("修改分类成功"));
}

QCoro::Task<> ThemeShareDetailPage::reject()
{
    QPointer<ThemeShareDetailPage> self(this);
    const bool takeDown = theme_.status == ThemeShareBean::kPublished;
    const QString title = takeDown ? QStringLiteral("下架原因") : QStringLiteral("拒绝理由");
    const QStringList reasons = reviewReasons();
    const std::optional<int> index = co_await chooseReason(title, reasons);
    if (!self || !index || *index < 0 || *index >= reasons.size())
        co_return;
    QString reason = reasons.at(*index);
    if (*index == reasons.size() - 1) {
        const std::optional<QString> typed = co_await typeReason(title);
        if (!self || !typed)
            co_return;
        // The server keeps a short note; a longer text is cut, not refused.
        reason = typed->trimmed().left(kMaxReasonLength);
    }
    if (reason.isEmpty())
        co_return;
    const QString question = takeDown ? QStringLiteral("确定下架吗？ 下架原因：[") + reason + QLatin1Char(']')
                                      : QStringLiteral("确定拒绝吗？ 拒绝理由:[") + reason + QLatin1Char(']');
    const std::optional<bool> sure = co_await confirm(QStringLiteral("提示"), question);
    if (!self || !sure.value_or(false))
        co_return;
    const bool ok = co_await ApisThemeShare::adminReject(theme_.id, reason);
    if (self && ok)
        finish(true);
}

QCoro::Task<> ThemeShareDetailPage::setMainImage()
{
    QPointer<ThemeShareDetailPage> self(this);
    ThemeSharePages::PhotoViewerOptions options;
    options.hidePreviews = false;
    options.setMainImage = true;
    options.typesOnly = false;
    options.fetchDetail = false;
    const ThemeSharePages &pages = themeSharePages();
    if (!pages.photoViewer) {
        logInfo(QStringLiteral("no page installed for photoViewer"), QStringLiteral("ThemeShare"));
        co_return;
    }
    const std::optional<QString> address = co_await pages.photoViewer(this, theme_, options);
    if (!self || !address || address->isEmpty())
        co_return;
    const bool ok = co_await ApisThemeShare::adminSetMainImage(theme_.id, *address);
    if (!self || !ok)
        co_return;
    ThemeShareBean changed = theme_;
    changed.mainImage = *address;
    setTheme(std::move(changed));
    showToast(QStringLiteral("主图设置完成"));
}

// ---------------------------------------------------------------------------

ThemeShareCategoryChooseSheet::ThemeShareCategoryChooseSheet(QList<ThemeShareCategory> categories,
                                                             std::optional<QSet<qint64>> selected, QWidget *parent)
    : QWidget(parent)
    , categories_(std::move(categories))
    , selectedIds_(selected.value_or(QSet<qint64>()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(48);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 8, 0);
    auto *title = PageKit::text(QString(), PageKit::TextLook {.size = 16, .weight = QFont::Bold}, bar);
    title->setText(translate(QStringLiteral("主题类别")));
    barRow->addWidget(title, 1);
    auto *close = new RoundIconButton(
        AppIcon::close, 32, 18, [this] { closeZyDialog(this); }, bar);
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    close->setFocusPolicy(Qt::StrongFocus);
    close_ = close;
    barRow->addWidget(close);
    layout->addWidget(bar);

    // The card below shows through.
    layout->addWidget(PageKit::scrollingColumn(groups_, {16, 0, 16, 0}, 10), 1);

    auto *confirm = new ZyConfirmButton(
        translate(QStringLiteral("确 定")), [this] { confirmChoice(); },
        ZyConfirmButtonOptions {.margin = QMargins(16, 0, 16, 0)}, this);
    confirm_ = confirm->button();
    confirm_->setFocusPolicy(Qt::StrongFocus);
    setZyDialogDefaultButton(confirm_);
    layout->addWidget(confirm);
    rebuild();
}

QCoro::Task<std::optional<QSet<qint64>>> ThemeShareCategoryChooseSheet::show(QWidget *,
                                                                             QList<ThemeShareCategory> categories,
                                                                             std::optional<QSet<qint64>> selected)
{
    const std::optional<QVariant> answer = co_await showZyBottomSheet(
        [categories = std::move(categories), selected = std::move(selected)](QWidget *) -> QWidget * {
            auto *sheet = new ThemeShareCategoryChooseSheet(categories, selected);
            sheet->setMinimumHeight(320);
            return sheet;
        });
    if (!answer)
        co_return std::nullopt;
    QSet<qint64> ids;
    for (const QVariant &id : answer->toList())
        ids.insert(id.toLongLong());
    co_return ids;
}

void ThemeShareCategoryChooseSheet::toggle(qint64 id)
{
    if (!selectedIds_.remove(id))
        selectedIds_.insert(id);
    rebuild();
}

QStringList ThemeShareCategoryChooseSheet::selectedNames() const
{
    QStringList names;
    for (const ThemeShareCategory &category : categories_) {
        if (selectedIds_.contains(category.id))
            names.append(category.name);
    }
    return names;
}

QStringList ThemeShareCategoryChooseSheet::availableNames() const
{
    QStringList names;
    for (const ThemeShareCategory &category : categories_) {
        if (!selectedIds_.contains(category.id))
            names.append(category.name);
    }
    return names;
}

QWidget *ThemeShareCategoryChooseSheet::pill(const QString &name) const
{
    for (QWidget *pill : pills_) {
        if (pill->accessibleName() == name)
            return pill;
    }
    return nullptr;
}

void ThemeShareCategoryChooseSheet::confirmChoice()
{
    // Ids the sheet could not offer (the theme's own, while the categories
    // failed to load) stay chosen.
    QList<qint64> sorted(selectedIds_.begin(), selectedIds_.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList ids;
    for (const qint64 id : sorted)
        ids.append(id);
    closeZyDialog(this, ids);
}

void ThemeShareCategoryChooseSheet::rebuild()
{
    QWidget *focused = focusWidget();
    const QString focusedName = focused && pills_.contains(focused) ? focused->accessibleName() : QString();
    PageKit::clearLayout(groups_);
    pills_.clear();
    QWidget *content = groups_->parentWidget();
    const auto group = [&](const QString &heading, const QStringList &names, bool chosen) {
        if (names.isEmpty())
            return;
        auto *label = PageKit::text(QString(), PageKit::TextLook {.size = 13, .weight = QFont::Bold}, content);
        label->setText(translate(heading));
        setDetailTextColor(label, ZyContextExtensions::color54(content));
        groups_->addWidget(label);
        auto *box = new QWidget(content);
        auto *wrap = new WrapLayout(box, 8, 8);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const ThemeShareCategory &category : categories_) {
            if (!names.contains(category.name) || selectedIds_.contains(category.id) != chosen)
                continue;
            const qint64 id = category.id;
            const QString text = chosen ? category.name + QStringLiteral("  ×") : category.name;
            ZyCupertinoButton *pill = detailPillButton(
                text, chosen ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::buttonBackground(this),
                chosen ? ZyContextExtensions::blackOrWhiteOnTintColor(this) : ZyContextExtensions::color87(this),
                [this, id] {
                    QMetaObject::invokeMethod(
                        this, [this, id] { toggle(id); }, Qt::QueuedConnection);
                },
                box);
            // Names are the server's: shown as plain text, found by name.
            pill->setAccessibleName(category.name);
            wrap->addWidget(pill);
            pills_.append(pill);
        }
        groups_->addWidget(box);
    };
    group(QStringLiteral("已选类别"), selectedNames(), true);
    group(QStringLiteral("可选类别"), availableNames(), false);
    groups_->addStretch(1);
    if (QWidget *again = pill(focusedName))
        again->setFocus();
}

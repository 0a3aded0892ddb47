#pragma once

#include "core/beans/theme_share_bean.h"
#include "core/beans/theme_share_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CarouselView;
class GuidedTour;
class LikeButton;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class ThemeShareLikeLink;
class ZyBottomActions;
class ZyImage;

// One theme: its previews (and its bill types) in a carousel, its author,
// what it holds and its title, and what can be done with it. A server theme
// can be liked, applied, browsed part by part, withdrawn by its author and
// reviewed by staff; a theme saved on this device can be restored, browsed
// and deleted. Completes with true when the theme was withdrawn, deleted or
// reviewed away, so that the list that opened it reloads.
class ThemeShareDetailPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kTourScope = "theme_share_detail";
    static constexpr const char *kTourKey = "kStorageIntroThemeDetail";
    static constexpr int kTourDelayMs = 1000;
    static constexpr int kAutoplayMs = 4000;
    static constexpr int kSlideMs = 800;
    static constexpr int kStampSize = 88;
    static constexpr int kAvatarSize = 40;
    static constexpr int kTitleLines = 3;
    static constexpr int kMaxReasonLength = 500;

    ThemeShareDetailPage(ThemeShareBean theme, bool remote, std::optional<QList<ThemeShareCategory>> categories,
                         QWidget *parent = nullptr);
    ~ThemeShareDetailPage() override;

    // In the common modal dialog; true after a withdrawal, a deletion or a
    // rejection.
    static QCoro::Task<bool> show(QWidget *context, ThemeShareBean theme, bool remote,
                                  std::optional<QList<ThemeShareCategory>> categories);

    // The reasons offered for a rejection or a removal; the last asks for
    // one of the reviewer's own.
    static QStringList reviewReasons();

    const ThemeShareBean &theme() const { return theme_; }
    bool isRemote() const { return remote_; }
    bool isMine() const { return isMine_; }
    const std::optional<QList<ThemeShareCategory>> &categories() const { return categories_; }

    CarouselView *carousel() const { return carousel_; }
    // None when the stamp is not shown.
    QWidget *stamp() const;
    // None unless staff look at a server theme.
    QWidget *reviewPanel() const { return review_; }
    QString reviewLine() const;
    // The pill labels of the review panel, in order.
    QStringList reviewActions() const;
    QWidget *reviewButton(const QString &label) const;
    QString authorName() const;
    // "含…", empty when the theme holds nothing.
    QString contentsText() const;
    QString titleText() const;
    // None for a local theme.
    QWidget *copyrightButton() const { return copyright_; }
    // None for a local theme.
    LikeButton *likeButton() const { return like_; }
    // None unless the theme is the user's own server theme.
    QWidget *withdrawButton() const { return withdraw_; }
    // None for a server theme.
    QWidget *deleteButton() const { return delete_; }
    QWidget *resourceButton() const { return resource_; }
    ZyBottomActions *actions() const { return actions_; }
    GuidedTour *tour() const { return tour_; }

    QCoro::Task<> fetchTheme();
    QCoro::Task<> onLike();
    QCoro::Task<> withdraw();
    QCoro::Task<> deleteLocal();
    QCoro::Task<> openResources();
    QCoro::Task<> applyTheme();
    QCoro::Task<> showCopyright();
    QCoro::Task<> agree();
    QCoro::Task<> changeCategories();
    QCoro::Task<> reject();
    QCoro::Task<> setMainImage();

    // What the page asks outside; the defaults are the real dialogs, tests
    // put their own in.
    std::function<QCoro::Task<std::optional<bool>>(QString title, QString message)> confirm;
    std::function<QCoro::Task<std::optional<QSet<qint64>>>(QList<ThemeShareCategory> offered,
                                                           std::optional<QSet<qint64>> selected)>
        chooseCategories;
    // The index of the chosen reason.
    std::function<QCoro::Task<std::optional<int>>(QString title, QStringList reasons)> chooseReason;
    std::function<QCoro::Task<std::optional<QString>>(QString title)> typeReason;
    std::function<void(QStringList)> imageDeleter;

Q_SIGNALS:
    void themeChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class PictureArea;

    void setTheme(ThemeShareBean theme);
    void buildBody();
    void buildApprove();
    void refreshBottom();
    void placeOverlays();
    void scheduleAutoplay();
    void finish(bool result);
    QList<ThemeShareCategory> offeredCategories() const;
    QCoro::Task<std::optional<QList<qint64>>> askCategories();

    ThemeShareBean theme_;
    bool remote_;
    std::optional<QList<ThemeShareCategory>> categories_;
    bool isMine_ = false;
    bool isStaff_ = false;
    bool tourAsked_ = false;
    quint64 autoplay_ = 0;
    QStringList shownPictures_;
    std::optional<QList<ThemeShareBillType>> shownTypes_;

    QWidget *pictureArea_ = nullptr;
    CarouselView *carousel_ = nullptr;
    QWidget *back_ = nullptr;
    QWidget *stamp_ = nullptr;
    QWidget *review_ = nullptr;
    QLabel *reviewLabel_ = nullptr;
    QHBoxLayout *reviewPills_ = nullptr;
    ZyImage *avatar_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *contents_ = nullptr;
    QWidget *title_ = nullptr;
    QWidget *copyright_ = nullptr;
    LikeButton *like_ = nullptr;
    ThemeShareLikeLink *likeLink_ = nullptr;
    QWidget *withdraw_ = nullptr;
    QWidget *delete_ = nullptr;
    QWidget *resource_ = nullptr;
    ZyBottomActions *actions_ = nullptr;
    GuidedTour *tour_ = nullptr;
};

// Lets staff choose a theme's market categories: the chosen ones first,
// each with a mark that takes it away, then the others to add.
class ThemeShareCategoryChooseSheet : public QWidget
{
    Q_OBJECT
public:
    ThemeShareCategoryChooseSheet(QList<ThemeShareCategory> categories, std::optional<QSet<qint64>> selected,
                                  QWidget *parent = nullptr);

    // As a modal bottom sheet; the chosen ids, none when closed without
    // confirming.
    static QCoro::Task<std::optional<QSet<qint64>>> show(QWidget *context, QList<ThemeShareCategory> categories,
                                                         std::optional<QSet<qint64>> selected);

    const QSet<qint64> &selectedIds() const { return selectedIds_; }
    void toggle(qint64 id);
    // The names shown in each group, in offered order.
    QStringList selectedNames() const;
    QStringList availableNames() const;
    QWidget *pill(const QString &name) const;
    QWidget *confirmButton() const { return confirm_; }
    QWidget *closeButton() const { return close_; }
    void confirmChoice();

private:
    void rebuild();

    QList<ThemeShareCategory> categories_;
    QSet<qint64> selectedIds_;
    QVBoxLayout *groups_ = nullptr;
    QWidget *confirm_ = nullptr;
    QWidget *close_ = nullptr;
    QList<QWidget *> pills_;
};

#pragma once

#include "core/beans/theme_share_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class LikeButton;
class QLabel;
class ThemeShareApplyBillTypePage;
class ThemeShareApplyController;
class ThemeShareLikeLink;
class ZyImage;

// A shared bill-type set: the author and a like button in the title bar,
// and the set's types to choose from and apply to a book of one's own.
class ThemeShareBillTypeDetailPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 30;
    static constexpr int kHeartSize = 24;

    explicit ThemeShareBillTypeDetailPage(ThemeShareBean theme, QWidget *parent = nullptr);
    ~ThemeShareBillTypeDetailPage() override;

    // As a dialog without header; completes when it closes.
    static QCoro::Task<> show(QWidget *context, ThemeShareBean theme);

    ThemeShareApplyController &apply() const { return *apply_; }
    // The set with its like state as it stands now.
    const ThemeShareBean &theme() const { return theme_; }

    // None for a set without author.
    ZyImage *avatar() const { return avatar_; }
    QLabel *authorName() const { return name_; }
    LikeButton *likeButton() const { return like_; }
    ThemeShareApplyBillTypePage *body() const { return body_; }

    // The like button's tap: asks the server, then shows the new state;
    // a refusal puts the button back.
    QCoro::Task<> onLike();

private:
    std::unique_ptr<ThemeShareApplyController> apply_;
    ThemeShareBean theme_;
    ZyImage *avatar_ = nullptr;
    QLabel *name_ = nullptr;
    LikeButton *like_ = nullptr;
    ThemeShareApplyBillTypePage *body_ = nullptr;
    ThemeShareLikeLink *likeLink_ = nullptr;
};

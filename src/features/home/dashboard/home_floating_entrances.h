#pragma once

#include "core/beans/app_config.h"

#include <QWidget>

#include <memory>
#include <optional>

class LottieView;
class WavyTextView;
template<class T> class WatchedQuery;

// The server's animated notice over the dashboard's lower right corner: its
// animation, its names one after another as wavy text, and a close icon
// unless it is pinned. A closed notice stays closed for that notice.
class GifNoticeEntrance : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 80;

    explicit GifNoticeEntrance(QWidget *parent = nullptr);
    ~GifNoticeEntrance() override;

    // "gif_notice_" and the MD5 of the uri, the names and the id.
    static QString dismissalKey(const GifNoticeBean &notice);
    // Whether `notice` is drawn: it has a uri and is pinned or not closed.
    static bool isShown(const std::optional<GifNoticeBean> &notice);
    // 80 above the bottom with an odd number of pages, else 10.
    static int floatingOffset();

    const std::optional<GifNoticeBean> &notice() const { return notice_; }
    QWidget *closeButton() const { return close_; }
    LottieView *animation() const { return animation_; }

    // Reads the configuration again.
    void refresh();
    // The close icon: signed in, the notice is put away; signed out, the
    // sign-in page opens and the notice stays.
    void closeNotice();
    // A tap elsewhere: the announcement, or the address.
    void openNotice();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<GifNoticeBean> notice_;
    QString loadedSource_;
    LottieView *animation_ = nullptr;
    WavyTextView *names_ = nullptr;
    QWidget *close_ = nullptr;
};

// The daily receipt's entrance over the lower left corner, while the
// database setting "kv_receipt_entrance" holds 1.
class ReceiptEntrance : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 48;

    explicit ReceiptEntrance(qint64 bid, QWidget *parent = nullptr);
    ~ReceiptEntrance() override;

    // The stored text read as a whole number is 1; none counts as "0".
    static bool isOn(const std::optional<QString> &stored);
    void setBid(qint64 bid) { bid_ = bid; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open();

    qint64 bid_;
    std::unique_ptr<WatchedQuery<std::optional<QString>>> setting_;
};

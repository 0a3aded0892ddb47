#pragma once

#include "core/beans/photo_bean.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class EmptyView;
class QLabel;
class QScrollArea;
class QStackedLayout;
class StaggeredGridLayout;
class TextController;
class ZyTextField;

// The public photo service as a picture source: its current photos, or a
// search with a keyword that is first turned into English, in a masonry
// grid that loads further pages while the user scrolls. A photo opens the
// preview; the photo used there closes the gallery with it.
class GalleryPage : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryPage(QWidget *parent = nullptr);
    ~GalleryPage() override;

    // A window-filling dialog on the page colour, not closed by a click
    // outside; the chosen photo, or none when the user leaves.
    static QCoro::Task<std::optional<PhotoBean>> show(QWidget *context);

    // A new search (or the first browse page), or with `loadmore` the next page.
    QCoro::Task<> searchPhotos(bool loadmore = false);
    // Leaves the field and starts a new search for what it holds.
    void submitSearch();
    // Pulls the next page when the grid is within 320 of its end.
    void onScrollNearBottom();

    QString query() const { return query_; }
    bool isSearchMode() const { return !query_.isEmpty(); }
    bool canLoadMore() const;
    const QList<PhotoBean> &photos() const { return photos_; }
    int lastPage() const { return lastPage_; }
    int totalPages() const { return totalPages_; }
    bool isLoading() const { return loading_; }
    bool isSpinning() const { return spinning_; }
    bool isEndLineShown() const;
    ZyTextField *searchField() const { return field_; }
    QScrollArea *scrollArea() const { return area_; }
    // The grid cell of a photo, in list order.
    QWidget *cellAt(int index) const;
    // Opens the preview at a photo; its answer closes the gallery.
    QCoro::Task<> openPhoto(int index);

Q_SIGNALS:
    // A page was appended, or a request ended.
    void photosChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendCells(int from);
    void clearCells();
    void refreshLook();
    void setSpinning(bool spinning);
    void close(std::optional<PhotoBean> photo);
    void moveFocusFrom(int index, int key);

    QString query_;
    QList<PhotoBean> photos_;
    int lastPage_ = 1;
    int totalPages_ = 0;
    bool loading_ = false;
    bool spinning_ = false;
    // A page came back empty: nothing further is asked for this search.
    bool pagingEnded_ = false;
    // Each new search counts up; an answer for an older one is dropped.
    int generation_ = 0;

    TextController *text_ = nullptr;
    ZyTextField *field_ = nullptr;
    QWidget *bar_ = nullptr;
    QWidget *spinner_ = nullptr;
    QWidget *searchButton_ = nullptr;
    QStackedLayout *body_ = nullptr;
    EmptyView *empty_ = nullptr;
    QScrollArea *area_ = nullptr;
    QWidget *gridHost_ = nullptr;
    StaggeredGridLayout *grid_ = nullptr;
    QWidget *endLine_ = nullptr;
    QList<QPointer<QWidget>> cells_;
};

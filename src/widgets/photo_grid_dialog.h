#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class ZyCupertinoButton;

// The in-app photo library over the user's Pictures folder: its albums (the
// folder itself and each folder in it, with an 80 × 80 thumbnail of their
// newest picture), and a grid of the album's pictures, newest first, four a
// row, 80 more each time the end is reached, 200 × 200 thumbnails. At most
// `maxNum` pictures can be ticked; "确定" answers them in the order ticked.
// Keys: arrows move, Space ticks, Enter confirms, Escape answers none.
class PhotoGridDialog : public QWidget
{
    Q_OBJECT
public:
    PhotoGridDialog(QString root, int maxNum, QWidget *parent = nullptr);

    // The library's paths of the ticked pictures; empty when closed.
    static QCoro::Task<QStringList> show(QWidget *context, QString root, int maxNum);

    static constexpr int kColumns = 4;
    static constexpr int kPageSize = 80;
    static constexpr int kThumbnail = 200;
    static constexpr int kAlbumThumbnail = 80;
    // Folders deeper than this, and pictures past this count, are not listed.
    static constexpr int kMaxDepth = 4;
    static constexpr int kMaxPictures = 20000;

    // Picture files (by extension) of `folder`, newest first; with `deep`
    // also those of the folders below it.
    static QStringList listPictures(const QString &folder, bool deep);
    // The albums: the root ("全部", every picture) and each folder in it.
    QStringList albums() const { return albums_; }
    void openAlbum(int index);
    int currentAlbum() const { return album_; }

    const QStringList &pictures() const { return pictures_; }
    int shownCount() const { return int(cells_.size()); }
    void loadMore();
    void toggle(int index);
    const QStringList &ticked() const { return ticked_; }
    void confirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildAlbums();
    void refreshCell(int index);
    void refreshCount();
    void requestThumbnails(int from, int to);

    QString root_;
    int maxNum_;
    QStringList albums_;
    int album_ = 0;
    QStringList pictures_;
    QStringList ticked_;
    QList<QWidget *> cells_;
    QHash<QString, QImage> thumbnails_;
    QHBoxLayout *albumRow_ = nullptr;
    QGridLayout *grid_ = nullptr;
    QWidget *gridBody_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLabel *empty_ = nullptr;
    QLabel *counter_ = nullptr;
    ZyCupertinoButton *confirm_ = nullptr;
    int generation_ = 0;
};

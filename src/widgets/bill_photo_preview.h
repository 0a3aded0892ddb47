#pragma once

#include <QStringList>
#include <QWidget>

class QPainter;
class QRectF;

// Paints one photo reference into a square: a PDF as a page-coloured card
// with the PDF mark, a picture with cover fit, and a reference the views may
// not read (or a web picture that failed) as the broken-picture mark.
// `place` gives the theme.
void paintBillPhotoThumbnail(QPainter &painter, const QRectF &box, const QString &reference, double radius,
                             const QWidget *place);

// The thumbnails of a record's photos, `size` points square and size / 10
// apart, wrapping to the width. A click (or Enter on the focused one) opens
// the photo viewer on the whole list at the first entry equal to it.
class BillPhotoPreview : public QWidget
{
    Q_OBJECT
public:
    BillPhotoPreview(QStringList photos, double size, QString prefixTag = QString(), QWidget *parent = nullptr);

    const QStringList &photos() const { return photos_; }
    void setPhotos(QStringList photos);
    // Where thumbnail `index` is drawn.
    QRectF thumbnailRect(int index) const;
    int currentIndex() const { return current_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int columnsFor(int width) const;
    int indexAt(const QPointF &point) const;
    void open(int index);

    QStringList photos_;
    double size_;
    QString prefixTag_;
    int pressed_ = -1;
    int current_ = 0;
};

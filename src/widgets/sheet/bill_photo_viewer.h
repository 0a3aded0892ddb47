#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;
class ZyProgressIndicator;
class ZyToolbarPill;

// The full-window viewer of a photo list: one page per entry, pictures
// zoomable (mouse wheel, + and −, 0 back to fit) and PDF attachments drawn
// page under page. ← and → (or the side buttons) page through the list;
// Escape, the close button or a click on a picture closes it. A web
// picture can be saved, a web PDF handed to the share sheet.
class BillPhotoViewer : public QWidget
{
    Q_OBJECT
public:
    BillPhotoViewer(QStringList items, int index, QString prefixTag = QString(), QWidget *parent = nullptr);
    ~BillPhotoViewer() override;

    // Opens the viewer over the window of `context`; completes once it
    // closed.
    static QCoro::Task<> show(QWidget *context, int index, QStringList items, QString prefixTag = QString());
    // The same without waiting for it.
    static void open(QWidget *context, int index, QStringList items, QString prefixTag = QString());

    // Where a PDF page stands.
    enum class PdfState { none, waiting, shown, failed };

    const QStringList &items() const { return items_; }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // 1 shows the whole picture (or a PDF page as wide as the viewer).
    double zoom() const { return zoom_; }
    // The largest zoom of the current picture: three times the scale that
    // covers the whole page.
    double maxZoom() const;
    void zoomBy(double factor);
    PdfState pdfState() const;
    // The drawn pages of the current PDF.
    const QList<QImage> &pdfPages() const;
    bool isSaveVisible() const;
    bool isCounterVisible() const { return items_.size() >= 2; }
    QString counterText() const;
    // The tag that the page of `reference` carries, shared with the thumbnail
    // it was opened from.
    QString heroTag(const QString &reference) const;

    void close();

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString currentItem() const;
    QImage currentPicture() const;
    QRectF pictureRect() const;
    void showCurrentPage();
    QCoro::Task<> loadPdf(QString reference);
    void layoutOverlays();
    int pdfPageWidth() const;
    void rebuildPdfPages();
    QCoro::Task<> onSaveGallery();

    QStringList items_;
    QString prefixTag_;
    int current_ = 0;
    double zoom_ = 1;
    QPointF pan_;
    QPointF pressAt_;
    QPointF panAtPress_;
    bool pressed_ = false;
    bool dragged_ = false;
    // One resolution of each PDF's local file per viewer: none when it
    // failed; absent while it runs or before it started.
    QHash<QString, std::optional<QString>> pdfFiles_;
    QSet<QString> pdfPending_;
    QHash<QString, QList<QImage>> pdfImages_;
    QWidget *pdfView_ = nullptr;
    QScrollArea *pdfArea_ = nullptr;
    ZyProgressIndicator *waiting_ = nullptr;
    ZyToolbarPill *closePill_ = nullptr;
    ZyToolbarPill *savePill_ = nullptr;
    ZyToolbarPill *previousPill_ = nullptr;
    ZyToolbarPill *nextPill_ = nullptr;
    bool saving_ = false;
};

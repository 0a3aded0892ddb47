#pragma once

#include "core/beans/theme_share_bean.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class ZyGestureDetector;

// The parameters of a ThemeShareUserShareCard.
struct ThemeShareUserShareCardOptions
{
    ThemeShareBean bean;
    // The card: the list opens the theme's details.
    std::function<void()> onTap;
    // The likes: the list likes or unlikes the theme.
    std::function<void()> onLike;
    // The delete icon: the list asks and deletes.
    std::function<void()> onDelete;
};

// One theme the user shared to the theme market: its cover (or the first
// categories of a category share), the kind of share, the title, the review
// stamp, the reviewer's reason for a refusal or removal, the date of the
// last change, the likes and a delete action. The list owns every action.
class ThemeShareUserShareCard : public QWidget
{
    Q_OBJECT
public:
    using Options = ThemeShareUserShareCardOptions;

    static constexpr int kPadding = 8;
    static constexpr int kCoverSize = 80;
    static constexpr double kCoverRadius = 8;
    static constexpr int kStampSize = 60;
    static constexpr int kGridColumns = 3;
    static constexpr int kGridSpacing = 8;
    static constexpr int kGridInset = 4;
    static constexpr int kGridTypes = 9;
    static constexpr int kCoverRetries = 3;

    explicit ThemeShareUserShareCard(Options options, QWidget *parent = nullptr);
    ~ThemeShareUserShareCard() override;

    const Options &options() const { return options_; }
    ZyGestureDetector *card() const { return card_; }
    ZyGestureDetector *likes() const;
    ZyGestureDetector *deleteButton() const;

    static QString stampAsset(qint64 status);
    static QColor stampColor(qint64 status);
    // Whether the reviewer's reason shows: refused or taken off, with one.
    static bool showsReason(const ThemeShareBean &bean);
    // The cover's web address (the main picture, else the first preview),
    // or empty when the packaged empty picture stands in.
    static QString coverAddress(const ThemeShareBean &bean);
    // The categories a category share shows: the first nine.
    static QList<BillTypeBean> coverTypes(const ThemeShareBean &bean);
    QString kindText() const;
    QString titleText() const;
    QString reasonText() const;
    QString dateText() const;

    // Draws a category's icon; installed by the bill-type views. Without
    // it a category shows the first character of its name.
    using BillTypeIconPainter
        = std::function<void(QPainter &painter, const QRectF &box, const BillTypeBean &type, const QWidget *place)>;
    static void setBillTypeIconPainter(BillTypeIconPainter painter);
    static void paintBillTypeIcon(QPainter &painter, const QRectF &box, const BillTypeBean &type, const QWidget *place);

private:
    class Body;

    Options options_;
    Body *body_;
    ZyGestureDetector *card_;
};

#pragma once

#include "features/home/cash_overview/cash_overview_model.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class CashStatisticsTip;
class NumberAnimation;
class QLabel;
class ZyGestureDetector;

struct CashNetAssetCardOptions
{
    // The breakdown opens from the figure, and a help icon sits top right.
    bool withTip = true;
    bool withHelp = true;
    // The eye that hides the amounts follows the title.
    bool withEye = true;
    // The caption over the figure (untranslated); empty: "净资产".
    QString title;
    double maxHeight = 180;
    std::function<void()> onToggleAmount;
    std::function<void()> onLongPress;
    std::function<void()> onHelp;
};

// The card at the top of the accounts page, also its preview in the page
// settings: the net assets (counting up), the total assets and debts, an eye
// that hides them, on the accounts page background in its text style.
class CashNetAssetCard : public QWidget
{
    Q_OBJECT
public:
    using Options = CashNetAssetCardOptions;

    explicit CashNetAssetCard(Options options, QWidget *parent = nullptr);

    // The figures of `statistics` under the counting switches.
    void setFigures(const CashStatistics &statistics, const CashCountingSwitches &counting, bool showAmount);
    // The figures as given: the preview adds up its own.
    void setFigures(const CashOverviewFigures &figures, const CashStatistics &statistics,
                    const CashCountingSwitches &counting, bool showAmount);
    // The text colour and shadow of the page background (none: the page's).
    void setTextStyle(const QColor &color, bool shadow);

    const CashOverviewFigures &figures() const { return figures_; }
    bool showsAmount() const { return showAmount_; }
    // The texts shown now, for the page and the tests.
    QString netText() const;
    QString totalAssetsText() const;
    QString totalDebtsText() const;
    // Shown when some counted account has no exchange rate.
    bool showsUncountedNote() const;
    ZyGestureDetector *titleControl() const { return title_; }
    ZyGestureDetector *helpControl() const { return help_; }
    CashStatisticsTip *tip() const { return tip_; }

    // min(width / 3, maxHeight), never below what the texts need.
    int heightFor(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTextStyle();
    // What the background picture depends on, for the cached rendering.
    QString backgroundKey() const;

    Options options_;
    CashOverviewFigures figures_;
    bool showAmount_ = true;
    QColor textColor_;
    bool shadow_ = false;
    // What the texts were last styled with: styling them again with the
    // same would only repolish and repaint the whole card.
    QStringList styled_;
    ZyGestureDetector *title_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLabel *eye_ = nullptr;
    NumberAnimation *number_ = nullptr;
    QLabel *masked_ = nullptr;
    CashStatisticsTip *tip_ = nullptr;
    QLabel *uncounted_ = nullptr;
    QLabel *assets_ = nullptr;
    QLabel *debts_ = nullptr;
    QLabel *helpIcon_ = nullptr;
    ZyGestureDetector *help_ = nullptr;
    // The background drawn once per size and setting: the packaged picture
    // is a vector drawing, too slow to draw again on every repaint.
    QPixmap backgroundCache_;
    QString cachedBackgroundKey_;
};

namespace CashOverviewPaint {
// Paints the accounts page background into `box`: the picture of the
// profile's page background where it names a safe one, else the packaged
// picture tinted with the theme. False while a web picture is on its way
// (the fallback is painted meanwhile).
bool paintPageBackground(QPainter &painter, const QRectF &box, const QWidget *place);
// The masked text of hidden amounts.
QString masked();
// `label`, letting a tap through to the card or row under it.
QLabel *tapThrough(QLabel *label);

} // namespace CashOverviewPaint

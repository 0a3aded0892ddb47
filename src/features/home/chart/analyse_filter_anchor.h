#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "widgets/zy_tap_surface.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One piece of an anchor's detail: an optional small picture (a book cover
// or an account icon) and a text, with the room left after it.
struct AnalyseAnchorEntry
{
    enum class Leading { none, book, cash };
    // Where the text takes its colour at paint time, so that the anchor
    // follows the theme and its own open state.
    enum class Ink { secondary, primary, openTint, fixed };

    Leading leading = Leading::none;
    BillBookBean book;
    CashBean cash;
    QString text;
    Ink ink = Ink::secondary;
    QColor color;
    int size = 12;
    int weight = 500;
    double minWidth = 0;
    double gapAfter = 0;
};

// The charts page's filter trigger: a pill 34 high holding the title, and,
// when the filter has a value, ":" and a row showing it (names, covers,
// icons, tag colours), then a chevron that points up while the popup is
// open. The row keeps to a bounded width and is cut at its end, so that a
// long choice does not push the other triggers out of reach.
class AnalyseFilterAnchor : public ZyTapSurface
{
    Q_OBJECT
public:
    AnalyseFilterAnchor(QString title, bool active, std::optional<QList<AnalyseAnchorEntry>> detail,
                        std::function<void()> onTap, QWidget *parent = nullptr);

    static constexpr int kHeight = 34;
    static constexpr double kMaxDetailWidth = 180;

    QString title() const { return title_; }
    bool isActive() const { return active_; }
    bool isOpened() const { return opened_; }
    void setOpened(bool opened);
    // Without a detail the anchor shows its title alone.
    bool hasDetail() const { return detail_.has_value() && !detail_->isEmpty(); }
    const QList<AnalyseAnchorEntry> &entries() const;
    // The texts of the detail in order, joined without separators: what a
    // screen reader says after the title.
    QString detailText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void statesChanged() override { update(); }

private:
    double titleWidth() const;
    double detailWidth() const;
    QColor inkOf(const AnalyseAnchorEntry &entry) const;

    QString title_;
    bool active_;
    std::optional<QList<AnalyseAnchorEntry>> detail_;
    bool opened_ = false;
};

#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class TypeGridCanvas;
class TypeSubBubble;

// The grid's own entries, never stored.
inline constexpr qint64 kRecentTypeTid = -999;
inline constexpr qint64 kSettingsTypeTid = -998;

struct BillEditTypeOptions
{
    // The kind's types, top-level and sub-types together, in display order.
    QList<BillTypeBean> types;
    qint64 selectedTid = 0;
    std::function<void(std::optional<qint64> tid)> onChanged;
    // 1 income, 2 expense.
    qint64 income = 2;
    // The settings entry at the end.
    bool showCustom = false;
    // The recent entry first, when there are recent types.
    bool showRecent = false;
    std::optional<BillBookBean> book;
    // 0 normal, 1 inline, anything else flow.
    int typeChooseStyle = 0;
    // The label size that stands for 14.
    double typeFontSize = 14;
    // The frame the bubble's barrier darkens; none: the whole window.
    QPointer<QWidget> dialogBarrierHost;
};

// Which bill-type page the settings entry opens.
struct BillTypePageRequest
{
    enum class Page { shareBook, allTypes, bookTypes };
    Page page = Page::allTypes;
    std::optional<BillBookBean> book;
    qint64 income = 2;
};

// The picking of a bill's type: the kind's top-level types (with a recent
// and a settings entry of its own) in one of three looks, the sub-types in a
// pop-up bubble (normal), in a panel opened under the chosen type's row
// (inline) or as chips on every card (flow). It reports the picked tid and
// never changes the bill.
class BillEditTypeWidget : public QWidget
{
    Q_OBJECT
public:
    using Options = BillEditTypeOptions;

    explicit BillEditTypeWidget(Options options, QWidget *parent = nullptr);
    ~BillEditTypeWidget() override;

    // The host builds the grid again whenever the bill's type, the book or
    // the settings change.
    void setOptions(Options options);
    const Options &options() const { return options_; }

    // Geometry of the two cell grids for a width.
    struct Columns
    {
        int count = 0;
        int cellWidth = 0;
    };
    static Columns normalColumns(double width);
    static Columns inlineColumns(double width);
    // Where the inline panel goes among `count` entries when entry `index`
    // is the chosen one and `perRow` entries fill a row.
    static int panelInsertIndex(int index, int perRow, int count);
    // The inline panel for `entries` sub-types, `available` wide, pointing
    // at `arrowX`: its left edge, width and arrow position inside it.
    struct PanelPlace
    {
        double left = 0;
        double width = 0;
        double arrowX = 0;

        bool operator==(const PanelPlace &) const = default;
    };
    static PanelPlace panelPlace(double available, int entries, double arrowX);
    static int scaleFontSize(double size, double typeFontSize);
    // The label of a selected normal cell whose selected type is a sub-type:
    // one line "parent·sub" when both fit in four characters, else two.
    static QStringList selectedSubLabel(const QString &fatherName, const QString &subName);

    // The top-level entries (own entries included) and the sub-list of an
    // entry, as the grid shows them now.
    QList<BillTypeBean> fatherTypes() const;
    QList<BillTypeBean> sonTypes(qint64 tid) const;
    const QList<BillTypeBean> &recentTypes() const { return recent_; }

    // The page the settings entry opens for the options given.
    static BillTypePageRequest typePageRequest(const std::optional<BillBookBean> &book, qint64 income);
    // Opens the bill-type pages; the bill-type management installs it.
    using TypePageOpener = std::function<void(QWidget *context, BillTypePageRequest request)>;
    static void setTypePageOpener(TypePageOpener opener);

    // Test and gallery use: the cell of a tid and its tap.
    std::optional<QRectF> cellRect(qint64 tid) const;
    void tapCell(qint64 tid);
    // The open bubble's sub-list tids; empty while no bubble is open.
    QList<qint64> bubbleTids() const;
    void tapBubbleEntry(qint64 tid);
    void tapBubbleBarrier();
    // Where the inline panel sits among the entries; none while there is none.
    std::optional<int> panelIndex() const;
    QWidget *canvas() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TypeGridCanvas;
    void openBubble(const BillTypeBean &entry, const QList<BillTypeBean> &subs, const QRectF &cellInCanvas,
                    bool byKeyboard = false);
    void hideSubOverEntry();
    void finishBubble(std::optional<qint64> chosen);
    void onCustomTypeTap();
    void report(std::optional<qint64> tid) const;

    Options options_;
    QList<BillTypeBean> recent_;
    QScrollArea *scroll_ = nullptr;
    TypeGridCanvas *canvas_ = nullptr;
    QPointer<TypeSubBubble> bubble_;
    qint64 bubbleCellTid_ = 0;
    bool bubbleByKeyboard_ = false;
    QPointer<QWidget> watchedWindow_;
};

// The icon font: every icon of the table, in the text colour.
#include "gallery.h"

#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Shows the icons of AppIcon in a grid, one IconCell each; a cell paints its icon at 24 px in a 32
// px square and carries the icon's name as its tooltip.
class IconCell : public QWidget
{
public:
    explicit IconCell(AppIcon icon)
        : icon_(icon)
    {
        setFixedSize(32, 32);
        setToolTip(AppIcons::name(icon));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AppIcons::paint(painter, QRectF(rect()), icon_, ZyContextExtensions::color87(this), 24);
    }

private:
    AppIcon icon_;
};

const GalleryRegistration iconFont(QStringLiteral("icons"), QStringLiteral("Icon font, 24 px"), [] {
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(4);
    constexpr int kColumns = 16;
    // Relies on warning being the last enumerator and on values running from 0 without gaps. Icon
    // 17 lands in row 17 / 16 = 1, column 17 % 16 = 1.
    for (int index = 0; index <= int(AppIcon::warning); ++index)
        layout->addWidget(new IconCell(AppIcon(index)), index / kColumns, index % kColumns);
    return grid;
});

} // namespace

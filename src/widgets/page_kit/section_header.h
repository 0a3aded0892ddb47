#pragma once

#include "widgets/page_kit/text_role.h"

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace PageKit {

// A section's header row: its title on the left and, optionally, a widget on
// the right (a link, a count, a button). The row is `height` high with
// `inset` on both sides.
class SectionHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr,
                           const TextLook &look = PageKit::look(TextRole::Heading), int height = 40, int inset = 16);

    QLabel *title() const { return title_; }
    void setTitle(const QString &title);
    QHBoxLayout *row() const { return row_; }

private:
    QLabel *title_;
    QHBoxLayout *row_;
};

} // namespace PageKit

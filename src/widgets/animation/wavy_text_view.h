#pragma once

#include <QStringList>
#include <QWidget>

// Texts shown one after another, each running a wave through its letters
// and then resting for a pause before the next; the list repeats.
class WavyTextView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStepMs = 40;
    static constexpr int kWaveMs = 1200;
    static constexpr int kPauseMs = 2000;

    WavyTextView(const QStringList &texts, const QFont &font, const QColor &color, QWidget *parent = nullptr);
    ~WavyTextView() override;

    QString currentText() const;
    // Moves the wave on by one step, as its timer does.
    void advance();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void schedule();

    QStringList texts_;
    QFont font_;
    QColor color_;
    int index_ = 0;
    int elapsed_ = 0;
    quint64 timer_ = 0;
};

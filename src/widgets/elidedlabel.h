#pragma once
#include <QLabel>

// A one-line label that shows "..." in place of what does not fit, while
// text() keeps the whole text; the tool tip then shows the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);

    // The text as it is painted.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    Qt::TextElideMode m_mode;
};

#pragma once
#include <QStatusBar>

// The explorer's status bar. Its message is drawn on one line (line breaks
// become blanks) and elided in the middle when it does not fit, while
// currentMessage() keeps the whole text; the tool tip then shows it whole.
class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    // The message as it is painted.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect messageRect() const;
    // The tool tip follows the message it shows: a later text replaces it,
    // or takes it down when that text is shown whole.
    void followMessage(const QString &message);

    QString m_tip;  // the text of the tool tip this line put up
};

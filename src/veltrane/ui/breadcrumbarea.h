#pragma once
#include <QWidget>

class QHBoxLayout;
class QLabel;

// Holds the breadcrumb without ever asking for its width, and shows only
// whole folder names: by default as many of the last ones (those nearest to
// the current folder) as there is room for, with "…" at the left standing
// for the names hidden before them. A click on "…" or the mouse wheel moves
// to the hidden names, by whole names; a "…" at the right then stands for
// those hidden after. The current folder's name, when it alone is wider than
// the room, shows elided in the middle.
class BreadcrumbArea : public QWidget {
    Q_OBJECT
public:
    explicit BreadcrumbArea(QWidget *parent = nullptr);

    // The layout that takes the breadcrumb's labels.
    QHBoxLayout *crumbs() const { return m_crumbs; }
    // Shows the end of the path, as a new path does.
    void showEnd();
    // Moves the names shown by `names` whole names: back (< 0) or on.
    void scrollNames(int names);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<QWidget *> names() const;
    void arrange();

    QWidget *m_bar = nullptr;
    QHBoxLayout *m_crumbs = nullptr;
    QLabel *m_before = nullptr;
    QLabel *m_after = nullptr;
    int m_start = -1;      // the first name to show; -1: the names end with the last
    int m_first = 0;       // the names shown, as last arranged
    int m_last = -1;
    int m_wheelRest = 0;   // wheel turn not yet a whole step
};

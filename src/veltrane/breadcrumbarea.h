#pragma once
#include <QScrollArea>

class QHBoxLayout;
class QLabel;

// Holds the breadcrumb without ever asking for its width: a path longer
// than the room scrolls, showing its end (the folders nearest to the
// current one), with "…" at the left while part of it is hidden there. The
// mouse wheel scrolls it sideways; a click on "…" shows the part before.
class BreadcrumbArea : public QScrollArea {
    Q_OBJECT
public:
    explicit BreadcrumbArea(QWidget *parent = nullptr);

    // The layout that takes the breadcrumb's labels.
    QHBoxLayout *crumbs() const { return m_crumbs; }
    // Scrolls to the end of the path, as a new path does by itself.
    void showEnd();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeMore();

    QHBoxLayout *m_crumbs = nullptr;
    QLabel *m_more = nullptr;
};

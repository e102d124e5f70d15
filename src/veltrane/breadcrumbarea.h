#pragma once
#include <QScrollArea>

class QHBoxLayout;

// Holds the breadcrumb without ever asking for its width: a path longer
// than the room scrolls, showing its end (the folders nearest to the
// current one). The mouse wheel scrolls it sideways.
class BreadcrumbArea : public QScrollArea {
    Q_OBJECT
public:
    explicit BreadcrumbArea(QWidget *parent = nullptr);

    // The layout that takes the breadcrumb's labels.
    QHBoxLayout *crumbs() const { return m_crumbs; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_crumbs = nullptr;
};

#pragma once
#include <QObject>
#include <QVector>

class QTableView;
class QWidget;

// Fits a table's columns to their contents, but the first (the names) never
// wider than leaves the other columns in view at the table's width: one long
// name does not push Type, Date and Size out of sight. A name cut short is
// elided in the middle and shows whole as the cell's tool tip. A column the
// user sizes by hand keeps that width until the next fit.
class ColumnFit : public QObject {
    Q_OBJECT
public:
    explicit ColumnFit(QTableView *view);

    // Fits the columns to the rows the table now shows.
    void fit();
    // Columns from `column` on (titles and the like, added to a table of
    // names) are never wider than a long line and give way before the
    // first: narrowed down to a few words; the names are then cut only past
    // a document's number, and the table scrolls.
    void setYieldingFrom(int column) { m_yieldingFrom = column; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The first column's width that the fit leaves at the table's width now.
    int firstColumnWidth() const;
    void limitFirst();
    // Narrows the yielding columns by what the table lacks, into m_yielded.
    void yield();

    QTableView *m_view;
    // Kept apart: the view, going, sends its viewport's last events while
    // it is no longer a view.
    QWidget *m_viewport;
    QVector<int> m_fitted;  // each column's width fitted to its contents
    QVector<int> m_yielded; // the same, the yielding columns narrowed to the table
    bool m_byHand = false;  // the user sized a column since the fit
    bool m_sizing = false;  // the widths change here, not by the user
    int m_yieldingFrom = -1;
};

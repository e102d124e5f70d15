#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

// With the status echo on (statusEchoEnabled()), tells a program that drives
// the real window where the things it may click are on the screen, so that
// it never has to assume a pixel: one line per thing,
//     place: <name> <x> <y> <width> <height>
// in the screen's own pixels (what the X server or Windows counts, whatever
// the scale). Places come in groups (an icon; the column titles; the rows in
// view); a group whose places changed is printed whole, when the window
// paints it, so that a line has come before what it describes is seen.
// Without the echo the object does nothing.
class PlaceEcho : public QObject {
    Q_OBJECT
public:
    struct Place {
        QString name;
        QWidget *widget;  // the rectangle is in its coordinates
        QRect rect;
    };
    using Source = std::function<QVector<Place>()>;

    explicit PlaceEcho(QWidget *window);

    // A widget as one place, while it is visible.
    void addWidget(const QString &name, QWidget *widget);
    // A group whose places `source` reports, looked at when `paintedBy`
    // paints.
    void addGroup(const QString &group, QWidget *paintedBy, Source source);
    // Prints the groups that changed since they were last printed.
    void check();

    // The rectangle in the screen's pixels.
    static QRect onScreen(QWidget *widget, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Group {
        QString name;
        QPointer<QWidget> paintedBy;
        Source source;
        QString printed;  // the lines last printed, to tell a change
    };
    void watch(QWidget *widget);

    QPointer<QWidget> m_window;
    QVector<Group> m_groups;
};

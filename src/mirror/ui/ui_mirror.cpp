/*
 * Creates the mirror window's controls in code and gives them their first texts. setupUi makes
 * each widget a child of the window, which thereby owns and deletes it, and ends with
 * retranslateUi, which writes through the pointers just set. Until setupUi has run, those pointers
 * are null.
 */
#include "mirror/ui/ui_mirror.h"

#include "widgets/elidedlabel.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

void Ui_MirrorForm::setupUi(QMainWindow *MirrorForm)
{
    // A name given by the caller is kept.
    if (MirrorForm->objectName().isEmpty())
        MirrorForm->setObjectName(QStringLiteral("MirrorForm"));
    MirrorForm->resize(480, 160);
    // Equal minimum and maximum sizes keep the user from resizing the window, which the fixed
    // positions below rely on.
    MirrorForm->setMinimumSize(QSize(480, 160));
    MirrorForm->setMaximumSize(QSize(480, 160));

    bStart = new QPushButton(MirrorForm);
    bStart->setObjectName(QStringLiteral("bStart"));
    bStart->setGeometry(QRect(400, 90, 70, 30));

    pBar1 = new QProgressBar(MirrorForm);
    pBar1->setObjectName(QStringLiteral("pBar1"));
    pBar1->setGeometry(QRect(10, 130, 461, 12));
    pBar1->setRange(0, 100);
    // A 12-pixel bar has no room for its percent text.
    pBar1->setTextVisible(false);

    labelFrom = new QLabel(MirrorForm);
    labelFrom->setObjectName(QStringLiteral("labelFrom"));
    labelFrom->setGeometry(QRect(10, 40, 51, 20));

    labelTo = new QLabel(MirrorForm);
    labelTo->setObjectName(QStringLiteral("labelTo"));
    labelTo->setGeometry(QRect(10, 60, 51, 20));

    tTitle = new ElidedLabel(Qt::ElideRight, MirrorForm);
    tTitle->setObjectName(QStringLiteral("tTitle"));
    tTitle->setGeometry(QRect(10, 0, 461, 40));

    tProgress = new ElidedLabel(Qt::ElideRight, MirrorForm);
    tProgress->setObjectName(QStringLiteral("tProgress"));
    tProgress->setGeometry(QRect(10, 100, 371, 20));

    // Paths keep both ends: the top folders and the folder itself.
    tFrom = new ElidedLabel(Qt::ElideMiddle, MirrorForm);
    tFrom->setObjectName(QStringLiteral("tFrom"));
    tFrom->setGeometry(QRect(50, 40, 421, 20));

    tTo = new ElidedLabel(Qt::ElideMiddle, MirrorForm);
    tTo->setObjectName(QStringLiteral("tTo"));
    tTo->setGeometry(QRect(50, 60, 421, 20));

    retranslateUi(MirrorForm);
}

// Needs the widgets to exist. A later call would also put "Start" back on the button and empty
// both paths, whatever the run had set.
void Ui_MirrorForm::retranslateUi(QMainWindow *MirrorForm)
{
    MirrorForm->setWindowTitle(QStringLiteral("Download Folder"));
    bStart->setText(QStringLiteral("Start"));
    labelFrom->setText(QStringLiteral("From:"));
    labelTo->setText(QStringLiteral("To:"));
    tProgress->setText(QStringLiteral("Press start to download"));
    tFrom->setText(QString());
    tTo->setText(QString());
}

#pragma once

class QMainWindow;
class QLabel;
class QProgressBar;
class QPushButton;

// The mirror window's form: eight widgets at fixed places on a window of
// fixed size, no layout.
class Ui_MirrorForm {
public:
    QPushButton *bStart = nullptr;
    QProgressBar *pBar1 = nullptr;
    QLabel *labelFrom = nullptr;
    QLabel *labelTo = nullptr;
    QLabel *tTitle = nullptr;
    QLabel *tProgress = nullptr;
    QLabel *tFrom = nullptr;
    QLabel *tTo = nullptr;

    void setupUi(QMainWindow *MirrorForm);
    void retranslateUi(QMainWindow *MirrorForm);
};

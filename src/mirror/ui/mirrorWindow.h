#pragma once
#include "mirror/ui/ui_mirror.h"

#include <QFont>
#include <QMainWindow>

#include <optional>
#include <string>

// The mirror's base window: carries the form, owns the signals that bring
// status texts and progress from other threads, makes the From and To
// texts clickable and applies the scalable font.
class QMouseEvent;

class mirrorWindow : public QMainWindow, public Ui_MirrorForm {
    Q_OBJECT
public:
    mirrorWindow(const std::string &baseurl, const std::string &rfp, const std::string &lfolder,
                 const std::optional<std::string> &position, QWidget *parent = nullptr);
    ~mirrorWindow() override;

    // The line above the status line: what the last run brought, how far a
    // stopped run got, when the next sync comes.
    QLabel *tSummary = nullptr;

    const std::string baseurl;
    const std::string rfp;
    const std::string lfolder;
    QFont font;

    // GUI thread only.
    void setTitleMessage(const QString &text);
    void setFrom(const QString &text);
    void setTo(const QString &text);
    void setSummary(const QString &text);
    void msgProgress(const QString &text);

    // Any thread.
    void progress_cb1(int percent);
    void progress_msg(const std::string &msg);

    void setScalableFonts();
    void updateFonts();

    // The title: "Download Folder - " and the folder: the meeting that a
    // folder of `rfp` names, followed by the last folder when that is
    // another ("Download Folder - SA2#160 Docs"), or the last folder alone;
    // "Download Folder" for the top of a server.
    static QString windowTitleFor(const std::string &rfp);

signals:
    void pBar1signal(int percent);
    void progress(const QString &msg);

protected:
    virtual void bStartClicked();
    // Mouse presses on the From and To texts, dispatched by button.
    void tFromClicked(QMouseEvent *event);
    void tToClicked(QMouseEvent *event);
    virtual void tFromLeftClicked();
    virtual void tFromRightClicked();
    virtual void tToLeftClicked();
    virtual void tToRightClicked();
    // A left press on the status line.
    virtual void tProgressLeftClicked();
};

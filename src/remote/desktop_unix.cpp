#include "remote/desktop.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <iostream>

namespace remote {

namespace {

#ifdef __APPLE__
// `open` with the text as its only argument; waits until it ends and, as
// there is nothing useful to do with it, ignores its outcome.
void openText(const std::string &text)
{
    QProcess::execute(QStringLiteral("open"), {QString::fromStdString(text)});
}
#else
// The desktop's default application through xdg-open, started detached with
// an argument list so that no shell ever reads the text.
void openText(const std::string &text)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(text)}))
        std::cout << "Can not open " << text << ": xdg-open could not be started" << std::endl;
}
#endif

class SystemDesktop : public Desktop {
public:
    void openPath(const std::string &path) override
    {
#ifdef __APPLE__
        openText(path);
#else
        // Absolute, so that a name beginning with "-" is never read as an option.
        openText(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
#endif
    }

    void openUrl(const std::string &url) override { openText(url); }
};

} // namespace

Desktop &systemDesktop()
{
    static SystemDesktop d;
    return d;
}

} // namespace remote

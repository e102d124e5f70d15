/*
 * Builds the command line of a mirror process and starts it through a replaceable launcher.
 * launch_mirror makes the arguments and passes them to launch_program, which asks launcher() at
 * each call, so a newly installed launcher takes effect with the next start. The result tells only
 * whether the process started; nothing here waits for it to end.
 */
#include "veltrane/task.h"

#include "net/proxyhandover.h"
#include "veltrane/veltraneconfig.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>

namespace task {

namespace {

class SystemLauncher : public Launcher {
public:
    bool startDetached(const std::string &program, const std::vector<std::string> &args) override
    {
        QStringList list;
        for (const std::string &a : args)
            list << QString::fromStdString(a);
        QProcess process;
        process.setProgram(QString::fromStdString(program));
        process.setArguments(list);
        // A mirror takes the explorer's proxy instead of looking again; one
        // started while the explorer still looks, looks for itself.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const remote::ProxySettings &proxy = veltraneconfig::proxy();
        // Set only in the copy meant for the child; the explorer's own environment stays as it is.
        if (!proxy.discovering())
            environment.insert(QString::fromLatin1(remote::PROXY_HANDOVER_VARIABLE),
                               QString::fromStdString(remote::proxyHandoverValue(proxy.PROXYADDR)));
        process.setProcessEnvironment(environment);
        return process.startDetached();
    }
};

// Null means the system's launcher. The pointer is not owned, so an installed launcher must live
// until it is replaced.
std::atomic<Launcher *> installed{nullptr};

} // namespace

Launcher &launcher()
{
    static SystemLauncher system;
    Launcher *l = installed.load();
    return l ? *l : system;
}

void setLauncher(Launcher *l)
{
    installed.store(l);
}

std::vector<std::string> mirrorArguments(const std::string &baseurl, const std::string &rfp,
                                         const std::string &lfolder, const std::optional<std::string> &position)
{
    // Each value is an argument of its own, so blanks in a folder name need no quotes. Without a
    // position "--geo" is still followed by an empty argument, which keeps the count at ten.
    return {"--cmd", "mirror", "--baseurl", baseurl, "--rfp", rfp, "--lfolder", lfolder,
            "--geo", position.value_or("")};
}

bool launch_mirror(const std::string &baseurl, const std::string &rfp, const std::string &lfolder,
                   const std::optional<std::string> &position)
{
    // Absolute, so that a relative start path or a changed working folder
    // does not matter.
    const QString self = QCoreApplication::applicationFilePath();
    if (self.isEmpty())
        return false;
    return launch_program(self.toStdString(), mirrorArguments(baseurl, rfp, lfolder, position));
}

bool launch_program(const std::string &progname, const std::vector<std::string> &args)
{
    return launcher().startDetached(progname, args);
}

} // namespace task

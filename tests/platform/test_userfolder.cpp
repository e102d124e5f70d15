// The per-user data folder without APPDATA is the one Qt names as the
// generic data location, odd environments included.
#include "platform/userfolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A missing value unsets the variable, while an empty byte array sets it to the empty text. The
// cases need both, since XDG_DATA_HOME is tried in either state.
struct Env {
    const char *name;
    std::optional<QByteArray> value;
};

void apply(const Env &e)
{
    if (e.value)
        qputenv(e.name, *e.value);
    else
        qunsetenv(e.name);
}

} // namespace

TEST(ApplicationDataFolder, AsQtWithoutAppdata)
{
#if defined(_WIN32) || defined(__APPLE__)
    GTEST_SKIP() << "Linux's own rules";
#endif
    QTemporaryDir tmp;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());  // relative folders are made in here
    const QByteArray t = tmp.path().toUtf8();
    // Each case gives both variables, so nothing carries over from the case before it. A new case
    // has to do the same.
    const std::vector<std::vector<Env>> cases = {
        {{"XDG_DATA_HOME", t + "/xdg"}, {"HOME", t}},
        {{"XDG_DATA_HOME", QByteArray("relative/share")}, {"HOME", t}},
        {{"XDG_DATA_HOME", t + "//x/./y/"}, {"HOME", t}},
        {{"XDG_DATA_HOME", QByteArray()}, {"HOME", t + "//home/../h/"}},
        {{"XDG_DATA_HOME", std::nullopt}, {"HOME", t + "/G\xc3\xb6teborg"}},
        {{"XDG_DATA_HOME", std::nullopt}, {"HOME", QByteArray("relhome")}},
    };
    // Presence is looked up apart from the value because qgetenv returns an empty array both for
    // an unset variable and for an empty one.
    const Env saved[] = {{"XDG_DATA_HOME", qEnvironmentVariableIsSet("XDG_DATA_HOME")
                                                ? std::optional<QByteArray>(qgetenv("XDG_DATA_HOME"))
                                                : std::nullopt},
                         {"HOME", qgetenv("HOME")},
                         {"APPDATA", qEnvironmentVariableIsSet("APPDATA")
                                         ? std::optional<QByteArray>(qgetenv("APPDATA"))
                                         : std::nullopt}};
    qunsetenv("APPDATA");
    for (const auto &c : cases) {
        for (const Env &e : c)
            apply(e);
        // Qt is asked only after the case is applied, so both sides read the same environment and
        // no expected path has to be spelled out.
        const QString qt = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        EXPECT_EQ(platform::applicationDataFolder(), qt.toStdString()) << qgetenv("XDG_DATA_HOME").constData()
                                                                << " " << qgetenv("HOME").constData();
    }
    for (const Env &e : saved)
        apply(e);
    // The temporary folder is left before tmp goes out of scope and removes it.
    QDir::setCurrent(cwd);
}

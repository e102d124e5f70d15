#pragma once
// The Turkish locale for the duration of a test: the C library then lowers
// "I" to a dotless i (in UTF-8, leaves it as it is), which must not change
// what the program reads. Generated with localedef into a temporary folder
// (LOCPATH) where the system lacks it; failure() says why it could not be
// had.
#include "scopedenv.h"

#include <QTemporaryDir>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

namespace testsupport {

class TurkishLocale {
public:
    static constexpr const char *NAME = "tr_TR.UTF-8";

    TurkishLocale()
    {
        if (!std::setlocale(LC_ALL, NAME)) {
            if (!m_dir.isValid()) {
                m_failure = "no temporary folder";
                return;
            }
            const std::string dir = m_dir.path().toStdString();
            const std::string command = "localedef -i tr_TR -f UTF-8 '" + dir + "/" + NAME + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                m_failure = "localedef could not make " + std::string(NAME);
                return;
            }
            m_env.set("LOCPATH", dir);
            if (!std::setlocale(LC_ALL, NAME)) {
                m_failure = std::string(NAME) + " could not be set";
                return;
            }
        }
        // The trap the program must not fall into, present.
        if (std::tolower('I') == 'i')
            m_failure = std::string(NAME) + " lowers \"I\" to \"i\" here";
    }
    ~TurkishLocale() { std::setlocale(LC_ALL, "C"); }
    TurkishLocale(const TurkishLocale &) = delete;
    TurkishLocale &operator=(const TurkishLocale &) = delete;

    const std::string &failure() const { return m_failure; }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
    std::string m_failure;
};

} // namespace testsupport

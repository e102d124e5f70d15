/*
 * Turns the command line into Args, driven by one table of options, and ends the program when that
 * fails or when help is asked for. The arguments are stored once at the start by
 * setProcessArguments; parse reads them back, so it has to be called later. The work is done in
 * parseArguments, which never exits: it returns either the values or an exit status, with its text
 * written to the streams it was given. Only parse and refuse act on that status and leave the
 * process.
 */
#include "cmdline/cmdline.h"

#include "platform/system.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace cmdline {

namespace {

// The pointer to member ties an option to the field it fills, so parsing, usage and help all
// follow from the table. parseLine names the fields by hand and has to be extended separately.
struct OptionSpec {
    const char *name;
    const char *metavar;
    const char *help;
    std::optional<std::string> Args::*field;
};

const OptionSpec OPTIONS[] = {
    {"--baseurl", "BASEURL", "Base URL of the source folder to be mirrored", &Args::baseurl},
    {"--rfp", "RFP", "Full path of the source folder to be mirrored", &Args::rfp},
    {"--lfolder", "LFOLDER", "Local folder path for storing the mirrored folder", &Args::lfolder},
    {"--geo", "GEO", "Starting position of the program", &Args::geo},
    {"--cmd", "CMD", "identify which program to launch one of 'mirror' or 'veltrane'", &Args::cmd},
};

const char *DESCRIPTION = "This script processes some arguments.";

std::vector<std::string> &stored()
{
    static std::vector<std::string> args;
    return args;
}

std::string progName(const std::vector<std::string> &argv)
{
    if (argv.empty())
        return "kestrune";
    const std::string &p = argv[0];
    const auto slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string usage(const std::string &prog)
{
    std::string u = "usage: " + prog + " [-h]";
    for (const auto &o : OPTIONS)
        u += std::string(" [") + o.name + " " + o.metavar + "]";
    return u;
}

void printHelp(const std::string &prog, std::ostream &out)
{
    out << usage(prog) << "\n\n" << DESCRIPTION << "\n\noptions:\n";
    out << "  -h, --help            show this help message and exit\n";
    for (const auto &o : OPTIONS) {
        // Help texts start at column 24. "  --rfp RFP" is padded up to it; a head of 24 characters
        // or more would put its text on the next line, indented as far.
        std::string head = std::string("  ") + o.name + " " + o.metavar;
        if (head.size() < 24)
            head.resize(24, ' ');
        else
            head += "\n" + std::string(24, ' ');
        out << head << o.help << "\n";
    }
}

int reject(const std::string &prog, const std::string &message, std::ostream &err)
{
    err << usage(prog) << "\n" << prog << ": error: " << message << std::endl;
    return 2;
}

// The options whose names begin with `given`; an exact name wins.
std::vector<const OptionSpec *> matching(const std::string &given, bool &isHelp)
{
    // "--help" is not in the table and is reported through isHelp, so a caller has to look at both
    // results. An exact name returns at once with isHelp false.
    std::vector<const OptionSpec *> found;
    isHelp = false;
    for (const auto &o : OPTIONS) {
        const std::string name = o.name;
        if (name == given)
            return {&o};
        if (name.compare(0, given.size(), given) == 0)
            found.push_back(&o);
    }
    const std::string help = "--help";
    if (help.compare(0, given.size(), given) == 0)
        isHelp = true;
    return found;
}

std::string show(const std::optional<std::string> &v)
{
    return v ? *v : "None";
}

} // namespace

void setProcessArguments(int argc, char **argv)
{
    stored() = platform::utf8Arguments(argc, argv);
}

const std::vector<std::string> &processArguments()
{
    return stored();
}

ParseOutcome parseArguments(const std::vector<std::string> &argv, std::ostream &out, std::ostream &err)
{
    const std::string prog = progName(argv);
    Args args;
    // Help wins over everything else on the line, as soon as it is seen.
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string &a = argv[i];
        // Looks at the values too, so "--geo -h" prints the help. A form with "=" is left to the
        // second pass, which rejects "--help=x".
        if (a == "-h" || (a.size() >= 3 && a.rfind("--", 0) == 0 && a.find('=') == std::string::npos
                          && std::string("--help").rfind(a, 0) == 0)) {
            bool isHelp = false;
            if (a == "-h" || (matching(a, isHelp).empty() && isHelp)) {
                printHelp(prog, out);
                return {std::nullopt, 0};
            }
        }
    }
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string &a = argv[i];
        // Rejects positional arguments, single-dash options and a bare "--".
        if (a.size() < 3 || a.rfind("--", 0) != 0)
            return {std::nullopt, reject(prog, "unrecognized arguments: " + a, err)};
        const auto eq = a.find('=');
        const std::string name = a.substr(0, eq);
        bool isHelp = false;
        auto found = matching(name, isHelp);
        if (isHelp && found.empty())
            return {std::nullopt, reject(prog, "argument -h/--help: ignored explicit argument", err)};
        if (found.empty())
            return {std::nullopt, reject(prog, "unrecognized arguments: " + a, err)};
        // The option names all differ in their first letter, so one letter is enough: "--g" means
        // --geo. What does get here is "--=x", whose name "--" begins every option.
        if (found.size() > 1 || isHelp) {
            std::string names;
            for (const auto *o : found)
                names += std::string(names.empty() ? "" : ", ") + o->name;
            if (isHelp)
                names += std::string(names.empty() ? "" : ", ") + "--help";
            return {std::nullopt,
                    reject(prog, "ambiguous option: " + name + " could match " + names, err)};
        }
        const OptionSpec &o = *found.front();
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < argv.size() && argv[i + 1].rfind("--", 0) != 0 && argv[i + 1] != "-h") {
            // The increment skips the value just taken. A value that starts with "--" can only be
            // given with "=".
            value = argv[++i];
        } else {
            return {std::nullopt,
                    reject(prog, std::string("argument ") + o.name + ": expected one argument", err)};
        }
        // An option given twice keeps its last value.
        args.*(o.field) = value;
    }
    return {args, 0};
}

std::string parseLine(const Args &a)
{
    std::ostringstream s;
    s << "Parse: cmd = " << show(a.cmd) << ", baseurl = " << show(a.baseurl) << ", rfp = " << show(a.rfp)
      << ", lfolder = " << show(a.lfolder) << ", geo = " << show(a.geo);
    return s.str();
}

void refuse(const std::string &text, std::ostream &stream, int status)
{
    stream << text;
    if (text.empty() || text.back() != '\n')
        stream << '\n';
    // Flushed before the message is shown, so that the text is out by then.
    stream.flush();
    std::string shown = text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    platform::showError("Kestrune", shown);
    std::cout.flush();
    std::exit(status);
}

Args parse()
{
    // A copy, because a program name is added if nothing was stored.
    std::vector<std::string> argv = processArguments();
    if (argv.empty())
        argv.push_back("kestrune");
    // Collected instead of printed, so that refuse can send the same text both to the error stream
    // and to showError.
    std::ostringstream rejection;
    ParseOutcome r = parseArguments(argv, std::cout, rejection);
    if (!r.args) {
        // No values with status 0 means that help was printed, which is no error.
        if (r.exitStatus != 0)
            refuse(rejection.str(), std::cerr, r.exitStatus);
        std::cout.flush();
        std::exit(r.exitStatus);
    }
    std::cout << parseLine(*r.args) << std::endl;
    return *r.args;
}

} // namespace cmdline

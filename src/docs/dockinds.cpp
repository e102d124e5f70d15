/*
 * Sorts file names into kinds by looking their extension up in one table, built from GROUPS on
 * first use. kindOf takes the last part of the path, turns away stream and control characters,
 * then has extensionOf cut out the key for the lookup; whatever the table lacks is Unknown.
 * DocKind::opens and notOpenedReason work on that result alone, while isSystemLitter compares
 * whole names and does not use the table.
 */
#include "docs/dockinds.h"

#include "text/textutil.h"

#include <map>
#include <sstream>

namespace dockinds {

namespace {

// Extensions are written in lower case, because the lookup key is lowered and the map compares
// exactly.
struct Group {
    Kind kind;
    const char *label;
    const char *extensions;  // separated by blanks
};

// Only what is listed here as a document, text, image or web page is ever
// handed to the desktop; any other extension is not opened. The runnable
// kinds are listed so that the status line can say what they are.
const Group GROUPS[] = {
    {Kind::Document, "Word document", "doc docx"},
    {Kind::Document, "Word template", "dot dotx"},
    {Kind::Document, "Excel workbook", "xls xlsx xlsb"},
    {Kind::Document, "Excel template", "xlt xltx"},
    {Kind::Document, "PowerPoint presentation", "ppt pptx pps ppsx"},
    {Kind::Document, "PowerPoint template", "pot potx"},
    {Kind::Document, "PDF document", "pdf"},
    {Kind::Document, "RTF document", "rtf"},
    {Kind::Document, "OpenDocument text", "odt"},
    {Kind::Document, "OpenDocument spreadsheet", "ods"},
    {Kind::Document, "OpenDocument presentation", "odp"},
    {Kind::Document, "OpenDocument drawing", "odg"},
    {Kind::Document, "Visio drawing", "vsd vsdx"},
    {Kind::Text, "text file", "txt text log"},
    {Kind::Text, "Markdown text", "md markdown"},
    {Kind::Text, "CSV table", "csv tsv"},
    {Kind::Text, "XML file", "xml"},
    {Kind::Text, "JSON file", "json"},
    {Kind::Text, "YAML file", "yaml yml"},
    // SVG is left out: it may carry scripts.
    {Kind::Image, "image", "png jpg jpeg gif bmp tif tiff webp emf wmf"},
    {Kind::WebPage, "web page", "htm html"},
    {Kind::Archive, "archive", "zip 7z rar tar gz tgz bz2 xz"},
    {Kind::Runnable, "a program", "exe com scr pif cpl dll ocx sys drv xll wll jar app appimage run"},
    {Kind::Runnable, "an installer",
     "msi msp mst msix msixbundle appx appxbundle appinstaller application appref-ms xbap jnlp deb rpm pkg mpkg "
     "apk snap flatpakref"},
    {Kind::Runnable, "a script",
     "bat cmd btm ps1 psm1 psd1 ps1xml psc1 pssc vbs vbe vb vba js jse mjs wsf wsh wsc sct hta sh bash zsh csh "
     "tcsh ksh fish command tool py pyw pyc pyo pyz pyzw pl pm rb php lua tcl applescript scpt scptd workflow "
     "action ahk au3"},
    {Kind::Runnable, "a shortcut",
     "lnk url website scf desktop kdelnk webloc inetloc fileloc library-ms search-ms searchconnector-ms "
     "settingcontent-ms"},
    {Kind::Runnable, "a disk image", "iso img vhd vhdx dmg"},
    {Kind::Runnable, "an Office file with macros",
     "docm dotm xlsm xltm xlam xla pptm potm ppsm ppam ppa sldm vsdm mdb mde accdb accde ade adp"},
    {Kind::Runnable, "a settings file", "reg inf ins isp msc diagcab theme themepack deskthemepack gadget"},
    {Kind::Runnable, "a help file", "chm hlp"},
};

const std::map<std::string, DocKind> &table()
{
    // Filled once, by the first call, and shared by all later ones. emplace keeps an entry that is
    // already there, so an extension listed in two groups would belong to the earlier one.
    static const std::map<std::string, DocKind> kinds = [] {
        std::map<std::string, DocKind> m;
        for (const Group &g : GROUPS) {
            std::istringstream words(g.extensions);
            for (std::string ext; words >> ext;)
                m.emplace(ext, DocKind{g.kind, g.label});
        }
        return m;
    }();
    return kinds;
}

std::string lastPart(const std::string &name)
{
    // Both separators count on every system. A path that ends in one gives an empty part, which
    // has no entry in the table.
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Without the trailing dots and blanks that Windows drops from a name.
std::string asWindowsReadsIt(std::string name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

bool hasStreamOrControl(const std::string &name)
{
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there,
    // pass for values below 0x20 and make every accented name Unknown.
    for (const char c : name)
        if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

} // namespace

bool DocKind::opens() const
{
    // Lists the kinds that open instead of those that do not, so a kind added to the enum stays
    // closed until it is named here.
    return kind == Kind::Document || kind == Kind::Text || kind == Kind::Image || kind == Kind::WebPage;
}

std::string extensionOf(const std::string &name)
{
    // The trailing dots go before the last "." is searched: "setup.exe. " becomes "setup.exe" and
    // gives "exe", where the raw name would give a blank and miss the Runnable entry.
    const std::string part = asWindowsReadsIt(lastPart(name));
    const auto dot = part.rfind('.');
    return remote::lower(dot == std::string::npos ? part : part.substr(dot + 1));
}

DocKind kindOf(const std::string &name)
{
    // Only the last part is tested, so the drive colon in "C:\docs\a.pdf" does no harm, while
    // "a.exe:b.txt" is stopped before its ending can pass for a text file.
    if (hasStreamOrControl(lastPart(name)))
        return {};
    const auto &kinds = table();
    const auto found = kinds.find(extensionOf(name));
    return found == kinds.end() ? DocKind{} : found->second;
}

std::string notOpenedReason(const DocKind &kind)
{
    // Meant for kinds whose opens() is false; a Document or Image would also get the default text.
    switch (kind.kind) {
    case Kind::Runnable:
        return kind.label + " could run code";
    case Kind::Archive:
        return "only ZIP archives are unpacked";
    default:
        return "its kind is unknown";
    }
}

bool isSystemLitter(const std::string &name)
{
    // Lower case, as the name is lowered before the comparison. "icon\r" ends in a carriage
    // return, so a file called plain "icon" is not litter. The name must come without its folder,
    // since whole strings are compared.
    static const char *const NAMES[] = {"__macosx",    ".ds_store", "thumbs.db",      "ehthumbs.db",
                                        "desktop.ini", ".trashes",  ".spotlight-v100", ".fseventsd",
                                        ".temporaryitems", "icon\r"};
    if (name.rfind("._", 0) == 0)
        return true;
    const std::string lower = remote::lower(name);
    for (const char *litter : NAMES)
        if (lower == litter)
            return true;
    return false;
}

} // namespace dockinds

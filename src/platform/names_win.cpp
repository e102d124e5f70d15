#include "platform/names.h"
#include "platform/wide_win.h"

namespace platform {

std::size_t nameLength(const std::string &utf8)
{
    return win::widen(utf8).size();
}

std::string nameKey(const std::string &utf8, bool foldCase)
{
    std::wstring name = win::widen(utf8);
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.'))
        name.pop_back();
    if (foldCase && !name.empty()) {
        // The invariant upper-casing, one unit for one: what NTFS compares.
        std::wstring upper(name.size(), L'\0');
        const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), int(name.size()),
                                    upper.data(), int(upper.size()), nullptr, nullptr, 0);
        if (n == int(name.size()))
            name = upper;
        else
            for (wchar_t &c : name)
                c = c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
    }
    return win::narrow(name.data(), name.size());
}

namespace detail {

namespace {

wchar_t upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
}

// The device that Windows reads in `name`, if any: the part before the first
// period, without the blanks that end it, is a device's name in any letter
// case ("con", "CON.txt", "Com1 .doc"). The digits of COM and LPT include
// the superscripts that Windows also takes.
std::optional<std::wstring> deviceOf(const std::wstring &name)
{
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    for (wchar_t &c : base)
        c = upper(c);
    for (const wchar_t *device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (base == device)
            return base;
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0)) {
        const wchar_t digit = base[3];
        if ((digit >= L'1' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3')
            return base;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> systemProblem(const std::string &utf8)
{
    const std::wstring name = win::widen(utf8);
    const auto colon = name.find(L':');
    if (colon == 1 && upper(name[0]) >= L'A' && upper(name[0]) <= L'Z')
        return "Windows reads \"" + utf8.substr(0, 2) + "\" in it as a drive";
    if (colon != std::wstring::npos)
        return "Windows reads \":\" in it as the start of a stream's name";
    for (const wchar_t c : name) {
        if (c < 32) {
            static const char digits[] = "0123456789ABCDEF";
            return std::string("it holds the control character U+00") + digits[c >> 4] + digits[c & 15];
        }
        if (std::wstring(L"<>\"|?*").find(c) != std::wstring::npos)
            return std::string("it holds \"") + char(c) + "\", which Windows does not take in names";
    }
    if (const auto device = deviceOf(name))
        return "Windows reads it as the device " + win::narrow(device->data(), device->size());
    if (name.back() == L' ' || name.back() == L'.')
        return std::string("it ends in a ") + (name.back() == L' ' ? "blank" : "period")
            + ", which Windows drops";
    return std::nullopt;
}

} // namespace detail

} // namespace platform

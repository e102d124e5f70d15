/*
 * Reads all values of a key below HKEY_CURRENT_USER into a map. The key is first asked for its
 * value count and largest sizes, then the values are read by index into buffers that grow when
 * needed. Names and texts are converted from UTF-16 to UTF-8, and toValue turns the data into
 * text, a number or raw bytes. A key that cannot be opened or queried gives an empty map.
 */
#include "winproxy/registry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace winproxy {

namespace {

// The first call only measures and the second one fills. Empty text returns early because the
// Windows call treats a length of zero as an error.
std::wstring widen(const std::string &s)
{
    if (s.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string narrow(const wchar_t *w, size_t len)
{
    if (len == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, int(len), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, int(len), s.data(), n, nullptr, nullptr);
    return s;
}

// `size` is the byte count of this value; `data` is a reused buffer that is usually longer, so its
// own size says nothing about the value.
RegistryValue toValue(DWORD type, const std::vector<BYTE> &data, DWORD size)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // The stored text may or may not end with its terminating zeros.
        size_t len = size / sizeof(wchar_t);
        const auto *text = reinterpret_cast<const wchar_t *>(data.data());
        // "AB" stored with its terminator has 6 bytes, so len starts at 3 and drops to 2.
        while (len > 0 && text[len - 1] == L'\0')
            --len;
        return narrow(text, len);
    }
    case REG_DWORD:
        if (size == sizeof(DWORD)) {
            DWORD v = 0;
            std::memcpy(&v, data.data(), sizeof v);
            // Widened to 64 bits, so that both number types reach callers as the same alternative.
            return std::uint64_t(v);
        }
        // A number of the wrong size falls through to the raw bytes below instead of being
        // misread.
        break;
    case REG_QWORD:
        if (size == sizeof(std::uint64_t)) {
            std::uint64_t v = 0;
            std::memcpy(&v, data.data(), sizeof v);
            return v;
        }
        break;
    default:
        break;
    }
    return std::vector<std::uint8_t>(data.begin(), data.begin() + size);
}

class WindowsRegistry : public ValueSource {
public:
    RegistryValues readValues(const std::string &path) const override
    {
        RegistryValues values;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, widen(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return values;
        DWORD count = 0, maxName = 0, maxData = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                             &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return values;
        }
        // The reported maximum leaves out the terminating zero, for which RegEnumValueW needs
        // room.
        std::vector<wchar_t> name(maxName + 1);
        std::vector<BYTE> data(maxData + sizeof(wchar_t));
        for (DWORD i = 0; i < count; ++i) {
            // A value may grow between the size query and its read; retry
            // with room to spare a few times, then skip it.
            for (int attempt = 0; attempt < 4; ++attempt) {
                // Both lengths go in as capacity and come back as the size used, so they must be
                // set again for each attempt.
                DWORD nameLen = DWORD(name.size());
                DWORD dataLen = DWORD(data.size());
                DWORD type = 0;
                const LONG rc = RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type,
                                              data.data(), &dataLen);
                if (rc == ERROR_MORE_DATA) {
                    name.resize(name.size() * 2);
                    // The error does not tell which buffer was too small, so both grow. With 100
                    // bytes of room and 500 reported, the data buffer gets max(200, 502) = 502.
                    data.resize(std::max<size_t>(data.size() * 2, dataLen + sizeof(wchar_t)));
                    continue;
                }
                // On success nameLen no longer counts the terminating zero, so it is the exact
                // length to convert.
                if (rc == ERROR_SUCCESS)
                    values.emplace(narrow(name.data(), nameLen), toValue(type, data, dataLen));
                break;
            }
        }
        RegCloseKey(key);
        return values;
    }
};

} // namespace

const ValueSource &currentUserRegistry()
{
    static const WindowsRegistry registry;
    return registry;
}

} // namespace winproxy

/*
 * Reads a key in one pass: readCurrentUserKey opens it, asks for the value count and the largest
 * name and data sizes, allocates two buffers from these and enumerates by index. toValue turns
 * each value read into text, a number or raw bytes. KeyCloser closes the key on every way out
 * after the open.
 */
#include "platform/registry.h"
#include "platform/wide_win.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

RegistryValue toValue(DWORD type, const std::vector<BYTE> &data, DWORD size)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // The stored text may or may not end with its terminating zeros.
        size_t len = size / sizeof(wchar_t);
        // An odd last byte is dropped: 7 bytes give 3 characters.
        std::wstring text(len, L'\0');
        std::memcpy(text.data(), data.data(), len * sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return win::narrow(text);
    }
    case REG_DWORD:
        // A number of unexpected size is kept as raw bytes: a REG_DWORD of 3 bytes gives a vector
        // of 3.
        if (size == sizeof(DWORD)) {
            DWORD v = 0;
            std::memcpy(&v, data.data(), sizeof v);
            return std::uint64_t(v);
        }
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

struct KeyCloser {
    HKEY key;
    ~KeyCloser() { RegCloseKey(key); }
};

} // namespace

std::optional<RegistryValues> readCurrentUserKey(const std::string &path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, win::widen(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    const KeyCloser closer{key};
    DWORD count = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName,
                         &maxData, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValues values;
    // maxName leaves out the terminating zero, which the read also writes.
    std::vector<wchar_t> name(maxName + 1);
    std::vector<BYTE> data(maxData + sizeof(wchar_t));
    for (DWORD i = 0; i < count; ++i) {
        // A value may grow between the size query and its read; retry with
        // room to spare a few times, then skip it.
        for (int attempt = 0; attempt < 4; ++attempt) {
            // The call overwrites both lengths, so each attempt starts again from the full buffer
            // sizes.
            DWORD nameLen = DWORD(name.size());
            DWORD dataLen = DWORD(data.size());
            DWORD type = 0;
            const LONG rc = RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
            if (rc == ERROR_MORE_DATA) {
                // The error does not tell which buffer was short, so both grow.
                name.resize(name.size() * 2);
                data.resize(std::max<size_t>(data.size() * 2, dataLen + sizeof(wchar_t)));
                continue;
            }
            if (rc == ERROR_SUCCESS)
                values.emplace(win::narrow(name.data(), nameLen), toValue(type, data, dataLen));
            break;
        }
    }
    return values;
}

} // namespace platform

/*
 * Checks a client's proof of a known password as a server would, for Digest, NTLM and Kerberos,
 * with the byte helpers this takes. A Digest answer is parsed by authParams and then recomputed in
 * digestMatches. For NTLM, the nonce put into ntlmChallenge must be passed again to ntlmMatches,
 * together with the decoded authenticate message. kerberosPrincipal leaves the proof to GSS-API
 * and takes its token still in base64. A failed check returns false or an empty string, and the
 * one thing kept between calls is the OpenSSL context for the old algorithms.
 */
#include "credentialcheck.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#ifdef KESTRUNE_TEST_KERBEROS
#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#endif

namespace testsupport::credentials {

namespace {

using Bytes = std::string;  // raw bytes

std::string lower(std::string s)
{
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 0x7f can
    // be.
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string &s)
{
    // Text of nothing but white space gives npos here and becomes an empty string; " a b " gives b
    // = 1 and e = 3, so three characters are kept.
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

Bytes digestOf(const EVP_MD *md, const Bytes &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out, &n, md, nullptr);
    return Bytes(reinterpret_cast<char *>(out), n);
}

std::string md5hex(const std::string &s)
{
    return hex(digestOf(EVP_md5(), s));
}

Bytes hmacMd5(const Bytes &key, const Bytes &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_md5(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(data.data()), data.size(),
         out, &n);
    return Bytes(reinterpret_cast<char *>(out), n);
}

// MD4 and DES live in OpenSSL's legacy provider, loaded into a context of
// its own so that nothing else in the process sees a changed set of providers.
OSSL_LIB_CTX *legacy()
{
    // Built once, on first use, and kept until the process ends. The default provider has to be
    // loaded by name, because loading any provider explicitly stops OpenSSL from falling back to
    // it.
    static OSSL_LIB_CTX *ctx = [] {
        OSSL_LIB_CTX *c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "legacy");
        OSSL_PROVIDER_load(c, "default");
        return c;
    }();
    return ctx;
}

Bytes md4(const Bytes &data)
{
    EVP_MD *md = EVP_MD_fetch(legacy(), "MD4", nullptr);
    // An empty result stands for a missing MD4; ntlmMatches tests for 16 bytes before it uses the
    // hash.
    if (!md)
        return {};
    const Bytes out = digestOf(md, data);
    EVP_MD_free(md);
    return out;
}

// One DES block under a key of 7 bytes (spread over 8 with parity bits).
Bytes des(const Bytes &key7, const Bytes &block)
{
    // Each key byte takes the next 7 bits in its upper part; the lowest bit is the parity, which
    // DES ignores. With key7 starting 01 00, the second key byte becomes 0x80: the last bit of the
    // first byte moves to its top.
    const auto b = [&key7](int i) { return uint8_t(key7[size_t(i)]); };
    const unsigned char key[8] = {
        b(0), uint8_t(b(0) << 7 | b(1) >> 1), uint8_t(b(1) << 6 | b(2) >> 2), uint8_t(b(2) << 5 | b(3) >> 3),
        uint8_t(b(3) << 4 | b(4) >> 4), uint8_t(b(4) << 3 | b(5) >> 5), uint8_t(b(5) << 2 | b(6) >> 6),
        uint8_t(b(6) << 1)};
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(legacy(), "DES-ECB", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    unsigned char out[16];
    int n = 0;
    // With padding off, one block of 8 bytes in gives exactly 8 bytes out, so no final call is
    // needed. A cipher that could not be fetched stops the chain before it is used.
    const bool ok = cipher && EVP_EncryptInit_ex2(ctx, cipher, key, nullptr, nullptr)
        && EVP_CIPHER_CTX_set_padding(ctx, 0)
        && EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char *>(block.data()), 8);
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return ok && n == 8 ? Bytes(reinterpret_cast<char *>(out), 8) : Bytes();
}

Bytes utf16le(const std::string &ascii)
{
    Bytes out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string le16(unsigned v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
std::string le32(unsigned v) { return le16(v & 0xffff) + le16(v >> 16); }
// The readers do no bounds check: the caller makes sure that 2 or 4 bytes exist at the position.
// Going through uint8_t keeps bytes above 0x7f from being sign-extended.
unsigned readLe16(const Bytes &b, size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; }
unsigned readLe32(const Bytes &b, size_t at) { return readLe16(b, at) | readLe16(b, at + 2) << 16; }

// A field of an NTLM message: length and offset at `at`.
bool ntlmField(const Bytes &msg, size_t at, Bytes &out)
{
    // The descriptor takes 8 bytes: a length, a second length that is skipped here, and the offset
    // from the start of the message.
    if (msg.size() < at + 8)
        return false;
    const size_t len = readLe16(msg, at);
    const size_t offset = readLe32(msg, at + 4);
    // The offset is tested first so that the subtraction cannot wrap. In a message of 88 bytes,
    // offset 80 with length 10 is refused because only 8 bytes follow.
    if (offset > msg.size() || len > msg.size() - offset)
        return false;
    out = msg.substr(offset, len);
    return true;
}

} // namespace

std::string base64(const Bytes &in)
{
    // Four characters for each begun group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes and does not count: 4 bytes need 9 and leave 8 after the resize.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.data()), int(in.size()));
    out.resize(size_t(n));
    return out;
}

Bytes unbase64(const std::string &in)
{
    if (in.empty() || in.size() % 4 != 0)
        return {};
    Bytes out(in.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.data()), int(in.size()));
    if (n < 0)
        return {};
    // EVP_DecodeBlock counts padding as zero bytes. "TQ==" decodes to n = 3 with two padding
    // signs, so one byte stays.
    const size_t padding = size_t(std::count(in.end() - 2, in.end(), '='));
    out.resize(size_t(n) - padding);
    return out;
}

std::string hex(const Bytes &b)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
    return out;
}

Bytes randomBytes(std::size_t n)
{
    Bytes b(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), int(n));
    return b;
}

// The challenge message: the server's nonce and the target information that
// makes the client answer with NTLMv2.
Bytes ntlmChallenge(const Bytes &nonce)
{
    const Bytes name = utf16le("KESTRUNE");
    // One entry of kind 2 with its length and the name, then a zero kind and zero length that end
    // the list: 2 + 2 + 16 + 4 = 24 bytes.
    const Bytes info = le16(2) + le16(unsigned(name.size())) + name + le16(0) + le16(0);
    const unsigned flags = 0x00000001 | 0x00000004 | 0x00000200 | 0x00008000 | 0x00010000 | 0x00800000;
    Bytes m = std::string("NTLMSSP\0", 8) + le32(2);
    // The fixed part is 8 + 4 + 8 + 4 + 8 + 8 + 8 = 48 bytes, so the name starts at 48 and the
    // target information at 48 + 16 = 64. A field added to the header moves both offsets.
    m += le16(unsigned(name.size())) + le16(unsigned(name.size())) + le32(48);
    m += le32(flags) + nonce + Bytes(8, '\0');
    m += le16(unsigned(info.size())) + le16(unsigned(info.size())) + le32(48 + unsigned(name.size()));
    return m + name + info;
}

// "key=value, key="quoted, value"" as a map with lower-case keys.
std::map<std::string, std::string> authParams(const std::string &s)
{
    // The scheme word must be cut off beforehand, or it becomes part of the first key ("digest
    // username"). When a key is repeated, the last value wins.
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ',' || std::isspace(static_cast<unsigned char>(s[i]))))
            ++i;
        const size_t eq = s.find('=', i);
        if (eq == std::string::npos)
            break;
        const std::string key = lower(trim(s.substr(i, eq - i)));
        i = eq + 1;
        while (i < s.size() && s[i] == ' ')
            ++i;
        std::string value;
        if (i < s.size() && s[i] == '"') {
            // A quoted value may hold commas and escaped quotes, so it runs to the closing quote:
            // qop="auth,auth-int" stays one value.
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i;
                value += s[i];
            }
            ++i;
        } else {
            const size_t end = std::min(s.find(',', i), s.size());
            value = trim(s.substr(i, end - i));
            i = end;
        }
        out[key] = value;
    }
    return out;
}

bool digestMatches(const std::string &method, std::map<std::string, std::string> p, const std::string &realm,
                   const std::string &user, const std::string &password)
{
    // The map is a copy because operator[] adds an empty entry for a missing key. A missing field
    // therefore enters the hashes as empty text instead of failing here.
    if (p["username"] != user || p["realm"] != realm)
        return false;
    const std::string ha1 = md5hex(user + ":" + realm + ":" + password);
    const std::string ha2 = md5hex(method + ":" + p["uri"]);
    // The presence of qop is tested before p["qop"] is read, since that read would create it.
    // Without qop the short form applies, which leaves out nc and cnonce.
    const std::string want = p.count("qop")
        ? md5hex(ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2)
        : md5hex(ha1 + ":" + p["nonce"] + ":" + ha2);
    return lower(p["response"]) == want;
}

unsigned ntlmMessageType(const std::string &msg)
{
    // The signature contains a NUL, so its length is given explicitly; 8 bytes of signature and 4
    // of type are the least that can be read.
    if (msg.size() < 12 || msg.compare(0, 8, std::string("NTLMSSP\0", 8)) != 0)
        return 0;
    return readLe32(msg, 8);
}

bool ntlmMatches(const std::string &msg, const std::string &nonce, const std::string &user,
                 const std::string &password)
{
    Bytes nt, domain, name;
    if (ntlmMessageType(msg) != 3 || nonce.size() != 8 || !ntlmField(msg, 20, nt) || !ntlmField(msg, 28, domain)
        || !ntlmField(msg, 36, name) || nt.size() < 24)
        return false;
    // Both sides are UTF-16LE, where upper changes the letter bytes and leaves the zero bytes
    // alone, so ASCII names match whatever their case.
    if (upper(name) != utf16le(upper(user)))
        return false;
    const Bytes hash = md4(utf16le(password));
    if (hash.size() != 16)
        return false;
    // The length tells the versions apart: NTLMv1 answers with exactly 24 bytes, NTLMv2 with a
    // 16-byte proof followed by the blob it covers.
    if (nt.size() > 24) {
        // NTLMv2: an HMAC over the nonce and the client's blob, keyed by the
        // password's hash and the upper-case user name.
        const Bytes v2hash = hmacMd5(hash, utf16le(upper(user)) + domain);
        return hmacMd5(v2hash, nonce + nt.substr(16)) == nt.substr(0, 16);
    }
    // NTLMv1: the nonce under three DES keys cut from the password's hash.
    const Bytes key = hash + Bytes(5, '\0');
    // The 16 hash bytes and 5 zeros make 21, three keys of 7. If des fails it returns nothing, and
    // the shorter sum cannot equal the 24 bytes of nt.
    return des(key.substr(0, 7), nonce) + des(key.substr(7, 7), nonce) + des(key.substr(14, 7), nonce) == nt;
}

bool canCheckKerberos()
{
#ifdef KESTRUNE_TEST_KERBEROS
    return true;
#else
    return false;
#endif
}

std::string kerberosPrincipal(const std::string &token, const std::string &keytab)
{
#ifdef KESTRUNE_TEST_KERBEROS
    OM_uint32 minor = 0;
    // The credential store names the keytab for this one call, so the environment does not decide
    // which keys are used. GSS-API gets pointers into keytab, element and store, which must
    // outlive the call.
    gss_key_value_element_desc element{"keytab", keytab.c_str()};
    gss_key_value_set_desc store{1, &element};
    gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
    if (gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, GSS_C_NO_OID_SET, GSS_C_ACCEPT, &store, &cred,
                              nullptr, nullptr)
        != GSS_S_COMPLETE)
        return {};
    Bytes in = unbase64(token);
    gss_buffer_desc input{in.size(), in.data()};
    gss_buffer_desc output{0, nullptr};
    gss_ctx_id_t ctx = GSS_C_NO_CONTEXT;
    gss_name_t client = GSS_C_NO_NAME;
    // One step has to finish the exchange: a token that calls for another round does not give
    // GSS_S_COMPLETE, and the result stays empty.
    const OM_uint32 major = gss_accept_sec_context(&minor, &ctx, cred, &input, GSS_C_NO_CHANNEL_BINDINGS, &client,
                                                   nullptr, &output, nullptr, nullptr, nullptr);
    std::string who;
    if (major == GSS_S_COMPLETE) {
        gss_buffer_desc name{0, nullptr};
        if (gss_display_name(&minor, client, &name, nullptr) == GSS_S_COMPLETE)
            who.assign(static_cast<const char *>(name.value), name.length);
        gss_release_buffer(&minor, &name);
    }
    // These run after success and failure alike; the handles start as the GSS-API null values,
    // which the release calls accept.
    gss_release_buffer(&minor, &output);
    gss_release_name(&minor, &client);
    gss_delete_sec_context(&minor, &ctx, GSS_C_NO_BUFFER);
    gss_release_cred(&minor, &cred);
    return who;
#else
    (void)token;
    (void)keytab;
    return {};
#endif
}

} // namespace testsupport::credentials

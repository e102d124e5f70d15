#include "remote/http.h"
#include "remote/listing.h"
#include "remote/printline.h"
#include "remote/urlencode.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTextCodec>

#include <iostream>

namespace remote {

namespace {

// A listing of 20,000 entries is about 3 MB; anything near this is no listing.
constexpr std::size_t MAX_LISTING_BYTES = 64 * 1024 * 1024;

QByteArray charsetOf(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

} // namespace

std::string decode_body(const std::string &body, const std::string &contentType)
{
    QByteArray charset = charsetOf(QString::fromStdString(contentType));
    if (charset.isEmpty()) {
        // Look for <meta charset> or http-equiv in the head of the page.
        const QString head = QString::fromLatin1(body.data(), int(std::min<size_t>(body.size(), 4096)));
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = meta.match(head);
        if (m.hasMatch())
            charset = charsetOf(m.captured(0));
    }
    if (charset.isEmpty())
        return body;
    QTextCodec *codec = QTextCodec::codecForName(charset);
    if (!codec || codec->mibEnum() == 106 /* UTF-8 */)
        return body;
    return codec->toUnicode(body.data(), int(body.size())).toStdString();
}

std::optional<std::vector<ListingEntry>> httpdir(const ProxySettings &proxy,
                                                 const std::optional<std::string> &rfolder,
                                                 const std::string &baseurl,
                                                 const std::atomic<bool> *cancel)
{
    if (!rfolder) {
        printLine("rfolder is None !!!!");
        return std::nullopt;
    }
    const std::string url = baseurl + percent_encode(*rfolder);
    RequestOptions options;
    options.maxBodyBytes = MAX_LISTING_BYTES;
    options.cancel = cancel;
    const HttpResponse r = http_request(proxy, url, options);
    if (r.isError())
        throw r.statusError();
    return find_list(decode_body(r.body, r.header("Content-Type").value_or("")));
}

} // namespace remote

#pragma once
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace xlsx {

// A reader over one XML part that refuses what no workbook writer puts
// there: a document type declaration (the door to entity expansion).
class XmlPart {
public:
    XmlPart(const QByteArray &bytes, const QString &name) : m_xml(bytes), m_name(name) {}

    // The next start element, or false at the end of the part; raises
    // XlsxError on malformed XML or a declaration.
    bool nextStart();
    // Like nextStart, but false at the end of the element `name` too.
    bool nextStartWithin(const QString &name);
    // Text of the current element's own characters up to its end (no child
    // elements), at most `maxChars` of them.
    QString text(int maxChars);
    // Skips what the current element holds.
    void skip() { m_xml.skipCurrentElement(); check(); }

    QXmlStreamReader &xml() { return m_xml; }
    // "part xl/worksheets/sheet1.xml " and the cause.
    [[noreturn]] void fail(const std::string &cause) const;

private:
    void check();
    QXmlStreamReader m_xml;
    QString m_name;
};

// The attribute `local` whatever its prefix: writers choose their own.
QString attribute(const QXmlStreamReader &xml, const QString &local);

} // namespace xlsx

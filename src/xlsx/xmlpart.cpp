/*
 * Wraps a QXmlStreamReader so that each token read here passes check() before it is used, and
 * trouble surfaces as an XlsxError that names the part. The readers of the parts move forward with
 * nextStart and nextStartWithin and take content with text() or skip().
 */
#include "xlsx/xmlpart.h"

#include "xlsx/xlsxerror.h"

namespace xlsx {

void XmlPart::fail(const std::string &cause) const
{
    throw XlsxError("part " + m_name.toStdString() + " " + cause);
}

void XmlPart::check()
{
    // The declaration comes before the root element, so it is refused before any content that
    // could use its entities.
    if (m_xml.tokenType() == QXmlStreamReader::DTD)
        fail("has a document type declaration");
    if (m_xml.hasError())
        fail("is no well-formed XML (" + m_xml.errorString().toStdString() + ", line " +
             std::to_string(m_xml.lineNumber()) + ")");
}

bool XmlPart::nextStart()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        check();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if (t == QXmlStreamReader::EndDocument)
            return false;
    }
}

bool XmlPart::nextStartWithin(const QString &name)
{
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        check();
        if (t == QXmlStreamReader::StartElement)
            return true;
        // Ends of other elements are passed over; a caller that wants direct children has to
        // consume each child first.
        if (t == QXmlStreamReader::EndDocument || (t == QXmlStreamReader::EndElement && m_xml.name() == name))
            return false;
    }
}

// The reader must stand on the element's start, which is why depth begins at 1. For
// <v>ab<x>cd</x>e</v> the result is "abe".
QString XmlPart::text(int maxChars)
{
    QString out;
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        check();
        switch (t) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth == 1) {
                out += m_xml.text();
                // Tested after each run of characters, so a long text stops early and is not
                // collected whole.
                if (out.size() > maxChars)
                    fail("holds a text longer than " + std::to_string(maxChars) + " characters");
            }
            break;
        case QXmlStreamReader::EndDocument:
            fail("ends inside an element");
        default:
            break;
        }
    }
    return out;
}

QString attribute(const QXmlStreamReader &xml, const QString &local)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == local)
            return a.value().toString();
    }
    // Callers see a missing attribute as an empty string, the same as one written empty.
    return QString();
}

} // namespace xlsx

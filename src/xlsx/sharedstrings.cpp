/*
 * Shared and inline strings are read by one helper that joins an element's text runs under a
 * length limit; the shared table also has an item limit.
 */
#include "xlsx/sharedstrings.h"

#include "xlsx/xmlpart.h"

namespace xlsx {

namespace {

// The text of the <si> or <is> element just begun.
QString itemText(XmlPart &xml, const QString &element, const Bounds &bounds)
{
    QString text;
    while (xml.nextStartWithin(element)) {
        const QStringRef name = xml.xml().name();
        if (name == QLatin1String("t")) {
            text += xml.text(bounds.maxCellChars);
            // Checks the joined length: with a limit of 100, two runs of 60 pass singly but not
            // together.
            if (text.size() > bounds.maxCellChars)
                xml.fail("holds a text longer than " + std::to_string(bounds.maxCellChars) + " characters");
        } else if (name == QLatin1String("rPh")) {
            // A phonetic guide's own t elements would otherwise be joined to the text.
            xml.skip();
        }
    }
    return text;
}

} // namespace

QString inlineText(XmlPart &xml, const Bounds &bounds)
{
    return itemText(xml, QStringLiteral("is"), bounds);
}

QVector<QString> readSharedStrings(const QByteArray &part, const QString &name, const Bounds &bounds)
{
    XmlPart xml(part, name);
    QVector<QString> strings;
    const QString si = QStringLiteral("si");
    while (xml.nextStart()) {
        if (xml.xml().name() != si)
            continue;
        if (strings.size() >= bounds.maxStrings)
            xml.fail("has more than " + std::to_string(bounds.maxStrings) + " strings");
        // An item without text is appended as well, since cells name strings by position.
        strings.append(itemText(xml, si, bounds));
    }
    return strings;
}

} // namespace xlsx

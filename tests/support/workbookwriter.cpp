#include "workbookwriter.h"

#include "zipwriter.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testxlsx {

namespace {

const char *CONTENT_TYPES =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
const char *ROOT_RELS =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
const char *WORKBOOK =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char *WORKBOOK_RELS =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";
const char *SHEET_START =
    R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const char *SHEET_END = "</sheetData></worksheet>";

std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string cellRef(std::size_t column, std::size_t row)
{
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

std::string rowXml(const std::vector<std::string> &cells, std::size_t number)
{
    std::string xml = "<row r=\"" + std::to_string(number) + "\">";
    for (std::size_t c = 0; c < cells.size(); ++c)
        xml += "<c r=\"" + cellRef(c, number) + "\" t=\"inlineStr\"><is><t>" + escaped(cells[c]) + "</t></is></c>";
    return xml + "</row>";
}

std::vector<testzip::Entry> frame(const std::string &sheet)
{
    return {{"[Content_Types].xml", CONTENT_TYPES},
            {"_rels/.rels", ROOT_RELS},
            {"xl/workbook.xml", WORKBOOK},
            {"xl/_rels/workbook.xml.rels", WORKBOOK_RELS},
            {"xl/worksheets/sheet1.xml", sheet}};
}

// The shared strings part as a stream: a head, one item again and again,
// a tail.
struct Stream {
    std::string head = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    std::string unit = "<si><t>x</t></si>";
    std::string tail = "</sst>";
    std::int64_t size = 0;
    std::int64_t at = 0;

    char byteAt(std::int64_t i) const
    {
        const auto h = std::int64_t(head.size());
        const auto t = std::int64_t(tail.size());
        if (i < h)
            return head[std::size_t(i)];
        if (i >= size - t)
            return tail[std::size_t(i - (size - t))];
        return unit[std::size_t((i - h) % std::int64_t(unit.size()))];
    }
};

zip_int64_t streamSource(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *s = static_cast<Stream *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::int64_t n = std::min<std::int64_t>(std::int64_t(len), s->size - s->at);
        auto *out = static_cast<char *>(data);
        const auto h = std::int64_t(s->head.size());
        const auto t = std::int64_t(s->tail.size());
        const auto u = std::int64_t(s->unit.size());
        std::int64_t i = 0;
        // The repeated middle a whole unit at a time: this runs for every
        // byte of a gigabyte.
        while (i < n) {
            const std::int64_t pos = s->at + i;
            if (pos >= h && pos < s->size - t && (pos - h) % u == 0 && i + u <= n && pos + u <= s->size - t) {
                std::memcpy(out + i, s->unit.data(), std::size_t(u));
                i += u;
            } else {
                out[i++] = s->byteAt(pos);
            }
        }
        s->at += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace

std::string inlineWorkbook(const Rows &rows)
{
    std::string sheet = SHEET_START;
    for (std::size_t r = 0; r < rows.size(); ++r)
        sheet += rowXml(rows[r], r + 1);
    return testzip::bytes(frame(sheet + SHEET_END));
}

std::string sharedStringsWorkbook(const Rows &rows)
{
    std::string sheet = SHEET_START;
    std::string strings = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    std::size_t count = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            sheet += "<c r=\"" + cellRef(c, r + 1) + "\" t=\"s\"><v>" + std::to_string(count++) + "</v></c>";
            strings += "<si><t>" + escaped(rows[r][c]) + "</t></si>";
        }
        sheet += "</row>";
    }
    std::vector<testzip::Entry> entries = frame(sheet + SHEET_END);
    entries.push_back({"xl/sharedStrings.xml", strings + "</sst>"});
    return testzip::bytes(entries);
}

std::string emptyRowsWorkbook(const std::vector<std::string> &header, int emptyRows)
{
    std::string sheet = SHEET_START + rowXml(header, 1);
    for (int r = 2; r <= emptyRows + 1; ++r)
        sheet += "<row r=\"" + std::to_string(r) + "\"/>";
    return testzip::bytes(frame(sheet + SHEET_END));
}

void writeBombWorkbook(const std::string &path, std::int64_t inflatedBytes)
{
    testzip::write(path, frame(std::string(SHEET_START) + rowXml({"TDoc", "Title"}, 1) + SHEET_END));
    int code = 0;
    zip_t *z = zip_open(path.c_str(), 0, &code);
    if (!z)
        throw std::runtime_error("zip_open failed for " + path);
    auto *stream = new Stream;
    stream->size = inflatedBytes;
    zip_source_t *src = zip_source_function(z, streamSource, stream);
    const zip_int64_t index = zip_file_add(z, "xl/sharedStrings.xml", src, ZIP_FL_ENC_UTF_8);
    if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
        throw std::runtime_error(std::string("cannot add the shared strings: ") + zip_strerror(z));
    if (zip_close(z) != 0)
        throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(z));
}

} // namespace testxlsx

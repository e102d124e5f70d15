/*
 * Opens a ZIP archive from memory with libzip and decompresses its parts on request. The
 * constructor either leaves an open archive or throws, so has() and read() can rely on m_zip.
 * read() works in chunks and adds them to a running total that lasts as long as the object, so
 * reading the same part twice counts twice.
 */
#include "xlsx/zipparts.h"

#include "xlsx/xlsxerror.h"

#include <zip.h>

namespace xlsx {

namespace {

// Gives MiB for whole multiples, else bytes: 67108864 becomes "64 MiB", 1500000 stays "1500000
// bytes".
std::string mib(std::int64_t bytes)
{
    if (bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string first, because zip_error_fini releases the text.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

ZipParts::ZipParts(const QByteArray &bytes, const Bounds &bounds) : m_bytes(bytes), m_bounds(bounds)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so it has to point
    // into m_bytes and not into memory of the caller's.
    zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_zip) {
        const std::string cause = zip_error_strerror(&error);
        zip_error_fini(&error);
        // The archive takes over the source only when opening succeeds; after a failure it is
        // still ours to free.
        if (source)
            zip_source_free(source);
        throw XlsxError("not a workbook: the ZIP archive can not be read (" + cause + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
    if (entries > m_bounds.maxParts) {
        // The destructor does not run when a constructor throws, so the archive is released here.
        zip_discard(m_zip);
        m_zip = nullptr;
        throw XlsxError("the workbook has " + std::to_string(entries) + " parts, more than " +
                        std::to_string(m_bounds.maxParts));
    }
}

ZipParts::~ZipParts()
{
    // Discarding closes the archive without writing; it was opened read-only.
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipParts::has(const QString &name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QByteArray ZipParts::read(const QString &name)
{
    const std::string part = name.toStdString();
    const zip_int64_t index = zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        throw XlsxError("the workbook has no part " + part);
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw XlsxError("part " + part + " can not be read (" + zip_strerror(m_zip) + ")");
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            // The text belongs to the open file, so it is copied before the file is closed.
            const std::string cause = zip_file_strerror(file);
            zip_fclose(file);
            throw XlsxError("part " + part + " is damaged (" + cause + ")");
        }
        if (n == 0)
            break;
        m_read += n;
        // Both bounds are tested before the chunk is appended, so data does not grow past
        // partBytes. With the defaults, two parts of 64 MiB leave 32 MiB for the rest.
        if (data.size() + n > m_bounds.partBytes) {
            zip_fclose(file);
            throw XlsxError("part " + part + " decompresses to more than " + mib(m_bounds.partBytes));
        }
        if (m_read > m_bounds.totalBytes) {
            zip_fclose(file);
            throw XlsxError("the workbook's parts decompress to more than " + mib(m_bounds.totalBytes));
        }
        data.append(chunk, int(n));
    }
    // Closing can still report an error in the data, so the part is returned only after it
    // succeeds.
    const int closed = zip_fclose(file);
    if (closed != 0)
        throw XlsxError("part " + part + " is damaged (" + zipErrorText(closed) + ")");
    return data;
}

} // namespace xlsx

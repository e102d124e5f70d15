/*
 * Compresses the whole string with a single deflate call into a buffer sized beforehand for the
 * worst case, and throws when zlib cannot start or does not reach the end of the stream.
 */
#include "gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {

std::string gzip(const std::string &data)
{
    z_stream z{};
    // 15 + 16: the largest window, with a gzip header and trailer.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really written.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return out;
}

} // namespace testsupport

/*
 * Forwards to remote::sizeText, so the format has a single source.
 */
#include "mirror/sizetext.h"

#include "remote/sizetext.h"

std::string getKB(std::uint64_t size)
{
    return remote::sizeText(size);
}

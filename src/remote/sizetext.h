#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace remote {

// The size text of the listings: whole KiB, then a comma and the first
// decimal digit (truncated) when it is not 0, then " KB" ("1 KB", "1,5 KB").
std::string sizeText(std::uint64_t bytes);

// Whether `text` has the form that sizeText() writes.
bool isSizeText(const std::string &text);

// "size {got} does not match the listing's {listed}" when a body of `bytes`
// lies outside what the listing's size text stands for; nothing when it lies
// inside, or when `listed` is no size text (then it vouches for nothing).
std::optional<std::string> listingMismatch(std::uint64_t bytes, const std::string &listed);

// The same where nothing else vouches for the body: `listed` that is no
// size text is a mismatch too.
std::optional<std::string> strictListingMismatch(std::uint64_t bytes, const std::string &listed);

} // namespace remote

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindal::encoding {

// The length of the well-formed UTF-8 sequence at `at`, and its code point; 0 when the bytes
// there are none (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF or
// cut short).
std::size_t WellFormedSequence(std::string_view bytes, std::size_t at, char32_t& code);

// The code points of `text` if it is well-formed UTF-8 throughout.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of a code point that is not a surrogate.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace brindal::encoding

#pragma once

#include <string>
#include <string_view>

namespace brindal::collection {

// Appends `text`, which is UTF-8, as a JSON string in quotes. Every control character, C1 ones
// and DEL among them, is written as an escape, so that no byte of it drives a terminal.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the bytes as lowercase hexadecimal digits, two to a byte.
void AppendHex(std::string& out, std::string_view bytes);

}  // namespace brindal::collection

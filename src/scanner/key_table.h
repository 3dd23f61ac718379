#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brindal::scanner {

// Twelve groups of six characters: the minor key's name, the signature, the major key's name,
// each two characters wide. The group without sharps or flats has "0 " as its signature.
inline constexpr std::string_view KeyTable =
    "Bb-5DbF -4AbC -3EbG -2BbD -1F A 0 C E +1G B +2D F#+3A C#+4E G#+5B D#+6F#";

// The three real keys the table above leaves out, laid out the same way.
inline constexpr std::string_view kOuterKeyTable = "Ab-7CbEb-6GbA#+7C#";

// The signature as a key-signature line writes it: "-3", "0", "+2".
std::string SignatureText(int signature);

// The key named by a signature text and a minor flag (0 major, anything else minor), such as
// "C  Major" or "F# Minor". A signature no key has gives a text that shows the values read,
// such as "sf=-20 mi=0".
std::string KeyOfTune(std::string_view sfnum, std::uint8_t minum);

}  // namespace brindal::scanner

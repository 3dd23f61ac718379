#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing/line_table.h"
#include "scanner/meta_event.h"

namespace brindal::collection {

// An event the listing showed, with its text held (the scan's own view of it does not last).
struct ListedEvent {
    scanner::MetaEvent values;
    std::string text;
};

// What listing one file found.
struct Record {
    std::uint64_t index = 0;  // the file's place among all the files named, from 0
    std::string name;         // the name's bytes, as it was named or walked to
    bool listed = false;      // the header was read and the lines below are the file's
    std::string failure;      // why the file was not listed, or was listed only in part
    bool cut = false;         // the failure is a listing that stopped at one of its bounds
    // For a listed file: the header's fields and the scan's lines and events.
    int format = 0;
    unsigned tracks = 0;
    std::uint16_t division = 0;
    const listing::LineTable* lines = nullptr;
    std::vector<ListedEvent> events;
    // The player's reading of the file's timing; none for a file too large to play.
    std::optional<double> seconds;
    bool damaged = false;
};

}  // namespace brindal::collection

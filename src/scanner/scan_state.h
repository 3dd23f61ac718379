#pragma once

namespace brindal::scanner {

// What one scan knows about the file so far. Every scan sets all fields afresh.
struct ScanState {
    int FileFormat = 0;       // low byte of the header's format field
    unsigned TrackCount = 0;  // the header's track count
    bool Numbering = false;   // texts are now numbered as instruments
    int InstrumentNo = 0;     // number the next numbered text gets
    bool TitleShown = false;  // a "Title: " line was produced in this scan
};

}  // namespace brindal::scanner

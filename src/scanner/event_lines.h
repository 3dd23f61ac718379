#pragma once

#include "listing/line_table.h"
#include "scanner/meta_event.h"

namespace brindal::scanner {

// Told of each event at least one of whose lines the listing accepted, in the order they were.
class EventObserver {
  public:
    virtual ~EventObserver() = default;
    virtual void Listed(const MetaEvent& event) = 0;
};

// Puts the events a scan decodes into the list's words and offers the lines to the table.
class EventLines {
  public:
    explicit EventLines(listing::LineTable& lines, EventObserver* observer = nullptr)
        : lines_(lines), observer_(observer) {}

    // Offers the event's lines: one for each kind, two for a tempo (the tempo's and the
    // instruments line).
    void Offer(const MetaEvent& event);

    bool Full() const { return lines_.Full(); }
    const listing::ListingBounds& Bounds() const { return lines_.Bounds(); }

  private:
    bool OfferText(const MetaEvent& event);

    listing::LineTable& lines_;
    EventObserver* observer_;
};

}  // namespace brindal::scanner

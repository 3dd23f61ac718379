#pragma once

#include <QVariant>
#include <functional>
#include <optional>

class QObject;

namespace brindal::portal {

// How much larger than usual the desktop draws text, as GNOME's Large Text makes it: asked of
// the desktop portal's settings once. `apply` is called with the factor on the user-interface
// thread when the answer comes, unless `context` has gone; it is not called at all when no
// sensible factor comes within a few seconds (no portal, a desktop without the setting).
void AskTextScale(QObject* context, std::function<void(double)> apply);

// The factor in the value the portal read: a number from 0.5 to 3, however deeply it is wrapped
// in variants; nothing for anything else.
std::optional<double> TextScaleFrom(const QVariant& value);

}  // namespace brindal::portal

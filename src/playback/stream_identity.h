#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindal::playback {

// The properties that a property list such as PULSE_PROP's sets, read as libpulse reads it:
// blank-separated key=value pairs, a value bare, in '…' or "…" with backslash escapes, or hex:…;
// a later key replaces an earlier one. Nothing when libpulse would refuse the list whole.
std::optional<std::map<std::string, std::string>> ParsePropertyList(std::string_view text);

// What a mixer shows of Brindal's stream, and the variables that make it so: for each of the
// stream's properties (application.name, application.icon_name, media.role) one variable
// PULSE_PROP_OVERRIDE_<key>, added only where the user has not set that key in a form that
// libpulse lets win (PULSE_PROP_OVERRIDE, PULSE_PROP_OVERRIDE_<key>). Its value is the user's
// own where the user set the key only in PULSE_PROP_<key> or PULSE_PROP, which libpulse lets
// the sound library's own name beat, and Brindal's where the user set it nowhere. `variable`
// gives an environment variable's value, or nothing when it is not set. The user's variables
// are never changed: every name returned is one that `variable` finds unset.
std::vector<std::pair<std::string, std::string>> StreamIdentityVariables(
    const std::function<std::optional<std::string>(const std::string&)>& variable);

// Adds StreamIdentityVariables to this process's environment. Call it before any other thread
// starts: the environment is not safe to change while another thread may read it. Calling it
// again adds nothing.
void NameTheStream();

}  // namespace brindal::playback

#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace brindal::window {

// A command that declines to run, with the sentence the user is told why.
class CommandRefused : public std::runtime_error {
  public:
    explicit CommandRefused(const std::string& why) : std::runtime_error(why) {}
};

// Runs `step` and hands what it throws to `report`, since an exception cannot pass through Qt's
// event loop; should the report throw in its turn, that is dropped and the program goes on.
template <typename Step, typename Report>
void RunGuarded(Step&& step, Report&& report) noexcept {
    try {
        step();
    } catch (const std::exception& failure) {
        try {
            report(failure);
        } catch (...) {
        }
    } catch (...) {
    }
}

}  // namespace brindal::window

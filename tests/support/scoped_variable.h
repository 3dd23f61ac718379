#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace brindal::testing {

// Sets an environment variable, or unsets it, for the life of the object, and gives it back its
// old value, or none, when the object goes.
class ScopedVariable {
  public:
    ScopedVariable(std::string name, const std::string& value) : ScopedVariable(std::move(name)) {
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ScopedVariable(std::string name, std::nullopt_t) : ScopedVariable(std::move(name)) {
        ::unsetenv(name_.c_str());
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    explicit ScopedVariable(std::string name) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
    }

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace brindal::testing

#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace brindal::testing {

// A test's name made from a description: letters and digits stay, everything else becomes '_'.
inline std::string TestName(std::string_view description) {
    std::string name;
    for (const char ch : description) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

// Names each case of a parameterised test after its parameter's `name`.
struct NamedAfterParam {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return TestName(info.param.name);
    }
};

}  // namespace brindal::testing

#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "collection/shard.h"

namespace brindal::collection {

enum class OutputForm { Text, Raw, JsonLines };

struct RunOptions {
    std::vector<std::string> names;  // named on the command line, in order
    std::FILE* from = nullptr;       // a list of names to read after them, or none
    char separator = '\n';           // what ends each name of that list
    bool follow = false;
    OutputForm form = OutputForm::Text;
    unsigned jobs = 1;
    Shard shard;
    bool progress = false;  // a progress line on standard error, which is a terminal
};

// What a run's exit status tells.
enum class RunEnd {
    AllListed = 0,
    SomeNotListed = 1,  // also when the output could not be written
};

// Lists every file named or walked to, `jobs` at a time, writing the records to `output` in the
// order of the names whatever order they are listed in. A file that cannot be listed is said on
// standard error and in its record, and the run goes on; a closed output ends the run at once
// and quietly, any other failure to write ends it with a message.
RunEnd Run(const RunOptions& options, int output);

}  // namespace brindal::collection

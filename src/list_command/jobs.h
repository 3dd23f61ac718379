#pragma once

namespace brindal::list_command {

// How many cores this process may run on: those its affinity allows where the system has one.
unsigned UsableCores();

}  // namespace brindal::list_command

#pragma once

namespace brindal::app {

// A window program has no console of its own: started from a command prompt, what it prints
// would go nowhere. Before it prints, this sends its standard output and standard error to the
// console of the program that started it, where it has one and they go nowhere else (a file or
// a pipe they were sent to stays as it is).
void PrintToParentConsole();

}  // namespace brindal::app

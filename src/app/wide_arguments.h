#pragma once

#include <QByteArray>
#include <vector>

namespace brindal::app {

// Windows hands a program its argv in the ANSI code page, which cannot hold every file name; its
// wide command line can. These are the arguments after the program's name from it, in UTF-8:
// the command line's own words before the application is made, and after that the words that
// Qt has not taken as its own options.
std::vector<QByteArray> WideArguments();

}  // namespace brindal::app

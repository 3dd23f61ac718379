/*
 * Takes the words from Qt once the application object exists, and otherwise splits the raw wide
 * command line; either way the program's name is dropped.
 */
#include "app/wide_arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <QCoreApplication>
#include <QStringList>

#include "file_names/qt/paths.h"

namespace brindal::app {

std::vector<QByteArray> WideArguments() {
    std::vector<QByteArray> arguments;
    if (QCoreApplication::instance() != nullptr) {
        const QStringList words = QCoreApplication::arguments();
        for (qsizetype i = 1; i < words.size(); ++i) {
            arguments.push_back(file_names::BytesFromName(words[i]));
        }
        return arguments;
    }
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    // A failed split gives an empty list, the same as no arguments.
    if (words == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(file_names::BytesFromName(QString::fromWCharArray(words[i])));
    }
    // The words were copied above; one call frees the array and its strings together.
    LocalFree(words);
    return arguments;
}

}  // namespace brindal::app

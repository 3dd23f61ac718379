#pragma once

#include <QString>
#include <ostream>

// Failures show a QString as its text rather than as the bytes of the object. GoogleTest finds
// it beside QString, in the global namespace.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

/*
 * Changes the process environment for one scope and puts the earlier state back at its end,
 * including whether the variable existed at all.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace brindal::window::testing {

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const QString& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    // Kept as a pointer, not a copy, so the name must outlive the object.
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace brindal::window::testing

#pragma once

// The portal's file-chooser request and its answer: the D-Bus types of its filters, the path its
// answer comes on, and what the answer says.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>

#include "portal/event_loop_wait.h"

namespace brindal::portal {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
inline const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kResponse = QStringLiteral("Response");

// A running portal answers at once; one that is still being started by the bus gets a moment.
constexpr int kPortalQueryMilliseconds = 3000;

// The portal's filter, "(sa(us))": a name and its conditions, each a glob or a MIME type.
constexpr uint kGlobCondition = 0;
struct FilterCondition {
    uint kind = 0;
    QString glob;
};
struct PortalFilter {
    QString name;
    QList<FilterCondition> conditions;
};

QDBusArgument& operator<<(QDBusArgument& out, const FilterCondition& condition);
const QDBusArgument& operator>>(const QDBusArgument& in, FilterCondition& condition);
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter);
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter);

// Makes the filter types known to Qt's D-Bus, once.
void RegisterPortalTypes();

// The path of the Request object the portal will make for `token`, known before the call so
// that its answer cannot come before anyone listens.
QString RequestPath(const QDBusConnection& bus, const QString& token);

// Collects the Response signals that the portal sends while the program waits. Until the
// portal's reply names the request's path, every Response is kept: an older portal makes a path
// of its own and may answer before its reply arrives.
class ResponseListener : public QObject {
    Q_OBJECT

  public:
    explicit ResponseListener(Wait& wait) : wait_(wait) {}

    // The request's path is known: an answer kept for it ends the wait at once.
    void Expect(const QString& path) {
        path_ = path;
        for (const QDBusMessage& message : std::as_const(early_)) {
            if (message.path() == path_) {
                answer = message;
                wait_.Finish();
                break;
            }
        }
        early_.clear();
    }

    std::optional<QDBusMessage> answer;
    std::exception_ptr failure;

  public slots:
    // Takes the message whole, of whatever signature: its arguments are read only once their
    // types are known to be the right ones.
    void Response(const QDBusMessage& message) {
        // No exception can pass through the bus's call of a slot; it is carried to the waiter.
        try {
            if (answer) {
                return;
            }
            if (path_.isEmpty()) {
                early_.append(message);
            } else if (message.path() == path_) {
                answer = message;
                wait_.Finish();
            }
        } catch (...) {
            failure = std::current_exception();
            wait_.Finish();
        }
    }

  private:
    Wait& wait_;
    QString path_;
    QList<QDBusMessage> early_;
};

// What a Response says: the chosen file, or nothing when the user cancelled. Its arguments must
// be "ua{sv}" with a list of one string under "uris"; anything else is refused.
std::optional<QString> ReadResponse(const QDBusMessage& message);

}  // namespace brindal::portal

Q_DECLARE_METATYPE(brindal::portal::FilterCondition)
Q_DECLARE_METATYPE(brindal::portal::PortalFilter)

#include "portal/desktop_file_dialog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QRandomGenerator>
#include <QVariantMap>
#include <QWidget>
#include <exception>

#include "file_names/qt/paths.h"
#include "portal/event_loop_wait.h"
#include "portal/parent_window.h"
#include "portal/portal_request.h"

namespace brindal::portal {

namespace {

// A folder as the portal takes it: its bytes in the file system's encoding, ending in a zero.
QByteArray FolderBytes(const QString& folder) {
    QByteArray bytes = file_names::BytesFromName(folder);
    bytes.append('\0');
    return bytes;
}

// Asks the portal to take its chooser down: the program no longer waits for its answer.
void CloseRequest(QDBusConnection& bus, const QString& path) {
    bus.send(
        QDBusMessage::createMethodCall(kPortalService, path, kRequest, QStringLiteral("Close")));
}

// Asks the portal for its chooser, with `handle` naming the parent window, and waits a few
// seconds for it to take the request: the path of the request it made, or nothing when the
// window closed first. Throws PortalUnavailable when the portal did not take it, or is gone
// (`portalGone`); a request given up on is kept by `late` until the portal answers it, to close
// it then.
std::optional<QString> SendRequest(QDBusConnection& bus, const QString& handle,
                                   const window::FileFilter& filter, const QString& folder,
                                   Wait& wait, const bool& portalGone, QObject& late) {
    const QString token = QStringLiteral("brindal%1").arg(QRandomGenerator::global()->generate());
    PortalFilter midi{filter.description, {}};
    for (const QString& pattern : filter.patterns) {
        midi.conditions.append({kGlobCondition, AnyCaseGlob(pattern)});
    }
    const QString predicted = RequestPath(bus, token);

    QDBusMessage open = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kFileChooser,
                                                       QStringLiteral("OpenFile"));
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("modal"), true},
        {QStringLiteral("multiple"), false},
        {QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{midi})},
        {QStringLiteral("current_filter"), QVariant::fromValue(midi)},
        // Choosers of portal version 4 and later open there; earlier ones ignore it.
        {QStringLiteral("current_folder"), FolderBytes(folder)},
    };
    open << handle << QStringLiteral("Open") << options;
    auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(open), &late);
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, &wait, [&wait] { wait.Finish(); });

    const Wait::End taken =
        reply->isFinished() ? Wait::End::Finished : wait.Run(kPortalQueryMilliseconds);
    if (taken != Wait::End::Finished || portalGone) {
        // Given up on: should the portal take the request after all, its chooser is closed at
        // once, so that no second one comes up beside what the program shows instead.
        CloseRequest(bus, predicted);
        QObject::connect(reply, &QDBusPendingCallWatcher::finished, reply, [reply] {
            const QDBusPendingReply<QDBusObjectPath> made = *reply;
            if (made.isValid()) {
                QDBusConnection late = QDBusConnection::sessionBus();
                CloseRequest(late, made.value().path());
            }
            reply->deleteLater();
        });
        if (taken == Wait::End::WindowClosed) {
            return std::nullopt;
        }
        throw PortalUnavailable("the desktop portal did not take the request");
    }
    const QDBusPendingReply<QDBusObjectPath> made = *reply;
    reply->deleteLater();
    if (!made.isValid()) {
        throw PortalUnavailable(made.error().message().toStdString());
    }
    return made.value().path();
}

// Waits, without a limit, for the answer to `request`: the chosen file, or nothing when the user
// cancelled, the window closed or the portal is gone. The portal's request is closed when the
// program no longer waits for it.
std::optional<QString> AwaitAnswer(QDBusConnection& bus, const QString& request, Wait& wait,
                                   ResponseListener& listener) {
    const Wait::End answered = listener.answer ? Wait::End::Finished : wait.Run(-1);
    if (answered == Wait::End::WindowClosed) {
        CloseRequest(bus, request);
        return std::nullopt;
    }
    if (listener.failure) {
        CloseRequest(bus, request);
        std::rethrow_exception(listener.failure);
    }
    if (!listener.answer) {
        return std::nullopt;  // the portal is gone, and its chooser with it
    }
    return ReadResponse(*listener.answer);
}

}  // namespace

QString AnyCaseGlob(const QString& pattern) {
    QString glob;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower == upper) {
            glob += c;
        } else {
            glob += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        }
    }
    return glob;
}

PortalPresence::PortalPresence() = default;
PortalPresence::~PortalPresence() = default;

PortalPresence::Answer PortalPresence::Ask(QWidget* parent) {
    if (runs_) {
        return *runs_ ? Answer::Runs : Answer::Absent;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return Answer::Absent;
    }
    if (!owner_) {
        // Watched before the first question, so that no change of hands after it is missed.
        owner_ = std::make_unique<QDBusServiceWatcher>(kPortalService, bus,
                                                       QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(owner_.get(), &QDBusServiceWatcher::serviceOwnerChanged, owner_.get(),
                         [this] { runs_.reset(); });
    }
    QDBusMessage query = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    query << kFileChooser << QStringLiteral("version");
    Wait wait(parent);
    QDBusPendingCallWatcher reply(bus.asyncCall(query, kPortalQueryMilliseconds));
    QObject::connect(&reply, &QDBusPendingCallWatcher::finished, &wait, [&wait] { wait.Finish(); });
    const Wait::End end = reply.isFinished() ? Wait::End::Finished : wait.Run(-1);
    if (end == Wait::End::WindowClosed) {
        return Answer::WindowClosed;
    }
    runs_ = reply.isFinished() && !reply.isError();
    return *runs_ ? Answer::Runs : Answer::Absent;
}

PortalFileDialog::PortalFileDialog(window::StartFolder& start)
    : start_(start), late_(std::make_unique<QObject>()) {}

PortalFileDialog::~PortalFileDialog() = default;

std::optional<QString> PortalFileDialog::ShowOpen(QWidget* parent,
                                                  const window::FileFilter& filter) {
    RegisterPortalTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();

    Wait wait(parent);
    ResponseListener listener(wait);
    // Every path: an older portal answers on one of its own making.
    bus.connect(kPortalService, QString(), kRequest, kResponse, &listener,
                SLOT(Response(QDBusMessage)));
    // Should the portal end, or another take its name, no answer will come. A name that only
    // comes to be owned leaves no request without its answer: the bus may tell of an owner it
    // had before this watch began, and a portal started for the request takes it only then.
    QDBusServiceWatcher watcher(kPortalService, bus, QDBusServiceWatcher::WatchForOwnerChange);
    bool portalGone = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, &wait,
                     [&](const QString&, const QString& oldOwner, const QString&) {
                         if (!oldOwner.isEmpty()) {
                             portalGone = true;
                             wait.Finish();
                         }
                     });

    // The parent stays named to the desktop for as long as its chooser may show.
    const ParentWindow handle(parent);
    const std::optional<QString> request =
        SendRequest(bus, handle.Handle(), filter, start_.Folder(), wait, portalGone, *late_);
    if (!request) {
        return std::nullopt;
    }
    listener.Expect(*request);
    const std::optional<QString> chosen = AwaitAnswer(bus, *request, wait, listener);
    if (chosen) {
        start_.Chosen(*chosen);
    }
    return chosen;
}

std::optional<QString> DesktopFileDialog::ShowOpen(QWidget* parent,
                                                   const window::FileFilter& filter) {
    switch (presence_.Ask(parent)) {
        case PortalPresence::Answer::WindowClosed:
            return std::nullopt;
        case PortalPresence::Answer::Runs:
            try {
                return portal_.ShowOpen(parent, filter);
            } catch (const PortalUnavailable&) {
                // The user has seen nothing yet, so Qt's dialog takes over.
            }
            break;
        case PortalPresence::Answer::Absent:
            break;
    }
    return qt_.ShowOpen(parent, filter);
}

}  // namespace brindal::portal

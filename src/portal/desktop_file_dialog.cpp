#include "portal/desktop_file_dialog.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <exception>
#include <string>
#include <variant>

#include "file_uri/file_uri.h"
#include "portal/parent_window.h"
#include "window/paths.h"

namespace brindal::portal {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// A running portal answers at once; one that is still being started by the bus gets a moment.
constexpr int kPortalQueryMilliseconds = 3000;

// The answers of a portal request, from the Request interface's Response signal: the user chose,
// the user cancelled, or the chooser ended some other way.
constexpr uint kResponseChosen = 0;
constexpr uint kResponseCancelled = 1;
constexpr uint kResponseEnded = 2;

// What the user reads when the chooser's answer is refused.
constexpr char kOnlyLocalFiles[] = "Only a file on this computer can be opened.";
constexpr char kUnreadableAnswer[] =
    "The file chooser gave an answer that cannot be read, so no file was chosen.";
constexpr char kUnsafeName[] =
    "The file chooser named a file that cannot be opened, so no file was chosen.";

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

}  // namespace

}  // namespace brindal::portal

Q_DECLARE_METATYPE(brindal::portal::FilterCondition)
Q_DECLARE_METATYPE(brindal::portal::PortalFilter)

namespace brindal::portal {

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const FilterCondition& condition) {
    out.beginStructure();
    out << condition.kind << condition.glob;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FilterCondition& condition) {
    in.beginStructure();
    in >> condition.kind >> condition.glob;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter) {
    out.beginStructure();
    out << filter.name << filter.conditions;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter) {
    in.beginStructure();
    in >> filter.name >> filter.conditions;
    in.endStructure();
    return in;
}

void RegisterPortalTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<FilterCondition>();
        qDBusRegisterMetaType<QList<FilterCondition>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    (void)registered;
}

// The path of the Request object the portal will make for `token`, known before the call so
// that its answer cannot come before anyone listens.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// A folder as the portal takes it: its bytes in the file system's encoding, ending in a zero.
QByteArray FolderBytes(const QString& folder) {
    QByteArray bytes = window::BytesFromName(folder);
    bytes.append('\0');
    return bytes;
}

// Asks the portal to take its chooser down: the program no longer waits for its answer.
void CloseRequest(QDBusConnection& bus, const QString& path) {
    bus.send(
        QDBusMessage::createMethodCall(kPortalService, path, kRequest, QStringLiteral("Close")));
}

// Runs the event loop until Finish(), a time limit, or the end of `parent`'s window: it closes,
// or the program quits. The program's windows stay as they are; what they may do meanwhile is
// theirs to decide.
class Wait : public QObject {
  public:
    enum class End { Finished, TimedOut, WindowClosed };

    explicit Wait(QWidget* parent)
        : watched_(parent != nullptr), window_(parent != nullptr ? parent->window() : nullptr) {
        if (window_ != nullptr) {
            window_->installEventFilter(this);
        }
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { EndWith(End::WindowClosed); });
    }

    // Waits `milliseconds`, or without a limit when it is negative. Once the window has closed,
    // every wait ends at once.
    End Run(int milliseconds) {
        // A close that came before this wait, or between two waits, was never seen by this
        // filter: the window shows it by being gone or hidden.
        if (watched_ && (window_ == nullptr || !window_->isVisible())) {
            ended_ = End::WindowClosed;
        }
        if (ended_ == End::WindowClosed) {
            return *ended_;
        }
        ended_.reset();
        QTimer limit;
        if (milliseconds >= 0) {
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, this, [this] { EndWith(End::TimedOut); });
            limit.start(milliseconds);
        }
        if (!ended_) {
            loop_.exec();
        }
        // Ended from outside: the program is quitting, and with it every loop.
        return ended_.value_or(End::WindowClosed);
    }

    void Finish() { EndWith(End::Finished); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            // Seen before the window takes it; whether the window closed shows once it has.
            QTimer::singleShot(0, this, [this] {
                if (window_ == nullptr || !window_->isVisible()) {
                    EndWith(End::WindowClosed);
                }
            });
        }
        return false;
    }

  private:
    void EndWith(End end) {
        if (!ended_ || end == End::WindowClosed) {
            ended_ = end;
            loop_.quit();
        }
    }

    bool watched_;
    QPointer<QWidget> window_;
    QEventLoop loop_;
    std::optional<End> ended_;
};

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

// The file a chosen URI names, as the window takes it, with its path's own bytes.
QString ChosenFile(const QString& uri) {
    const auto local = file_uri::LocalFileFromUri(uri.toStdString());
    if (const auto* refusal = std::get_if<file_uri::UriRefusal>(&local)) {
        switch (*refusal) {
            case file_uri::UriRefusal::NotLocal:
                throw window::RefusedChoice(kOnlyLocalFiles);
            case file_uri::UriRefusal::UnsafeName:
                throw window::RefusedChoice(kUnsafeName);
            case file_uri::UriRefusal::Unreadable:
                break;
        }
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    return window::NameFromPath(std::get<std::filesystem::path>(local));
}

// What a Response says: the chosen file, or nothing when the user cancelled. Its arguments must
// be "ua{sv}" with a list of one string under "uris"; anything else is refused.
std::optional<QString> ReadResponse(const QDBusMessage& message) {
    if (message.signature() != QLatin1String("ua{sv}")) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    const QList<QVariant> arguments = message.arguments();
    const uint response = arguments.at(0).toUInt();
    if (response == kResponseCancelled || response == kResponseEnded) {
        return std::nullopt;
    }
    if (response != kResponseChosen ||
        arguments.at(1).metaType() != QMetaType::fromType<QDBusArgument>()) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    QVariantMap results;
    arguments.at(1).value<QDBusArgument>() >> results;
    const QVariant uris = results.value(QStringLiteral("uris"));
    if (uris.metaType() != QMetaType::fromType<QStringList>()) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    const QStringList chosen = uris.toStringList();
    if (chosen.isEmpty()) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    if (chosen.size() > 1) {
        throw window::RefusedChoice(kOnlyLocalFiles);
    }
    return ChosenFile(chosen.first());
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
    const QString token = QStringLiteral("brindal%1").arg(QRandomGenerator::global()->generate());
    const PortalFilter midi{filter.description, {{kGlobCondition, AnyCaseGlob(filter.pattern)}}};
    const QString predicted = RequestPath(bus, token);

    Wait wait(parent);
    ResponseListener listener(wait);
    // Every path: an older portal answers on one of its own making.
    bus.connect(kPortalService, QString(), kRequest, kResponse, &listener,
                SLOT(Response(QDBusMessage)));
    // Should the portal end, or another take its name, no answer will come.
    QDBusServiceWatcher watcher(kPortalService, bus, QDBusServiceWatcher::WatchForOwnerChange);
    bool portalGone = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, &wait, [&] {
        portalGone = true;
        wait.Finish();
    });

    const ParentWindow handle(parent);
    QDBusMessage open = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kFileChooser,
                                                       QStringLiteral("OpenFile"));
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("modal"), true},
        {QStringLiteral("multiple"), false},
        {QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{midi})},
        {QStringLiteral("current_filter"), QVariant::fromValue(midi)},
        // Choosers of portal version 4 and later open there; earlier ones ignore it.
        {QStringLiteral("current_folder"), FolderBytes(start_.Folder())},
    };
    open << handle.Handle() << QStringLiteral("Open") << options;
    auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(open), late_.get());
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
    const QString request = made.value().path();
    listener.Expect(request);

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
    const std::optional<QString> chosen = ReadResponse(*listener.answer);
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

#include "desktop_file_dialog.moc"

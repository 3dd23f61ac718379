#include "window/desktop_file_dialog.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

namespace brindal::window {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// A running portal answers at once; one that is still being started by the bus gets a moment.
constexpr int kPortalQueryMilliseconds = 3000;

// The answers of a portal request, from the Request interface's Response signal.
constexpr uint kResponseChosen = 0;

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

}  // namespace brindal::window

Q_DECLARE_METATYPE(brindal::window::FilterCondition)
Q_DECLARE_METATYPE(brindal::window::PortalFilter)

namespace brindal::window {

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

// The portal shows its chooser over the window named here. Only X11 windows can be named
// without a protocol of the compositor's; elsewhere the chooser is a window of its own.
QString ParentWindowHandle(const QWidget* parent) {
    if (parent == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return {};
    }
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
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
    QByteArray bytes = QFile::encodeName(folder);
    bytes.append('\0');
    return bytes;
}

// Blocks the program's windows, as any modal dialog does, while the portal's chooser is up,
// and keeps the portal's answer. It is never shown on the screen itself.
class PendingChoice : public QDialog {
    Q_OBJECT

  public:
    explicit PendingChoice(QWidget* parent) : QDialog(parent) {
        setAttribute(Qt::WA_DontShowOnScreen);
        setModal(true);
    }

    std::optional<QString> chosen;

  public slots:
    void Response(uint response, const QVariantMap& results) {
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        if (response == kResponseChosen && !uris.isEmpty()) {
            const QUrl file(uris.first());
            if (file.isLocalFile()) {
                chosen = file.toLocalFile();
            }
        }
        done(chosen ? Accepted : Rejected);
    }
    // Should the portal end before it answers, no answer will come.
    void PortalGone() { reject(); }
};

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

bool FileChooserPortalRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage query = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    query << kFileChooser << QStringLiteral("version");
    const QDBusMessage reply = bus.call(query, QDBus::Block, kPortalQueryMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> PortalFileDialog::ShowOpen(QWidget* parent, const FileFilter& filter) {
    RegisterPortalTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("brindal%1").arg(QRandomGenerator::global()->generate());
    const PortalFilter midi{filter.description, {{kGlobCondition, AnyCaseGlob(filter.pattern)}}};

    PendingChoice pending(parent);
    const QString request = RequestPath(bus, token);
    bus.connect(kPortalService, request, kRequest, kResponse, &pending,
                SLOT(Response(uint, QVariantMap)));
    QDBusServiceWatcher watcher(kPortalService, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &pending,
                     &PendingChoice::PortalGone);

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
    open << ParentWindowHandle(parent) << QStringLiteral("Open") << options;
    const QDBusMessage reply = bus.call(open, QDBus::Block, kPortalQueryMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        throw PortalUnavailable(reply.errorMessage().toStdString());
    }
    // Portals older than the request-path rule make a path of their own.
    const QString madePath = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
    if (madePath != request) {
        bus.disconnect(kPortalService, request, kRequest, kResponse, &pending,
                       SLOT(Response(uint, QVariantMap)));
        bus.connect(kPortalService, madePath, kRequest, kResponse, &pending,
                    SLOT(Response(uint, QVariantMap)));
    }

    pending.exec();
    if (pending.chosen) {
        start_.Chosen(*pending.chosen);
    }
    return pending.chosen;
}

std::optional<QString> DesktopFileDialog::ShowOpen(QWidget* parent, const FileFilter& filter) {
    if (FileChooserPortalRuns()) {
        try {
            return portal_.ShowOpen(parent, filter);
        } catch (const PortalUnavailable&) {
            // The user has seen nothing yet, so Qt's dialog takes over.
        }
    }
    return qt_.ShowOpen(parent, filter);
}

}  // namespace brindal::window

#include "desktop_file_dialog.moc"

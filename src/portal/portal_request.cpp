/*
 * Holds the portal's side of the conversation as data: how the file filters are written to D-Bus,
 * where a request's object lives, and what its Response signal means. RegisterPortalTypes has to
 * run before a message carrying filters is built. ReadResponse checks an answer step by step and
 * passes its one URI to ChosenFile, and both turn what they cannot accept into a RefusedChoice
 * with a text for the user.
 */
#include "portal/portal_request.h"

#include <QDBusMetaType>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <filesystem>
#include <variant>

#include "file_names/qt/paths.h"
#include "file_uri/file_uri.h"
#include "window/dialogs.h"

namespace brindal::portal {

namespace {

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
    return file_names::NameFromPath(std::get<std::filesystem::path>(local));
}

}  // namespace

// The order of the fields is the wire format, so a change here must be matched in the reading
// operator below.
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
// The list of conditions is streamed one by one through the operators for FilterCondition.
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

// Qt can marshal a custom type inside a QVariant only once it is registered. The static makes
// repeated calls cheap and does the work once, even with several threads.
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

// The bus name loses its leading colon and its dots become underscores: ":1.42" with token
// "brindal7" ends in "/request/1_42/brindal7". Knowing the path beforehand lets a request be
// closed before the portal has replied.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

std::optional<QString> ReadResponse(const QDBusMessage& message) {
    // This signature guarantees two arguments, a uint and a dictionary, so at(0) and at(1) below
    // are in range.
    if (message.signature() != QLatin1String("ua{sv}")) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    const QList<QVariant> arguments = message.arguments();
    const uint response = arguments.at(0).toUInt();
    if (response == kResponseCancelled || response == kResponseEnded) {
        return std::nullopt;
    }
    // QtDBus leaves the dictionary as a QDBusArgument, which has to be streamed out by hand.
    if (response != kResponseChosen ||
        arguments.at(1).metaType() != QMetaType::fromType<QDBusArgument>()) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    QVariantMap results;
    arguments.at(1).value<QDBusArgument>() >> results;
    const QVariant uris = results.value(QStringLiteral("uris"));
    // A missing "uris" gives an invalid QVariant, so this one test refuses both its absence and a
    // wrong type.
    if (uris.metaType() != QMetaType::fromType<QStringList>()) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    const QStringList chosen = uris.toStringList();
    if (chosen.isEmpty()) {
        throw window::RefusedChoice(kUnreadableAnswer);
    }
    // The request was sent with "multiple" false, so a longer list is refused and no file is
    // picked from it.
    if (chosen.size() > 1) {
        throw window::RefusedChoice(kOnlyLocalFiles);
    }
    return ChosenFile(chosen.first());
}

}  // namespace brindal::portal

#include "portal/text_scale.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <cmath>
#include <utility>

namespace brindal::portal {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// A running portal answers at once; one that is still being started by the bus gets a moment.
constexpr int kSettingsMilliseconds = 3000;

// Below or above these the setting is no text scale any desktop offers.
constexpr double kSmallestScale = 0.5;
constexpr double kLargestScale = 3.0;

}  // namespace

std::optional<double> TextScaleFrom(const QVariant& value) {
    QVariant inner = value;
    // Portals before version 2 of the interface wrap the value in one variant more.
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) {
        inner = inner.value<QDBusVariant>().variant();
    }
    if (inner.metaType() != QMetaType::fromType<double>()) {
        return std::nullopt;
    }
    const double scale = inner.toDouble();
    if (!std::isfinite(scale) || scale < kSmallestScale || scale > kLargestScale) {
        return std::nullopt;
    }
    return scale;
}

void AskTextScale(QObject* context, std::function<void(double)> apply) {
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettings,
                                                       QStringLiteral("Read"));
    read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("text-scaling-factor");
    auto* reply = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(read, kSettingsMilliseconds), context);
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, context,
                     [reply, apply = std::move(apply)] {
                         reply->deleteLater();
                         const QDBusPendingReply<QDBusVariant> answer = *reply;
                         if (!answer.isValid()) {
                             return;
                         }
                         if (const auto scale = TextScaleFrom(answer.value().variant())) {
                             apply(*scale);
                         }
                     });
}

}  // namespace brindal::portal

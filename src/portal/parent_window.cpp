#include "portal/parent_window.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <string>

#include "xdg-foreign-unstable-v1-client-protocol.h"
#include "xdg-foreign-unstable-v2-client-protocol.h"

namespace brindal::portal {

// The window exported through the compositor's xdg-foreign protocol, version 2 where it is
// offered, else version 1. The compositor gives the exported window a handle, which another
// program may name it by for as long as the export lasts. All of it runs on an event queue of
// its own on Qt's connection, so that Qt's own events are neither taken nor held up.
class ParentWindow::WaylandExport {
  public:
    WaylandExport(wl_display* display, wl_surface* surface) : display_(display) {
        queue_ = wl_display_create_queue(display_);
        wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        if (queue_ == nullptr || wrapper_ == nullptr) {
            return;
        }
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
        registry_ = wl_display_get_registry(wrapper_);
        static const wl_registry_listener kRegistry{&WaylandExport::Global,
                                                    &WaylandExport::GlobalRemoved};
        wl_registry_add_listener(registry_, &kRegistry, this);
        if (wl_display_roundtrip_queue(display_, queue_) < 0) {
            return;
        }
        if (exporterV2_ != nullptr) {
            exportedV2_ = zxdg_exporter_v2_export_toplevel(exporterV2_, surface);
            static const zxdg_exported_v2_listener kExported{&WaylandExport::Handle};
            zxdg_exported_v2_add_listener(exportedV2_, &kExported, this);
        } else if (exporterV1_ != nullptr) {
            exportedV1_ = zxdg_exporter_v1_export(exporterV1_, surface);
            static const zxdg_exported_v1_listener kExported{&WaylandExport::Handle};
            zxdg_exported_v1_add_listener(exportedV1_, &kExported, this);
        } else {
            return;
        }
        // The handle comes as the answer to the export; a compositor that has not sent it once
        // the request has gone round gives none.
        wl_display_roundtrip_queue(display_, queue_);
    }

    ~WaylandExport() {
        if (exportedV2_ != nullptr) {
            zxdg_exported_v2_destroy(exportedV2_);
        }
        if (exportedV1_ != nullptr) {
            zxdg_exported_v1_destroy(exportedV1_);
        }
        if (exporterV2_ != nullptr) {
            zxdg_exporter_v2_destroy(exporterV2_);
        }
        if (exporterV1_ != nullptr) {
            zxdg_exporter_v1_destroy(exporterV1_);
        }
        if (registry_ != nullptr) {
            wl_registry_destroy(registry_);
        }
        if (wrapper_ != nullptr) {
            wl_proxy_wrapper_destroy(wrapper_);
        }
        if (queue_ != nullptr) {
            // What was asked goes out before the queue it answers on is gone.
            wl_display_flush(display_);
            wl_event_queue_destroy(queue_);
        }
    }

    const std::string& handle() const { return handle_; }

  private:
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t /*version*/) {
        auto* self = static_cast<WaylandExport*>(data);
        const std::string offered(interface);
        if (offered == zxdg_exporter_v2_interface.name && self->exporterV2_ == nullptr) {
            self->exporterV2_ = static_cast<zxdg_exporter_v2*>(
                wl_registry_bind(registry, name, &zxdg_exporter_v2_interface, 1));
        } else if (offered == zxdg_exporter_v1_interface.name && self->exporterV1_ == nullptr) {
            self->exporterV1_ = static_cast<zxdg_exporter_v1*>(
                wl_registry_bind(registry, name, &zxdg_exporter_v1_interface, 1));
        }
    }
    static void GlobalRemoved(void*, wl_registry*, uint32_t) {}

    template <typename Exported>
    static void Handle(void* data, Exported*, const char* handle) {
        static_cast<WaylandExport*>(data)->handle_ = handle;
    }

    wl_display* display_;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    zxdg_exporter_v2* exporterV2_ = nullptr;
    zxdg_exporter_v1* exporterV1_ = nullptr;
    zxdg_exported_v2* exportedV2_ = nullptr;
    zxdg_exported_v1* exportedV1_ = nullptr;
    std::string handle_;
};

ParentWindow::ParentWindow(const QWidget* parent) {
    if (parent == nullptr) {
        return;
    }
    const QWidget* window = parent->window();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        handle_ = QStringLiteral("x11:") + QString::number(window->winId(), 16);
        return;
    }
    // Only a window on the screen is a toplevel that the compositor can export, and only one of
    // xdg-shell, which Qt uses unless told otherwise: exporting any other surface is an error
    // that ends the connection.
    const QByteArray shell = qgetenv("QT_WAYLAND_SHELL_INTEGRATION");
    if (!platform.startsWith(QLatin1String("wayland")) || !window->isVisible() ||
        window->windowHandle() == nullptr || !(shell.isEmpty() || shell == "xdg-shell")) {
        return;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr) {
        return;
    }
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(
        native->nativeResourceForWindow("surface", window->windowHandle()));
    if (display == nullptr || surface == nullptr) {
        return;
    }
    wayland_ = std::make_unique<WaylandExport>(display, surface);
    if (!wayland_->handle().empty()) {
        handle_ = QStringLiteral("wayland:") + QString::fromStdString(wayland_->handle());
    }
}

ParentWindow::~ParentWindow() = default;

}  // namespace brindal::portal

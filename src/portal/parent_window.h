#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace brindal::portal {

// The name of a window as the portal takes it, so that its chooser shows over that window:
// "x11:" and the window's id on X11; on Wayland "wayland:" and the handle that the compositor
// gives the window when it is exported through xdg-foreign, where the compositor offers that.
// The name lasts as long as this object.
class ParentWindow {
  public:
    explicit ParentWindow(const QWidget* parent);
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    // Empty where the window cannot be named.
    const QString& Handle() const { return handle_; }

  private:
    class WaylandExport;
    std::unique_ptr<WaylandExport> wayland_;
    QString handle_;
};

}  // namespace brindal::portal

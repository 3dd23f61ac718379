#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace brindal::testing {

// Runs `answer` on the modal dialog once it is up, as a user would act on it. Should that dialog
// still be up long after, it is closed so that the test fails instead of hanging; the guard
// leaves alone any later dialog, and allows for a chooser typed into slowly on a loaded machine.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> answer) {
    // The dialog answered, once found; until then, whatever modal widget holds the test up.
    struct Answered {
        bool found = false;
        QPointer<QWidget> dialog;
    };
    auto answered = std::make_shared<Answered>();
    QTimer::singleShot(0, [answer, answered] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *answered = {true, dialog};
        answer(*dialog);
    });
    QTimer::singleShot(30000, [answered] {
        QWidget* stuck =
            answered->found ? answered->dialog.data() : QApplication::activeModalWidget();
        if (stuck != nullptr && stuck->isVisible()) {
            stuck->close();
        }
    });
}

}  // namespace brindal::testing

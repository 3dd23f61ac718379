#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace brindal::testing {

// Runs `answer` on the modal dialog once it is up, as a user would act on it. Should the dialog
// never turn up as expected, it is closed after a while so that the test fails instead of hanging.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
    QTimer::singleShot(10000, [] {
        if (QWidget* stuck = QApplication::activeModalWidget()) {
            stuck->close();
        }
    });
}

}  // namespace brindal::testing

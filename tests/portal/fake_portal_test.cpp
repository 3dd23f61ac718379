// The program's file dialog against a portal of the tests' own (fake_portal.py) on a private
// session bus and X server: every kind of answer a portal may give, or not give, and the window
// closing in the middle of each wait. Each test has a desktop and a portal of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>
#include <ostream>

#include "file_names/qt/paths.h"
#include "portal/desktop_file_dialog.h"
#include "portal/text_scale.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_doubles.h"
#include "window/quorvel.h"

namespace brindal::portal {
namespace {

const window::FileFilter& kMidi = window::kMidiFilter;

const QString kOnlyLocal = QStringLiteral("Only a file on this computer can be opened.");
const QString kUnreadable =
    QStringLiteral("The file chooser gave an answer that cannot be read, so no file was chosen.");
const QString kUnsafe =
    QStringLiteral("The file chooser named a file that cannot be opened, so no file was chosen.");

// The fake portal, started with `options` and ended by its process id when the test is done.
class FakePortal {
  public:
    explicit FakePortal(const QStringList& options) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(BRINDAL_FAKE_PORTAL)} + options);
        EXPECT_TRUE(WaitFor(QStringLiteral("ready"))) << "the fake portal did not start";
    }
    ~FakePortal() {
        process_.kill();
        process_.waitForFinished();
    }
    void End() {
        process_.kill();
        process_.waitForFinished();
    }

    // What the portal printed so far, one line an entry.
    QStringList Log() {
        lines_ += QString::fromUtf8(process_.readAllStandardOutput());
        return lines_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList Lines(const QString& kind) {
        QStringList found;
        for (const QString& line : Log()) {
            if (line == kind || line.startsWith(kind + QLatin1Char(' '))) {
                found << line;
            }
        }
        return found;
    }
    // Runs the event loop until the portal has printed a line of `kind`, for ten seconds at most.
    bool WaitFor(const QString& kind) {
        return QTest::qWaitFor([&] { return !Lines(kind).isEmpty(); }, 10000);
    }
    // The path of the request that the portal made, from its reply.
    QString Request() {
        const QStringList replies = Lines(QStringLiteral("reply"));
        return replies.isEmpty() ? QString() : replies.first().section(QLatin1Char(' '), 1);
    }

    // Runs `act` a moment after the portal has printed a line of `kind`, while the test waits
    // in the dialog. The poll goes with the portal, whether or not the line came.
    void Once(const QString& kind, std::function<void()> act) {
        auto* poll = new QTimer(&process_);
        QObject::connect(poll, &QTimer::timeout, [this, poll, kind, act] {
            if (!Lines(kind).isEmpty()) {
                poll->stop();
                poll->deleteLater();
                QTimer::singleShot(300, act);
            }
        });
        poll->start(50);
    }

  private:
    QProcess process_;
    QString lines_;
};

// Rejects Qt's own dialog whenever it shows, counting how often it did.
class QtDialogCounter {
  public:
    QtDialogCounter() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                dialog->reject();
            }
        });
        timer_.start();
    }
    int shown = 0;

  private:
    QTimer timer_;
};

// What a showing of the dialog came to: the file, nothing, or the message of a refusal.
struct Outcome {
    std::optional<QString> chosen;
    std::optional<QString> refused;
};

Outcome Show(window::FileDialog& dial, QWidget& owner) {
    Outcome outcome;
    try {
        outcome.chosen = dial.ShowOpen(&owner, kMidi);
    } catch (const window::RefusedChoice& refusal) {
        outcome.refused = QString::fromUtf8(refusal.what());
    }
    return outcome;
}

class FakePortalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        owner.resize(375, 305);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    QWidget owner;
    DesktopFileDialog dial;
    QtDialogCounter qtDialogs;
};

// An answer that the portal gives, and what the dialog makes of it.
struct AnswerCase {
    const char* name;
    QStringList portal;
    std::optional<QString> chosen;
    std::optional<QString> refused;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) {
    *out << answer.name;
}

class Answers : public FakePortalTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, GiveTheFileOrNothingOrARefusal) {
    const AnswerCase& answer = GetParam();
    FakePortal portal(answer.portal);
    const Outcome outcome = Show(dial, owner);
    EXPECT_EQ(outcome.chosen, answer.chosen);
    EXPECT_EQ(outcome.refused, answer.refused);
    // One chooser: the portal's, asked for once; never Qt's beside it.
    EXPECT_EQ(portal.Lines(QStringLiteral("open")).size(), 1);
    EXPECT_EQ(qtDialogs.shown, 0);
}

QStringList Uris(std::initializer_list<const char*> uris) {
    QStringList options{QStringLiteral("--uris")};
    for (const char* uri : uris) {
        options << QString::fromUtf8(uri);
    }
    return options;
}
QStringList Raw(const char* signature, const char* values) {
    return {QStringLiteral("--raw"), QString::fromLatin1(signature), QString::fromLatin1(values)};
}

INSTANTIATE_TEST_SUITE_P(
    FakePortal, Answers,
    ::testing::Values(
        AnswerCase{"local", Uris({"file:///tmp/songs/a%20b.mid"}), "/tmp/songs/a b.mid", {}},
        AnswerCase{"localhost", Uris({"file://localhost/tmp/%C3%A9.mid"}), "/tmp/é.mid", {}},
        // A name that is not UTF-8 reaches the window with its own bytes.
        AnswerCase{"not_utf8",
                   Uris({"file:///tmp/caf%E9.mid"}),
                   brindal::file_names::NameFromBytes(QByteArray("/tmp/caf\xe9.mid")),
                   {}},
        AnswerCase{"cancelled", {QStringLiteral("--cancel")}, std::nullopt, {}},
        AnswerCase{"early_on_an_old_path",
                   Uris({"file:///tmp/a.mid"}) +
                       QStringList{QStringLiteral("--old-path"), QStringLiteral("--answer-first")},
                   "/tmp/a.mid",
                   {}},
        AnswerCase{"late",
                   Uris({"file:///tmp/a.mid"}) + QStringList{"--answer-delay", "4000"},
                   "/tmp/a.mid",
                   {}},
        AnswerCase{"nul_in_the_name", Uris({"file:///tmp/x.mid%00.txt"}), std::nullopt, kUnsafe},
        AnswerCase{"escaped_slash", Uris({"file:///tmp/a%2Fb.mid"}), std::nullopt, kUnsafe},
        AnswerCase{"other_host", Uris({"file://otherhost/tmp/a.mid"}), std::nullopt, kOnlyLocal},
        AnswerCase{"sftp", Uris({"sftp://host/a.mid"}), std::nullopt, kOnlyLocal},
        AnswerCase{"smb", Uris({"smb://host/share/a.mid"}), std::nullopt, kOnlyLocal},
        AnswerCase{"two_files", Uris({"file:///tmp/a.mid", "file:///tmp/b.mid"}), std::nullopt,
                   kOnlyLocal},
        AnswerCase{"no_uris", Raw("ua{sv}", "[0, {}]"), std::nullopt, kUnreadable},
        AnswerCase{"results_a_ss", Raw("ua{ss}", R"([0, {"uris": "file:///tmp/a.mid"}])"),
                   std::nullopt, kUnreadable},
        AnswerCase{"results_a_si", Raw("ua{si}", R"([0, {"uris": 1}])"), std::nullopt, kUnreadable},
        AnswerCase{"only_u", Raw("u", "[0]"), std::nullopt, kUnreadable},
        AnswerCase{"u_as", Raw("uas", R"([0, ["file:///tmp/a.mid"]])"), std::nullopt, kUnreadable},
        AnswerCase{"u_a_sas", Raw("ua{sas}", R"([0, {"uris": ["file:///tmp/a.mid"]}])"),
                   std::nullopt, kUnreadable},
        AnswerCase{"only_s", Raw("s", R"(["file:///tmp/a.mid"])"), std::nullopt, kUnreadable},
        AnswerCase{"unknown_response", Raw("ua{sv}", "[7, {}]"), std::nullopt, kUnreadable}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Answers that never come, or never count: the wait goes on until the window closes, which ends
// it at once and closes the portal's request.
class NoAnswer : public FakePortalTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(NoAnswer, EndsWhenTheWindowCloses) {
    FakePortal portal(GetParam().portal);
    bool closedWhileWaiting = false;
    portal.Once(QStringLiteral("reply"), [&] {
        closedWhileWaiting = owner.isVisible();
        owner.close();
    });
    const Outcome outcome = Show(dial, owner);
    EXPECT_TRUE(closedWhileWaiting);
    EXPECT_EQ(outcome.chosen, std::nullopt);
    EXPECT_EQ(outcome.refused, std::nullopt);
    EXPECT_TRUE(portal.WaitFor(QStringLiteral("close")));
    EXPECT_EQ(portal.Lines(QStringLiteral("close")),
              QStringList{QStringLiteral("close ") + portal.Request()});
    EXPECT_EQ(qtDialogs.shown, 0);
}

INSTANTIATE_TEST_SUITE_P(
    FakePortal, NoAnswer,
    ::testing::Values(AnswerCase{"none", {}, {}, {}},
                      AnswerCase{"on_another_path",
                                 Uris({"file:///tmp/a.mid"}) +
                                     QStringList{"--answer-path",
                                                 "/org/freedesktop/portal/desktop/request/x/y"},
                                 {},
                                 {}},
                      AnswerCase{"from_another_connection",
                                 Uris({"file:///tmp/a.mid"}) + QStringList{"--from-other"},
                                 {},
                                 {}},
                      AnswerCase{"early_on_an_old_path_under_another",
                                 Uris({"file:///tmp/a.mid"}) +
                                     QStringList{"--old-path", "--answer-first", "--answer-path",
                                                 "/org/freedesktop/portal/desktop/request/old/2"},
                                 {},
                                 {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(FakePortalTest, APortalThatEndsMidRequestEndsTheWait) {
    FakePortal portal({QStringLiteral("--die-after"), QStringLiteral("300")});
    const Outcome outcome = Show(dial, owner);
    EXPECT_EQ(outcome.chosen, std::nullopt);
    EXPECT_EQ(outcome.refused, std::nullopt);
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(qtDialogs.shown, 0);
}

// A portal that takes longer than the query's time to take the request is not used for that
// click: Qt's dialog shows instead, and the portal's request is closed, also once it comes.
TEST_F(FakePortalTest, AReplyTooLateGivesQtsDialogAndClosesTheRequest) {
    FakePortal portal(Uris({"file:///tmp/a.mid"}) + QStringList{"--reply-delay", "4500"});
    const Outcome outcome = Show(dial, owner);
    EXPECT_EQ(outcome.chosen, std::nullopt);
    EXPECT_EQ(qtDialogs.shown, 1);
    ASSERT_TRUE(portal.WaitFor(QStringLiteral("reply")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return portal.Lines(QStringLiteral("close")).size() == 2; }, 10000));
    EXPECT_EQ(portal.Lines(QStringLiteral("close")).last(),
              QStringLiteral("close ") + portal.Request());
}

TEST_F(FakePortalTest, ClosingTheWindowEndsTheWaitForTheReply) {
    FakePortal portal({QStringLiteral("--reply-delay"), QStringLiteral("30000")});
    portal.Once(QStringLiteral("open"), [&] { owner.close(); });
    const Outcome outcome = Show(dial, owner);
    EXPECT_EQ(outcome.chosen, std::nullopt);
    EXPECT_EQ(qtDialogs.shown, 0);
    EXPECT_TRUE(portal.WaitFor(QStringLiteral("close")));
}

TEST_F(FakePortalTest, ClosingTheWindowEndsTheQuestionWhetherAPortalRuns) {
    FakePortal portal({QStringLiteral("--get-delay"), QStringLiteral("30000")});
    portal.Once(QStringLiteral("get"), [&] { owner.close(); });
    const Outcome outcome = Show(dial, owner);
    EXPECT_EQ(outcome.chosen, std::nullopt);
    EXPECT_EQ(qtDialogs.shown, 0);
}

// A window closed before the dialog's waits begin, as when its close and the portal's answer come
// in the same turn of the event loop: no wait watches for the close, and every one must end at
// once rather than wait for a portal that never answers.
TEST_F(FakePortalTest, AWindowClosedBeforeTheWaitEndsItAtOnce) {
    FakePortal portal({});
    owner.close();
    bool stillWaiting = false;
    // Should the dialog wait after all, the portal's end ends it, and the test with it.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        stillWaiting = true;
        portal.End();
    });
    rescue.start(5000);
    const Outcome outcome = Show(dial, owner);
    EXPECT_FALSE(stillWaiting);
    EXPECT_EQ(outcome.chosen, std::nullopt);
    EXPECT_EQ(outcome.refused, std::nullopt);
    EXPECT_EQ(qtDialogs.shown, 0);
}

// Whether a portal runs is asked at the first click only, however slowly it answers, until its
// name changes hands.
TEST_F(FakePortalTest, ThePortalIsFoundOnce) {
    {
        FakePortal portal(
            {QStringLiteral("--get-delay"), QStringLiteral("1000"), QStringLiteral("--cancel")});
        Show(dial, owner);
        Show(dial, owner);
        EXPECT_EQ(portal.Lines(QStringLiteral("get")).size(), 1);
        EXPECT_EQ(portal.Lines(QStringLiteral("open")).size(), 2);
    }
    FakePortal next(Uris({"file:///tmp/a.mid"}));
    EXPECT_EQ(Show(dial, owner).chosen, "/tmp/a.mid");
    EXPECT_EQ(next.Lines(QStringLiteral("get")).size(), 1);
    EXPECT_EQ(qtDialogs.shown, 0);
}

// The request's one filter keeps the window's description and admits ".mid", ".midi" and ".kar"
// in any letter case, which the portal's globs, unlike Qt's patterns, do not do by themselves.
TEST_F(FakePortalTest, TheRequestOffersEveryMidiNameInAnyLetterCase) {
    FakePortal portal({QStringLiteral("--cancel")});
    Show(dial, owner);
    const QString midi = QString::fromUtf8(
        R"json(["Midi file (*.mid*)", [[0, "*.[mM][iI][dD]"], [0, "*.[mM][iI][dD][iI]"], )json"
        R"json([0, "*.[kK][aA][rR]"]]])json");
    EXPECT_EQ(portal.Lines(QStringLiteral("filters")),
              QStringList{QStringLiteral("filters [") + midi + QLatin1Char(']')});
    EXPECT_EQ(portal.Lines(QStringLiteral("current_filter")),
              QStringList{QStringLiteral("current_filter ") + midi});
}

// GNOME's Large Text as the portal's settings give it, and what the program makes of answers
// that are no text scale.
TEST(TextScale, IsTheDesktopsFactorOrNothing) {
    struct Case {
        const char*
            portal;  // the value the portal answers, as JSON; null: the setting is not found
        std::optional<double> scale;
    };
    for (const Case c : {Case{"1.25", 1.25}, Case{"0.8", 0.8}, Case{nullptr, std::nullopt},
                         Case{"40", std::nullopt}, Case{"\"large\"", std::nullopt}}) {
        SCOPED_TRACE(c.portal != nullptr ? c.portal : "not found");
        QStringList options;
        if (c.portal != nullptr) {
            options << QStringLiteral("--text-scale") << QString::fromUtf8(c.portal);
        }
        FakePortal portal(options);
        QObject context;
        std::optional<double> applied;
        AskTextScale(&context, [&applied](double scale) { applied = scale; });
        ASSERT_TRUE(portal.WaitFor(QStringLiteral("read")));
        // Long enough for the answer to have arrived and been taken.
        QTest::qWait(300);
        EXPECT_EQ(applied, c.scale);
    }
}

// The chooser is named its parent window: by its id on X11, by the handle that the compositor
// gives it on Wayland where it offers xdg-foreign, and not at all where it does not. Which of
// these the desktop the test runs on gives is in BRINDAL_EXPECTED_PARENT: x11, wayland or none.
TEST_F(FakePortalTest, TheChooserIsGivenItsParentWindow) {
    const QString expected = qEnvironmentVariable("BRINDAL_EXPECTED_PARENT", QStringLiteral("x11"));
    FakePortal portal({QStringLiteral("--cancel")});
    Show(dial, owner);
    const QString parent =
        portal.Lines(QStringLiteral("open")).value(0).section(QLatin1Char(' '), 2);
    if (expected == QLatin1String("x11")) {
        EXPECT_EQ(parent, QStringLiteral("parent=x11:") + QString::number(owner.winId(), 16));
    } else if (expected == QLatin1String("wayland")) {
        EXPECT_TRUE(parent.startsWith(QStringLiteral("parent=wayland:")) &&
                    parent.size() > QStringLiteral("parent=wayland:").size())
            << parent.toStdString();
    } else {
        EXPECT_EQ(parent, QStringLiteral("parent="));
    }
}

// The real window with the portal's chooser up.
class WindowWithPortal : public ::testing::Test {
  protected:
    WindowWithPortal() { window.Form_Load(); }
    QPushButton* Button(const char* name) {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    testing::FakeMediaService media;
    testing::FakeMessageBox messages;
    DesktopFileDialog dial;
    window::Quorvel window{media, dial, messages};
};

// While the chooser is up, "Exit" and the window manager's close end the program at once,
// closing the portal's request; another "Get file" shows no second chooser.
TEST_F(WindowWithPortal, ExitEndsTheProgramWhileTheChooserIsUp) {
    FakePortal portal({});
    portal.Once(QStringLiteral("reply"), [&] {
        QTest::mouseClick(Button("ResetIt"), Qt::LeftButton);
        QTest::mouseClick(Button("ExitUs"), Qt::LeftButton);
    });
    QTest::mouseClick(Button("ResetIt"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(portal.WaitFor(QStringLiteral("close")));
    EXPECT_EQ(portal.Lines(QStringLiteral("open")).size(), 1);
}

TEST_F(WindowWithPortal, TheWindowManagersCloseEndsTheProgramWhileTheChooserIsUp) {
    FakePortal portal({});
    portal.Once(QStringLiteral("reply"), [&] { window.windowHandle()->close(); });
    QTest::mouseClick(Button("ResetIt"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(portal.WaitFor(QStringLiteral("close")));
}

// A refused answer is explained, and the file chosen before stays chosen.
TEST_F(WindowWithPortal, ARemoteFileIsRefusedAndTheEarlierFileKept) {
    {
        FakePortal portal(Uris({"file:///tmp/a.mid"}));
        QTest::mouseClick(Button("ResetIt"), Qt::LeftButton);
    }
    ASSERT_EQ(window.CurrentFile(), "/tmp/a.mid");
    FakePortal remote(Uris({"sftp://host/b.mid"}));
    QTest::mouseClick(Button("ResetIt"), Qt::LeftButton);
    EXPECT_EQ(window.CurrentFile(), "/tmp/a.mid");
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].text, kOnlyLocal);
}

}  // namespace
}  // namespace brindal::portal

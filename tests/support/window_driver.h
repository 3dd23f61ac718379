#pragma once

// Drives the real window as a user would: clicks on its buttons, a file dialog that answers
// what the test tells it, message boxes answered at once, whatever media service the test plays
// through, and a folder of its own for the files the test writes.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <concepts>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "file_names/qt/paths.h"
#include "listing/line_table.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_doubles.h"
#include "window/quorvel.h"

namespace brindal::testing {

// The name a file dialog gives for `file`: the one the file system holds, byte for byte.
inline QString DialogName(const std::filesystem::path& file) {
    return file_names::NameFromPath(file);
}

// Owns the window and what it talks to; `Media` is made from the arguments given.
template <typename Media = FakeMediaService>
class WindowDriver {
  public:
    // The requirement keeps bounds given first from being taken for the media's arguments.
    template <typename... MediaArguments>
        requires std::constructible_from<Media, MediaArguments...>
    explicit WindowDriver(MediaArguments&&... arguments)
        : WindowDriver(listing::ListingBounds{}, std::forward<MediaArguments>(arguments)...) {}

    // A window whose listings hold no more than `bounds`.
    template <typename... MediaArguments>
        requires std::constructible_from<Media, MediaArguments...>
    explicit WindowDriver(listing::ListingBounds bounds, MediaArguments&&... arguments)
        : media(std::forward<MediaArguments>(arguments)...),
          window(media, dial, messages, nullptr, bounds) {
        window.Form_Load();
    }

    // A button by its name; a name the window does not have fails the test.
    QPushButton* Button(const char* name) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        if (button == nullptr) {
            throw std::logic_error(std::string("the window has no button ") + name);
        }
        return button;
    }
    QTimer* Timer() { return window.findChild<QTimer*>(QStringLiteral("playTimer")); }
    QListView* List() { return window.findChild<QListView*>(QStringLiteral("Lista")); }

    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    // "Get file", with the dialog answering `answer` (nothing: the user cancels).
    void GetFile(std::optional<QString> answer) {
        dial.answers.push_back(std::move(answer));
        Click("ResetIt");
    }
    void GetFile(const std::filesystem::path& file) { GetFile(DialogName(file)); }

    // "song.mid" in the driver's folder: a header and a text event ("Other info") for each of
    // `texts`, which the scan lists after its two header lines.
    std::filesystem::path WriteTexts(const std::vector<std::string>& texts) {
        Bytes bytes = Header(1, 2, 0x60);
        for (const std::string& text : texts) {
            Append(bytes, TextEvent(0x01, text));
        }
        return folder.Write("song.mid", bytes);
    }
    // Gets, plays and scans a file of `texts` as the user would, with three clicks.
    void ScanTexts(const std::vector<std::string>& texts) {
        GetFile(WriteTexts(texts));
        Click("FileGet");
        Click("FileScan");
    }

    // A row of the result list as it shows.
    QString Row(int row) { return List()->model()->index(row, 0).data().toString(); }
    QStringList ListItems() {
        QStringList items;
        for (int row = 0; row < List()->model()->rowCount(); ++row) {
            items << Row(row);
        }
        return items;
    }
    // The texts of the message boxes shown so far.
    QStringList MessageTexts() const {
        QStringList texts;
        for (const Message& message : messages.shown) {
            texts << message.text;
        }
        return texts;
    }
    // Why the last start failed, as "Midi file"'s tooltip says; empty after a start that worked,
    // when the tooltip says how to play again instead.
    QString PlayTooltip() {
        const QString tooltip = Button("FileGet")->toolTip();
        return tooltip == "Use Get file to choose a file to play again" ? QString() : tooltip;
    }

    // The switchable controls as "get scan stop timer": "Midi file", "Scan File", "Stop Play"
    // and the playback poll, each on (+) or off (-).
    std::string States() {
        const auto mark = [](bool on) { return on ? '+' : '-'; };
        return {mark(Button("FileGet")->isEnabled()), mark(Button("FileScan")->isEnabled()),
                mark(Button("StopIt")->isEnabled()), mark(Timer()->isActive())};
    }

    // Made in this order and gone in the reverse: the window last in, first out.
    TempFolder folder;
    Media media;
    FakeFileDialog dial;
    FakeMessageBox messages;
    window::Quorvel window;
};

}  // namespace brindal::testing

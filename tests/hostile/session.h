#pragma once

// Drives the real window as a user would, with a dialog that answers a path, a message box
// that is answered at once, and whatever media service the test gives it.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>

#include "playback/media_service.h"
#include "window/dialogs.h"
#include "window/paths.h"
#include "window/quorvel.h"

namespace brindal::hostile {

// Answers every showing with the same path.
class AnsweringDialog : public window::FileDialog {
  public:
    QString answer;
    std::optional<QString> ShowOpen(QWidget*, const window::FileFilter&) override { return answer; }
};

class RecordingMessages : public window::MessageBox {
  public:
    QStringList texts;
    void ShowMessage(QWidget*, const QString&, const QString& text) override { texts << text; }
};

class Session {
  public:
    explicit Session(playback::MediaService& media) : window_(media, dial_, messages_) {
        window_.Form_Load();
    }

    void GetFile(const std::filesystem::path& file) {
        // The dialog answers with the name the file system holds, as a real one would.
        dial_.answer = QFile::decodeName(QByteArray::fromStdString(file.native()));
        Click("ResetIt");
    }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    QPushButton* Button(const char* name) {
        return window_.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // "Midi file", "Scan File" and "Stop Play" as three marks, + for enabled.
    std::string States() {
        std::string marks;
        for (const char* name : {"FileGet", "FileScan", "StopIt"}) {
            marks += Button(name)->isEnabled() ? '+' : '-';
        }
        return marks;
    }
    bool TimerOn() { return window_.findChild<QTimer*>(QStringLiteral("playTimer"))->isActive(); }
    QString PlayTooltip() { return Button("FileGet")->toolTip(); }
    QStringList ListItems() {
        QStringList items;
        const QAbstractItemModel* model =
            window_.findChild<QListView*>(QStringLiteral("Lista"))->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            items << model->index(row, 0).data().toString();
        }
        return items;
    }
    QStringList& Messages() { return messages_.texts; }
    window::Quorvel& Window() { return window_; }

  private:
    AnsweringDialog dial_;
    RecordingMessages messages_;
    window::Quorvel window_;
};

// What a folder holds: for each entry its kind, size, permissions and modification time. Two
// equal snapshots mean nothing was written, created, removed or changed in between.
using Snapshot = std::map<std::string, std::tuple<int, std::uintmax_t, unsigned, std::int64_t>>;

inline Snapshot TakeSnapshot(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    Snapshot snapshot;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        std::uintmax_t size = 0;
        std::int64_t written = 0;
        if (fs::is_regular_file(status)) {
            std::error_code unreadable;
            size = fs::file_size(it->path(), unreadable);
            written = fs::last_write_time(it->path(), unreadable).time_since_epoch().count();
        }
        snapshot[it->path().string()] = {static_cast<int>(status.type()), size,
                                         static_cast<unsigned>(status.permissions()), written};
    }
    return snapshot;
}

}  // namespace brindal::hostile

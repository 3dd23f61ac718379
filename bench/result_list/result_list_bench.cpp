// Times how long 1,000,000 lines take to appear in the result list beside a bare QListView with
// uniform item sizes over a QStringListModel holding the same lines. "Appear" is from handing
// the lines to the model until the view has laid them out and painted. The result list then
// measures its rows for the sideways range between events; the time until it has measured
// them all is printed too. Runs offscreen unless a platform is named on the command line
// (-platform xcb). Then it times a list of one row of a very long text: how long the row takes
// to appear and to be measured, and how long its tooltip takes to show.
//
// usage: result_list_bench [-platform NAME] [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringList>
#include <QStringListModel>
#include <QToolTip>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "listing/line_table.h"
#include "window/result_list_model.h"
#include "window/result_list_view.h"

namespace listing = brindal::listing;

namespace {

constexpr int kLines = 1'000'000;
const QSize kListSize(361, 251);

// Distinct lines of the lengths a scan makes.
std::vector<std::string> SampleLines() {
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        lines.push_back("Other info: Track " + std::to_string(i) + "  ");
    }
    return lines;
}

void Show(QListView& view) {
    view.setUniformItemSizes(true);
    view.resize(kListSize);
    view.show();
    QApplication::processEvents();
}

// Notes the first paint of a widget after it is armed.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget& widget) { widget.installEventFilter(this); }
    void Arm() { painted_ = false; }
    bool Painted() const { return painted_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted_ = true;
        }
        return false;
    }

  private:
    bool painted_ = false;
};

// Milliseconds from handing over the lines until the view has laid them out and painted, as the
// event loop delivers it.
template <typename Hand>
double TimeToPaint(QListView& view, Hand hand) {
    PaintWatch watch(*view.viewport());
    QElapsedTimer timer;
    timer.start();
    watch.Arm();
    hand();
    while (!watch.Painted() || view.verticalScrollBar()->maximum() == 0) {
        QApplication::processEvents();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double BareStringList(const QStringList& lines) {
    QListView view;
    QStringListModel model;
    view.setModel(&model);
    Show(view);
    return TimeToPaint(view, [&] { model.setStringList(lines); });
}

struct ResultListTimes {
    double appear;
    double measured;
};

ResultListTimes ResultList(const listing::LineTable& table) {
    brindal::window::ResultListView view;
    brindal::window::ResultListModel model(table);
    view.setModel(&model);
    Show(view);
    QElapsedTimer sinceHanded;
    sinceHanded.start();
    const double appear = TimeToPaint(view, [&] { model.ShowAcceptedLines(); });
    while (!view.AllRowsMeasured()) {
        QApplication::processEvents();
    }
    return {appear, static_cast<double>(sinceHanded.nsecsElapsed()) / 1e6};
}

// A listing of the two header lines and one text of `length` bytes, as a scan lists it.
listing::LineTable LongRowTable(std::size_t length) {
    listing::LineTable table;
    table.SetTrue("File Format = 0  [Midi 0] ");
    table.SetTrue("Total Tracks =  0 ");
    table.SetTrue("Title: " + std::string(length, 'x') + "  ");
    return table;
}

struct LongRowTimes {
    double appear;    // the three rows laid out and painted
    double measured;  // and measured for the sideways range
    double tipText;   // the long row's tooltip asked for
    double tooltip;   // from the asking until it is shown
};

LongRowTimes LongRow(const listing::LineTable& table) {
    brindal::window::ResultListView view;
    brindal::window::ResultListModel model(table);
    view.setModel(&model);
    Show(view);
    PaintWatch watch(*view.viewport());
    QElapsedTimer timer;
    timer.start();
    watch.Arm();
    model.ShowAcceptedLines();
    while (!watch.Painted()) {
        QApplication::processEvents();
    }
    const double appear = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    while (!view.AllRowsMeasured()) {
        QApplication::processEvents();
    }
    const double measured = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const QString tip = model.index(2, 0).data(Qt::ToolTipRole).toString();
    const double tipText = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QToolTip::showText(view.mapToGlobal(QPoint(10, 10)), tip, &view);
    const double tooltip = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QToolTip::hideText();
    QApplication::processEvents();
    return {appear, measured, tipText, tooltip};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<char*> args(argv, argv + argc);
    const bool platformNamed = std::any_of(
        args.begin(), args.end(), [](const char* a) { return std::string(a) == "-platform"; });
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    if (!platformNamed) {
        args.insert(args.begin() + 1, {platform, offscreen});
    }
    int count = static_cast<int>(args.size());
    QApplication application(count, args.data());
    const int rounds = count > 1 ? std::max(1, std::atoi(args[1])) : 9;

    const std::vector<std::string> lines = SampleLines();
    listing::LineTable table;
    QStringList strings;
    strings.reserve(kLines);
    for (const std::string& line : lines) {
        table.SetTrue(line);
        strings << QString::fromStdString(line);
    }

    std::vector<double> bare;
    std::vector<double> ours;
    std::vector<double> measured;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(BareStringList(strings));
        const ResultListTimes times = ResultList(table);
        ours.push_back(times.appear);
        measured.push_back(times.measured);
    }
    const double bareMs = Median(bare);
    const double oursMs = Median(ours);
    std::printf("platform %s, %d lines, median of %d rounds\n",
                qPrintable(QGuiApplication::platformName()), kLines, rounds);
    std::printf("  bare QListView over QStringListModel: %8.2f ms\n", bareMs);
    std::printf("  result list over the line table:      %8.2f ms\n", oursMs);
    std::printf("  ratio: %.2f (the aim is at most 1.2)\n", oursMs / bareMs);
    std::printf("  result list, every row measured for the sideways range: %8.2f ms\n",
                Median(measured));

    // One very long text: the list showing and measuring it, and its tooltip.
    for (const std::size_t length :
         {std::size_t{1000}, std::size_t{100'000}, std::size_t{1'000'000}}) {
        const listing::LineTable longRow = LongRowTable(length);
        std::vector<LongRowTimes> times;
        for (int round = 0; round < std::min(rounds, 3); ++round) {
            times.push_back(LongRow(longRow));
        }
        const auto median = [&times](double LongRowTimes::* field) {
            std::vector<double> values;
            for (const LongRowTimes& t : times) {
                values.push_back(t.*field);
            }
            return Median(values);
        };
        std::printf(
            "a row of a %zu-byte text: appears %8.2f ms, measured %8.2f ms; its tooltip's "
            "text %8.2f ms, shown %8.2f ms\n",
            length, median(&LongRowTimes::appear), median(&LongRowTimes::measured),
            median(&LongRowTimes::tipText), median(&LongRowTimes::tooltip));
    }
    return 0;
}

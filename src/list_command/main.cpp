// brindal-list: lists what many MIDI files say about themselves, one record per file, in the
// order they were named, on every core.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>

#include <csignal>
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "collection/run.h"
#include "list_command/jobs.h"

namespace {

using brindal::collection::OutputForm;
using brindal::collection::RunOptions;
using brindal::collection::Shard;

// Distinct from the 0 and 1 of RunEnd, so a caller can tell a refused command line from a run that
// left files unlisted.
constexpr int kUsageError = 2;

// "K/N" with 1 <= K <= N.
std::optional<Shard> ParseShard(const std::string& text) {
    Shard shard;
    char slash = 0;
    char rest = 0;
    unsigned long long number = 0;
    unsigned long long count = 0;
    // Exactly three conversions must succeed: "2/8" fills number, slash and count, while "2/8x"
    // also fills `rest`, makes four and is refused. The range test keeps the count above 0, which
    // InShard needs for its modulo, and the number at 1 or more, from which it subtracts 1.
    if (std::sscanf(text.c_str(), "%llu%c%llu%c", &number, &slash, &count, &rest) != 3 ||
        slash != '/' || count == 0 || number == 0 || number > count) {
        return std::nullopt;
    }
    shard.number = number;
    shard.count = count;
    return shard;
}

// Writes to standard error, keeping standard output for records, and returns the status so that
// callers can report and leave in one statement.
int UsageError(const std::string& text) {
    std::cerr << "brindal-list: " << text << "\nRun brindal-list --help for the options.\n";
    return kUsageError;
}

// Declares the options, parses, checks what the parser cannot, and only then starts the run. The
// arguments are taken by value because they are reordered for the parser.
int ListCommand(std::vector<std::string> arguments) {
    CLI::App app{
        "Lists what MIDI files say about themselves: for each file its name, then the lines "
        "Brindal's window lists for it (format, tracks, texts, tempo, signatures). Folders are "
        "walked; their files named .mid, .midi or .kar are listed, in byte order of their names.",
        "brindal-list"};
    app.get_formatter()->column_width(24);
    RunOptions options;
    std::string from;
    std::string shard;
    bool null = false;
    bool json = false;
    bool raw = false;
    bool quiet = false;
    // Set before parsing, so that it stands unless -j overwrites it.
    options.jobs = brindal::list_command::UsableCores();
    // The parser keeps references to the variables given here and fills them in during parse, so
    // they must outlive that call.
    app.add_option("names", options.names, "Files to list and folders to walk");
    auto* fromOption = app.add_option(
        "--from", from, "Also list the files and folders named in FILE, one a line ('-': stdin)");
    fromOption->type_name("FILE");
    // Without --from there is no list whose separator could change, so -0 alone is a usage error.
    app.add_flag("-0,--null", null, "The names of --from end in NUL bytes, as find -print0 writes")
        ->needs(fromOption);
    auto* jsonFlag = app.add_flag("--json", json, "Write JSON Lines: one object per file");
    app.add_flag("--raw", raw, "Write each line's bytes, \\xHH for all but printable ASCII")
        ->excludes(jsonFlag);
    app.add_flag("--follow", options.follow, "Follow links to folders inside walked folders");
    app.add_option("-j,--jobs", options.jobs, "Files listed at once (default: the usable cores)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--shard", shard,
                   "List only shard K of N: the files whose name's FNV-1a hash modulo N is K-1")
        ->type_name("K/N");
    app.add_flag("-q,--quiet", quiet, "No progress line on a terminal");
    app.set_version_flag("--version", "brindal-list " BRINDAL_VERSION);
    try {
        // CLI11 takes arguments from the back of the vector, so they have to be reversed first;
        // otherwise an option's value would be met before its option.
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive here as exceptions: exit prints their text and returns
        // 0. The parser's various error codes are all folded into the one usage status.
        const int status = app.exit(error);
        return status == 0 ? 0 : kUsageError;
    }
    if (!shard.empty()) {
        const auto parsed = ParseShard(shard);
        if (!parsed) {
            return UsageError("--shard takes K/N with 1 <= K <= N, as 2/8, not '" + shard + "'");
        }
        options.shard = *parsed;
    }
    // An empty --from list is not caught here; only the absence of both sources is.
    if (options.names.empty() && from.empty()) {
        return UsageError("name the files or folders to list, or a list of them with --from");
    }
    std::FILE* list = nullptr;
    if (from == "-") {
        list = stdin;
    } else if (!from.empty()) {
        // Binary mode keeps the list's bytes as they are, with no line-end translation on Windows.
        list = std::fopen(from.c_str(), "rb");
        if (list == nullptr) {
            return UsageError("--from " + from + ": " + std::strerror(errno));
        }
    }
    options.from = list;
    options.separator = null ? '\0' : '\n';
    // The parser has already refused --json together with --raw, so the order of these tests hides
    // no conflict.
    options.form = json ? OutputForm::JsonLines : raw ? OutputForm::Raw : OutputForm::Text;
#ifdef _WIN32
    options.progress = !quiet && _isatty(2);
#else
    // Descriptor 2 is standard error, where the progress line goes; redirecting standard output
    // alone does not turn it off.
    options.progress = !quiet && ::isatty(2) == 1;
#endif
    // Descriptor 1 is standard output. The enumerators of RunEnd are the exit statuses themselves,
    // so the cast is the whole mapping.
    return static_cast<int>(brindal::collection::Run(options, 1));
}

}  // namespace

// The names as the system gave them: bytes on Linux, wide characters on Windows, which are
// carried as UTF-8 from here on.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // In text mode Windows would write each '\n' as two bytes and alter what is read from standard
    // input, which may be the list of names. This must come before any reading or writing.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // u8string yields char8_t units, which are copied one by one into a plain string without
        // changing their values.
        const auto text = std::filesystem::path(argv[i]).u8string();
        arguments.emplace_back(text.begin(), text.end());
    }
    return ListCommand(std::move(arguments));
}
#else
int main(int argc, char** argv) {
    // A closed output is seen as a failed write, which ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    // Starts after the program's own name, which the parser does not expect.
    return ListCommand({argv + 1, argv + argc});
}
#endif

/*
 * Turns a companion's argv into the caller's variables and one status. Tables for getopt_long are
 * built from the caller's flags and options, each result is matched back to its entry by letter,
 * and the arguments left over become the file names. getopt_long keeps its place in global
 * variables, which badOption reads to word a refusal, so it has to run before another getopt_long
 * call.
 */
#include "command/arguments.h"

#include "command/messages.h"
#include "command/quoting.h"

#include <algorithm>
#include <cstdio>
#include <getopt.h>
#include <string_view>
#include <vector>

namespace {

// What is wrong with the option getopt_long has just refused. Its own
// messages would show the argument raw, and an argument may be a name that
// a wildcard took from a shared folder, escapes and all.
std::string badOption(const std::vector<option>& options, char** argv) {
    const char* given = argv[optind - 1];
    auto known = std::find_if(options.begin(), options.end(), [](const option& o) {
        return optopt != 0 && o.name != nullptr && o.val == optopt;
    });
    if (known != options.end()) {
        return std::string("option ") + quotedName(given) +
               (known->has_arg == no_argument ? " takes no argument" : " needs an argument");
    }
    if (optopt != 0) {
        return "invalid option -- " + quotedName(std::string(1, static_cast<char>(optopt)));
    }
    std::string_view name(given);
    // Cuts "--" and any "=value": in "--out=x" the '=' is at 5, so 3 characters remain, "out".
    // Without '=', npos - 2 is still huge and substr stops at the end.
    name = name.substr(2, name.find('=') - 2);
    auto matches = std::count_if(options.begin(), options.end(), [name](const option& o) {
        return o.name != nullptr && std::string_view(o.name).starts_with(name);
    });
    return (matches > 1 ? "ambiguous option " : "unrecognized option ") + quotedName(given);
}

} // namespace

int readCommandLine(int argc, char** argv, const CommandLine& line, std::string& file) {
    // The program's own flags come first, as in its usage, then the two that
    // every command has.
    std::vector<option> options;
    // A ':' after a letter tells getopt_long that it takes an argument: flag f and option o give
    // "fo:hV".
    std::string letters;
    for (const CommandFlag& flag : line.flags) {
        options.push_back({flag.name, no_argument, nullptr, flag.letter});
        letters += flag.letter;
    }
    for (const CommandOption& option : line.options) {
        options.push_back({option.name, required_argument, nullptr, option.letter});
        letters += option.letter;
        letters += ':';
    }
    options.push_back({"help", no_argument, nullptr, 'h'});
    options.push_back({"version", no_argument, nullptr, 'V'});
    // getopt_long is given no count, so this zero entry is what ends the table.
    options.push_back({nullptr, 0, nullptr, 0});
    letters += "hV";
    opterr = 0;
    for (int got;
         (got = getopt_long(argc, argv, letters.c_str(), options.data(), nullptr)) != -1;) {
        if (got == 'h') {
            writeText(stdout, line.usage);
            return statusClean;
        }
        if (got == 'V') {
            writeText(stdout, versionText());
            return statusClean;
        }
        auto option = std::find_if(line.options.begin(), line.options.end(),
                                   [got](const CommandOption& o) { return o.letter == got; });
        if (option != line.options.end()) {
            *option->value = optarg;
            *option->given = true;
            continue;
        }
        auto flag = std::find_if(line.flags.begin(), line.flags.end(),
                                 [got](const CommandFlag& f) { return f.letter == got; });
        // getopt_long answers '?' for what it refuses, and that matches neither list.
        if (flag == line.flags.end()) {
            printUsageError(badOption(options, argv));
            return statusFailed;
        }
        *flag->given = true;
    }
    if (line.files != nullptr) {
        line.files->assign(argv + optind, argv + argc);
        if (line.files->empty()) {
            printUsageError(std::string("no ") + line.filesName + " named");
            return statusFailed;
        }
        file = line.files->front();
        return statusGoOn;
    }
    // With argv "prog a b", argc is 3 and optind 1, so two names are left and "b" is the one
    // reported.
    if (argc - optind > 1) {
        printUsageError(std::string("only one FILE can be ") + line.fileVerb + ", not also " +
                        quotedName(argv[optind + 1]));
        return statusFailed;
    }
    file = optind < argc ? argv[optind] : line.defaultFile;
    return statusGoOn;
}

#include "packaged_files.h"

#include "run_program.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

std::vector<std::string> packagedFiles(const std::string& packages, const std::string& folder) {
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    // Each name on its own line; the words are the caller's package names,
    // which need no quoting.
    const RunResult listed = runInDirectory("/", "dpkg -L " + packages);
    std::vector<std::string> files;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        std::error_code error;
        if (line.starts_with(prefix) && std::filesystem::is_regular_file(line, error)) {
            files.push_back(line);
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

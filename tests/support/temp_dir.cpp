/*
 * Gives a test a directory of its own, and small helpers to read, write and list files. ScratchDir
 * moves the whole process there, so relative names passed to the helpers mean files inside it
 * until the destructor goes back. Files are opened in binary mode, so CR LF and other bytes pass
 * unchanged.
 */
#include "temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

// A name no other test has taken: create_directory is the test, since it
// fails for a name that exists. Only std::filesystem, so that the tests of
// every platform's build work in scratch directories alike.
ScratchDir::ScratchDir() : previous_(std::filesystem::current_path().string()) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("quipz-test-" + std::to_string(random()));
        // False means that the directory exists already, so the loop draws another name; other
        // failures throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            std::filesystem::current_path(path_);
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be made");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Leaves the directory before removing it, since some systems refuse to remove a current
    // directory. The error codes keep the destructor from throwing.
    std::filesystem::current_path(previous_, ignored);
    // remove_all must list and change the directory, so the owner's rights are put back in case a
    // test took them away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

void writeFile(const std::string& name, const std::string& text) {
    writeFile(name, bytesOf(text));
}

Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    // Stream buffer iterators take every byte, where formatted reading would skip white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& name) {
    Bytes bytes = readFile(name);
    return std::string(bytes.begin(), bytes.end());
}

bool fileExists(const std::string& name) {
    return std::filesystem::exists(name);
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives names in no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

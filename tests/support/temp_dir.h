// Test support: a scratch directory that a test works in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Creates a fresh directory under the system's temporary folder, makes it the
/// current directory, and on destruction goes back and removes it.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text);
void writeFile(const std::string& name, const Bytes& bytes);
void writeFile(const std::string& name, const std::string& text);
/// The bytes of `name`; throws if it cannot be read, missing too.
Bytes readFile(const std::string& name);
/// The bytes of `name` as text; throws as readFile does.
std::string readText(const std::string& name);
bool fileExists(const std::string& name);

/// The names in `folder`, hidden ones too, sorted.
std::vector<std::string> entries(const std::string& folder = ".");

// Test support: the files a Debian package installed, as dpkg lists them.
#pragma once

#include <string>
#include <vector>

/// The files under `folder` that the installed Debian packages `packages`
/// (names separated by spaces) put there, as `dpkg -L` lists them: regular
/// files, or links to one, sorted. Other packages' files in the same folder
/// are not among them, so that a test reads the same files on any machine
/// that has these packages. Empty if dpkg knows none of them.
std::vector<std::string> packagedFiles(const std::string& packages, const std::string& folder);

// The view's manual page and the READMEs against the table of formats: the
// formats --to names, the entries of FORMATS and the formats --no-sauce
// speaks of, the README's table of boards and the Windows README's list are
// the table's, in its order, so that a format added to the table and left
// out of a document (or the other way round) fails here.

#include "export/display_export.h"
#include "export/readme.h"
#include "export/view_manual_page.h"
#include "export/windows_readme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> pageLines(std::string_view page) {
    std::vector<std::string> lines;
    while (!page.empty()) {
        std::size_t end = page.find('\n');
        lines.emplace_back(page.substr(0, end));
        page = end == page.npos ? std::string_view() : page.substr(end + 1);
    }
    return lines;
}

// The word a ".B" or ".BR" line sets in bold, as the reader sees it, or "".
std::string boldWord(const std::string& line) {
    std::string_view rest;
    if (line.starts_with(".B ")) {
        rest = std::string_view(line).substr(3);
    } else if (line.starts_with(".BR ")) {
        rest = std::string_view(line).substr(4);
    } else {
        return "";
    }
    std::string word(rest.substr(0, rest.find(' ')));
    for (std::size_t at; (at = word.find("\\-")) != word.npos;) {
        word.replace(at, 2, "-");
    }
    return word;
}

// The bold words of the lines after the first that starts with `from`, up
// to the first after it that starts with `to`.
std::vector<std::string> boldWordsBetween(const std::vector<std::string>& lines,
                                          std::string_view from, std::string_view to) {
    std::vector<std::string> words;
    auto at = std::find_if(lines.begin(), lines.end(),
                           [from](const std::string& line) { return line.starts_with(from); });
    EXPECT_NE(at, lines.end()) << from;
    for (++at; at < lines.end() && !at->starts_with(to); ++at) {
        if (std::string word = boldWord(*at); !word.empty()) {
            words.push_back(word);
        }
    }
    return words;
}

// What the page lacks or has too many of: the names of `wanted` missing
// from `listed`, and the names of `listed` that `wanted` does not have.
std::string difference(const std::vector<std::string>& listed,
                       const std::vector<std::string>& wanted) {
    std::string text;
    for (const std::string& name : wanted) {
        if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
            text += " add " + name + ";";
        }
    }
    for (const std::string& name : listed) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
            text += " take out " + name + ";";
        }
    }
    return text.empty() ? " put them in the table's order" : text;
}

std::vector<std::string> formatNames() {
    std::vector<std::string> names;
    for (const ExportFormat& format : exportFormats()) {
        names.push_back(format.name);
    }
    return names;
}

TEST(ManualPage, ListsTheFormatsOfTheTable) {
    std::vector<std::string> names = formatNames();
    std::vector<std::string> withSauce;
    for (const ExportFormat& format : exportFormats()) {
        if (format.sauceFileType != 0) {
            withSauce.push_back(format.name);
        }
    }
    std::vector<std::string> lines = pageLines(viewManualPage);

    std::vector<std::string> to =
        boldWordsBetween(lines, "instead of showing it:", "(in any letter case");
    EXPECT_EQ(to, names) << "docs/quipz-view.1, OPTIONS, --to: a \".BR NAME ,\" line (\".B NAME\" "
                            "for the last two) for each format of the table:"
                         << difference(to, names);
    std::vector<std::string> sauce =
        boldWordsBetween(lines, ".BR \\-s \", \" \\-\\-no\\-sauce", ".TP");
    EXPECT_EQ(sauce, withSauce) << "docs/quipz-view.1, OPTIONS, --no-sauce: the formats with a "
                                   "SAUCE record:"
                                << difference(sauce, withSauce);

    // Each entry of FORMATS is a .TP, its format's name in bold on the line
    // after it.
    std::vector<std::string> entries;
    auto section = std::find(lines.begin(), lines.end(), ".SH FORMATS");
    ASSERT_NE(section, lines.end());
    for (auto at = section + 1; at + 1 < lines.end() && !at->starts_with(".S"); ++at) {
        if (*at == ".TP") {
            entries.push_back(boldWord(at[1]));
        }
    }
    EXPECT_EQ(entries, names) << "docs/quipz-view.1, FORMATS: a \".TP\" entry, \".B NAME\" and "
                                 "what the format is, for each format of the table:"
                              << difference(entries, names);
}

TEST(Readme, ListsTheFormatsOfTheTable) {
    std::vector<std::string> names = formatNames();

    // README.md: a row of the table of boards for each format, its name the
    // row's --to, in backquotes; the row of the bulletin itself has none.
    std::vector<std::string> rows;
    std::vector<std::string> lines = pageLines(readme);
    auto table = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("| The board reads | `--to` |");
    });
    ASSERT_NE(table, lines.end());
    for (auto at = table + 2; at < lines.end() && at->starts_with("| "); ++at) {
        // The cells are split at " | ", which a cell's own "\|" is not.
        std::size_t start = at->find(" | ") + 3;
        std::string cell = at->substr(start, at->find(" | ", start) - start);
        if (cell.starts_with('`') && cell.ends_with('`')) {
            rows.push_back(cell.substr(1, cell.size() - 2));
        }
    }
    EXPECT_EQ(rows, names) << "README.md, the table of boards: a row for each format of the "
                              "table, its --to in backquotes:"
                           << difference(rows, names);

    // The Windows README: "The formats are ansi, ..., utf8 and html (".
    std::string text;
    for (const std::string& line : pageLines(windowsReadme)) {
        text += line + " ";
    }
    std::size_t from = text.find("formats are ");
    ASSERT_NE(from, text.npos);
    from += std::string_view("formats are ").size();
    std::string list = text.substr(from, text.find(" (", from) - from);
    std::vector<std::string> listed;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t comma = std::min(list.find(", ", at), list.find(" and ", at));
        listed.push_back(list.substr(at, comma - at));
        at = comma == list.npos ? list.size() + 1
                                : comma + (list.compare(comma, 2, ", ") == 0 ? 2 : 5);
    }
    EXPECT_EQ(listed, names) << "packaging/windows/README.TXT.in, \"The formats are ...\": each "
                                "format of the table, the last after \"and\":"
                             << difference(listed, names);
}

} // namespace

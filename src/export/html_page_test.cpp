/*
 * Exports small display files held in memory as HTML and compares the markup that comes back. The
 * page helper runs the exporter with a fixed date, and gridOf cuts the screen's cells out of its
 * result, so that the cell tests do not depend on the markup around them.
 */
#include "export/display_export.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

std::string page(const std::string& file, bool fragment = true) {
    ExportSettings settings{{2027, 1, 2}, fragment};
    std::vector<std::uint8_t> out =
        exportDisplayFile({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()},
                          *exportFormatNamed("html"), settings)
            .bytes;
    return {out.begin(), out.end()};
}

std::string gridOf(const std::string& page) {
    // The '>' is looked for from "<pre" on, which skips the tag's attributes; the newline after
    // the tag stays in the result.
    std::size_t start = page.find('>', page.find("<pre")) + 1;
    return page.substr(start, page.find("</pre>") - start);
}

TEST(HtmlPage, TheTextCannotBeMarkup) {
    // An unescaped "</pre>" from the input would also end gridOf's cut early.
    EXPECT_EQ(gridOf(page("<b>&\"'\x01\x7F</pre>")),
              "\n<span class=\"f7 b0\">&lt;b&gt;&amp;&quot;&#39;\u263A\u2302&lt;/pre&gt;</span>\n");
}

// The screen as the view leaves it: cleared, coloured, wrapped and
// scrolled, no trace of a pause; its rows down to the lowest that shows
// anything, and each row's end that looks as the screen's black left out.
TEST(HtmlPage, TheCellsOfTheLastScreen) {
    struct Case {
        std::string file;
        std::string grid;
    };
    // Attribute 9E gives f14 b1 k: E is the foreground, and the high digit 9 is background 1 plus
    // the blink bit. The s suffix keeps the two NULs in the string.
    const Case cases[] = {
        {"gone@CLS@  @1E@ab@9E@c@PAUSE@\r\n\r\n@40@" + std::string(80, ' ') + "@0F@\0\0"s,
         "\n<span class=\"f7 b0\">  </span><span class=\"f14 b1\">ab</span>"
         "<span class=\"f14 b1 k\">c</span>\n\n<span class=\"f0 b4\">" +
             std::string(80, ' ') + "</span>\n"},
        {std::string(81, 'x'), "\n<span class=\"f7 b0\">" + std::string(80, 'x') +
                                   "</span>\n<span class=\"f7 b0\">x</span>\n"},
        {"", "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridOf(page(c.file)), c.grid) << c.file;
    }
    std::string tall;
    for (char row = 'a'; row <= 'z'; ++row) {
        tall += std::string(1, row) + "\r\n";
    }
    // The 26 line ends need 27 rows, so a screen of 25 has lost a and b.
    EXPECT_EQ(gridOf(page(tall)).substr(0, 30), "\n<span class=\"f7 b0\">c</span>\n");
}

TEST(HtmlPage, AWholePageOrItsElement) {
    std::string whole = page("x", false);
    // Searching backwards from position 0 can match only at the start.
    EXPECT_EQ(
        whole.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0),
        0u);
    EXPECT_NE(whole.find("<title>The quip of the day</title>"), std::string::npos);
    EXPECT_NE(whole.find("<time datetime=\"2027-01-02\">2 January 2027</time>"), std::string::npos);
    std::string fragment = page("x");
    EXPECT_EQ(fragment.rfind("<div class=\"quipz-bulletin\">\n<style>\n", 0), 0u);
    EXPECT_EQ(fragment.substr(fragment.size() - 7), "</div>\n");
    EXPECT_EQ(fragment.find("<title>"), std::string::npos);
}

} // namespace

// The day's 50 as the manual page describes them: the order a seed draws,
// the day numbers, the first position and the day's file. The figures
// pinned here were worked out from the manual page's words apart from this
// code (FNV-1a, the SplitMix64 finalizer, 50 × D), so that a change of the
// order, which would reshuffle every board's quips on upgrade, fails here.
#include "collection/day_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// The twelve quips "Why A?" / "Because A." to "Why L?" / "Because L.".
std::vector<Quip> lettered() {
    std::vector<Quip> quips;
    for (char letter = 'A'; letter <= 'L'; ++letter) {
        quips.push_back(
            {std::string("Why ") + letter + "?", std::string("Because ") + letter + "."});
    }
    return quips;
}

// The day's file of lettered quips, one letter for each of its quips.
std::string fileOfLetters(const std::string& letters) {
    std::string file;
    for (char letter : letters) {
        file += std::string("Why ") + letter + "?\r\nBecause " + letter + ".\r\n";
    }
    return file;
}

std::int64_t dayOf(const char* date) {
    std::int64_t day = 0;
    EXPECT_TRUE(parseDate(date, day)) << date;
    return day;
}

TEST(DayOrderTest, TheKeyIsTheDocumentedHash) {
    struct Case {
        std::string_view seed;
        Quip quip;
        std::uint64_t key;
    };
    const Case cases[] = {
        {"quipz", {"Why A?", "Because A."}, 0x4a591db514083c73u},
        {"our board", {"Why L?", "Because L."}, 0xe1202bb622b8091cu},
        // Nothing but the separators: the NUL after the seed, CR LF between the lines.
        {"", {"", ""}, 0xace049f11b381c52u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orderKey(c.seed, c.quip), c.key) << c.seed << ": " << c.quip.setup;
    }
}

TEST(DayOrderTest, EachSeedDrawsItsDocumentedOrderWhateverTheOrderRead) {
    struct Case {
        std::string_view seed;
        const char* letters; ///< the quips in the order drawn
    };
    const Case cases[] = {
        {"quipz", "IAFLHDJBKGCE"},
        {"our board", "GACDBHJFEKLI"},
    };
    std::vector<Quip> quips = lettered();
    std::vector<Quip> reversed(quips.rbegin(), quips.rend());
    for (const Case& c : cases) {
        for (const std::vector<Quip>* read : {&quips, &reversed}) {
            std::string drawn;
            for (std::size_t index : drawOrder(*read, c.seed)) {
                drawn += (*read)[index].setup[4];
            }
            EXPECT_EQ(drawn, c.letters) << c.seed;
        }
    }
}

TEST(DayOrderTest, DatesAreDaysFromTheEpoch) {
    struct Case {
        const char* date;
        std::int64_t day;
    };
    const Case cases[] = {
        {"1970-01-01", 0},       {"1969-12-31", -1},      {"1970-03-01", 59},
        {"2000-02-29", 11016},   {"2000-03-01", 11017},   {"2027-01-05", 20823},
        {"2100-03-01", 47541},   {"0000-01-01", -719528}, {"0001-01-01", -719162},
        {"9999-12-31", 2932896},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayOf(c.date), c.day) << c.date;
    }
    for (const char* bad :
         {"2027-02-29", "1900-02-29", "2027-13-01", "2027-00-10", "2027-04-31", "2027-01-00",
          "2027-1-05", "2027/01/05", "2027-01-055", "2027-01-0x", " 2027-01-5", "+027-01-05", ""}) {
        std::int64_t day = 7;
        EXPECT_FALSE(parseDate(bad, day)) << bad;
    }
}

TEST(DayOrderTest, TheFirstPositionIsFiftyTimesTheDay) {
    struct Case {
        std::int64_t day;
        std::size_t count;
        std::size_t position;
    };
    const Case cases[] = {
        {0, 12, 0}, {1, 12, 2},   {20823, 12, 6}, {-1, 12, 10},
        {-1, 7, 6}, {1, 100, 50}, {2, 100, 0},    {3, 101, 49},
        {1, 1, 0},  {1, 49, 1},   {-20, 1000, 0}, {2932896, 1237, 924},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstPosition(c.day, c.count), c.position) << c.day << " of " << c.count;
    }
}

// The whole file for a date and a seed, pinned byte for byte.
TEST(DayOrderTest, TheDaysFileIsTheDocumentedOne) {
    struct Case {
        std::string_view seed;
        const char* date;
        const char* letters; ///< its 50 quips
    };
    const Case cases[] = {
        {"quipz", "2027-01-05", "JBKGCEIAFLHDJBKGCEIAFLHDJBKGCEIAFLHDJBKGCEIAFLHDJB"},
        {"quipz", "1969-12-31", "CEIAFLHDJBKGCEIAFLHDJBKGCEIAFLHDJBKGCEIAFLHDJBKGCE"},
        {"quipz", "2000-02-29", "IAFLHDJBKGCEIAFLHDJBKGCEIAFLHDJBKGCEIAFLHDJBKGCEIA"},
        {"our board", "2027-01-05", "JFEKLIGACDBHJFEKLIGACDBHJFEKLIGACDBHJFEKLIGACDBHJF"},
    };
    std::vector<Quip> quips = lettered();
    for (const Case& c : cases) {
        EXPECT_EQ(dayFile(quips, drawOrder(quips, c.seed), dayOf(c.date)), fileOfLetters(c.letters))
            << c.seed << ", " << c.date;
    }
}

// The setups of a day's file, one for each of its quips.
std::vector<std::string> setupsOf(const std::string& file) {
    std::vector<std::string> setups;
    for (std::size_t at = 0, line = 0; at < file.size(); ++line) {
        std::size_t end = file.find("\r\n", at);
        if (line % 2 == 0) {
            setups.push_back(file.substr(at, end - at));
        }
        at = end + 2;
    }
    return setups;
}

// Of Q quips, any ⌊Q/50⌋ consecutive days show no quip twice (so with 100
// or more, two days in a row share none), and any ⌈Q/50⌉ show every one.
TEST(DayOrderTest, ConsecutiveDaysShareNoQuipUntilEveryOneHasShown) {
    for (std::size_t count : {100u, 101u, 149u, 150u, 151u, 999u, 1000u, 1237u}) {
        std::vector<Quip> quips;
        for (std::size_t i = 0; i < count; ++i) {
            quips.push_back({"Setup " + std::to_string(i), "Punch " + std::to_string(i)});
        }
        std::vector<std::size_t> order = drawOrder(quips, defaultSeed);
        std::size_t lasting = count / quipsPerDay;
        std::size_t covering = (count + quipsPerDay - 1) / quipsPerDay;
        for (std::int64_t first : {std::int64_t{-3}, std::int64_t{0}, std::int64_t{17},
                                   std::int64_t{20823}, std::int64_t{2932890}}) {
            std::vector<std::string> shown;
            for (std::size_t d = 0; d < covering; ++d) {
                std::vector<std::string> day =
                    setupsOf(dayFile(quips, order, first + static_cast<std::int64_t>(d)));
                ASSERT_EQ(day.size(), quipsPerDay);
                shown.insert(shown.end(), day.begin(), day.end());
            }
            std::vector<std::string> lastingDays(
                shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(lasting * quipsPerDay));
            EXPECT_EQ(std::set<std::string>(lastingDays.begin(), lastingDays.end()).size(),
                      lastingDays.size())
                << count << " quips from day " << first << ": one shown twice in " << lasting
                << " days";
            EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), count)
                << count << " quips from day " << first << ": not every one in " << covering
                << " days";
        }
    }
}

// Fewer quips than a day's 50 repeat, each at least once.
TEST(DayOrderTest, AFewQuipsRepeatInTheDaysFile) {
    for (std::size_t count : {1u, 2u, 12u, 49u}) {
        std::vector<Quip> quips = lettered();
        quips.resize(std::min<std::size_t>(count, quips.size()));
        for (std::size_t i = quips.size(); i < count; ++i) {
            quips.push_back({"Setup " + std::to_string(i), "Punch " + std::to_string(i)});
        }
        std::vector<std::string> day = setupsOf(dayFile(quips, drawOrder(quips, "x"), 5));
        EXPECT_EQ(day.size(), quipsPerDay) << count;
        EXPECT_EQ(std::set<std::string>(day.begin(), day.end()).size(), count) << count;
    }
}

} // namespace

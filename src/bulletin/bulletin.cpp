/*
 * Builds the bulletin's 23 lines at compile time as one table of fixed bytes with a slot for the
 * setup and one for the punch line. Writing and reading both walk that table: writeBulletin puts
 * the pair into the slots, and readBulletinQuip matches a file against the same bytes and hands
 * back what stands in the slots. A changed entry therefore changes what is written and what is
 * recognised together. makeBulletin runs the whole job: choose the pair, write, then close both
 * files, with an I/O check tied to a site after the create, after each line and after each close.
 */
#include "bulletin/bulletin.h"

#include "runtime/check_io.h"

#include <algorithm>

namespace {

// Fixed bytes are put together at compile time, so the table below reads as
// the lines of the file and the program carries them ready to write.
template <std::size_t... N> consteval auto join(const std::array<std::uint8_t, N>&... parts) {
    // The trailing 0 gives the sum a value when there are no parts.
    std::array<std::uint8_t, (N + ... + 0)> joined{};
    // The comma fold runs left to right, so each part lands where the one before it ended.
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), joined.begin() + static_cast<std::ptrdiff_t>(at)),
      at += N),
     ...);
    return joined;
}

template <std::size_t N> consteval std::array<std::uint8_t, N> repeat(std::uint8_t byte) {
    std::array<std::uint8_t, N> bytes{};
    bytes.fill(byte);
    return bytes;
}

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t doubleLine = 0xCD; // ═

// The art is drawn with stand-ins that read at a glance: '#' full block,
// 'm' lower half, 'w' upper half, '[' left half, ']' right half.
template <std::size_t N> consteval std::array<std::uint8_t, N - 1> artRow(const char (&row)[N]) {
    std::array<std::uint8_t, N - 1> bytes{};
    // N counts the literal's terminating null, which must not reach the file, so the loop stops
    // one short.
    for (std::size_t i = 0; i + 1 < N; ++i) {
        switch (row[i]) {
        case '#':
            bytes[i] = 0xDB;
            break;
        case 'm':
            bytes[i] = 0xDC;
            break;
        case '[':
            bytes[i] = 0xDD;
            break;
        case ']':
            bytes[i] = 0xDE;
            break;
        case 'w':
            bytes[i] = 0xDF;
            break;
        default:
            bytes[i] = blank;
            break;
        }
    }
    return bytes;
}

constexpr auto art1 = artRow(" mm######mm   ###    ###  ####  ########m   ##########");
constexpr auto art2 = artRow("###w    w###  ###    ###   ##   ###   w###        m##w");
constexpr auto art3 = artRow("###      ###  ###    ###   ##   ###    ###       ###  ");
constexpr auto art4 = artRow("###      ###  ###    ###   ##   ###   m###      ###   ");
constexpr auto art5 = artRow("###      ###  ###    ###   ##   ########w      ###    ");
constexpr auto art6 = artRow("###      ###  ###    ###   ##   ###           ###     ");
constexpr auto art7 = artRow("###  w#m ###  ###    ###   ##   ###          ###      ");
constexpr auto art8 = artRow("###   w#m###  ###    ###   ##   ###         ###       ");
constexpr auto art9 = artRow("w###mmmm###w  w###mm###w   ##   ###        ###mmmmmmmm");
constexpr auto art10 = artRow("  wwwwwww##m    wwwwww    ####  ###        ###########");
constexpr auto art11 = artRow("           wwwwwwwwwwwwwwwwwwwwwwwwww");
// A stroke dropped or added while editing the art fails here. The last row is shorter because its
// right side is not padded with blanks.
static_assert(art1.size() == 54 && art2.size() == 54 && art3.size() == 54 && art4.size() == 54 &&
              art5.size() == 54 && art6.size() == 54 && art7.size() == 54 && art8.size() == 54 &&
              art9.size() == 54 && art10.size() == 54 && art11.size() == 37);

constexpr auto credit = cp437("Served fresh by QUIPZ: a new quip for our callers every day ");
static_assert(credit.size() == 60, "the credit field is exactly 60 characters");

constexpr auto cyanLead = cp437(" @0B@");
constexpr auto greyLead = cp437(" @07@");
constexpr auto blueLead = cp437(" @09@");
constexpr auto redLead = cp437(" @0C@");
constexpr auto blankRow = repeat<70>(blank);

constexpr auto line1 = cp437("@CLS@@07@ ");
// The box rows differ in bytes but not in columns: 79, 83 and 75 bytes hold two, three and one
// colour codes of 4 bytes, which leaves 71 columns in each. Recount both when a code is added.
constexpr auto line14 =
    join(cyanLead, repeat<7>(blank), cp437("@07@\xC9"), repeat<60>(doubleLine), cp437("\xBB "));
constexpr auto line15 =
    join(greyLead, repeat<7>(blank), cp437("\xBA@09@"), credit, cp437("@07@\xBA "));
constexpr auto line16 =
    join(greyLead, repeat<7>(blank), cp437("\xC8"), repeat<60>(doubleLine), cp437("\xBC "));
constexpr auto greyBlank = join(greyLead, blankRow);
constexpr auto redBlank = join(redLead, blankRow);
constexpr auto setupLead = join(cyanLead, repeat<9>(blank));
constexpr auto punchLead = join(blueLead, repeat<9>(blank));
constexpr auto quipTail = repeat<50>(blank);
constexpr auto line23 = cp437(" @PAUSE@@07@");
// A blank, a colour code (which takes no column) and nine blanks.
static_assert(setupLead.size() - cp437("@0B@").size() == quipColumn - 1 &&
              punchLead.size() == setupLead.size());
// For line14 the sum is 5 + 7 + 5 + 60 + 2 = 79; for a quip line it is 14 + 50 = 64 bytes around
// the quip.
static_assert(line14.size() == 79 && line15.size() == 83 && line16.size() == 75 &&
              greyBlank.size() == 75 && setupLead.size() + quipTail.size() == 64);

constexpr std::span<const std::uint8_t> none{};

constexpr BulletinLine fixed(std::span<const std::uint8_t> bytes) {
    return {bytes, QuipSlot::none, none};
}

// A row of the title art behind its colour code.
constexpr BulletinLine titleLine(std::span<const std::uint8_t> art) {
    // The art goes in the part after the slot, so the rows share one lead; with no quip between
    // them the two parts are written back to back.
    return {cyanLead, QuipSlot::none, art};
}

} // namespace

// Sized by their entries: a row or a line left out fails to compile against
// the sizes the header declares.
const std::array<std::span<const std::uint8_t>, titleArtRows> titleArt =
    std::to_array<std::span<const std::uint8_t>>({
        art1,
        art2,
        art3,
        art4,
        art5,
        art6,
        art7,
        art8,
        art9,
        art10,
        art11,
    });

// The order here is the order in the file. The entries only point at the constants above, so
// whatever is put in must have static storage.
const std::array<BulletinLine, bulletinLineCount> bulletinLines = std::to_array<BulletinLine>({
    fixed(line1),
    fixed(none),
    titleLine(art1),
    titleLine(art2),
    titleLine(art3),
    titleLine(art4),
    titleLine(art5),
    titleLine(art6),
    titleLine(art7),
    titleLine(art8),
    titleLine(art9),
    titleLine(art10),
    titleLine(art11),
    fixed(line14),
    fixed(line15),
    fixed(line16),
    fixed(greyBlank),
    {setupLead, QuipSlot::setup, quipTail},
    {punchLead, QuipSlot::punch, quipTail},
    fixed(greyBlank),
    fixed(redBlank),
    fixed(greyBlank),
    fixed(line23),
});

namespace {

std::span<const std::uint8_t> quipLine(const QuipPair& pair, QuipSlot slot) {
    switch (slot) {
    case QuipSlot::setup:
        return pair.setup.view();
    case QuipSlot::punch:
        return pair.punch.view();
    case QuipSlot::none:
        break;
    }
    // This is the empty span declared above, not the slot of the same name; writing it adds
    // nothing to a fixed line.
    return none;
}

} // namespace

void writeBulletin(LineFile& bulletinFile, const QuipPair& pair) {
    createForWriting(bulletinFile);
    checkIo(Site::bulletinCreate);
    for (const BulletinLine& line : bulletinLines) {
        writeText(bulletinFile, line.before);
        writeText(bulletinFile, quipLine(pair, line.slot));
        writeText(bulletinFile, line.after);
        endLine(bulletinFile);
        // One check covers the four calls above, so a failure in any of them is reported as the
        // same site. The file is left open for the caller to close.
        checkIo(Site::bulletinLine);
    }
}

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> start) {
    // The size test has to come first, since std::equal reads as many bytes as the start has,
    // whatever bytes holds.
    return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

bool endsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> end) {
    return bytes.size() >= end.size() &&
           std::equal(end.begin(), end.end(),
                      bytes.end() - static_cast<std::ptrdiff_t>(end.size()));
}

} // namespace

// The spans given back point into the caller's file bytes and last only as long as they do. On
// false, quip may already be partly filled: a mismatch after the setup line leaves the setup set.
bool readBulletinQuip(std::span<const std::uint8_t> file, BulletinQuip& quip) {
    static constexpr std::uint8_t lineEnd[] = {0x0D, 0x0A};
    for (const BulletinLine& line : bulletinLines) {
        auto end = std::search(file.begin(), file.end(), std::begin(lineEnd), std::end(lineEnd));
        if (end == file.end()) {
            return false;
        }
        std::span<const std::uint8_t> bytes(file.begin(), end);
        // A match means two bytes are there, so stepping over CR LF stays within the file.
        file = std::span<const std::uint8_t>(end + 2, file.end());
        // Without the length test the lead and the tail could match the same blanks. A setup line
        // of its colour lead and 58 blanks has 63 bytes and passes both comparisons, but 14 + 50 =
        // 64 are needed; the subtraction below would then wrap around.
        if (bytes.size() < line.before.size() + line.after.size() ||
            !startsWith(bytes, line.before) || !endsWith(bytes, line.after)) {
            return false;
        }
        // The tail is cut by its length, not by trimming blanks, so blanks that end the quip
        // itself are kept.
        std::span<const std::uint8_t> middle = bytes.subspan(
            line.before.size(), bytes.size() - line.before.size() - line.after.size());
        // A fixed line must match exactly: a 75-byte blank row with one more blank leaves a middle
        // of one byte and is refused.
        if (line.slot == QuipSlot::none && !middle.empty()) {
            return false;
        }
        if (line.slot == QuipSlot::setup) {
            quip.setup = middle;
        } else if (line.slot == QuipSlot::punch) {
            quip.punch = middle;
        }
    }
    // Anything behind the last line's CR LF, even a single byte, makes the file not a bulletin.
    return file.empty();
}

void makeBulletin(LineFile& quipFile, LineFile& bulletinFile) {
    // The pair is read in full before the bulletin is begun, so a run that
    // fails while reading leaves yesterday's bulletin as it was.
    QuipPair pair = selectQuipPair(quipFile);
    writeBulletin(bulletinFile, pair);

    // The quip file is closed and checked first, so a failure there ends the run before the
    // bulletin is closed. Each close has its own check, which keeps the reported site right.
    close(quipFile);
    checkIo(Site::quipClose);
    close(bulletinFile);
    checkIo(Site::bulletinClose);
}

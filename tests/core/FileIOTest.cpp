// Saving over a file that someone else is reading, as happens when the game client, a virus scanner or
// the tool's own background load has it open while the operator saves.
#include "core/FileIO.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

using namespace orvane;

namespace {

std::string readRest(std::ifstream& in) {
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kBefore(100000, 'o');
const std::string kAfter(50000, 'n');

// Which of the two contents the bytes are, so that a failure reads "old" or "new" and not 100,000 bytes.
std::string contents(const std::optional<std::string>& bytes) {
    if (!bytes) return "unreadable";
    if (*bytes == kBefore) return "old";
    if (*bytes == kAfter) return "new";
    return "a mix of " + std::to_string(bytes->size()) + " bytes";
}

} // namespace

// A reader that lets go soon: the save goes through (Windows cannot replace a file while it is open,
// so the save waits for the reader), and the reader gets the old bytes whole.
TEST(FileIO, SavingOverAFileThatIsReadForAMoment) {
    test::TempDir dir;
    const auto file = dir / "itemtype.dat";
    ASSERT_TRUE(writeFileAtomically(file, kBefore));

    std::promise<void> opened;
    std::string readerGot;
    std::thread reader([&] {
        std::ifstream in(file, std::ios::binary);
        opened.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        readerGot = readRest(in);
    });
    opened.get_future().wait();
    const bool saved = writeFileAtomically(file, kAfter);
    reader.join();

    EXPECT_TRUE(saved);
    EXPECT_EQ(contents(readerGot), "old");
    EXPECT_EQ(contents(readWholeFile(file)), "new");
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"itemtype.dat"});
}

// A reader that keeps the file open all along: Linux replaces the file under it, Windows cannot. Either
// way the reader gets the old bytes whole, the answer tells which file is in place, and no temporary
// file stays behind.
TEST(FileIO, SavingOverAFileThatStaysOpen) {
    test::TempDir dir;
    const auto file = dir / "itemtype.dat";
    ASSERT_TRUE(writeFileAtomically(file, kBefore));

    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);
    std::string head(1000, '\0');
    reader.read(head.data(), static_cast<std::streamsize>(head.size()));
    const bool saved = writeFileAtomically(file, kAfter);
    EXPECT_EQ(contents(head + readRest(reader)), "old");
    EXPECT_EQ(contents(readWholeFile(file)), saved ? "new" : "old");
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"itemtype.dat"});

    reader.close();
    EXPECT_TRUE(writeFileAtomically(file, kAfter));
    EXPECT_EQ(contents(readWholeFile(file)), "new");
}

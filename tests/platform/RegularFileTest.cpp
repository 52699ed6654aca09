// Files named by outside input are opened only when they are regular files
// within the size limit of their kind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/RegularFile.h"
#include "support/TestFolder.h"

namespace {

TEST(RegularFile, ReadsARegularFileWithinItsLimit) {
    pvtest::TestFolder folder;
    // The text is two lines of 8 bytes each, 16 in all, so a limit of 16 shows that a file exactly
    // as long as its limit is still read.
    const std::string path = folder.write("corners.fil", "200 400\n400 700\n");
    std::string bytes;
    // Starts at a refusal so that the check for None shows that a successful read sets the reason
    // too.
    pv::FileRefusal why = pv::FileRefusal::CannotOpen;
    ASSERT_TRUE(pv::readRegularFile(path, 16, bytes, &why));
    EXPECT_EQ(bytes, "200 400\n400 700\n");
    EXPECT_EQ(why, pv::FileRefusal::None);
}

TEST(RegularFile, RefusesWhatIsNotAFileOfItsSize) {
    pvtest::TestFolder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::uint64_t limit;
        pv::FileRefusal why;
    };
    // The big file has 17 bytes against a limit of 16, one more than the limit allows.
    const Case cases[] = {
        {"/dev/zero", pv::MaxParameterBytes, pv::FileRefusal::NotRegular},
        {fifo, pv::MaxParameterBytes, pv::FileRefusal::NotRegular},  // must not wait for a writer
        {folder.path(), pv::MaxParameterBytes, pv::FileRefusal::NotRegular},
        {folder.write("big.fil", std::string(17, '1')), 16, pv::FileRefusal::TooLarge},
        {folder.file("missing.fil"), pv::MaxParameterBytes, pv::FileRefusal::CannotOpen},
    };
    for (const Case& c : cases) {
        // Both results start out wrong for a refusal: the string must come back empty, with
        // nothing left of its old text, and the reason must change from None.
        std::string bytes = "left over";
        pv::FileRefusal why = pv::FileRefusal::None;
        EXPECT_FALSE(pv::readRegularFile(c.path, c.limit, bytes, &why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_TRUE(bytes.empty()) << c.path;
        EXPECT_EQ(pv::openRegularFile(c.path, c.limit), nullptr) << c.path;
    }
    EXPECT_NE(pv::refusalMessage(pv::FileRefusal::NotRegular, "/dev/zero", 1024).find("/dev/zero"),
              std::string::npos);
    // The limit is given in bytes and shown in KB: 16 << 20 is 16777216, and divided by 1024 that
    // is 16384.
    EXPECT_NE(pv::refusalMessage(pv::FileRefusal::TooLarge, "x.PV", 16u << 20).find("16384 KB"), std::string::npos);
}

}  // namespace

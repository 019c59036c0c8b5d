/*
 * Checks the packaging icons by reading their binary headers directly. Little- and big-endian
 * readers pull fields out of file bytes held in a std::string, png_header reads size and colour
 * type from the PNG IHDR chunk, and ico_images splits a Windows icon group through its directory.
 * The tests compare these against the sizes the manifest and window icons need. They also check
 * that the 16-pixel icon bitmap matches the raw RGBA window icon pixel for pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "manifest/context.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

// VANTREL_SOURCE_DIR is a compile-time definition naming the source tree, so the tests read the
// checked-in files.
const fs::path source = VANTREL_SOURCE_DIR;

std::uint32_t le16(const std::string& b, std::size_t at) {
    // Each byte goes through uint8_t first so a char above 127 is not sign-extended; e.g. bytes
    // 0x10 0x27 give 0x2710 = 10000.
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}
// Two 16-bit halves with the low half first, as little-endian order requires.
std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    // Shifts in one byte at a time with the most significant first, as PNG and ICNS store
    // integers.
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

struct PngHeader {
    std::uint32_t width, height;
    int bit_depth, colour_type;
};
PngHeader png_header(const std::string& png) {
    // The eight-byte signature is followed by the first chunk's length, so its type IHDR starts at
    // offset 12 and width, height, bit depth and colour type sit at 16, 20, 24 and 25. EXPECT is
    // used because an ASSERT cannot return from a function that returns a value.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    return {be32(png, 16), be32(png, 20), static_cast<std::uint8_t>(png[24]), static_cast<std::uint8_t>(png[25])};
}

struct IcoImage {
    std::uint32_t size;
    bool png;
    std::string data;
};
// An ICO file starts with reserved 0, type 1 and a 16-bit image count at offset 4. Each 16-byte
// directory entry from offset 6 holds the width byte first, the data size at +8 and the data
// offset at +12.
std::vector<IcoImage> ico_images(const std::string& ico) {
    std::vector<IcoImage> images;
    EXPECT_EQ(le16(ico, 0), 0u);
    EXPECT_EQ(le16(ico, 2), 1u);
    for (std::uint32_t i = 0; i < le16(ico, 4); ++i) {
        std::size_t entry = 6 + 16 * i;
        std::uint32_t side = static_cast<std::uint8_t>(ico[entry]);
        std::string data = ico.substr(le32(ico, entry + 12), le32(ico, entry + 8));
        // A width byte of 0 stands for 256 in the ICO format. Images whose data begins with the
        // PNG signature are stored as PNG, and the rest as bitmaps.
        images.push_back({side == 0 ? 256 : side, data.starts_with("\x89PNG"), data});
    }
    return images;
}

}  // namespace

// Every icon path listed in the manifest must exist under src/manifest. Each PNG must be square at
// its named size with colour type 6, and the @2x file is 256 pixels.
TEST(Icons, PackagingIconsExistInTheirFormats) {
    auto config = app_config();
    ASSERT_TRUE(config);
    for (const std::string& icon : config->bundle.icons)
        EXPECT_TRUE(fs::is_regular_file(source / "src/manifest" / icon)) << icon;

    const fs::path icons = source / "src/manifest/icons";
    struct Case {
        const char* file;
        std::uint32_t side;
    };
    for (const Case& c : std::vector<Case>{{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}}) {
        PngHeader h = png_header(test::read_file(icons / c.file));
        EXPECT_EQ(h.width, c.side) << c.file;
        EXPECT_EQ(h.height, c.side) << c.file;
        EXPECT_EQ(h.colour_type, 6) << c.file << ": RGBA";
    }
    // The page's logo is held to 128 pixels, 8-bit RGBA as well.
    PngHeader logo = png_header(test::read_file(source / "web/public/logo.png"));
    EXPECT_EQ(logo.width, 128u);
    EXPECT_EQ(logo.height, 128u);
    EXPECT_EQ(logo.bit_depth, 8);
    EXPECT_EQ(logo.colour_type, 6);

    std::string icns = test::read_file(icons / "icon.icns");
    EXPECT_EQ(icns.substr(0, 4), "icns");
    // An ICNS file starts with its magic and a big-endian length covering the whole file, so the
    // stored length must equal the bytes read.
    EXPECT_EQ(be32(icns, 4), icns.size());
    EXPECT_NE(icns.find("ic07"), std::string::npos);
}

TEST(Icons, WindowsIconGroupHoldsBitmapsAndAPngAndSharesTheWindowIconPixels) {
    auto images = ico_images(test::read_file(source / "src/manifest/icons/icon.ico"));
    // Four images in the order 16, 32, 48 and 256, where only the 256-pixel one may be PNG.
    ASSERT_EQ(images.size(), 4u);
    const std::uint32_t sides[] = {16, 32, 48, 256};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i].size, sides[i]);
        EXPECT_EQ(images[i].png, sides[i] == 256) << sides[i];
        if (!images[i].png) {
            // Offset 14 of a bitmap's info header holds its bits per pixel; 32 gives every pixel
            // the four bytes the comparison below indexes.
            EXPECT_EQ(le16(images[i].data, 14), 32u) << sides[i] << ": 32-bit bitmap";
        }
    }

    // The 16-pixel bitmap (BGRA rows from the bottom) against the window
    // icon of the Windows build (RGBA rows from the top).
    const std::string& bmp = images[0].data;
    // The first four bytes of the info header give its own size, and the 32-bit pixels follow it
    // directly, so that size is also the offset of the first pixel.
    const std::size_t pixels = le32(bmp, 0);  // header size
    std::string rgba = test::read_file(source / "src/manifest/icons/window-icon-16.rgba");
    ASSERT_EQ(rgba.size(), 16u * 16 * 4);
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 16; ++x) {
            // Bitmap row 0 is the bottom, so row y of the RGBA image is bitmap row 15 - y. For
            // example, y = 0 and x = 3 compare bitmap pixel 243 (byte pixels + 972) with RGBA
            // bytes 12 to 15.
            std::size_t from = pixels + ((15 - y) * 16 + x) * 4, to = (y * 16 + x) * 4;
            // Red and blue swap places between BGRA and RGBA, while green and alpha keep theirs.
            // ASSERT stops at the first differing pixel, so one bad icon does not flood the log.
            ASSERT_EQ(bmp[from + 2], rgba[to]) << x << "," << y;
            ASSERT_EQ(bmp[from + 1], rgba[to + 1]) << x << "," << y;
            ASSERT_EQ(bmp[from + 0], rgba[to + 2]) << x << "," << y;
            ASSERT_EQ(bmp[from + 3], rgba[to + 3]) << x << "," << y;
        }
    // The 32-pixel window icon is only checked for size: 32 × 32 pixels of four bytes each.
    EXPECT_EQ(test::read_file(source / "src/manifest/icons/window-icon-32.rgba").size(), 32u * 32 * 4);
}

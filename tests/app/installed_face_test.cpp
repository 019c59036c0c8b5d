#include "shell_gtk/installed_face.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace vantrel::shell::gtk;

namespace {

// The families of the first "font-family:" declaration in `css`, unquoted.
std::vector<std::string> first_font_stack(const std::string& css) {
    std::smatch declaration;
    if (!std::regex_search(css, declaration, std::regex(R"(font-family:\s*([^;!]+))"))) return {};
    std::vector<std::string> families;
    std::istringstream items(declaration[1].str());
    std::string item;
    while (std::getline(items, item, ',')) {
        item = std::regex_replace(item, std::regex(R"(^\s*['"]?|['"]?\s*$)"), "");
        families.push_back(item);
    }
    return families;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The Linux shell puts one face of the page's own stack first, and the
// application's installation brings it: fontconfig finds it under its own
// name or as Liberation Sans (fonts-liberation2), not as a fallback.
TEST(InstalledFace, IsAFaceOfThePagesStackThatIsInstalled) {
    const std::vector<std::string> page = first_font_stack(read_text(VANTREL_SOURCE_DIR "/web/src/app.css"));
    const std::vector<std::string> shell = first_font_stack(std::string(installed_face_style_sheet()));
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(shell.empty());
    const std::string face = shell.front();
    EXPECT_NE(std::find(page.begin(), page.end(), face), page.end()) << face << " is not in the page's stack";
    EXPECT_EQ(shell.back(), page.back()) << "the generic family stays the page's";

    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    const std::string found = reinterpret_cast<const char*>(family);
    EXPECT_TRUE(found == face || found == "Liberation Sans") << face << " is drawn as " << found;
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

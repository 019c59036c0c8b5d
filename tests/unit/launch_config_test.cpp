/*
 * Checks the JSON form of a launch configuration: write_launch_config emits every field as a keyed
 * object in one fixed order, and read_launch_config takes that object, or an array of the same
 * values in that order, back into an equal LaunchConfig or an error text. Inputs start from the
 * written defaults with single keys changed or dropped, so each case differs from a readable
 * document in one place. The refusal cases pin exact texts, including which fault is named when
 * several are present and how numbers of any size are shown.
 */
#include "launch/launch_config.hpp"

#include <gtest/gtest.h>

#include "commands/record_answers.hpp"
#include "json/json_text.hpp"
#include "launch/launch_config_json.hpp"
#include "support/printers.hpp"

using namespace vantrel;

namespace {

// Parsed from the writer's own output, so tests built on it follow the real key set instead of a
// list kept by hand.
Json defaults_json() { return Json::parse(write_launch_config(default_launch_config())); }

// Changes are applied before removals, so a key named in both ends up absent; assigning a key that
// is no field adds it, which is how the ignored-key cases are made.
Json with(std::initializer_list<std::pair<const char*, Json>> changes,
          std::initializer_list<const char*> removed = {}) {
    Json value = defaults_json();
    for (const auto& [key, v] : changes) value[key] = v;
    for (const char* key : removed) value.erase(key);
    return value;
}

// Every field is set away from its default, with values the writer must escape or keep exactly:
// quotes and spaces, a backslash path, an empty volume mode, a repeated profile, an env entry with
// an empty key and a newline in its value, non-ASCII UTF-8, and an empty cacheDirs against the
// default node_modules.
LaunchConfig rich_config() {
    LaunchConfig c;
    c.agent = "claude";
    c.agent_args = "--model \"big one\"";
    c.yolo = true;
    c.memory = "8g";
    c.cpus = "50%";
    c.gpu = "nvidia";
    c.embed_docker = true;
    c.bind = "0.0.0.0";
    c.ports = {{"8080", "8080"}, {"3000", "80"}};
    c.volumes = {{"./data", "/data", "rw"}, {"C:\\x", "/x", ""}};
    c.profiles = {"web", "web"};
    c.host_agents_config = "no";
    c.git_auth = c.yolo_config = c.verbose = c.skip_sandbox_warning = true;
    c.apt_packages = "curl jq";
    c.brew_packages = "fd";
    c.snap_packages = "\xC3\xA9t\xC3\xA9";
    c.env = {{"EDITOR", "vim", true}, {"", "x\n\"y\"", false}};
    c.langs = {"python", "go"};
    c.skip_build = c.no_cache_volumes = true;
    c.cache_dirs = "";
    c.init_script = "init.sh";
    // 2^32 - 1, the largest logKeep the reader accepts; one more is refused in the error cases
    // below.
    c.log_keep = 4294967295u;
    return c;
}

}  // namespace

// The literal fixes key names, their order and every default, so moving a field in LaunchConfig
// changes this text first.
TEST(LaunchConfigJson, WritesEveryKeyInFieldOrderAndReadsItBack) {
    EXPECT_EQ(write_launch_config(default_launch_config()),
              R"({"agent":"bash","agentArgs":"","yolo":false,"memory":"auto","cpus":"auto","gpu":"off",)"
              R"("embedDocker":false,"bind":"127.0.0.1","ports":[],"volumes":[],"profiles":[],)"
              R"("hostAgentsConfig":"ro","gitAuth":false,"yoloConfig":false,"verbose":false,)"
              R"("skipSandboxWarning":false,"aptPackages":"","brewPackages":"","snapPackages":"","env":[],)"
              R"("langs":[],"skipBuild":false,"noCacheVolumes":false,"cacheDirs":"node_modules","initScript":"",)"
              R"("logKeep":10})");
    EXPECT_EQ(*read_launch_config(defaults_json()), default_launch_config());

    LaunchConfig rich = rich_config();
    std::string text = write_launch_config(rich);
    // Lists of records are written as arrays of keyed objects; the fragment search checks that the
    // quotes and the newline in the env value come out escaped.
    EXPECT_NE(text.find(R"("ports":[{"host":"8080","container":"8080"},{"host":"3000","container":"80"}])"),
              std::string::npos);
    EXPECT_NE(
        text.find(
            R"("env":[{"key":"EDITOR","value":"vim","hidden":true},{"key":"","value":"x\n\"y\"","hidden":false}])"),
        std::string::npos);
    EXPECT_NE(text.find(R"("volumes":[{"source":"./data","dest":"/data","mode":"rw"})"), std::string::npos);
    // Reading the rich text back gives an equal config, so no escaped value is altered on the way.
    EXPECT_EQ(*read_launch_config(Json::parse(text)), rich);
}

TEST(LaunchConfigJson, OptionalFieldsAndIgnoredKeys) {
    // langs may be absent and reads as empty, unlike logKeep, whose absence is an error in the
    // cases below.
    auto no_langs = read_launch_config(with({}, {"langs"}));
    ASSERT_TRUE(no_langs.ok()) << no_langs.error();
    EXPECT_TRUE(no_langs->langs.empty());

    // One env list mixes the accepted shapes: an object with an extra key, a two-value array whose
    // hidden flag reads as false, and a three-value array. A top-level key that is no field,
    // holding null, is skipped.
    auto env = read_launch_config(
        with({{"env", Json::parse(R"([{"key":"A","value":"1","extra":null},["B","2"],["C","3",true]])")},
              {"extra", nullptr}}));
    ASSERT_TRUE(env.ok()) << env.error();
    EXPECT_EQ(env->env, (std::vector<EnvVar>{{"A", "1", false}, {"B", "2", false}, {"C", "3", true}}));

    // Whichever integer type the Json holds, from 0 up to 4294967295, the value reaches log_keep
    // unchanged.
    for (Json n : {Json(0), Json(4294967295u), Json(static_cast<std::int64_t>(7))}) {
        auto c = read_launch_config(with({{"logKeep", n}}));
        ASSERT_TRUE(c.ok()) << c.error();
        EXPECT_EQ(c->log_keep, n.get<std::uint64_t>());
    }

    // The array form: all 26 values in field order.
    Json array = Json::array();
    // Iterating the parsed object in written order yields the values alone; each is reparsed into
    // Json, the type the reader takes.
    for (const auto& item : OrderedJson::parse(write_launch_config(rich_config())))
        array.push_back(Json::parse(item.dump()));
    ASSERT_EQ(array.size(), 26u);
    EXPECT_EQ(*read_launch_config(array), rich_config());
}

TEST(LaunchConfigJson, RefusesWrongValuesWithTheReaderTexts) {
    Json full_array = Json::array();
    for (const auto& item : OrderedJson::parse(write_launch_config(default_launch_config())))
        full_array.push_back(Json::parse(item.dump()));
    Json short_array = full_array;
    // Dropping the last value (logKeep) gives 25 values and adding one gives 27, the two sides of
    // the length check.
    short_array.erase(short_array.size() - 1);
    Json long_array = full_array;
    long_array.push_back(1);

    struct Case {
        Json value;
        std::string error;
    };
    // An empty object names agent, the first field. A present key with a wrong value is named
    // before a missing one: with agent removed and gpu set to 5, the type error on gpu wins. For
    // records in array form, too few values name the expected count while too many say only that
    // fewer were expected, as in the top-level 25 and 27 cases.
    const Case cases[] = {
        {Json::object(), "missing field `agent`"},
        {with({}, {"logKeep"}), "missing field `logKeep`"},
        {with({{"langs", nullptr}}), "invalid type: null, expected a sequence"},
        {with({{"gpu", 5}}, {"agent"}), "invalid type: integer `5`, expected a string"},
        // Keys are visited in byte order: cpus before memory, aptPackages before verbose.
        {with({{"memory", 1}, {"cpus", true}}), "invalid type: boolean `true`, expected a string"},
        {with({{"verbose", "x"}, {"aptPackages", Json::array()}}), "invalid type: sequence, expected a string"},
        {with({{"yolo", "true"}}), "invalid type: string \"true\", expected a boolean"},
        {with({{"logKeep", 4294967296u}}), "invalid value: integer `4294967296`, expected u32"},
        {with({{"logKeep", -5}}), "invalid value: integer `-5`, expected u32"},
        {with({{"logKeep", 10.0}}), "invalid type: floating point `10.0`, expected u32"},
        {with({{"logKeep", "10"}}), "invalid type: string \"10\", expected u32"},
        {with({{"profiles", Json::parse("[1]")}}), "invalid type: integer `1`, expected a string"},
        {with({{"ports", Json::object()}}), "invalid type: map, expected a sequence"},
        {with({{"ports", Json::parse("[5]")}}), "invalid type: integer `5`, expected struct PortMapping"},
        {with({{"ports", Json::parse(R"([{"host":"1"}])")}}), "missing field `container`"},
        {with({{"ports", Json::parse(R"([["1"]])")}}), "invalid length 1, expected struct PortMapping with 2 elements"},
        {with({{"ports", Json::parse(R"([["1","2","3"]])")}}), "invalid length 3, expected fewer elements in array"},
        {with({{"volumes", Json::parse(R"([["a","b"]])")}}),
         "invalid length 2, expected struct VolumeMapping with 3 elements"},
        {with({{"volumes", Json::parse(R"([null])")}}), "invalid type: null, expected struct VolumeMapping"},
        {with({{"env", Json::parse(R"([["A"]])")}}), "invalid length 1, expected struct EnvVar with 3 elements"},
        {with({{"env", Json::parse(R"([["A","1",true,4]])")}}), "invalid length 4, expected fewer elements in array"},
        {with({{"env", Json::parse(R"([{"key":"A","value":"1","hidden":null}])")}}),
         "invalid type: null, expected a boolean"},
        {with({{"env", Json::parse(R"([{"value":1}])")}}), "invalid type: integer `1`, expected a string"},
        {Json("x"), "invalid type: string \"x\", expected struct LaunchConfig"},
        {Json(nullptr), "invalid type: null, expected struct LaunchConfig"},
        {short_array, "invalid length 25, expected struct LaunchConfig with 26 elements"},
        {long_array, "invalid length 27, expected fewer elements in array"},
        {Json::array(), "invalid length 0, expected struct LaunchConfig with 26 elements"},
    };
    // Every case must fail with its exact text; the dumped input marks which case broke.
    for (const auto& c : cases) {
        auto result = read_launch_config(c.value);
        ASSERT_FALSE(result.ok()) << c.value.dump();
        EXPECT_EQ(result.error(), c.error) << c.value.dump();
    }
}

// Numbers as the page or a file may write them, read from text: an integer
// out of range is an invalid value however large, a float a wrong type
// however large, and the JSON library's own texts never show.
TEST(LaunchConfigJson, NumberErrorsReadTheSameAtEveryMagnitude) {
    // A 400-digit integer, far past any 64-bit type.
    const std::string digits400 = "1" + std::string(399, '0');
    const std::string out_of_range = "invalid value: integer `";
    struct Case {
        std::string log_keep;  // as written in the text
        std::string error;     // empty: read
    };
    // -0 reads as 0, and 4294967296 is the first integer refused. Past 2^64 or below -2^63 a
    // number is still named as an integer and printed in full. Written with a point or an exponent
    // it is a floating point type error at any size: 1e2 shows as 100.0 and 1e-999 as 0.0, while
    // 1e999 keeps its written form.
    for (const Case& c : std::vector<Case>{
             {"0", ""},
             {"-0", ""},
             {"4294967295", ""},
             {"4294967296", out_of_range + "4294967296`, expected u32"},
             {"18446744073709551615", out_of_range + "18446744073709551615`, expected u32"},
             {"18446744073709551616", out_of_range + "18446744073709551616`, expected u32"},
             {digits400, out_of_range + digits400 + "`, expected u32"},
             {"-5", out_of_range + "-5`, expected u32"},
             {"-9223372036854775809", out_of_range + "-9223372036854775809`, expected u32"},
             {"-" + digits400, out_of_range + "-" + digits400 + "`, expected u32"},
             {"10.0", "invalid type: floating point `10.0`, expected u32"},
             {"1e2", "invalid type: floating point `100.0`, expected u32"},
             {"1e999", "invalid type: floating point `1e999`, expected u32"},
             {"-1e999", "invalid type: floating point `-1e999`, expected u32"},
             {"1e-999", "invalid type: floating point `0.0`, expected u32"},
         }) {
        // Only 30 characters, so the 400-digit cases do not flood the trace.
        SCOPED_TRACE(c.log_keep.substr(0, 30));
        std::string text = write_launch_config(default_launch_config());
        // logKeep is written last with its default 10, so the last ":10}" is its value and the
        // closing brace; the colon and brace are put back around the new number.
        text.replace(text.rfind(":10}"), 4, ":" + c.log_keep + "}");
        // The text goes through parse_json_value, which must take every one of these numbers, and
        // the errors must show them as written.
        auto value = parse_json_value(text);
        ASSERT_TRUE(value.ok()) << value.error();
        auto config = read_launch_config(*value);
        if (c.error.empty()) {
            EXPECT_TRUE(config.ok()) << config.error();
        } else {
            ASSERT_FALSE(config.ok());
            EXPECT_EQ(config.error(), c.error);
        }
    }
    // Every other field, and the element records, name such numbers alike;
    // a key that is no field is skipped whatever number it holds.
    std::string text = write_launch_config(default_launch_config());
    // Inserted right after the opening brace, an unknown key holds a float past the double range
    // and a negative 400-digit integer; the read still succeeds, so such a key's value is never
    // judged.
    text.insert(1, R"("extra":[1e999,-)" + digits400 + "],");
    auto skipped = parse_json_value(text);
    ASSERT_TRUE(skipped.ok()) << skipped.error();
    EXPECT_TRUE(read_launch_config(*skipped).ok());
    // For string, boolean and sequence fields an integer past 2^64 is a type error rather than an
    // out-of-range value, since only the u32 field has a range.
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
             {"agent", "a string"}, {"yolo", "a boolean"}, {"ports", "a sequence"}}) {
        Json value = defaults_json();
        value[key] = *parse_json_value("18446744073709551616");
        EXPECT_EQ(read_launch_config(value).error(),
                  "invalid type: integer `18446744073709551616`, expected " + expected);
        value[key] = *parse_json_value("-1e999");
        EXPECT_EQ(read_launch_config(value).error(), "invalid type: floating point `-1e999`, expected " + expected);
    }
    Json ports = defaults_json();
    // In the array form of a port, the second value is a 31-digit integer, reported against the
    // string it should be.
    ports["ports"] = *parse_json_value("[[\"80\", 1" + std::string(30, '0') + "]]");
    EXPECT_EQ(read_launch_config(ports).error(),
              "invalid type: integer `1" + std::string(30, '0') + "`, expected a string");
}

TEST(LaunchConfigJson, IsTheAnswerForm) {
    // The answer printed for a config is the writer's text itself.
    EXPECT_EQ(answer_json(default_launch_config()), write_launch_config(default_launch_config()));
}
